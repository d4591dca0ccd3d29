#pragma once

// The item-help file of an input form: plain text beside the form, with
// numbered topics that start at ".TOPIC=n" lines.

#include <QString>

namespace kvl {

// The form's file name up to its first "." (directory included) + ".HLP".
QString HelpFileName(const QString& formFile);

// The text of topic n in a help file's text, its lines joined into flowing
// text: a line break stays before a line that begins with a blank or is
// empty, any other becomes one blank. "Help is not available for this
// topic" when the topic is not there.
QString HelpTopicText(const QString& text, int n);

}  // namespace kvl
