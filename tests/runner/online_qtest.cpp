// The online plotter driven through whole runs of an engine routine of the
// test's own: pages as tabs, frames and their page files, stop and resume,
// the pause time, browsing, legends, the cursor line, the questions at frame
// ends and at the end, and the .PTI file.

#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "runner/EventPump.h"
#include "runner/Korval.h"
#include "runner/OnlineWindow.h"
#include "runner/ZoomWindow.h"
#include "platform/DynamicLibrary.h"
#include "platform/qt/ScriptedDialogs.h"
#include "runner/logic/JpegFile.h"
#include "runner/logic/OnlineDraw.h"
#include "runner/logic/OnlinePlot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <functional>

using namespace korval;

namespace {

// Start 0, stop 12, step 1 (13 steps) in 3 frames of 4 points. Page 1 has
// two left curves (0..1000) and one right curve (0..10000), page 2 one left
// curve. Curve at value index i reads 100 i + the number of step calls.
QList<int> calls;
std::function<void(int step)> onStep;
int stepCalls = 0;
double askAtFrames = 0;

void fillValues(double* values)
{
    for (int i : {0, 1, 2, 20})
        values[i] = 100.0 * i + stepCalls;
}

void routine(int32_t* status, double* settings, double* values, char* labels, char* titles,
             char*)
{
    calls.append(*status);
    if (*status == 0) {
        settings[0] = 0;
        settings[1] = 12;
        settings[2] = 1;
        settings[5] = 2;
        settings[6] = 1;
        settings[7] = 0;
        settings[8] = 1000;
        settings[9] = 0;
        settings[10] = 10000;
        settings[25] = 1;
        settings[27] = 0;
        settings[28] = 5000;
        settings[14] = 3;
        settings[15] = 4;
        settings[16] = askAtFrames;
        settings[18] = 0;
        std::memset(labels, ' ', 2000);
        std::memset(titles, ' ', 750);
        std::memcpy(labels, "ALPHA", 5);
        std::memcpy(labels + 16, "BETA", 4);
        std::memcpy(labels + 32, "GAMMA", 5);
        std::memcpy(labels + 16 * 20, "DELTA", 5);
        std::memcpy(titles + 100, "First", 5);
        std::memcpy(titles + 250, "Second", 6);
        fillValues(values);
    } else if (*status == 1) {
        ++stepCalls;
        fillValues(values);
        if (onStep)
            onStep(stepCalls);
    }
    *status = 0;
}

int stepsCalled()
{
    return int(calls.count(1));
}

}  // namespace

class OnlineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString oldCwd_;
    kvl::ScriptedDialogs dialogs_;
    std::unique_ptr<KorvalRunner> runner_;

    KorvalRunner& makeRunner(bool askAtEnd)
    {
        runner_ = std::make_unique<KorvalRunner>();
        KorvalRunner::RunnerSetup setup;
        setup.progDir = dir_.path();
        setup.askAtEnd = askAtEnd;
        setup.deckDir = dir_.path();
        setup.deckExt = QStringLiteral(".DCK");
        setup.deckPath = dir_.filePath(QStringLiteral("A.DCK"));
        runner_->Prepare(setup);
        std::strcpy(runner_->EngineCalls().DeckNameBuffer(), runner_->Deck().toLatin1().constData());
        runner_->EngineCalls().SetRoutine(routine);
        [&] {
            QCOMPARE(runner_->EngineCalls().InitEngine(), 0);
            QVERIFY(runner_->EngineCalls().OnlinePlot);
        }();
        return *runner_;
    }
    TOnlineWindow* window() { return runner_->OnlineWindow(); }
    // Runs the plotter with KORVAL.INI holding ini; the window's place and
    // size at the run's first step. The runner stays in runner_.
    QRect runPlacedByIni(const QByteArray& ini)
    {
        QFile file(dir_.filePath("KORVAL.INI"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(ini);
        file.close();
        stepCalls = 0;
        KorvalRunner& runner = makeRunner(false);
        KorvalRunner::RunnerSetup setup = runner.Setup();
        setup.ini = ReadKorvalIni(file.fileName());
        runner.Prepare(setup);
        QRect placed;
        onStep = [&](int step) {
            if (step == 1) {
                placed = QRect(window()->pos(), window()->size());
                framed_ = window()->frameGeometry();
            }
        };
        runner.RunInOnlineWindow();
        onStep = nullptr;
        return placed;
    }
    QRect framed_;  // the window's frame at the first step of runPlacedByIni
    QString page(int frame) { return dir_.filePath(PageFileName(frame, 0)); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto& r : dialogs_.records())
            out.append(r.kind + '|' + r.caption + '|' + r.text + '|' + r.buttons + '|'
                       + r.answer);
        return out;
    }
    // Stops the run from the window's message processing after step n.
    void stopAfterStep(int n, const std::function<void()>& how)
    {
        onStep = [n, how](int step) {
            if (step == n)
                QTimer::singleShot(0, how);
        };
    }

private slots:
    void initTestCase()
    {
        // These runs stop at chosen steps: a look at the messages before each.
        EventPump::setBudget(std::chrono::milliseconds(0));
        oldCwd_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(oldCwd_); }
    void init()
    {
        calls.clear();
        onStep = nullptr;
        stepCalls = 0;
        askAtFrames = 0;
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.filePath(f));
        dialogs_.clear();
        kvl::setDialogs(&dialogs_);
    }
    void cleanup()
    {
        runner_.reset();
        kvl::setDialogs(nullptr);
    }

    void wholeRunShowsPagesAndEndsOnYes()
    {
        KorvalRunner& runner = makeRunner(true);
        QFile::remove(dir_.filePath("A.PTI"));
        // Left over from an earlier run: deleted at the start.
        QVERIFY(QFile(page(2)).open(QIODevice::WriteOnly));
        int tabs = 0;
        QStringList tabTexts;
        bool page2Gone = false;
        onStep = [&](int step) {
            if (step == 1) {
                TOnlineWindow* w = window();
                tabs = w->TabControl1->count();
                for (int i = 0; i < tabs; ++i)
                    tabTexts.append(w->TabControl1->tabText(i));
                page2Gone = !QFile::exists(page(2));
            }
        };
        dialogs_.answer(QStringLiteral("OK"));  // Yes to the end question
        runner.RunInOnlineWindow();
        QCOMPARE(tabs, 2);
        QCOMPARE(tabTexts, (QStringList{"First", "Second"}));
        QVERIFY(page2Gone);
        TOnlineWindow* w = window();
        QCOMPARE(w->windowTitle(), QStringLiteral("KORVAL: ") + runner.Deck());
        QCOMPARE(w->Exit1->text(), QStringLiteral("Exit Online Plotter"));
        QCOMPARE(w->Model.FrameCount, 3);
        QCOMPARE(w->Model.FramePoints, 4);
        QCOMPARE(w->Model.ViewFrame, 3);
        QCOMPARE(double(runner.EngineCalls().SimTime), 12.0);
        QCOMPARE(stepsCalled(), 13);
        QCOMPARE(calls.last(), -1);
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 0);
        // Only the end question was asked, captioned with the deck.
        QCOMPARE(messages(),
                 (QStringList{"modal|KORVAL: " + runner.Deck()
                              + "|Calculations completed!  Exit Online Plotter?|OK,Cancel|OK"}));
        // The frames' page files exist until the runner ends.
        QVERIFY(QFile::exists(page(1)) && QFile::exists(page(3)));
        QCOMPARE(QFile(page(1)).size(), qint64(4 + 4 * 6 * 8));
        runner_.reset();
        QVERIFY(!QFile::exists(page(1)) && !QFile::exists(page(3)));
        QFile pti(dir_.filePath("A.PTI"));
        QVERIFY(pti.open(QIODevice::ReadOnly));
        QCOMPARE(pti.readLine(), QByteArray("5 10 1 0 0 0 0 0 0 0 0 0 \r\n"));
    }

    // A run passes frames faster than the screen shows pictures: a frame
    // passed between two pictures only gets its page file, and what stands
    // at the end is the picture that a whole repaint gives.
    void framesPassedBetweenTwoPicturesOnlyGetTheirPageFiles()
    {
        // What stands at the end and in every frame browsed, by the rate of
        // pictures; 1e6 draws every frame as soon as it begins.
        QList<QList<QImage>> pictures;
        for (const double rate : {0.0, 30.0, 1e6}) {
            init();
            TOnlineWindow::SetPicturesPerSecond(rate);
            KorvalRunner& runner = makeRunner(true);
            QImage atStart, inFrame3;
            bool pagesWritten = false;
            onStep = [&](int step) {
                if (step == 1)
                    atStart = window()->PlotArea->image.copy();
                if (step == 10) {
                    inFrame3 = window()->PlotArea->image.copy();
                    pagesWritten = QFile::exists(page(1)) && QFile::exists(page(2));
                }
            };
            dialogs_.answer(QStringLiteral("Cancel"));  // No: keep the plotter
            runner.RunInOnlineWindow();
            TOnlineWindow::SetPicturesPerSecond(30);
            TOnlineWindow* w = window();
            QVERIFY(pagesWritten);
            if (rate == 0)
                QVERIFY2(inFrame3 == atStart, "a frame change drew a picture");
            const QImage atEnd = w->PlotArea->image.copy();
            QVERIFY(atEnd != atStart);
            w->RepaintPlot();
            QVERIFY2(w->PlotArea->image == atEnd, qPrintable(QString::number(rate)));
            pictures.append({atEnd});
            // Each frame browsed shows what a whole repaint of it gives.
            for (int frame : {2, 1}) {
                w->LeftArrowB->click();
                QCOMPARE(w->Model.ViewFrame, frame);
                const QImage browsed = w->PlotArea->image.copy();
                w->RepaintPlot();
                QVERIFY(w->PlotArea->image == browsed);
                pictures.last().append(browsed);
            }
            w->Exit1->trigger();
            QCOMPARE(runner.ExitCode(), 0);
            runner_.reset();
        }
        // Pixel for pixel the same, however few pictures the run drew.
        QCOMPARE(pictures.size(), 3);
        QVERIFY(pictures[0] == pictures[2]);
        QVERIFY(pictures[1] == pictures[2]);
    }

    // A full disk: the page files cannot be written, nor the plot settings
    // at the end. One box for the run names the first file and the system's
    // reason; the engine has its final call and the run ends with code 1.
    void pageFilesOnAFullDiskEndTheRunWithOneBox()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        KorvalRunner& runner = makeRunner(false);
        onStep = [&](int step) {
            // After the start, which deletes old page files: every page file
            // of the run lands on a full disk.
            if (step == 1) {
                for (int frame = 1; frame <= 3; ++frame)
                    QVERIFY(QFile::link(QStringLiteral("/dev/full"), page(frame)));
                QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir_.filePath("A.PTI")));
            }
        };
        runner.RunInOnlineWindow();
        QCOMPARE(stepsCalled(), 4);
        QCOMPARE(calls.last(), -1);
        QCOMPARE(int(calls.count(-1)), 1);
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 1);
        const QStringList told = messages();
        QFile::remove(dir_.filePath("A.PTI"));
        QCOMPARE(told, (QStringList{"message|Error|Could not write " + page(1)
                                    + ": No space left on device|OK|OK"}));
        QVERIFY(!QFile::exists(dir_.filePath("KORVAL.INI")));
    }

    void frameEndQuestionStopsAndResumeGoesOn()
    {
        askAtFrames = 1;
        KorvalRunner& runner = makeRunner(true);
        dialogs_.answer(QStringLiteral("No"));
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        // Frame 1 is full after step 4; the run stopped there, its page written.
        QCOMPARE(stepsCalled(), 4);
        QVERIFY(runner.EngineCalls().Stopped);
        QVERIFY(!runner.Exiting());
        w->ControlClick();
        QVERIFY(w->Start1->isEnabled());
        QVERIFY(!w->Stop1->isEnabled());
        QCOMPARE(QFile(page(1)).size(), qint64(4 + 4 * 6 * 8));
        QCOMPARE(messages(), (QStringList{"message|KORVAL|Continue calculations?|Yes,No|No"}));

        // Resume: the step after the frame end goes into the full frame's
        // extra place and is carried into frame 2.
        dialogs_.clear();
        dialogs_.answer(QStringLiteral("Yes"));        // end of frame 2
        dialogs_.answer(QStringLiteral("Cancel"));     // No: keep the plotter
        w->Start1->trigger();
        QCOMPARE(stepsCalled(), 13);
        QCOMPARE(messages().size(), 2);
        QVERIFY(messages()[0].startsWith("message|KORVAL|Continue calculations?"));
        QVERIFY(messages()[1].startsWith("modal|KORVAL: "));
        QVERIFY(runner.EngineCalls().Finished);
        QVERIFY(!runner.Exiting());
        w->ControlClick();
        QVERIFY(!w->Start1->isEnabled());
        QVERIFY(!w->Stop1->isEnabled());
        // Every point stands at its own time: step k, whose value is k, at
        // hour k. Frame 2 starts with the last point of frame 1 (step 4).
        for (int frame : {3, 2}) {
            if (frame == 2)
                w->LeftArrowB->click();
            QCOMPARE(w->Model.ViewFrame, frame);
            for (int j = 1; j <= std::min(w->Model.PointIdx, w->Model.FramePoints + 1); ++j)
                QCOMPARE(w->Model.Pages[1][1].Data[1][j], PointTime(w->Model, 1.0L, j));
        }
        QCOMPARE(w->Model.Pages[1][1].Data[1][1], 4.0);

        w->Exit1->trigger();
        QCOMPARE(calls.last(), -1);
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 0);
    }

    void stopBrowseAndResumeContinuesWhereItStopped()
    {
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(10, [&] { window()->Stop1->trigger(); });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        QCOMPARE(stepsCalled(), 10);
        QCOMPARE(w->Model.RunFrame, 3);
        const int pointIdx = w->Model.PointIdx;
        QCOMPARE(pointIdx, 3);  // frame 3: its start, steps 9 and 10
        w->LeftArrowB->click();
        w->LeftArrowB->click();
        QCOMPARE(w->Model.ViewFrame, 1);
        QCOMPARE(w->Model.PointIdx, 5);
        QCOMPARE(w->Model.Pages[1][1].Data[1][5], 4.0);
        QVERIFY(!w->LeftArrowB->isEnabled());
        w->RightArrowB->click();
        QCOMPARE(w->Model.ViewFrame, 2);
        QCOMPARE(w->Model.Pages[2][1].Data[1][1], 2000.0 + 4);

        onStep = nullptr;
        w->Start1->trigger();
        // Frame 3 came back whole and went on: no point lost or repeated.
        QCOMPARE(stepsCalled(), 13);
        QVERIFY(runner.Exiting());
        // Frame 3 starts at step 8; the last step takes its extra place.
        QCOMPARE(w->Model.PointIdx, 6);
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(w->Model.Pages[1][2].Data[1][k], 200.0 + 7 + k);
    }

    void arrowsWhileRunningStopWithoutMoving()
    {
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(6, [&] { window()->RightArrowB->click(); });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        QCOMPARE(stepsCalled(), 6);
        QVERIFY(runner.EngineCalls().Stopped);
        QCOMPARE(w->Model.ViewFrame, 2);
        QVERIFY(QFile::exists(page(2)));

        // About while stopped shows the box; while running it stops instead.
        w->About1->trigger();
        QCOMPARE(messages(), (QStringList{"modal|About|KORVAL\nVersion 15.3.00|OK,Cancel|OK"}));
        stopAfterStep(8, [&] { window()->About1->trigger(); });
        w->Start1->trigger();
        QCOMPARE(stepsCalled(), 8);
        QCOMPARE(messages().size(), 1);
    }

    void pauseTimeFromTheSettingsFileAndThePauseCommand()
    {
        // White background, the second page, thick lines, BETA hidden, pause 5.
        QFile pti(dir_.filePath("A.PTI"));
        QVERIFY(pti.open(QIODevice::WriteOnly));
        pti.write("5 10 0 1 1 0 0 0 0 0 0 0 \r\n1 0 1 1 1 1 1 1 1 1 \r\n");
        for (int i = 0; i < 9; ++i)
            pti.write("1 1 1 1 1 1 1 1 1 1 \r\n");
        pti.write(" 5.00000000000000E+0000 \r\n");
        pti.close();
        KorvalRunner& runner = makeRunner(false);
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        QCOMPARE(stepsCalled(), 5);
        QCOMPARE(double(runner.EngineCalls().SimTime), 5.0);
        QVERIFY(w->Session.PauseReached);
        QVERIFY(w->White1->isChecked() && !w->Black1->isChecked());
        QVERIFY(w->ThickLines1->isChecked());
        QCOMPARE(w->Model.CurPage, 2);
        QCOMPARE(w->TabControl1->currentIndex(), 1);
        QVERIFY(!w->Model.Pages[1][1].Visible[2]);
        // The stop wrote the page with the pausing step in it.
        PlotModel copy = w->Model;
        copy.PointIdx = 1;
        QFile f(page(2));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(ReadPageBytes(f.readAll(), copy, nullptr));
        QCOMPARE(copy.PointIdx, 2);
        QCOMPARE(copy.Pages[1][1].Data[1][2], 5.0);

        // The default text is the pause time; a later time stops again.
        dialogs_.answer(QStringLiteral("9"));
        w->Stopat1->trigger();
        QCOMPARE(dialogs_.records().last().kind, QStringLiteral("input"));
        QCOMPARE(dialogs_.records().last().caption, QStringLiteral("Enter Pause Time"));
        QCOMPARE(dialogs_.records().last().text, QStringLiteral("Pause simulation at time = "));
        QCOMPARE(w->Model.PauseAt, 9.0);
        QVERIFY(!w->Session.PauseReached);
        w->Start1->trigger();
        QCOMPARE(stepsCalled(), 9);
        // Not a number: nothing changes; Cancel keeps the default text.
        dialogs_.answer(QStringLiteral("soon"));
        w->Stopat1->trigger();
        QCOMPARE(w->Model.PauseAt, 9.0);
        dialogs_.answer(QStringLiteral("Cancel"));
        w->Stopat1->trigger();
        QCOMPARE(w->Model.PauseAt, 9.0);
        // Nor is a time that is no finite number: the .PTI could not hold it.
        for (const char* text : {"inf", "nan", "-inf", "infinity", "1e999"}) {
            dialogs_.answer(QString::fromLatin1(text));
            w->Stopat1->trigger();
            QCOMPARE(w->Model.PauseAt, 9.0);
        }
        QVERIFY(w->Session.PauseReached);
        w->Start1->trigger();
        QCOMPARE(stepsCalled(), 13);
        runner_.reset();
        QVERIFY(pti.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = pti.readAll().split('\n');
        QCOMPARE(lines[0], QByteArray("5 10 0 1 1 0 0 0 0 0 0 0 \r"));
        QCOMPARE(lines[1], QByteArray("1 0 1 1 1 1 1 1 1 1 \r"));
        QCOMPARE(lines[11], QByteArray(" 9.00000000000000E+0000 \r"));
    }

    void mouseHidesCurvesStopsResumesAndShowsTheCursorLine()
    {
        KorvalRunner& runner = makeRunner(false);
        // A right click in the plot while running stops the run.
        stopAfterStep(3, [&] {
            TOnlineWindow* w = window();
            const PlotBox& r = w->View.PlotRect;
            QTest::mouseClick(w->PlotArea, Qt::RightButton, {}, QPoint(r.left + 50, r.top + 50));
        });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        QCOMPARE(stepsCalled(), 3);
        QVERIFY(runner.EngineCalls().Stopped);

        const QRect legend = w->Model.Pages[1][2].LegendRects[1];
        QVERIFY(!legend.isEmpty());
        QTest::mouseClick(w->PlotArea, Qt::LeftButton, {}, legend.center());
        QVERIFY(!w->Model.Pages[1][2].Visible[1]);
        QTest::mouseClick(w->PlotArea, Qt::LeftButton, {}, legend.center());
        QVERIFY(w->Model.Pages[1][2].Visible[1]);

        // Shift held over the plot: the cursor line; without Shift it goes.
        const PlotBox& r = w->View.PlotRect;
        w->PlotMouseMove(QPoint(r.left + 5, r.top + 20), Qt::ShiftModifier);
        QVERIFY(w->CursorShown);
        QCOMPARE(w->PlotArea->cursorX, r.left + 5);
        QCOMPARE(w->View.ValuePoint, 2);
        // No button acts while the line is shown.
        QTest::mouseClick(w->PlotArea, Qt::LeftButton, {}, legend.center());
        QVERIFY(w->Model.Pages[1][2].Visible[1]);
        w->PlotMouseMove(QPoint(r.left + 5, r.top + 20), Qt::NoModifier);
        QVERIFY(!w->CursorShown);
        QCOMPARE(w->PlotArea->cursorX, -1);

        // An axis zone is not a place to resume from.
        w->PlotMouseMove(QPoint(r.left - 10, r.top), Qt::NoModifier);
        QCOMPARE(w->AxisZoneHit, 1);
        QTest::mouseClick(w->PlotArea, Qt::RightButton, {}, QPoint(r.left - 10, r.top));
        QCOMPARE(stepsCalled(), 3);

        // A right click in the plot while stopped resumes to the end.
        w->PlotMouseMove(QPoint(r.left + 50, r.top + 50), Qt::NoModifier);
        onStep = nullptr;
        QTest::mouseClick(w->PlotArea, Qt::RightButton, {}, QPoint(r.left + 50, r.top + 50));
        QCOMPARE(stepsCalled(), 13);
        QVERIFY(runner.Exiting());
    }

    void rubberBandOpensTheZoomWindow()
    {
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(7, [&] { window()->Stop1->trigger(); });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        QCOMPARE(w->Model.ViewFrame, 2);
        QCOMPARE(w->Model.PointIdx, 4);  // frame 2: its start and steps 5 to 7
        const PlotBox r = w->View.PlotRect;
        const int quarter = w->View.PlotWidth / 4;
        auto drag = [&](QPoint from, QPoint to) {
            w->PlotMouseMove(from, Qt::NoModifier);
            QTest::mousePress(w->PlotArea, Qt::LeftButton, {}, from);
            w->PlotMouseMove(to, Qt::NoModifier);
            QCOMPARE(w->PlotArea->band, QRect(from, to).normalized());
            QTest::mouseRelease(w->PlotArea, Qt::LeftButton, {}, to);
            QVERIFY(w->PlotArea->band.isNull());
        };
        // 8 pixels wide: nothing at all.
        drag(QPoint(r.left + 1, r.top + 5), QPoint(r.left + 9, r.bottom - 5));
        QVERIFY(!w->ZoomWindow->isVisible());
        QVERIFY(dialogs_.records().isEmpty());
        // Points 2 to 4 only: too few.
        drag(QPoint(r.left + 1, r.top + 5), QPoint(r.right - 5, r.bottom - 5));
        QCOMPARE(messages(), (QStringList{"message|Information|Can't zoom, Please choose a "
                                          "larger area!|OK|OK"}));
        QVERIFY(!w->ZoomWindow->isVisible());
        // From the frame's start to its fourth point, the upper half.
        const int half = w->View.PlotHeight / 2;
        drag(QPoint(r.left, r.top), QPoint(r.left + 3 * quarter + 2, r.bottom - half));
        QVERIFY(w->ZoomWindow->isVisible());
        QCOMPARE(w->ZoomWindow->windowTitle(), QStringLiteral("KORVAL: ") + runner.Deck());
        QCOMPARE(w->Model.ZoomFirstPoint, 1);
        QCOMPARE(w->Model.ZoomLastPoint, 4);
        QCOMPARE(w->Model.ZoomTimeMin, 4.0);
        QCOMPARE(w->Model.ZoomTimeMax,
                 4.0 + 4.0 / w->View.PlotWidth * (w->View.PointX[4] - r.left));
        QCOMPARE(w->Model.Pages[1][1].ZoomMin, 1000.0 * half / w->View.PlotHeight);
        QCOMPARE(w->Model.Pages[1][1].ZoomMax, 1000.0);
        QCOMPARE(double(w->ZoomWindow->ZoomStep), 1.0);

        // The zoom window's time zone opens the Scale Axis dialog for its
        // time range; closing the window only hides it.
        w->ZoomWindow->grab();
        const PlotBox z = w->ZoomWindow->ZoomRect;
        QCOMPARE(z.left, 130);
        dialogs_.clear();
        dialogs_.answerWith([](const kvl::ScriptedDialogs::Record&, QDialog* d) {
            auto* dlg = static_cast<TScaleAxisDlg*>(d);
            dlg->MinEdit->setText(QStringLiteral("5"));
            dlg->MaxEdit->setText(QStringLiteral("6"));
            dlg->DivEdit->setValue(2);
            dlg->OKBtn->click();
            return QString();
        });
        w->ZoomWindow->FormMouseDown(QPoint(z.left + 10, z.bottom + 10));
        QCOMPARE(dialogs_.records().value(0).caption, QStringLiteral("Scale Axis"));
        QCOMPARE(w->Model.ZoomTimeMin, 5.0);
        QCOMPARE(w->Model.ZoomTimeMax, 6.0);
        QCOMPARE(w->Model.PageInfo[1].ZoomDivisions, 2);
        w->ZoomWindow->close();
        QVERIFY(!w->ZoomWindow->isVisible());
    }

    void scaleAxisAndTimeFrameDialogs()
    {
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(7, [&] { window()->Stop1->trigger(); });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        const PlotBox r = w->View.PlotRect;
        QStringList shown;
        // A bad minimum beeps and keeps the dialog open; then good values.
        dialogs_.answerWith([&](const kvl::ScriptedDialogs::Record&, QDialog* d) {
            auto* dlg = static_cast<TScaleAxisDlg*>(d);
            shown << dlg->MinEdit->text() << dlg->MaxEdit->text()
                  << QString::number(dlg->DivEdit->value());
            dlg->MinEdit->setText(QStringLiteral("abc"));
            dlg->MaxEdit->setText(QStringLiteral("500"));
            dlg->OKBtn->click();
            shown << QString::number(dlg->result()) << dlg->MinEdit->selectedText();
            dlg->MinEdit->setText(QStringLiteral("100"));
            dlg->DivEdit->setValue(10);
            dlg->OKBtn->click();
            return QString();
        });
        w->PlotMouseMove(QPoint(r.left - 10, r.top + 10), Qt::NoModifier);
        QTest::mouseClick(w->PlotArea, Qt::LeftButton, {}, QPoint(r.left - 10, r.top + 10));
        QCOMPARE(shown, (QStringList{"0.00", "1000", "5", "0", "abc"}));
        QCOMPARE(dialogs_.beeps(), 1);
        const TAxisRec& left = w->Model.Pages[1][1];
        QCOMPARE(left.Min, 100.0);
        QCOMPARE(left.Max, 500.0);
        QCOMPARE(left.Divisions, 10);
        // The right button on an axis zone: Cancel changes nothing.
        dialogs_.answer(QStringLiteral("Cancel"));
        w->PlotMouseMove(QPoint(r.right + 10, r.top + 10), Qt::NoModifier);
        QTest::mouseClick(w->PlotArea, Qt::RightButton, {}, QPoint(r.right + 10, r.top + 10));
        QCOMPARE(dialogs_.records().size(), 2);
        QCOMPARE(w->Model.Pages[1][2].Max, 10000.0);
        QCOMPARE(stepsCalled(), 7);

        // The right button on a frame arrow lists the frames reached.
        QStringList frames;
        dialogs_.answerWith([&](const kvl::ScriptedDialogs::Record& rec, QDialog* d) {
            auto* dlg = static_cast<TSelTimeDlg*>(d);
            frames << rec.caption;
            for (int i = 0; i < dlg->ListBox1->count(); ++i)
                frames << dlg->ListBox1->item(i)->text();
            frames << QString::number(dlg->ListBox1->currentRow());
            return QStringLiteral("OK");
        });
        QTest::mouseClick(w->RightArrowB, Qt::RightButton);
        QCOMPARE(frames, (QStringList{"Select time frame", "Time: 0.0 to 4.0",
                                      "Time: 4.0 to 8.0", "0"}));
        QCOMPARE(w->Model.ViewFrame, 1);
        QCOMPARE(w->Model.PointIdx, 5);
        QVERIFY(!w->LeftArrowB->isEnabled());
    }

    // The Select Time Frame dialog is as large as its content: the caption
    // whole, every line whole, and up to twenty lines at once.
    void timeFrameDialogHoldsItsContent()
    {
        for (const int frames : {12, 139}) {
            PlotModel model;
            model.FrameCount = model.RunFrame = frames;
            model.PageInfo[1].TimeMin = 0;
            model.PageInfo[1].TimeMax = 8760000;
            TSelTimeDlg dialog;
            dialog.FormActivate(model);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.ListBox1->count(), frames);
            QVERIFY(!dialog.ListBox1->horizontalScrollBar()->isVisible());
            QCOMPARE(dialog.ListBox1->verticalScrollBar()->isVisible(), frames > 20);
            const QRect last = dialog.ListBox1->visualItemRect(
                dialog.ListBox1->item(std::min(frames, 20) - 1));
            QVERIFY(dialog.ListBox1->viewport()->rect().contains(last));
            QFont caption = dialog.font();
            caption.setBold(true);
            QVERIFY(dialog.width()
                    > QFontMetrics(caption).horizontalAdvance(dialog.windowTitle()) + 60);
        }
    }

    // A span beyond the largest number would label the axis "inf" and "nan":
    // refused like a box without a number; the dialog stays open.
    void scaleAxisRefusesASpanBeyondTheLargestNumber()
    {
        struct Case {
            const char* min;
            const char* max;
            bool taken;
        } const cases[] = {
            {"-1e308", "1e308", false},
            {"0", "1.7e308", true},
            {"-1e307", "1e307", true},
            {"1e308", "-1e308", false},
        };
        for (const Case& c : cases) {
            dialogs_.clear();
            TScaleAxisDlg dialog;
            dialog.MinEdit->setText(QString::fromLatin1(c.min));
            dialog.MaxEdit->setText(QString::fromLatin1(c.max));
            dialog.OKBtnClick();
            QCOMPARE(dialog.result() == QDialog::Accepted, c.taken);
            QCOMPARE(dialogs_.beeps(), c.taken ? 0 : 1);
            if (!c.taken)
                QCOMPARE(dialog.MaxEdit->selectedText(), QString::fromLatin1(c.max));
        }
    }

    void picturesOnTheClipboardAndInJpegFiles()
    {
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(3, [&] { window()->Stop1->trigger(); });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        const PlotBox r = w->View.PlotRect;
        const QPoint outside(2, 2);
        const QPoint inPlot(r.left + 50, r.top + 5);
        const QColor screenBack = w->PlotArea->image.pixelColor(outside);
        QVERIFY(screenBack != QColor(Qt::white));

        w->Copy1->trigger();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), w->PlotArea->size());
        QCOMPARE(copied.pixelColor(outside), QColor(Qt::white));
        QCOMPARE(copied.pixelColor(inPlot), QColor(Qt::black));
        // The window keeps its own colours.
        QCOMPARE(w->View.LabelBackColor, screenBack);
        QCOMPARE(w->PlotArea->image.pixelColor(outside), screenBack);

        // Cancelled: no file.
        dialogs_.answer(QStringLiteral("Cancel"));
        w->CreateJPGfile1->trigger();
        QCOMPARE(dialogs_.records().last().caption, QStringLiteral("Save plot as:"));
        QCOMPARE(dialogs_.records().last().filter, QStringLiteral("JPG file (*.jpg)|*.jpg"));
        QVERIFY(QDir(dir_.path()).entryList({QStringLiteral("*.jpg")}).isEmpty());

        // White background: the plot area is white in the picture as well.
        w->White1->trigger();
        const QString file = dir_.filePath(QStringLiteral("plot.jpg"));
        dialogs_.answer(file);
        w->CreateJPGfile1->trigger();
        QImage saved;
        QVERIFY(saved.load(file, "JPG"));
        QCOMPARE(saved.size(), w->PlotArea->size());
        QVERIFY(saved.pixelColor(inPlot).lightness() > 240);
        QVERIFY(saved.pixelColor(outside).lightness() > 240);
        QVERIFY(w->ExportBitmap.isNull());  // freed after a file

        // A file that cannot be written is reported.
        dialogs_.answer(dir_.filePath(QStringLiteral("no/such/dir/plot.jpg")));
        w->CreateJPGfile1->trigger();
        QCOMPARE(dialogs_.records().last().caption, QStringLiteral("Error"));
        QString error;
        QVERIFY(JpegBytes(QImage(), 90, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // The offscreen platform keeps no maximised state, so the maximised
    // flag of line 4 is not checked here.
    void placedFromTheIniOfTheLastPlotterRun()
    {
        struct Case {
            QByteArray ini;
            QRect placed;  // invalid: the plotter's own place at the top left
        } const cases[] = {
            {"/d\r\n.DCK\r\n-1 -1\r\n0\r\n10 20 500 400\r\n", QRect(10, 20, 500, 400)},
            // After a progress-window run the plotter keeps its own place.
            {"/d\r\n.DCK\r\n30 40\r\n0\r\n10 20 500 400\r\n", QRect()},
        };
        // A place or size that the screen cannot hold: the window is kept on
        // the screen, and the file written at the end holds that place.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        for (const QByteArray& line5 : {QByteArray("0 0 2000000000 2000000000"),
                                        QByteArray("100000 -100000 300 200"),
                                        QByteArray("2000000000 2000000000 2000000000 9")}) {
            const QRect placed =
                runPlacedByIni("/d\r\n.DCK\r\n-1 -1\r\n0\r\n" + line5 + "\r\n");
            QVERIFY2(room.contains(placed), line5.constData());
            QCOMPARE(runner_->ExitCode(), 0);
            const auto back = ReadKorvalIni(dir_.filePath("KORVAL.INI"));
            QVERIFY(back);
            QVERIFY2(room.contains(QRect(back->plotLeft, back->plotTop, back->plotWidth,
                                         back->plotHeight)),
                     line5.constData());
            runner_.reset();
        }
        for (const Case& c : cases) {
            calls.clear();
            const QRect placed = runPlacedByIni(c.ini);
            QFile ini(dir_.filePath("KORVAL.INI"));
            if (c.placed.isValid())
                QCOMPARE(placed, c.placed);
            else
                QCOMPARE(placed.topLeft(), QPoint(0, 0));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = ini.readAll().split('\n');
            ini.close();
            QCOMPARE(lines.value(2), QByteArray("-1 -1\r"));
            QCOMPARE(lines.value(3), QByteArray("0\r"));
            // The place comes back as it was read, without drifting.
            if (c.placed.isValid())
                QCOMPARE(lines.value(4), QByteArray("10 20 500 400\r"));
            runner_.reset();
        }
    }

    // A KORVAL.INI written on a bigger screen: the whole window, its frame
    // and title bar included, stands on this screen, and the file written at
    // the end brings it back to the same place.
    void aPlaceFromABiggerScreenKeepsTheFrameOnTheScreen()
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        runPlacedByIni("/d\r\n.DCK\r\n-1 -1\r\n0\r\n3000 2000 3800 2400\r\n");
        const QRect first = framed_;
        QVERIFY2(room.contains(first), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(first.x())
                                                     .arg(first.y())
                                                     .arg(first.width())
                                                     .arg(first.height())));
        QCOMPARE(runner_->ExitCode(), 0);
        runner_.reset();
        QFile ini(dir_.filePath("KORVAL.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        ini.close();
        runPlacedByIni(written);
        QCOMPARE(framed_, first);
        runner_.reset();
    }

    // The stand-in engine itself: the value computed for a step is plotted at
    // the time the engine used for it, and the data file holds it at that
    // time as well.
    void theEngineAndThePlotAgreeOnEveryStepsTime()
    {
        QFile deck(dir_.filePath("A.DCK"));
        QVERIFY(deck.open(QIODevice::WriteOnly));
        deck.write("SIMULATION 0 12 1\r\nEQUATIONS 1\r\nY = 10 * TIME\r\n"
                   "PLOT 1 LEFT 0 1000 Y\r\nPLOT FRAMES 3\r\nEND\r\n");
        deck.close();
        kvl::DynamicLibrary engine;
        QVERIFY(engine.load(QStringLiteral(KVL_DIST_DIR "/ZAVAVU.DLL")));
        auto real = reinterpret_cast<EngineRoutineType>(engine.symbol("KORVAL"));
        QVERIFY(real);
        runner_ = std::make_unique<KorvalRunner>();
        KorvalRunner& runner = *runner_;
        KorvalRunner::RunnerSetup setup;
        setup.progDir = dir_.path();
        setup.askAtEnd = false;
        setup.deckPath = dir_.filePath(QStringLiteral("A.DCK"));
        runner.Prepare(setup);
        std::strcpy(runner.EngineCalls().DeckNameBuffer(), runner.Deck().toLatin1().constData());
        runner.EngineCalls().SetRoutine(real);
        QCOMPARE(runner.EngineCalls().InitEngine(), 0);
        runner.RunInOnlineWindow();
        QVERIFY(runner.Exiting());
        TOnlineWindow* w = window();
        QCOMPARE(w->Model.FrameCount, 3);
        const int fp = w->Model.FramePoints;
        QCOMPARE(fp, 4);
        int checked = 0;
        for (int frame = 1; frame <= 3; ++frame) {
            PlotModel m = w->Model;
            QFile f(page(frame));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(ReadPageBytes(f.readAll(), m, nullptr));
            m.ViewFrame = frame;
            // The frame's points, the last step's beyond the frame included.
            for (int j = 1; j <= m.PointIdx; ++j, ++checked)
                QCOMPARE(m.Pages[1][1].Data[1][j], 10 * PointTime(m, 1.0L, j));
        }
        QCOMPARE(checked, 5 + 5 + 6);
        // The last time the time line shows is the stop time.
        QCOMPARE(double(runner.EngineCalls().SimTime), 12.0);
        QFile plt(dir_.filePath("A.PLT"));
        QVERIFY(plt.open(QIODevice::ReadOnly));
        QStringList rows = QString::fromLatin1(plt.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(rows.takeFirst(), QStringLiteral("TIME Y"));
        QCOMPARE(rows.size(), 13);
        for (int k = 0; k < rows.size(); ++k)
            QCOMPARE(rows[k], QStringLiteral("%1 %2").arg(k).arg(10 * k));
        runner_.reset();
    }

    // The Shift key's own events carry the state from before them under X:
    // its press comes without Shift, its release with it. The legends show
    // values exactly while it is held, during the run and after it.
    void shiftShowsValuesWhileHeldAndLabelsOtherwise()
    {
        // Sent as the display sends them, without QTest's own presses and
        // releases of the modifier keys around a key.
        auto key = [this](QEvent::Type type, int k, Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(type, k, modifiers);
            QApplication::sendEvent(window(), &event);
        };
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(3, [&] { window()->Stop1->trigger(); });
        runner.RunInOnlineWindow();
        TOnlineWindow* w = window();
        // On a display the window asks for the keys' state when it becomes
        // active: the key events below come after that.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(stepsCalled(), 3);
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(!w->View.LegendShown);
        stopAfterStep(8, [&] { window()->Stop1->trigger(); });
        w->Start1->trigger();
        QCOMPARE(stepsCalled(), 8);
        // The steps after the press drew values, and the picture holds them.
        QVERIFY(!w->View.LegendShown);
        QCOMPARE(w->View.ValuePoint, w->Model.PointIdx);
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(w->View.LegendShown);
        // A repaint (here a tab change) keeps the state the keys left.
        w->TabControl1->setCurrentIndex(1);
        QVERIFY(w->View.LegendShown);
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(!w->View.LegendShown);
        w->TabControl1->setCurrentIndex(0);
        QVERIFY(!w->View.LegendShown);
        // Another key while Shift is held changes nothing.
        key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
        key(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier);
        QVERIFY(!w->View.LegendShown);
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(w->View.LegendShown);
        // Browsing stops at the run's frame: later frames hold no data.
        const int runFrame = w->Model.RunFrame;
        QVERIFY(runFrame >= 2);
        QCOMPARE(w->Model.ViewFrame, runFrame);
        QVERIFY(!w->RightArrowB->isEnabled());
        w->LeftArrowB->click();
        QVERIFY(w->RightArrowB->isEnabled());
        w->RightArrowB->click();
        w->RightArrowB->click();
        QCOMPARE(w->Model.ViewFrame, runFrame);
        QVERIFY(!w->RightArrowB->isEnabled());
    }

    // A .PTI or a JPEG name that stands for a directory, a FIFO or a device
    // (through a link, too) is never replaced; the failure is told with the
    // name and the reason while the boxes still work, and the run ends as
    // it would.
    void filesThatCannotBeReplacedAreToldByName()
    {
        const QString fifo = dir_.filePath(QStringLiteral("fifo"));
        const QString device = dir_.filePath(QStringLiteral("device"));
        struct Case {
            const char* what;
            std::function<bool(const QString&)> make;
            kvl::FileKind kind;
        } const cases[] = {
            {"directory", [](const QString& p) { return QDir().mkdir(p); },
             kvl::FileKind::Directory},
            {"link to a FIFO",
             [&](const QString& p) {
                 return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0
                        && QFile::link(fifo, p);
             },
             kvl::FileKind::Other},
            {"link to a device",
             [&](const QString& p) {
                 // A device node of the test's own: never a system one.
                 return ::geteuid() == 0
                        && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600,
                                   makedev(1, 3)) == 0
                        && QFile::link(device, p);
             },
             kvl::FileKind::Other},
        };
        for (const Case& c : cases) {
            init();
            const QString pti = dir_.filePath(QStringLiteral("A.PTI"));
            if (!c.make(pti)) {
                qInfo("%s: not made here (a device node needs root)", c.what);
                continue;
            }
            KorvalRunner& runner = makeRunner(false);
            stopAfterStep(3, [&] { window()->Stop1->trigger(); });
            runner.RunInOnlineWindow();
            TOnlineWindow* w = window();
            const QString jpg = dir_.filePath(QStringLiteral("plot.jpg"));
            QFile::rename(pti, jpg);
            dialogs_.answer(jpg);
            w->CreateJPGfile1->trigger();
            const QString told = messages().last();
            QVERIFY2(told.startsWith("message|Error|The picture could not be written to " + jpg
                                     + ":\n"),
                     qPrintable(told));
            if (c.kind != kvl::FileKind::Directory)
                QVERIFY2(told.contains(kvl::notRegularFileText(jpg)), qPrintable(told));
            QCOMPARE(kvl::fileKind(jpg), c.kind);
            QFile::rename(jpg, pti);
            dialogs_.clear();
            w->Exit1->trigger();
            QVERIFY(runner.Exiting());
            QCOMPARE(runner.ExitCode(), 0);
            QCOMPARE(calls.last(), -1);
            QCOMPARE(messages().size(), 1);
            // The file is named once: by the reason where it names it.
            QVERIFY2(messages()[0].startsWith("message|Error|" + pti + " could not be written: ")
                         || messages()[0]
                                == "message|Error|" + kvl::notRegularFileText(pti) + "|OK|OK",
                     qPrintable(messages()[0]));
            QCOMPARE(kvl::fileKind(pti), c.kind);
            runner_.reset();
            QFile::remove(pti);
            QDir(pti).removeRecursively();
            QFile::remove(fifo);
            QFile::remove(device);
        }
        // A picture name too long to be written whole is refused, not cut.
        init();
        KorvalRunner& runner = makeRunner(false);
        stopAfterStep(2, [&] { window()->Stop1->trigger(); });
        runner.RunInOnlineWindow();
        const QString longName = dir_.filePath(QString(260, QLatin1Char('p')) + ".jpg");
        dialogs_.answer(longName);
        window()->CreateJPGfile1->trigger();
        QCOMPARE(messages().last(), "message|Error|The picture could not be written to "
                                        + longName
                                        + ":\nthe name is longer than 255 characters.|OK|OK");
        QVERIFY(QDir(dir_.path()).entryList({QStringLiteral("*.jpg")}).isEmpty());
    }

    void exitWhileRunningEndsAtOnce()
    {
        KorvalRunner& runner = makeRunner(true);
        stopAfterStep(2, [&] { window()->close(); });
        runner.RunInOnlineWindow();
        QCOMPARE(calls, (QList<int>{0, 1, 1, -1}));
        QVERIFY(runner.Exiting());
        QCOMPARE(runner.ExitCode(), 0);
        QVERIFY(dialogs_.records().isEmpty());
        QFile ini(dir_.filePath("KORVAL.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = ini.readAll().split('\n');
        QCOMPARE(lines.value(2), QByteArray("-1 -1\r"));
    }
};

QTEST_MAIN(OnlineTest)
#include "online_qtest.moc"
