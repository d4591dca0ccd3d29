#pragma once

// The part of Lib1 that works on widgets: the check of a number typed into a
// dialog's edit box, and a picture shown beside other things.

#include <QImage>
#include <QString>

class QLineEdit;

namespace kvl {

// Kinds of CheckEditValue.
enum : int {
    ceAnyNumber = 0,      // any number
    ceAboveLowBound = 1,  // only a number greater than lowBound
};

// Reads the number in edit. A text that is no number, or (kind 1) a number
// not greater than lowBound, beeps once, gives the box the focus with its
// whole text selected and sets ok false and value 0; no message is shown.
void CheckEditValue(QLineEdit* edit, long double& value, bool& ok, int kind,
                    long double lowBound);
void CheckEditValue(QLineEdit* edit, double& value, bool& ok, int kind, double lowBound);

// A picture shown beside other things (a link glyph, a button's bitmap, a
// project's picture): its image, or a null image when it cannot be read. A
// picture too large to be shown is also told, naming it as shownName.
QImage LoadPictureOrTell(const QString& path, double dpi, const QString& shownName);

}  // namespace kvl
