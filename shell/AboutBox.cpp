#include "shell/AboutBox.h"

#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kvl {

namespace {

// A small emblem for the box: a curve rising over a grid of time steps.
QPixmap Emblem()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::lightGray, 1));
    for (int x = 8; x <= 56; x += 8)
        painter.drawLine(x, 8, x, 56);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(4, 4, 55, 55);
    painter.setPen(QPen(Qt::red, 2));
    QPointF last(8, 52);
    for (int x = 8; x <= 56; x += 4) {
        const double t = (x - 8) / 48.0;
        const QPointF next(x, 52 - 40 * t * t * (3 - 2 * t));
        painter.drawLine(last, next);
        last = next;
    }
    return pixmap;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About KVLSHELL"));

    ProductName = new QLabel(FormikMode ? QStringLiteral("FORMIK") : QStringLiteral("KVLSHELL"));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont titleFont(InstalledFace(QStringLiteral("Arial")), 24, QFont::Bold);
    ProductName->setFont(titleFont);
    ProductName->setAlignment(Qt::AlignCenter);
    ProductName->setAutoFillBackground(true);
    ProductName->setStyleSheet(
        QStringLiteral("QLabel { background-color: red; color: white; padding: 6px; }"));

    Comments = new QLabel(FormikMode ? QStringLiteral("An Editor Program for KORVAL")
                                     : QStringLiteral("An Environment Program for KORVAL"));
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setAlignment(Qt::AlignCenter);

    Version = new QLabel(QStringLiteral("Version ") + QLatin1String(VersionText)
                         + QStringLiteral("    05/21/03"));
    Version->setObjectName(QStringLiteral("Version"));
    Version->setAlignment(Qt::AlignCenter);

    auto* picture = new QLabel;
    picture->setPixmap(Emblem());

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Comments);
    texts->addWidget(Version);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // A script sees the box's own texts and its one button.
    setModalText(*this, ProductName->text() + QLatin1Char('\n') + Comments->text()
                            + QLatin1Char('\n') + Version->text());
    setProperty(kSeamButtonsProperty, QStringList{QStringLiteral("OK")});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Wide enough for the whole caption in its title bar.
    layout->addStrut(CaptionWidth());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TAboutBox::ShownCaption() const
{
    // The desktop shows the program's name after a caption that does not
    // end with it ("About KVLSHELL" in FORMIK's personality).
    const QString name = QGuiApplication::applicationDisplayName();
    const QString title = windowTitle();
    if (name.isEmpty() || title.endsWith(name))
        return title;
    return title + QStringLiteral(" \u2014 ") + name;
}

int TAboutBox::CaptionWidth() const
{
    QFont font = QApplication::font();
    font.setBold(true);
    // The window's icon and its title buttons stand beside the caption.
    const int buttons = 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(font).horizontalAdvance(ShownCaption()) + buttons;
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Centred on the screen, wherever the main window stands (it may not be
    // maximised yet when the box first shows).
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    if (!shownOn)
        shownOn = QGuiApplication::primaryScreen();
    if (shownOn) {
        adjustSize();
        move(shownOn->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

}  // namespace kvl
