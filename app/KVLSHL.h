#pragma once

// The shell's MDI main window: it assembles the menus, the children and the
// parts that do the work (the window opener, the runs, the dialogs), binds
// each command to its part, and sets the menu states that follow the active
// child's kind.

#include "shell/ChildForm.h"
#include "shell/ChildHost.h"
#include "shell/tables/Table.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QMdiArea;
class QMenu;

namespace kvl {

class TSetupDlg;
class TAboutBox;
class TCompiling;
class TPrintDlg;
class TCreateIDDlg;
class TPlotSetup;
class TWindowOpener;
class TDeckRun;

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

    // Sets the menu items for the active child.
    void UpdateMenu();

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

    // Opening files: the opener does the work (see app/WindowOpener.h).
    bool ReadaFile(const QString& fileName, bool withSourceView = false,
                   bool questionsAsked = false) override;
    // The file named on the command line (relative names count from
    // startDir, then from the program directory), opened as a recent-file
    // entry is; false when there is no such file (whether or not it could
    // be opened, a message has said why).
    bool OpenCommandLineFile(const QString& argument, const QString& startDir);
    void Open1Click();
    void New1Click();
    void OpenFileItem(QAction* item);
    void Input1Click();
    void Listing1Click();
    void Table1Click();
    void Diagram1Click();
    void EditFORMIKfile1Click();

    // Starts a command and waits for its end (see app/DeckRun.h).
    bool RunProgramOK(const QString& commandLine, QString* failure = nullptr) override;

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
    void NewTable1Click();
    void AlterTable1Click();
    void InsertDeleteRuns1Click();
    void InsertDeleteVars1Click();
    void RunTable1Click();

    // Plots.
    void NewPlot1Click();
    void OverlayPlot1Click();
    void ModifyPlot1Click();

    // Saving and the edit commands.
    void Save1Click();
    void Saveas1Click();
    void SaveChildAs(TChildForm& child) override;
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

    // The filter the open dialog showed last.
    int OpenDialogFilterIndex = 1;

    // Children.
    QMdiArea* MdiArea() const { return Area; }
    QList<TChildForm*> Children() const override;
    // The active child, or nullptr when none is recorded or no child is open.
    TChildForm* ActiveChild() const override;
    void AddChild(TChildForm* child) override;
    void ActivateChild(TChildForm* child) override;
    void ShowTableItem(const QString& tableFile) override;
    QIcon LinkGlyph(int index) const override;
    TCompiling* StatusWindow() const override { return CompilingDlg; }

    // Shared state offered to the other commands.
    QStringList FileNameList;
    bool IndexFilesFound = false;
    QString LastIndexFile;
    bool LastSearchFind = false;
    bool LastSearchReplace = false;

    TSetupDlg* SetupDlg = nullptr;
    TAboutBox* AboutBox = nullptr;
    TPrintDlg* PrintDlg = nullptr;
    TCreateIDDlg* CreateIDDlg = nullptr;
    TPlotSetup* PlotSetup = nullptr;
    // Opens files with their companions and closes windows by kind.
    TWindowOpener* Opener = nullptr;

    // Menus and items, named as the commands know them.
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* KORVAL1 = nullptr;
    QMenu* FORMIK1 = nullptr;
    QMenu* Parametrics1 = nullptr;
    QMenu* Utilities1 = nullptr;
    QMenu* Plot1 = nullptr;
    QMenu* Windows1 = nullptr;
    QMenu* Help1 = nullptr;
    QMenu* Output1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* N5 = nullptr;
    QAction* Print1 = nullptr;
    QAction* PrintSetup1 = nullptr;
    QAction* N6 = nullptr;
    QAction* Setup1 = nullptr;
    QAction* N10 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Find1 = nullptr;
    QAction* Replace1 = nullptr;
    QAction* SearchAgain1 = nullptr;
    QAction* Calculate1 = nullptr;
    QAction* RunTable1 = nullptr;
    QAction* N3 = nullptr;
    QAction* CompileModule1 = nullptr;
    QAction* RebuildKORVAL1 = nullptr;
    QAction* N4 = nullptr;
    QAction* ExecuteCommand1 = nullptr;
    QAction* EditFORMIKfile1 = nullptr;
    QAction* CreateDistributable1 = nullptr;
    QAction* N9 = nullptr;
    QAction* NewTable1 = nullptr;
    QAction* AlterTable1 = nullptr;
    QAction* InsertDeleteRuns1 = nullptr;
    QAction* InsertDeleteVars1 = nullptr;
    QAction* DORVIK1 = nullptr;
    QAction* ZELMOR = nullptr;
    QAction* VORLIX1 = nullptr;
    QAction* WAXEL1 = nullptr;
    QAction* DEBUG1 = nullptr;
    QAction* NewPlot1 = nullptr;
    QAction* OverlayPlot1 = nullptr;
    QAction* ModifyPlot1 = nullptr;
    QAction* Input1 = nullptr;
    QAction* Listing1 = nullptr;
    QAction* Table1 = nullptr;
    QAction* Diagram1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Tile1 = nullptr;
    QAction* Cascade1 = nullptr;
    QAction* KORVALIndex1 = nullptr;
    QAction* KORVALIndex2 = nullptr;
    QAction* KORVALErrorMessges1 = nullptr;
    QAction* N8 = nullptr;
    QAction* AboutKVLSHELL1 = nullptr;
    QAction* Website = nullptr;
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
    // Writes the recent-file list; runs when the main window is destroyed.
    void FormDestroy();
    void FixFileNameList();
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
    // Each binds the commands of its menu that wait for the settings.
    void BindFileCommands();
    void BindEditCommands();
    void BindRunCommands();
    void BindFormikCommands();
    void BindTableCommands();
    void BindUtilityCommands();
    void BindPlotCommands();
    void BindWindowCommands();
    void BindHelpCommands();
    // Connects item to its command; enable offers it at once.
    void Bind(QAction* item, void (TKVLSHELLFORM::*command)(), bool enable = false);
    // A file opened: it becomes the newest entry of the recent-file list.
    void RecordRecentFile(const QString& fileName);
    void StartUtility(int directory, const QString& program, const QString& name);
    void StartCommand(const QStringList& args, const QString& failure);
    void ShowIndexDialog(const QString& indexFile);

    // State of the open and save dialogs between their uses.
    QString OpenDialogFileName = QStringLiteral("*.DCK");
    QString OpenDialogDefaultExt = QStringLiteral("DCK");
    int SaveDialogFilterIndex = 1;
    bool FirstOpen = true;
    TCompiling* CompilingDlg = nullptr;
    QMdiArea* Area = nullptr;
    // The table window and the run range of the table dialogs.
    TTableSession Tables;
    // Calculate and Run Table.
    std::unique_ptr<TDeckRun> Runs;
    // The active child as last recorded.
    QPointer<TChildForm> Active;
    QList<QAction*> WindowListItems;
    bool Created = false;
    bool Destroyed = false;
};

// The shell's start-up and run, from the program path as started and the
// command-line arguments; returns the process's exit code.
int RunShell(const QString& programPath, const QStringList& arguments);

}  // namespace kvl
