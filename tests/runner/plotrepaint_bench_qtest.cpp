// What a full repaint of a long frame costs against drawing the same points
// once as the run draws them, as new segments: a frame of 10^6 points and
// four curves in a window of 1900 x 1100. Prints the figures and the ratio;
// judges nothing.

#include "runner/PainterCanvas.h"
#include "tests/runner/LongFrame.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace korval;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

class PlotRepaintBench : public QObject {
    Q_OBJECT

private slots:
    void repaintAgainstNewSegments()
    {
        constexpr int Points = 1000000;
        PlotModel m;
        PlotView v;
        FillLongFrame(m, v, Points, 1900, 1100);
        QImage image(v.ClientWidth, v.ClientHeight, QImage::Format_RGB32);
        std::vector<double> repaint, segments;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer timer;
            {
                QPainter p(&image);
                PainterCanvas canvas(p);
                PlotPainter painter(m, v, canvas, 0.5L);
                timer.start();
                painter.Paint(0.5 * (Points - 1), false);
                repaint.push_back(timer.nsecsElapsed() / 1e6);
            }
            {
                // The run: each point queued as it comes, the queue drawn
                // when the screen is refreshed (here every 5000 points).
                QPainter p(&image);
                PainterCanvas canvas(p);
                PlotPainter painter(m, v, canvas, 0.5L);
                painter.Layout();
                const int last = m.PointIdx;
                timer.start();
                for (int j = 2; j <= last; ++j) {
                    m.PointIdx = j;
                    QueueNewPoint(m, v);
                    if (j % 5000 == 0 || j == last)
                        painter.FlushPending(false);
                }
                segments.push_back(timer.nsecsElapsed() / 1e6);
            }
        }
        const double r = median(repaint);
        const double s = median(segments);
        std::printf("Full repaint of 10^6 points, 4 curves: %.1f ms\n", r);
        std::printf("The same points drawn once as new segments: %.1f ms\n", s);
        std::printf("ratio (repaint / new segments): %.2f\n", r / s);
        std::fflush(stdout);
    }
};

QTEST_MAIN(PlotRepaintBench)
#include "plotrepaint_bench_qtest.moc"
