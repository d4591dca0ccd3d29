#pragma once

// The dialog seam: every modal question of the programs goes through here, so
// that the Qt implementation can show it, a script can answer it from files
// (KVL_DIALOG_LOG / KVL_DIALOG_ANSWERS) and tests can answer it in-process.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace kvl {

// Buttons of a message box; a set of them is an or-ed mask.
enum Button : unsigned {
    NoButton = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
};
using Buttons = unsigned;

enum class MessageType { Error, Information, Warning, Confirmation, Plain };

struct MessageRequest {
    QString caption;
    QString text;
    MessageType type = MessageType::Information;
    Buttons buttons = Ok;
    Button defaultButton = Ok;  // the answer when a script has no further line
};

// Open and save dialogs. filter is in the Windows dialogs' form,
// "Decks (*.dck)|*.DCK|All files (*.*)|*.*".
struct FileDialogRequest {
    QString caption;
    QString filter;
    int filterIndex = 1;        // 1-based, as Windows dialogs count
    QString initialDir;
    QString fileName;           // proposed name
    QString defaultExt;         // without the dot, e.g. "dck"
    bool mustExist = false;     // open dialogs: the chosen file must exist
    bool overwritePrompt = false;
};

struct FileDialogResult {
    QString fileName;           // empty when cancelled
    int filterIndex = 1;
    explicit operator bool() const { return !fileName.isEmpty(); }
};

inline constexpr char kSeamButtonsProperty[] = "seamButtons";

class DialogSeam {
public:
    virtual ~DialogSeam() = default;

    virtual Button message(const MessageRequest& request) = 0;
    virtual FileDialogResult openFile(const FileDialogRequest& request) = 0;
    virtual FileDialogResult saveFile(const FileDialogRequest& request) = 0;
    // Returns the chosen directory, or nothing when cancelled.
    virtual std::optional<QString> chooseDirectory(const QString& caption,
                                                   const QString& startDir) = 0;
    // The input box: nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial,
                                              const QList<QColor>& customColors) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
    // The printer setup dialog; true when the user confirmed it.
    virtual bool printerSetup() = 0;
    // A modal window of the programs' own (About box, Setup, ...). Returns
    // Ok when it was accepted, Cancel otherwise. The scripted implementations
    // do not show it; they deliver its show event (so that the activation
    // done there runs) and record its caption and answer as for a message.
    // A window may list the captions of its own push buttons in the
    // property kSeamButtonsProperty (a QStringList, the default first): it
    // then gets the one the answer names pressed, so that it does that
    // button's work; a window that lists none is answered "OK" or "Cancel"
    // and its caller does the work. A button disabled when the answer is
    // given (an "OK" push button for a window that lists none) is not
    // pressed: the answer is recorded as "<caption> refused: the button is
    // disabled" and the window counts as cancelled.
    virtual Button runModal(QDialog& dialog) = 0;
    // The platform's message beep; soundValue is the Windows MessageBeep argument.
    virtual void beep(int soundValue) = 0;
};

// A dialog with this property set to true chooses the printer as well, so
// that a scripted answer naming a PDF file prints to that file.
inline constexpr char kPrinterChoiceProperty[] = "kvlPrinterChoice";

// The seam in force. Until a program installs one, a scripted seam that
// answers with default buttons is used, so plain code never blocks.
DialogSeam& dialogs();
// Installs a seam (not owned); nullptr restores the default.
void setDialogs(DialogSeam* seam);

// Text of a button set as the log writes it: "OK", "OK,Cancel", "Yes,No,Cancel".
QString buttonsText(Buttons buttons);
QString buttonText(Button button);
// The button a text names ("OK", "Cancel", "Yes", "No", any case, blanks
// around ignored); NoButton for any other text.
Button buttonFromText(const QString& text);

// One log line: "caption | text | buttons | answer", line breaks in any of
// them (CR LF, LF or CR) written as the two characters \n.
QString dialogLogLine(const QString& caption, const QString& text, const QString& buttons,
                      const QString& answer);

// A Windows dialog filter "Decks (*.dck)|*.DCK|All files (*.*)|*.*" as pairs of
// description and patterns; the description's own trailing "(...)" pattern
// list, if any, is dropped, the patterns of the filter stand.
struct FileFilterEntry {
    QString description;
    QStringList patterns;   // "*.DCK", split at ';'
};
QList<FileFilterEntry> parseFileFilter(const QString& filter);
// The same filter as Qt's name filters, one per entry: "Decks (*.DCK)".
QStringList qtNameFilters(const QString& filter);

}  // namespace kvl
