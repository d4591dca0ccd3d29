#include "shell/Compilin.h"

#include "platform/Fonts.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cstdlib>

namespace kvl {

TCompiling::TCompiling(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("Compiling"));
    setWindowTitle(QStringLiteral("Compiling"));
    setFixedSize(219, 58);
    QFont bold(InstalledFace(QStringLiteral("MS Sans Serif")));
    bold.setBold(true);
    Label1 = new QLabel(QStringLiteral("Loading... "), this);
    Label1->setObjectName(QStringLiteral("label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(bold);
    LineL = new QLabel(this);
    LineL->setObjectName(QStringLiteral("LineL"));
    LineL->setFont(bold);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addWidget(LineL, 1);
}

void TCompiling::FormActivate()
{
    Label1->repaint();
    LineL->repaint();
    LastUpdateTick = 0;
}

void TCompiling::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TCompiling::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Another window of the shell becoming active hides the status window.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        QWidget* active = QApplication::activeWindow();
        if (active && active != this)
            hide();
    }
}

void TCompiling::Update(int32_t n)
{
    const uint32_t now = tickCount();
    // The difference is taken both ways, as the tick counter may wrap.
    const uint32_t forward = now - LastUpdateTick;
    const uint32_t backward = LastUpdateTick - now;
    if (std::min(forward, backward) <= 100 && LastUpdateTick != 0)
        return;
    if (n == 0)
        Label1->setText(QStringLiteral("Loading... "));
    else if (n > 0)
        Label1->setText(QStringLiteral("Reading line "));
    else
        Label1->setText(QStringLiteral("KORVAL Run "));
    const int64_t m = std::llabs(int64_t(n));
    LineL->setText(QString::number(m));
    LineL->setVisible(m > 0);
    LineL->repaint();
    // Input addressed to the status window while it shows progress is not
    // meant for it; it has no controls, so there is nothing to drop here.
    repaint();
    ++Repaints;
    LastUpdateTick = now;
}

}  // namespace kvl
