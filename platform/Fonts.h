#pragma once

// The Windows platform's fonts by face name ("MS LineDraw", "Arial",
// "Symbol"...) are not installed on Linux; this one table names the Debian
// font of the same kind that stands for each. Fixed-pitch faces must stay
// fixed-pitch, or columns of decks and listings no longer line up on screen
// and on paper.

#include <QFont>
#include <QString>

namespace kvl {

// The installed family that stands for a face name (compared without
// regard to case, blanks around ignored); a name not in the table comes
// back as it is, for the font matching to find.
QString InstalledFace(const QString& faceName);

// A font of the face in the given point size (the default font size when
// pointSize is below 1).
QFont FaceFont(const QString& faceName, int pointSize = 0);

}  // namespace kvl
