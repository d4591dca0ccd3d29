#include "shell/SearchEdit.h"

#include "shell/logic/SearchBuffer.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace kvl {

// The document's text with one '\n' between lines, a character for each
// cursor position. Raw text keeps every character as typed or read (the
// plain-text export would turn non-breaking blanks into blanks).
QString DocumentText(const QTextDocument* document)
{
    QString text = document->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
    }
    const qsizetype length = qMax(0, document->characterCount() - 1);
    if (text.size() > length)
        text.truncate(length);
    return text;
}

bool FindTextInEdit(QPlainTextEdit* edit, const QString& text, int options)
{
    if (!edit || text.isEmpty() || edit->document()->isEmpty())
        return false;
    const QString buffer = DocumentText(edit->document());
    const QTextCursor cursor = edit->textCursor();
    const qsizetype selStart = cursor.selectionStart();
    const qsizetype selLength = cursor.selectionEnd() - cursor.selectionStart();
    const std::optional<qsizetype> hit =
        ScanTextBuffer(buffer, selStart, selLength, text, options);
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
