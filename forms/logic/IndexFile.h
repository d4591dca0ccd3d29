#pragma once

// Project index files: three title lines, then pairs of an entry's text and
// its file line (the file, a picture, a help file); and the reflow
// of a plain help text into paragraphs.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvl {

struct TIndexEntry {
    QString Text;
    QString FileName;
    QString PictureName;
    QString HelpName;
};

struct TIndexFile {
    QString Titles[3];
    QList<TIndexEntry> Entries;
};

// Splits an entry's file line: "," counts as a blank; the file name runs
// to the first blank, the picture name to the next, the help file is the
// rest, trimmed.
TIndexEntry SplitIndexSpec(const QString& text, const QString& spec);

// Reads an index file (lines cut at 255 characters). At least one entry is
// read, even from a file of only its titles. False when the file cannot be
// read.
bool ReadIndexFile(const QString& path, TIndexFile& index, QString* error = nullptr);

inline constexpr int HelpTextCapacity = 60000;
// Joins the lines of a help text into paragraphs: an empty line gives a
// paragraph break, a line ending in a blank is kept as it is, one ending in
// "." gets two blanks, any other one blank; a line that begins with a blank
// starts on a new line. The result holds at most 59999 characters (the
// help buffer's closing zero took the last place).
QString ReflowHelpText(const QList<QByteArray>& lines);

}  // namespace kvl
