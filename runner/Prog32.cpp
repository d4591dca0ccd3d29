#include "runner/Prog32.h"

#include "platform/Clock.h"
#include "runner/EventPump.h"
#include "runner/Gauge.h"
#include "runner/Fonts.h"
#include "runner/Korval.h"
#include "runner/logic/RunnerStartup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korval {

TProg32::TProg32(KorvalRunner& runner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Runner(runner),
      Session(runner.EngineCalls())
{
    setObjectName(QStringLiteral("Prog32"));
    Label1 = new QLabel(QStringLiteral("Calculations in progress.."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Elapsed time = "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The run's real time from the first drawing on: the design text
    // "12.3 sec" would stand on every run shorter than a second.
    Elapsed = new QLabel(QStringLiteral("0 sec"), this);
    Elapsed->setObjectName(QStringLiteral("Elapsed"));
    Gauge1 = new TGauge(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Button2 = new QPushButton(QStringLiteral("Pause"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Abort"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    VerNo = new QLabel(this);
    VerNo->setObjectName(QStringLiteral("VerNo"));
    // Enter must not end a run through a default button.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TProg32::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TProg32::Button2Click);

    auto* elapsedRow = new QHBoxLayout;
    elapsedRow->addWidget(Label2);
    elapsedRow->addWidget(Elapsed);
    elapsedRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(elapsedRow);
    layout->addWidget(Gauge1);
    layout->addLayout(buttons);
    layout->addWidget(VerNo, 0, Qt::AlignRight);
    FormCreate();
    // The window's size is its content's: a window manager offers no
    // resizing, maximising or resize handle.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TProg32::FormCreate()
{
    setPixelStableFonts(Label1, VerNo);
    VerNo->setText(VersionText);
}

void TProg32::FormActivate()
{
    Label1->repaint();
    Elapsed->repaint();
}

void TProg32::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// The window has no system buttons; only Abort and Continue end it.
void TProg32::closeEvent(QCloseEvent* event)
{
    if (Runner.Ending())
        event->accept();
    else
        event->ignore();
}

void TProg32::reject()
{
}

void TProg32::StartRun()
{
    // Placed by its size within the frame: now that it is shown, and framed
    // by a window manager, the whole frame and title bar stand on the screen.
    if (isVisible()) {
        const QRect frame = frameGeometry();
        const QScreen* screen = this->screen();
        if (screen) {
            const QPoint kept = KeptOnScreen(frame.x(), frame.y(), frame.width(), frame.height(),
                                             screen->availableGeometry())
                                    .topLeft();
            if (kept != frame.topLeft())
                move(kept);
        }
    }
    Paused_ = false;
    Button1->setText(QStringLiteral("Abort"));
    StartTick = kvl::tickCount();
    if (!Runner.ShowsStatus())
        hide();
    Pump = EventPump();
    Session.Run(*this);
}

void TProg32::WaitForMessages()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool TProg32::Ending() const
{
    return Runner.Exiting();
}

void TProg32::EngineError(int32_t status)
{
    Runner.ReportEngineStatus(this, status);
}

void TProg32::StepStored(int)
{
    const std::optional<int> percent = Session.PercentGrown();
    if (!percent)
        return;
    if (const auto seconds = Session.SecondsGrown(kvl::tickCount() - StartTick)) {
        Elapsed->setText(QString::number(*seconds) + QStringLiteral(" sec"));
        Elapsed->repaint();
    }
    Gauge1->setValue(qMin(*percent, 100));
}

// Said only once the engine has had its final call and its files are
// written: a run whose outputs could not be written has ended with its
// error box instead.
void TProg32::StepsEnded()
{
    Button1->setText(QStringLiteral("Continue"));
    Label1->setText(QStringLiteral("Calculations completed."));
    Gauge1->setValue(100);
    if (!Runner.AsksAtEnd() || !Runner.ShowsStatus()) {
        Button1Click();
        return;
    }
    // The run waits for Continue: Enter or Space now go to it, not to the
    // Pause button that had the focus during the run.
    Button1->setFocus(Qt::OtherFocusReason);
    Button1->setDefault(true);
}

void TProg32::Button2Click()
{
    if (Paused_) {
        Paused_ = false;
        Button2->setText(QStringLiteral("Pause"));
    } else {
        Paused_ = true;
        Button2->setText(QStringLiteral("Resume"));
    }
}

void TProg32::Button1Click()
{
    Runner.FinishRun(this);
}

}  // namespace korval
