#pragma once

// The distributable builder's plain work: the lines of an input form made
// to name their pictures, list files and assigned files by bare name, the
// copies of those files, the support files, and RIROZIVO.DFT.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {

// One line of an input form as the distributable holds it; the files the
// line names (a picture, a link picture's or link button's bitmap, a list
// file, an assigned file) are returned in named. Only the names change:
// each becomes its bare name, pictures as the picture line's rewrite has
// them, every other name in its own letters and quotes.
QByteArray DistributableLine(const QByteArray& line, QStringList& named);

// The bare file name: the part after the last "\", "/" or ":".
QString BareFileName(const QString& name);

// Copies an input form to dir (which ends with a separator) with its
// lines rewritten, and every existing file that it names. A missing
// source is ignored; a source that is its own copy is left whole.
void CopyFormFileToDistributable(const QString& fileName, const QString& dir);

// The support files of a distributable, in the order they are copied.
QStringList SupportFiles();
// Copies one support file from the program directory, else from the
// engine directory; a file found in neither is skipped.
void CopySupportFile(const QString& name, const QString& dir);

struct TDistributableEntries {
    QString Title;
    QString Author;
    QString Directory;   // as typed
    QStringList Files;
};
QList<QByteArray> RirozivoLines(const TDistributableEntries& entries);
bool ParseRirozivo(const QList<QByteArray>& lines, TDistributableEntries& entries);

}  // namespace kvl
