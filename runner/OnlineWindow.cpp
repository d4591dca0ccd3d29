#include "runner/OnlineWindow.h"

#include "platform/AtomicSave.h"
#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "platform/MappedFile.h"
#include "platform/PathResolver.h"
#include "platform/qt/ScriptedDialogs.h"
#include "runner/DoneYN.h"
#include "runner/EventPump.h"
#include "runner/Korval.h"
#include "runner/PainterCanvas.h"
#include "runner/ZoomWindow.h"
#include "runner/logic/JpegFile.h"
#include "runner/logic/RunnerStartup.h"
#include "runner/logic/Zoomu.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace korval {


// ------------------------------------------------------------------ PlotArea

TPlotArea::TPlotArea(TOnlineWindow& window, QWidget* parent) : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("PlotArea"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotArea::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // During a run only the parts that changed are asked for: the curves'
    // new part and the time line, far apart. Their bounding rectangle would
    // be most of the plot.
    for (const QRect& part : event->region())
        p.drawImage(part, image, part);
    if (!band.isNull()) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(band);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (cursorX >= 0) {
        // The cursor line inverts what lies under it.
        const PlotBox& r = window_.View.PlotRect;
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.drawLine(cursorX, r.top, cursorX, r.bottom - 1);
    }
}

namespace {

// The plot's backing picture, megabytes in a big window, on pages of its own
// that are there at once.
QImage PlotPicture(QSize size)
{
    struct Buffer {
        void* data;
        size_t bytes;
    };
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    auto* buffer = new Buffer{nullptr, size_t(bytesPerLine) * size_t(size.height())};
    buffer->data = kvl::AllocatePopulated(buffer->bytes);
    return QImage(
        static_cast<uchar*>(buffer->data), size.width(), size.height(), bytesPerLine,
        QImage::Format_RGB32,
        [](void* info) {
            auto* b = static_cast<Buffer*>(info);
            kvl::FreePopulated(b->data, b->bytes);
            delete b;
        },
        buffer);
}

}  // namespace

void TPlotArea::resizeEvent(QResizeEvent*)
{
    window_.FormResize();
}

void TPlotArea::mouseMoveEvent(QMouseEvent* event)
{
    window_.PlotMouseMove(event->position().toPoint(), event->modifiers());
}

void TPlotArea::mousePressEvent(QMouseEvent* event)
{
    window_.PlotMousePress(event->position().toPoint(), event->button());
}

void TPlotArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        window_.PlotMouseRelease(event->position().toPoint());
}

// ------------------------------------------------------------- TOnlineWindow

TOnlineWindow::TOnlineWindow(KorvalRunner& runner, QWidget* parent)
    : QMainWindow(parent), Session(runner.EngineCalls(), Model), Runner_(runner)
{
    setObjectName(QStringLiteral("OnlineWindow"));
    Calculations = menuBar()->addMenu(QStringLiteral("Calculations"));
    Calculations->setObjectName(QStringLiteral("Calculations"));
    Start1 = Calculations->addAction(QStringLiteral("&Resume KORVAL"));
    Start1->setShortcut(QKeySequence(Qt::Key_F8));
    Stop1 = Calculations->addAction(QStringLiteral("&Stop"));
    Stop1->setShortcut(QKeySequence(Qt::Key_F7));
    Stopat1 = Calculations->addAction(QStringLiteral("Pause at ..."));
    Calculations->addSeparator();
    Exit1 = Calculations->addAction(QStringLiteral("E&xit"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    QMenu* options = menuBar()->addMenu(QStringLiteral("Plot Options"));
    options->setObjectName(QStringLiteral("PlotOptions"));
    Black1 = options->addAction(QStringLiteral("Black background"));
    White1 = options->addAction(QStringLiteral("White background"));
    options->addSeparator();
    Thinlines1 = options->addAction(QStringLiteral("Thin lines"));
    ThickLines1 = options->addAction(QStringLiteral("Thick lines"));
    options->addSeparator();
    Copy1 = options->addAction(QStringLiteral("Copy"));
    CreateJPGfile1 = options->addAction(QStringLiteral("Create JPG file"));
    About1 = menuBar()->addAction(QStringLiteral("About"));
    About1->setShortcut(QKeySequence(Qt::Key_F1));
    for (QAction* a : {Black1, White1, Thinlines1, ThickLines1})
        a->setCheckable(true);
    Black1->setChecked(true);
    Thinlines1->setChecked(true);

    connect(Start1, &QAction::triggered, this, &TOnlineWindow::Start1Click);
    connect(Stop1, &QAction::triggered, this, &TOnlineWindow::Stop1Click);
    connect(Stopat1, &QAction::triggered, this, &TOnlineWindow::Stopat1Click);
    connect(Exit1, &QAction::triggered, this, &TOnlineWindow::Exit1Click);
    connect(About1, &QAction::triggered, this, &TOnlineWindow::About1Click);
    connect(Black1, &QAction::triggered, this, &TOnlineWindow::Black1Click);
    connect(White1, &QAction::triggered, this, &TOnlineWindow::White1Click);
    connect(Thinlines1, &QAction::triggered, this, &TOnlineWindow::Thinlines1Click);
    connect(ThickLines1, &QAction::triggered, this, &TOnlineWindow::ThickLines1Click);
    connect(Copy1, &QAction::triggered, this, &TOnlineWindow::Copy1Click);
    connect(CreateJPGfile1, &QAction::triggered, this, &TOnlineWindow::CreateJPGfile1Click);
    connect(Calculations, &QMenu::aboutToShow, this, &TOnlineWindow::ControlClick);

    PlotArea = new TPlotArea(*this, this);
    setCentralWidget(PlotArea);
    TabControl1 = new QTabBar(PlotArea);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setShape(QTabBar::RoundedSouth);
    connect(TabControl1, &QTabBar::currentChanged, this, &TOnlineWindow::TabControl1Change);
    auto makeArrow = [this](QFrame*& panel, QToolButton*& button, const char* name,
                            Qt::ArrowType arrow) {
        panel = new QFrame(PlotArea);
        panel->setObjectName(QString::fromLatin1(name));
        button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(name) + QLatin1Char('B'));
        button->setArrowType(arrow);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        panel->resize(25, 25);
    };
    makeArrow(LeftArrow, LeftArrowB, "LeftArrow", Qt::LeftArrow);
    makeArrow(RightArrow, RightArrowB, "RightArrow", Qt::RightArrow);
    connect(LeftArrowB, &QToolButton::clicked, this, &TOnlineWindow::LeftArrowBClick);
    connect(RightArrowB, &QToolButton::clicked, this, &TOnlineWindow::RightArrowBClick);
    LeftArrowB->installEventFilter(this);
    RightArrowB->installEventFilter(this);
    // The zoom window lives as long as the plotter, so that a zoom can be
    // chosen as soon as the run stops.
    ZoomWindow = std::make_unique<TZoomWindow>(*this);

    View.LabelBackColor = QApplication::palette().color(QPalette::Button);
    View.LeftLabelWidth = View.RightLabelWidth = 25;
    View.ValuePoint = 1;
    View.LegendShown = false;
}

TOnlineWindow::~TOnlineWindow()
{
    FormDestroy();
}

void TOnlineWindow::ShowPlaced(const std::optional<KorvalIni>& ini)
{
    const bool fromIni = ini && ini->progressLeft < 0;
    const bool maximised = fromIni && ini->maximised == 1;
    const bool placed = fromIni && ini->plotWidth > 0 && ini->plotHeight > 0;
    // The file holds the frame's place and the size within the frame.
    const auto place = [&](const QMargins& frame) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize inner = room.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
        // The window does not shrink below what its menus and tabs need.
        const QSize size = QSize(ini->plotWidth, ini->plotHeight)
                               .boundedTo(inner)
                               .expandedTo(minimumSizeHint())
                               .boundedTo(inner);
        resize(size);
        move(KeptOnScreen(ini->plotLeft, ini->plotTop, size.width() + frame.left() + frame.right(),
                          size.height() + frame.top() + frame.bottom(), room)
                 .topLeft());
    };
    if (placed)
        place(QMargins());
    if (maximised)
        showMaximized();
    else
        show();
    if (!placed || maximised)
        return;
    // A window manager puts its frame and title bar around the window only
    // once it is shown: then the window is placed again with them.
    QElapsedTimer waited;
    waited.start();
    QWindow* window = windowHandle();
    while (window && !window->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    if (!margins.isNull())
        place(margins);
}

bool TOnlineWindow::Stopped() const
{
    return Runner_.EngineCalls().Stopped;
}

bool TOnlineWindow::ShiftDown() const
{
    // The state as the window's own input last told it: asking the display
    // instead costs a round trip to it at every refresh of a running plot.
    return Modifiers_ == Qt::ShiftModifier;
}

void TOnlineWindow::NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    Modifiers_ = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                              | Qt::MetaModifier);
}

void TOnlineWindow::ShowError(const QString& text)
{
    ShowErrorBox(QStringLiteral("Error"), text);
}

bool TOnlineWindow::InitKorval()
{
    EngineSession& e = Runner_.EngineCalls();
    EngineBuffers buffers;
    buffers.settings = e.EngineSettings();
    buffers.values = e.EngineValues();
    buffers.labels = e.CurveLabels();
    buffers.titles = e.PlotTitles();
    buffers.nSteps = e.NSteps;
    buffers.startTime = e.StartTime;
    buffers.stopTime = e.StopTime;
    // The frame's points are in memory at once: a frame that the machine
    // cannot hold is refused before it is asked for.
    const quint64 bytes = FrameMemoryBytes(buffers);
    const QString frame = QStringLiteral("the plotter's time frame of %1 steps (%2 MB)")
                              .arg(FramePointsFor(e.NSteps, FrameCountFrom(
                                  buffers.settings[14], e.StartTime, e.StopTime)))
                              .arg(double(bytes) / (1 << 20), 0, 'f', 0);
    if (!MemoryCanHold(bytes)) {
        Runner_.MemoryFailure(frame);
        return false;
    }
    try {
        Model = BuildPlotModel(buffers);
    } catch (const std::bad_alloc&) {
        Runner_.MemoryFailure(frame);
        return false;
    }
    View.DrawnWidth = 0;
    e.Stopped = false;
    UsedPlotter = true;
    const bool arrows = Model.FrameCount > 1;
    LeftArrow->setVisible(arrows);
    RightArrow->setVisible(arrows);
    RemovePageFiles(Model.FrameCount, Runner_.Instance());
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    for (int p = 1; p <= Model.PageCount; ++p)
        TabControl1->addTab(QString::fromLatin1(Model.PageInfo[p].PageTitle));
    TabControl1->setVisible(Model.PageCount > 1);
    View.TabBarHeight = Model.PageCount > 1 ? TabControl1->sizeHint().height() : 1;
    FixArrows();
    ReadPlotSettings();
    FormResize();
    return !Runner_.Exiting();
}

void TOnlineWindow::ReadPlotSettings()
{
    const QString name = SettingsFileName(Runner_.Deck());
    if (name.isEmpty())
        return;
    const QString path = kvl::resolvePath(name);
    QFile file(path);
    // A FIFO or a device of that name is never read: it would hold the run.
    if (kvl::existsButNotRegular(path)) {
        ShowError(kvl::notRegularFileText(path));
        for (int p = 1; p <= MaxPages; ++p)
            for (int a = 1; a <= 2; ++a)
                Model.Pages[p][a].Visible.fill(true);
        return;
    }
    if (!file.exists()) {
        for (int p = 1; p <= MaxPages; ++p)
            for (int a = 1; a <= 2; ++a)
                Model.Pages[p][a].Visible.fill(true);
        return;
    }
    PlotSettingsFile settings;
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Could not read ") + path + QStringLiteral(": ")
                  + file.errorString());
        return;
    }
    if (!ParsePlotSettings(file.readAll(), settings, &error)) {
        ShowError(error + QStringLiteral("\n") + path);
        for (int p = 1; p <= MaxPages; ++p)
            for (int a = 1; a <= 2; ++a)
                Model.Pages[p][a].Visible.fill(true);
        return;
    }
    if (settings.hasDisplay) {
        if (settings.background != 1)
            White1Click();
        if (settings.tabIndex >= 0 && settings.tabIndex < TabControl1->count()) {
            TabControl1->setCurrentIndex(settings.tabIndex);
            Model.CurPage = settings.tabIndex + 1;
        }
        if (settings.lineWidth == 1)
            ThickLines1Click();
    }
    ApplyPlotSettings(settings, Model);
}

namespace {

// A file written from the caller's memory, keeping the system's reason for
// a write that fails. Pieces are gathered up to a buffer's size and go out
// in one write: a short frame's page is a few pieces of kilobytes, written
// hundreds of times a second in a fast run, where each write costs a call
// into the system. A piece larger than the buffer goes out as it lies.
class ScratchFile final : public QIODevice {
public:
    explicit ScratchFile(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int Error = 0;
    // Writes what is gathered; false when that fails.
    bool Finish() { return flushGathered(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        std::vector<char>& gathered = buffer();
        if (gathered.size() + size_t(size) <= Capacity) {
            gathered.insert(gathered.end(), data, data + size);
            return size;
        }
        if (!flushGathered() || !writeAll(data, size_t(size)))
            return -1;
        return size;
    }

private:
    static constexpr size_t Capacity = size_t(256) << 10;
    // One buffer for every page file of the run: its pages are there
    // after the first.
    static std::vector<char>& buffer()
    {
        static std::vector<char> gathered = [] {
            std::vector<char> v;
            v.reserve(Capacity);
            return v;
        }();
        return gathered;
    }
    bool flushGathered()
    {
        std::vector<char>& gathered = buffer();
        const bool written = writeAll(gathered.data(), gathered.size());
        gathered.clear();
        return written;
    }
    bool writeAll(const char* data, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that takes nothing without an error is a full disk too.
                Error = n < 0 ? errno : ENOSPC;
                return false;
            }
            done += size_t(n);
        }
        return true;
    }

    int fd_;
};

// Writes the frame in memory to a scratch file of this run, in place and
// without the flush to the disk that a user's file gets: the system's reason
// when it cannot, else empty. A FIFO where the file should be is not waited
// on.
QString WritePageFile(const QString& name, const PlotModel& model)
{
    const int fd = ::open(QFile::encodeName(name).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int error = 0;
    {
        ScratchFile file(fd);
        if (!WritePage(file, model) || !file.Finish())
            error = file.Error != 0 ? file.Error : EIO;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

}  // namespace

// A page file that cannot be written (a full disk) ends the run with one box
// that names it: the frames after it would fail alike, and browsing back
// could not show the frame.
void TOnlineWindow::WriteCurrentPage()
{
    if (Runner_.Ending())
        return;
    // The name is relative to the working directory, the deck's; the box
    // gives it whole.
    const QString name = PageFileName(Model.ViewFrame, Runner_.Instance());
    const QString reason = WritePageFile(name, Model);
    if (!reason.isEmpty())
        Runner_.AbandonRun(QStringLiteral("Could not write ") + QDir::current().absoluteFilePath(name)
                           + QStringLiteral(": ") + reason);
}

void TOnlineWindow::ReadPage(int frame)
{
    QFile file(PageFileName(frame, Runner_.Instance()));
    if (!file.exists())
        return;
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Could not read ") + file.fileName() + QStringLiteral(": ")
                  + file.errorString());
        return;
    }
    if (!ReadPageBytes(file.readAll(), Model, &error))
        ShowError(error + QStringLiteral("\n") + file.fileName());
}

void TOnlineWindow::FormDestroy()
{
    if (Destroyed_ || !UsedPlotter)
        return;
    Destroyed_ = true;
    RemovePageFiles(Model.FrameCount, Runner_.Instance());
    WritePlotSettings();
}

void TOnlineWindow::WritePlotSettings()
{
    if (SettingsWritten_ || !UsedPlotter)
        return;
    SettingsWritten_ = true;
    const QString name = SettingsFileName(Runner_.Deck());
    if (name.isEmpty())
        return;
    PlotDisplay display;
    display.blackBackground = View.BlackBackground;
    display.tabIndex = Model.CurPage - 1;
    display.thickLines = ThickLines1->isChecked();
    QString error;
    // The deck's settings go back into the file they were read from, in
    // whatever letters it has.
    // A run that ended on a file it could not write has had its one box; the
    // settings that a full disk refuses as well are not a second one.
    if (!kvl::saveFileAtomically(kvl::resolvePath(name), PlotSettingsText(Model, display), &error)
        && Runner_.ExitCode() == 0)
        ShowError(kvl::fileFailureText(name, QStringLiteral("written"), error));
}

void TOnlineWindow::WithPainter(const std::function<void(PlotPainter&)>& draw)
{
    if (PlotArea->image.size() != PlotArea->size() || PlotArea->image.isNull())
        return;
    FlushDrawing();
    QPainter p(&PlotArea->image);
    PainterCanvas canvas(p);
    PlotPainter painter(Model, View, canvas, Runner_.EngineCalls().TimeStep);
    painter.Layout();
    draw(painter);
    p.end();
    PlotArea->update();
}

void TOnlineWindow::FlushDrawing()
{
    LastFlush_ = EventPump::Clock::now();
    if (FrameStale_) {
        PaintNewFrame();
        return;
    }
    if (!View.Pending.anything)
        return;
    if (PlotArea->image.size() != PlotArea->size() || PlotArea->image.isNull()) {
        View.Pending.clear();
        return;
    }
    QPainter p(&PlotArea->image);
    PainterCanvas canvas(p);
    PlotPainter painter(Model, View, canvas, Runner_.EngineCalls().TimeStep);
    const QRegion changed = painter.FlushPending(ShiftDown());
    p.end();
    if (!changed.isEmpty())
        PlotArea->update(changed);
}

namespace {

// The screen shows no more than its refresh rate anyway, and a live plot
// reads as smoothly at 30 pictures a second, at half what the screen costs
// the run at 60.
double picturesPerSecond = 30;

// A fast run's pictures take at most this share of its time: a picture that
// costs more (a big window, a new frame drawn whole) is followed by a longer
// pause, up to the longest below, so that the plot never stands still
// longer.
constexpr double PictureShare = 0.05;
constexpr std::chrono::milliseconds LongestPause{250};

}  // namespace

void TOnlineWindow::SetPicturesPerSecond(double rate)
{
    picturesPerSecond = rate;
}

void TOnlineWindow::PaintNewFrame()
{
    // While the legends show values, or the window's size has changed, the
    // whole picture is drawn.
    const bool shift = ShiftDown();
    if (shift || !View.LegendShown || PlotArea->image.size() != PlotArea->size()
        || View.ClientWidth != PlotArea->width() || View.ClientHeight != PlotArea->height()) {
        RepaintPlot();
        return;
    }
    FrameStale_ = false;
    View.Pending.clear();
    const PlotBox& r = View.PlotRect;
    // Below the plot: the time axis's labels and the time line.
    const QRegion frame =
        QRegion(r.left, r.top, View.PlotWidth, View.PlotHeight)
        + QRect(0, r.bottom, View.ClientWidth, std::max(View.ClientHeight - r.bottom, 0));
    QPainter p(&PlotArea->image);
    // The same drawing as the whole picture's, in the same order, kept to
    // the parts that a frame changes: they come out as a whole repaint
    // would give them, and the rest already stands so.
    PainterCanvas canvas(p, &frame);
    PlotPainter painter(Model, View, canvas, Runner_.EngineCalls().TimeStep);
    painter.Paint(double(Runner_.EngineCalls().SimTime), shift);
    p.end();
    PlotArea->update(frame);
}

void TOnlineWindow::RefreshScreen()
{
    if (picturesPerSecond <= 0)
        return;
    const QScreen* screen = this->screen();
    const double hz = std::min(screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60,
                               picturesPerSecond);
    const auto interval = std::max<EventPump::Clock::duration>(
        std::chrono::microseconds(qint64(1e6 / hz)),
        std::min<EventPump::Clock::duration>(
            std::chrono::duration_cast<EventPump::Clock::duration>(PictureCost_ / PictureShare),
            LongestPause));
    const EventPump::Clock::time_point now = EventPump::Clock::now();
    if (now - LastFlush_ < interval)
        return;
    FlushDrawing();
    PictureBegun_ = now;
}

// A picture's cost counts its drawing and its way to the screen, which the
// messages processed after it take.
void TOnlineWindow::LookAtMessages()
{
    if (!Pump_.poll() || !PictureBegun_)
        return;
    PictureCost_ = EventPump::Clock::now() - *PictureBegun_;
    PictureBegun_.reset();
}

void TOnlineWindow::RepaintPlot()
{
    const QSize size = PlotArea->size().expandedTo(QSize(1, 1));
    if (PlotArea->image.size() != size) {
        try {
            PlotArea->image = PlotPicture(size);
        } catch (const std::bad_alloc&) {
            PlotArea->image = QImage();
            Runner_.MemoryFailure(QStringLiteral("the plot's picture of %1 x %2 pixels")
                                      .arg(size.width())
                                      .arg(size.height()));
            return;
        }
    }
    // The whole picture anew: nothing queued or stale is left to draw.
    FrameStale_ = false;
    View.Pending.clear();
    View.ClientWidth = size.width();
    View.ClientHeight = size.height();
    View.BlackBackground = Black1->isChecked();
    View.ThickLines = ThickLines1->isChecked();
    const bool shift = ShiftDown();
    WithPainter([&](PlotPainter& painter) {
        painter.Paint(double(Runner_.EngineCalls().SimTime), shift);
    });
}

void TOnlineWindow::FormResize()
{
    const int w = PlotArea->width();
    const int h = PlotArea->height();
    int tabTop = h - 1;
    if (Model.PageCount > 1) {
        const int th = TabControl1->sizeHint().height();
        TabControl1->setGeometry(0, h - th, w, th);
        tabTop = h - th;
    }
    LeftArrow->move(1, tabTop - LeftArrow->height());
    RightArrow->move(w - RightArrow->width(), tabTop - RightArrow->height());
    RepaintPlot();
}

void TOnlineWindow::ControlClick()
{
    Stop1->setEnabled(!Stopped());
    Start1->setEnabled(Stopped() && !Runner_.EngineCalls().Finished);
}

void TOnlineWindow::FixArrows()
{
    LeftArrowB->setEnabled(Model.ViewFrame >= 2);
    // Browsing ends at the run's frame: no later frame holds data yet. While
    // the run goes on the arrow stays there to stop it.
    RightArrowB->setEnabled(Model.ViewFrame < Model.RunFrame
                            || (Running() && Model.ViewFrame < Model.FrameCount));
}

void TOnlineWindow::StopRun()
{
    FlushDrawing();
    WriteCurrentPage();
    Runner_.EngineCalls().Stopped = true;
    ControlClick();
    FixArrows();
}

void TOnlineWindow::Stop1Click()
{
    StopRun();
    Session.NoteStop();
}

void TOnlineWindow::Start1Click()
{
    if (Runner_.Exiting())
        return;
    Model.ViewFrame = Model.RunFrame;
    ReadPage(Model.RunFrame);
    FixArrows();
    RepaintPlot();
    Session.Start();
    ControlClick();
    FixArrows();
    // Each step only queues what it adds to the picture; the picture goes to
    // the screen when the messages are looked at, at most at the screen's
    // refresh rate.
    Pump_ = EventPump();
    PictureBegun_.reset();
    Pump_.beforeProcessing = [this] { RefreshScreen(); };
    Session.Run(*this);
}

bool TOnlineWindow::Ending() const
{
    return Runner_.Exiting();
}

void TOnlineWindow::EngineError(int32_t status)
{
    Runner_.ReportEngineStatus(this, status);
}

void TOnlineWindow::StepStored(int)
{
    QueueTime(View, double(Runner_.EngineCalls().SimTime));
    // The points of a frame not yet drawn whole come with it.
    if (!FrameStale_)
        QueueNewPoint(Model, View);
}

void TOnlineWindow::RunStopped()
{
    FlushDrawing();
    ControlClick();
}

bool TOnlineWindow::ContinueAtFrameEnd()
{
    if (!Runner_.AsksAtEnd())
        return true;
    FlushDrawing();
    kvl::MessageRequest request;
    request.caption = QStringLiteral("KORVAL");
    request.text = QStringLiteral("Continue calculations?");
    request.type = kvl::MessageType::Confirmation;
    request.buttons = kvl::Yes | kvl::No;
    request.defaultButton = kvl::Yes;
    return kvl::dialogs().message(request) != kvl::No;
}

// The new frame is drawn at the next refresh of the screen, not at once: a
// fast run passes several frames between two refreshes, and those only get
// their page files.
void TOnlineWindow::FrameAdvanced()
{
    FixArrows();
    FrameStale_ = true;
    View.Pending.clear();
}

void TOnlineWindow::StepsEnded()
{
    WriteCurrentPage();
    ControlClick();
    FixArrows();
    FlushDrawing();
    QCoreApplication::processEvents();
    if (Runner_.Exiting())
        return;
    EndOfRun();
}

void TOnlineWindow::EndOfRun()
{
    if (Runner_.AsksAtEnd()) {
        TDoneYN question(this);
        question.setWindowTitle(QStringLiteral("KORVAL: ") + Runner_.Deck());
        if (kvl::dialogs().runModal(question) != kvl::Ok)
            return;
    }
    Runner_.FinishRun(this);
}

void TOnlineWindow::Stopat1Click()
{
    const QString initial =
        Model.PauseAt < -990 ? QString()
                             : QString::fromLatin1(FormatNumber({true, 2}, Model.PauseAt));
    const std::optional<QString> answer = kvl::dialogs().inputBox(
        QStringLiteral("Enter Pause Time"), QStringLiteral("Pause simulation at time = "),
        initial);
    // Cancel gives the default text back, taken like an answer.
    // "inf" and "nan" are not times: the .PTI file could not hold them.
    const std::optional<double> read = ReadDecimal(answer ? *answer : initial);
    if (!read)
        return;
    Session.SetPauseAt(*read);
}

void TOnlineWindow::Exit1Click()
{
    Runner_.FinishRun(this);
}

void TOnlineWindow::closeEvent(QCloseEvent* event)
{
    if (Runner_.Ending()) {
        event->accept();
        return;
    }
    event->ignore();
    Exit1Click();
}

void TOnlineWindow::About1Click()
{
    if (!Stopped()) {
        StopRun();
        return;
    }
    QDialog about(this);
    about.setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel(QStringLiteral("KORVAL"), &about));
    layout->addWidget(new QLabel(QStringLiteral("Version ") + VersionText, &about));
    auto* ok = new QPushButton(QStringLiteral("OK"), &about);
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    layout->addWidget(ok);
    kvl::setModalText(about, QStringLiteral("KORVAL\nVersion ") + VersionText);
    kvl::dialogs().runModal(about);
}

void TOnlineWindow::Black1Click()
{
    Black1->setChecked(true);
    White1->setChecked(false);
    RepaintPlot();
}

void TOnlineWindow::White1Click()
{
    Black1->setChecked(false);
    White1->setChecked(true);
    RepaintPlot();
}

void TOnlineWindow::Thinlines1Click()
{
    Thinlines1->setChecked(true);
    ThickLines1->setChecked(false);
    RepaintPlot();
}

void TOnlineWindow::ThickLines1Click()
{
    Thinlines1->setChecked(false);
    ThickLines1->setChecked(true);
    RepaintPlot();
}

void TOnlineWindow::LeftArrowBClick()
{
    if (Stopped()) {
        if (Model.ViewFrame > 1) {
            --Model.ViewFrame;
            ReadPage(Model.ViewFrame);
        }
    } else {
        StopRun();
    }
    FixArrows();
    RepaintPlot();
}

void TOnlineWindow::RightArrowBClick()
{
    if (Stopped()) {
        if (Model.ViewFrame < Model.RunFrame) {
            ++Model.ViewFrame;
            ReadPage(Model.ViewFrame);
        }
    } else {
        StopRun();
    }
    FixArrows();
    RepaintPlot();
}

void TOnlineWindow::TabControl1Change(int index)
{
    if (index < 0)
        return;
    Model.CurPage = index + 1;
    RepaintPlot();
}

void TOnlineWindow::PlotMouseMove(const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    NoteModifiers(modifiers);
    modifiers = Modifiers_;
    const int x = pos.x();
    const int y = pos.y();
    // Zones include their right and bottom edges, as the plot's bottom does.
    auto inZone = [&](const PlotBox& z) {
        return x >= z.left && x <= z.right && y >= z.top && y <= z.bottom;
    };
    if (inZone(View.LeftAxisZone))
        AxisZoneHit = 1;
    else if (inZone(View.RightAxisZone))
        AxisZoneHit = 2;
    else
        AxisZoneHit = 0;
    if (RubberBand)
        PlotArea->setCursor(Qt::SizeFDiagCursor);
    else if (AxisZoneHit != 0)
        PlotArea->setCursor(Qt::SizeVerCursor);
    else
        PlotArea->unsetCursor();
    const PlotBox& r = View.PlotRect;
    const bool inPlot = x >= r.left && x < r.right && y >= r.top && y <= r.bottom;
    if (modifiers == Qt::ShiftModifier && inPlot) {
        const int i = PointAtOrRightOf(Model, View, x);
        WithPainter([&](PlotPainter& painter) {
            painter.DrawLabels(i, false, false, true);
            painter.DrawTime(i, 0);
        });
        PlotArea->cursorX = x;
        PlotArea->update();
        CursorShown = true;
    } else if (RubberBand) {
        PlotArea->band = QRect(BandStart, pos).normalized();
        PlotArea->update();
        return;
    } else if (modifiers != Qt::ShiftModifier && CursorShown) {
        PlotArea->cursorX = -1;
        CursorShown = false;
        WithPainter([&](PlotPainter& painter) { painter.DrawLabels(1, true, true, false); });
    }
}

void TOnlineWindow::PlotMousePress(const QPoint& pos, Qt::MouseButton button)
{
    if (CursorShown)
        return;
    if (button == Qt::LeftButton) {
        for (int a = 1; a <= 2; ++a) {
            TAxisRec& ax = Model.Pages[Model.CurPage][a];
            for (int i = 1; i <= ax.Count; ++i)
                if (ax.LegendRects[i].contains(pos)) {
                    ax.Visible[i] = !ax.Visible[i];
                    RepaintPlot();
                    return;
                }
        }
        const PlotBox& r = View.PlotRect;
        if (Stopped() && pos.x() >= r.left && pos.x() < r.right && pos.y() >= r.top
            && pos.y() < r.bottom) {
            RubberBand = true;
            BandStart = pos;
            // The press grabs the mouse for the plot area until the release.
            PlotArea->band = QRect(pos, pos);
        }
        if (AxisZoneHit == 1 || AxisZoneHit == 2)
            ScaleAxis(AxisZoneHit);
    } else if (button == Qt::RightButton) {
        if (AxisZoneHit == 0) {
            if (Stopped())
                Start1Click();
            else
                StopRun();
        } else if (Model.Pages[Model.CurPage][AxisZoneHit].Divisions > 1) {
            ScaleAxis(AxisZoneHit);
        }
    }
}

void TOnlineWindow::PlotMouseRelease(const QPoint& pos)
{
    if (!RubberBand)
        return;
    RubberBand = false;
    PlotArea->band = QRect();
    PlotArea->update();
    const int width = pos.x() - BandStart.x();
    const int height = pos.y() - BandStart.y();
    if (width <= 10 || height <= 10 || View.DrawnWidth <= 10)
        return;
    if (!SelectZoom(Model, View, TimeStep(), BandStart.x(), BandStart.y(), pos.x(), pos.y())) {
        kvl::MessageRequest request;
        request.caption = QStringLiteral("Information");
        request.text = QStringLiteral("Can't zoom, Please choose a larger area!");
        request.type = kvl::MessageType::Information;
        kvl::dialogs().message(request);
        return;
    }
    Zoom();
}

void TOnlineWindow::Zoom()
{
    ZoomWindow->FormActivate();
    ZoomWindow->show();
    ZoomWindow->raise();
    ZoomWindow->update();
}

void TOnlineWindow::ScaleAxis(int a)
{
    TAxisRec& ax = Model.Pages[Model.CurPage][a];
    TScaleAxisDlg dialog(this);
    dialog.Min = ax.Min;
    dialog.Max = ax.Max;
    dialog.Divisions = ax.Divisions;
    dialog.FormActivate();
    dialog.adjustSize();
    const PlotBox& r = View.PlotRect;
    const QPoint at = a == 1 ? PlotArea->mapToGlobal(QPoint(r.left + 10, r.top))
                             : PlotArea->mapToGlobal(QPoint(r.right - 10, r.top))
                                   - QPoint(dialog.width(), 0);
    dialog.move(at);
    if (kvl::dialogs().runModal(dialog) == kvl::Ok) {
        ax.Min = double(dialog.Min);
        ax.Max = double(dialog.Max);
        ax.Divisions = dialog.Divisions;
    }
    RepaintPlot();
}

void TOnlineWindow::LeftArrowBMouseDown()
{
    if (!Stopped())
        StopRun();
    TSelTimeDlg dialog(this);
    dialog.FormActivate(Model);
    if (kvl::dialogs().runModal(dialog) == kvl::Ok) {
        const int row = dialog.ListBox1->currentRow();
        if (row >= 0 && row < Model.RunFrame) {
            Model.ViewFrame = row + 1;
            ReadPage(Model.ViewFrame);
            RepaintPlot();
            FixArrows();
        }
    }
}

bool TOnlineWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == LeftArrowB || watched == RightArrowB)
        && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        LeftArrowBMouseDown();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOnlineWindow::Copy1Click()
{
    MakeBitMap(false);
}

void TOnlineWindow::CreateJPGfile1Click()
{
    MakeBitMap(true);
}

void TOnlineWindow::MakeBitMap(bool toFile)
{
    DrawingToBitmap = true;
    ExportBitmap = QImage(PlotArea->size(), QImage::Format_RGB32);
    if (ExportBitmap.isNull()) {
        // Too large a picture: the command ends without a message.
        DrawingToBitmap = false;
        return;
    }
    ExportBitmap.fill(Qt::white);
    // The window's own drawing state stays as it is: what the run queued for
    // the screen, and the texts that stand there.
    FlushDrawing();
    PlotView exportView = View;
    exportView.LabelBackColor = Qt::white;
    {
        QPainter p(&ExportBitmap);
        PainterCanvas canvas(p);
        PlotPainter painter(Model, exportView, canvas, TimeStep());
        painter.Paint(double(Runner_.EngineCalls().SimTime), false);
    }
    if (toFile) {
        kvl::FileDialogRequest request;
        request.caption = QStringLiteral("Save plot as:");
        request.filter = QStringLiteral("JPG file (*.jpg)|*.jpg");
        request.defaultExt = QStringLiteral("jpg");
        request.overwritePrompt = false;
        const kvl::FileDialogResult chosen = kvl::dialogs().saveFile(request);
        if (chosen) {
            // A name cut short would write another file than the one named.
            const QString name = chosen.fileName;
            QString error;
            bool saved = false;
            if (name.size() > 255)
                error = QStringLiteral("the name is longer than 255 characters.");
            else
                saved = SaveImageAsJpeg(ExportBitmap, name, 90, &error);
            if (!saved)
                ShowError(QStringLiteral("The picture could not be written to ") + name
                          + QStringLiteral(":\n") + error);
        }
        ExportBitmap = QImage();
    } else {
        QGuiApplication::clipboard()->setImage(ExportBitmap);
    }
    DrawingToBitmap = false;
}

QString TOnlineWindow::DeckPath() const
{
    return Runner_.Deck();
}

long double TOnlineWindow::TimeStep() const
{
    return Runner_.EngineCalls().TimeStep;
}

void TOnlineWindow::ShiftPressed()
{
    if (CursorShown)
        return;
    WithPainter([&](PlotPainter& painter) {
        painter.DrawLabels(View.ValuePoint, false, false, true);
    });
}

void TOnlineWindow::ShiftReleased()
{
    // Labels again at once, cursor line or not: a stopped run draws no
    // further step that would bring them back.
    if (!CursorShown && View.LegendShown)
        return;
    PlotArea->cursorX = -1;
    CursorShown = false;
    WithPainter([&](PlotPainter& painter) { painter.DrawLabels(1, true, true, false); });
}

// A key event's modifiers are the state before it: under X the press of
// Shift itself comes without Shift and its release with it. The key itself
// says what changed.
void TOnlineWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        NoteModifiers(event->modifiers() | Qt::ShiftModifier);
        ShiftPressed();
    } else {
        NoteModifiers(event->modifiers());
    }
    QMainWindow::keyPressEvent(event);
}

void TOnlineWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        NoteModifiers(event->modifiers() & ~Qt::ShiftModifier);
        ShiftReleased();
    } else {
        NoteModifiers(event->modifiers());
    }
    QMainWindow::keyReleaseEvent(event);
}

void TOnlineWindow::changeEvent(QEvent* event)
{
    // Keys pressed or released while another window had the focus never
    // reached this one: on activation the display is asked once.
    if (event->type() == QEvent::ActivationChange) {
        const bool wasShift = ShiftDown();
        NoteModifiers(isActiveWindow() ? QGuiApplication::queryKeyboardModifiers()
                                       : Qt::KeyboardModifiers());
        if (wasShift && !ShiftDown())
            ShiftReleased();
    }
    QMainWindow::changeEvent(event);
}

}  // namespace korval
