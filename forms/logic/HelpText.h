#pragma once

// The item-help file of an input form: plain text beside the form, with
// numbered topics that start at ".TOPIC=n" lines.

#include <QString>

class QIODevice;

namespace kvl {

// The form's file name up to its first "." (directory included) + ".HLP".
QString HelpFileName(const QString& formFile);

// The longest topic shown, in characters: a topic that runs on beyond it
// is not shown, and the window says why.
inline constexpr qsizetype HelpTopicCapacity = 1000000;

// The text of topic n, read from source (a help file open for reading),
// its lines joined into flowing text: a line break stays before a line that
// begins with a blank or is empty, any other becomes one blank. The file is
// read piece by piece (chunk bytes at a time) only as far as the topic
// goes, never held whole: a help file of any size costs no more memory
// than its topic. "Help is not available for this topic" when the topic is
// not there.
QString ReadHelpTopic(QIODevice& source, int n, qsizetype chunk = 65536);

// The same for a help file's whole text.
QString HelpTopicText(const QString& text, int n);

}  // namespace kvl
