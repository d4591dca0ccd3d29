/*
 * Shows the real Qt dialogs behind the dialog seam: message boxes, file and directory pickers,
 * input, colour and font choosers and printer setup, each parented to the active window and run
 * modally. Helpers turn the program's message types and buttons into QMessageBox icons and
 * standard buttons, and runFileDialog serves both open and save, with one-based filter indexes on
 * both sides. One high-resolution printer, built on first use, is shared by the setup dialog and
 * PrintToPdfFile, so a PDF target set there stays on it for later print jobs.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace kvl {
namespace {

// May be null when no window of the application is active; the dialogs then open as top-level
// windows.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// Plain and any value not listed fall through to a box without an icon.
QMessageBox::Icon iconFor(MessageType type)
{
    switch (type) {
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    case MessageType::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// NoButton and unlisted values give QMessageBox::NoButton, so a request whose default is NoButton
// sets no default button.
QMessageBox::StandardButton standardFor(Button button)
{
    switch (button) {
    case Ok:
        return QMessageBox::Ok;
    case Cancel:
        return QMessageBox::Cancel;
    case Yes:
        return QMessageBox::Yes;
    case No:
        return QMessageBox::No;
    case NoButton:
        break;
    }
    return QMessageBox::NoButton;
}

FileDialogResult runFileDialog(const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(dialogParent(), request.caption, request.initialDir);
    // Qt's own dialog: its name filters match without regard to case, as the
    // upper-case patterns of the filters were written for.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save dialogs accept any name; open dialogs demand an existing file only when the request
    // says mustExist.
    dialog.setFileMode(save || !request.mustExist ? QFileDialog::AnyFile
                                                  : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The one-based index is clamped into the list: with three filters, an index of 0 selects
        // the first and 7 the third.
        const int index = qBound(1, request.filterIndex, int(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // On cancel, or when nothing is selected, the caller gets an empty name and its own filter
    // index back.
    FileDialogResult result{QString(), request.filterIndex};
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.fileName = dialog.selectedFiles().first();
    // The chosen filter is looked up by its text in the list handed over; when it is not found,
    // the request's index stands.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        result.filterIndex = int(chosen) + 1;
    return result;
}

}  // namespace

Button QtDialogs::message(const MessageRequest& request)
{
    // Messages break lines with a lone CR as well; file names may hold "<",
    // which must not switch the box to rich text.
    QString text = request.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(iconFor(request.type), request.caption, text, QMessageBox::NoButton,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    // Only the four known buttons are taken, in this fixed order; a request naming none still gets
    // OK so the box can be closed.
    QMessageBox::StandardButtons set;
    for (const Button b : {Yes, No, Ok, Cancel}) {
        if (request.buttons & b)
            set |= standardFor(b);
    }
    if (set == QMessageBox::NoButton)
        set = QMessageBox::Ok;
    box.setStandardButtons(set);
    box.setDefaultButton(standardFor(request.defaultButton));
    // Escape maps to Cancel only when Cancel is offered; otherwise the default branch below picks
    // the answer.
    if (request.buttons & Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        // Closed by the title bar or Escape: Cancel where offered, else the
        // only way out the box has.
        if (request.buttons & Cancel)
            return Cancel;
        if (request.buttons & No)
            return No;
        return Ok;
    }
}

FileDialogResult QtDialogs::openFile(const FileDialogRequest& request)
{
    return runFileDialog(request, false);
}

FileDialogResult QtDialogs::saveFile(const FileDialogRequest& request)
{
    return runFileDialog(request, true);
}

std::optional<QString> QtDialogs::chooseDirectory(const QString& caption,
                                                  const QString& startDir)
{
    const QString dir = QFileDialog::getExistingDirectory(
        dialogParent(), caption, startDir,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty result, which is what a cancelled picker gives, becomes no answer.
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QString> QtDialogs::inputBox(const QString& caption, const QString& prompt,
                                           const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), caption, prompt,
                                                QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial,
                                             const QList<QColor>& customColors)
{
    // Only as many colours as Qt has custom slots are copied; extra ones are dropped. The slots
    // are Qt-wide, so they stay for later colour dialogs.
    const int slotCount = QColorDialog::customCount();
    for (int i = 0; i < slotCount && i < customColors.size(); ++i)
        QColorDialog::setCustomColor(i, customColors[i]);
    QColorDialog dialog(initial, dialogParent());
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QFont> QtDialogs::chooseFont(const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, dialogParent(), QString(),
                                            QFontDialog::DontUseNativeDialog);
    if (!ok)
        return std::nullopt;
    return font;
}

bool QtDialogs::printerSetup()
{
    // The dialog works on the shared printer itself, so what it sets there is used by the
    // following print jobs.
    QPrintDialog dialog(&sharedPrinter(), dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

Button QtDialogs::runModal(QDialog& dialog)
{
    // Any result other than Accepted, closing by the title bar included, counts as Cancel.
    return dialog.exec() == QDialog::Accepted ? Ok : Cancel;
}

void QtDialogs::beep(int)
{
    // The sound value is ignored: Qt offers one plain beep.
    QApplication::beep();
}

QPrinter& sharedPrinter()
{
    // A function-local static, built on the first call and kept until the process ends.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void PrintToPdfFile(const QString& path)
{
    QPrinter& printer = sharedPrinter();
    // Nothing here resets the format: every print job after this call goes to the file until
    // something changes the printer again.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

}  // namespace kvl
