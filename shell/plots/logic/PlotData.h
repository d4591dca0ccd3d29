#pragma once

// Column data files that a run leaves beside its deck: the plot-data file
// (.PLT) and the output files (.O*). One column per variable; an optional
// labels line and units line on top.

#include <QString>
#include <QStringList>

#include <vector>

namespace kvl {

inline constexpr int MaxPlotColumns = 25;

struct TPlotData {
    bool HasLabels = false;
    bool HasUnits = false;
    int Rows = 0;
    int Columns = 0;
    QStringList Labels;   // Columns entries, at most 20 characters each
    QStringList Units;    // Columns entries
    std::vector<double> ColMin;
    std::vector<double> ColMax;
    std::vector<std::vector<double>> ColData;  // ColData[k][r - 1]: row r of column k + 1
    QString Error;  // why the file could not be read (too large); empty when it was
    // The first data field that is not a finite number (it counts as 0),
    // named by row and column; empty when every field is one.
    QString Warning;
};

// Cuts the token before the first blank, comma or tab from line; line becomes
// the text after it, cut to capacity and trimmed of blanks.
QString SplitToken(QString& line, int capacity = 255);

// Bytes of a data file read at a time.
inline constexpr qsizetype DefaultPlotReadPiece = qsizetype(1) << 20;

// Reads a column data file; a file that cannot be opened reads as a file
// without columns, and one that is not a regular file (a FIFO, a device, a
// directory) is not opened at all: Error names it. Lines end with LF, CR LF
// or CR; a UTF-8 byte-order mark before the labels is passed over. Lines
// that hold nothing but blanks are passed over. A file
// whose data would not fit in memory reads as a file without columns, with
// Error saying so; memoryLimit (bytes of column data) is a quarter of the
// machine's memory when 0. The text is read piece by piece (piece bytes at
// a time, DefaultPlotReadPiece when 0), never held whole; a file that
// another program rewrites meanwhile gives its old or its new content, one
// that keeps changing Error (changedWhileReadText), one that a run appends
// to what stood when the reading began.
TPlotData ReadPlotData(const QString& path, qint64 memoryLimit = 0, qsizetype piece = 0);

// The data files of a directory, bare names: every "*.PLT", then every
// "*.O*" except KORVAL.OUT (names compared without regard to case).
QStringList ListPlotFiles(const QString& directory);

// Whether the directory of the current input file holds a plot-data file or
// an output file; false for an empty name.
bool PlotFilesPresent(const QString& currentInputFile);

}  // namespace kvl
