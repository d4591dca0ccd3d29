// Run Table on big tables, as a user without a runner meets it: the run
// decks of every run are written beside the deck, the runner is asked for
// and not given, and the decks are removed again. The time must grow with
// the runs, not with their square: 2 000 runs take at most 12 times what
// 200 take. A benchmark: it prints its figures and checks that ratio.

#include "shell/tables/Table.h"
#include "shell/tables/logic/TableData.h"
#include "tests/support/HeapName.h"
#include "tests/support/ShellWindow.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>

using namespace kvl;

class RunTableBench : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // A table of runs runs and two parameters of the house deck, every
    // value given, open in the main window.
    void OpenTable(int runs)
    {
        TTableFile t;
        t.DeckFile = W("house.dck");
        t.ColCount = 3;
        t.RowCount = runs + 1;
        for (int c = 1; c <= 2; ++c) {
            t.Columns.push_back(NewTableColumn(c, c == 1 ? "A " : "B ", runs));
            for (int r = 1; r <= runs; ++r)
                t.Columns.back().Values[size_t(r)] = r * c;
        }
        for (int r = 0; r <= runs; ++r)
            t.RunFiles.append(QString());
        QVERIFY(kvltest::WriteFile(W("house.tbl"), EncodeTableFile(t)));
        window->ReadaFile(W("house.tbl"));
        QVERIFY(kvltest::TableOf(*window));
        QCOMPARE(kvltest::TableOf(*window)->Runs(), runs);
    }

    // One series of Run Table on the open table, in seconds; -1 when it did
    // not end as it should.
    double SeriesTime()
    {
        script.clear();
        script.answer(QString());   // the directory chooser: cancelled
        QElapsedTimer timer;
        timer.start();
        window->RunTable1->trigger();
        const double seconds = timer.nsecsElapsed() / 1e9;
        // the chooser came after every deck was written, and the decks went
        if (script.records().size() != 1
            || script.records().first().kind != QLatin1String("directory"))
            return -1;
        if (!QDir(work.path()).entryList({QStringLiteral("*.TMP")}).isEmpty())
            return -1;
        return seconds;
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/house.dck"), W("house.dck")));
        QVERIFY(OpenWindow());
        DirectorySettings.Directories[0] = W("no-engine");
    }

    // Rounds of the two sizes in turn, so that both meet the file system in
    // the same state; the best round of each counts.
    void runDecksInTimeLinearInTheRuns()
    {
        std::printf("heap: %s\n", kvltest::HeapName().c_str());
        double best[2] = {1e9, 1e9};
        const int runs[2] = {200, 2000};
        for (int round = 0; round < 9; ++round) {
            for (int i = 0; i < 2; ++i) {
                OpenTable(runs[i]);
                const double t = SeriesTime();
                QVERIFY(t > 0);
                best[i] = std::min(best[i], t);
            }
        }
        std::printf("Run Table without a runner: 200 runs %.4f s, 2000 runs %.4f s; "
                    "ratio %.1f (at most 12)\n",
                    best[0], best[1], best[1] / best[0]);
        QVERIFY2(best[1] <= 12 * best[0], "2000 runs take more than 12 times what 200 take");
    }
};

QTEST_MAIN(RunTableBench)
#include "runtable_bench_qtest.moc"
