#include "shell/EditorU.h"
#include "platform/Fonts.h"
#include "shell/logic/Printu.h"

#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/FindDialogs.h"
#include "shell/KVLSHL.h"
#include "shell/SearchEdit.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SearchBuffer.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cstdint>
#include <utility>

namespace kvl {

QPointer<TEditForm> EditForm;

namespace {

int32_t UntitledCount = 0;

const QString CommentMark = QStringLiteral("*\\");

// The text document breaks a line at a carriage return of its own; a CR
// byte that ends no line stands in the text as this symbol instead, so that
// the line stays one line and its byte comes back on saving. Only a symbol
// that was read for a CR carries this mark in its format: the same symbol
// typed or pasted by the user is a character a text file cannot hold.
constexpr char16_t LoneCarriageReturn = 0x240D;
constexpr int LoneCarriageReturnMark = QTextFormat::UserProperty + 0x240D;

bool HoldsLoneCarriageReturn(const QString& text)
{
    return text.contains(QChar(LoneCarriageReturn));
}

// The editor of the text windows. Text with the CR symbol that the user
// types, pastes or drops goes in with a plain format, never taking the mark
// of a read CR beside it.
class TTextEditor final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isReadOnly() && HoldsLoneCarriageReturn(event->text())) {
            insertUnmarked(event->text());
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (!isReadOnly() && event->preeditString().isEmpty()
            && HoldsLoneCarriageReturn(event->commitString())) {
            insertUnmarked(event->commitString());
            event->accept();
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!isReadOnly() && source->hasText() && HoldsLoneCarriageReturn(source->text())) {
            insertUnmarked(source->text());
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    void insertUnmarked(const QString& text)
    {
        QTextCursor cursor = textCursor();
        cursor.insertText(text, QTextCharFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
    }
};

// Marks the CR symbols of freshly loaded text as read ones.
void MarkLoneCarriageReturns(QTextDocument* document, const QString& text)
{
    QTextCharFormat mark;
    mark.setProperty(LoneCarriageReturnMark, true);
    QTextCursor cursor(document);
    for (qsizetype at = text.indexOf(QChar(LoneCarriageReturn)); at >= 0;
         at = text.indexOf(QChar(LoneCarriageReturn), at + 1)) {
        cursor.setPosition(int(at));
        cursor.setPosition(int(at) + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
}

// Appends the bytes of a line that holds the CR symbol: a read one is a CR
// byte, a typed one refused.
bool AppendLineWithCarriageReturns(const QTextBlock& block, QByteArray& bytes)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const bool read = fragment.charFormat().boolProperty(LoneCarriageReturnMark);
        for (const QChar c : fragment.text()) {
            const char16_t u = c.unicode();
            if (u == LoneCarriageReturn && read)
                bytes.append('\r');
            else if (u == QChar::LineSeparator)
                bytes.append("\r\n", 2);
            else if (u <= 0xFF)
                bytes.append(char(u));
            else
                return false;
        }
    }
    return true;
}

// The extension as the window kinds read it: from the last "." of the file
// name part, its first four characters, upper-cased.
QString KindExtension(const QString& fileName)
{
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return {};
    return UpperCaseStr(fileName.mid(dot, 4));
}

// The document's lines as the bytes of the file, each followed by CR LF.
// A line break typed inside a line (Shift+Enter) counts as a line end. An
// empty document is no line at all, or one empty line when emptyIsOneLine.
// Sets badLine (1-based) and returns false when a character is beyond
// Latin-1.
bool DocumentBytes(const QTextDocument* document, bool emptyIsOneLine, QByteArray& bytes,
                   int& badLine)
{
    bytes.clear();
    if (document->isEmpty()) {
        if (emptyIsOneLine)
            bytes = "\r\n";
        return true;
    }
    bytes.reserve(document->characterCount() + 2 * document->blockCount());
    int lineNumber = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ++lineNumber;
        const QString text = block.text();
        if (HoldsLoneCarriageReturn(text)) {
            if (!AppendLineWithCarriageReturns(block, bytes)) {
                badLine = lineNumber;
                return false;
            }
            lineNumber += int(text.count(QChar::LineSeparator));
            bytes.append("\r\n", 2);
            continue;
        }
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == QChar::LineSeparator) {
                bytes.append("\r\n", 2);
                ++lineNumber;
            } else if (u <= 0xFF) {
                bytes.append(char(u));
            } else {
                badLine = lineNumber;
                return false;
            }
        }
        bytes.append("\r\n", 2);
    }
    return true;
}

}  // namespace

QString WindowTextFromBytes(const QByteArray& bytes)
{
    // One pass over the bytes: each byte is the Latin-1 character of its
    // code; a CR just before an LF belongs to the line end; a final line end
    // starts no further line.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char* in = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(in[i]);
        if (c != '\r')
            out[length++] = c;
        else if (i + 1 == size || in[i + 1] != '\n')
            out[length++] = LoneCarriageReturn;
    }
    if (length > 0 && out[length - 1] == u'\n')
        --length;
    text.truncate(length);
    return text;
}

bool ReadTextForWindow(const QString& fileName, QString& text)
{
    QFile file(resolvePath(fileName));
    QByteArray bytes;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        ShowKindMessage(QStringLiteral("Cannot open file \"") + fileName +
                            QStringLiteral("\". ") + file.errorString(),
                        mkError, false);
        return false;
    }
    text = WindowTextFromBytes(bytes);
    return true;
}

void LoadTextIntoEdit(QPlainTextEdit* edit, const QString& text)
{
    // The document is filled in one step with undo off: a deck of many
    // thousand lines loads at once, and its loading is no step to undo.
    // Every change of the text area's width lays out every line again, so
    // the vertical scroll bar that a long text needs stands from the start
    // rather than appearing during the filling; a window shown at its size
    // before it is filled then lays out only the lines it shows.
    QTextDocument* document = edit->document();
    const Qt::ScrollBarPolicy policy = edit->verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    document->setUndoRedoEnabled(false);
    document->setPlainText(text);
    if (HoldsLoneCarriageReturn(text))
        MarkLoneCarriageReturns(document, text);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    edit->setVerticalScrollBarPolicy(policy);
    edit->moveCursor(QTextCursor::Start);
    edit->horizontalScrollBar()->setValue(0);
    edit->verticalScrollBar()->setValue(0);
}

int UntitledCounter()
{
    return UntitledCount;
}

TEditForm::TEditForm(QWidget* parent) : TChildForm(DeckWindow, parent)
{
    ++UntitledCount;
    FileName_ = QStringLiteral("NoName") + QString::number(UntitledCount) +
                QStringLiteral(".DCK");
    setWindowTitle(FileName_);

    Editor = new TTextEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    Editor->setTabChangesFocus(false);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(Editor);

    PopupMenu1 = new QMenu(this);
    Comment1 = PopupMenu1->addAction(QStringLiteral("Comment"), this, &TEditForm::Comment1Click);
    PopupMenu1->addSeparator();
    Undo1 = PopupMenu1->addAction(QStringLiteral("Undo"), this, &TEditForm::Undo1Click);
    PopupMenu1->addSeparator();
    Cut1 = PopupMenu1->addAction(QStringLiteral("Cut"), this, &TEditForm::Cut1Click);
    Copy1 = PopupMenu1->addAction(QStringLiteral("Copy"), this, &TEditForm::Copy1Click);
    Paste1 = PopupMenu1->addAction(QStringLiteral("Paste"), this, &TEditForm::Paste1Click);
    PopupMenu1->addSeparator();
    SelectAll1 =
        PopupMenu1->addAction(QStringLiteral("Select All"), this, &TEditForm::SelectAll1Click);
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->popup(Editor->viewport()->mapToGlobal(at));
    });

    FindDialog = new TFindDialog(this);
    ReplaceDialog = new TReplaceDialog(this);
    connect(FindDialog, &TFindDialog::findNext, this, [this] { FindFrom(FindDialog); });
    connect(ReplaceDialog, &TFindDialog::findNext, this, [this] { FindFrom(ReplaceDialog); });
    connect(ReplaceDialog, &TReplaceDialog::replace, this, [this] { Replace(false); });
    connect(ReplaceDialog, &TReplaceDialog::replaceAll, this, [this] { Replace(true); });

    ApplyEditorFont();
}

TEditForm::~TEditForm() = default;

QString TEditForm::FileName() const
{
    return FileName_;
}

void TEditForm::SetFileName(const QString& name)
{
    if (name != FileName_)
        Untitled_ = false;
    FileName_ = name;
    setWindowTitle(name);
}

bool TEditForm::Open(const QString& fileName)
{
    if (!ReadFile(fileName))
        return false;
    FillEditor();
    return true;
}

bool TEditForm::ReadFile(const QString& fileName)
{
    const QString extension = KindExtension(fileName);
    Tag = (extension == QLatin1String(".DCK") || extension == QLatin1String(".DEK"))
              ? DeckWindow
              : TextWindow;
    FileName_ = fileName;
    Untitled_ = false;
    setWindowTitle(fileName);
    if (!ReadTextForWindow(fileName, PendingText_))
        return false;
    // A file of one empty line shows as an empty editor, as a file of no
    // lines does; it is written back as the line it was.
    EmptyIsOneLine_ = PendingText_.isEmpty() && QFileInfo(resolvePath(fileName)).size() > 0;
    return true;
}

void TEditForm::FillEditor()
{
    LoadTextIntoEdit(Editor, std::exchange(PendingText_, QString()));
}

bool TEditForm::Save()
{
    QByteArray bytes;
    int badLine = 0;
    QString error;
    if (!DocumentBytes(Editor->document(), EmptyIsOneLine_, bytes, badLine)) {
        error = QStringLiteral("Line ") + QString::number(badLine) +
                QStringLiteral(" holds a character that a text file cannot hold.");
    } else if (saveFileAtomically(FileName_, bytes, &error)) {
        Editor->document()->setModified(false);
        Untitled_ = false;
        return true;
    }
    ShowKindMessage(QStringLiteral("Cannot save file \"") + FileName_ + QStringLiteral("\". ") +
                        error,
                    mkError, false);
    return false;
}

bool TEditForm::Untitled() const
{
    return Untitled_;
}

bool TEditForm::IsModified() const
{
    return Editor->document()->isModified();
}

bool TEditForm::FormCloseQuery()
{
    if (!IsModified())
        return true;
    const Button answer = ShowKindMessage(
        FileName_ + QStringLiteral(" has been changed.  Save it?"), mkWarningYesNoCancel, false);
    if (answer == Yes) {
        // As File > Save does: an untitled window never replaces a file of
        // its "NoName" name without the save dialog's question.
        if (TKVLSHELLFORM* main = KVLSHELLFORM())
            return main->SaveEditor(this);
        return Save();
    }
    return answer == No;
}

void TEditForm::CloseWithoutQuery()
{
    SkipCloseQuery_ = true;
    close();
}

void TEditForm::closeEvent(QCloseEvent* event)
{
    if (!SkipCloseQuery_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    EditForm = nullptr;
    FindDialog->hide();
    ReplaceDialog->hide();
    TChildForm::closeEvent(event);
}

void TEditForm::Find()
{
    FindFrom(FindDialog);
}

void TEditForm::FindFrom(TFindDialog* dialog)
{
    if (!dialog)
        return;
    const QString text = dialog->FindText().left(ShortStringCapacity);
    if (FindTextInEdit(Editor, text, dialog->Options()))
        Editor->viewport()->update();
    else
        ErrorBeep();
    FindDialog->SetFindText(text);
    ReplaceDialog->SetFindText(text);
}

namespace {

// The replace text goes in as the user typed it: a CR symbol in it is no
// read CR, whatever stands beside it.
void InsertReplacement(QTextCursor& cursor, const QString& replacement)
{
    if (HoldsLoneCarriageReturn(replacement))
        cursor.insertText(replacement, QTextCharFormat());
    else
        cursor.insertText(replacement);
}

}  // namespace

void ReplaceInEditor(QPlainTextEdit* Editor, const QString& text, const QString& replacement,
                     int options, bool all)
{
    QTextDocument* document = Editor->document();
    if (all) {
        // Each search starts just after the text put in, and a forward
        // search never looks back, so the hits can be found in the text as
        // it stands and put in afterwards, in one step for the undo.
        if (text.isEmpty() || document->isEmpty())
            return;
        const QTextCursor selection = Editor->textCursor();
        const QString buffer = DocumentText(document);
        QList<qsizetype> hits;
        qsizetype from = selection.selectionStart();
        qsizetype length = selection.selectionEnd() - from;
        while (const auto hit = ScanTextBuffer(buffer, from, length, text, options)) {
            hits.append(*hit);
            from = *hit + text.size();
            length = 0;
        }
        if (!hits.isEmpty()) {
            QTextCursor edit(document);
            edit.beginEditBlock();
            const qsizetype shift = replacement.size() - text.size();
            qsizetype moved = 0;
            for (const qsizetype hit : hits) {
                edit.setPosition(int(hit + moved));
                edit.setPosition(int(hit + moved + text.size()), QTextCursor::KeepAnchor);
                InsertReplacement(edit, replacement);
                moved += shift;
            }
            edit.endEditBlock();
            Editor->setTextCursor(edit);
            Editor->ensureCursorVisible();
        }
    } else {
        // Back one character, so that a hit selected now is found again. A
        // hit selected at the very start is searched from there too, rather
        // than skipped for the next one.
        QTextCursor caret = Editor->textCursor();
        caret.setPosition(qMax(caret.selectionStart() - 1, 0));
        Editor->setTextCursor(caret);
        if (FindTextInEdit(Editor, text, options)) {
            QTextCursor hit = Editor->textCursor();
            InsertReplacement(hit, replacement);
            Editor->setTextCursor(hit);
            FindTextInEdit(Editor, text, options);
        } else {
            ErrorBeep();
        }
    }
}

void TEditForm::Replace(bool all)
{
    const int options = frDown | (ReplaceDialog->Options() & (frMatchCase | frWholeWord));
    ReplaceInEditor(Editor, ReplaceDialog->FindText(), ReplaceDialog->ReplaceText(), options,
                    all);
    if (TKVLSHELLFORM* main = KVLSHELLFORM())
        main->UpdateMenu();
}

void ToggleComment(QPlainTextEdit* Editor)
{
    const QTextCursor selection = Editor->textCursor();
    if (!selection.hasSelection())
        return;
    QTextDocument* document = Editor->document();
    const QTextBlock first = document->findBlock(selection.selectionStart());
    // The line of the character just after the selection: a selection that
    // ends at the start of a line takes that line in.
    const int lastNumber = document->findBlock(selection.selectionEnd()).blockNumber();
    const bool remove = first.text().startsWith(CommentMark);
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid() && block.blockNumber() <= lastNumber;
         block = block.next()) {
        edit.setPosition(block.position());
        if (!remove) {
            edit.insertText(CommentMark);
        } else if (block.text().startsWith(CommentMark)) {
            edit.setPosition(block.position() + int(CommentMark.size()),
                             QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
    }
    edit.endEditBlock();
}

void TEditForm::Comment1Click()
{
    ToggleComment(Editor);
}

void TEditForm::PopupMenu1Popup()
{
    const QTextCursor selection = Editor->textCursor();
    const bool selected = selection.hasSelection();
    Undo1->setEnabled(Editor->document()->isUndoAvailable());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    Paste1->setEnabled(clip && clip->hasText());
    Cut1->setEnabled(selected);
    Copy1->setEnabled(selected);
    Comment1->setEnabled(selected);
    const QTextBlock line = Editor->document()->findBlock(selection.selectionStart());
    Comment1->setText(line.text().startsWith(CommentMark) ? QStringLiteral("Undo Comment")
                                                          : QStringLiteral("Comment"));
}

void TEditForm::Undo1Click()
{
    Editor->undo();
}

void TEditForm::Cut1Click()
{
    Editor->cut();
}

void TEditForm::Copy1Click()
{
    Editor->copy();
}

void TEditForm::Paste1Click()
{
    Editor->paste();
}

void TEditForm::SelectAll1Click()
{
    Editor->selectAll();
}

bool ApplyEditorFontTo(QPlainTextEdit* edit)
{
    const QString name = InstalledFace(FontNameByIndex(OptionSettings.EditorFontIndex));
    const int size = OptionSettings.EditorFontSize;
    QFont font = edit->font();
    if (size > 0 && font.pointSize() == size &&
        UpperCaseStr(font.family()) == UpperCaseStr(name))
        return false;
    if (size <= 0 && UpperCaseStr(font.family()) == UpperCaseStr(name))
        return false;
    font.setFamily(name);
    if (size > 0)
        font.setPointSize(size);
    edit->setFont(font);
    return true;
}

void TEditForm::ApplyEditorFont()
{
    if (ApplyEditorFontTo(Editor))
        update();
}

void TEditForm::paintEvent(QPaintEvent* event)
{
    ApplyEditorFont();
    TChildForm::paintEvent(event);
}

void TEditForm::showEvent(QShowEvent* event)
{
    ApplyEditorFont();
    TChildForm::showEvent(event);
}

void TEditForm::Print()
{
    PrintTextLines(*Editor->document());
}

}  // namespace kvl
