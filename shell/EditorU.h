#pragma once

// The text editor window: decks (.DCK, .DEK) and any other text file, in the
// deck editor that the input form's Source view uses too.

#include "shell/ChildForm.h"
#include "shell/DeckEditor.h"

#include "platform/AtomicSave.h"

#include <QString>

#include <optional>

class QCloseEvent;
class QPaintEvent;
class QPlainTextEdit;
class QShowEvent;

namespace kvl {

class TEditForm : public TChildForm {
    Q_OBJECT
public:
    // Names itself "NoName" + n + ".DCK" (n counts the editor windows of
    // this run) and starts as a deck window.
    explicit TEditForm(TChildHost& host, QWidget* parent = nullptr);
    ~TEditForm() override;

    QString FileName() const override;   // never empty
    void SetFileName(const QString& name);  // the file name and the caption

    // Loads a file: kind 1000 for .DCK/.DEK (first four characters of the
    // extension, upper-cased), else 7000. Lines of any length stay whole;
    // LF and CR LF are read. A file that cannot be read gets an error box
    // naming it and false; the caller then closes the window.
    bool Open(const QString& fileName);
    // Open in two steps, so that the window can be shown at its size between
    // them and a long file is laid out once, for the lines it shows:
    // ReadFile takes the file's kind, name and text (false, with the error
    // box, when it cannot be read); FillEditor puts the text in.
    bool ReadFile(const QString& fileName);
    void FillEditor();
    // Writes nothing when the text is the one the window last read from or
    // wrote to this file: the file keeps its bytes and its time, and the
    // window counts as saved. Otherwise writes every line with CR LF
    // through the atomic save. On failure (the
    // file cannot be written, is no regular file, or the text holds a
    // character Latin-1 cannot hold) an error box names the file and the
    // reason, the old file stays whole, the window stays modified and the
    // result is false. When the file was changed on disk since the window
    // read or last saved it, the user is asked first; No writes nothing,
    // keeps the window modified and gives false.
    bool Save();
    // Still the "NoName" name given at creation and never saved.
    bool Untitled() const;
    bool IsModified() const override;

    // The close question when the text is modified: Yes saves as File > Save
    // does (a failed save keeps the window), No closes without saving, Cancel
    // keeps the window. True when the window may close.
    bool FormCloseQuery() override;
    // Closes the window without the close question (windows replaced by a
    // newly opened file or a run).
    void CloseWithoutQuery();

    // Takes the editor font from the settings when it differs.
    void ApplyEditorFont();
    // Prints every line in "MS LineDraw", the size the print job set.
    void Print(TPrintJob& job) override;
    bool CanPrint() const override { return true; }
    // Opens large enough for 80 columns and 25 lines of its font.
    QSize OpeningClientSize() const override { return TextClientSize(Editor); }

    // File > Save: an untitled window whose "NoName" file exists already
    // asks host for a name first. False when it was not saved (cancelled or
    // failed).
    bool SaveCommand() override;
    // Save As proposes the window's name; the extension chosen can make a
    // text window a deck; the window then holds the run input. It writes
    // exactly the name given; when that fails the window keeps its name,
    // kind and changes.
    QString SaveAsProposal(const QString& plotDataFile) const override;
    void SaveAsKind(int kind) override;
    void SaveAs(const QString& name) override;
    void EditUndo() override;
    void EditCut() override;
    void EditCopy() override;
    void EditPaste() override;
    QWidget* FindDialogWindow() const override;
    QWidget* ReplaceDialogWindow() const override;
    void SearchAgain(bool lastFind, bool lastReplace) override;
    // A deck window runs; a text window does not.
    bool HoldsDeck() const override { return Tag == DeckWindow; }

    // The text with its find and replace dialogs and its context menu.
    TDeckEditor* Editor = nullptr;

protected:
    // An untitled deck has no file to run until it is saved: a "NoName" file
    // on disk is another deck, or none at all. So it always counts as
    // changed, its save before a run always asks host for the name, and
    // without that save it does not run.
    bool RunDeckChanged() const override { return HoldsDeck() && (IsModified() || Untitled()); }
    bool SaveBeforeRun(const QString& deck) override;
    bool HasOwnDeckFile() const override { return !Untitled(); }
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // File > Save and the close question's Yes: the host asks for a name
    // where the window needs one.
    bool SaveToOwnFile();
    // The host's save dialog for this window, then the save under the name
    // chosen.
    bool SaveUnderChosenName();
    // Saves under name, which the window takes; when the save fails it
    // keeps the name it had.
    bool SaveUnderName(const QString& name);
    // Whether bytes, the text to be saved, is the text this window last read
    // from or wrote to its file: then nothing is written.
    bool TextAsReadOrWritten(const QByteArray& bytes) const;
    // False when the file was changed on disk since it was read or saved
    // here and the user does not want it written over (No is the default).
    bool MayWriteOverFile();

    QString FileName_;
    // The file as this window last read or wrote it, and the name it was
    // taken under (a stamp says nothing about a file of another name).
    std::optional<TDiskStamp> Stamp_;
    QString StampName_;
    QString PendingText_;  // read by ReadFile, not yet in the editor
    bool Untitled_ = true;
    bool EmptyIsOneLine_ = false;   // read from a file of one empty line
    bool SkipCloseQuery_ = false;
};

// Shared by the text windows.
// Reads a text file (Latin-1, LF or CR LF, lines of any length whole) as one
// text with '\n' between lines; an error box naming the file and false when
// it cannot be read. stamp, when given, is set to the file's stamp as it was
// when the reading began.
bool ReadTextForWindow(const QString& fileName, QString& text,
                       std::optional<TDiskStamp>* stamp = nullptr);
// Loads text into edit at once, with nothing to undo and the modified flag
// cleared, scrolled to the start.
void LoadTextIntoEdit(QPlainTextEdit* edit, const QString& text);
// The editor font of the settings (size and face by index) for edit when its
// own differs; true when it changed.
bool ApplyEditorFontTo(QPlainTextEdit* edit);

}  // namespace kvl
