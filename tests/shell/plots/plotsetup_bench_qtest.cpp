// A million-row plot-data file: reading it and drawing three of its columns,
// as Plot Setup and the plot window do, against reading the same file with
// strtod and, where gnuplot is installed, gnuplot plotting the same three
// columns to PNG. A benchmark: it prints figures and checks only results.

#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/logic/PlotData.h"
#include "shell/plots/logic/PlotDraw.h"
#include "tests/support/HeapName.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

using namespace kvl;

namespace {

constexpr int Rows = 1000000;
constexpr int Columns = 10;

QByteArray BigPlotFile()
{
    QByteArray bytes = "TIME";
    for (int k = 2; k <= Columns; ++k)
        bytes += " V" + QByteArray::number(k);
    bytes += "\r\n";
    bytes.reserve(qsizetype(Rows) * 80);
    char line[256];
    for (int r = 0; r < Rows; ++r) {
        // As the engine writes its rows: six significant digits.
        int n = std::snprintf(line, sizeof line, "%g", r * 0.01);
        for (int k = 2; k <= Columns; ++k)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %g",
                               std::sin(r * 0.001 * k) * 100 + (r % 97) * 0.01);
        bytes.append(line, n);
        bytes += "\r\n";
    }
    return bytes;
}

double Seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// Reads the file and draws columns 2 to 4 against column 1 on an 800 x 600
// picture, as a new plot of three lines does.
double ReadAndDraw(const QString& path, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    const TPlotData d = ReadPlotData(path);
    TPlotDef plot;
    plot.LineCount = 3;
    plot.AxisMin = {d.ColMin[0], -110};
    plot.AxisMax = {d.ColMax[0], 110};
    for (int k = 0; k < 3; ++k) {
        TPlotLine& l = plot.Lines[size_t(k)];
        l.LineNumber = k + 1;
        l.LineStyle = 1;
        l.ColorIndex = k + 1;
        l.PointCount = d.Rows;
        l.FileRows = d.Rows;
        l.FirstRow = 1;
        l.LastRow = d.Rows;
        l.XValues = d.ColData[0];
        l.YValues = d.ColData[size_t(k + 1)];
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtPlotCanvas canvas(painter, QRegion(image.rect()));
    TPlotFrame frame;
    frame.Right = 700;
    frame.Bottom = 520;
    DisplayPlot(plot, frame, canvas);
    return Seconds(timer);
}

double StrtodBaseline(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const char* p = static_cast<const char*>(std::memchr(bytes.constData(), '\n', 1000)) + 1;
    std::vector<std::vector<double>> columns(Columns);
    for (auto& c : columns)
        c.reserve(Rows);
    for (int r = 0; r < Rows; ++r)
        for (int k = 0; k < Columns; ++k) {
            char* end = nullptr;
            columns[size_t(k)].push_back(std::strtod(p, &end));
            p = end;
        }
    return Seconds(timer);
}

double Gnuplot(const QString& gnuplot, const QString& path, const QString& png)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    const QString script =
        QStringLiteral("set terminal png size 800,600; set output '%2'; "
                       "plot '%1' using 1:2 with lines, '' using 1:3 with lines, "
                       "'' using 1:4 with lines")
            .arg(path, png);
    process.start(gnuplot, {QStringLiteral("-e"), script});
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return -1;
    return Seconds(timer);
}

}  // namespace

class PlotSetupBench : public QObject {
    Q_OBJECT

private slots:
    void millionRowsReadAndDrawn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BIG.PLT"));
        const QByteArray bytes = BigPlotFile();
        QVERIFY(kvltest::WriteFile(path, bytes));
        const QString gnuplot = QStandardPaths::findExecutable(QStringLiteral("gnuplot"));
        QImage image(800, 600, QImage::Format_RGB32);
        double ours = 1e9, strtodTime = 1e9, gnuplotTime = 1e9, readOnly = 1e9;
        for (int run = 0; run < 3; ++run) {
            ours = std::min(ours, ReadAndDraw(path, image));
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(ReadPlotData(path).Rows, Rows);
            readOnly = std::min(readOnly, Seconds(timer));
            strtodTime = std::min(strtodTime, StrtodBaseline(path));
            if (!gnuplot.isEmpty())
                gnuplotTime = std::min(gnuplotTime, Gnuplot(gnuplot, path, dir.filePath("g.png")));
        }
        const double mb = bytes.size() / 1e6;
        std::printf("heap: %s\n", kvltest::HeapName().c_str());
        std::printf("plot data file: %.1f MB, %d rows x %d columns\n", mb, Rows, Columns);
        std::printf("reading: %.3f s (%.0f MB/s); strtod baseline %.3f s (%.0f MB/s), ratio %.2f\n",
                    readOnly, mb / readOnly, strtodTime, mb / strtodTime, readOnly / strtodTime);
        std::printf("reading and drawing 3 columns: %.3f s\n", ours);
        if (!gnuplot.isEmpty() && gnuplotTime > 0)
            std::printf("gnuplot, same 3 columns to PNG: %.3f s; ratio %.2f\n", gnuplotTime,
                        ours / gnuplotTime);
        else
            std::printf("gnuplot not installed: no comparison\n");
    }
};

QTEST_MAIN(PlotSetupBench)
#include "plotsetup_bench_qtest.moc"
