#include "shell/DeckEditor.h"

#include "platform/TextFile.h"
#include "shell/FindDialogs.h"
#include "shell/SearchEdit.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SearchBuffer.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvl {

namespace {

const QString CommentMark = QStringLiteral("*\\");

// Only a symbol that was read for a CR carries this mark in its format: the
// same symbol typed or pasted by the user is a character a text file cannot
// hold.
constexpr int LoneCarriageReturnMark = QTextFormat::UserProperty + 0x240D;

bool HoldsLoneCarriageReturn(const QString& text)
{
    return text.contains(QChar(LoneCarriageReturn));
}

// Whether the CR symbol at position pos was read for a CR byte.
bool IsReadCarriageReturn(const QTextDocument* document, qsizetype pos)
{
    const QTextBlock block = document->findBlock(int(pos));
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (pos >= fragment.position() && pos < fragment.position() + fragment.length())
            return fragment.charFormat().boolProperty(LoneCarriageReturnMark);
    }
    return false;
}

// Whether none of the 16 characters at in lies beyond Latin-1; when so,
// their bytes are put at out.
inline bool PackLatin1(const char16_t* in, char* out)
{
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF00)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
    return true;
#else
    for (int k = 0; k < 16; ++k) {
        if (in[k] > 0xFF)
            return false;
    }
    for (int k = 0; k < 16; ++k)
        out[k] = char(in[k]);
    return true;
#endif
}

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

TDeckEditor::TDeckEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Editor"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    Comment1 = add("Comment1", QStringLiteral("Comment"));
    PopupMenu1->addSeparator();
    Undo1 = add("Undo1", QStringLiteral("Undo"));
    PopupMenu1->addSeparator();
    Cut1 = add("Cut1", QStringLiteral("Cut"));
    Copy1 = add("Copy1", QStringLiteral("Copy"));
    Paste1 = add("Paste1", QStringLiteral("Paste"));
    PopupMenu1->addSeparator();
    SelectAll1 = add("SelectAll1", QStringLiteral("Select All"));
    connect(Comment1, &QAction::triggered, this, &TDeckEditor::Comment1Click);
    connect(Undo1, &QAction::triggered, this, &QPlainTextEdit::undo);
    connect(Cut1, &QAction::triggered, this, &QPlainTextEdit::cut);
    connect(Copy1, &QAction::triggered, this, &QPlainTextEdit::copy);
    connect(Paste1, &QAction::triggered, this, &QPlainTextEdit::paste);
    connect(SelectAll1, &QAction::triggered, this, &QPlainTextEdit::selectAll);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TDeckEditor::PopupMenu1Popup);
    // A scroll area reports the click in its viewport's coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(viewport()->mapToGlobal(at)); });

    FindDialog = new TFindDialog(this);
    ReplaceDialog = new TReplaceDialog(this);
    connect(FindDialog, &TFindDialog::FindNext, this, [this] { FindFrom(FindDialog); });
    connect(ReplaceDialog, &TFindDialog::FindNext, this, [this] { FindFrom(ReplaceDialog); });
    connect(ReplaceDialog, &TReplaceDialog::Replace, this, [this] { Replace(false); });
    connect(ReplaceDialog, &TReplaceDialog::ReplaceAll, this, [this] { Replace(true); });
}

void TDeckEditor::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && HoldsLoneCarriageReturn(event->text())) {
        InsertUnmarked(event->text());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDeckEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isReadOnly() && event->preeditString().isEmpty()
        && HoldsLoneCarriageReturn(event->commitString())) {
        InsertUnmarked(event->commitString());
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TDeckEditor::insertFromMimeData(const QMimeData* source)
{
    if (!isReadOnly() && source->hasText() && HoldsLoneCarriageReturn(source->text())) {
        InsertUnmarked(source->text());
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TDeckEditor::InsertUnmarked(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text, QTextCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool TDeckEditor::FileBytes(bool emptyIsOneLine, QByteArray& bytes, int& badLine) const
{
    const QTextDocument* document = this->document();
    bytes.clear();
    if (document->isEmpty()) {
        if (emptyIsOneLine)
            bytes = "\r\n";
        return true;
    }
    // The document's own characters in one piece, then one pass that makes
    // them bytes: the run of characters between two line ends goes sixteen
    // at a time, and only the characters beyond Latin-1 (the line ends among
    // them) are looked at one by one.
    const QString text = document->toRawText();
    const char16_t* const in = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // A byte for each character, one more for each line end, CR LF at the
    // end; a line break typed inside a line takes a byte more as it comes.
    bytes.resize(n + document->blockCount() + 2);
    char* out = bytes.data();
    qsizetype room = bytes.size();
    int line = 1;
    qsizetype k = 0;
    while (k < n) {
        if (k + 16 <= n && PackLatin1(in + k, out)) {
            k += 16;
            out += 16;
            continue;
        }
        for (const qsizetype stop = qMin(k + 16, n); k < stop; ++k) {
            const char16_t u = in[k];
            if (u <= 0xFF) {
                *out++ = char(u);
            } else if (u == QChar::ParagraphSeparator) {
                *out++ = '\r';
                *out++ = '\n';
                ++line;
            } else if (u == QChar::LineSeparator) {
                const qsizetype at = out - bytes.data();
                ++room;
                bytes.resize(room);
                out = bytes.data() + at;
                *out++ = '\r';
                *out++ = '\n';
                ++line;
            } else if (u == LoneCarriageReturn && IsReadCarriageReturn(document, k)) {
                *out++ = '\r';
            } else {
                badLine = line;
                bytes.clear();
                return false;
            }
        }
    }
    *out++ = '\r';
    *out++ = '\n';
    bytes.truncate(out - bytes.data());
    return true;
}

void TDeckEditor::Find()
{
    FindFrom(FindDialog);
}

void TDeckEditor::FindFrom(TFindDialog* dialog)
{
    if (!dialog)
        return;
    const QString text = dialog->FindText().left(ShortStringCapacity);
    if (FindTextInEdit(this, text, dialog->Options()))
        viewport()->update();
    else
        ErrorBeep();
    FindDialog->SetFindText(text);
    ReplaceDialog->SetFindText(text);
}

void TDeckEditor::Replace(bool all)
{
    const int options = frDown | (ReplaceDialog->Options() & (frMatchCase | frWholeWord));
    const QString text = ReplaceDialog->FindText();
    const QString replacement = ReplaceDialog->ReplaceText();
    QTextDocument* document = this->document();
    if (all) {
        // Each search starts just after the text put in, and a forward
        // search never looks back, so the hits can be found in the text as
        // it stands and put in afterwards, in one step for the undo.
        if (!text.isEmpty() && !document->isEmpty()) {
            const QTextCursor selection = textCursor();
            // One window over the text moves on with the hits: the text is
            // read once, from the selection on.
            TDocumentLines lines(document);
            TTextWindow buffer(lines, text.size() + 1);
            const QString search = SearchTextFor(lines, text);
            QList<qsizetype> hits;
            qsizetype from = selection.selectionStart();
            qsizetype length = selection.selectionEnd() - from;
            while (const auto hit = ScanText(buffer, from, length, search, options)) {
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
                setTextCursor(edit);
                ensureCursorVisible();
            }
        }
    } else {
        // Back one character, so that a hit selected now is found again. A
        // hit selected at the very start is searched from there too, rather
        // than skipped for the next one.
        QTextCursor caret = textCursor();
        caret.setPosition(qMax(caret.selectionStart() - 1, 0));
        setTextCursor(caret);
        if (FindTextInEdit(this, text, options)) {
            QTextCursor hit = textCursor();
            InsertReplacement(hit, replacement);
            setTextCursor(hit);
            FindTextInEdit(this, text, options);
        } else {
            ErrorBeep();
        }
    }
    emit Replaced();
}

void TDeckEditor::Comment1Click()
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return;
    QTextDocument* document = this->document();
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

void TDeckEditor::PopupMenu1Popup()
{
    const QTextCursor selection = textCursor();
    const bool selected = selection.hasSelection();
    Undo1->setEnabled(document()->isUndoAvailable());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    Paste1->setEnabled(clip && clip->hasText());
    Cut1->setEnabled(selected);
    Copy1->setEnabled(selected);
    Comment1->setEnabled(selected);
    const QTextBlock line = document()->findBlock(selection.selectionStart());
    const bool commented = (selected || !UndoCommentOnlyWhenSelected)
                           && line.text().startsWith(CommentMark);
    Comment1->setText(commented ? QStringLiteral("Undo Comment") : QStringLiteral("Comment"));
}

}  // namespace kvl
