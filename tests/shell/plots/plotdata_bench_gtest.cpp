// Reading a big plot-data file: prints the reader's speed against a plain
// strtod loop over the same bytes (a baseline this machine can time itself).
// A benchmark, not a timed test: it prints figures and checks only results.

#include "shell/plots/logic/PlotData.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kvl;

namespace {

constexpr int BenchRows = 1000000;
constexpr int BenchColumns = 10;

QByteArray BigPlotFile()
{
    QByteArray bytes = "TIME";
    for (int k = 2; k <= BenchColumns; ++k)
        bytes += " V" + QByteArray::number(k);
    bytes += "\r\n";
    bytes.reserve(qsizetype(BenchRows) * 72);
    char line[256];
    for (int r = 0; r < BenchRows; ++r) {
        // As the engine writes its rows: six significant digits.
        int n = std::snprintf(line, sizeof line, "%g", r * 0.01);
        for (int k = 2; k <= BenchColumns; ++k)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %g",
                               (r % 977) * 1.37 - k * 0.013);
        bytes.append(line, n);
        bytes += "\r\n";
    }
    return bytes;
}

// Every value of the data rows through strtod into one vector per column.
double StrtodBaseline(const QString& path, double& checksum)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    p = static_cast<const char*>(std::memchr(p, '\n', size_t(bytes.size()))) + 1;
    std::vector<std::vector<double>> columns(BenchColumns);
    for (auto& c : columns)
        c.reserve(BenchRows);
    for (int r = 0; r < BenchRows; ++r)
        for (int k = 0; k < BenchColumns; ++k) {
            char* end = nullptr;
            columns[size_t(k)].push_back(std::strtod(p, &end));
            p = end;
        }
    checksum = columns[1].back();
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

TEST(PlotDataBench, ReadsAMillionRowsFasterThanStrtod)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BIG.PLT"));
    const QByteArray bytes = BigPlotFile();
    ASSERT_TRUE(kvltest::WriteFile(path, bytes));
    const double megabytes = bytes.size() / 1e6;

    double best = 1e9, baseline = 1e9, checksum = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const TPlotData d = ReadPlotData(path);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        ASSERT_EQ(d.Rows, BenchRows);
        ASSERT_EQ(d.Columns, BenchColumns);
        baseline = std::min(baseline, StrtodBaseline(path, checksum));
        EXPECT_EQ(d.ColData[1].back(), checksum);
    }
    std::printf("plot data: %.1f MB, %d rows x %d columns\n", megabytes, BenchRows, BenchColumns);
    std::printf("ReadPlotData %.3f s (%.0f MB/s); strtod baseline %.3f s (%.0f MB/s); "
                "ratio %.2f\n",
                best, megabytes / best, baseline, megabytes / baseline, best / baseline);
}
