/*
 * Converts a plot record to and from the byte layout of the saved plot file, and checks whether a
 * decoded record can be drawn. EncodeSavedPlot writes the caption, then the whole record through
 * writeDef (all MaxPlotLines line records, in use or not), then, for each line in use, its record
 * again followed by its X values and its Y values. DecodeSavedPlot reads in the same order.
 * readDef and readLine must keep exactly the field order and widths of writeDef and writeLine, or
 * a saved plot no longer comes back byte for byte. Decoding fills a separate TPlotDef and hands it
 * and the caption over only after every check has passed, including PlotDrawable.
 */
#include "shell/plots/logic/PlotDef.h"

#include "platform/ByteCodec.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kvl {

namespace {

QByteArray latin1(const QString& text)
{
    // Text fields are stored as Latin-1 bytes, so characters outside Latin-1 do not come back as
    // they were.
    return text.toLatin1();
}

template <size_t N>
void writeRaw(ByteWriter& w, const std::array<char, N>& bytes)
{
    w.writeBytes(QByteArray(bytes.data(), qsizetype(N)));
}

template <size_t N>
void readRaw(ByteReader& r, std::array<char, N>& bytes)
{
    const QByteArray b = r.readBytes(qsizetype(N));
    // Zeroes the array first, so a read that ends early leaves the missing tail as zero bytes; the
    // caller's ok() check decides whether the record is used at all.
    std::fill(bytes.begin(), bytes.end(), '\0');
    std::copy(b.begin(), b.end(), bytes.begin());
}

void writeLine(ByteWriter& w, const TPlotLine& l)
{
    // The field order and widths give the 156-byte line record (PlotLineSize): six int32 (24
    // bytes), four labels of a length byte and 20 characters (84), 8 pointer bytes, five int32,
    // the Smooth byte, then 3 and 16 reserved bytes. readLine must follow the same order.
    w.writeInt32(l.PointCount);
    w.writeInt32(l.FileRows);
    w.writeInt32(l.Reserved8);
    w.writeInt32(l.LineNumber);
    w.writeInt32(l.XColumn);
    w.writeInt32(l.YColumn);
    w.writeShortString(latin1(l.XLabel), 20);
    w.writeShortString(latin1(l.YLabel), 20);
    w.writeShortString(latin1(l.XUnits), 20);
    w.writeShortString(latin1(l.YUnits), 20);
    writeRaw(w, l.PointerBytes);
    w.writeInt32(l.FirstRow);
    w.writeInt32(l.LastRow);
    w.writeInt32(l.LineStyle);
    w.writeInt32(l.Symbol);
    w.writeInt32(l.ColorIndex);
    w.writeUInt8(l.Smooth);
    writeRaw(w, l.Reserved137);
    writeRaw(w, l.Reserved140);
}

// Reads the record fields; the value arrays are left alone.
void readLine(ByteReader& r, TPlotLine& l)
{
    l.PointCount = r.readInt32();
    l.FileRows = r.readInt32();
    l.Reserved8 = r.readInt32();
    l.LineNumber = r.readInt32();
    l.XColumn = r.readInt32();
    l.YColumn = r.readInt32();
    l.XLabel = fromLatin1Bytes(r.readShortString(20));
    l.YLabel = fromLatin1Bytes(r.readShortString(20));
    l.XUnits = fromLatin1Bytes(r.readShortString(20));
    l.YUnits = fromLatin1Bytes(r.readShortString(20));
    readRaw(r, l.PointerBytes);
    l.FirstRow = r.readInt32();
    l.LastRow = r.readInt32();
    l.LineStyle = r.readInt32();
    l.Symbol = r.readInt32();
    l.ColorIndex = r.readInt32();
    l.Smooth = r.readUInt8();
    readRaw(r, l.Reserved137);
    readRaw(r, l.Reserved140);
}

void writeFormat(ByteWriter& w, const TRealFormat& f, char padding)
{
    // Each axis format takes a flag byte, the kept padding byte and an int16 for the decimals.
    w.writeBoolean(f.Fixed);
    w.writeBytes(QByteArray(1, padding));
    w.writeInt16(f.Decimals);
}

void readFormat(ByteReader& r, TRealFormat& f, char& padding)
{
    f.Fixed = r.readBoolean();
    padding = r.readUInt8();
    f.Decimals = r.readInt16();
}

void writeDef(ByteWriter& w, const TPlotDef& p)
{
    // Writes all MaxPlotLines line records whatever LineCount says, so the record always has the
    // size PlotDefSize; Reserved4 and Reserved8200 are cut or zero-padded to 256 and 32 bytes, so
    // a record built in memory keeps that size too.
    w.writeInt32(p.LineCount);
    w.writeBytes(p.Reserved4.leftJustified(256, '\0', true));
    w.writeShortString(latin1(p.XTitle), 30);
    w.writeShortString(latin1(p.YTitle), 30);
    writeRaw(w, p.Padding322);
    for (long double v : p.AxisMin)
        w.writeExtended(v);
    for (long double v : p.AxisMax)
        w.writeExtended(v);
    w.writeUInt8(p.ShowGrid[0]);
    w.writeUInt8(p.ShowGrid[1]);
    writeRaw(w, p.Padding370);
    w.writeInt32(p.MinorTicks[0]);
    w.writeInt32(p.MinorTicks[1]);
    w.writeInt32(p.MajorTicks[0]);
    w.writeInt32(p.MajorTicks[1]);
    w.writeUInt8(p.LogAxis[0]);
    w.writeUInt8(p.LogAxis[1]);
    writeFormat(w, p.AxisFormat[0], p.FormatPadding[0]);
    writeFormat(w, p.AxisFormat[1], p.FormatPadding[1]);
    w.writeUInt8(p.ShowLegend);
    w.writeBytes(QByteArray(1, p.Padding399));
    for (const TPlotLine& l : p.Lines)
        writeLine(w, l);
    w.writeBytes(p.Reserved8200.leftJustified(32, '\0', true));
}

void readDef(ByteReader& r, TPlotDef& p)
{
    p.LineCount = r.readInt32();
    p.Reserved4 = r.readBytes(256);
    p.XTitle = fromLatin1Bytes(r.readShortString(30));
    p.YTitle = fromLatin1Bytes(r.readShortString(30));
    readRaw(r, p.Padding322);
    for (long double& v : p.AxisMin)
        v = r.readExtended();
    for (long double& v : p.AxisMax)
        v = r.readExtended();
    p.ShowGrid[0] = r.readUInt8();
    p.ShowGrid[1] = r.readUInt8();
    readRaw(r, p.Padding370);
    p.MinorTicks[0] = r.readInt32();
    p.MinorTicks[1] = r.readInt32();
    p.MajorTicks[0] = r.readInt32();
    p.MajorTicks[1] = r.readInt32();
    p.LogAxis[0] = r.readUInt8();
    p.LogAxis[1] = r.readUInt8();
    readFormat(r, p.AxisFormat[0], p.FormatPadding[0]);
    readFormat(r, p.AxisFormat[1], p.FormatPadding[1]);
    p.ShowLegend = r.readUInt8();
    p.Padding399 = r.readUInt8();
    for (TPlotLine& l : p.Lines) {
        readLine(r, l);
        // readLine does not touch the value arrays, so every line starts empty here;
        // DecodeSavedPlot fills them only for the lines in use.
        l.XValues.clear();
        l.YValues.clear();
    }
    p.Reserved8200 = r.readBytes(32);
}

// The length byte of a short string at offset, within its capacity: a
// longer one would fill the text with bytes that have no meaning.
bool lengthFits(const QByteArray& bytes, qsizetype offset, int capacity)
{
    // An offset past the end counts as not fitting, so a truncated file fails here. For example, a
    // length byte of 25 in front of a 20-character label is refused.
    return offset < bytes.size() && uint8_t(bytes[offset]) <= capacity;
}

// The four label lengths of a line record that starts at offset.
bool labelsFit(const QByteArray& bytes, qsizetype offset)
{
    // Offsets within a line record: the six int32 fields take 24 bytes, then each label takes its
    // length byte and 20 characters (21 bytes), which gives 24, 45, 66 and 87.
    for (const qsizetype field : {24, 45, 66, 87})
        if (!lengthFits(bytes, offset + field, 20))
            return false;
    return true;
}

// Test seam: a failing allocation, for the memory message of opening.
bool allocate(std::vector<double>& values, int32_t count)
{
    try {
        // count is never negative here, because DecodeSavedPlot checks PointCount before it calls
        // this.
        values.assign(size_t(count), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

QByteArray EncodeSavedPlot(const QString& caption, const TPlotDef& plot)
{
    ByteWriter w;
    // The capacity PlotCaptionSize - 1 plus the length byte makes the caption PlotCaptionSize
    // bytes, the offset that DecodeSavedPlot builds on.
    w.writeShortString(latin1(caption), PlotCaptionSize - 1);
    writeDef(w, plot);
    // The clamp keeps an out-of-range LineCount held in memory from indexing past the Lines array.
    const int count = std::clamp(plot.LineCount, 0, MaxPlotLines);
    for (int i = 0; i < count; ++i) {
        const TPlotLine& l = plot.Lines[size_t(i)];
        writeLine(w, l);
        // PointCount X values, then PointCount Y values; an array shorter than PointCount is
        // padded with 0, so the reader always finds exactly PointCount doubles of each.
        for (const std::vector<double>* values : {&l.XValues, &l.YValues})
            for (int32_t k = 0; k < l.PointCount; ++k)
                w.writeDouble(size_t(k) < values->size() ? (*values)[size_t(k)] : 0.0);
    }
    return w.data();
}

PlotReadResult DecodeSavedPlot(const QByteArray& bytes, QString& caption, TPlotDef& plot)
{
    ByteReader r(bytes);
    const QString readCaption = fromLatin1Bytes(r.readShortString(PlotCaptionSize - 1));
    TPlotDef def;
    readDef(r, def);
    // The title length bytes sit at fixed offsets. The caption's PlotCaptionSize bytes, then
    // LineCount's 4 and Reserved4's 256, put the XTitle length at PlotCaptionSize + 260; XTitle's
    // 31 bytes put YTitle's length at + 291.
    if (!r.ok() || def.LineCount < 0 || def.LineCount > MaxPlotLines
        || !lengthFits(bytes, PlotCaptionSize + 260, 30)
        || !lengthFits(bytes, PlotCaptionSize + 291, 30))
        return PlotReadResult::BadFile;
    for (int i = 0; i < def.LineCount; ++i) {
        TPlotLine& l = def.Lines[size_t(i)];
        // The line record already read inside readDef is read again here from the tail. Its label
        // lengths are checked on the raw bytes at the reader's position before readLine turns them
        // into text.
        if (!labelsFit(bytes, r.position()))
            return PlotReadResult::BadFile;
        readLine(r, l);
        // The counts are checked against the rows and against what the file
        // still holds before any array is made.
        if (!r.ok() || l.PointCount < 0 || l.FirstRow < 1 || l.LastRow < l.FirstRow
            || qint64(l.LastRow) - l.FirstRow + 1 != l.PointCount
            || r.remaining() < qint64(l.PointCount) * 16)
            return PlotReadResult::BadFile;
        // Each point takes 16 bytes (an 8-byte X and an 8-byte Y), which is what the remaining()
        // check above requires. For example, FirstRow 5 and LastRow 14 need PointCount 10 and 160
        // bytes. A failed allocation returns NoMemory with plot and caption left untouched.
        for (std::vector<double>* values : {&l.XValues, &l.YValues}) {
            if (!allocate(*values, l.PointCount))
                return PlotReadResult::NoMemory;
            for (double& v : *values)
                v = r.readDouble();
        }
    }
    // PlotDrawable runs on the complete record, so a file whose lines and values read without
    // error can still be refused for an axis limit, tick count or pen choice.
    if (!r.ok() || !PlotDrawable(def))
        return PlotReadResult::BadFile;
    // The outputs change only here, after every check has passed.
    caption = readCaption;
    plot = std::move(def);
    return PlotReadResult::Ok;
}

bool FixedTooLong(TRealFormat format, long double value)
{
    // Infinite and NaN values never count as too long, so they keep the fixed form.
    return format.Fixed && std::isfinite(value)
           && std::fabs(value) >= PowerInt(MaxFixedDigits, 10.0L);
}

QString LimitText(TRealFormat format, long double value)
{
    if (FixedTooLong(format, value))
        format.Fixed = false;
    return FormatReal(format, value);
}

QString AxisLimitText(TRealFormat format, long double value)
{
    const auto givesBack = [value](const QString& text) {
        long double back = 0;
        // The comparison is exact: only a text that parses back to the very stored long double
        // counts.
        return ParseReal(text, back) && back == value;
    };
    if (FixedTooLong(format, value))
        format.Fixed = false;
    QString text = FormatReal(format, value);
    if (!std::isfinite(value) || givesBack(text))
        return text;
    // First more decimals in the format's own mode, from Decimals + 1 up to 20, then exponent form
    // from 0 decimals. For example, fixed with 2 decimals and a limit of 0.125 tries 3 decimals
    // next and returns that text once it parses back to 0.125.
    for (const bool fixed : {format.Fixed, false}) {
        for (int d = fixed == format.Fixed ? format.Decimals + 1 : 0; d <= 20; ++d) {
            const QString longer = FormatReal({fixed, int16_t(d)}, value);
            if (givesBack(longer))
                return longer;
        }
    }
    // No text up to 20 decimals gave the value back; the 20-decimal exponent form is the last one
    // offered.
    return FormatReal({false, 20}, value);
}

bool AxisLimitsValid(long double min, long double max, bool log)
{
    // Zero or a normal number: a denormal limit (or an x87 pattern that is
    // no number) cannot be scaled or labelled.
    const auto number = [](long double v) { return v == 0 || std::isnormal(v); };
    return number(min) && number(max) && min < max && (!log || min > 0);
}

bool MajorTicksValid(long long ticks)
{
    return ticks >= MinMajorTicks && ticks <= MaxMajorTicks;
}

bool PlotDrawable(const TPlotDef& plot)
{
    // Only the first LineCount line records are checked; the records beyond them are not looked
    // at.
    if (plot.LineCount < 0 || plot.LineCount > MaxPlotLines)
        return false;
    for (size_t a = 0; a < 2; ++a) {
        // Index 0 checks the X axis, 1 the Y axis, each against the same dialog ranges.
        if (!AxisLimitsValid(plot.AxisMin[a], plot.AxisMax[a], plot.LogAxis[a] != 0)
            || !MajorTicksValid(plot.MajorTicks[a]) || plot.MinorTicks[a] < 0
            || plot.MinorTicks[a] > MaxMinorTicks || plot.AxisFormat[a].Decimals < 0
            || plot.AxisFormat[a].Decimals > MaxAxisDecimals)
            return false;
    }
    for (int i = 0; i < plot.LineCount; ++i) {
        const TPlotLine& l = plot.Lines[size_t(i)];
        if (l.FirstRow < 1 || l.LastRow < l.FirstRow || l.LastRow > l.FileRows
            || l.LineStyle < 0 || l.LineStyle > MaxLineStyle || l.Symbol < 0
            || l.Symbol > MaxPlotSymbol || l.ColorIndex < 0 || l.ColorIndex > MaxColorIndex)
            return false;
    }
    return true;
}

}  // namespace kvl
