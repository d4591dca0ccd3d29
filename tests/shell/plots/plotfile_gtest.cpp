// The saved plot file: field offsets, round trip and refusal of bad counts.

#include "platform/ByteCodec.h"
#include "shell/plots/logic/PlotDef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace kvl;

namespace {

// Builds a one-line plot whose rows run from firstRow to lastRow inclusive, so PointCount is
// lastRow - firstRow + 1: (1, 10) gives 10 points and (4, 9) gives 6. X values step by 0.5 and Y
// values by 1 from 20. FileRows is 97, which keeps LastRow within the file's rows; a test later
// drops it to 9 to get a refusal.
TPlotDef OneLinePlot(int firstRow, int lastRow)
{
    TPlotDef p;
    p.LineCount = 1;
    p.XTitle = QStringLiteral("TIME h");
    p.YTitle = QStringLiteral("TTANK C");
    p.AxisMin = {0.0L, 8.0L};
    p.AxisMax = {48.0L, 400.0L};
    p.MajorTicks = {8, 10};
    p.MinorTicks = {1, 2};
    p.ShowGrid = {1, 0};
    p.LogAxis = {0, 1};
    p.AxisFormat = {TRealFormat{true, 2}, TRealFormat{false, 3}};
    p.ShowLegend = 1;
    TPlotLine& l = p.Lines[0];
    l.FirstRow = firstRow;
    l.LastRow = lastRow;
    l.PointCount = lastRow - firstRow + 1;
    l.FileRows = 97;
    l.LineNumber = 1;
    l.XColumn = 0;
    l.YColumn = 2;
    l.XLabel = QStringLiteral("TIME");
    l.YLabel = QStringLiteral("TTANK");
    l.XUnits = QStringLiteral("h");
    l.YUnits = QStringLiteral("C");
    l.LineStyle = 3;
    l.Symbol = 7;
    l.ColorIndex = 12;
    l.Smooth = 1;
    for (int i = 0; i < l.PointCount; ++i) {
        l.XValues.push_back(0.5 * i);
        l.YValues.push_back(20.0 + i);
    }
    return p;
}

// Reads the 32-bit integer at a byte offset of an encoded plot with ByteReader, so expected values
// can be checked field by field.
int32_t Int32At(const QByteArray& b, int offset)
{
    ByteReader r(b);
    r.seek(offset);
    return r.readInt32();
}

// Reads the extended-precision value at a byte offset; the four axis limits sit 10 bytes apart, at
// 584, 594, 604 and 614.
long double ExtendedAt(const QByteArray& b, int offset)
{
    ByteReader r(b);
    r.seek(offset);
    return r.readExtended();
}

}  // namespace

TEST(SavedPlotFile, FieldsLieAtTheirOffsets)
{
    const QByteArray b = EncodeSavedPlot(QStringLiteral("Plot 1: from EXAMPLE.PLT"),
                                         OneLinePlot(1, 10));
    // The size is an 8488-byte header, then the line's own 156-byte record block, then 160 bytes
    // of values: 10 X and 10 Y doubles at 8 bytes each.
    ASSERT_EQ(b.size(), 8488 + 156 + 160);
    // Texts are stored as a length byte and then the characters: 0x18 is 24, the caption's length.
    EXPECT_EQ(b.mid(0, 25), QByteArray("\x18Plot 1: from EXAMPLE.PLT"));
    EXPECT_EQ(Int32At(b, 256), 1);
    EXPECT_EQ(b.mid(516, 7), QByteArray("\x06TIME h"));
    EXPECT_EQ(b.mid(547, 8), QByteArray("\x07TTANK C"));
    EXPECT_EQ(ExtendedAt(b, 584), 0.0L);
    EXPECT_EQ(ExtendedAt(b, 594), 8.0L);
    EXPECT_EQ(ExtendedAt(b, 604), 48.0L);
    EXPECT_EQ(ExtendedAt(b, 614), 400.0L);
    // ShowGrid takes one byte per axis, and the tick counts take four bytes per axis, minor at 628
    // and major at 636.
    EXPECT_EQ(b.mid(624, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(Int32At(b, 628), 1);
    EXPECT_EQ(Int32At(b, 632), 2);
    EXPECT_EQ(Int32At(b, 636), 8);
    EXPECT_EQ(Int32At(b, 640), 10);
    EXPECT_EQ(b.mid(644, 2), QByteArray("\x00\x01", 2));
    // Each axis format takes four bytes: the flag, a padding byte, then a 16-bit decimal count.
    // {true, 2} gives 01 00 02 00 and {false, 3} gives 00 00 03 00.
    EXPECT_EQ(b.mid(646, 8), QByteArray("\x01\x00\x02\x00\x00\x00\x03\x00", 8));
    EXPECT_EQ(b.at(654), 1);
    // Line 1 inside the record block and again in its own block.
    for (int base : {656, 8488}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(Int32At(b, base + 0), 10);
        EXPECT_EQ(Int32At(b, base + 4), 97);
        EXPECT_EQ(Int32At(b, base + 12), 1);
        EXPECT_EQ(Int32At(b, base + 20), 2);
        EXPECT_EQ(b.mid(base + 24, 5), QByteArray("\x04TIME"));
        EXPECT_EQ(b.mid(base + 45, 6), QByteArray("\x05TTANK"));
        EXPECT_EQ(b.mid(base + 66, 2), QByteArray("\x01h"));
        EXPECT_EQ(b.mid(base + 87, 2), QByteArray("\x01" "C"));
        EXPECT_EQ(Int32At(b, base + 116), 1);
        EXPECT_EQ(Int32At(b, base + 120), 10);
        EXPECT_EQ(Int32At(b, base + 124), 3);
        EXPECT_EQ(Int32At(b, base + 128), 7);
        EXPECT_EQ(Int32At(b, base + 132), 12);
        EXPECT_EQ(b.at(base + 136), 1);
    }
    // The values follow the line's record: X at 8488 + 156, and Y 80 bytes later, after the ten X
    // doubles.
    ByteReader r(b);
    r.seek(8488 + 156);
    EXPECT_EQ(r.readDouble(), 0.0);
    EXPECT_EQ(r.readDouble(), 0.5);
    r.seek(8488 + 156 + 80);
    EXPECT_EQ(r.readDouble(), 20.0);
}

TEST(SavedPlotFile, PlotWithoutLinesIsHeaderOnly)
{
    // A plot with no lines encodes to just the 8488-byte header, with no line blocks or values.
    EXPECT_EQ(EncodeSavedPlot(QString(), TPlotDef()).size(), 8488);
}

TEST(SavedPlotFile, RoundTripKeepsEveryByteAndTheValues)
{
    // Rows 4 to 9 give 6 points, so the values block holds 6 X and 6 Y doubles.
    QByteArray b = EncodeSavedPlot(QStringLiteral("Plot 3: from A.O2"), OneLinePlot(4, 9));
    // Reserved and padding bytes of a foreign writer, and an unused slot.
    // A line's record is read from its own block, so its reserved bytes are
    // set alike in the slot and in the block.
    for (int offset : {300, 578, 626, 647, 651, 655, 656 + 156 + 140, 8460, 656 + 8, 656 + 137,
                       656 + 139, 656 + 150, 8488 + 8, 8488 + 137, 8488 + 139, 8488 + 150})
        b[offset] = char(0x5A);
    QString caption;
    TPlotDef plot;
    // ASSERT stops the test here, so the value checks below never index an empty vector.
    ASSERT_EQ(DecodeSavedPlot(b, caption, plot), PlotReadResult::Ok);
    EXPECT_EQ(caption, QStringLiteral("Plot 3: from A.O2"));
    ASSERT_EQ(plot.Lines[0].XValues.size(), 6u);
    // The last of the 6 points has Y = 20 + 5.
    EXPECT_EQ(plot.Lines[0].YValues[5], 25.0);
    EXPECT_EQ(plot.Lines[0].XValues[1], 0.5);
    EXPECT_EQ(plot.Lines[0].YValues[0], 20.0);
    // Re-encoding has to reproduce every byte, including the 0x5A bytes written into reserved,
    // padding and unused space. A decoder that drops them would fail this loop.
    const QByteArray again = EncodeSavedPlot(caption, plot);
    ASSERT_EQ(again.size(), b.size());
    for (qsizetype i = 0; i < b.size(); ++i)
        ASSERT_EQ(again[i], b[i]) << "offset " << i;
}

TEST(SavedPlotFile, BadFilesAreRefusedAndLeaveThePlotAlone)
{
    // withInt copies a 32-bit value over four bytes of a copy of the good file, in host byte
    // order.
    const QByteArray good = EncodeSavedPlot(QStringLiteral("P"), OneLinePlot(1, 10));
    const auto withInt = [&](int offset, int32_t value) {
        QByteArray b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    // "Point count not the rows" writes 9 where rows 1 to 10 need 10. "Last row before first" sets
    // LastRow 0 below FirstRow 1. A line count of 2 promises a block the file lacks.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"line count above 50", withInt(256, 51)},
        {"negative line count", withInt(256, -1)},
        {"negative point count", withInt(8488, -3)},
        {"point count not the rows", withInt(8488, 9)},
        {"huge point count", withInt(8488, 0x7fffffff)},
        {"last row before first", withInt(8488 + 120, 0)},
        {"file ends in the values", good.left(good.size() - 1)},
        {"file ends in the record", good.left(8000)},
        {"line count promises a second line", withInt(256, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caption and XTitle start as "kept", so a refused decode is seen to leave both
        // untouched.
        QString caption = QStringLiteral("kept");
        TPlotDef plot;
        plot.XTitle = QStringLiteral("kept");
        EXPECT_EQ(DecodeSavedPlot(c.bytes, caption, plot), PlotReadResult::BadFile);
        EXPECT_EQ(caption, QStringLiteral("kept"));
        EXPECT_EQ(plot.XTitle, QStringLiteral("kept"));
    }
}

// Fields the drawing loops run over: a plot that would make drawing run away
// (MinorTicks 2147483647 froze the window for good) is refused on reading.
TEST(SavedPlotFile, FieldsThatWouldStallTheDrawingAreRefused)
{
    // Axis limits are long doubles, so NaN and infinity are taken from that type.
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        const char* name;
        std::function<void(TPlotDef&)> change;
    } cases[] = {
        {"minor ticks 2147483647", [](TPlotDef& p) { p.MinorTicks[0] = 0x7fffffff; }},
        {"minor ticks below 0", [](TPlotDef& p) { p.MinorTicks[1] = -1; }},
        {"minor ticks above 100", [](TPlotDef& p) { p.MinorTicks[1] = 101; }},
        {"no major ticks", [](TPlotDef& p) { p.MajorTicks[0] = 0; }},
        {"negative major ticks", [](TPlotDef& p) { p.MajorTicks[1] = -5; }},
        {"major ticks above 1000", [](TPlotDef& p) { p.MajorTicks[1] = 1001; }},
        {"major ticks 2147483647", [](TPlotDef& p) { p.MajorTicks[0] = 0x7fffffff; }},
        {"minimum NaN", [=](TPlotDef& p) { p.AxisMin[0] = nan; }},
        {"maximum infinite", [=](TPlotDef& p) { p.AxisMax[1] = inf; }},
        {"minimum infinite", [=](TPlotDef& p) { p.AxisMin[0] = -inf; }},
        {"minimum equal to maximum", [](TPlotDef& p) { p.AxisMin[0] = p.AxisMax[0]; }},
        {"minimum above maximum", [](TPlotDef& p) { p.AxisMin[1] = 500; }},
        {"log axis from 0", [](TPlotDef& p) { p.AxisMin[1] = 0; }},
        {"log axis from below 0", [](TPlotDef& p) { p.AxisMin[1] = -8; }},
        {"decimals above 9", [](TPlotDef& p) { p.AxisFormat[0].Decimals = 10; }},
        {"negative decimals", [](TPlotDef& p) { p.AxisFormat[1].Decimals = -1; }},
        {"last row beyond the file's rows", [](TPlotDef& p) { p.Lines[0].FileRows = 9; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotDef bad = OneLinePlot(1, 10);
        c.change(bad);
        // Each fault is checked twice: PlotDrawable rejects the plot in memory, and the encoder
        // still writes it while the decoder refuses the bytes.
        EXPECT_FALSE(PlotDrawable(bad));
        QString caption = QStringLiteral("kept");
        TPlotDef plot;
        EXPECT_EQ(DecodeSavedPlot(EncodeSavedPlot(QStringLiteral("P"), bad), caption, plot),
                  PlotReadResult::BadFile);
        EXPECT_EQ(caption, QStringLiteral("kept"));
    }
    // The limits of what is accepted.
    TPlotDef edge = OneLinePlot(1, 10);
    // These are the inclusive bounds: minor ticks 0 to 100, major ticks 1 to 1000, decimals up to
    // 9, and FileRows equal to LastRow.
    edge.MinorTicks = {0, 100};
    edge.MajorTicks = {1, 1000};
    edge.AxisFormat[0].Decimals = 9;
    edge.Lines[0].FileRows = 10;
    edge.Lines[0].LineStyle = 3;
    edge.Lines[0].Symbol = 15;
    edge.Lines[0].ColorIndex = 15;
    // The limits span almost the whole range and end at the smallest normal number. Both are
    // finite and normal, so they pass, while the next test refuses subnormal limits.
    edge.AxisMin[0] = -std::numeric_limits<long double>::max();
    edge.AxisMax[0] = std::numeric_limits<long double>::min();   // the least normal
    // Thirty title characters and twenty unit characters are accepted. The next test sets length
    // bytes of 31 and 21 and has them refused.
    edge.XTitle = QString(30, QLatin1Char('x'));
    edge.Lines[0].YUnits = QString(20, QLatin1Char('u'));
    QString caption;
    TPlotDef plot;
    EXPECT_EQ(DecodeSavedPlot(EncodeSavedPlot(QStringLiteral("P"), edge), caption, plot),
              PlotReadResult::Ok);
}

// A damaged file whose fields lie outside their ranges: styles, symbols and
// colours the pickers do not offer, text lengths beyond their fields (rows
// of NUL boxes) and limits that are not normal numbers. Each used to be
// drawn.
TEST(SavedPlotFile, FieldsOutsideTheirRangesAreRefused)
{
    // Four times the smallest subnormal is still subnormal.
    const long double denormal = std::numeric_limits<long double>::denorm_min() * 4;
    const struct {
        const char* name;
        std::function<void(TPlotDef&)> change;
        // An offset of 0 leaves the file's bytes alone. A null change leaves the plot as built, so
        // only the byte makes the file bad.
        int byteOffset;   // else a byte of the file set to byte
        uint8_t byte;
    } cases[] = {
        {"line style 99", [](TPlotDef& p) { p.Lines[0].LineStyle = 99; }, 0, 0},
        {"line style -1", [](TPlotDef& p) { p.Lines[0].LineStyle = -1; }, 0, 0},
        {"symbol 99", [](TPlotDef& p) { p.Lines[0].Symbol = 99; }, 0, 0},
        {"symbol -1", [](TPlotDef& p) { p.Lines[0].Symbol = -1; }, 0, 0},
        {"colour 16", [](TPlotDef& p) { p.Lines[0].ColorIndex = 16; }, 0, 0},
        {"colour -1", [](TPlotDef& p) { p.Lines[0].ColorIndex = -1; }, 0, 0},
        {"denormal limits", [=](TPlotDef& p) {
             // On a linear Y axis from 0 to a subnormal maximum, min is below max, yet the maximum
             // is not a normal number.
             p.LogAxis = {0, 0};
             p.AxisMin[1] = 0;
             p.AxisMax[1] = denormal;
         }, 0, 0},
        {"denormal minimum", [=](TPlotDef& p) { p.AxisMin[0] = -denormal; }, 0, 0},
        {"X title length 255", nullptr, 516, 255},
        {"Y title length 31", nullptr, 547, 31},
        {"X label length 255", nullptr, 8488 + 24, 255},
        {"Y units length 21", nullptr, 8488 + 87, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotDef bad = OneLinePlot(1, 10);
        // Setting FileRows to LastRow means the case's own change is the only fault.
        bad.Lines[0].FileRows = 10;
        if (c.change) {
            c.change(bad);
            // PlotDrawable is checked only for in-memory faults, since a byte set after encoding
            // never reaches a TPlotDef.
            EXPECT_FALSE(PlotDrawable(bad));
        }
        QByteArray bytes = EncodeSavedPlot(QStringLiteral("P"), bad);
        // The length byte is overwritten after encoding, so the file claims more characters than
        // its field allows.
        if (c.byteOffset > 0)
            bytes[c.byteOffset] = char(c.byte);
        QString caption = QStringLiteral("kept");
        TPlotDef plot;
        EXPECT_EQ(DecodeSavedPlot(bytes, caption, plot), PlotReadResult::BadFile);
        EXPECT_EQ(caption, QStringLiteral("kept"));
    }
}
