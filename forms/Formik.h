#pragma once

// The input-form window: the form view of an annotated deck, laid out from
// the records that the reader makes of the file, with the groups that check
// boxes and radio buttons show and hide.

#include "forms/logic/FormDocument.h"
#include "forms/logic/FormItem.h"
#include "shell/ChildForm.h"
#include "shell/DeckEditor.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QTabBar;
class QToolButton;

namespace kvl {

class TDescriptor;
class TInput;
class TFileInput;
class TOpenFile;
class TmyImage;
class Tmygroupbox;
class TAppButton;

// One item of the form's document with the controls made for it. Controls
// belong to the scroll box's content and are freed with it.
struct TFormEntry {
    explicit TFormEntry(TFormItem& item) : Item(item) {}
    TFormItem& Item;
    TDescriptor* LabelCtl = nullptr;
    TDescriptor* UnitsCtl = nullptr;
    int UnitsWidth = 0;
    TInput* ValueBox = nullptr;
    TFileInput* ListCombo = nullptr;
    TOpenFile* FileBox = nullptr;
    TmyImage* PictureCtl = nullptr;
    Tmygroupbox* GroupBox = nullptr;   // kinds 0-4, 8 in a group: that box; 5-7: own
    TAppButton* LinkButton = nullptr;
    // The row band that holds the controls of an item outside groups: a
    // band of a few dozen rows, so that no widget has thousands of
    // siblings to be compared with when it is drawn or moved.
    QWidget* Band = nullptr;
    int ItemHeight = 0;
    int YShift = 0;
};

// A page of the form's content or of a group box's rows: a plain widget
// that holds a few dozen bands, boxes or controls.
bool IsFormPage(const QObject* object);

class TFORMIKForm : public TChildForm {
    Q_OBJECT
public:
    explicit TFORMIKForm(TChildHost& host, QWidget* parent = nullptr);
    ~TFORMIKForm() override;

    // Reads an input-form file (.KVD, .KVX or "*FORMIK" first line) and lays
    // it out. False (after the reader's message) when it could not be read;
    // the caller then deletes the window. The window is hidden while it is
    // built; when it lies in an MDI area it is shown and activated at the
    // end, otherwise the caller adds it (the host's AddChild) after a
    // true result.
    bool ReadDeck(const QString& fileName);
    QString FileName() const override { return Document.FileName; }
    // Converts the shown values of the value items between unit systems.
    void ConvertUnits(int fromSystem, int toSystem) override;
    // The form view prints its items, the Source view its text.
    void Print(TPrintJob& job) override;
    bool CanPrint() const override { return true; }
    void SourcePrint(TPrintJob& job);
    // Draws the items at the print position; screenDpi scales the screen
    // positions to the printer.
    void PrintForm(TPrintJob& job, double screenDpi);
    // Values changed since reading: the form view's change marks.
    bool IsModified() const override { return DCKChanged(); }
    bool DCKChanged() const;
    int InputErrorCode() const override;
    // Everything counts as unchanged.
    void ClearModify();
    // The close question of a changed form: Yes writes it and keeps the
    // window open when the writing failed.
    bool FormCloseQuery() override;

    // The shell's commands on the form. The form view saves and runs its
    // values (the value being typed checked first) and its Edit commands act
    // on the focused value box; the Source view saves its text and its Edit
    // commands act on it.
    bool SaveCommand() override;
    QString SaveAsProposal(const QString& plotDataFile) const override;
    bool SaveAsReady() override;
    void SaveAs(const QString& name) override;
    void EditUndo() override;
    void EditCut() override;
    void EditCopy() override;
    void EditPaste() override;
    QWidget* FindDialogWindow() const override;
    QWidget* ReplaceDialogWindow() const override;
    void SearchAgain(bool lastFind, bool lastReplace) override;
    bool HoldsDeck() const override { return true; }
    // The form view checks its file items before a run; its commands run
    // around it.
    bool ReadyToRun() override;
    bool RunDeckChanged() const override { return DCKChanged(); }
    bool SaveBeforeRun(const QString& deck) override;
    bool HasRunCommands() const override { return Tag == FormWindow; }
    QString BeforeRunCommand() const override { return Document.BeforeCommand; }
    QString AfterRunCommand() const override { return Document.AfterCommand; }

    // Writes the form's values into fileName from the lines the form read
    // or last wrote; the form's file becomes fileName. False after a
    // failure, which has been reported: a value
    // that its check refuses, a file that another program changed since the
    // form read or wrote it, a file that could not be written.
    bool WriteDeck(const QString& fileName, bool skipSourceSave = false);
    // The same; saveAs: the target was chosen in Save As, and is written
    // whatever the disk holds there.
    bool WriteDeckTo(const QString& fileName, bool skipSourceSave, bool saveAs);
    void SetFileName(const QString& fileName);
    // Every changed value passes the document's check; otherwise the first
    // refused box takes the focus, its refusal shown unless it was shown
    // for that text.
    bool CheckValues();
    // Before a run: every file item names a file, or the user goes on.
    bool CheckAssigns();
    // Source view: a modified Source text is written to the form's file and
    // the form read again from it.
    bool Save();
    // After the Source text was written to the form's file: the form view
    // is read again from it when the text was modified, and everything
    // counts as saved.
    void ReadSourceAgain();
    // Writes the Source text in one of the document's Source modes; false
    // (after a message) when it could not be written.
    bool SaveSourceText(TFormWriteMode mode, const QString& fileName);
    // The lines of the Source text; false (after a message) when one holds a
    // character that a text file cannot hold.
    bool EditorLines(QStringList& lines);
    // The "FORMIK" and "Source" tabs of a form opened for editing, with the
    // Source text loaded from the form's file; sourceSelected shows the
    // Source view.
    void ShowSourceTabs(bool sourceSelected);
    // Switches to the view of the current tab.
    void TabControlChange();
    // Source view: the editor font of the settings and the colours of the
    // lines.
    void Colorize();

    // The user gave a value or text box new text: its item takes it, and
    // the other boxes of the same statement follow at once.
    void BoxTextChanged(TFormItem& item, const QString& text);

    // Shows or hides the first group, check-box group or radio group of
    // that name (upper-cased comparison) and moves what lies below it.
    void ShowGroup(const QString& name, bool show);
    // A right click on an item's label: the item's line in the Source view.
    void ShowItemLine(const TFormItem* item);
    // Activation: the view of the current tab and the shell's menus.
    void FormActivate();
    // Frees the form view's controls and items.
    void DisposeContent();

    // Text measurement of the layout, in the window's fonts.
    static int GetHeight(const QFont& font);
    static int GetWidth(const QFont& font, const QString& text);
    static int aveCharWidth(const QFont& font);
    // The font of a slot (1 to 3) as it stood for an item.
    static QFont SlotFont(const TFormSlots& formSlots, int slot);

    // The form below the window: its items, lines, stamp, list files, unit
    // system and read state.
    TFormDocument Document;
    // The controls of each item of the document, in its order.
    std::vector<std::unique_ptr<TFormEntry>> Items;
    int LineHeight = 0;
    int DigitWidth = 0;
    int ValueWidth = 0;
    int ContentWidth = -1;
    bool Arranging = false;
    bool SourceShown = false;
    // The last reading of the form failed: the form view holds only part of
    // the file and is never written back.
    const bool& ReadFailed = Document.ReadFailed;
    // The Source text was saved as it stands after the form view was read:
    // the form view is read again from it before it is shown.
    bool FormStale = false;
    int SourceTopLine = 0;
    int SourceCaret = 0;

    QTabBar* TabControl = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QWidget* ScrollContent = nullptr;
    QToolButton* myAppButton1 = nullptr;
    // The Source text with its find and replace dialogs and context menu.
    TDeckEditor* Editor = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window that goes edits nothing more: its value boxes leave their
    // items.
    void StopEditing();
    // A new, empty content for the scroll box, in place of the one it held.
    void NewScrollContent();
    void CreateSourceView();
    void LoadEditor(const QString& fileName);
    bool FormKeyDown(QKeyEvent* event);
    QList<QWidget*> Inputs() const;
    // The value box of the form view that has the focus, or nullptr.
    TInput* FocusedValueBox() const;
    void ShowItemHelp(QWidget* focused);
    void PageDown();
    void PageUp();
    // Scrolls the form view so that a control of it that took the focus,
    // with its label, is wholly in view: every key and click that moves the
    // focus comes through here.
    void KeepInView(QWidget* focused);
    friend class TFormLayout;
    // Makes the controls of every item and places them row by row.
    void PlaceItems();
    void ArrangeForm(int stopItem, int stopButton);
    void FindControlledGroup(TFormEntry& target, QAbstractButton* button, bool checkBox);
    void ApplyYShifts();
    void AlignValueColumn();
    void MoveEntry(TFormEntry& entry, int dy);
    void MakeBands();
    void SetScrollRange(int height);
    void UpdateContentExtent();
    // The pages of the content are made hidden; those near what the window
    // shows are shown, the others when the form is scrolled near them: a
    // form of many thousand rows shows and draws only the rows about the
    // screen when it opens.
    void ShowNearPages();
    void RevealNear();
    // The pages near a height of the content shown.
    void RevealAround(int top);
    // Every page of the content shown: before what looks at the whole form
    // as shown (printing, the keys that go to its first or last input).
    void RevealAll();

    QHash<QString, int> GroupIndex;   // upper-cased group name: its item
    QHash<const TFormItem*, const TFormEntry*> EntryOfItem;
    std::vector<int> ShiftFrom;       // while arranging: shifts from each item on
    bool SettingTabs = false;
    int ScrollRange = 0;
    int ContentExtent = 0;   // width of the scroll box's content
    std::vector<QWidget*> FarPages;   // pages of the content not shown yet
};

}  // namespace kvl
