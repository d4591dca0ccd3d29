/*
 * Holds a parametric table's columns, converts them to and from the fixed-layout .TBL bytes, and
 * applies the grid's editing rules to single values and whole runs. EncodeTableFile writes, in
 * order, the deck name, the two counts, the window geometry, one run-file slot per row, each
 * column's record with its RowCount values, and a closing zero word. DecodeTableFile reads the
 * same order back, and it checks the length that the counts imply before reading further. Each
 * Values vector keeps index 0 spare, so run r sits at index r.
 */
#include "shell/tables/logic/TableData.h"

#include "platform/ByteCodec.h"
#include "platform/TextFile.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Lib1.h"

#include <algorithm>

namespace kvl {

// Element 0 gets 0, not the undefined marker, and it is still written to the file as the column's
// first value.
TTableColumn NewTableColumn(int column, const QString& name, int runs)
{
    TTableColumn c;
    c.Column = int16_t(column);
    c.ParamName = name.left(30);
    c.Values.assign(size_t(runs) + 1, UndefinedValue);
    c.Values[0] = 0;
    return c;
}

QString CellText(const TTableColumn& column, long double v)
{
    if (v == UndefinedValue)
        return QStringLiteral("Enter value");
    if (v == BlankValue)
        return QStringLiteral(" ");
    TRealFormat format{column.FormatKind == fkFixed, column.Decimals};
    if (column.FormatKind == fkAutomatic)
        ChooseRealFormat(format, 4, v);
    return FormatReal(format, v);
}

QString ExponentCellText(long double v)
{
    return FormatReal({false, 3}, v);
}

// A text that does not parse returns false and leaves value untouched, which is the same answer as
// retyping the current number.
bool SetCellText(long double& value, const QString& text)
{
    QString t = text.left(ShortStringCapacity);
    TrimBlanks(t);
    long double v = BlankValue;
    if (!t.isEmpty() && !ParseReal(t, v))
        return false;
    const bool changed = v != value;
    value = v;
    return changed;
}

namespace {

QByteArray Latin1(const QString& text)
{
    QByteArray bytes;
    return toLatin1Checked(text, bytes) ? bytes : text.toLatin1();
}

// Field order and padding must match ReadColumnRecord and add up to TableColumnRecordSize. The
// second word is written as 0 whatever Zero holds.
void WriteColumnRecord(ByteWriter& w, const TTableColumn& c)
{
    w.writeInt16(c.Column);
    w.writeInt16(0);
    w.writeZeros(2);
    w.writeShortString(Latin1(c.ParamName), 30);
    w.writeZeros(3 + 4);
    w.writeUInt8(c.FormatKind);
    w.writeZeros(1);
    w.writeInt16(c.Decimals);
    w.writeZeros(4);
    w.writeInt16(c.Remap);
    w.writeZeros(2 + 4);
}

TTableColumn ReadColumnRecord(ByteReader& r)
{
    TTableColumn c;
    c.Column = r.readInt16();
    c.Zero = r.readInt16();
    r.skip(2);
    c.ParamName = fromLatin1Bytes(r.readShortString(30));
    r.skip(3 + 4);
    c.FormatKind = r.readUInt8();
    r.skip(1);
    c.Decimals = r.readInt16();
    r.skip(4);
    c.Remap = r.readInt16();
    r.skip(2 + 4);
    return c;
}

// Each column number 1 to the column count exactly once: a number twice
// would show one column and let typing change another.
bool ColumnsNumberedOnce(const std::vector<TTableColumn>& columns)
{
    // seen is indexed by column number, and slot 0 is unused. With three columns, 1, 3, 3 fails at
    // the second 3, and 1, 2, 4 fails because 4 exceeds the count.
    std::vector<bool> seen(columns.size() + 1, false);
    for (const TTableColumn& c : columns) {
        if (c.Column < 1 || size_t(c.Column) > columns.size() || seen[size_t(c.Column)])
            return false;
        seen[size_t(c.Column)] = true;
    }
    return true;
}

}  // namespace

QByteArray EncodeTableFile(const TTableFile& t)
{
    ByteWriter w;
    w.writeShortString(Latin1(t.DeckFile), 255);
    w.writeInt32(t.ColCount);
    w.writeInt32(t.RowCount);
    for (int16_t v : {t.OriginX, t.OriginY, t.Left, t.Top, t.Right, t.Bottom})
        w.writeInt16(v);
    for (int i = 0; i < t.RowCount; ++i)
        w.writeShortString(i < t.RunFiles.size() ? Latin1(t.RunFiles[i]) : QByteArray(), 96);
    for (const TTableColumn& c : t.Columns) {
        WriteColumnRecord(w, c);
        // A Values vector shorter than RowCount is padded with 0, so each column still fills
        // RowCount slots.
        for (int i = 0; i < t.RowCount; ++i)
            w.writeExtended(size_t(i) < c.Values.size() ? c.Values[i] : 0.0L);
    }
    // This closing word is the + 2 in DecodeTableFile's expected length.
    w.writeInt16(0);
    return w.data();
}

bool DecodeTableFile(const QByteArray& bytes, TTableFile& table)
{
    ByteReader r(bytes);
    TTableFile t;
    t.DeckFile = fromLatin1Bytes(r.readShortString(255));
    t.ColCount = r.readInt32();
    t.RowCount = r.readInt32();
    if (!r.ok() || t.ColCount < 1 || t.ColCount > MaxTableParams + 1 || t.RowCount < 1
        || t.RowCount > MaxTableRuns + 1)
        return false;
    // Example: ColCount 3 and RowCount 5 need 276 + 5 × 97 + 2 × (60 + 5 × ExtendedSize) + 2
    // bytes.
    const qsizetype need = TableHeaderSize + qsizetype(t.RowCount) * TableRunFileSize
                           + qsizetype(t.ColCount - 1)
                                 * (TableColumnRecordSize + qsizetype(t.RowCount) * ExtendedSize)
                           + 2;
    // Exactly the bytes the counts give: a longer or shorter file is not one
    // this table wrote.
    if (bytes.size() != need)
        return false;
    t.OriginX = r.readInt16();
    t.OriginY = r.readInt16();
    t.Left = r.readInt16();
    t.Top = r.readInt16();
    t.Right = r.readInt16();
    t.Bottom = r.readInt16();
    for (int i = 0; i < t.RowCount; ++i)
        t.RunFiles.append(fromLatin1Bytes(r.readShortString(96)));
    for (int c = 1; c < t.ColCount; ++c) {
        TTableColumn col = ReadColumnRecord(r);
        col.Values.resize(size_t(t.RowCount));
        for (long double& v : col.Values)
            v = r.readExtended();
        t.Columns.push_back(std::move(col));
    }
    r.readInt16();
    if (!r.ok() || !ColumnsNumberedOnce(t.Columns))
        return false;
    // The columns in grid order, so that the list and the grid agree.
    std::stable_sort(t.Columns.begin(), t.Columns.end(),
                     [](const TTableColumn& a, const TTableColumn& b) {
                         return a.Column < b.Column;
                     });
    table = std::move(t);
    return true;
}

QString TableBaseName(const QString& fileName)
{
    const QString base = CompanionBase(fileName);
    return base.isEmpty() ? fileName : base;
}

std::vector<long double> ShiftRuns(const std::vector<long double>& values, int p, int n)
{
    // Examples with R = 5. Inserting with p = 2, n = 2 gives total 7: runs 1 to 2 are kept, runs 3
    // to 4 are undefined, and old runs 3 to 5 move to 5 to 7. Deleting with p = 1, n = -9 clamps n
    // to -4 and keeps only run 1.
    const int r = int(values.size()) - 1;
    p = std::clamp(p, 0, r);
    // Deleting removes only runs that exist after p: runs p + 1 to p + k.
    if (n < 0)
        n = -std::min(-n, r - p);
    const int total = r + n;
    std::vector<long double> out(size_t(std::max(total, 0)) + 1, 0.0L);
    for (int i = 1; i <= std::min(p, total); ++i)
        out[i] = values[i];
    if (n > 0) {
        for (int i = p + 1; i <= p + n && i <= total; ++i)
            out[i] = UndefinedValue;
        for (int i = p + n + 1; i <= total; ++i)
            out[i] = values[i - n];
    } else {
        for (int i = p + 1; i <= total; ++i)
            out[i] = values[i - n];
    }
    return out;
}

void SetParamValues(std::vector<long double>& values, int first, int last, long double a,
                    long double b, int fillMode)
{
    long double d = b;
    // fmLastValue example: first 1, last 5, a 0 and b 8 give d = 2 and runs 0, 2, 4, 6, 8. When
    // last equals first, d stays b, but it goes unused because only one run is written.
    if (fillMode == fmLastValue && last > first)
        d = (b - a) / (last - first);
    long double x = a;
    for (int r = first; r <= last && r < int(values.size()); ++r) {
        // Rows below 1 are not written but still advance x. The loop also stops at the end of
        // values.
        if (r >= 1)
            values[r] = x;
        x = fillMode == fmMultiplier ? x * d : x + d;
    }
}

}  // namespace kvl
