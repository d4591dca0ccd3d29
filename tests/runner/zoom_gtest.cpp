// The zoom selection, the zoom window's drawing and read-out, the time-frame
// list and the Scale Axis dialog's numbers, through the recording canvas.

#include "runner/logic/Zoomu.h"
#include "tests/runner/LabelGaps.h"
#include "tests/support/PlotRecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QList>

using namespace korval;

void PrintTo(const QByteArray& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Op = RecordingCanvas::Op;

// One frame of 10 points over 0..10 hours (frame 2 of a longer run when
// asked), a left curve D = 10 x point and a right curve 100 + point.
class Zoom : public testing::Test {
protected:
    void SetUp() override
    {
        m.FramePoints = 10;
        m.FrameCount = 3;
        m.PointIdx = 11;
        m.PageInfo[1].TimeMin = 0;
        m.PageInfo[1].TimeMax = 30;
        m.PageInfo[1].Divisions = 5;
        m.PageInfo[1].ZoomDivisions = 4;
        axis(1, 1, 0, 100);
        axis(2, 1, 100, 200);
        for (int k = 1; k <= 12; ++k) {
            m.Pages[1][1].Data[1][k] = 10.0 * k;
            m.Pages[1][2].Data[1][k] = 100.0 + k;
        }
        view.ClientWidth = 800;
        view.ClientHeight = 600;
    }
    void axis(int a, int count, double min, double max)
    {
        TAxisRec& ax = m.Pages[1][a];
        ax.Count = count;
        ax.Min = ax.ZoomMin = min;
        ax.Max = ax.ZoomMax = max;
        for (int i = 1; i <= count; ++i) {
            ax.Data[i].assign(13, 0.0);
            ax.Labels[i] = "L" + QByteArray::number(a) + QByteArray::number(i);
            ax.Visible[i] = true;
        }
    }
    QList<QByteArray> textsAt(int x) const
    {
        QList<QByteArray> out;
        for (const Op& op : canvas.ops)
            if (op.kind == Op::Text && op.x1 == x)
                out.append(op.text);
        return out;
    }
    QList<QByteArray> readoutTexts(const QList<ZoomPainter::Line>& lines)
    {
        QList<QByteArray> out;
        for (const auto& l : lines)
            out.append(l.text);
        return out;
    }

    PlotModel m;
    PlotView view;
    RecordingCanvas canvas;
};

}  // namespace

TEST_F(Zoom, RubberBandSelectsPointsTimesAndRanges)
{
    PlotPainter p(m, view, canvas, 1.0L);
    p.Paint(0, false);  // points every 60 pixels from x 100; plot 110..540
    m.ViewFrame = 1;
    // Points 3 (x 220) to 7 (x 460); values from the band's bottom and top.
    ASSERT_TRUE(SelectZoom(m, view, 1.0L, 200, 196, 470, 454));
    EXPECT_EQ(m.ZoomFirstPoint, 3);
    EXPECT_EQ(m.ZoomLastPoint, 7);
    EXPECT_DOUBLE_EQ(m.ZoomTimeMin, 2);
    EXPECT_DOUBLE_EQ(m.ZoomTimeMax, 6);
    EXPECT_DOUBLE_EQ(m.Pages[1][1].ZoomMin, 20);   // 86 of 430 pixels
    EXPECT_DOUBLE_EQ(m.Pages[1][1].ZoomMax, 80);
    EXPECT_DOUBLE_EQ(m.Pages[1][2].ZoomMin, 120);
    // A band beyond the plot is held at its edges.
    ASSERT_TRUE(SelectZoom(m, view, 1.0L, 90, 20, 800, 590));
    EXPECT_EQ(m.ZoomFirstPoint, 1);
    EXPECT_EQ(m.ZoomLastPoint, 11);
    EXPECT_DOUBLE_EQ(m.Pages[1][1].ZoomMin, 0);
    EXPECT_DOUBLE_EQ(m.Pages[1][1].ZoomMax, 100);
    // Three stored points are too few.
    EXPECT_FALSE(SelectZoom(m, view, 1.0L, 215, 200, 345, 300));
    EXPECT_EQ(m.ZoomLastPoint - m.ZoomFirstPoint, 2);
}

TEST_F(Zoom, TimeFrameListSharesTheRunEvenly)
{
    m.PageInfo[1].TimeMax = 8760;
    m.FrameCount = 12;
    m.RunFrame = 3;
    EXPECT_EQ(TimeFrameLines(m), (QList<QByteArray>{"Time: 0.0 to 730.0",
                                                    "Time: 730.0 to 1460.0",
                                                    "Time: 1460.0 to 2190.0"}));
}

TEST(ScaleAxisNumbers, WholeTextMustBeANumber)
{
    struct Case {
        QString text;
        std::optional<double> value;
    } const cases[] = {
        {"1.5", 1.5}, {" -2 ", -2.0}, {"+3", 3.0}, {"1e3", 1000.0},
        {"inf", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt},
        {"12abc", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text.toStdString();
}

TEST_F(Zoom, WindowAxesLegendAndCurves)
{
    m.ViewFrame = 2;  // frame 2: 10..20 hours
    m.ZoomTimeMin = 12;
    m.ZoomTimeMax = 16;
    m.Pages[1][1].ZoomDivisions = 2;
    m.Pages[1][2].ZoomDivisions = -1;  // no labels, no grid
    m.Pages[1][1].Visible[1] = true;
    ZoomPainter z(m, canvas, 1.0L, 1.0L, true, Qt::gray, false);
    z.Paint(721, 478);
    EXPECT_EQ(z.ZoomRect.left, 130);
    EXPECT_EQ(z.ZoomRect.top, 50);
    EXPECT_EQ(z.ZoomRect.right, 651);
    EXPECT_EQ(z.ZoomRect.bottom, 428);
    // Legend at x 1: "<--Axis", the left labels, "Axis-->", the right ones.
    EXPECT_EQ(textsAt(1), (QList<QByteArray>{"<--Axis", "L11", "Axis-->", "L21"}));
    // Time labels: 4 divisions of 12..16 (format from the plotter's 5).
    QList<QByteArray> timeLabels;
    QList<QByteArray> valueLabels;
    for (const Op& op : canvas.ops) {
        if (op.kind == Op::Text && op.y1 == 428 + 5)
            timeLabels.append(op.text);
        if (op.kind == Op::Text && op.x1 == 651 + 4)
            valueLabels.append(op.text);
    }
    EXPECT_EQ(timeLabels, (QList<QByteArray>{"12.000", "13.000", "14.000", "15.000", "16.000"}));
    EXPECT_TRUE(valueLabels.isEmpty());
    // Curves: point j at 10 + (j - 1) hours; points before 12 draw nothing,
    // the first beyond 16 + 1 ends the curve.
    QList<int> segmentEnds;
    for (const Op& op : canvas.ops)
        if (op.kind == Op::Line && op.pen.color == CurveColor(1) && op.clipped)
            segmentEnds.append(op.x2);
    // Points 3..8 (12..17 hours) end segments at 130 + 130.25 x (t - 12),
    // rounded with ties to even (260.5 gives 260).
    EXPECT_EQ(segmentEnds, (QList<int>{130, 260, 390, 521, 651, 781}));
}

// A value that is no number breaks the zoomed curve, and time labels stand
// apart however many divisions the time axis is given.
TEST_F(Zoom, NoNumberBreaksTheCurveAndLabelsStandApart)
{
    m.ZoomTimeMin = 0;
    m.ZoomTimeMax = 10;
    m.PageInfo[1].ZoomDivisions = 1000;
    m.Pages[1][2].Visible[1] = false;
    m.Pages[1][1].Data[1][4] = std::nan("");
    ZoomPainter z(m, canvas, 1.0L, 1.0L, true, Qt::gray, false);
    z.Paint(721, 478);
    QList<Op> segments;
    QList<Op> timeLabels;
    for (const Op& op : canvas.ops) {
        if (op.kind == Op::Line && op.pen.color == CurveColor(1) && op.clipped)
            segments.append(op);
        if (op.kind == Op::Text && op.y1 == z.ZoomRect.bottom + 5)
            timeLabels.append(op);
    }
    // Points 1..11 at hours 0..10: segments 1-2, 2-3 and 5-6 to 10-11.
    EXPECT_EQ(segments.size(), 10 - 2);
    ASSERT_GE(timeLabels.size(), 2);
    for (int gap : GapsBetween(timeLabels))
        EXPECT_GE(gap, RecordingCanvas::CharWidth);
}

TEST_F(Zoom, EmptyLeftAxisStillShowsTheAxisMarker)
{
    m.Pages[1][1].Count = 0;
    m.ZoomTimeMin = 0;
    m.ZoomTimeMax = 10;
    ZoomPainter z(m, canvas, 1.0L, 1.0L, false, Qt::gray, false);
    z.Paint(721, 478);
    EXPECT_EQ(textsAt(1), (QList<QByteArray>{"<--Axis", "Axis-->", "L21"}));
}

TEST_F(Zoom, ReadoutInterpolatesAtTheCursorsTime)
{
    m.ViewFrame = 2;
    m.ZoomTimeMin = 10;
    m.ZoomTimeMax = 20;
    ZoomPainter z(m, canvas, 1.0L, 1.0L, true, Qt::gray, false);
    z.ZoomRect = ZoomPainter::ZoomRectFor(700, 478);  // 500 pixels for 10 hours
    // 13.5 hours: halfway between points 4 (40) and 5 (50).
    auto lines = z.Readout(130 + 175);
    ASSERT_TRUE(lines);
    const QList<QByteArray> texts = readoutTexts(*lines);
    EXPECT_EQ(texts, (QList<QByteArray>{"45.00   ", "Axis-->", "104.5   ", "time",
                                         "13.500   "}));
    EXPECT_EQ((*lines)[0].color, CurveColor(1));
    EXPECT_EQ((*lines)[2].color, CurveColor(2));
    // Left of the plot the cursor's x is held at its left edge.
    EXPECT_EQ(readoutTexts(*z.Readout(20)).last(), QByteArray("10.000   "));

    // The frame's last two points read out as themselves.
    auto atNine = z.Readout(130 + 450);
    ASSERT_TRUE(atNine);
    EXPECT_EQ(readoutTexts(*atNine)[0], QByteArray("100.0   "));
    auto atEnd = z.Readout(630);
    ASSERT_TRUE(atEnd);
    EXPECT_EQ(readoutTexts(*atEnd)[0], QByteArray("110.0   "));

    // A hidden right curve: no "Axis-->"; "time" follows the last value.
    m.Pages[1][2].Visible[1] = false;
    EXPECT_EQ(readoutTexts(*z.Readout(630)),
              (QList<QByteArray>{"110.0   ", "time", "20.000   "}));

    // Beyond the points computed so far: nothing is written.
    m.PointIdx = 4;
    EXPECT_FALSE(z.Readout(130 + 400));
}

TEST_F(Zoom, ThickLinesAndHiddenLegendTextUnderTheReadout)
{
    m.ZoomTimeMin = 0;
    m.ZoomTimeMax = 10;
    m.Pages[1][1].Labels[1] = "Temperature_in_C";
    ZoomPainter z(m, canvas, 1.0L, 1.0L, true, Qt::gray, true);
    z.Paint(721, 478);
    int curveLines = 0;
    for (const Op& op : canvas.ops)
        if (op.kind == Op::Line && op.clipped) {
            EXPECT_EQ(op.pen.width, 2);
            ++curveLines;
        }
    EXPECT_GT(curveLines, 0);

    // The read-out's value at y 20 stands where the longer label stood: the
    // label's whole box is cleared first, so none of its characters show.
    canvas.ops.clear();
    z.DrawReadout({{"45.00   ", CurveColor(1)}});
    ASSERT_GE(canvas.ops.size(), 2);
    EXPECT_EQ(canvas.ops[0].kind, Op::Fill);
    EXPECT_EQ(canvas.ops[0].rect, QRect(1, 20, 16 * RecordingCanvas::CharWidth,
                                        RecordingCanvas::TextHeight));
    EXPECT_EQ(canvas.ops[0].color, QColor(Qt::gray));
    EXPECT_EQ(canvas.ops[1].text, QByteArray("45.00   "));
    // Both within the strip left of the plot: no notch in its left edge.
    for (int k : {0, 1}) {
        EXPECT_TRUE(canvas.ops[k].clipped);
        EXPECT_EQ(canvas.clip.right(), z.ZoomRect.left - 1);
    }
    // Then the left axis's labels stand again over the read-out (its grid
    // is not drawn over the curves a second time).
    QList<QByteArray> labels;
    for (int k = 2; k < canvas.ops.size(); ++k) {
        const Op& op = canvas.ops[k];
        EXPECT_EQ(op.kind, Op::Text);
        EXPECT_FALSE(op.clipped);
        EXPECT_EQ(op.x1 + RecordingCanvas::CharWidth * op.text.size(), z.ZoomRect.left - 4);
        labels.append(op.text);
    }
    EXPECT_EQ(labels.size(), m.Pages[1][1].ZoomDivisions + 1);
}

TEST_F(Zoom, HugeDivisionCountsDrawAtMostOneDivisionAPixel)
{
    m.ZoomTimeMin = 0;
    m.ZoomTimeMax = 10;
    m.PageInfo[1].ZoomDivisions = 2000000000;
    m.PageInfo[1].Divisions = 2000000000;
    m.Pages[1][1].ZoomDivisions = 2147483647;
    ZoomPainter z(m, canvas, 1.0L, 1.0L, true, Qt::gray, false);
    z.Paint(721, 478);
    // 521 pixels wide and 378 high: a grid line and a label try per pixel.
    EXPECT_LT(canvas.ops.size(), 2 * (521 + 378) + 50);
}
