#pragma once

// TProg32: the small progress window of a run without the plotter. It drives
// the run session one engine call at a time and shows its progress; it looks
// at its messages between two steps on a time budget (EventPump), so that
// Pause and Abort work between two steps without costing the run its speed.

#include "runner/logic/RunSession.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace korval {

class KorvalRunner;
class TGauge;

class TProg32 final : public QDialog {
    Q_OBJECT
public:
    explicit TProg32(KorvalRunner& runner, QWidget* parent = nullptr);

    // The run loop; returns when the run has ended the runner or waits for
    // Continue.
    void StartRun();
    void Button1Click();  // Abort, later Continue
    void Button2Click();  // Pause and Resume

    bool IsPaused() const { return Paused; }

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

    KorvalRunner& Runner;
    // The run's steps and progress, below the window.
    RunSession Session;
    bool Paused = false;
    uint32_t StartTick = 0;
};

}  // namespace korval
