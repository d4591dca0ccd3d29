/*
 * Keeps a value clamped to its range and throttles repainting. Value changes go through
 * scheduleRefresh, which either repaints now or arms a single-shot timer so that paints stay
 * RefreshInterval apart. paintEvent restarts the clock on each draw.
 */
#include "runner/Gauge.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace korval {

TGauge::TGauge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh_.setSingleShot(true);
    connect(&refresh_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void TGauge::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum collapses the range: setRange(10, 5) gives 10..10, and the old
    // value is clamped into it.
    maximum_ = qMax(minimum, maximum);
    value_ = qBound(minimum_, value_, maximum_);
    scheduleRefresh();
}

void TGauge::setValue(int value)
{
    if (value == value_ || value < minimum_ || value > maximum_)
        return;
    value_ = value;
    scheduleRefresh();
}

void TGauge::scheduleRefresh()
{
    // A pending timer will already paint the latest value.
    if (refresh_.isActive())
        return;
    // A gauge never painted counts as a full interval, so its first change paints at once; 30 ms
    // after a paint, the timer is set for 70 ms.
    const qint64 since = lastPainted_.isValid() ? lastPainted_.elapsed() : RefreshInterval;
    if (since >= RefreshInterval)
        update();
    else
        refresh_.start(int(RefreshInterval - since));
}

QSize TGauge::sizeHint() const
{
    return {200, fontMetrics().height() + 6};
}

void TGauge::paintEvent(QPaintEvent*)
{
    lastPainted_.start();
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.frameShape = QFrame::Panel;
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 1;
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, palette().color(QPalette::Base));
    const int span = maximum_ - minimum_;
    // Multiplied in 64 bits so the product cannot overflow; an inside width of 198 with value 50
    // of 0..100 fills 99 pixels.
    const int filled = span > 0 ? int(qint64(inside.width()) * (value_ - minimum_) / span) : 0;
    painter.fillRect(QRect(inside.topLeft(), QSize(filled, inside.height())), Qt::red);
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    const int percent = span > 0 ? int(qint64(100) * (value_ - minimum_) / span) : 0;
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(inside, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
}

}  // namespace korval
