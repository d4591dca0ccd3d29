#pragma once

// TOnlineWindow: the online plotter. It builds the plot model from the
// engine's buffers, drives the run one engine call per time step, draws each
// step at once, keeps the frames in page files, and lets the user stop,
// resume, pause at a time, page through frames and pages, hide curves and
// read values under a cursor line.

#include "runner/EventPump.h"
#include "runner/logic/OnlineDraw.h"
#include "runner/logic/OnlinePlot.h"
#include "runner/logic/RunSession.h"
#include "runner/logic/RunnerStartup.h"

#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QMenu;
class QTabBar;
class QToolButton;

namespace korval {

class KorvalRunner;
class TOnlineWindow;
class TZoomWindow;

// The client area: paints the backing image and the inverted cursor line,
// and hands the mouse to the window.
class TPlotArea final : public QWidget {
    Q_OBJECT
public:
    explicit TPlotArea(TOnlineWindow& window, QWidget* parent = nullptr);
    QImage image;
    int cursorX = -1;  // the cursor line's x, -1 when none
    QRect band;        // the rubber band, empty when none

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TOnlineWindow& window_;
};

class TOnlineWindow final : public QMainWindow, private RunObserver {
    Q_OBJECT
public:
    explicit TOnlineWindow(KorvalRunner& runner, QWidget* parent = nullptr);
    ~TOnlineWindow() override;

    // Shows the window, maximised or at the place and size of KORVAL.INI's
    // plotter line when the last run was the plotter's: the whole window,
    // frame and title bar included, on the screen.
    void ShowPlaced(const std::optional<KorvalIni>& ini);

    // The model from the engine's buffers, then the .PTI file. False when
    // the run ended there (a frame that memory cannot hold).
    bool InitKorval();
    void ReadPlotSettings();
    void WriteCurrentPage();
    void ReadPage(int frame);
    // Deletes the page files and writes the .PTI file (at the runner's end).
    void FormDestroy();
    // Writes the .PTI file, once; the runner's end does it while its boxes
    // can still report a failure.
    void WritePlotSettings();

    void Start1Click();
    void Stop1Click();
    void Stopat1Click();
    void Exit1Click();
    void ControlClick();
    void About1Click();
    void Black1Click();
    void White1Click();
    void Thinlines1Click();
    void ThickLines1Click();
    void LeftArrowBClick();
    void RightArrowBClick();
    void FixArrows();
    void TabControl1Change(int index);
    void Copy1Click();
    void CreateJPGfile1Click();
    // The plot drawn once more into ExportBitmap, with white behind the
    // labels; then to the clipboard or into a JPEG file.
    void MakeBitMap(bool toFile);
    QImage ExportBitmap;
    bool DrawingToBitmap = false;

    // Redraws the whole backing image and shows it.
    void RepaintPlot();
    // How many pictures a second a running plot puts on the screen at most
    // (besides the screen's own rate); 0 puts none until the run stops or
    // ends, which a test uses to see what a frame change draws.
    static void SetPicturesPerSecond(double rate);
    bool Running() const { return !Stopped(); }
    bool Stopped() const;

    // Mouse and Shift key, from the plot area and the window.
    void PlotMouseMove(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    void PlotMousePress(const QPoint& pos, Qt::MouseButton button);
    void PlotMouseRelease(const QPoint& pos);
    // The Scale Axis dialog for value axis a of the shown page.
    void ScaleAxis(int a);
    // Brings the zoom window to the front and shows it.
    void Zoom();
    // The Select Time Frame dialog (right button on a frame arrow).
    void LeftArrowBMouseDown();

    QString DeckPath() const;
    long double TimeStep() const;
    void ShiftPressed();
    void ShiftReleased();

    PlotModel Model;
    PlotView View;
    // The run's steps, time, pause and frames, below the window.
    RunSession Session;
    bool CursorShown = false;
    int AxisZoneHit = 0;
    bool UsedPlotter = false;
    bool RubberBand = false;
    QPoint BandStart;
    std::unique_ptr<TZoomWindow> ZoomWindow;

    QMenu* Calculations = nullptr;
    QAction* Start1 = nullptr;
    QAction* Stop1 = nullptr;
    QAction* Stopat1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Black1 = nullptr;
    QAction* White1 = nullptr;
    QAction* Thinlines1 = nullptr;
    QAction* ThickLines1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* CreateJPGfile1 = nullptr;
    QAction* About1 = nullptr;
    QTabBar* TabControl1 = nullptr;
    QFrame* LeftArrow = nullptr;
    QFrame* RightArrow = nullptr;
    QToolButton* LeftArrowB = nullptr;
    QToolButton* RightArrowB = nullptr;
    TPlotArea* PlotArea = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPlotArea;
    void FormResize();
    // Writes the frame in memory and sets Stopped: every way of stopping.
    void StopRun() override;

    // The run loop's observer.
    void LookAtMessages() override;
    bool Ending() const override;
    void EngineError(int32_t status) override;
    void StepStored(int k) override;
    void RunStopped() override;
    bool ContinueAtFrameEnd() override;
    void FrameFull() override { WriteCurrentPage(); }
    void FrameAdvanced() override;
    void StepsEnded() override;
    // The end of the run: the question, then the end of the runner or a
    // finished plotter left open.
    void EndOfRun();
    void ShowError(const QString& text);
    void WithPainter(const std::function<void(PlotPainter&)>& draw);
    // Draws what the run queued since the last time into the picture and
    // asks for the changed part of the screen to be repainted.
    void FlushDrawing();
    // The run's new frame drawn into the picture: only what a frame changes
    // (the plot area, the time axis and the time line) is drawn anew; the
    // value axes, titles and legends stand as they were.
    void PaintNewFrame();
    // FlushDrawing, when the screen's refresh interval has passed since the
    // last one.
    void RefreshScreen();
    bool ShiftDown() const;
    // The keyboard's modifiers as the window last learnt them.
    void NoteModifiers(Qt::KeyboardModifiers modifiers);

    KorvalRunner& Runner_;
    Qt::KeyboardModifiers Modifiers_;
    bool Destroyed_ = false;
    bool SettingsWritten_ = false;
    std::chrono::steady_clock::time_point LastFlush_;
    // The last picture put on the screen by the run: when it was begun and
    // what it cost, drawing and showing.
    std::optional<std::chrono::steady_clock::time_point> PictureBegun_;
    std::chrono::duration<double> PictureCost_{0};
    EventPump Pump_;
    // The run's frame has advanced since the picture was last drawn whole:
    // the next refresh of the screen draws the new frame.
    bool FrameStale_ = false;
};

}  // namespace korval
