// Benchmarks of the runner, whole processes run from a copy of the
// distribution directory; they print figures and ratios and judge nothing.
//
// - The progress window's 200 000 steps against the same engine driven by a
//   bare loop (the run itself: each command's 2-step run subtracted).
// - The online plotter's 200 000 steps of a deck with two pages of four
//   curves against the same deck's run in the progress window, at two
//   window sizes.
// - The plotter's 200 000 steps of 0.5 h of a deck of four curves against
//   the same deck driven by a bare loop, in its default framing (139 frames
//   of 720 h) and in one frame, paired in one run.
//
// The programs run on the platform of QT_QPA_PLATFORM, offscreen when it is
// not set; under X (xvfb-run) give QT_QPA_PLATFORM=xcb.

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Eight equations; the plotter deck shows them on two pages of four curves.
QByteArray Deck(const char* simulation, bool plots)
{
    QByteArray deck = QByteArray("SIMULATION ") + simulation + "\r\n"
                      "EQUATIONS 8\r\n"
                      "A = 50 + 45 * SIN(TIME / 10)\r\n"
                      "B = 50 + 40 * COS(TIME / 7)\r\n"
                      "C = TIME / 20\r\n"
                      "D = 100 - TIME / 20\r\n"
                      "E = 50 + 30 * SIN(TIME / 3)\r\n"
                      "F = 50 + 20 * COS(TIME / 13)\r\n"
                      "G = MIN(A, B)\r\n"
                      "H = MAX(E, F)\r\n";
    if (plots)
        deck += "PLOT 1 LEFT 0 100 A B\r\nPLOT 1 RIGHT 0 100 C D\r\n"
                "PLOT 2 LEFT 0 100 E F\r\nPLOT 2 RIGHT 0 100 G H\r\n";
    return deck + "END\r\n";
}

const char* const LongRun = "0 1999.99 0.01";  // 200 000 steps
const char* const ShortRun = "0 0.01 0.01";    // 2 steps

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class RunnerBench : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "runner_bench_gtest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        dist_ = tmp_.filePath(QStringLiteral("dist"));
        ASSERT_TRUE(kvltest::CopyDistribution(dist_));
        ASSERT_TRUE(kvltest::WriteFile(dist_ + QStringLiteral("/CNFGKV.KVL"),
                                       "KORVAL run configuration\r\nY Display\r\n"));
        platform_ = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    }
    QString deck(const QString& name, const QByteArray& text)
    {
        const QString path = tmp_.filePath(name);
        EXPECT_TRUE(kvltest::WriteFile(path, text));
        return path;
    }
    // Seconds from the start of the program to its end.
    double timed(const QString& program, const QStringList& args,
                 const std::function<void()>& before = {})
    {
        if (before)
            before();
        // Each run writes its listing and plot file anew. A run that
        // truncated the last run's 14 MB plot file would wait for its pages
        // to reach the disk, and so time the run before it; removing them
        // beforehand makes every run start alike.
        const QDir dir(tmp_.path());
        for (const QString& name :
             dir.entryList({QStringLiteral("*.PLT"), QStringLiteral("*.LST")}, QDir::Files))
            EXPECT_TRUE(QFile::remove(dir.filePath(name))) << name.toStdString();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform_);
        env.insert(QStringLiteral("KVL_DIALOG_LOG"), tmp_.filePath(QStringLiteral("dialog.log")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp_.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dist_);
        QElapsedTimer clock;
        clock.start();
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(600000)) << program.toStdString();
        const double seconds = clock.nsecsElapsed() / 1e9;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " "
                                   << args.join(' ').toStdString();
        return seconds;
    }
    QString korval() const { return dist_ + QStringLiteral("/KORVAL.exe"); }
    QString engine() const { return dist_ + QStringLiteral("/ZAVAVU.DLL"); }
    // The plotter's client size for the next run, through KORVAL.INI.
    void plotterSize(int width, int height)
    {
        ASSERT_TRUE(kvltest::WriteFile(
            dist_ + QStringLiteral("/KORVAL.INI"),
            QStringLiteral("%1\r\n.DCK\r\n-1 -1\r\n0\r\n0 0 %2 %3\r\n")
                .arg(tmp_.path())
                .arg(width)
                .arg(height)
                .toUtf8()));
    }

    QTemporaryDir tmp_;
    QString dist_;
    QString platform_;
    static constexpr int Runs = 15;
};

}  // namespace

TEST_F(RunnerBench, ProgressWindowAgainstABareLoop)
{
    const QString longDeck = deck(QStringLiteral("LONG.DCK"), Deck(LongRun, false));
    const QString shortDeck = deck(QStringLiteral("SHORT.DCK"), Deck(ShortRun, false));
    const QString bare = QStringLiteral(KVL_BARE_LOOP);
    std::vector<double> korvalLong, korvalShort, bareLong, bareShort, ratios;
    // One warm-up round, then rounds of the four commands side by side.
    for (int round = 0; round <= Runs; ++round) {
        const double kl = timed(korval(), {longDeck, QStringLiteral("/N")});
        const double bl = timed(bare, {engine(), longDeck});
        const double ks = timed(korval(), {shortDeck, QStringLiteral("/N")});
        const double bs = timed(bare, {engine(), shortDeck});
        if (round == 0)
            continue;
        korvalLong.push_back(kl);
        bareLong.push_back(bl);
        korvalShort.push_back(ks);
        bareShort.push_back(bs);
        ratios.push_back((kl - ks) / (bl - bs));
    }
    const double k = median(korvalLong) - median(korvalShort);
    const double b = median(bareLong) - median(bareShort);
    std::printf("platform %s, medians of %d rounds\n", qPrintable(platform_), Runs);
    std::printf("progress window: 200000 steps %.3f s, 2 steps %.3f s, run %.3f s\n",
                median(korvalLong), median(korvalShort), k);
    std::printf("bare loop:       200000 steps %.3f s, 2 steps %.3f s, run %.3f s\n",
                median(bareLong), median(bareShort), b);
    std::printf("ratio progress window / bare loop (median of pairs): %.3f\n",
                median(ratios));
}

// A deck of 200 000 steps (0 to 99 999.5 h by 0.5 h): four curves with daily
// swings on the left and right axes. Without a PLOT FRAMES line the run falls
// in frames of 720 h, 139 of them; with "PLOT FRAMES 1" in one.
QByteArray SwingDeck(const char* simulation, bool oneFrame)
{
    return QByteArray("SIMULATION ") + simulation + "\r\n"
           "EQUATIONS 4\r\n"
           "TOUT = 12 + 8 * SIN(2 * 3.14159 * (TIME - 9) / 24)\r\n"
           "TIN = 20 + 2 * SIN(2 * 3.14159 * (TIME - 15) / 24)\r\n"
           "SUN = 400 + 400 * SIN(2 * 3.14159 * (TIME - 6) / 24)\r\n"
           "LOAD = 50 + 30 * SIN(2 * 3.14159 * (TIME - 12) / 24)\r\n"
           "PLOT 1 LEFT -10 40 TOUT TIN\r\nPLOT 1 RIGHT 0 1000 SUN LOAD\r\n"
           + QByteArray(oneFrame ? "PLOT FRAMES 1\r\n" : "") + "END\r\n";
}

// The same equations without PLOT lines: a run in the progress window.
QByteArray PlainSwingDeck(const char* simulation)
{
    QByteArray deck = SwingDeck(simulation, false);
    const int plot = deck.indexOf("PLOT ");
    return deck.left(plot) + "END\r\n";
}

// The plotter at its own place and size, per step against the bare loop:
// each run less its deck's 2-step run, the two framings and the bare loop
// side by side in every round. The same run in the progress window, which
// draws next to nothing, is measured with them: what any run in a window
// program costs beyond the bare loop (the engine's file writing and memory
// calls take locks once a process has threads, and a Qt program has them).
TEST_F(RunnerBench, PlotterAgainstABareLoopOnBothFramings)
{
    struct Framing {
        const char* name;
        QString longDeck, shortDeck;
        std::vector<double> plot, plotShort, ratios;
    };
    Framing framings[] = {
        {"progress window", deck(QStringLiteral("PLAIN.DCK"), PlainSwingDeck("0 99999.5 0.5")),
         deck(QStringLiteral("PLAINS.DCK"), PlainSwingDeck("0 0.5 0.5")), {}, {}, {}},
        {"plotter, 139 frames", deck(QStringLiteral("FRAMES.DCK"), SwingDeck("0 99999.5 0.5", false)),
         deck(QStringLiteral("FRAMESS.DCK"), SwingDeck("0 0.5 0.5", false)), {}, {}, {}},
        {"plotter, one frame", deck(QStringLiteral("FRAME.DCK"), SwingDeck("0 99999.5 0.5", true)),
         deck(QStringLiteral("FRAMES1.DCK"), SwingDeck("0 0.5 0.5", true)), {}, {}, {}},
    };
    const QString bare = QStringLiteral(KVL_BARE_LOOP);
    std::vector<double> bareLong, bareShort;
    const auto ownPlace = [&] { QFile::remove(dist_ + QStringLiteral("/KORVAL.INI")); };
    for (int round = 0; round <= Runs; ++round) {
        const double bl = timed(bare, {engine(), framings[1].longDeck});
        const double bs = timed(bare, {engine(), framings[1].shortDeck});
        double pl[3], ps[3];
        for (int f = 0; f < 3; ++f) {
            pl[f] = timed(korval(), {framings[f].longDeck, QStringLiteral("/N")}, ownPlace);
            ps[f] = timed(korval(), {framings[f].shortDeck, QStringLiteral("/N")}, ownPlace);
        }
        if (round == 0)
            continue;
        bareLong.push_back(bl);
        bareShort.push_back(bs);
        for (int f = 0; f < 3; ++f) {
            framings[f].plot.push_back(pl[f]);
            framings[f].plotShort.push_back(ps[f]);
            framings[f].ratios.push_back((pl[f] - ps[f]) / (bl - bs));
        }
    }
    std::printf("platform %s, medians of %d rounds\n", qPrintable(platform_), Runs);
    std::printf("bare loop       : 200000 steps %.3f s, 2 steps %.3f s\n",
                median(bareLong), median(bareShort));
    for (const Framing& f : framings)
        std::printf("%-16s: 200000 steps %.3f s, 2 steps %.3f s\n", f.name,
                    median(f.plot), median(f.plotShort));
    for (const Framing& f : framings)
        std::printf("ratio %s / bare loop per step (median of pairs): %.3f\n", f.name,
                    median(f.ratios));
    // On a shared machine other work only ever adds time: each command's
    // fastest run is the nearest to what it costs by itself.
    const auto fastest = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    const double bareStep = fastest(bareLong) - fastest(bareShort);
    for (const Framing& f : framings)
        std::printf("ratio %s / bare loop per step (fastest runs): %.3f\n", f.name,
                    (fastest(f.plot) - fastest(f.plotShort)) / bareStep);
}

TEST_F(RunnerBench, PlotterAgainstTheProgressWindowAtTwoSizes)
{
    const QString plotDeck = deck(QStringLiteral("PLOT.DCK"), Deck(LongRun, true));
    const QString plainDeck = deck(QStringLiteral("PLAIN.DCK"), Deck(LongRun, false));
    const QString plotShort = deck(QStringLiteral("PLOTS.DCK"), Deck(ShortRun, true));
    const QString plainShort = deck(QStringLiteral("PLAINS.DCK"), Deck(ShortRun, false));
    std::printf("platform %s, medians of %d rounds\n", qPrintable(platform_), Runs);
    for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
        std::vector<double> plot, plain, plotS, plainS, ratios;
        for (int round = 0; round <= Runs; ++round) {
            const auto sized = [&] { plotterSize(size.width(), size.height()); };
            const double pl = timed(korval(), {plotDeck, QStringLiteral("/N")}, sized);
            const double pr = timed(korval(), {plainDeck, QStringLiteral("/N")});
            const double pls = timed(korval(), {plotShort, QStringLiteral("/N")}, sized);
            const double prs = timed(korval(), {plainShort, QStringLiteral("/N")});
            if (round == 0)
                continue;
            plot.push_back(pl);
            plain.push_back(pr);
            plotS.push_back(pls);
            plainS.push_back(prs);
            ratios.push_back(pl / pr);
        }
        std::printf("plotter %dx%d: 200000 steps %.3f s (2 steps %.3f s); progress window "
                    "%.3f s (2 steps %.3f s)\n",
                    size.width(), size.height(), median(plot), median(plotS), median(plain),
                    median(plainS));
        std::printf("ratio plotter / progress window at %dx%d (median of pairs): %.3f\n",
                    size.width(), size.height(), median(ratios));
    }
}
