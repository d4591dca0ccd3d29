#pragma once

// Text files are bytes: lines are read and written as Latin-1, so every byte
// of a deck comes back exactly as it was read. Reading accepts CR LF and LF
// line ends; writing always uses CR LF.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvl {

inline constexpr int ShortStringCapacity = 255;

// Splits bytes into lines at LF, dropping a CR just before it. A last line
// without an end counts; a final line end does not start another line.
QList<QByteArray> splitLines(const QByteArray& bytes);
// Each line followed by CR LF.
QByteArray joinLines(const QList<QByteArray>& lines);
// Whether a and b hold the same lines as splitLines reads them (LF and CR LF
// end a line alike), without making the lines: a text file read as LF and
// one written with CR LF hold the same text.
bool sameTextLines(const QByteArray& a, const QByteArray& b);

// Reads the lines of a text file (path through the resolver; only a regular
// file is read, readWholeFile). On failure returns false and sets error to
// the reason.
bool readTextLines(const QString& path, QList<QByteArray>& lines, QString* error = nullptr);
// The same, cutting every line at 255 bytes, as short strings hold them.
bool readShortStringLines(const QString& path, QList<QByteArray>& lines,
                          QString* error = nullptr);
// Writes the lines with CR LF through the atomic save (path exactly as
// given in its last component).
bool writeTextLines(const QString& path, const QList<QByteArray>& lines,
                    QString* error = nullptr);

// Latin-1 bytes as text: every byte maps to the character of the same code.
QString fromLatin1Bytes(const QByteArray& bytes);
// Text as Latin-1 bytes; false (out untouched) when a character is beyond
// Latin-1: such text is refused, never replaced silently.
bool toLatin1Checked(const QString& text, QByteArray& out);

}  // namespace kvl
