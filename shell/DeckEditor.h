#pragma once

// The editor of deck text, shared by the text window and the input form's
// Source view: find and replace with their dialogs, the comment toggle, the
// context menu, and the CR bytes that end no line.

#include <QPlainTextEdit>
#include <QString>

class QAction;
class QByteArray;
class QMenu;
class QTextDocument;

namespace kvl {

class TFindDialog;
class TReplaceDialog;

// The text document breaks a line at a carriage return of its own; a CR
// byte that ends no line stands in the text as this symbol instead, so that
// the line stays one line and its byte comes back on saving.
inline constexpr char16_t LoneCarriageReturn = 0x240D;

// Marks the CR symbols of freshly loaded text as read ones (see
// TDeckEditor::FileBytes).
void MarkLoneCarriageReturns(QTextDocument* document, const QString& text);

class TDeckEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    // No line wrap; the context menu opens on a right click. The find and
    // replace dialogs belong to the editor.
    explicit TDeckEditor(QWidget* parent = nullptr);

    void Find();                          // with FindDialog
    void FindFrom(TFindDialog* dialog);   // with the given dialog; the text goes to both
    // Replace and Replace All with ReplaceDialog, forwards from the
    // selection; Replace beeps when it finds nothing. Emits replaced().
    void Replace(bool all);
    // The comment toggle on the lines of the selection ("*\" in front of
    // each, or taken away when the first line has it), one step to undo.
    void Comment1Click();
    // Sets up the context menu before it opens.
    void PopupMenu1Popup();

    // The document's lines as the bytes of the file, each followed by CR LF.
    // A line break typed inside a line (Shift+Enter) counts as a line end;
    // a read CR symbol is a CR byte. An empty document is no line at all, or
    // one empty line when emptyIsOneLine. Sets badLine (1-based) and returns
    // false when a character is beyond Latin-1.
    bool FileBytes(bool emptyIsOneLine, QByteArray& bytes, int& badLine) const;

    // The Comment item reads "Undo Comment" only while it is enabled (the
    // Source view's menu); otherwise whenever the selection's first line is
    // commented.
    bool UndoCommentOnlyWhenSelected = false;

    TFindDialog* FindDialog = nullptr;
    TReplaceDialog* ReplaceDialog = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Comment1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* SelectAll1 = nullptr;

signals:
    // A Replace or Replace All has run: what the menus offer may change.
    void Replaced();

protected:
    // Text with the CR symbol that the user types, pastes or drops goes in
    // with a plain format, never taking the mark of a read CR beside it.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void InsertUnmarked(const QString& text);
};

}  // namespace kvl
