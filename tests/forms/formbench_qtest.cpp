// How long a large input form takes to open and to save: 2 000 and 20 000
// items of every row kind,
// in groups that check boxes and radio buttons show and hide, read and laid
// out in the window. A benchmark, not a timed test: it reports the time.

#include "forms/FormControls.h"
#include "forms/Formik.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "tests/support/FakeHost.h"
#include "tests/support/ShellWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace kvl;

namespace {

// 2 000 items: per block of ten, a group holding a value item, a list item
// and a text item with a value, a check box naming the group, and beside
// them value, file, text and list items.
QByteArray LargeForm(int blocks)
{
    QByteArray bytes = "*FORMIK\r\n";
    for (int b = 0; b < blocks; ++b) {
        const QByteArray n = QByteArray::number(b);
        bytes += "*|{C" + n + "|Options " + n + "\r\n*|Show details " + n + "|G" + n
                 + "\r\n*|}\r\n";
        bytes += (b % 2 ? "*|#" : "") + QByteArray("*|[G") + n + "|Details " + n + "\r\n";
        const QByteArray hidden = b % 2 ? "*|#" : "";
        bytes += hidden + "A" + n + " = 1.5\r\n";
        bytes += hidden + "*|Value a" + n + "|m|ft|0|3.2808|0|100.0|1\r\n";
        bytes += hidden + "M" + n + " = 490\r\n";
        bytes += hidden + "*|<Material " + n + "|BENCH.LIS|1|2|2\r\n";
        bytes += hidden + "*|*Note " + n + "|some text|3\r\n";
        bytes += hidden + "*|]\r\n";
        bytes += "B" + n + " = 2.5\r\n*|Value b" + n + "|kg|lb|0|2.2046|0|1000.0|4\r\n";
        bytes += "ASSIGN OUT" + n + ".DAT 6\r\n*|?Output " + n + "|5\r\n";
        bytes += "*|*Heading " + n + "\r\n";
        bytes += "C" + n + " = 4186\r\n*|<Heat " + n + "|BENCH.LIS|1|2|6\r\n";
        bytes += "*|<PICTURE>\"Picture " + n + "\" LEFT\r\n";
    }
    return bytes;
}

}  // namespace

class FormBenchmark : public QObject {
    Q_OBJECT
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;

private:
    QTemporaryDir work;
    QTemporaryDir programDir;
    ScriptedDialogs script;

    // The shell's main window in its FORMIK personality, as the program
    // starts it.
    std::unique_ptr<TKVLSHELLFORM> MakeShell()
    {
        if (!kvltest::FreshProgramDir(programDir.path()))
            return nullptr;
        auto window =
            kvltest::MakeMainWindow(programDir.path(), true, work.path(), QSize(1000, 750));
        QCoreApplication::processEvents();
        return window;
    }

    // Opens a form as a user does, through the shell's own road for a file
    // chosen in File > Open, and waits until the shell's window has been
    // drawn with the form in it: the controls shown ask to be drawn, and the
    // drawing is asked for in turn, two passes of the event loop.
    static TFORMIKForm* OpenDrawn(TKVLSHELLFORM& window, const QString& fileName)
    {
        if (!window.ReadaFile(fileName))
            return nullptr;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const auto forms = kvltest::ChildrenOf<TFORMIKForm>(window);
        return forms.size() == 1 ? forms.front() : nullptr;
    }

private slots:
    void initTestCase()
    {
        setDialogs(&script);
        QDir::setCurrent(work.path());
        QFile list(work.filePath("BENCH.LIS"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("3\r\nWater, 4186\r\nConcrete, 880\r\nSteel, 490\r\n");
        list.close();
        QFile form(work.filePath("LARGE.KVD"));
        QVERIFY(form.open(QIODevice::WriteOnly));
        form.write(LargeForm(200));
        form.close();
        QFile big(work.filePath("BIG.KVD"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(LargeForm(2000));
    }
    void cleanupTestCase() { setDialogs(nullptr); }
    // The shell goes back to the directory it started in when it closes:
    // every measurement starts in the forms' own directory.
    void init() { QDir::setCurrent(work.path()); }

    // Opening and saving 20 000 items against 2 000: both figures printed.
    // A form opens as a user opens it, through the shell's own road for a
    // file chosen in File > Open, and the opening ends when the shell's
    // window has been drawn with the form in it.
    // The two sizes take turns, round by round, so that a machine that slows
    // down for a while slows both alike; each figure is the least of its
    // rounds, the one least disturbed by whatever else the machine does. A
    // round of the big form lasts ten times longer and is less often left
    // undisturbed: ten rounds give it as fair a chance as the small one.
    void ratios()
    {
        auto window = MakeShell();
        QVERIFY(window);
        struct Times {
            double open = 1e9;
            double save = 1e9;
        };
        auto measure = [&](const QString& name, Times& best) {
            QElapsedTimer t;
            t.start();
            TFORMIKForm* form = OpenDrawn(*window, work.filePath(name));
            best.open = std::min(best.open, t.nsecsElapsed() / 1e9);
            QVERIFY(form);
            // Every list changed, so that every follower is looked up.
            for (const auto& entry : form->Items) {
                if (entry->ListCombo && entry->ListCombo->Shown)
                    entry->ListCombo->setCurrentIndex(1);
            }
            t.restart();
            QVERIFY(form->WriteDeck(work.filePath("SAVED.KVD")));
            best.save = std::min(best.save, t.nsecsElapsed() / 1e9);
            // The form was written elsewhere: closing it asks nothing.
            form->ClearModify();
            window->MdiArea()->closeAllSubWindows();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(kvltest::ChildrenOf<TFORMIKForm>(*window).isEmpty());
        };
        Times small;
        Times big;
        for (int round = 0; round < 10; ++round) {
            measure("LARGE.KVD", small);
            measure("BIG.KVD", big);
        }
        qInfo("open 2000 items: %.3f s, 20000: %.3f s, ratio %.2f", small.open, big.open,
              big.open / small.open);
        qInfo("save 2000 items: %.3f s, 20000: %.3f s, ratio %.2f", small.save, big.save,
              big.save / small.save);
        QCOMPARE(script.records().size(), 0);
    }

    // One opening each, drawn, for timing the whole program from outside.
    void openOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("2000") << "LARGE.KVD";
        QTest::newRow("20000") << "BIG.KVD";
    }
    void openOnce()
    {
        QFETCH(QString, name);
        auto window = MakeShell();
        QVERIFY(window);
        QVERIFY(OpenDrawn(*window, work.filePath(name)));
    }

    void open2000Items()
    {
        const QString name = work.filePath("LARGE.KVD");
        // The windows are kept until the measuring ends: closing them is not
        // part of opening. The pending events of the new controls are
        // handled, as the event loop does before the form is seen.
        std::vector<std::unique_ptr<TFORMIKForm>> forms;
        QBENCHMARK {
            forms.push_back(std::make_unique<TFORMIKForm>(host_));
            QVERIFY(forms.back()->ReadDeck(name));
            QCoreApplication::processEvents();
        }
        QCOMPARE(int(forms.back()->Items.size()), 2000);
        QCOMPARE(script.records().size(), 0);
        QVERIFY(!forms.back()->ReadFailed);
    }
};

QTEST_MAIN(FormBenchmark)
#include "formbench_qtest.moc"
