// Plot drawing through a recording canvas with fixed font metrics.

#include "shell/plots/logic/PlotDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kvl;

namespace {

struct Op {
    QString kind;  // "line", "polygon", "ellipse", "fill", "text"
    QVector<QPoint> points;
    QString text;
    uint32_t color = 0;   // pen colour (fill colour for "fill")
    int width = 0;
    PlotPenStyle style = PlotPenStyle::Solid;
    TPlotFont font;
    bool clipped = false;
};

// Every glyph is size / 2 pixels wide and size pixels high.
class RecordingCanvas final : public TPlotCanvas {
public:
    void SetPen(PlotPenStyle style, int width, uint32_t color) override
    {
        style_ = style;
        width_ = width;
        color_ = color;
    }
    void SetBrush(uint32_t, bool) override {}
    void Line(QPoint from, QPoint to) override { add("line", {from, to}); }
    void Polygon(const QVector<QPoint>& points) override { add("polygon", points); }
    void Ellipse(const QRect& box) override
    {
        add("ellipse", {box.topLeft(), box.bottomRight()});
    }
    void FillRect(const QRect& rect, uint32_t color) override
    {
        Op op;
        op.kind = QStringLiteral("fill");
        op.points = {rect.topLeft(), rect.bottomRight()};
        op.color = color;
        ops.push_back(op);
    }
    void SetFont(const TPlotFont& font) override { font_ = font; }
    int TextWidth(const QString& text) override { return int(text.size()) * font_.Size / 2; }
    int TextHeight(const QString&) override { return font_.Size; }
    void TextOut(int x, int y, const QString& text) override
    {
        add("text", {QPoint(x, y)});
        ops.back().text = text;
    }
    void ClipTo(const QRect&) override { clipped_ = true; }
    void ClipReset() override { clipped_ = false; }
    bool Visible(const QRect&) override { return true; }

    QList<Op> ops;

    QList<Op> of(const QString& kind) const
    {
        QList<Op> result;
        for (const Op& op : ops)
            if (op.kind == kind)
                result.append(op);
        return result;
    }
    QStringList texts() const
    {
        QStringList result;
        for (const Op& op : of(QStringLiteral("text")))
            result.append(op.text);
        return result;
    }
    // How often the segment from a to b was drawn in the colour.
    int count(QPoint a, QPoint b, uint32_t color) const
    {
        int n = 0;
        for (const Op& op : of(QStringLiteral("line")))
            n += op.points[0] == a && op.points[1] == b && op.color == color;
        return n;
    }
    // Lines of a pen colour that start at a point.
    QList<Op> linesFrom(QPoint start, uint32_t color) const
    {
        QList<Op> result;
        for (const Op& op : of(QStringLiteral("line")))
            if (op.points[0] == start && op.color == color)
                result.append(op);
        return result;
    }

private:
    void add(const char* kind, const QVector<QPoint>& points)
    {
        Op op;
        op.kind = QString::fromLatin1(kind);
        op.points = points;
        op.color = color_;
        op.width = width_;
        op.style = style_;
        op.font = font_;
        op.clipped = clipped_;
        ops.push_back(op);
    }
    PlotPenStyle style_ = PlotPenStyle::Solid;
    int width_ = 1;
    uint32_t color_ = 0;
    TPlotFont font_;
    bool clipped_ = false;
};

constexpr uint32_t Black = 0x000000, Aqua = 0xFFFF00, Blue = 0xFF0000;

// A plot of lines with points (i, i) for i = 0 .. points - 1, axes 0 to 10.
TPlotDef Plot(int lines, int points, int style = 1, int symbol = 0)
{
    TPlotDef p;
    p.LineCount = lines;
    p.AxisMin = {0, 0};
    p.AxisMax = {10, 10};
    p.MajorTicks = {5, 5};
    p.MinorTicks = {1, 1};
    p.AxisFormat = {TRealFormat{true, 0}, TRealFormat{true, 0}};
    for (int j = 0; j < lines; ++j) {
        TPlotLine& l = p.Lines[size_t(j)];
        l.PointCount = points;
        l.FirstRow = 1;
        l.LastRow = points;
        l.LineStyle = style;
        l.Symbol = symbol;
        l.ColorIndex = 1;
        l.YLabel = QStringLiteral("L%1").arg(j + 1);
        for (int i = 0; i < points; ++i) {
            l.XValues.push_back(i);
            l.YValues.push_back(i);
        }
    }
    return p;
}

}  // namespace

TEST(PlotDraw, LinearAxisTicksLabelsAndMinorTicks)
{
    RecordingCanvas c;
    DisplayPlot(Plot(1, 2), TPlotFrame(), c);
    // X: ticks every 60 pixels from 100 to 400, labels 0 to 10 below the frame.
    for (int k = 0; k <= 5; ++k) {
        const int x = 100 + 60 * k;
        SCOPED_TRACE(x);
        EXPECT_EQ(c.count({x, 225}, {x, 221}, Black), 1);  // major, bottom
        EXPECT_EQ(c.count({x, 20}, {x, 24}, Black), 1);    // major, top
        // One minor tick in the middle of each interval, 3 pixels long.
        if (k < 5) {
            EXPECT_EQ(c.count({x + 30, 225}, {x + 30, 222}, Black), 1);
            EXPECT_EQ(c.count({x + 30, 20}, {x + 30, 23}, Black), 1);
        }
    }
    // Y: ticks every 41 pixels upward, inward from both edges.
    EXPECT_EQ(c.count({100, 184}, {104, 184}, Black), 1);
    EXPECT_EQ(c.count({400, 184}, {396, 184}, Black), 1);
    EXPECT_EQ(c.texts().mid(0, 6), (QStringList{"0", "2", "4", "6", "8", "10"}));
    // A fixed X label is centred on its tick with its bottom at frame bottom
    // + 1.5 x the text height: box width w + 4, so "2" (6 wide) starts 5 left.
    const Op two = c.of(QStringLiteral("text"))[1];
    EXPECT_EQ(two.points[0], QPoint(160 - 5, 225 + 18 - 12));
    // Y labels end 3 pixels left of the frame, centred a pixel above the tick.
    const Op y0 = c.of(QStringLiteral("text"))[6];
    EXPECT_EQ(y0.text, QStringLiteral("0"));
    EXPECT_EQ(y0.points[0], QPoint(97 - 10, 224 - 6));
}

TEST(PlotDraw, LogarithmicTicks)
{
    const auto ticks = [](long double max) {
        TPlotDef p = Plot(0, 0);
        p.LogAxis = {1, 1};
        p.AxisMin = {1, 1};
        p.AxisMax = {max, max};
        QStringList result;
        TPlotTick t;
        for (int n = 1; !t.Last && n < 100; ++n) {
            t = NextTick(p, 0, n, t.Value);
            result.append(QString::number(double(t.Value)) + (t.Label ? "*" : ""));
        }
        return result.join(' ');
    };
    EXPECT_EQ(ticks(1000), QStringLiteral("1* 2 3 4 5 6 7 8 9 10* 20 30 40 50 60 70 80 90 100* "
                                          "200 300 400 500 600 700 800 900 1000*"));
    EXPECT_EQ(ticks(10000), QStringLiteral("1* 10* 100* 1000* 10000*"));
    EXPECT_EQ(ticks(550), QStringLiteral("1* 2 3 4 5 6 7 8 9 10* 20 30 40 50 60 70 80 90 100* "
                                         "200 300 400 500 550"));
    // From 0 no logarithm exists: the axis ends at once, with no value
    // taken from the logarithm of 0.
    const auto fromZero = [](long double min) {
        TPlotDef p = Plot(0, 0);
        p.LogAxis = {1, 1};
        p.AxisMin = {min, min};
        p.AxisMax = {1000, 1000};
        const TPlotTick second = NextTick(p, 0, 2, min);
        return QString::number(double(second.Value)) + (second.Last ? " last" : "");
    };
    EXPECT_EQ(fromZero(0), QStringLiteral("1000 last"));
    EXPECT_EQ(fromZero(-5), QStringLiteral("1000 last"));
}

// Linear ticks are weighed between the limits, not added up: no rounding
// piles up, so a tick lies at 0 where it should, even for limits near the
// ends of the range, and the last one is the upper limit, once.
TEST(PlotDraw, LinearTicksAreWeighedBetweenTheLimits)
{
    const struct {
        const char* name;
        long double min, max;
        int32_t ticks;
        std::vector<long double> values;
    } cases[] = {
        {"tenths", 0, 1, 10, {0, .1L, .2L, .3L, .4L, .5L, .6L, .7L, .8L, .9L, 1}},
        {"thirds around 0", -3, 6, 3, {-3, 0, 3, 6}},
        {"near the range's ends", -1.5e308L, 1.5e308L, 6,
         {-1.5e308L, -1e308L, -.5e308L, 0, .5e308L, 1e308L, 1.5e308L}},
    };
    for (const auto& c : cases) {
        TPlotDef p = Plot(0, 0);
        p.AxisMin[0] = c.min;
        p.AxisMax[0] = c.max;
        p.MajorTicks[0] = c.ticks;
        std::vector<long double> values;
        TPlotTick t;
        for (int n = 1; !t.Last && n < 100; ++n) {
            t = NextTick(p, 0, n, t.Value);
            values.push_back(t.Value);
        }
        ASSERT_EQ(values.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(double(values[i]), double(c.values[i]), std::abs(double(c.max)) * 1e-15)
                << c.name << " tick " << i;
        }
        if (c.min == -c.max) {
            EXPECT_EQ(values[values.size() / 2], 0.0L) << c.name;
        }
    }
}

TEST(PlotDraw, LinearTicksEndEvenWithoutAStep)
{
    TPlotDef p = Plot(0, 0);
    for (int32_t ticks : {0, 5}) {
        p.MajorTicks[0] = ticks;
        p.AxisMax[0] = ticks ? 1e-30L : 10.0L;  // a step that cannot move 0 + ...
        p.AxisMin[0] = ticks ? 1.0L : 0.0L;     // ... or a maximum below the minimum
        TPlotTick t;
        int n = 1;
        for (; !t.Last && n < 100; ++n)
            t = NextTick(p, 0, n, t.Value);
        EXPECT_LT(n, 100) << ticks;
    }
}

TEST(PlotDraw, ExponentLabelsInPieces)
{
    const struct {
        long double value;
        int decimals;
        QStringList pieces;
    } cases[] = {
        {1000, 0, {"10", "3"}},
        {-1000, 0, {"-", "10", "3"}},
        {2000, 0, {"2", "x", "10", "3"}},
        {1000, 2, {"1.00", "x", "10", "3"}},
        {0.001L, 0, {"10", "-3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.join(' ').toStdString());
        TPlotDef p = Plot(1, 0, 0);
        p.AxisMin[0] = c.value;
        p.AxisMax[0] = c.value + 1e9L;  // one labelled tick, then the last far right
        p.MajorTicks[0] = 1;
        p.AxisFormat[0] = TRealFormat{false, int16_t(c.decimals)};
        RecordingCanvas canvas;
        DisplayPlot(p, TPlotFrame(), canvas);
        const QList<Op> texts = canvas.of(QStringLiteral("text"));
        EXPECT_EQ(canvas.texts().mid(0, c.pieces.size()), c.pieces);
        // The exponent is small (10 pixels) and raised by 3/8 of "10" (12);
        // both are anchored by their bottom edge.
        const Op exponent = texts[c.pieces.size() - 1];
        const Op ten = texts[c.pieces.size() - 2];
        EXPECT_EQ(exponent.font.Size, 10);
        EXPECT_EQ(ten.font.Size, 12);
        EXPECT_EQ(exponent.points[0].y(), ten.points[0].y() + 12 - 10 + 1 - 4);
    }
}

TEST(PlotDraw, CrowdedLabelsAreLeftOut)
{
    RecordingCanvas c;
    TPlotDef p = Plot(1, 0, 0);
    p.MajorTicks = {50, 50};  // X ticks 6 pixels apart, Y ticks 4.1 apart
    p.AxisFormat = {TRealFormat{true, 1}, TRealFormat{true, 1}};
    DisplayPlot(p, TPlotFrame(), c);
    QStringList x, y;
    for (const Op& op : c.of(QStringLiteral("text")))
        (op.points[0].y() > 225 ? x : y).append(op.text);
    // "0.0" is 18 wide: the next label fits 3 ticks on; Y labels 10+ pixels apart.
    EXPECT_EQ(x.mid(0, 3), (QStringList{"0.0", "0.6", "1.2"}));
    EXPECT_EQ(y.mid(0, 3), (QStringList{"0.0", "0.6", "1.2"}));
}

TEST(PlotDraw, SegmentsSymbolsAndFrame)
{
    const struct {
        const char* name;
        int points, style, symbol;
        int segments, symbols;
    } cases[] = {
        {"ten points", 10, 1, 2, 9, 10},
        {"two points", 2, 2, 0, 1, 0},
        {"invisible line", 10, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RecordingCanvas c;
        TPlotDef p = Plot(2, k.points, k.style, k.symbol);
        p.ShowLegend = 1;
        DisplayPlot(p, TPlotFrame(), c);
        int segments = 0, symbols = 0;
        for (const Op& op : c.ops) {
            segments += op.kind == "line" && op.clipped && op.color == Blue;
            symbols += op.kind == "polygon" && op.clipped;
        }
        EXPECT_EQ(segments, 2 * k.segments);
        EXPECT_EQ(symbols, 2 * k.symbols);
        // The frame closes after each line's data.
        EXPECT_EQ(c.count({100, 225}, {400, 225}, Black), 2);
        EXPECT_EQ(c.count({100, 20}, {400, 20}, Black), 2);
        EXPECT_EQ(c.texts().count(QStringLiteral("L2")), 1);
    }
    RecordingCanvas thick;
    DisplayPlot(Plot(1, 2, 2), TPlotFrame(), thick);
    EXPECT_EQ(thick.linesFrom({100, 225}, Blue)[0].width, 2);
    RecordingCanvas dashed;
    DisplayPlot(Plot(1, 2, 3), TPlotFrame(), dashed);
    EXPECT_EQ(dashed.linesFrom({100, 225}, Blue)[0].style, PlotPenStyle::Dotted);
    // A point far outside the axes is clamped, for the clip to hide.
    TPlotDef far = Plot(1, 2);
    far.Lines[0].YValues[1] = -1e12;
    RecordingCanvas clamped;
    DisplayPlot(far, TPlotFrame(), clamped);
    EXPECT_EQ(clamped.linesFrom({100, 225}, Blue)[0].points[1], QPoint(130, 32600));
}

TEST(PlotDraw, GridlinesReplaceMajorTicks)
{
    TPlotDef p = Plot(1, 0, 0);
    p.ShowGrid = {1, 1};
    RecordingCanvas c;
    DisplayPlot(p, TPlotFrame(), c);
    // Inner X ticks become aqua lines top to bottom; the edges get none.
    EXPECT_EQ(c.linesFrom({160, 20}, Aqua)[0].points[1], QPoint(160, 224));
    EXPECT_TRUE(c.linesFrom({100, 20}, Aqua).isEmpty());
    EXPECT_EQ(c.linesFrom({399, 184}, Aqua)[0].points[1], QPoint(101, 184));
    EXPECT_EQ(c.count({160, 225}, {160, 221}, Black), 0);
    // Minor ticks stay.
    EXPECT_EQ(c.count({130, 225}, {130, 222}, Black), 1);
}

TEST(PlotDraw, SymbolShapes)
{
    const struct {
        int symbol;
        const char* kind;
        QVector<QPoint> points;
    } cases[] = {
        {1, "ellipse", {{47, 47}, {53, 53}}},
        {3, "polygon", {{50, 47}, {47, 53}, {53, 53}, {50, 47}}},
        {7, "polygon", {{50, 53}, {47, 50}, {50, 47}, {53, 50}, {50, 53}}},
        {17, "polygon", {{47, 47}, {53, 47}, {53, 53}, {47, 53}, {47, 47}}},
        {15, "line", {{47, 47}, {53, 53}}},
        {30, "line", {{47, 47}, {53, 53}}},
        // 2^31 - 1 is 7 past a multiple of 15: the diamond, found at once.
        {0x7fffffff, "polygon", {{50, 53}, {47, 50}, {50, 47}, {53, 50}, {50, 53}}},
    };
    for (const auto& k : cases) {
        RecordingCanvas c;
        DrawSymbol(c, 50, 50, k.symbol, 2);
        ASSERT_FALSE(c.ops.isEmpty()) << k.symbol;
        EXPECT_EQ(c.ops[0].kind, QString::fromLatin1(k.kind)) << k.symbol;
        EXPECT_EQ(c.ops[0].points, k.points) << k.symbol;
    }
    RecordingCanvas none;
    DrawSymbol(none, 50, 50, 0, 2);
    EXPECT_TRUE(none.ops.isEmpty());
}

TEST(PlotDraw, LegendColumnsAndPenWidthOnPaper)
{
    RecordingCanvas c;
    TPlotDef p = Plot(12, 2);
    p.ShowLegend = 1;
    DisplayPlot(p, TPlotFrame(), c);
    QList<QPoint> entries;
    for (const Op& op : c.of(QStringLiteral("text")))
        if (op.text.startsWith('L'))
            entries.append(op.points[0]);
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries[0], QPoint(435, 20));
    EXPECT_EQ(entries[9], QPoint(435, 200));
    EXPECT_EQ(entries[10], QPoint(490, 20));
    EXPECT_EQ(entries[11], QPoint(490, 40));
    // A drawing scale below 2 keeps the base pen at 1.
    RecordingCanvas paper;
    DisplayPlot(Plot(1, 2), TPlotFrame(), paper, 0.8L);
    EXPECT_EQ(paper.linesFrom({100, 225}, Blue)[0].width, 1);
}

// Counts from a hostile saved plot draw in bounded time: every pixel between
// two major ticks gets its minor tick, no more; a symbol number of 2^31 - 1
// is taken by its remainder for each of many points.
TEST(PlotDraw, HugeCountsDrawInBoundedTime)
{
    TPlotDef p = Plot(1, 5000, 0, 0x7fffffff);
    p.AxisMax = {5000, 5000};
    p.MinorTicks = {0x7fffffff, 0x7fffffff};
    RecordingCanvas c;
    DisplayPlot(p, TPlotFrame(), c);
    int bottom = 0;
    for (const Op& op : c.of(QStringLiteral("line")))
        bottom += op.points[0].y() == 225 && op.points[1].y() == 222;
    // 60 pixels between major ticks, and the one the first tick (at the
    // frame's left edge, after the edge itself) puts there.
    EXPECT_EQ(bottom, 5 * 59 + 1);
    EXPECT_EQ(c.count({101, 225}, {101, 222}, Black), 1);
    EXPECT_EQ(c.count({159, 225}, {159, 222}, Black), 1);
    EXPECT_EQ(c.of(QStringLiteral("polygon")).size(), 5000);
    // Two major ticks a pixel apart put all their minor ticks on the first.
    TPlotDef close = Plot(0, 0);
    close.AxisMax[0] = 1000;
    close.MajorTicks[0] = 1000;  // 0.3 pixels a tick
    close.MinorTicks[0] = 0x7fffffff;
    RecordingCanvas narrow;
    DisplayPlot(close, TPlotFrame(), narrow);
    EXPECT_LT(narrow.of(QStringLiteral("line")).size(), 20000);
}

// On paper: the print scale for portrait and landscape, the height a plot
// takes, and where its frame goes on the page.
TEST(PlotPrint, ScaleHeightAndPlacement)
{
    // Portrait: the page width less an eleventh of its height, per window
    // pixel; the default frame is 205 high, with 100 for labels and caption.
    const long double portrait = PlotPrintScale(2400, 3300, false, 490, 300);
    EXPECT_NEAR(double(portrait), 2100.0 / 490, 1e-12);
    EXPECT_EQ(PlotPrintHeight(TPlotFrame(), portrait), 1307);
    // Landscape: the smaller of the two fits, both less an eleventh of the
    // width.
    EXPECT_NEAR(double(PlotPrintScale(3300, 2400, true, 490, 400)), 2100.0 / 400, 1e-12);
    EXPECT_NEAR(double(PlotPrintScale(3300, 2400, true, 490, 100)), 3000.0 / 490, 1e-12);

    // Extents 40..520 x 10..270 at scale 2 on a page 2000 wide, left margin
    // 100 and top margin 300: x' = (x - 40) * 2 + 200, y' = (y - 10) * 2 + 300;
    // the extents (960 wide) are centred by (2000 - 200 - 960) / 2 = 420, and
    // the frame goes 40 lower for the caption, which centres over it.
    const TPlotExtents extents{40, 10, 520, 270};
    const TPagePlacement placed =
        PlacePlotOnPage(TPlotFrame(), extents, 2.0L, 2000, 100, 300, 100);
    EXPECT_EQ(placed.Frame.Left, 120 + 200 + 420);
    EXPECT_EQ(placed.Frame.Right, 720 + 200 + 420);
    EXPECT_EQ(placed.Frame.Top, 20 + 300 + 40);
    EXPECT_EQ(placed.Frame.Bottom, 430 + 300 + 40);
    EXPECT_EQ(placed.CaptionX, placed.Frame.Left + (600 - 100) / 2);
}

// The scale never puts a plot beyond the page: a narrow window's scale is
// cut to what the plot's width and height need; a wide window's stands.
TEST(PlotPrint, ScaleFitsThePage)
{
    const struct {
        long double scale;
        int width, height;   // the plot in window pixels
        long double fitted;
    } cases[] = {
        {4.0L, 480, 305, 4.0L},               // fits as it is
        {56.0L, 480, 305, (2400 - 400) / 480.0L},   // narrow window: the width decides
        {9.0L, 300, 600, (3300 - 600) / 600.0L},    // a tall frame: the height decides
        {4.0L, 0, 0, 4.0L},                   // nothing drawn: nothing to fit
    };
    for (const auto& c : cases) {
        const long double fitted = FitPlotScale(c.scale, c.width, c.height, 2400, 3300, 100, 300);
        EXPECT_NEAR(double(fitted), double(c.fitted), 1e-12) << double(c.scale);
        if (c.width > 0) {
            const TPlotExtents extents{100, 20, 100 + c.width, 20 + c.height};
            const TPagePlacement placed =
                PlacePlotOnPage(TPlotFrame(), extents, fitted, 2400, 100, 300, 0);
            EXPECT_GE(placed.Frame.Left, 0);
            EXPECT_LE(placed.Frame.Right, 2400);
        }
    }
}

// A thick line is never thinner than a thin one: at 1200 dots an inch (a
// scale of about 16) the cap of 5 would make it a third of a thin line.
TEST(PlotPrint, ThickLinesAreAtLeastAsThickAsThinOnes)
{
    const struct {
        long double scale;
        int thin, thick;
    } cases[] = {
        {1.0L, 1, 2}, {0.8L, 1, 2}, {3.0L, 2, 5}, {4.2L, 3, 5}, {6.0L, 5, 10}, {16.0L, 15, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.scale));
        EXPECT_EQ(ThickWidth(c.scale), c.thick);
        TPlotDef p = Plot(2, 2);
        p.Lines[0].LineStyle = 1;
        p.Lines[1].LineStyle = 2;
        p.Lines[1].ColorIndex = 2;
        RecordingCanvas paper;
        DisplayPlot(p, TPlotFrame(), paper, c.scale, true);
        int thin = 0, thick = 0;
        for (const Op& op : paper.of(QStringLiteral("line"))) {
            if (op.color == PlotColor(p.Lines[0].ColorIndex))
                thin = std::max(thin, op.width);
            if (op.color == PlotColor(2))
                thick = std::max(thick, op.width);
        }
        EXPECT_EQ(thick, c.thick);
        EXPECT_GE(thick, thin);
    }
}

// On paper the legend has no box and nothing widens the extents.
TEST(PlotPrint, LegendWithoutBoxAndNoWidening)
{
    TPlotDef p = Plot(2, 2);
    p.ShowLegend = 1;
    p.XTitle = QStringLiteral("TIME h");
    RecordingCanvas screen, paper;
    const TDrawResult onScreen = DisplayPlot(p, TPlotFrame(), screen);
    const TDrawResult onPaper = DisplayPlot(p, TPlotFrame(), paper, 2.0L, true);
    EXPECT_GT(onScreen.Extents.Right, 400);
    EXPECT_EQ(onPaper.Extents.Left, 100);
    EXPECT_EQ(onPaper.Extents.Right, 400);
    EXPECT_EQ(onPaper.Extents.Bottom, 225);
    // The screen's legend box is a white fill and an outline right of the
    // frame; paper gets only the entries.
    const auto boxes = [](const RecordingCanvas& c) {
        int n = 0;
        for (const Op& op : c.ops)
            n += (op.kind == "fill" || op.kind == "polygon") && op.points[0].x() == 410;
        return n;
    };
    EXPECT_EQ(boxes(screen), 2);
    EXPECT_EQ(boxes(paper), 0);
    EXPECT_EQ(paper.texts().count(QStringLiteral("L2")), 1);
    // Fonts grow with the scale: the tick labels are 24 pixels on paper.
    EXPECT_EQ(paper.of(QStringLiteral("text"))[0].font.Size, 24);
}

TEST(PlotDraw, PixelPositionsAreThoseOfTheLibraryRounding)
{
    // The position of a value as it was first computed: nearbyint of the
    // long double fraction of the span, every term worked out anew.
    const auto reference = [](const TPlotDef& p, const TPlotFrame& f, int axis,
                              long double v) {
        const size_t a = size_t(axis);
        const int origin = axis == 0 ? f.Left : f.Bottom;
        const int span = axis == 0 ? f.Right - f.Left : f.Top - f.Bottom;
        const long double lo = p.AxisMin[a], hi = p.AxisMax[a];
        const long double t =
            p.LogAxis[a] ? (PlotDecimalLog(v) - PlotDecimalLog(lo))
                               / (PlotDecimalLog(hi) - PlotDecimalLog(lo))
                         : (v - lo) / (hi - lo);
        const long double pixel = origin + std::nearbyint(t * span);
        if (std::isnan(pixel))
            return -32600;
        return int(std::clamp<long double>(pixel, -32600, 32600));
    };
    const struct {
        const char* name;
        long double lo, hi;
        bool log;
    } axes[] = {
        {"0 to 300", 0, 300, false},  // halves of a pixel fall on .5 exactly
        {"-1 to 1", -1, 1, false},
        {"odd range", 0.1, 0.7, false},
        {"huge", -1e300L, 1e300L, false},
        {"zero range", 5, 5, false},
        {"log 1 to 1e4", 1, 1e4, true},
        {"log from 0", 0, 100, true},
    };
    const long double values[] = {0,     0.5,   1,      1.5,     2.5,  150.5, 299.5, -0.5,
                                  -1,    1e-9L, 0.1L,   0.7L,    3.3L, 1e4,   1e12L, -1e12L,
                                  1e300, 1e308, -1e308, INFINITY, NAN,  5,     100,   0.25};
    for (const auto& a : axes) {
        SCOPED_TRACE(a.name);
        TPlotDef p;
        for (int axis = 0; axis < 2; ++axis) {
            p.AxisMin[size_t(axis)] = a.lo;
            p.AxisMax[size_t(axis)] = a.hi;
            p.LogAxis[size_t(axis)] = a.log;
        }
        const TPlotFrame frame;
        for (int axis = 0; axis < 2; ++axis) {
            const TAxisPixels pixels(p, frame, axis);
            for (const long double v : values) {
                const int expected = reference(p, frame, axis, v);
                EXPECT_EQ(ValueToPixel(p, frame, axis, v), expected) << double(v);
                EXPECT_EQ(pixels(v), expected) << double(v);
            }
            // Every value that lands on half a pixel, and its neighbours.
            for (int k = -700; k <= 700; ++k) {
                const long double v = a.lo + (a.hi - a.lo) * k / 600.0L;
                EXPECT_EQ(pixels(v), reference(p, frame, axis, v)) << double(v);
            }
        }
    }
}

// Points that a logarithmic axis cannot place (0 and below) are left out and
// the line breaks there, on the screen and on paper alike: (0,0), (1,-1),
// (2,5) on a log Y axis used to draw a full-height line through clamped
// pixels, and the printed one slanted.
TEST(PlotDraw, PointsALogAxisCannotPlaceAreSkipped)
{
    const struct {
        const char* name;
        std::vector<double> x, y;
        int segments, symbols;
    } cases[] = {
        {"one valid point", {0, 1, 2}, {0, -1, 5}, 0, 1},
        {"breaks at each gap", {0, 1, 2, 3, 4, 5, 6}, {1, 0, 2, 3, -5, 4, 5}, 2, 5},
        {"all placed", {1, 2, 3}, {1, 2, 3}, 2, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TPlotDef p = Plot(1, int(k.x.size()), 1, 2);
        p.LogAxis = {0, 1};
        p.AxisMin[1] = 0.1L;
        p.AxisMax[1] = 10;
        p.Lines[0].XValues = k.x;
        p.Lines[0].YValues = k.y;
        // The screen at scale 1 and paper at scale 3 with the frame placed
        // three times as far out.
        const TPlotFrame screenFrame;
        TPlotFrame paperFrame;
        paperFrame.Left *= 3;
        paperFrame.Top *= 3;
        paperFrame.Right *= 3;
        paperFrame.Bottom *= 3;
        RecordingCanvas screen, paper;
        DisplayPlot(p, screenFrame, screen);
        DisplayPlot(p, paperFrame, paper, 3, true);
        const auto data = [](const RecordingCanvas& c, const char* kind) {
            QList<QVector<QPoint>> shapes;
            for (const Op& op : c.of(QLatin1String(kind)))
                if (op.clipped && op.color == Blue)
                    shapes.append(op.points);
            return shapes;
        };
        const QList<QVector<QPoint>> lines = data(screen, "line");
        const QList<QVector<QPoint>> printed = data(paper, "line");
        EXPECT_EQ(lines.size(), k.segments);
        EXPECT_EQ(data(screen, "polygon").size(), k.symbols);
        EXPECT_EQ(data(paper, "polygon").size(), k.symbols);
        ASSERT_EQ(printed.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (int e = 0; e < 2; ++e) {
                const QPoint s = lines[i][e];
                const QPoint q = printed[i][e];
                EXPECT_GE(s.y(), screenFrame.Top);
                EXPECT_LE(s.y(), screenFrame.Bottom);
                EXPECT_LE(std::abs(q.x() - 3 * s.x()), 2) << i;
                EXPECT_LE(std::abs(q.y() - 3 * s.y()), 2) << i;
            }
        }
    }
}

// Tick labels of very large limits in a fixed-point format switch to the
// exponent form, so that they fit the window (and the page): an axis from
// -1e308 to 1e308 used to get 255-character labels.
TEST(PlotDraw, HugeLimitsGetExponentLabels)
{
    for (const long double hi : {1e300L, 1e308L, 1e13L}) {
        SCOPED_TRACE(double(hi));
        TPlotDef p = Plot(1, 2);
        p.AxisMin[1] = -hi;
        p.AxisMax[1] = hi;
        p.MajorTicks[1] = 4;
        p.AxisFormat[1] = TRealFormat{true, 1};
        RecordingCanvas c;
        DisplayPlot(p, TPlotFrame(), c);
        // Exponent labels are drawn in pieces: mantissa, "x", "10", exponent.
        const QStringList texts = c.texts();
        for (const QString& text : texts)
            EXPECT_LE(text.size(), 10) << text.toStdString();
        const QString exponent = QString::number(int(std::lround(std::log10(double(hi)))));
        EXPECT_TRUE(texts.contains(exponent)) << texts.join(' ').toStdString();
    }
    // Below the cut the fixed form stays.
    TPlotDef p = Plot(1, 2);
    p.AxisMax[1] = 1e11L;
    p.MajorTicks[1] = 1;
    RecordingCanvas c;
    DisplayPlot(p, TPlotFrame(), c);
    EXPECT_EQ(c.texts().mid(6, 2), (QStringList{"0", "100000000000"}));
}
