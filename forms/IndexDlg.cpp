#include "forms/IndexDlg.h"

#include "platform/Dialogs.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "shell/Lib1Widgets.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "shell/ChildHost.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Lib1.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

TIndexDlg::TIndexDlg(TChildHost& host, QWidget* parent) : QDialog(parent), Host_(host)
{
    setObjectName(QStringLiteral("IndexDlg"));
    setWindowTitle(QStringLiteral("Select Project"));
    auto* layout = new QVBoxLayout(this);
    for (QLabel** label : {&Label1, &Label2, &Label3}) {
        *label = new QLabel;
        (*label)->setAlignment(Qt::AlignCenter);
        layout->addWidget(*label);
    }
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    theList = new QListWidget;
    theList->setObjectName(QStringLiteral("theList"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(160, 160);
    Image1->setScaledContents(true);
    auto* middle = new QHBoxLayout;
    middle->addWidget(theList, 1);
    middle->addWidget(Image1);
    layout->addLayout(middle);
    OKBtn = new QPushButton(QStringLiteral("OK"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Enter opens the chosen entry, from the list too: the list passes the
    // key on to the dialog, whose default button OK is.
    OKBtn->setDefault(true);
    layout->addLayout(buttons);
    connect(theList, &QListWidget::itemClicked, this, &TIndexDlg::theListClick);
    // The entry chosen is the one selected, by click or arrow key. Not the
    // list's current row: the list makes its first row current, unselected,
    // when it gets the focus back (after the help viewer, say).
    connect(theList, &QListWidget::itemSelectionChanged, this, &TIndexDlg::theListClick);
    connect(theList, &QListWidget::itemDoubleClicked, this, &TIndexDlg::theListDblClick);
    connect(OKBtn, &QPushButton::clicked, this, &TIndexDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TIndexDlg::HelpBtnClick);
    OKBtn->setFocus();
}

void TIndexDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TIndexDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    ReadFailureShown = false;
}

bool TIndexDlg::event(QEvent* event)
{
    // Coming back from the help viewer reads the index again.
    if (event->type() == QEvent::WindowActivate && isVisible() && !Busy)
        FormActivate();
    return QDialog::event(event);
}

void TIndexDlg::FormActivate()
{
    if (!Busy) {
        TIndexFile index;
        QString error;
        if (!ReadIndexFile(IndexFile, index, &error) && !ReadFailureShown) {
            ReadFailureShown = true;
            ShowKindMessage(QStringLiteral("File ") + IndexFile + QStringLiteral(" could not be read: ")
                                + error,
                            mkError, true);
        }
        Label1->setText(index.Titles[0]);
        Label2->setText(index.Titles[1]);
        Label3->setText(index.Titles[2]);
        Entries = index.Entries;
        const QSignalBlocker block(theList);
        theList->clear();
        for (const TIndexEntry& entry : Entries)
            theList->addItem(entry.Text);
        theList->setCurrentRow(-1);
        Image1->clear();
    }
    OKBtn->setEnabled(false);
    HelpBtn->setEnabled(false);
}

int TIndexDlg::ChosenRow() const
{
    const QList<QListWidgetItem*> chosen = theList->selectedItems();
    const int row = chosen.isEmpty() ? -1 : theList->row(chosen.first());
    return row < Entries.size() ? row : -1;
}

const TIndexEntry* TIndexDlg::Chosen() const
{
    const int row = ChosenRow();
    return row >= 0 ? &Entries.at(row) : nullptr;
}

void TIndexDlg::theListClick()
{
    const TIndexEntry* entry = Chosen();
    if (!entry || !isFile(entry->FileName)) {
        OKBtn->setEnabled(false);
        HelpBtn->setEnabled(false);
        Image1->clear();
        return;
    }
    OKBtn->setEnabled(true);
    const QImage picture = entry->PictureName.isEmpty()
                               ? QImage()
                               : LoadPictureOrTell(entry->PictureName, logicalDpiX(),
                                                   entry->PictureName);
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));
    else
        Image1->clear();
    HelpBtn->setEnabled(!entry->HelpName.isEmpty() && isFile(entry->HelpName));
}

void TIndexDlg::OKBtnClick()
{
    const int row = ChosenRow();
    if (row < 0)
        return;
    TIndexEntry& entry = Entries[row];
    if (!isFile(entry.FileName)) {
        ShowKindMessage(QStringLiteral("File ") + entry.FileName + QStringLiteral(" was not found"),
                        mkError, true);
        return;
    }
    // Relative names count from the index file's directory.
    if (!QFileInfo(entry.FileName).isAbsolute() && !entry.FileName.contains(QLatin1Char(':'))) {
        const QString dir = DirectoryOf(IndexFile);
        if (!dir.isEmpty())
            entry.FileName = dir + QLatin1Char('/') + entry.FileName;
    }
    // As every other road opens a file: from its own directory, where a
    // form finds the pictures and lists it names.
    const QString dir = DirectoryOf(entry.FileName);
    if (!dir.isEmpty())
        changeDirectory(resolvePath(dir));
    Busy = true;
    Host_.ReadaFile(entry.FileName);
    Busy = false;
    accept();
}

void TIndexDlg::theListDblClick()
{
    OKBtnClick();
    accept();
}

void TIndexDlg::HelpBtnClick()
{
    const TIndexEntry* entry = Chosen();
    if (!entry || entry->HelpName.isEmpty() || !isFile(entry->HelpName))
        return;
    TAddHelpDlg viewer(this);
    viewer.Subject = entry->Text;
    viewer.HelpFile = entry->HelpName;
    viewer.SetupWindow();
    if (!viewer.HandedToHelpSystem)
        dialogs().runModal(viewer);
    // Back from its help, the dialog starts afresh: the index read again,
    // no entry chosen, OK and Help disabled. Not left to the activation of
    // the window, which a window manager may not give it.
    FormActivate();
}

TAddHelpDlg::TAddHelpDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddHelpDlg"));
    HelpMemo = new QPlainTextEdit(QStringLiteral("Help is not available for this subject"));
    HelpMemo->setObjectName(QStringLiteral("HelpMemo"));
    HelpMemo->setReadOnly(true);
    OKBtn = new QPushButton(QStringLiteral("OK"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CopyB = new QPushButton(QStringLiteral("Copy"));
    CopyB->setObjectName(QStringLiteral("CopyB"));
    CopyB->setEnabled(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CopyB, &QPushButton::clicked, this, &TAddHelpDlg::CopyBClick);
    // The copy button follows every change of the selection (not only when the
    // mouse moved over the text).
    connect(HelpMemo, &QPlainTextEdit::selectionChanged, this,
            [this] { CopyB->setEnabled(HelpMemo->textCursor().hasSelection()); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CopyB);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HelpMemo, 1);
    layout->addLayout(buttons);
    resize(480, 360);
    HelpMemo->setFocus();
}

void TAddHelpDlg::SetupWindow()
{
    setWindowTitle(QStringLiteral("Help for ") + Subject);
    const QString path = resolvePath(HelpFile);
    QFile file;
    if (!openForReading(file, path)) {
        HelpMemo->setPlainText(QStringLiteral("Help information is not available for this subject."));
        return;
    }
    if (file.peek(2) == "?_") {
        // A file of the platform's help system: the desktop's viewer stands
        // in for it.
        HandedToHelpSystem = true;
        openDocument(path);
        return;
    }
    if (file.size() > HelpTextCapacity) {
        ShowKindMessage(QStringLiteral("This file contains ") + QString::number(file.size())
                            + QStringLiteral(" characters.  The maximum is 60000 characters."
                                             "  Sorry..."),
                        mkInformation, true);
        return;
    }
    HelpMemo->setPlainText(ReflowHelpText(splitLines(file.readAll())));
}

void TAddHelpDlg::CopyBClick()
{
    QApplication::clipboard()->setText(HelpMemo->textCursor().selectedText());
}

}  // namespace kvl
