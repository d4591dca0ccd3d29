// A table series runs and deletes only the run decks it wrote, as it wrote
// them: a run deck another program replaced or rewrote during the series is
// not run, is kept, and is named in one message.

#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/TableData.h"

#include <QAction>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitingRunner.h"

using namespace kvl;

class TableSeriesTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

    // A table of one parameter and the given runs for house.dck.
    QString WriteTable(int runs)
    {
        TTableFile t;
        t.DeckFile = W("house.dck");
        t.ColCount = 2;
        t.RowCount = runs + 1;
        t.Columns.push_back(NewTableColumn(1, "A ", runs));
        for (int r = 1; r <= runs; ++r)
            t.Columns.back().Values.at(size_t(r)) = 1.0L * r;
        for (int r = 0; r <= runs; ++r)
            t.RunFiles.append(QString());
        const QString file = W("house.tbl");
        return kvltest::WriteFile(file, EncodeTableFile(t)) ? file : QString();
    }

    QStringList Runs() const
    {
        return QString::fromLatin1(kvltest::ReadFile(W("runs.log")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
    }

    // During the first run another program renames a file over the second
    // run deck and rewrites the third in place; the fourth is changed after
    // its own run.
    void runDecksChangedByAnotherProgramAreNotRunAndAreKept()
    {
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/tests/shell/tables/data/house.dck"),
                            W("house.dck")));
        MakeWindow();
        const QByteArray log = W("runs.log").toLocal8Bit();
        const QByteArray dir = work.path().toLocal8Bit();
        QVERIFY(kvltest::WriteFile(
            W("engine/KORVAL.exe"),
            "#!/bin/sh\n"
            "echo \"$1 $(grep '^A=' \"$1\" | tr -d '\\r')\" >> '" + log + "'\n"
            "case \"$1\" in\n"
            "*/house.TMP) echo foreign > '" + dir + "/new.TMP'; mv '" + dir + "/new.TMP' '" + dir
                + "/house1.TMP'; echo 'A=99' >> '" + dir + "/house2.TMP' ;;\n"
            "*/house3.TMP) echo 'A=77' >> \"$1\" ;;\n"
            "esac\n",
            true));
        DirectorySettings.Directories[0] = W("engine");
        const QString table = WriteTable(4);
        QVERIFY(window->ReadaFile(table));
        QVERIFY(kvltest::TableOf(*window));
        window->ActivateChild(kvltest::TableOf(*window));
        script.clear();
        window->RunTable1->trigger();

        // Runs 2 and 3 did not run the foreign files.
        QCOMPARE(Runs(), QStringList({W("house.TMP") + " A=1.0000E+00",
                                      W("house3.TMP") + " A=4.0000E+00"}));
        // Only the decks as the series wrote them are gone.
        QVERIFY(!QFile::exists(W("house.TMP")));
        QCOMPARE(kvltest::ReadFile(W("house1.TMP")), QByteArray("foreign\n"));
        QVERIFY(kvltest::ReadFile(W("house2.TMP")).endsWith("A=99\n"));
        QVERIFY(kvltest::ReadFile(W("house3.TMP")).endsWith("A=77\n"));
        QCOMPARE(kvltest::Messages(script),
                 QStringList({"The run decks " + W("house1.TMP") + " and " + W("house2.TMP")
                              + " were changed by another program after the table run wrote "
                                "them. They were not run, and they are kept.\nThe run deck "
                              + W("house3.TMP")
                              + " was changed by another program after its run. It is kept."}));
    }

    // A run of the deck and a series of its table do not run at once, in
    // either order, nor two series of it.
    void aDeckRunsOnceAtATime_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("Run Table during Calculate") << "Calculate" << "Run Table";
        QTest::newRow("Calculate during Run Table") << "Run Table" << "Calculate";
        QTest::newRow("Run Table during Run Table") << "Run Table" << "Run Table";
    }
    void aDeckRunsOnceAtATime()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/tests/shell/tables/data/house.dck"),
                            W("house.dck")));
        MakeWindow();
        kvltest::WaitingRunner runner;
        QVERIFY(runner.Make(W("engine"), work.path()));
        DirectorySettings.Directories[0] = W("engine");
        QVERIFY(window->ReadaFile(W("house.dck")));
        TChildForm* deck = window->ActiveChild();
        QVERIFY(window->ReadaFile(WriteTable(2)));
        QVERIFY(kvltest::TableOf(*window));
        const auto start = [&](const QString& command) {
            if (command == QLatin1String("Calculate")) {
                window->ActivateChild(deck);
                window->Calculate1->trigger();
            } else {
                window->ActivateChild(kvltest::TableOf(*window));
                window->RunTable1->trigger();
            }
        };
        // Lets each runner end once the second command has had its say.
        bool tried = false;
        QTimer release;
        connect(&release, &QTimer::timeout, this, [&] {
            if (!tried && runner.Starts() == 1) {
                // Apart from this timer, which does not fire again while it
                // runs: a second run started by mistake is let go too.
                tried = true;
                QTimer::singleShot(0, this, [&] { start(second); });
                return;
            }
            if (!tried)
                return;
            runner.Release();
        });
        release.start(50);
        script.clear();
        start(first);
        QVERIFY(tried);
        QCOMPARE(kvltest::Messages(script),
                 QStringList({W("house.dck")
                              + " is still running. Wait for that run to end, then start it "
                                "again."}));
        // Only the first command's runs ran.
        QCOMPARE(runner.Starts(), first == QLatin1String("Calculate") ? 1 : 2);
    }
};

QTEST_MAIN(TableSeriesTest)
#include "tableseries_qtest.moc"
