// A repaint of a long frame joins the segments within a pixel column; the
// picture is the same, pixel for pixel, as drawing every segment.

#include "runner/PainterCanvas.h"
#include "tests/runner/LongFrame.h"

#include <QPainter>
#include <QtTest>

using namespace korval;

class PlotRepaintTest : public QObject {
    Q_OBJECT

private slots:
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
