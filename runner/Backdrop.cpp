/*
 * Sizes the start-up backdrop to the primary screen and hides it as soon as it stops being the
 * active window.
 */
#include "runner/Backdrop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace korval {

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("KORVAL"));
    FormCreate();
}

void TForm1::FormCreate()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry(0, 0, screen.width(), screen.height() - 40);
}

void TForm1::FormDeactivate()
{
    hide();
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The base handler runs first; only a visible window that has just lost activation hides.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        FormDeactivate();
}

}  // namespace korval
