// The two seams that answer without showing anything: ScriptedDialogs for
// tests in the same process, FileScriptDialogs for scripts that run the real
// programs. Both read their answers by the same rules.

#include "platform/qt/ScriptedDialogs.h"

#include "platform/TextFile.h"
#include "platform/qt/QtDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kvl {
namespace {

const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("Cancel");

bool isWord(const QString& text, const QString& word)
{
    return text.trimmed().compare(word, Qt::CaseInsensitive) == 0;
}

Button messageAnswer(const std::optional<QString>& raw, const MessageRequest& request)
{
    if (raw) {
        const Button b = buttonFromText(*raw);
        if (b != NoButton && (request.buttons & b))
            return b;
    }
    return request.defaultButton;
}

// A chosen name as the dialog would give it: relative names count from the
// directory the dialog opened in; empty when cancelled.
QString chosenPath(const std::optional<QString>& raw, const QString& proposed,
                   const QString& dir)
{
    if (!raw || raw->isEmpty() || isWord(*raw, kCancel))
        return QString();
    QString name = isWord(*raw, kOk) ? proposed : *raw;
    if (name.isEmpty())
        return QString();
    if (QDir::isRelativePath(name) && !dir.isEmpty() && name != dir)
        name = QDir(dir).filePath(name);
    return name;
}

QString fileAnswer(const std::optional<QString>& raw, const FileDialogRequest& request)
{
    QString name = chosenPath(raw, request.fileName, request.initialDir);
    // The dialogs add the default extension to a name typed without one.
    if (!name.isEmpty() && !request.defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + request.defaultExt;
    return name;
}

std::optional<QString> inputAnswer(const std::optional<QString>& raw, const QString& initial)
{
    if (!raw || isWord(*raw, kOk))
        return initial;
    if (isWord(*raw, kCancel))
        return std::nullopt;
    return *raw;
}

std::optional<QColor> colorAnswer(const std::optional<QString>& raw, const QColor& initial)
{
    if (!raw || isWord(*raw, kOk))
        return initial;
    if (isWord(*raw, kCancel))
        return std::nullopt;
    const QColor color(raw->trimmed());
    return color.isValid() ? color : initial;
}

std::optional<QFont> fontAnswer(const std::optional<QString>& raw, const QFont& initial)
{
    if (!raw || isWord(*raw, kOk))
        return initial;
    if (isWord(*raw, kCancel))
        return std::nullopt;
    QFont font;
    return font.fromString(raw->trimmed()) ? font : initial;
}

bool okAnswer(const std::optional<QString>& raw)
{
    return !raw || !(isWord(*raw, kCancel) || isWord(*raw, QStringLiteral("No")));
}

// A script prints to a file by naming a PDF file where a printer is chosen:
// its absolute name, or nothing for any other answer.
std::optional<QString> pdfAnswer(const std::optional<QString>& raw)
{
    if (!raw)
        return std::nullopt;
    const QString name = raw->trimmed();
    if (name.size() <= 4 || !name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return std::nullopt;
    return QFileInfo(name).absoluteFilePath();
}

// Takes a PDF answer: the print jobs go to the file; the answer to show.
QString printToPdf(const QString& path)
{
    PrintToPdfFile(path);
    return QStringLiteral("Print to file ") + path;
}

bool choosesPrinter(const QDialog& dialog)
{
    return dialog.property(kPrinterChoiceProperty).toBool();
}

QString shown(const QString& value)
{
    return value.isEmpty() ? kCancel : value;
}

const QString kFileButtons = QStringLiteral("OK,Cancel");

// The buttons a modal window of the programs' own lists (Dialogs.h).
QStringList modalButtons(const QDialog& dialog)
{
    return dialog.property(kSeamButtonsProperty).toStringList();
}

QString modalButtonsText(const QStringList& buttons)
{
    return buttons.isEmpty() ? kFileButtons : buttons.join(QLatin1Char(','));
}

// The button of buttons that the answer names, or the first (the default).
QString answeredButton(const QStringList& buttons, const std::optional<QString>& raw)
{
    if (raw) {
        for (const QString& button : buttons) {
            if (isWord(*raw, button))
                return button;
        }
    }
    return buttons.first();
}

// The dialog's own push button of that caption, or nullptr.
QPushButton* findButton(QDialog& dialog, const QString& caption)
{
    const QList<QPushButton*> pushButtons = dialog.findChildren<QPushButton*>();
    for (QPushButton* button : pushButtons) {
        if (button->text().remove(QLatin1Char('&')) == caption)
            return button;
    }
    return nullptr;
}

// A button that a person could not press is not pressed by a script either:
// its work (a table of no parameters, say) must not be done.
bool refused(QDialog& dialog, const QString& caption)
{
    const QPushButton* button = findButton(dialog, caption);
    return button && !button->isEnabled();
}

QString refusedAnswer(const QString& caption)
{
    return caption + QStringLiteral(" refused: the button is disabled");
}

// A window is answered as it stands once shown: its activation (which may
// disable a button) has run before the answer is read and the buttons'
// states are taken. The scripted seams never show it, so they deliver the
// show event that would run that activation.
void showForAnswer(QDialog& dialog)
{
    if (dialog.isVisible())
        return;
    QShowEvent shown;
    QCoreApplication::sendEvent(&dialog, &shown);
}

// The answer of a window that lists no buttons: OK unless the answer
// cancels; a disabled OK is not pressed and the window counts as cancelled.
// refusal is set to the answer to record then.
bool plainAnswer(QDialog& dialog, const std::optional<QString>& raw, QString& refusal)
{
    if (!okAnswer(raw))
        return false;
    if (refused(dialog, kOk)) {
        refusal = refusedAnswer(kOk);
        return false;
    }
    return true;
}

// Presses the dialog's own push button of that caption, so that the dialog
// does its work as for a click; true when that accepted the dialog. A
// disabled button is not pressed.
bool pressButton(QDialog& dialog, const QString& caption)
{
    dialog.setResult(QDialog::Rejected);
    QPushButton* button = findButton(dialog, caption);
    if (button && button->isEnabled())
        button->click();
    return dialog.result() == QDialog::Accepted;
}

}  // namespace

// ---------------------------------------------------------------- ScriptedDialogs

std::optional<QString> ScriptedDialogs::take(const Record& record, QDialog* dialog)
{
    if (answers_.isEmpty())
        return std::nullopt;
    const Answer a = answers_.takeFirst();
    if (a.handler)
        return a.handler(record, dialog);
    return a.text;
}

void ScriptedDialogs::keep(Record record, const QString& answer)
{
    record.answer = answer;
    records_.append(record);
}

Button ScriptedDialogs::message(const MessageRequest& request)
{
    Record r{QStringLiteral("message"), request.caption, request.text,
             buttonsText(request.buttons), {}, {}, {}};
    const Button b = messageAnswer(take(r), request);
    keep(r, buttonText(b));
    return b;
}

FileDialogResult ScriptedDialogs::fileDialog(const QString& kind,
                                             const FileDialogRequest& request)
{
    Record r{kind, request.caption, request.fileName, kFileButtons, {}, request.filter,
             request.initialDir};
    const QString name = fileAnswer(take(r), request);
    keep(r, shown(name));
    return {name, request.filterIndex};
}

FileDialogResult ScriptedDialogs::openFile(const FileDialogRequest& request)
{
    return fileDialog(QStringLiteral("open"), request);
}

FileDialogResult ScriptedDialogs::saveFile(const FileDialogRequest& request)
{
    return fileDialog(QStringLiteral("save"), request);
}

std::optional<QString> ScriptedDialogs::chooseDirectory(const QString& caption,
                                                        const QString& startDir)
{
    Record r{QStringLiteral("directory"), caption, startDir, kFileButtons, {}, {}, startDir};
    const QString dir = chosenPath(take(r), startDir, startDir);
    keep(r, shown(dir));
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& caption, const QString& prompt,
                                                 const QString& initial)
{
    Record r{QStringLiteral("input"), caption, prompt, kFileButtons, {}, {}, {}};
    const std::optional<QString> text = inputAnswer(take(r), initial);
    keep(r, text ? *text : kCancel);
    return text;
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor& initial, const QList<QColor>&)
{
    Record r{QStringLiteral("color"), QStringLiteral("Color"), initial.name(), kFileButtons,
             {}, {}, {}};
    const std::optional<QColor> color = colorAnswer(take(r), initial);
    keep(r, color ? color->name() : kCancel);
    return color;
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont& initial)
{
    Record r{QStringLiteral("font"), QStringLiteral("Font"), initial.toString(), kFileButtons,
             {}, {}, {}};
    const std::optional<QFont> font = fontAnswer(take(r), initial);
    keep(r, font ? font->toString() : kCancel);
    return font;
}

bool ScriptedDialogs::printerSetup()
{
    Record r{QStringLiteral("printer"), QStringLiteral("Print Setup"), {}, kFileButtons,
             {}, {}, {}};
    const std::optional<QString> raw = take(r);
    if (const std::optional<QString> pdf = pdfAnswer(raw)) {
        keep(r, printToPdf(*pdf));
        return true;
    }
    const bool ok = okAnswer(raw);
    keep(r, ok ? kOk : kCancel);
    return ok;
}

Button ScriptedDialogs::runModal(QDialog& dialog)
{
    showForAnswer(dialog);
    const QStringList buttons = modalButtons(dialog);
    Record r{QStringLiteral("modal"), dialog.windowTitle(), modalText(dialog),
             modalButtonsText(buttons), {}, {}, {}};
    const std::optional<QString> raw = take(r, &dialog);
    if (const std::optional<QString> pdf = choosesPrinter(dialog) && !refused(dialog, kOk)
                                               ? pdfAnswer(raw)
                                               : std::nullopt) {
        dialog.setResult(QDialog::Accepted);
        keep(r, printToPdf(*pdf));
        return Ok;
    }
    bool accepted;
    QString answer;
    if (raw && raw->isEmpty()) {
        accepted = dialog.result() == QDialog::Accepted;
    } else if (!buttons.isEmpty()) {
        const QString press = answeredButton(buttons, raw);
        answer = refused(dialog, press) ? refusedAnswer(press) : press;
        accepted = pressButton(dialog, press);
    } else {
        accepted = plainAnswer(dialog, raw, answer);
    }
    dialog.setResult(accepted ? QDialog::Accepted : QDialog::Rejected);
    // Recorded once its work is done: the messages that a button shows come
    // before the window in the records (they took their answers after it).
    keep(r, !answer.isEmpty() ? answer : accepted ? kOk : kCancel);
    return accepted ? Ok : Cancel;
}

void ScriptedDialogs::beep(int)
{
    ++beeps_;
}

// -------------------------------------------------------------- FileScriptDialogs

FileScriptDialogs::FileScriptDialogs(QString logPath, QString answersPath)
    : logPath_(std::move(logPath)), answersPath_(std::move(answersPath))
{
}

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

qsizetype countLines(int fd)
{
    qsizetype lines = 0;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
        offset += n;
    }
    return lines;
}

}  // namespace

void FileScriptDialogs::exchange(
    const QString& caption, const QString& text, const QString& buttons,
    const std::function<QString(const std::optional<QString>&)>& decide)
{
    // The log is shared with the programs this one starts: the lock keeps
    // the count of answered windows and the new line together.
    const QByteArray logName = QFile::encodeName(logPath_);
    const int fd = ::open(logName.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Without a log there is no place in the script: default answers.
        decide(std::nullopt);
        return;
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const qsizetype answered = countLines(fd);
    std::optional<QString> raw;
    QList<QByteArray> lines;
    if (!answersPath_.isEmpty() && readTextLines(answersPath_, lines) && answered < lines.size())
        raw = QString::fromUtf8(lines[answered]);
    const QString answer = decide(raw);
    writeAll(fd, (dialogLogLine(caption, text, buttons, answer) + QLatin1Char('\n')).toUtf8());
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

Button FileScriptDialogs::message(const MessageRequest& request)
{
    Button b = request.defaultButton;
    exchange(request.caption, request.text, buttonsText(request.buttons),
             [&](const std::optional<QString>& raw) {
                 b = messageAnswer(raw, request);
                 return buttonText(b);
             });
    return b;
}

FileDialogResult FileScriptDialogs::fileDialog(const FileDialogRequest& request)
{
    QString name;
    exchange(request.caption, request.fileName, kFileButtons,
             [&](const std::optional<QString>& raw) {
                 name = fileAnswer(raw, request);
                 return shown(name);
             });
    return {name, request.filterIndex};
}

FileDialogResult FileScriptDialogs::openFile(const FileDialogRequest& request)
{
    return fileDialog(request);
}

FileDialogResult FileScriptDialogs::saveFile(const FileDialogRequest& request)
{
    return fileDialog(request);
}

std::optional<QString> FileScriptDialogs::chooseDirectory(const QString& caption,
                                                          const QString& startDir)
{
    QString dir;
    exchange(caption, startDir, kFileButtons, [&](const std::optional<QString>& raw) {
        dir = chosenPath(raw, startDir, startDir);
        return shown(dir);
    });
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QString> FileScriptDialogs::inputBox(const QString& caption,
                                                   const QString& prompt,
                                                   const QString& initial)
{
    std::optional<QString> text;
    exchange(caption, prompt, kFileButtons, [&](const std::optional<QString>& raw) {
        text = inputAnswer(raw, initial);
        return text ? *text : kCancel;
    });
    return text;
}

std::optional<QColor> FileScriptDialogs::chooseColor(const QColor& initial,
                                                     const QList<QColor>&)
{
    std::optional<QColor> color;
    exchange(QStringLiteral("Color"), initial.name(), kFileButtons,
             [&](const std::optional<QString>& raw) {
                 color = colorAnswer(raw, initial);
                 return color ? color->name() : kCancel;
             });
    return color;
}

std::optional<QFont> FileScriptDialogs::chooseFont(const QFont& initial)
{
    std::optional<QFont> font;
    exchange(QStringLiteral("Font"), initial.toString(), kFileButtons,
             [&](const std::optional<QString>& raw) {
                 font = fontAnswer(raw, initial);
                 return font ? font->toString() : kCancel;
             });
    return font;
}

bool FileScriptDialogs::printerSetup()
{
    bool ok = true;
    exchange(QStringLiteral("Print Setup"), QString(), kFileButtons,
             [&](const std::optional<QString>& raw) {
                 if (const std::optional<QString> pdf = pdfAnswer(raw))
                     return printToPdf(*pdf);
                 ok = okAnswer(raw);
                 return ok ? kOk : kCancel;
             });
    return ok;
}

Button FileScriptDialogs::runModal(QDialog& dialog)
{
    showForAnswer(dialog);
    const QStringList buttons = modalButtons(dialog);
    bool accepted = true;
    QString press;
    exchange(dialog.windowTitle(), modalText(dialog), modalButtonsText(buttons),
             [&](const std::optional<QString>& raw) {
                 if (const std::optional<QString> pdf =
                         choosesPrinter(dialog) && !refused(dialog, kOk) ? pdfAnswer(raw)
                                                                         : std::nullopt)
                     return printToPdf(*pdf);
                 if (!buttons.isEmpty()) {
                     press = answeredButton(buttons, raw);
                     return refused(dialog, press) ? refusedAnswer(press) : press;
                 }
                 QString refusal;
                 accepted = plainAnswer(dialog, raw, refusal);
                 return !refusal.isEmpty() ? refusal : accepted ? kOk : kCancel;
             });
    // The button's work may show messages of its own, which take the log's
    // next lines: it runs once this window's line is written and the log is
    // free again.
    if (!press.isEmpty())
        accepted = pressButton(dialog, press);
    dialog.setResult(accepted ? QDialog::Accepted : QDialog::Rejected);
    return accepted ? Ok : Cancel;
}

void FileScriptDialogs::beep(int)
{
    // A scripted run has nobody to hear it; the log keeps to windows.
}

// ------------------------------------------------------------------ modal text

void setModalText(QDialog& dialog, const QString& text)
{
    dialog.setProperty("kvlModalText", text);
}

QString modalText(const QDialog& dialog)
{
    return dialog.property("kvlModalText").toString();
}

// ------------------------------------------------------------------- choosing

void installDialogsFromEnvironment(DialogSeam* interactive)
{
    const QString log = qEnvironmentVariable("KVL_DIALOG_LOG");
    if (log.isEmpty()) {
        setDialogs(interactive);
        return;
    }
    // Never destroyed: questions may come until the last moment of the
    // process, static destructors included.
    static FileScriptDialogs* scripted = nullptr;
    FileScriptDialogs* previous = scripted;
    scripted = new FileScriptDialogs(log, qEnvironmentVariable("KVL_DIALOG_ANSWERS"));
    setDialogs(scripted);
    delete previous;
}

}  // namespace kvl
