#pragma once

// Text search over an edit control, for the editor, the viewer and the input
// form's source view.

#include <QString>

class QPlainTextEdit;
class QTextDocument;

namespace kvl {

// Searches the whole text of edit from its selection (options as in
// shell/logic/SearchBuffer.h). On a hit selects it (anchor at the hit, cursor just
// after it), scrolls it into view and returns true. False for an empty
// search text, an empty control or no hit; nothing changes then.
bool FindTextInEdit(QPlainTextEdit* edit, const QString& text, int options);

// The text that the search scans: the lines joined by '\n', one character
// for each cursor position, every character as it stands in the document.
QString DocumentText(const QTextDocument* document);

}  // namespace kvl
