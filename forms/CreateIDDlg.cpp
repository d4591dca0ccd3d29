/*
 * A dialog that gathers a distributable's title, author, destination directory and file list.
 * FormActivate fills these from RIROZIVO.DFT in the program directory. OKBtnClick writes them back
 * there, copies each listed file and the support files into the destination, and saves a
 * KVLSHELL.DFT in it. DistributableDir is shared state: theDirEditEnter and OKBtnClick store it
 * with a trailing separator, and the directory chooser starts from it. Giving focus to the
 * directory field opens that chooser through the event filter.
 */
#include "forms/CreateIDDlg.h"

#include "platform/Fonts.h"
#include "forms/logic/Distributable.h"
#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SettingsFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

// The last destination chosen, outliving any one dialog; when it is not empty it ends in a
// separator, so file names can be appended to it directly.
QString DistributableDir;

namespace {

// An empty text stays empty rather than becoming "/", so it never turns into the root directory;
// "C:\OUT" becomes "C:\OUT/", and "D/" is left as it is.
QString WithSeparator(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

QString RirozivoPath()
{
    return ProgramDir + QStringLiteral("/RIROZIVO.DFT");
}

}  // namespace

TCreateIDDlg::TCreateIDDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreateIDDlg"));
    setWindowTitle(QStringLiteral("Create FORMIK Distributable"));
    QFont bold(FaceFont(QStringLiteral("MS Sans Serif"), 8));
    bold.setBold(true);
    setFont(bold);
    TitleEdit = new QLineEdit;
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    AuthorEdit = new QLineEdit;
    AuthorEdit->setObjectName(QStringLiteral("AuthorEdit"));
    theDirEdit = new QLineEdit;
    theDirEdit->setObjectName(QStringLiteral("theDirEdit"));
    // Watched so that entering the field, by mouse or by Tab, opens the directory chooser.
    theDirEdit->installEventFilter(this);
    thelist = new QPlainTextEdit;
    thelist->setObjectName(QStringLiteral("thelist"));
    thelist->setLineWrapMode(QPlainTextEdit::NoWrap);
    BrowseBtn = new QPushButton(QStringLiteral("Browse"));
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    // As the default button, Browse and not OK answers the Enter key, so Enter never builds the
    // distributable by accident.
    BrowseBtn->setDefault(true);
    EncodeCB = new QCheckBox(QStringLiteral("Encode files"));
    EncodeCB->setObjectName(QStringLiteral("EncodeCB"));
    EncodeCB->setEnabled(false);  // copies are always plain
    OKBtn = new QPushButton(QStringLiteral("OK"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(BrowseBtn, &QPushButton::clicked, this, &TCreateIDDlg::BrowseBtnClick);
    // OK closes the dialog; the shell's command builds on its OK result.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title:"), TitleEdit);
    form->addRow(QStringLiteral("Author:"), AuthorEdit);
    form->addRow(QStringLiteral("Destination Directory:"), theDirEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BrowseBtn);
    buttons->addWidget(EncodeCB);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Include the following files:")));
    layout->addWidget(thelist, 1);
    layout->addLayout(buttons);
}

bool TCreateIDDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == theDirEdit && event->type() == QEvent::FocusIn)
        theDirEditEnter();
    // The focus event is passed on as well, so the field still takes the focus after the chooser
    // closes.
    return QDialog::eventFilter(watched, event);
}

void TCreateIDDlg::FormActivate()
{
    const QString path = RirozivoPath();
    if (!isFile(path))
        return;
    // When the file is missing, unreadable or not parsed, the fields keep what they already hold.
    QList<QByteArray> lines;
    TDistributableEntries entries;
    if (!readShortStringLines(path, lines) || !ParseRirozivo(lines, entries))
        return;
    TitleEdit->setText(entries.Title);
    AuthorEdit->setText(entries.Author);
    theDirEdit->setText(entries.Directory);
    thelist->setPlainText(entries.Files.join(QLatin1Char('\n')));
}

void TCreateIDDlg::BrowseBtnClick()
{
    FileDialogRequest request;
    request.caption = QStringLiteral("Select FORMIK files to include");
    request.filter = QStringLiteral("FORMIK files|*.KVD|KORVAL files |*.DCK|All files|*.*");
    request.defaultExt = QStringLiteral("KVD");
    request.mustExist = true;
    request.initialDir = QDir::currentPath();
    // Each chosen name is cut to ShortStringCapacity characters and appended as its own line below
    // the names already listed.
    const FileDialogResult chosen = dialogs().openFile(request);
    if (!chosen)
        return;
    // The seam answers one name; several chosen names come separated by
    // line breaks.
    for (const QString& name : chosen.fileName.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        thelist->appendPlainText(name.left(ShortStringCapacity));
}

void TCreateIDDlg::theDirEditEnter()
{
    const std::optional<QString> chosen =
        dialogs().chooseDirectory(QStringLiteral("Destination Directory"), DistributableDir);
    if (!chosen)
        return;
    DistributableDir = WithSeparator(*chosen);
    // Blocks the field's signals while the text is set, so the new text emits no change signal.
    const QSignalBlocker block(theDirEdit);
    theDirEdit->setText(DistributableDir);
}

bool TCreateIDDlg::OKBtnClick()
{
    // Without a destination every copy and the settings file would land in
    // the current directory, the program's own KVLSHELL.DFT included.
    if (theDirEdit->text().trimmed().isEmpty()) {
        ShowKindMessage(QStringLiteral("The Destination Directory is empty.  Please enter the "
                                       "directory for the distributable."),
                        mkError, true);
        return false;
    }
    // For example, "C:/OUT" becomes "C:/OUT/", so that KVLSHELL.DFT and the copies land inside the
    // directory and not beside it.
    DistributableDir = WithSeparator(theDirEdit->text());
    if (!isDirectory(DistributableDir)) {
        const Button answer = ShowKindMessage(QStringLiteral("Directory ") + DistributableDir
                                                  + QStringLiteral(" does not exist.  Create new"
                                                                   " directory?"),
                                              mkWarningYesNo, true);
        // mkdir creates only the last level of the path, so a missing parent directory makes this
        // fail.
        if (answer == Yes && !QDir().mkdir(resolvePath(DistributableDir))) {
            ShowKindMessage(QStringLiteral("Cannot create directory ") + DistributableDir,
                            mkError, false);
            return false;
        }
    }

    TDistributableEntries entries;
    entries.Title = TitleEdit->text();
    entries.Author = AuthorEdit->text();
    entries.Directory = theDirEdit->text();
    entries.Files = thelist->toPlainText().split(QLatin1Char('\n'));
    // An empty list splits into one empty string; it is dropped so that no blank entry is saved.
    if (entries.Files == QStringList(QString()))
        entries.Files.clear();
    // The list is saved as typed, leading blanks and empty lines included, before any file is
    // copied.
    writeTextLines(resolvePath(RirozivoPath()), RirozivoLines(entries));

    for (QString file : entries.Files) {
        // Leading blanks are removed from the copy only, and empty lines are skipped.
        while (file.startsWith(QLatin1Char(' ')))
            file.remove(0, 1);
        if (!file.isEmpty())
            CopyFormFileToDistributable(file, DistributableDir);
    }
    for (const QString& file : SupportFiles())
        CopySupportFile(file, DistributableDir);

    // The distributable's settings: these, with its own directory as the
    // engine directory, which the running shell now uses too.
    DirectorySettings.LinkCount = 5;
    DirectorySettings.Directories[0] = DistributableDir;
    // The name is appended directly, which relies on the separator that WithSeparator added above.
    saveDftFile(DistributableDir + QStringLiteral("KVLSHELL.DFT"), currentDftSettings());
    return true;
}

}  // namespace kvl
