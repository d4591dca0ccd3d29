// The progress window driving an engine routine of the test's own: gauge,
// texts, Pause, Abort, Continue, the hidden run, an engine error, and the
// end-of-run question of the plotter.

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "runner/Backdrop.h"
#include "runner/DoneYN.h"
#include "runner/EventPump.h"
#include "runner/Gauge.h"
#include "runner/Korval.h"
#include "runner/Prog32.h"
#include "runner/logic/RunnerStartup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>

using namespace korval;

namespace {

// The test's engine: start 0, stop 3, step 1 (four steps); a hook runs at
// every step call before it answers.
QList<int> calls;
std::function<int32_t(int step)> onStep;
int stepCalls = 0;
double stopTime = 3;
int32_t finalAnswer = 0;  // the answer to the final call

void routine(int32_t* status, double* settings, double*, char*, char*, char*)
{
    calls.append(*status);
    if (*status == 0) {
        settings[0] = 0;
        settings[1] = stopTime;
        settings[2] = 1;
        *status = 0;
    } else if (*status == 1) {
        ++stepCalls;
        *status = onStep ? onStep(stepCalls) : 0;
    } else {
        *status = finalAnswer;
    }
}

QStringList iniLines(const QString& dir)
{
    QFile file(dir + QStringLiteral("/KORVAL.INI"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

class Prog32Test : public QObject {
    Q_OBJECT

private:
    QTemporaryDir progDir_;
    kvl::ScriptedDialogs dialogs_;
    std::unique_ptr<KorvalRunner> runner_;

    // A runner whose engine has answered its initialising call.
    KorvalRunner& makeRunner(bool showStatus, bool askAtEnd)
    {
        runner_ = std::make_unique<KorvalRunner>();
        KorvalRunner::RunnerSetup setup;
        setup.progDir = progDir_.path();
        setup.showStatus = showStatus;
        setup.askAtEnd = askAtEnd;
        setup.deckDir = QStringLiteral("/decks");
        setup.deckExt = QStringLiteral(".DCK");
        setup.deckPath = QStringLiteral("/decks/A.DCK");
        runner_->Prepare(setup);
        std::strcpy(runner_->EngineCalls().DeckNameBuffer(), "/decks/A.DCK");
        runner_->EngineCalls().SetRoutine(routine);
        [&] { QCOMPARE(runner_->EngineCalls().InitEngine(), 0); }();
        return *runner_;
    }

private slots:
    void initTestCase()
    {
        // These runs stop at chosen steps: a look at the messages before each.
        EventPump::setBudget(std::chrono::milliseconds(0));
    }
    void init()
    {
        calls.clear();
        onStep = nullptr;
        stepCalls = 0;
        stopTime = 3;
        QFile::remove(progDir_.filePath(QStringLiteral("KORVAL.INI")));
        dialogs_.clear();
        kvl::setDialogs(&dialogs_);
    }
    void cleanup()
    {
        runner_.reset();
        kvl::setTickSource(nullptr);
        kvl::setDialogs(nullptr);
    }

    void formShowsItsTextsAtFixedPixelSizes()
    {
        KorvalRunner& runner = makeRunner(true, true);
        TProg32 window(runner);
        QCOMPARE(window.Label1->text(), QStringLiteral("Calculations in progress.."));
        QVERIFY(window.Label1->font().bold());
        const int dpi = int(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        QCOMPARE(window.Label1->font().pointSize(), 1152 / dpi);
        QCOMPARE(window.VerNo->font().pointSize(), 672 / dpi);
        QCOMPARE(window.VerNo->text(), QStringLiteral("15.3.00"));
        QCOMPARE(window.Label2->text(), QStringLiteral("Elapsed time = "));
        // The run's own time from the first drawing, never a design text.
        QCOMPARE(window.Elapsed->text(), QStringLiteral("0 sec"));
        QCOMPARE(window.Button1->text(), QStringLiteral("Abort"));
        QCOMPARE(window.Button2->text(), QStringLiteral("Pause"));
        QCOMPARE(window.Gauge1->maximum(), 100);
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // Under a window manager: the window is as large as its content, which
    // the manager cannot resize or maximise, so that it draws no resize
    // handle over the window's bottom edge. The window offers the manager
    // neither minimising nor maximising (openbox keeps both buttons on
    // every window with a title all the same, the second one inert).
    // Motif hints: flags, functions, decorations; functions are given when
    // flags has bit 0, minimise is bit 3 and maximise bit 4.
    
    void aDialogFrameThatHoldsItsContent()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the frame is the window manager's");
        KorvalRunner& runner = makeRunner(true, false);
        QStringList actions, motif;
        QSize shown, wanted;
        onStep = [&](int step) {
            if (step != 1)
                return 0;
            TProg32* w = runner.ProgressWindow();
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(w->winId()),
                         QStringLiteral("_NET_WM_ALLOWED_ACTIONS"),
                         QStringLiteral("_MOTIF_WM_HINTS")});
            xprop.waitForFinished(5000);
            for (const QString& line :
                 QString::fromLatin1(xprop.readAllStandardOutput()).split('\n')) {
                const QStringList words =
                    line.split(QRegularExpression(QStringLiteral("[ ,=]+")), Qt::SkipEmptyParts);
                if (line.startsWith(QLatin1String("_NET_WM_ALLOWED_ACTIONS")))
                    actions = words;
                else if (line.startsWith(QLatin1String("_MOTIF_WM_HINTS")))
                    motif = words.mid(1);
            }
            shown = w->size();
            wanted = w->sizeHint();
            return 0;
        };
        runner.RunInProgressWindow();
        QVERIFY(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")));
        for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                   "_NET_WM_ACTION_MAXIMIZE_VERT"})
            QVERIFY2(!actions.contains(QLatin1String(action)), action);
        QVERIFY2(motif.size() >= 2, qPrintable(motif.join(' ')));
        const uint flags = motif[0].toUInt(nullptr, 16);
        const uint functions = motif[1].toUInt(nullptr, 16);
        QVERIFY(flags & 1);
        QCOMPARE(functions & 0x18, 0u);
        QCOMPARE(shown, wanted);
    }

    void runWaitsForContinueThenEnds()
    {
        KorvalRunner& runner = makeRunner(true, true);
        QList<int> gauge;
        QList<QString> elapsed;
        // Every reading of the clock is 1.5 seconds after the one before.
        uint32_t now = 0;
        kvl::setTickSource([&] { const uint32_t t = now; now += 1500; return t; });
        onStep = [&](int) {
            TProg32* w = runner.ProgressWindow();
            gauge.append(w->Gauge1->value());
            elapsed.append(w->Elapsed->text());
            return 0;
        };
        runner.RunInProgressWindow();
        TProg32* w = runner.ProgressWindow();
        QCOMPARE(runner.EngineCalls().NSteps, 4);
        QCOMPARE(gauge, (QList<int>{0, 49, 74, 99}));
        QCOMPARE(elapsed, (QList<QString>{"0 sec", "1 sec", "3 sec", "4 sec"}));
        QCOMPARE(w->Gauge1->value(), 100);
        QCOMPARE(w->Elapsed->text(), QStringLiteral("6 sec"));
        QCOMPARE(w->Button1->text(), QStringLiteral("Continue"));
        QCOMPARE(w->Label1->text(), QStringLiteral("Calculations completed."));
        QCOMPARE(w->windowTitle(), QStringLiteral("KORVAL: /decks/A.DCK"));
        QVERIFY(w->isVisible());
        QVERIFY(!runner.Exiting());
        // The engine has had its final call, and written its files, before
        // the window says that the run is complete.
        QCOMPARE(calls, (QList<int>{0, 1, 1, 1, 1, -1}));
        // The run waits for Continue, which has the focus now.
        QCOMPARE(w->focusWidget(), w->Button1);
        QVERIFY(w->Button1->isDefault());
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTRY_COMPARE(QApplication::focusWidget(), w->Button1);
        }

        w->move(120, 90);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(calls, (QList<int>{0, 1, 1, 1, 1, -1}));
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 0);
        QVERIFY(!w->isVisible());
        QVERIFY(!runner.EngineCalls().BuffersAllocated());
        QCOMPARE(iniLines(progDir_.path()),
                 (QStringList{"/decks", ".DCK", "120 90", "0", "-1 -1 -1 -1"}));
        QVERIFY(dialogs_.records().isEmpty());
    }

    void secondRunStandsWhereTheFirstEnded()
    {
        KorvalRunner& runner = makeRunner(true, false);
        QFile ini(progDir_.filePath(QStringLiteral("KORVAL.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("/d\r\n.DCK\r\n150 60\r\n0\r\n-1 -1 -1 -1\r\n");
        ini.close();
        KorvalRunner::RunnerSetup setup = runner.Setup();
        setup.ini = ReadKorvalIni(ini.fileName());
        runner.Prepare(setup);
        QPoint placed;
        onStep = [&](int) { placed = runner.ProgressWindow()->pos(); return 0; };
        runner.RunInProgressWindow();
        QCOMPARE(placed, QPoint(150, 60));
        QCOMPARE(runner.ExitCode(), 0);
    }

    // A place from KORVAL.INI that the screen cannot show (line 3 of
    // 100000 100000) is moved onto the screen.
    void aPlaceOffTheScreenIsKeptOnIt()
    {
        KorvalRunner& runner = makeRunner(true, false);
        QFile ini(progDir_.filePath(QStringLiteral("KORVAL.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("/d\r\n.DCK\r\n100000 100000\r\n0\r\n-1 -1 -1 -1\r\n");
        ini.close();
        KorvalRunner::RunnerSetup setup = runner.Setup();
        setup.ini = ReadKorvalIni(ini.fileName());
        runner.Prepare(setup);
        QRect placed;
        QRect framed;  // frame and title bar included, under a window manager
        onStep = [&](int) {
            placed = QRect(runner.ProgressWindow()->pos(), runner.ProgressWindow()->size());
            framed = runner.ProgressWindow()->frameGeometry();
            return 0;
        };
        runner.RunInProgressWindow();
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(room.contains(placed));
        QVERIFY(room.contains(framed));
        QCOMPARE(runner.ExitCode(), 0);
        // The file written at the end holds the place the window stood at.
        QCOMPARE(iniLines(progDir_.path()).value(2),
                 QStringLiteral("%1 %2").arg(placed.x()).arg(placed.y()));
    }

    void pauseStopsTheCallsUntilResume()
    {
        KorvalRunner& runner = makeRunner(true, false);
        int callsWhilePaused = -1;
        onStep = [&](int step) {
            if (step == 2) {
                // Pressed between two steps; Resume a while later.
                QTimer::singleShot(0, [&] {
                    QTest::mouseClick(runner.ProgressWindow()->Button2, Qt::LeftButton);
                    QCOMPARE(runner.ProgressWindow()->Button2->text(), QStringLiteral("Resume"));
                });
                QTimer::singleShot(200, [&] {
                    callsWhilePaused = int(calls.size());
                    QVERIFY(runner.ProgressWindow()->IsPaused());
                    QTest::mouseClick(runner.ProgressWindow()->Button2, Qt::LeftButton);
                });
            }
            return 0;
        };
        runner.RunInProgressWindow();
        QCOMPARE(callsWhilePaused, 3);  // 0, then steps 1 and 2
        QCOMPARE(runner.ProgressWindow()->Button2->text(), QStringLiteral("Pause"));
        // Without the question the run ends by itself.
        QCOMPARE(calls, (QList<int>{0, 1, 1, 1, 1, -1}));
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 0);
    }

    void abortEndsTheRunBetweenTwoSteps()
    {
        KorvalRunner& runner = makeRunner(true, true);
        onStep = [&](int step) {
            if (step == 2)
                QTimer::singleShot(0, [&] {
                    QTest::mouseClick(runner.ProgressWindow()->Button1, Qt::LeftButton);
                });
            return 0;
        };
        runner.RunInProgressWindow();
        QCOMPARE(calls, (QList<int>{0, 1, 1, -1}));
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 0);
        QCOMPARE(iniLines(progDir_.path()).size(), 5);
    }

    // With the messages looked at on their time budget, not before every
    // step, Abort still ends the run within a tenth of a second.
    void abortIsAnsweredWithinTheBudget()
    {
        EventPump::setBudget(EventPump::DefaultBudget);
        stopTime = 1e6;
        KorvalRunner& runner = makeRunner(true, true);
        QElapsedTimer clock;
        qint64 pressedAfter = -1;
        onStep = [&](int step) {
            if (step == 2)
                QTimer::singleShot(0, [&] {
                    pressedAfter = clock.elapsed();
                    QTest::mouseClick(runner.ProgressWindow()->Button1, Qt::LeftButton);
                });
            // A step of 20 microseconds: the whole run would take 20 s.
            QElapsedTimer busy;
            busy.start();
            while (busy.nsecsElapsed() < 20000) {
            }
            if (step == 2)
                clock.start();
            return 0;
        };
        runner.RunInProgressWindow();
        EventPump::setBudget(std::chrono::milliseconds(0));
        QVERIFY(runner.Exiting());
        QCOMPARE(calls.last(), -1);
        QVERIFY(pressedAfter >= 0);
        QVERIFY2(pressedAfter < 100, qPrintable(QString::number(pressedAfter)));
        QVERIFY(stepCalls < 1000000);
    }

    // The gauge takes every value at once but draws at its own pace: a burst
    // of values costs one picture, and the last value is drawn in the end.
    void gaugeDrawsItsLastValueAtItsOwnPace()
    {
        TGauge gauge;
        gauge.resize(200, 24);
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        QTest::qWait(TGauge::RefreshInterval + 20);
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        gauge.installEventFilter(&counter);
        QElapsedTimer burst;
        burst.start();
        for (int v = 1; v <= 75; ++v) {
            gauge.setValue(v);
            QCOMPARE(gauge.value(), v);
            QCoreApplication::processEvents();
        }
        // A slow machine may see a refresh or two fall due within the burst.
        const qint64 due = 1 + burst.elapsed() / TGauge::RefreshInterval;
        gauge.setValue(101);  // beyond the range: ignored
        QCOMPARE(gauge.value(), 75);
        QVERIFY2(counter.paints <= due, qPrintable(QString::number(counter.paints)));
        QTRY_VERIFY(counter.paints >= 2);
        const QImage picture = gauge.grab().toImage();
        const int y = picture.height() / 4;
        QCOMPARE(picture.pixelColor(int(picture.width() * 0.70), y), QColor(Qt::red));
        QVERIFY(picture.pixelColor(int(picture.width() * 0.80), y) != QColor(Qt::red));
    }


    void withoutStatusTheWindowStaysHiddenAndTheRunEnds()
    {
        KorvalRunner& runner = makeRunner(false, true);
        QList<bool> visible;
        onStep = [&](int) { visible.append(runner.ProgressWindow()->isVisible()); return 0; };
        runner.RunInProgressWindow();
        QCOMPARE(visible, (QList<bool>{false, false, false, false}));
        QCOMPARE(calls.last(), -1);
        QCOMPARE(runner.ExitCode(), 0);
    }

    void engineErrorEndsWithItsBoxAndNoFinalCall()
    {
        KorvalRunner& runner = makeRunner(true, false);
        onStep = [](int step) { return step == 3 ? 1002 : 0; };
        runner.RunInProgressWindow();
        QCOMPARE(calls, (QList<int>{0, 1, 1, 1}));
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 1);
        QCOMPARE(dialogs_.records().size(), 1);
        const auto& box = dialogs_.records().first();
        QCOMPARE(box.caption, QStringLiteral("KORVAL ERRORS"));
        QCOMPARE(box.text, QStringLiteral("2 errors were found in the deck.\r"
                                          "Check the listing file for more information!"));
        QCOMPARE(box.buttons, QStringLiteral("OK"));
        QVERIFY(iniLines(progDir_.path()).isEmpty());
    }

    // An engine that cannot write its outputs answers its final call with an
    // error: the run ends with that error's box and code 1, and the window
    // never says that the calculations are completed.
    void outputsThatCannotBeWrittenAreTheRunsError()
    {
        for (const bool askAtEnd : {true, false}) {
            dialogs_.clear();
            calls.clear();
            KorvalRunner& runner = makeRunner(true, askAtEnd);
            finalAnswer = 5;
            QStringList headlines;
            dialogs_.answerWith([&](const kvl::ScriptedDialogs::Record&, QDialog*) {
                headlines.append(runner.ProgressWindow()->Label1->text());
                return QStringLiteral("OK");
            });
            runner.RunInProgressWindow();
            finalAnswer = 0;
            QCOMPARE(calls, (QList<int>{0, 1, 1, 1, 1, -1}));
            QVERIFY(runner.Exiting());
            QCOMPARE(runner.ExitCode(), 1);
            QCOMPARE(dialogs_.records().size(), 1);
            QCOMPARE(dialogs_.records().first().caption, QStringLiteral("KORVAL ERROR # 5"));
            QCOMPARE(headlines, QStringList{QStringLiteral("Calculations in progress..")});
            QVERIFY(iniLines(progDir_.path()).isEmpty());
        }
    }

    void endOfRunQuestion()
    {
        TDoneYN question;
        question.setWindowTitle(QStringLiteral("KORVAL"));
        QCOMPARE(question.Label1->text(),
                 QStringLiteral("Calculations completed!  Exit Online Plotter?"));
        QVERIFY(question.Label1->font().bold());
        QCOMPARE(question.VerNo->text(), QStringLiteral("15.3.00"));
        QVERIFY(!(question.windowFlags() & Qt::WindowCloseButtonHint));
        QTimer::singleShot(0, question.BitBtn1, &QPushButton::click);
        QCOMPARE(question.exec(), int(QDialog::Accepted));
        QTimer::singleShot(0, question.BitBtn2, &QPushButton::click);
        QCOMPARE(question.exec(), int(QDialog::Rejected));
    }

    void backdropCoversTheScreen()
    {
        TForm1 backdrop;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(backdrop.windowTitle(), QStringLiteral("KORVAL"));
        QCOMPARE(backdrop.geometry(), QRect(0, 0, screen.width(), screen.height() - 40));
    }

    // Last: ending the message loop leaves this thread's later loops ended too.
    void continueEndsTheMessageLoopThatServesTheWindow()
    {
        KorvalRunner& runner = makeRunner(true, true);
        runner.RunInProgressWindow();
        QVERIFY(!runner.Exiting());
        QTimer::singleShot(0, runner.ProgressWindow()->Button1, &QPushButton::click);
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, [&] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(calls.last(), -1);
        QCOMPARE(runner.ExitCode(), 0);
    }
};

QTEST_MAIN(Prog32Test)
#include "prog32_qtest.moc"
