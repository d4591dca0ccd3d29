#pragma once

// The parametric table's columns, its binary table file (.TBL) and the
// editing rules of its values, apart from the window that shows them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace kvl {

// Cell values with a meaning of their own (compared exactly).
inline constexpr long double UndefinedValue = 9.99e99L;  // shown "Enter value"
inline constexpr long double BlankValue = 1e99L;         // shown " "

// Limits of the table: RunFiles has a slot per grid row, and a table run
// writes at most 100 parameters.
inline constexpr int MaxTableRuns = 9999;
inline constexpr int MaxTableParams = 100;

// Format kinds of a column.
enum TableFormatKind : uint8_t { fkExponent = 0, fkFixed = 1, fkAutomatic = 2 };

struct TTableColumn {
    int16_t Column = 0;                 // grid column, 1 to the parameter count
    int16_t Zero = 0;                   // always 0
    QString ParamName;                  // at most 30 characters
    std::vector<long double> Values;    // runs + 1 elements; element 0 unused
    uint8_t FormatKind = fkAutomatic;
    int16_t Decimals = 4;
    int16_t Remap = 0;                  // only while the columns are rebuilt
};

// A new column: every run undefined, automatic format with 4 decimals.
TTableColumn NewTableColumn(int column, const QString& name, int runs);

// The text of value v in a column: "Enter value", " ", or the number.
QString CellText(const TTableColumn& column, long double v);

// A value in exponent notation with 4 significant digits, for a cell too
// narrow for its usual text.
QString ExponentCellText(long double v);

// Takes a typed cell text: an empty text (after trimming) blanks the cell; a
// text that does not convert leaves the value. Returns whether it changed.
bool SetCellText(long double& value, const QString& text);

// The contents of a table file.
struct TTableFile {
    QString DeckFile;
    int32_t ColCount = 1;               // parameters + 1
    int32_t RowCount = 1;               // runs + 1
    // The client area's origin on the screen, and its rectangle:
    int16_t OriginX = 0;
    int16_t OriginY = 0;
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
    QList<QString> RunFiles;            // RowCount names, 96 characters each
    std::vector<TTableColumn> Columns;  // ColCount - 1 of them
};

inline constexpr int TableHeaderSize = 276;
inline constexpr int TableRunFileSize = 97;
inline constexpr int TableColumnRecordSize = 60;

// The file's bytes. Columns must hold ColCount - 1 records of RowCount values.
QByteArray EncodeTableFile(const TTableFile& table);
// Reads a table file; false (table untouched) when its counts are outside
// the table's limits, its length is not the one they give, or its columns
// do not carry each number from 1 to the parameter count once. The columns
// come back in column order.
bool DecodeTableFile(const QByteArray& bytes, TTableFile& table);

// The companion base of a name: up to its first "." within the file name.
QString TableBaseName(const QString& fileName);

// Inserts (n > 0) or deletes (n < 0) runs after run p of values with runs R
// (R + 1 elements); the new runs are undefined. Deleting k runs removes runs
// p + 1 to min(p + k, R) and keeps every other run.
std::vector<long double> ShiftRuns(const std::vector<long double>& values, int p, int n);

// Fill modes of Alter Values.
enum FillModeKind : int { fmLastValue = 0, fmIncrement = 1, fmMultiplier = 2 };
// Fills runs first..last of values from the first value: a line to the second
// value, adding it, or multiplying by it.
void SetParamValues(std::vector<long double>& values, int first, int last, long double a,
                    long double b, int fillMode);

}  // namespace kvl
