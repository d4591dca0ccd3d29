#pragma once

// The run-status window: "Loading... ", "Reading line " n or "KORVAL Run " n,
// redrawn at most every 100 milliseconds so that a long reading or a table
// series is not slowed down by its own progress display.

#include <QDialog>

#include <cstdint>

class QLabel;

namespace kvl {

class TCompiling : public QDialog {
    Q_OBJECT
public:
    explicit TCompiling(QWidget* parent = nullptr);

    // 0: "Loading... "; n > 0: "Reading line " n; n < 0: "KORVAL Run " -n.
    // Callers show the window first.
    void Update(int32_t n);
    // What showing the window does: the next Update repaints at once.
    void FormActivate();

    QLabel* Label1;
    QLabel* LineL;
    int Repaints = 0;   // how often Update repainted (tests read it)

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    uint32_t LastUpdateTick = 0;
};

}  // namespace kvl
