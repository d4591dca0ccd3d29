#include "runner/Korval.h"

#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "runner/Backdrop.h"
#include "runner/OnlineWindow.h"
#include "runner/Prog32.h"
#include "runner/logic/RunnerStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstring>

namespace korval {

void ShowErrorBox(const QString& caption, const QString& text)
{
    kvl::MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.type = kvl::MessageType::Error;
    request.buttons = kvl::Ok;
    request.defaultButton = kvl::Ok;
    kvl::dialogs().message(request);
}

namespace {

// The screen's room for windows.
QRect screenRoom()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

KorvalRunner::KorvalRunner() = default;

KorvalRunner::~KorvalRunner()
{
    // The plotter deletes its page files and writes the .PTI file while the
    // runner's state is still there.
    Online_.reset();
}

KorvalRunner::RunnerSetup KorvalRunner::Setup() const
{
    return {ProgDir, ShowStatus, AskAtEnd, DeckDir, DeckExt, DeckPath, Ini};
}

void KorvalRunner::Prepare(const RunnerSetup& setup)
{
    ProgDir = setup.progDir;
    ShowStatus = setup.showStatus;
    AskAtEnd = setup.askAtEnd;
    DeckDir = setup.deckDir;
    DeckExt = setup.deckExt;
    DeckPath = setup.deckPath;
    Ini = setup.ini;
}

void KorvalRunner::StartupError(const QString& text)
{
    ShowErrorBox(QStringLiteral("Error"), text);
    ExitProgram(1);
}

bool KorvalRunner::Run(const QString& programPath, const QStringList& arguments)
{
    ProgramPath_ = programPath;
    const auto dir = ProgramDirectory(programPath);
    if (!dir) {
        StartupError(QStringLiteral("Did not find default directory."));
        return true;
    }
    ProgDir = *dir;
    ShowStatus = ReadShowStatus(ProgDir);
    InstanceNumber = GetInstanceNumber(InstanceLock_);
    if (InstanceNumber < 0) {
        StartupError(QStringLiteral("Ten KORVAL runners are running already; "
                                    "close one of them and start the run again."));
        return true;
    }
    QCoreApplication::setApplicationName(QStringLiteral("KORVAL"));
    // Read once: the open dialog and the window that runs take their lines
    // from what start-up found.
    QString iniError;
    Ini = ReadKorvalIni(KorvalIniPath(ProgDir), &iniError);
    if (!iniError.isEmpty())
        ShowErrorBox(QStringLiteral("Error"), iniError);
    try {
        FormCreate(arguments);
    } catch (const std::bad_alloc&) {
        // The allocations that a run's sizes govern are checked where they
        // are made; this is what is left, a run's small needs.
        MemoryFailure(QStringLiteral("the run"));
    }
    return Exiting_;
}

void KorvalRunner::FormCreate(const QStringList& arguments)
{
    Initialize(arguments);
    if (Exiting_)
        return;
    if (!DeckDir.isEmpty() && !kvl::changeDirectory(DeckDir))
        ShowErrorBox(QStringLiteral("Error"),
                   QStringLiteral("Could not change to the directory ") + DeckDir + '.');
    if (Engine.OnlinePlot)
        RunInOnlineWindow();
    else
        RunInProgressWindow();
}

void KorvalRunner::RunInProgressWindow()
{
    Prog32_ = std::make_unique<TProg32>(*this);
    Prog32_->adjustSize();
    const QRect room = screenRoom();
    if (Ini && Ini->progressLeft > 0) {
        Prog32_->move(KeptOnScreen(Ini->progressLeft, Ini->progressTop, Prog32_->width(),
                                   Prog32_->height(), room)
                          .topLeft());
    } else {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        Prog32_->move(screen.center() - Prog32_->rect().center());
    }
    Prog32_->setWindowTitle(QStringLiteral("KORVAL: ") + DeckPath);
    Prog32_->show();
    Prog32_->raise();
    Prog32_->activateWindow();
    // The window stands drawn on the screen before the first step. Under X it
    // is shown some milliseconds after show(), when the server answers; a run
    // started at once would draw it at its first look at the messages, in
    // the run's time.
    if (ShowStatus) {
        QWindow* window = Prog32_->windowHandle();
        QElapsedTimer waited;
        waited.start();
        while (window && !window->isExposed() && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        Prog32_->repaint();
    }
    Prog32_->StartRun();
}

void KorvalRunner::RunInOnlineWindow()
{
    Online_ = std::make_unique<TOnlineWindow>(*this);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Online_->move(0, 0);
    Online_->resize(screen.width() - 10, screen.height() - 75);
    Online_->Exit1->setText(QStringLiteral("Exit Online Plotter"));
    if (!Online_->InitKorval())
        return;
    Online_->setWindowTitle(QStringLiteral("KORVAL: ") + DeckPath);
    Online_->ShowPlaced(Ini);
    Online_->Start1Click();
}

void KorvalRunner::Initialize(const QStringList& arguments)
{
    if (!EngineLibrary.load(ProgDir + QLatin1String("/ZAVAVU.DLL"))) {
        StartupError(QStringLiteral("Did not find ZAVAVU.DLL."));
        return;
    }
    auto routine = reinterpret_cast<EngineRoutineType>(EngineLibrary.symbol("KORVAL"));
    if (!routine) {
        StartupError(QStringLiteral("Did not find KORVAL."));
        return;
    }
    Engine.SetRoutine(routine);
    Engine.SetReasonRoutine(
        reinterpret_cast<EngineReasonType>(EngineLibrary.symbol("KORVALREASON")));
    Backdrop_ = std::make_unique<TForm1>();
    Backdrop_->show();
    AskAtEnd = true;

    QString deck;
    if (!arguments.isEmpty()) {
        deck = UnquotedArgument(arguments[0]);
        if (arguments.size() > 1 && !AskAtEndFromArgument(arguments[1]))
            AskAtEnd = false;
    } else {
        if (Ini) {
            DeckDir = Ini->deckDir;
            DeckExt = Ini->deckExt;
        } else {
            DeckExt.clear();
            DeckDir = ProgDir;
        }
        while (DeckDir.endsWith(QLatin1Char('/')) || DeckDir.endsWith(QLatin1Char('\\')))
            DeckDir.chop(1);
        kvl::FileDialogRequest request;
        request.caption = QStringLiteral("Open");
        request.filter = OpenDialogFilter;
        request.filterIndex = 1;
        request.fileName = OpenDialogFileName(DeckDir, DeckExt);
        if (!DeckExt.isEmpty())
            request.initialDir = DeckDir.isEmpty() ? QStringLiteral("/") : DeckDir;
        request.mustExist = true;
        const kvl::FileDialogResult chosen = kvl::dialogs().openFile(request);
        if (!chosen) {
            ExitProgram(1);
            return;
        }
        deck = chosen.fileName;
    }
    // The deck is kept under its real name (found whatever its letters) and
    // made absolute, since the working directory changes to the deck's
    // directory. A relative name counts from where the runner was started,
    // else from the runner's own directory.
    deck = kvl::commandLineFile(deck, QDir::currentPath(), ProgDir);
    DeckDir = DeckDirectoryOf(deck);
    DeckExt = DeckExtensionOf(deck);
    DeckPath = deck;
    const auto bytes = DeckNameBytes(deck);
    if (!bytes) {
        StartupError(QStringLiteral("The deck's path is too long for the engine (at most "
                                    "159 bytes):\n")
                     + deck);
        return;
    }
    // The engine gets only a deck that can be read: a FIFO would hold it in
    // its open() for ever, and for a name that opens nothing it would still
    // leave a listing behind. Every road to a deck passes here.
    {
        QFile probe;
        QString reason;
        if (!kvl::openForReading(probe, deck, &reason)) {
            StartupError(kvl::fileFailureText(deck, QStringLiteral("opened"), reason));
            return;
        }
    }
    std::memcpy(Engine.DeckNameBuffer(), bytes->constData(), DeckNameBufferSize);

    const int32_t status = Engine.InitEngine();
    if (status != 0) {
        ReportEngineStatus(nullptr, status);
        return;
    }
    // The engine answered: it has its files open and gets its final call
    // even when the runner refuses its settings.
    switch (Engine.NStepsFault) {
    case StepCountFault::None:
        break;
    case StepCountFault::StepNotPositive:
        AbandonRun(QStringLiteral("The time step must be positive."));
        return;
    case StepCountFault::StopBeforeStart:
        AbandonRun(QStringLiteral("The engine's stop time lies before its start time; "
                                  "the run has no steps."));
        return;
    case StepCountFault::NoValidCount:
        AbandonRun(QStringLiteral("The engine's start, stop and time step give no "
                                  "valid number of steps."));
        return;
    }
    Backdrop_.reset();
}

void KorvalRunner::ReportEngineStatus(QWidget* owner, int32_t status)
{
    Q_UNUSED(owner)  // the seam's boxes are modal to the whole runner
    if (status == 0)
        return;
    QString text;
    if (status <= 1000) {
        QString readError;
        text = EngineErrorText(status, ErrorTextsPath(ProgDir), &readError);
        if (!readError.isEmpty())
            ShowErrorBox(QStringLiteral("Error"), readError);
    }
    const EngineErrorBox box = EngineErrorBoxFor(status, text, Engine.LastReason());
    ShowErrorBox(box.caption, box.text);
    ExitProgram(1);
}

void KorvalRunner::FinishRun(QWidget* window)
{
    if (Exiting_ || Ending_)
        return;
    window->hide();
    const int32_t status = Engine.AwaitsFinish() ? Engine.Finish() : 0;
    if (status != 0) {
        ReportEngineStatus(window, status);
        return;
    }
    ExitProgram(0);
}

void KorvalRunner::AbandonRun(const QString& text)
{
    if (Exiting_ || Ending_)
        return;
    ShowErrorBox(QStringLiteral("Error"), text);
    // The answer changes nothing: the run ends with code 1 anyway.
    if (Engine.AwaitsFinish())
        Engine.Finish();
    ExitProgram(1);
}

void KorvalRunner::MemoryFailure(const QString& what)
{
    AbandonRun(QStringLiteral("There is not enough memory to hold ") + what
               + QStringLiteral(". The run ends here."));
}

void KorvalRunner::ExitProgram(int code)
{
    if (Exiting_ || Ending_)
        return;
    // The boxes below may run a modal loop; nothing there ends the runner
    // a second time.
    Ending_ = true;
    if (code == 0) {
        KorvalIni ini;
        ini.deckDir = DeckDir;
        ini.deckExt = DeckExt;
        if (Prog32_) {
            ini.progressLeft = Prog32_->x();
            ini.progressTop = Prog32_->y();
        } else if (Online_) {
            ini.maximised = Online_->isMaximized() ? 1 : 0;
            // Written as move() and resize() take it back: the frame's place
            // and the size within the frame, the normal one when maximised.
            const QRect normal = Online_->isMaximized() ? Online_->normalGeometry()
                                                        : Online_->geometry();
            const QPoint frameOffset = Online_->geometry().topLeft() - Online_->pos();
            ini.plotLeft = normal.x() - frameOffset.x();
            ini.plotTop = normal.y() - frameOffset.y();
            ini.plotWidth = normal.width();
            ini.plotHeight = normal.height();
        }
        QString error;
        const QString iniPath = kvl::resolvePath(KorvalIniPath(ProgDir));
        if (!WriteKorvalIni(iniPath, ini, &error))
            ShowErrorBox(QStringLiteral("Error"),
                         kvl::fileFailureText(iniPath, QStringLiteral("written"), error));
    }
    // The plotter's .PTI file is written now, after KORVAL.INI, while the
    // boxes that report a failure still work; it knows how the run ended.
    ExitCode_ = code;
    if (Online_)
        Online_->WritePlotSettings();
    Engine.FreeEngineArrays();
    EngineLibrary.unload();
    Exiting_ = true;
    // Only a running loop is told; telling none would make every later
    // modal loop of this thread return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
}

}  // namespace korval
