#pragma once

// The scripted implementations of the dialog seam: the one tests answer in
// the process and the one that scripted runs answer from files. They handle
// QDialog objects, so they live beside the Qt implementation.

#include "platform/Dialogs.h"

#include <functional>
#include <optional>

namespace kvl {

// Chooses the seam for a program from its environment: the file-driven seam
// when KVL_DIALOG_LOG is set, otherwise the given interactive one.
// Call once from main() after the QApplication exists.
void installDialogsFromEnvironment(DialogSeam* interactive);

// The wording of a modal window of the programs' own that asks something
// (the runner's end-of-run question): the scripted seams record it as the
// window's text, as they do a message box's. Windows without one record an
// empty text.
void setModalText(QDialog& dialog, const QString& text);
QString modalText(const QDialog& dialog);

// A seam for tests: records every request and answers from a queue.
// An answer is a text ("OK", "Cancel", "Yes", "No", a file or directory name,
// an input text) or a function that gets the request's record (and, for
// runModal, the dialog, so that a test can fill its controls first).
// Without a queued answer the default button answers (file and directory
// dialogs: cancelled). Answers and records mean, by kind:
//   message    text = the message, buttons = "OK,Cancel"...; an answer naming
//              a button the box does not offer gives the default button
//   open/save  text = proposed name; answer "Cancel" or "" cancels, "OK"
//              takes the proposed name, any other text is the chosen name
//              (a relative name counts from initialDir)
//   directory  text = start directory; as open/save
//   input      text = prompt; "Cancel" cancels, "OK" keeps the initial text,
//              any other text is the input
//   color/font text = the initial value (QColor::name(), QFont::toString());
//              "OK" keeps it, "Cancel" cancels, other text is parsed by
//              QColor / QFont::fromString
//   printer    "OK" or "Cancel", or a file name ending in ".pdf" (below)
//   modal      caption = window title, text = modalText(); "OK" accepts,
//              "Cancel" rejects (the dialog's result() is set to match); for
//              a window that lists its buttons, the answer names the button
//              pressed (none: the first); a handler that returns ""
//              leaves the dialog's own result (for example after it clicked
//              the dialog's OK button) to decide.
// Printing from a script: an answer to Print Setup, or to a dialog that
// carries the property kPrinterChoiceProperty (the print dialog), that is a
// file name ending in ".pdf" accepts it and sends every following print job
// of the program to that PDF file (a relative name counts from the current
// directory); the record's or log line's answer is "Print to file " and the
// file's absolute name.
class ScriptedDialogs final : public DialogSeam {
public:
    struct Record {
        QString kind;       // "message", "open", "save", "directory", "input",
                            // "color", "font", "printer", "modal"
        QString caption;
        QString text;
        QString buttons;
        QString answer;
        QString filter;     // file dialogs: the filter and initial directory
        QString initialDir;
    };
    using Handler = std::function<QString(const Record&, QDialog*)>;

    void answer(const QString& text) { answers_.push_back({text, {}}); }
    void answerWith(Handler handler) { answers_.push_back({{}, std::move(handler)}); }
    const QList<Record>& records() const { return records_; }
    int beeps() const { return beeps_; }
    void clear() { records_.clear(); answers_.clear(); beeps_ = 0; }
    int pendingAnswers() const { return int(answers_.size()); }

    Button message(const MessageRequest& request) override;
    FileDialogResult openFile(const FileDialogRequest& request) override;
    FileDialogResult saveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseDirectory(const QString& caption,
                                           const QString& startDir) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QColor> chooseColor(const QColor& initial,
                                      const QList<QColor>& customColors) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    bool printerSetup() override;
    Button runModal(QDialog& dialog) override;
    void beep(int soundValue) override;

private:
    struct Answer {
        QString text;
        Handler handler;
    };
    // The next queued answer (a handler is called with the record so far),
    // nothing when the queue is empty.
    std::optional<QString> take(const Record& record, QDialog* dialog = nullptr);
    void keep(Record record, const QString& answer);
    // An open or save dialog: kind is "open" or "save".
    FileDialogResult fileDialog(const QString& kind, const FileDialogRequest& request);

    QList<Answer> answers_;
    QList<Record> records_;
    int beeps_ = 0;
};

// The seam of scripted runs (KVL_DIALOG_LOG / KVL_DIALOG_ANSWERS): nothing is
// shown; every modal window appends one line "caption | text | buttons |
// answer" to the log, flushed at once. The n-th logged window takes the n-th
// line of the answers file ("OK", "Cancel", "Yes", "No", a file or directory
// name, an input text), counted over the whole log, so that a program and the
// programs it starts (which inherit the variables) go through one script in
// turn; a script starts with an empty or absent log. Without a further line
// (or with an answer the window does not offer) the default button answers;
// file and directory dialogs then count as cancelled. Beeps are ignored.
class FileScriptDialogs final : public DialogSeam {
public:
    FileScriptDialogs(QString logPath, QString answersPath);

    Button message(const MessageRequest& request) override;
    FileDialogResult openFile(const FileDialogRequest& request) override;
    FileDialogResult saveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseDirectory(const QString& caption,
                                           const QString& startDir) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QColor> chooseColor(const QColor& initial,
                                      const QList<QColor>& customColors) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    bool printerSetup() override;
    Button runModal(QDialog& dialog) override;
    void beep(int soundValue) override;

private:
    // Under a lock on the log: takes the answer line for this window (nothing
    // when there is none), lets decide turn it into the answer given, and
    // appends the log line with that answer.
    void exchange(const QString& caption, const QString& text, const QString& buttons,
                  const std::function<QString(const std::optional<QString>&)>& decide);
    // An open or save dialog: both are answered alike.
    FileDialogResult fileDialog(const FileDialogRequest& request);

    QString logPath_;
    QString answersPath_;
};

}  // namespace kvl
