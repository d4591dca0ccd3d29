// A thin solid line drawn with the points of one pixel column joined into one
// span must give the very pixels of drawing every segment.

#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/logic/PlotDraw.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace kvl;

class PlotPixelsTest : public QObject {
    Q_OBJECT

private:
    // Draws the points as one thin blue-style solid polyline on a white 420 by 320 image clipped
    // to the frame from (100,20) to (399,224); merge is the only thing that differs between the
    // two drawings compared.
    static QImage Draw(const QVector<QPoint>& points, bool merge, uint32_t color)
    {
        QImage image(420, 320, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TQtPlotCanvas canvas(painter, QRegion(image.rect()));
        canvas.SetPen(PlotPenStyle::Solid, 1, color);
        canvas.ClipTo(QRect(QPoint(100, 20), QPoint(399, 224)));
        TPolylineSpans polyline(canvas, merge);
        for (const QPoint& p : points)
            polyline.Add(p);
        // Finish comes before ClipReset, so whatever it still draws stays clipped to the frame.
        polyline.Finish();
        canvas.ClipReset();
        return image;
    }

private slots:
    void columnSpansGiveTheSamePixels_data()
    {
        QTest::addColumn<QVector<QPoint>>("points");
        // A fixed seed gives the same points on every run, so a failing row can be repeated.
        QRandomGenerator random(1234);
        // A random walk: x starts at 90 and advances one column every perColumn points, and y
        // moves by at most jump and is clamped to -50..300, beyond the frame's top and bottom.
        const auto walk = [&](int count, int perColumn, int jump) {
            QVector<QPoint> points;
            int y = 120;
            for (int i = 0; i < count; ++i) {
                // bounded(2*jump+1) gives 0..2*jump; with jump 9 that is 0..18, shifted to -9..9.
                y = std::clamp(y + int(random.bounded(2 * jump + 1)) - jump, -50, 300);
                points.append({90 + i / perColumn, y});
            }
            return points;
        };
        // 20000 points at 60 a column end at x 90 + 19999/60 = 423, past the frame's right edge
        // and the image's.
        QTest::newRow("many points a column") << walk(20000, 60, 9);
        QTest::newRow("a few points a column") << walk(900, 3, 40);
        QTest::newRow("steep and beyond the frame") << walk(3000, 7, 150);
        QTest::newRow("one point a column") << walk(300, 1, 20);
        QTest::newRow("one column")
            << QVector<QPoint>{{200, 50}, {200, 180}, {200, 60}, {200, 120}};
        QTest::newRow("repeated points")
            << QVector<QPoint>{{150, 100}, {150, 100}, {150, 100}, {160, 90}, {160, 90}};
        QTest::newRow("back and forth")
            << QVector<QPoint>{{120, 40}, {121, 200}, {121, 30}, {120, 150}, {120, 60},
                               {122, 61}, {122, 61}, {140, 120}};
    }
    void columnSpansGiveTheSamePixels()
    {
        QFETCH(QVector<QPoint>, points);
        const QImage segments = Draw(points, false, 0x0000FF);
        const QImage spans = Draw(points, true, 0x0000FF);
        QCOMPARE(spans, segments);
        // The picture holds the line (the comparison is not of two blanks).
        QImage blank(segments.size(), segments.format());
        blank.fill(Qt::white);
        QVERIFY(segments != blank);
    }
};

QTEST_MAIN(PlotPixelsTest)
#include "plotpixels_qtest.moc"
