// A million-row plot-data file: reading it and drawing three of its columns,
// as Plot Setup and the plot window do, against reading the same file with
// strtod and, where gnuplot is installed, gnuplot plotting the same three
// columns to PNG. Then the whole of Plot Setup as a program run (this one,
// started as "--plot-setup FILE") against gnuplot's run: the time on the
// million rows, and the peak memory on ten million. A benchmark: it prints
// figures and checks only results.
//
// For timing from outside (farm-bench): "--make-file FILE ROWS" writes a
// file of that many rows, "--plot-setup FILE" runs Plot Setup on it once.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"
#include "shell/plots/logic/PlotData.h"
#include "shell/plots/logic/PlotDraw.h"
#include "tests/support/FakeHost.h"
#include "tests/support/HeapName.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace kvl;

namespace {

constexpr int Rows = 1000000;
constexpr int Columns = 10;

constexpr int BigRows = 10000000;

double Seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// Writes a plot-data file of rows rows and Columns columns; its size in
// bytes, or -1 when it could not be written.
qint64 WriteBigPlotFile(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QByteArray bytes = "TIME";
    for (int k = 2; k <= Columns; ++k)
        bytes += " V" + QByteArray::number(k);
    bytes += "\r\n";
    bytes.reserve(1 << 22);
    char line[256];
    for (int r = 0; r < rows; ++r) {
        // As the engine writes its rows: six significant digits.
        int n = std::snprintf(line, sizeof line, "%g", r * 0.01);
        for (int k = 2; k <= Columns; ++k)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %g",
                               std::sin(r * 0.001 * k) * 100 + (r % 97) * 0.01);
        bytes.append(line, n);
        bytes += "\r\n";
        if (bytes.size() > (1 << 22) - 256 || r + 1 == rows) {
            if (file.write(bytes) != bytes.size())
                return -1;
            bytes.clear();
        }
    }
    return file.size();
}

// The whole of Plot Setup on the file, as a user does it: the dialog lists
// the file's directory, reads the file and proposes the axes; columns 2 to 4
// are chosen for Y; OK makes the plot window, which draws them. True when
// the plot was made.
bool PlotSetupOnce(const QString& path)
{
    ScriptedDialogs seam;
    setDialogs(&seam);
    kvltest::FakeHost host;
    TPlotSetup setup(host);
    setup.PlotFile = path;
    setup.Overlay = false;
    seam.answerWith([&setup](const ScriptedDialogs::Record&, QDialog*) {
        for (int row : {2, 3})
            if (row < setup.ListBoxY->count())
                setup.ListBoxY->item(row)->setSelected(true);
        return QStringLiteral("OK");
    });
    setup.Run();
    const std::unique_ptr<TPlotForm> plot(setup.MadePlot.data());
    setDialogs(nullptr);
    return plot && plot->PlotDef.LineCount == 3 && plot->PlotDef.Lines[2].PointCount > 0;
}

struct ChildRun {
    double seconds = -1;
    double peakMb = -1;   // the child's largest resident size
};

// The largest resident size of a running process so far, in MB; -1 when it
// cannot be read (the process has ended).
double PeakOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Runs a program to its end; the time and peak memory, or -1 when it failed.
// The peak is read from the running process (the kernel's own account of a
// child includes what this program held when it started the child).
ChildRun RunChild(const QStringList& arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    double peak = -1;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return {};
        peak = std::max(peak, PeakOf(pid));
        usleep(1000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {Seconds(timer), peak};
}

QStringList GnuplotCommand(const QString& gnuplot, const QString& path, const QString& png)
{
    return {gnuplot, QStringLiteral("-e"),
            QStringLiteral("set terminal png size 800,600; set output '%2'; "
                           "plot '%1' using 1:2 with lines, '' using 1:3 with lines, "
                           "'' using 1:4 with lines")
                .arg(path, png)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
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

}  // namespace

class PlotSetupBench : public QObject {
    Q_OBJECT

private slots:
    void millionRowsReadAndDrawn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BIG.PLT"));
        const qint64 size = WriteBigPlotFile(path, Rows);
        QVERIFY(size > 0);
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
                gnuplotTime = std::min(
                    gnuplotTime, RunChild(GnuplotCommand(gnuplot, path, dir.filePath("g.png"))).seconds);
        }
        const double mb = size / 1e6;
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

    // Plot Setup as a program run, start to end, against gnuplot's run:
    // paired runs on the million rows (the median of the ratios), and the
    // peak memory of one run each on ten million.
    void plotSetupRunAgainstGnuplot()
    {
        const QString gnuplot = QStandardPaths::findExecutable(QStringLiteral("gnuplot"));
        if (gnuplot.isEmpty())
            QSKIP("gnuplot is not installed: nothing to compare with");
        const QString self = QCoreApplication::applicationFilePath();
        for (const int rows : {Rows, BigRows}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("BIG.PLT"));
            const qint64 size = WriteBigPlotFile(path, rows);
            QVERIFY(size > 0);
            const QString png = dir.filePath(QStringLiteral("g.png"));
            std::vector<double> ratios, ours, theirs, ourPeaks, theirPeaks;
            const int pairs = rows == Rows ? 5 : 1;
            for (int run = 0; run < pairs; ++run) {
                const ChildRun a = RunChild({self, QStringLiteral("--plot-setup"), path});
                const ChildRun b = RunChild(GnuplotCommand(gnuplot, path, png));
                QVERIFY(a.seconds > 0 && b.seconds > 0);
                ratios.push_back(a.seconds / b.seconds);
                ours.push_back(a.seconds);
                theirs.push_back(b.seconds);
                ourPeaks.push_back(a.peakMb);
                theirPeaks.push_back(b.peakMb);
            }
            std::printf("%d rows (%.0f MB), whole runs: Plot Setup %.3f s, peak %.0f MB; "
                        "gnuplot %.3f s, peak %.0f MB; time ratio %.2f (median of %d pairs), "
                        "peak ratio %.2f\n",
                        rows, size / 1e6, Median(ours), Median(ourPeaks), Median(theirs),
                        Median(theirPeaks), Median(ratios), pairs,
                        Median(ourPeaks) / Median(theirPeaks));
        }
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--make-file") == 0)
        return WriteBigPlotFile(QFile::decodeName(argv[2]), std::atoi(argv[3])) > 0 ? 0 : 1;
    if (argc == 3 && qstrcmp(argv[1], "--plot-setup") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return PlotSetupOnce(QFile::decodeName(argv[2])) ? 0 : 1;
    }
    QApplication app(argc, argv);
    PlotSetupBench bench;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&bench, argc, argv);
}

#include "plotsetup_bench_qtest.moc"
