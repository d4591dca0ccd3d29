// How the plotter draws, through the recording canvas (8 pixels a
// character): number formats, the plot area, axes, labels, legends, the
// time line and the curves.

#include "runner/logic/OnlineDraw.h"
#include "tests/runner/LabelGaps.h"
#include "tests/support/PlotRecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <set>

#include <QList>

#include <algorithm>

using namespace korval;

void PrintTo(const QByteArray& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

TEST(NumberFormats, ChooseNumberFormatWithFourDigits)
{
    struct Case {
        double v;
        TNumFormat format;
        QByteArray text;
    } const cases[] = {
        {123.456, {true, 1}, "123.5"},
        {0.012345, {true, 5}, "0.01235"},
        {12345, {true, 0}, "12345"},
        {123456, {true, 0}, "123456"},
        {10, {true, 2}, "10.00"},  // 2.3025, not ln 10
        {0, {true, 2}, "0.00"},
        {-2.5, {true, 3}, "-2.500"},
        {1234567, {false, 4}, "1.2346E+06"},
        {0.0000005, {false, 4}, "5.0000E-07"},
    };
    for (const Case& c : cases) {
        const TNumFormat f = ChooseNumberFormat(4, c.v);
        EXPECT_EQ(f, c.format) << c.v;
        EXPECT_EQ(FormatNumber(f, c.v), c.text) << c.v;
    }
}

TEST(NumberFormats, ChooseAxisFormatFromTheStep)
{
    struct Case {
        double step;
        double v;
        TNumFormat format;
    } const cases[] = {
        {2, 0, {false, 2}},      // an axis ending at 0
        {10, 50, {true, 2}},     // a step of 10 is not above 10
        {200, 1000, {true, 0}},
        {20, 100, {true, 1}},
        {0.5, 2, {true, 3}},
        {0.1, 0.5, {true, 4}},
        {0, 50, {true, 1}},      // no step: the value decides
        {1, 20000, {false, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseAxisFormat(c.step, c.v), c.format) << c.step << " " << c.v;
}

TEST(NumberFormats, FormatNumberTexts)
{
    struct Case {
        TNumFormat format;
        double v;
        QByteArray text;
    } const cases[] = {
        {{false, 2}, 1e6, "1.00E+06"},
        {{false, 2}, 1.5e123, "1.50E+123"},
        {{false, 2}, -2e-5, "-2.00E-05"},
        {{false, 2}, 0, "0.00E+00"},
        {{true, 0}, 2.5, "2"},
        {{true, 2}, 1e99, "inf"},
        {{false, 4}, -1e99, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.format, c.v), c.text) << c.v;
    EXPECT_EQ(SimulationTimeText(24), QByteArray("Simulation Time =  24.00 [hr]"));
    EXPECT_EQ(SimulationTimeText(1234.5), QByteArray("Simulation Time =1234.50 [hr]"));
}

TEST(Colours, PaletteAndCurveColours)
{
    EXPECT_EQ(PaletteColor(2), QColor(255, 0, 0));
    EXPECT_EQ(PaletteColor(10), QColor(100, 100, 100));
    EXPECT_EQ(PaletteColor(13, Qt::green), QColor(Qt::green));
    EXPECT_EQ(PaletteColor(-1, Qt::green), QColor(Qt::green));
    // Curve colours 1 to 10 come from the palette (5 excepted).
    const int fromPalette[] = {2, 1, 4, 6, -1, 9, 11, 5, 7, 12};
    for (int k = 1; k <= 10; ++k) {
        if (fromPalette[k - 1] >= 0) {
            EXPECT_EQ(CurveColor(k), PaletteColor(fromPalette[k - 1])) << k;
        }
    }
    EXPECT_EQ(CurveColor(5), QColor(0, 255, 0));
    EXPECT_EQ(CurveColor(20), QColor(0, 128, 128));
}

namespace {

using Op = RecordingCanvas::Op;

// A page of 3 left curves (0..50) and 7 right ones (0..1000), one frame of
// 10 points over 0..10 hours, a client of 800 x 600 without tab bar.
class Drawing : public testing::Test {
protected:
    void SetUp() override
    {
        model.FramePoints = 10;
        model.PageInfo[1].TimeMin = 0;
        model.PageInfo[1].TimeMax = 10;
        model.PageInfo[1].Divisions = 5;
        model.PageInfo[1].LeftTitle = "Temperature";
        model.PageInfo[1].RightTitle = "Power";
        setAxis(1, 3, 0, 50);
        setAxis(2, 7, 0, 1000);
        view.ClientWidth = 800;
        view.ClientHeight = 600;
    }
    void setAxis(int a, int count, double min, double max)
    {
        TAxisRec& ax = model.Pages[1][a];
        ax.Count = count;
        ax.Min = min;
        ax.Max = max;
        for (int i = 1; i <= count; ++i) {
            ax.Data[i].assign(13, 0.0);
            ax.Labels[i] = "C" + QByteArray::number(a) + QByteArray::number(i);
            ax.Visible[i] = true;
        }
    }
    PlotPainter painter() { return PlotPainter(model, view, canvas, 1.0L); }
    QList<Op> texts(PlotFont font) const
    {
        QList<Op> out;
        for (const Op& op : canvas.ops)
            if (op.kind == Op::Text && op.font == font)
                out.append(op);
        return out;
    }
    QList<Op> lines(const CanvasPen& pen) const
    {
        QList<Op> out;
        for (const Op& op : canvas.ops)
            if (op.kind == Op::Line && op.pen == pen)
                out.append(op);
        return out;
    }
    const Op* textOp(const QByteArray& text) const
    {
        for (const Op& op : canvas.ops)
            if (op.kind == Op::Text && op.text == text)
                return &op;
        return nullptr;
    }

    PlotModel model;
    PlotView view;
    RecordingCanvas canvas;
};

}  // namespace

TEST_F(Drawing, PlotAreaAndAxisZones)
{
    view.TabBarHeight = 20;
    PlotPainter p = painter();
    p.Layout();
    EXPECT_EQ(view.PlotRect.left, 100);
    EXPECT_EQ(view.PlotRect.top, 110);
    EXPECT_EQ(view.PlotRect.right, 700);
    EXPECT_EQ(view.PlotRect.bottom, 600 + 10 - 70 - 20);
    EXPECT_EQ(view.PlotWidth, 600);
    EXPECT_EQ(view.PlotHeight, 410);
    EXPECT_EQ(view.LeftAxisZone.top, 90);
    EXPECT_EQ(view.LeftAxisZone.right, 100);
    EXPECT_EQ(view.RightAxisZone.left, 701);
    EXPECT_EQ(view.RightAxisZone.right, 800);
    EXPECT_EQ(view.RightAxisZone.bottom, 540);
}

TEST_F(Drawing, TimeAxisTicksLabelsAndGrid)
{
    PlotPainter p = painter();
    p.Layout();
    p.DrawAxeX();
    // 5 divisions x 4 minor ticks, every fourth left out: 15 ticks of 3 pixels.
    QList<Op> ticks = lines(view.AxisPen());
    ASSERT_EQ(ticks.size(), 15);
    EXPECT_EQ(ticks[0].x1, 100 + 30);  // 600 / 5 / 4
    EXPECT_EQ(ticks[0].y1, 539);
    EXPECT_EQ(ticks[0].y2, 537);
    const QList<Op> labels = texts(PlotFont::Label);
    ASSERT_EQ(labels.size(), 6);
    // Frame duration 10, step 2: fixed with 2 decimals; centred under x.
    EXPECT_EQ(labels[0].text, QByteArray("0.00"));
    EXPECT_EQ(labels[0].x1, 100 - 16);
    EXPECT_EQ(labels[0].y1, 545);
    EXPECT_EQ(labels[5].text, QByteArray("10.00"));
    EXPECT_EQ(labels[5].x1, 700 - 20);
    const QList<Op> grid = lines(view.GridPen());
    ASSERT_EQ(grid.size(), 4);
    EXPECT_EQ(grid[0].x1, 220);
    EXPECT_EQ(grid[0].y1, 110);
    EXPECT_TRUE(grid[0].pen.dotted);
    EXPECT_EQ(grid[0].pen.color, QColor(Qt::black));  // dots in the background colour
    EXPECT_EQ(grid[0].pen.gap, view.LabelBackColor);  // gaps in the label colour
}

// Labels that would overlap or run together are skipped: those drawn stand
// a blank's width apart at least; the first one is always drawn.
TEST_F(Drawing, TimeLabelsThatWouldRunTogetherAreSkipped)
{
    struct Case {
        const char* name;
        int clientWidth;
        int divisions;
    } const cases[] = {
        {"a plot 80 pixels wide", 280, 10},
        {"a thousand divisions", 800, 1000},
    };
    for (const Case& c : cases) {
        canvas.ops.clear();
        view.ClientWidth = c.clientWidth;
        model.PageInfo[1].Divisions = c.divisions;
        PlotPainter p = painter();
        p.Layout();
        p.DrawAxeX();
        const QList<Op> labels = texts(PlotFont::Label);
        ASSERT_GE(labels.size(), 2) << c.name;
        EXPECT_LT(labels.size(), c.divisions + 1) << c.name;
        EXPECT_EQ(labels[0].x1, 100 - RecordingCanvas::CharWidth * int(labels[0].text.size()) / 2)
            << c.name;
        for (int gap : GapsBetween(labels))
            EXPECT_GE(gap, RecordingCanvas::CharWidth) << c.name;
    }
}

// A value that is no number breaks the curve: no line runs to or from it,
// neither in a repaint nor as the run draws it.
TEST_F(Drawing, AValueThatIsNoNumberBreaksTheCurve)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {std::nan(""), inf, -inf}) {
        canvas.ops.clear();
        model.Pages[1][2].Count = 0;
        model.Pages[1][1].Count = 1;
        FrameValues& d = model.Pages[1][1].Data[1];
        const double values[] = {0, 10, 20, bad, 30, 40};
        for (int j = 1; j <= 5; ++j)
            d[j] = values[j];
        model.PointIdx = 5;
        PlotPainter p = painter();
        p.Paint(0, false);
        const int badX = view.PointX[3];
        QList<Op> curve = lines(view.CurvePen(1));
        ASSERT_EQ(curve.size(), 1 + 2) << bad;  // the legend's line, 1-2 and 4-5
        for (const Op& op : curve.mid(1)) {
            EXPECT_NE(op.x1, badX) << bad;
            EXPECT_NE(op.x2, badX) << bad;
        }
        // The run: the segments to point 3 and from it are not drawn.
        canvas.ops.clear();
        view.LegendShown = true;
        for (int j : {3, 4}) {
            model.PointIdx = j;
            QueueNewPoint(model, view);
            p.FlushPending(false);
        }
        EXPECT_TRUE(lines(view.CurvePen(1)).isEmpty()) << bad;
    }
}

TEST_F(Drawing, ValueAxesUseTheirOwnDivisions)
{
    model.Pages[1][2].Divisions = 10;
    PlotPainter p = painter();
    p.Layout();
    p.DrawAxeY(1);
    const int leftTicks = int(lines(view.AxisPen()).size());
    EXPECT_EQ(leftTicks, 15);
    EXPECT_EQ(lines(view.GridPen()).size(), 4);  // the left axis draws the grid
    p.DrawAxeY(2);
    QList<Op> ticks = lines(view.AxisPen()).mid(leftTicks);
    ASSERT_EQ(ticks.size(), 30);
    EXPECT_EQ(ticks[0].y1, 110 + 11);  // 430 / 10 / 4 = 10.75
    EXPECT_EQ(ticks[0].x1, 698);
    EXPECT_EQ(ticks[0].x2, 696);
    EXPECT_EQ(lines(view.GridPen()).size(), 4);  // none from the right axis

    const QList<Op> labels = texts(PlotFont::Label);
    ASSERT_EQ(labels.size(), 6 + 11);
    // Left: 0..50 by 10, right-aligned 5 pixels left of the plot, 10 above.
    EXPECT_EQ(labels[5].text, QByteArray("50.00"));
    EXPECT_EQ(labels[5].x1, 100 - 5 - 40);
    EXPECT_EQ(labels[5].y1, 110 - 10);
    EXPECT_EQ(labels[0].y1, 540 - 10);
    // Right: 0..1000 by 100, left-aligned 4 pixels right of the plot.
    EXPECT_EQ(labels[6 + 10].text, QByteArray("1000.0"));
    EXPECT_EQ(labels[6 + 10].x1, 704);
    EXPECT_EQ(view.LeftLabelWidth, 40);
    EXPECT_EQ(view.RightLabelWidth, 48);
}

TEST_F(Drawing, LegendsInTwoColumnsAndTheirClickTargets)
{
    model.Pages[1][2].Visible[6] = false;
    PlotPainter p = painter();
    p.Layout();
    p.DrawLabels(1, true, true, false);
    EXPECT_TRUE(view.LegendShown);
    // The legend's head: the axis title once more, in black at the top.
    QList<Op> heads;
    for (const Op& op : texts(PlotFont::Label))
        if (op.text == "Temperature" || op.text == "Power")
            heads.append(op);
    ASSERT_EQ(heads.size(), 2);
    EXPECT_EQ(QPoint(heads[0].x1, heads[0].y1), QPoint(100, 0));
    EXPECT_EQ(QPoint(heads[1].x1, heads[1].y1), QPoint(400, 0));
    const Op* c11 = textOp("C11" + QByteArray(13, ' '));
    ASSERT_NE(c11, nullptr);
    EXPECT_EQ(c11->x1, 120);
    EXPECT_EQ(c11->y1, 20);
    EXPECT_EQ(c11->color, CurveColor(1));
    // Right legend: entries 1..5 at right - 300, 6..10 150 further, from y 20.
    const Op* c21 = textOp("C21" + QByteArray(13, ' '));
    ASSERT_NE(c21, nullptr);
    EXPECT_EQ(c21->x1, 400 + 20);
    EXPECT_EQ(c21->color, CurveColor(4));  // counting on from the left axis
    const Op* c26 = textOp("C26" + QByteArray(13, ' '));
    ASSERT_NE(c26, nullptr);
    EXPECT_EQ(c26->x1, 550 + 20);
    EXPECT_EQ(c26->y1, 20);
    EXPECT_EQ(c26->color, PaletteColor(10));  // hidden: grey
    EXPECT_EQ(model.Pages[1][2].LegendRects[6],
              QRect(QPoint(550, 20), QPoint(550 + 16 * 8, 39)));
    // The legend line in the curve's pen at the entry's height + 8.
    const QList<Op> pen7 = lines(view.CurvePen(7));
    ASSERT_EQ(pen7.size(), 1);
    EXPECT_EQ(pen7[0].y1, 20 + 16 * 3 + 8);
    EXPECT_EQ(pen7[0].x2 - pen7[0].x1, 15);
    // Axis titles read upwards, centred on the plot's height.
    const QList<Op> titles = texts(PlotFont::AxisTitle);
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles[0].rotated);
    EXPECT_EQ(titles[0].x1, 100 - 25 - 30);
    EXPECT_EQ(titles[0].y1, 540 - (430 - 88) / 2);
    EXPECT_EQ(titles[1].x1, 700 + 25 + 10);
}

TEST_F(Drawing, ShiftShowsTheValuesAtAPointInTheLegendsPlaces)
{
    model.PointIdx = 4;
    model.Pages[1][1].Data[1][3] = 123.456;
    model.Pages[1][2].Data[7][3] = 0.012345;
    PlotPainter p = painter();
    p.Layout();
    view.LegendShown = true;
    p.DrawLabels(3, false, false, true);
    EXPECT_FALSE(view.LegendShown);
    EXPECT_EQ(view.ValuePoint, 3);
    const Op* left = textOp("123.5" + QByteArray(12, ' '));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->x1, 120);
    const Op* right = textOp("0.01235" + QByteArray(15, ' '));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->x1, 550 + 20);  // entry 7: the second column
    EXPECT_EQ(right->y1, 20 + 16);

    // Shift let go: the labels come back even when not asked for.
    canvas.ops.clear();
    p.DrawLabels(3, false, false, false);
    EXPECT_NE(textOp("C11" + QByteArray(13, ' ')), nullptr);
    EXPECT_TRUE(view.LegendShown);
}

TEST_F(Drawing, FirstColumnEntriesLeaveTheSecondColumnsMarkersAlone)
{
    // The right legend's entries 1 to 5 stand at 400, entries 6 and 7 at 550
    // with their line markers at 550..565. A label with its 13 blanks, or a
    // value with its 15, would reach beyond 550.
    PlotPainter p = painter();
    p.Layout();
    for (bool shift : {false, true}) {
        canvas.ops.clear();
        p.DrawLabels(3, true, false, shift);
        int firstColumn = 0;
        for (const Op& op : canvas.ops) {
            if (op.kind == Op::Line || op.y1 == 0 || (op.kind == Op::Text && op.x1 < 400))
                continue;  // markers, titles and the left legend
            const int left = op.kind == Op::Fill ? op.rect.left() : op.x1;
            if (left >= 550)
                continue;
            ++firstColumn;
            EXPECT_TRUE(op.clipped) << op.text.toStdString();
            EXPECT_EQ(op.clip, QRect(420, op.clip.top(), 130, RecordingCanvas::TextHeight));
        }
        EXPECT_GE(firstColumn, 5) << shift;
        // The left legend has one column: nothing of it is cut.
        for (const Op& op : texts(PlotFont::Label))
            EXPECT_TRUE(op.x1 != 120 || !op.clipped);
    }
    // A click on entry 6's marker finds entry 6, not entry 1.
    const TAxisRec& right = model.Pages[1][2];
    EXPECT_FALSE(right.LegendRects[1].contains(QPoint(555, 28)));
    EXPECT_TRUE(right.LegendRects[6].contains(QPoint(555, 28)));
}

TEST_F(Drawing, TimeLineShowsThePointsTime)
{
    model.ViewFrame = 2;
    PlotPainter p = painter();
    p.Layout();
    p.DrawTime(0, 7.5);
    p.DrawTime(4, 0);  // frame 2 starts at 10, 1 hour a point
    const QList<Op> times = texts(PlotFont::Time);
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[0].text, QByteArray("Simulation Time =   7.50 [hr]"));
    EXPECT_EQ(times[0].x1, 400 - 100);
    EXPECT_EQ(times[0].y1, 540 + 25);
    EXPECT_EQ(times[0].color, PaletteColor(2));
    EXPECT_EQ(times[1].text, QByteArray("Simulation Time =  13.00 [hr]"));
}

TEST_F(Drawing, CurvesAreClippedAndStartOnlyBelowTheirMaximum)
{
    model.Pages[1][2].Count = 0;
    model.Pages[1][1].Count = 2;
    model.Pages[1][1].Visible[2] = false;
    model.PointIdx = 4;
    FrameValues& d = model.Pages[1][1].Data[1];
    d[1] = 0;
    d[2] = 25;
    d[3] = 60;  // above the maximum: no segment starts here
    d[4] = 50;
    PlotPainter p = painter();
    p.Paint(0, false);
    const QList<Op> curve = lines(view.CurvePen(1));
    // One legend line plus two segments (1-2 and 2-3).
    ASSERT_EQ(curve.size(), 3);
    const Op& s1 = curve[1];
    const Op& s2 = curve[2];
    EXPECT_TRUE(s1.clipped);
    EXPECT_EQ(canvas.clip, QRect(100, 110, 600, 430));
    EXPECT_EQ(s1.x1, 100);
    EXPECT_EQ(s1.y1, 540);
    EXPECT_EQ(s1.x2, 160);
    EXPECT_EQ(s1.y2, 540 - 215);
    EXPECT_EQ(s2.x2, 220);
    EXPECT_EQ(s2.y2, 540 - 516);
    EXPECT_EQ(lines(view.CurvePen(2)).size(), 1);  // hidden: only its legend line
    EXPECT_EQ(view.PointX[4], 280);
    EXPECT_EQ(view.DrawnWidth, 180);
    EXPECT_EQ(PointAtOrRightOf(model, view, 161), 3);
    EXPECT_EQ(PointAtOrRightOf(model, view, 160), 2);
    EXPECT_EQ(PointAtOrRightOf(model, view, 500), 4);
}

TEST_F(Drawing, TheRunDrawsANewSegmentOnlyWithinTheAxis)
{
    model.Pages[1][2].Count = 0;
    model.Pages[1][1].Count = 2;
    FrameValues& a = model.Pages[1][1].Data[1];
    FrameValues& b = model.Pages[1][1].Data[2];
    a[1] = 10;
    a[2] = 20;
    b[1] = 10;
    b[2] = 70;  // beyond 50
    model.PointIdx = 2;
    PlotPainter p = painter();
    p.Layout();
    view.LegendShown = true;  // as after the window's first paint
    QueueNewPoint(model, view);
    p.FlushPending(false);
    ASSERT_EQ(lines(view.CurvePen(1)).size(), 1);
    EXPECT_TRUE(lines(view.CurvePen(1))[0].clipped);
    EXPECT_EQ(lines(view.CurvePen(2)).size(), 0);
    EXPECT_FALSE(canvas.clipping);
    view.ThickLines = true;
    EXPECT_EQ(view.CurvePen(1).width, 2);
}

// The screen takes the curves' new part and the time line apart, not the
// whole window between them.
TEST_F(Drawing, AFlushChangesOnlyTheNewSegmentsAndTheTimeLine)
{
    model.Pages[1][2].Count = 0;
    model.Pages[1][1].Count = 1;
    model.Pages[1][1].Data[1][1] = 45;
    model.Pages[1][1].Data[1][2] = 48;  // near the top of the plot
    model.PointIdx = 2;
    PlotPainter p = painter();
    p.Layout();
    view.LegendShown = true;
    QueueTime(view, 1.0);
    QueueNewPoint(model, view);
    const QRegion changed = p.FlushPending(false);
    const PlotBox& r = view.PlotRect;
    ASSERT_EQ(lines(view.CurvePen(1)).size(), 1);
    const Op& segment = lines(view.CurvePen(1))[0];
    EXPECT_TRUE(changed.contains(QPoint(segment.x1, segment.y1)));
    EXPECT_TRUE(changed.contains(QPoint(segment.x2, segment.y2)));
    EXPECT_TRUE(changed.contains(QPoint(5, r.bottom + 25)));      // the time line
    EXPECT_FALSE(changed.contains(QPoint(segment.x2, r.bottom - 5)));  // below the curve
    EXPECT_FALSE(changed.contains(QPoint(r.right - 5, r.top + 5)));   // right of it
}

TEST_F(Drawing, AxesWithoutScaleOrDivisionsDrawSafely)
{
    model.Pages[1][1].Min = model.Pages[1][1].Max = 5;
    model.Pages[1][1].Data[1][2] = 5;
    model.PageInfo[1].Divisions = 0;
    model.Pages[1][2].Divisions = -1;
    model.FramePoints = 0;
    model.PointIdx = 2;
    PlotPainter p = painter();
    p.Paint(0, false);
    for (const Op& op : canvas.ops) {
        if (op.kind == Op::Line) {
            EXPECT_LT(std::max(std::abs(op.y1), std::abs(op.y2)), 100000);
        }
    }
    EXPECT_TRUE(texts(PlotFont::Time).size() == 1);
}

TEST_F(Drawing, ATextHidesTheLongerTextItReplaces)
{
    model.PointIdx = 4;
    model.Pages[1][1].Labels[1] = "Temperature_in_C";
    PlotPainter p = painter();
    p.Paint(0, false);
    // The Shift read-out writes "0.00" and 12 blanks where the label and its
    // 13 blanks stood: the label's box is cleared first.
    canvas.ops.clear();
    p.DrawLabels(3, false, false, true);
    qsizetype at = -1;
    for (qsizetype i = 0; i < canvas.ops.size(); ++i)
        if (canvas.ops[i].kind == Op::Text && canvas.ops[i].x1 == 120 && canvas.ops[i].y1 == 20)
            at = i;
    ASSERT_GT(at, 0);
    EXPECT_EQ(canvas.ops[at].text, "0.00" + QByteArray(12, ' '));
    const Op& fill = canvas.ops[at - 1];
    EXPECT_EQ(fill.kind, Op::Fill);
    EXPECT_EQ(fill.rect, QRect(120, 20, 29 * RecordingCanvas::CharWidth,
                               RecordingCanvas::TextHeight));
    EXPECT_EQ(fill.color, view.LabelBackColor);

    // The time line: a shorter time clears what the longer one left.
    canvas.ops.clear();
    p.DrawTime(0, 1234567.25);
    p.DrawTime(0, 86);
    ASSERT_EQ(canvas.ops.size(), 3);
    EXPECT_EQ(canvas.ops[1].kind, Op::Fill);
    EXPECT_EQ(canvas.ops[1].rect.width(), canvas.ops[0].text.size() * RecordingCanvas::CharWidth);
    EXPECT_EQ(canvas.ops[2].text, QByteArray("Simulation Time =  86.00 [hr]"));
    // The same length again: nothing to clear.
    p.DrawTime(0, 87);
    EXPECT_EQ(canvas.ops.size(), 4);
}

TEST_F(Drawing, HugeDivisionCountsDrawAtMostOneDivisionAPixel)
{
    // An engine that answers 2e9 divisions, an axis given INT_MAX.
    model.PageInfo[1].Divisions = 2000000000;
    model.Pages[1][1].Divisions = 2147483647;
    model.Pages[1][2].Divisions = 2147483647;
    PlotPainter p = painter();
    p.Paint(0, false);
    // 600 pixels wide, 430 high: ticks, labels and grid lines per pixel at
    // most, all within the window.
    EXPECT_LT(canvas.ops.size(), 6 * (600 + 2 * 430) + 100);
    for (const Op& op : canvas.ops)
        if (op.kind == Op::Line) {
            EXPECT_GE(std::min(op.x1, op.x2), 0);
            EXPECT_LE(std::max(op.x1, op.x2), 800);
            EXPECT_GE(std::min(op.y1, op.y2), 0);
            EXPECT_LE(std::max(op.y1, op.y2), 600);
        }
}

TEST_F(Drawing, TheRunsSegmentsAreDrawnInOneGoWithTheSamePixels)
{
    // 5000 points on 600 pixels: most steps stay within a pixel column. The
    // queued segments, joined per column, cover what drawing each one does.
    model.FramePoints = 5000;
    model.Pages[1][2].Count = 0;
    model.Pages[1][1].Count = 1;
    FrameValues& d = model.Pages[1][1].Data[1];
    d.assign(5003, 0.0);
    for (int j = 1; j <= 5001; ++j)
        d[size_t(j)] = 25 + 20 * std::sin(j / 150.0) + (j % 501 == 0 ? 60 : 0);  // some beyond 50
    PlotPainter p = painter();
    p.Layout();
    // Pixels of segments drawn one by one, as the run drew them before.
    auto pixels = [](const QList<Op>& ops) {
        std::set<std::pair<int, int>> out;
        for (const Op& op : ops) {
            if (op.kind != Op::Line)
                continue;
            const int n = std::max(std::abs(op.x2 - op.x1), std::abs(op.y2 - op.y1));
            for (int s = 0; s <= n; ++s)
                out.insert({op.x1 + (n ? (op.x2 - op.x1) * s / n : 0),
                            op.y1 + (n ? (op.y2 - op.y1) * s / n : 0)});
        }
        return out;
    };
    QList<Op> oneByOne;
    for (int j = 2; j <= 5001; ++j) {
        if (d[size_t(j)] > 50 || d[size_t(j)] < 0)
            continue;
        Op op;
        op.kind = Op::Line;
        op.x1 = p.PointXOf(j - 1);
        op.y1 = p.ValueY(model.Pages[1][1], d[size_t(j - 1)]);
        op.x2 = p.PointXOf(j);
        op.y2 = p.ValueY(model.Pages[1][1], d[size_t(j)]);
        oneByOne.append(op);
    }
    int flushes = 0;
    for (int j = 2; j <= 5001; ++j) {
        model.PointIdx = j;
        QueueNewPoint(model, view);
        QueueTime(view, j);
        if (j % 397 == 0 || j == 5001) {
            p.FlushPending(false);
            ++flushes;
        }
    }
    QList<Op> queued;
    for (const Op& op : canvas.ops)
        if (op.kind == Op::Line && op.clipped)
            queued.append(op);
    EXPECT_EQ(pixels(queued), pixels(oneByOne));
    EXPECT_LT(queued.size(), oneByOne.size() / 2);
    // The time line once a flush, with the last time.
    EXPECT_EQ(texts(PlotFont::Time).size(), flushes);
    EXPECT_EQ(texts(PlotFont::Time).last().text, SimulationTimeText(5001));
    EXPECT_FALSE(canvas.clipping);
}

// Limits near the ends of a double's range: the span between them, or a
// label's distance from the lower one, lies beyond it. Every label is a
// number and the curve's ends lie on the axis's ends.
TEST_F(Drawing, LimitsNearTheEndsOfTheRangeGiveNumbersAndPlaceTheCurve)
{
    struct Limits {
        const char* name;
        double min, max;
    };
    for (const Limits& c : {Limits{"span within the range", -8e307, 8e307},
                            Limits{"span beyond the range", -1e308, 1e308},
                            Limits{"widest limits", -1.79e308, 1.79e308}}) {
        canvas.ops.clear();
        setAxis(1, 1, c.min, c.max);
        PlotPainter p = painter();
        p.Layout();
        p.DrawAxeY(1);
        const QList<Op> labels = texts(PlotFont::Label);
        ASSERT_EQ(labels.size(), 6) << c.name;
        for (const Op& label : labels) {
            EXPECT_FALSE(label.text.contains("inf") || label.text.contains("nan"))
                << c.name << ": " << label.text.constData();
        }
        const TAxisRec& axis = model.Pages[1][1];
        EXPECT_EQ(ValueYOf(view, axis, c.min), view.PlotRect.bottom) << c.name;
        EXPECT_EQ(ValueYOf(view, axis, c.max), view.PlotRect.bottom - view.PlotHeight) << c.name;
        EXPECT_EQ(ValueYOf(view, axis, 0), view.PlotRect.bottom - view.PlotHeight / 2) << c.name;
    }
}

// A value's pixel is the one that long double arithmetic gives, whichever way
// it is found: values far inside and outside the limits, values on a
// pixel's edge (the limits' span times k / height), numbers that are none,
// and limits near the ends of a double's range.
TEST(ValuePlaces, EveryValueGetsTheLongDoublePixel)
{
    const auto reference = [](const PlotView& v, const TAxisRec& axis, double value) {
        const long double range = static_cast<long double>(axis.Max) - axis.Min;
        if (range == 0)
            return v.PlotRect.bottom;
        const double place =
            double((static_cast<long double>(value) - axis.Min) / range * v.PlotHeight);
        if (std::isnan(place))
            return v.PlotRect.bottom;
        return v.PlotRect.bottom - int(std::trunc(std::clamp(place, -1e6, 1e6)));
    };
    struct Axis {
        const char* name;
        double min, max;
        int height;
    };
    std::mt19937_64 random(38);
    for (const Axis& c : {Axis{"temperatures", -10, 40, 700}, Axis{"sun", 0, 1000, 1003},
                          Axis{"reversed", 40, -10, 700}, Axis{"one pixel high", 0, 1, 1},
                          Axis{"tiny span", 1e-300, 3e-300, 500},
                          Axis{"wide span", -8e307, 8e307, 900},
                          Axis{"beyond the range", -1.79e308, 1.79e308, 640},
                          Axis{"no span", 5, 5, 300}}) {
        PlotView view;
        view.PlotRect = {60, 30, 1000, 30 + c.height};
        view.PlotHeight = c.height;
        TAxisRec axis;
        axis.Min = c.min;
        axis.Max = c.max;
        std::vector<double> values{0.0, -0.0, c.min, c.max, 1e308, -1e308,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
        const double span = c.max - c.min;
        for (int k = -2; k <= c.height + 2; ++k) {
            const double edge = c.min + span * k / c.height;
            values.insert(values.end(), {edge, std::nextafter(edge, -1e308),
                                         std::nextafter(edge, 1e308)});
        }
        std::uniform_real_distribution<double> around(-1.5, 2.5);
        for (int i = 0; i < 20000; ++i)
            values.push_back(c.min + span * around(random));
        for (double value : values)
            ASSERT_EQ(ValueYOf(view, axis, value), reference(view, axis, value))
                << c.name << ": " << value;
    }
}
