#include "shell/SearchEdit.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kvl {

qsizetype TDocumentLines::length() const
{
    return qMax(0, document_->characterCount() - 1);
}

QString TDocumentLines::readLines(qsizetype pos, qsizetype want, bool forwards,
                                  qsizetype& start)
{
    const qsizetype length = this->length();
    const auto blockAt = [&](qsizetype at) {
        return document_->findBlock(int(qBound<qsizetype>(0, at, length)));
    };
    QTextBlock first;
    QTextBlock last;
    if (forwards) {
        first = blockAt(pos);
        last = blockAt(first.position() + want - 1);
    } else {
        last = blockAt(pos);
        first = blockAt(last.position() + last.length() - want);
    }
    start = first.position();
    // A block's length counts its line end; the last block's is the end of
    // the document, which is no character of the text.
    const qsizetype end = qMin<qsizetype>(last.position() + last.length(), length);
    if (end <= start)
        return {};
    // The selection's text is the document's own characters, read straight
    // from its buffer, its line ends paragraph separators.
    QTextCursor cursor(document_);
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

std::optional<QString> TDocumentLines::wholeText()
{
    // Raw text keeps every character as typed or read (the plain-text
    // export would turn non-breaking blanks into blanks).
    QString text = document_->toRawText();
    text.truncate(length());
    return text;
}

bool FindTextInEdit(QPlainTextEdit* edit, const QString& text, int options)
{
    if (!edit || text.isEmpty() || edit->document()->isEmpty())
        return false;
    TDocumentLines lines(edit->document());
    const QTextCursor cursor = edit->textCursor();
    const qsizetype selStart = cursor.selectionStart();
    const qsizetype selLength = cursor.selectionEnd() - cursor.selectionStart();
    const std::optional<qsizetype> hit = ScanTextLines(lines, selStart, selLength, text, options);
    if (!hit)
        return false;
    QTextCursor found(edit->document());
    found.setPosition(int(*hit));
    found.setPosition(int(*hit + text.size()), QTextCursor::KeepAnchor);
    edit->setTextCursor(found);
    edit->ensureCursorVisible();
    return true;
}

}  // namespace kvl
