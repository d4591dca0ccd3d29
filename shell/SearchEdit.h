#pragma once

// Text search over an edit control, for the editor, the viewer and the input
// form's source view.

#include "shell/logic/SearchBuffer.h"

#include <QString>

class QPlainTextEdit;
class QTextDocument;

namespace kvl {

// Searches the text of edit from its selection (options as in
// shell/logic/SearchBuffer.h), reading only as far as the search goes. On a
// hit selects it (anchor at the hit, cursor just after it), scrolls it into
// view and returns true. False for an empty search text, an empty control
// or no hit; nothing changes then.
bool FindTextInEdit(QPlainTextEdit* edit, const QString& text, int options);

// The lines of a document as the search reads them: one character for each
// cursor position, every character as it stands in the document (a
// non-breaking blank stays one; a line break typed inside a line stays the
// character it is), and the document's own paragraph separator between
// lines, so that its text is read without a pass to change it.
class TDocumentLines final : public TLineReader {
public:
    explicit TDocumentLines(QTextDocument* document) : document_(document) {}
    char16_t lineEnd() const override { return QChar::ParagraphSeparator; }
    qsizetype length() const override;
    QString readLines(qsizetype pos, qsizetype want, bool forwards, qsizetype& start) override;
    // The document's text in one pass over its buffer, which costs a few
    // times less per character than reading it line by line.
    std::optional<QString> wholeText() override;

private:
    QTextDocument* document_;
};

}  // namespace kvl
