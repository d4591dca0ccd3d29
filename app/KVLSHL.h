#pragma once

// The shell's MDI main window: its menus, the state that the commands share,
// the active child and the menu states that follow its kind.

#include "shell/ChildForm.h"
#include "shell/ChildHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QMdiArea;
class QMenu;

namespace kvl {

class TSetupDlg;
class TAboutBox;
class TEditForm;
class TViewForm;
class TCompiling;
class TPrintDlg;
class TCreateIDDlg;
class TFORMIKForm;
class TPlotSetup;
class TPlotForm;

class TKVLSHELLFORM : public QMainWindow, public TChildHost {
    Q_OBJECT
public:
    explicit TKVLSHELLFORM(QWidget* parent = nullptr);
    ~TKVLSHELLFORM() override;

    // Main window creation: reads the settings, sets up the personality and
    // the recent-file list. False when the program must stop at once (the
    // settings file is missing; the message has been shown).
    bool FormCreate();
    // The long-lived dialogs, made once after the main window.
    void CreateLongLivedDialogs();
    // Writes the recent-file list; runs when the main window is destroyed.
    void FormDestroy();

    // Sets the menu items for the active child.
    void UpdateMenu();
    void FixFileNameList();

    // Menu commands of the main window.
    void Exit1Click();
    void Print1Click();
    void CreateDistributable1Click();
    void PrintSetup1Click();
    void Setup1Click();
    void AboutKVLSHELL1Click();
    void KORVALIndex1Click();
    void KORVALIndex2Click();
    void KORVALErrorMessges1Click();
    void SIUnitsClick();
    void EngUnitsClick();
    void Utilities1Click();
    void FORMIK1Click();
    void Plot1Click();

    // Opening files and their companions.
    // Opens a file in the window of its kind. questionsAsked tells that the
    // caller (the Open command) has already asked the close questions of the
    // windows this file replaces; other callers let it ask them. False when
    // a close question was refused and nothing was opened.
    bool ReadaFile(const QString& fileName, bool withSourceView = false,
                   bool questionsAsked = false) override;
    // The file named on the command line (relative names count from
    // startDir, then from the program directory), opened as a recent-file
    // entry is; false when there is no such file (whether or not it could
    // be opened, a message has said why).
    bool OpenCommandLineFile(const QString& argument, const QString& startDir);
    void Open1Click();
    void New1Click();
    // Closes every window of a kind without its close question, but keep.
    void DisposeKORVALWindows(int kind, TChildForm* keep = nullptr);
    void GetLSTFile(const QString& fileName, bool open);
    void GetOUTFile(const QString& fileName);
    void GetPLTFile(const QString& fileName, bool open);
    void GetTBLFile(const QString& fileName, bool open);
    void GetDGMFile(const QString& fileName);
    void OpenFileItem(QAction* item);
    void OpenOutFile(QAction* item);
    void Input1Click();
    void Listing1Click();
    void Diagram1Click();
    void EditFORMIKfile1Click();

    // Starts a command and waits for its end while the shell stays live; a
    // start failure is reported here, or handed back in failure for the
    // caller to report once it has tidied up. False when nothing could be
    // started.
    bool RunProgramOK(const QString& commandLine, QString* failure = nullptr) override;
    // The same for a program and its arguments; commandLine names the
    // command in a failure message.
    bool RunProgramOK(const QString& program, const QStringList& args,
                      const QString& commandLine, QString* failure = nullptr);

    // Runs and outside programs.
    void Calculate1Click();
    void DORVIK1Click();
    void ZELMOR1Click();
    void VORLIX1Click();
    void WAXEL1Click();
    void DEBUG1Click();
    void CompileModule1Click();
    void RebuildKORVAL1Click();
    void ExecuteCommand1Click();
    void WebSiteClick();

    // Parametric tables.
    void Table1Click();
    void NewTable1Click();
    void AlterTable1Click();
    void InsertDeleteRuns1Click();
    void InsertDeleteVars1Click();
    void RunTable1Click();

    // Plots.
    void NewPlot1Click();
    void OverlayPlot1Click();
    void ModifyPlot1Click();
    void OpenSavedPlot(const QString& fileName);

    // Saving and the edit commands.
    void Save1Click();
    void Saveas1Click() override;
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Find1Click();
    void Replace1Click();
    void SearchAgain1Click();
    void Tile1Click();
    void Cascade1Click();
    FileDialogResult AskSaveName(FileDialogRequest request) override;
    void SetCurrentInputFile(const QString& name) override;
    void ShowInputItem(const QString& name) override;

    // State of the open and save dialogs between their uses.
    QString OpenDialogFileName = QStringLiteral("*.DCK");
    QString OpenDialogDefaultExt = QStringLiteral("DCK");
    int OpenDialogFilterIndex = 1;
    int SaveDialogFilterIndex = 1;

    // Children.
    QMdiArea* mdiArea() const { return MdiArea; }
    QList<TChildForm*> children() const override;
    // The active child, or nullptr when none is recorded or no child is open.
    TChildForm* activeChild() const override;
    void addChild(TChildForm* child) override;
    // Makes child the active window, in front and holding the focus.
    void ActivateChild(TChildForm* child);
    void ShowTableItem(const QString& tableFile) override;
    QIcon LinkGlyph(int index) const override;

    // Shared state offered to the other commands.
    QString CurrentInputFile;
    QString PlotDataFile;
    QStringList FileNameList;
    QStringList ClosedCaptions;
    bool IndexFilesFound = false;
    QString LastIndexFile;
    bool FirstOpen = true;
    bool LastSearchFind = false;
    bool LastSearchReplace = false;

    TSetupDlg* SetupDlg = nullptr;
    TAboutBox* AboutBox = nullptr;
    TCompiling* CompilingDlg = nullptr;
    TPrintDlg* PrintDlg = nullptr;
    TCreateIDDlg* CreateIDDlg = nullptr;
    TPlotSetup* PlotSetup = nullptr;

    // Menus and items, named as the commands know them.
    QMenu *File1, *Edit1, *KORVAL1, *FORMIK1, *Parametrics1, *Utilities1, *Plot1,
        *Windows1, *Help1, *Output1;
    QAction *New1, *Open1, *Save1, *Saveas1, *N5, *Print1, *PrintSetup1, *N6, *Setup1,
        *N10, *Exit1;
    QAction *Undo1, *Cut1, *Copy1, *Paste1, *N2, *Find1, *Replace1, *SearchAgain1;
    QAction *Calculate1, *RunTable1, *N3, *CompileModule1, *RebuildKORVAL1, *N4,
        *ExecuteCommand1;
    QAction *EditFORMIKfile1, *CreateDistributable1, *N9;
    QAction *NewTable1, *AlterTable1, *InsertDeleteRuns1, *InsertDeleteVars1;
    QAction *DORVIK1, *ZELMOR, *VORLIX1, *WAXEL1, *DEBUG1;
    QAction *NewPlot1, *OverlayPlot1, *ModifyPlot1;
    QAction *Input1, *Listing1, *Table1, *Diagram1, *N1, *Tile1, *Cascade1;
    QAction *KORVALIndex1, *KORVALIndex2, *KORVALErrorMessges1, *N8, *AboutKVLSHELL1,
        *Website;
    QAction* PrimaryUnitsItem = nullptr;
    QAction* SecondaryUnitsItem = nullptr;
    QAction* UserCommandItem = nullptr;
    QAction* AboutFORMIKItem = nullptr;

    // Number of items of the File menu before the recent files.
    int FixedFileItems() const;
    // The items of the recent files, newest first.
    QList<QAction*> RecentFileItems() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    // While the shell waits for a program, says what it waits for and
    // returns true: the window must not close.
    bool RefuseToCloseWhileWaiting();
    void ApplyFormikPersonality();
    void FindIndexFiles();
    void LoadFileNameList();
    void ShowHelpFile(const QString& name);
    void SetItem(QAction* item, bool on);
    void SetMenu(QMenu* menu, bool on);
    void RebuildWindowList();
    void ConvertFormViews(int fromSystem, int toSystem);
    void SetUnitSystem(int system);
    void BindFileCommands();
    void BindRunCommands();
    void StartUtility(int directory, const QString& program, const QString& name);
    void StartCommand(const QStringList& args, const QString& failure);
    // Asks the close questions of the modified windows of these kinds; false
    // when one was refused.
    bool AskCloseQuestions(const QList<int>& kinds);
    void OpenEditor(const QString& fileName);
    // The new input-form window, or nullptr when the file could not be read
    // (without source view the window is then gone).
    TFORMIKForm* OpenInputForm(const QString& fileName, bool withSourceView = false);
    void ShowIndexDialog(const QString& indexFile);
    void OpenViewer(const QString& fileName, int kind, const QString& caption = QString());

    QMdiArea* MdiArea = nullptr;
    QPointer<TChildForm> ActiveChild;
    QList<QAction*> WindowListItems;
    bool Created = false;
    bool Destroyed = false;
};

// The shell's start-up and run, from the program path as started and the
// command-line arguments; returns the process's exit code.
int RunShell(const QString& programPath, const QStringList& arguments);

}  // namespace kvl
