#pragma once

// TGauge: the progress window's horizontal gauge, a bar filled in red from
// the left as far as its value goes, with the percentage written across it.
//
// Its value follows every call at once, but its picture is refreshed at
// most every RefreshInterval: a run changes the value hundreds of times a
// second, and drawing each change costs more than the engine's steps.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace korval {

class TGauge final : public QWidget {
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 100;  // milliseconds

    explicit TGauge(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    void setRange(int minimum, int maximum);
    // A value outside the range is ignored, as a progress bar ignores it.
    void setValue(int value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    QElapsedTimer lastPainted_;
    QTimer refresh_;
};

}  // namespace korval
