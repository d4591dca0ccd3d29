#pragma once

// TProg32: the small progress window of a run without the plotter. It
// observes the run session's loop and shows its progress; it looks at its
// messages between two steps on a time budget (EventPump), so that Pause and
// Abort work between two steps without costing the run its speed.

#include "runner/EventPump.h"
#include "runner/logic/RunSession.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace korval {

class KorvalRunner;
class TGauge;

class TProg32 final : public QDialog, private RunObserver {
    Q_OBJECT
public:
    explicit TProg32(KorvalRunner& runner, QWidget* parent = nullptr);

    // The run loop; returns when the run has ended the runner or waits for
    // Continue.
    void StartRun();
    void Button1Click();  // Abort, later Continue
    void Button2Click();  // Pause and Resume

    bool IsPaused() const { return Paused_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Elapsed = nullptr;
    TGauge* Gauge1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* VerNo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void FormActivate();

    // The run loop's observer.
    void LookAtMessages() override { Pump.poll(); }
    void WaitForMessages() override;
    bool Paused() const override { return Paused_; }
    bool Ending() const override;
    void EngineError(int32_t status) override;
    void StepStored(int k) override;
    void StepsEnded() override;

    KorvalRunner& Runner;
    // The run's steps and progress, below the window.
    RunSession Session;
    EventPump Pump;
    bool Paused_ = false;
    uint32_t StartTick = 0;
};

}  // namespace korval
