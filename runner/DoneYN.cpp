/*
 * Builds the end-of-run Yes/No question, whose answer is the dialog's result. Its wording is
 * stored as the window's modal text for the scripted dialog seams, and each showing recentres it
 * on the primary screen's free area.
 */
#include "runner/DoneYN.h"

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "runner/Fonts.h"
#include "runner/logic/RunnerStartup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korval {

TDoneYN::TDoneYN(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DoneYN"));
    Label1 = new QLabel(QStringLiteral("Calculations completed!  Exit Online Plotter?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn1 = new QPushButton(QStringLiteral("&Yes"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&No"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    VerNo = new QLabel(this);
    VerNo->setObjectName(QStringLiteral("VerNo"));
    // The dialog's result tells the buttons apart: Yes gives Accepted, No gives Rejected.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->addWidget(VerNo, 0, Qt::AlignRight);
    // FormCreate runs last because it works on Label1 and VerNo, which must already exist.
    FormCreate();
}

void TDoneYN::FormCreate()
{
    setPixelStableFonts(Label1, VerNo);
    VerNo->setText(VersionText);
    // Copied from the label, so what the scripted seams record is always the wording shown.
    kvl::setModalText(*this, Label1->text());
}

}  // namespace korval

namespace korval {

// The question stands at the desktop's centre, whatever window asks it.
void TDoneYN::showEvent(QShowEvent* event)
{
    // The base handler runs first. The move then centres the dialog's rectangle on the centre of
    // the screen area not taken by panels.
    QDialog::showEvent(event);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    move(desktop.center() - rect().center());
}

}  // namespace korval
