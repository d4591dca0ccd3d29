// A repaint of a long frame joins the segments within a pixel column; the
// picture is the same, pixel for pixel, as drawing every segment. The canvas
// fills vertical lines as rectangles: the same pixels as tracing them.

#include "runner/PainterCanvas.h"
#include "tests/runner/LongFrame.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <QtTest>

using namespace korval;

class PlotRepaintTest : public QObject {
    Q_OBJECT

private slots:
    void verticalLinesCoverWhatTracingCovers_data()
    {
        QTest::addColumn<QList<QLine>>("lines");
        QTest::addColumn<QRegion>("clip");
        QTest::addColumn<QRegion>("bounds");
        const QList<QLine> mixed{QLine(10, 10, 10, 50), QLine(11, 50, 11, 12),
                                 QLine(12, 12, 20, 40), QLine(20, 40, 20, 40),
                                 QLine(21, 5, 21, 6),   QLine(30, 0, 30, 79),
                                 QLine(5, -20, 5, 200), QLine(-3, 10, -3, 20),
                                 QLine(40, 30, 60, 30), QLine(61, 30, 61, 31)};
        QTest::newRow("no clip") << mixed << QRegion() << QRegion();
        QTest::newRow("clipped at the plot's edges")
            << mixed << QRegion(8, 11, 30, 30) << QRegion();
        QTest::newRow("within bounds of two parts")
            << mixed << QRegion() << (QRegion(0, 0, 25, 80) + QRegion(0, 45, 80, 10));
        QTest::newRow("clip and bounds")
            << mixed << QRegion(8, 11, 30, 60) << (QRegion(0, 0, 25, 80) + QRegion(0, 45, 80, 10));
        QTest::newRow("vertical lines only") << QList<QLine>{QLine(1, 1, 1, 70), QLine(2, 70, 2, 1)}
                                             << QRegion(0, 20, 80, 20) << QRegion();
    }
    void verticalLinesCoverWhatTracingCovers()
    {
        QFETCH(QList<QLine>, lines);
        QFETCH(QRegion, clip);
        QFETCH(QRegion, bounds);
        const std::vector<QLine> all(lines.begin(), lines.end());
        const CanvasPen pen{QColor(255, 255, 0), 1, false, QColor()};
        QImage filled(80, 80, QImage::Format_RGB32);
        filled.fill(Qt::black);
        {
            QPainter p(&filled);
            PainterCanvas canvas(p, bounds.isEmpty() ? nullptr : &bounds);
            const QRect rect = clip.boundingRect();
            canvas.setClip(clip.isEmpty() ? nullptr : &rect);
            canvas.lines(all, pen);
        }
        QImage traced(filled.size(), QImage::Format_RGB32);
        traced.fill(Qt::black);
        {
            QPainter p(&traced);
            QRegion shown = bounds.isEmpty() ? QRegion(traced.rect()) : bounds;
            if (!clip.isEmpty())
                shown &= clip;
            p.setClipRegion(shown);
            p.setPen(QPen(pen.color, 1));
            for (const QLine& l : all)
                p.drawLine(l);
        }
        QCOMPARE(filled, traced);
    }

    // A picture whose pixels a copy shares (a picture kept for the
    // clipboard or a test) keeps the copy as it was.
    void aCopyOfThePictureKeepsItsPixels()
    {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::black);
        const QImage copy = picture;
        {
            QPainter p(&picture);
            PainterCanvas canvas(p);
            canvas.lines({QLine(5, 2, 5, 30), QLine(6, 30, 6, 3)},
                         CanvasPen{QColor(255, 255, 0), 1, false, QColor()});
        }
        QCOMPARE(picture.pixel(5, 10), qRgb(255, 255, 0));
        QCOMPARE(copy.pixel(5, 10), qRgb(0, 0, 0));
    }

    // The run queues each new point and draws the queue now and then; at
    // the end the picture is the one a whole repaint of the frame gives.
    // The run joins the steps within a pixel column as a repaint does.
    void theRunDrawsWhatARepaintDraws_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("flushEvery");
        QTest::addColumn<bool>("thick");
        QTest::newRow("many points a column, drawn often") << 40000 << 97 << false;
        QTest::newRow("many points a column, drawn seldom") << 40000 << 7919 << false;
        QTest::newRow("many points a column, drawn after each") << 6000 << 1 << false;
        QTest::newRow("many points a column, thick") << 40000 << 997 << true;
        QTest::newRow("fewer points than columns") << 300 << 7 << false;
    }
    void theRunDrawsWhatARepaintDraws()
    {
        QFETCH(int, points);
        QFETCH(int, flushEvery);
        QFETCH(bool, thick);
        PlotModel m;
        PlotView v;
        FillLongFrame(m, v, points, 1000, 700);
        v.ThickLines = thick;
        // Each curve of the left axis in a band of its own, within the
        // axis's range: where curves cross, the run draws the later point
        // over the earlier curve, a repaint the later curve over the earlier;
        // beyond the range the run leaves out a segment to such a point, a
        // repaint one from a point above. A value that is no number breaks a
        // curve for a while.
        TAxisRec& left = m.Pages[1][1];
        for (int i = 1; i <= left.Count; ++i) {
            FrameValues& d = left.Data[i];
            const auto [lo, hi] = std::minmax_element(d.begin() + 1, d.begin() + 1 + points);
            const double low = *lo, high = *hi;
            for (int j = 1; j <= points; ++j)
                d[j] = 10 * (i - 1) + 1 + 8 * (d[j] - low) / (high - low);
        }
        m.Pages[1][2].Visible[1] = false;
        for (int j = points / 3; j < points / 3 + 50; ++j)
            left.Data[1][j] = std::nan("");
        QImage run(v.ClientWidth, v.ClientHeight, QImage::Format_RGB32);
        QImage repaint(run.size(), QImage::Format_RGB32);
        {
            QPainter p(&run);
            PainterCanvas canvas(p);
            PlotPainter painter(m, v, canvas, 0.5L);
            const int last = m.PointIdx;
            m.PointIdx = 1;
            painter.Paint(0, false);
            for (int j = 2; j <= last; ++j) {
                m.PointIdx = j;
                QueueNewPoint(m, v);
                if (j % flushEvery == 0 || j == last)
                    painter.FlushPending(false);
            }
        }
        {
            QPainter p(&repaint);
            PainterCanvas canvas(p);
            PlotPainter painter(m, v, canvas, 0.5L);
            painter.Paint(0, false);
        }
        QCOMPARE(run, repaint);
    }

    void joinedColumnsDrawWhatEverySegmentDraws_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("thick");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("many points a column") << 40000 << false << false;
        QTest::newRow("thick lines, a curve hidden") << 40000 << true << true;
        QTest::newRow("fewer points than columns") << 300 << false << false;
        QTest::newRow("fewer points, thick") << 300 << true << false;
    }
    void joinedColumnsDrawWhatEverySegmentDraws()
    {
        QFETCH(int, points);
        QFETCH(bool, thick);
        QFETCH(bool, hidden);
        PlotModel m;
        PlotView v;
        FillLongFrame(m, v, points, 1000, 700);
        v.ThickLines = thick;
        m.Pages[1][1].Visible[2] = !hidden;

        QImage joined(v.ClientWidth, v.ClientHeight, QImage::Format_RGB32);
        joined.fill(Qt::black);
        {
            QPainter p(&joined);
            PainterCanvas canvas(p);
            PlotPainter painter(m, v, canvas, 0.5L);
            painter.Layout();
            const PlotBox& r = v.PlotRect;
            const QRect plot(r.left, r.top, v.PlotWidth, v.PlotHeight);
            canvas.setClip(&plot);
            painter.DrawCurves();
        }
        // Every segment on its own, as the curves were always drawn.
        QImage each(joined.size(), QImage::Format_RGB32);
        each.fill(Qt::black);
        {
            QPainter p(&each);
            PainterCanvas canvas(p);
            const PlotBox& r = v.PlotRect;
            const QRect plot(r.left, r.top, v.PlotWidth, v.PlotHeight);
            canvas.setClip(&plot);
            int k = 0;
            for (int a = 1; a <= 2; ++a) {
                const TAxisRec& ax = m.Pages[1][a];
                for (int i = 1; i <= ax.Count; ++i) {
                    ++k;
                    if (!ax.Visible[i])
                        continue;
                    for (int j = 2; j <= m.PointIdx; ++j) {
                        if (ax.Data[i][j - 1] > ax.Max)
                            continue;
                        canvas.line(PointXOf(m, v, j - 1), ValueYOf(v, ax, ax.Data[i][j - 1]),
                                    PointXOf(m, v, j), ValueYOf(v, ax, ax.Data[i][j]),
                                    v.CurvePen(k));
                    }
                }
            }
        }
        QCOMPARE(joined, each);
    }
};

QTEST_MAIN(PlotRepaintTest)
#include "plotrepaint_qtest.moc"
