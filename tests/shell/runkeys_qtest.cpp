// What the shell does while it waits for a run: every road that starts a
// run of a deck is refused while that deck runs, and the keys reach the
// commands as the mouse does.

#include "app/DeckRun.h"
#include "platform/Process.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/logic/Globals.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/TableData.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitingRunner.h"

#include <functional>

using namespace kvl;

class RunKeysTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

    kvltest::WaitingRunner runner;

    void MakeWaitingRunner()
    {
        QVERIFY(runner.Make(W("engine"), work.path()));
        DirectorySettings.Directories[0] = W("engine");
    }
    int Starts() const { return runner.Starts(); }
    void Release() const { runner.Release(); }

    // Starts a run of the open deck by start, and while the shell waits for
    // it does during; then lets the run end.
    void DuringARun(const std::function<void()>& start, const std::function<void()>& during)
    {
        bool done = false;
        QTimer::singleShot(0, window.get(), [&] {
            if (QTest::qWaitFor([this] { return !waitingFor().isEmpty() && Starts() == 1; },
                                10000))
                during();
            done = true;
        });
        // A second runner started by mistake is let go too.
        QTimer release;
        connect(&release, &QTimer::timeout, this, [&] {
            if (done || Starts() > 1)
                Release();
        });
        release.start(50);
        start();
        QTRY_VERIFY(done);
        QTRY_VERIFY(waitingFor().isEmpty());
    }

    QString StillRunning() const
    {
        return W("heat.dck") + " is still running. Wait for that run to end, then start it again.";
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
    }

    // Every road to a second run of the deck, while its first run goes on:
    // refused with one message, and no second runner starts.
    void aSecondRunOfADeckIsRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("KORVAL > Calculate") << "menu";
        QTest::newRow("F8") << "F8";
        QTest::newRow("Alt+K, C") << "Alt+K, C";
    }
    void aSecondRunOfADeckIsRefused()
    {
        QFETCH(QString, road);
        MakeWindow();
        MakeWaitingRunner();
        QVERIFY(kvltest::WriteFile(W("heat.dck"), "SIMULATION 0 1 1\r\nEND\r\n"));
        QVERIFY(window->ReadaFile(W("heat.dck")));
        QVERIFY(ActivateWindow());
        int startsDuring = -1;
        DuringARun([this] { QTest::keyClick(window.get(), Qt::Key_F8); },
                   [&] {
                       if (road == QLatin1String("menu")) {
                           window->Calculate1->trigger();
                       } else if (road == QLatin1String("F8")) {
                           QTest::keyClick(window.get(), Qt::Key_F8);
                       } else {
                           QTest::keyClick(window.get(), Qt::Key_K, Qt::AltModifier);
                           QTRY_VERIFY(window->KORVAL1->isVisible());
                           QTest::keyClick(window->KORVAL1, Qt::Key_C);
                       }
                       QTRY_COMPARE(kvltest::Messages(script).size(), 1);
                       startsDuring = Starts();
                   });
        QCOMPARE(kvltest::Messages(script), QStringList({StillRunning()}));
        QCOMPARE(startsDuring, 1);
        QCOMPARE(Starts(), 1);
        // Once the run has ended the deck runs again.
        script.clear();
        QTimer release;
        connect(&release, &QTimer::timeout, this, [this] { Release(); });
        release.start(50);
        window->Calculate1->trigger();
        QCOMPARE(Starts(), 2);
        QVERIFY(kvltest::Messages(script).isEmpty());
    }

    // Ctrl+Q during a run or a table series says what the close box says,
    // whichever window of the shell the keys go to (the series' status
    // window among them).
    void ctrlQDuringARunIsRefusedAsTheCloseBoxIs_data()
    {
        QTest::addColumn<bool>("series");
        QTest::newRow("Calculate") << false;
        QTest::newRow("Run Table") << true;
    }
    void ctrlQDuringARunIsRefusedAsTheCloseBoxIs()
    {
        QFETCH(bool, series);
        MakeWindow();
        MakeWaitingRunner();
        QVERIFY(kvltest::WriteFile(W("heat.dck"), "SIMULATION 0 1 1\r\nEND\r\n"));
        QVERIFY(window->ReadaFile(W("heat.dck")));
        if (series) {
            TTableFile table;
            table.DeckFile = W("heat.dck");
            table.ColCount = 2;
            table.RowCount = 2;
            table.Columns.push_back(NewTableColumn(1, "A ", 1));
            table.Columns.back().Values.at(1) = 1.0L;
            table.RunFiles = {QString(), QString()};
            QVERIFY(kvltest::WriteFile(W("heat.tbl"), EncodeTableFile(table)));
            QVERIFY(window->ReadaFile(W("heat.tbl")));
            QVERIFY(kvltest::TableOf(*window));
        }
        QVERIFY(ActivateWindow());
        script.clear();
        QStringList byKey;
        QStringList byBox;
        DuringARun([&] { (series ? window->RunTable1 : window->Calculate1)->trigger(); },
                   [&] {
                       QWidget* keys = QApplication::activeWindow();
                       QTest::keyClick(keys ? keys : window.get(), Qt::Key_Q,
                                       Qt::ControlModifier);
                       byKey = kvltest::Messages(script);
                       script.clear();
                       window->close();
                       byBox = kvltest::Messages(script);
                   });
        QCOMPARE(byKey.size(), 1);
        QCOMPARE(byKey, byBox);
        QVERIFY(byKey.first().contains(QStringLiteral(" cannot close while it waits for ")));
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(RunKeysTest)
#include "runkeys_qtest.moc"
