/*
 * Holds the dialog seam in force: a file-scope pointer starts at a built-in seam that answers
 * every question without showing anything, setDialogs swaps it and dialogs() hands it out. The
 * rest is text work for the scripted seams: buttons to and from their log names, one log line per
 * question, and a Windows "description|patterns" filter turned into entries and Qt name filters.
 */
#include "platform/Dialogs.h"

#include <QRegularExpression>

namespace kvl {
namespace {

// Until a program installs a seam, questions get their default buttons, so
// that plain code and tests that ask nothing never block on a window.
class DefaultDialogs final : public DialogSeam {
public:
    Button message(const MessageRequest& request) override { return request.defaultButton; }
    // An empty file name makes the result test false, so every open or save counts as cancelled;
    // the filter index comes back as asked.
    FileDialogResult openFile(const FileDialogRequest& request) override
    {
        return {QString(), request.filterIndex};
    }
    FileDialogResult saveFile(const FileDialogRequest& request) override
    {
        return {QString(), request.filterIndex};
    }
    std::optional<QString> chooseDirectory(const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> inputBox(const QString&, const QString&,
                                    const QString& initial) override
    {
        // Returning the initial text (or colour, or font below) answers as if the user accepted
        // what was proposed.
        return initial;
    }
    std::optional<QColor> chooseColor(const QColor& initial, const QList<QColor>&) override
    {
        return initial;
    }
    std::optional<QFont> chooseFont(const QFont& initial) override { return initial; }
    bool printerSetup() override { return true; }
    // Every own window counts as accepted, so its caller goes on with its work.
    Button runModal(QDialog&) override { return Ok; }
    void beep(int) override {}
};

DefaultDialogs defaultDialogs;
DialogSeam* current = &defaultDialogs;

}  // namespace

DialogSeam& dialogs()
{
    return *current;
}

void setDialogs(DialogSeam* seam)
{
    // The seam is not owned: the caller must keep it alive until another is installed or null
    // restores the default.
    current = seam ? seam : &defaultDialogs;
}

QString buttonText(Button button)
{
    switch (button) {
    case Ok:
        return QStringLiteral("OK");
    case Cancel:
        return QStringLiteral("Cancel");
    case Yes:
        return QStringLiteral("Yes");
    case No:
        return QStringLiteral("No");
    case NoButton:
        break;
    }
    return QString();
}

QString buttonsText(Buttons buttons)
{
    QStringList names;
    // The fixed order sets the log text regardless of bit values: Yes|No|Cancel (14) gives
    // "Yes,No,Cancel".
    for (const Button b : {Ok, Yes, No, Cancel}) {
        if (buttons & b)
            names.append(buttonText(b));
    }
    return names.join(QLatin1Char(','));
}

Button buttonFromText(const QString& text)
{
    const QString t = text.trimmed();
    // Compared without case after trimming: " yes " gives Yes, "Close" gives NoButton.
    for (const Button b : {Ok, Cancel, Yes, No}) {
        if (t.compare(buttonText(b), Qt::CaseInsensitive) == 0)
            return b;
    }
    return NoButton;
}

namespace {

// One field of a log line on one line: a line break in it (a deck name may
// hold one) would split the window's line and shift every later answer.
QString oneLine(QString field)
{
    // CR LF is replaced first so that it becomes one \n, not two.
    field.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    field.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    field.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return field;
}

}  // namespace

QString dialogLogLine(const QString& caption, const QString& text, const QString& buttons,
                      const QString& answer)
{
    return oneLine(caption) + QLatin1String(" | ") + oneLine(text) + QLatin1String(" | ")
           + oneLine(buttons) + QLatin1String(" | ") + oneLine(answer);
}

QList<FileFilterEntry> parseFileFilter(const QString& filter)
{
    QList<FileFilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over description and pattern pairs; a trailing description without patterns is
    // dropped, so "A|*.a|B" gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilterEntry entry;
        entry.description = parts[i].trimmed();
        // "Decks (*.dck)": the list in the description only repeats the
        // patterns, perhaps in another case; the patterns stand.
        static const QRegularExpression trailingList(QStringLiteral("\\s*\\([^()]*[*?][^()]*\\)$"));
        // Only a trailing parenthesised list holding * or ? goes: "Decks (*.dck)" becomes "Decks",
        // while "Data (raw)" stays.
        entry.description.remove(trailingList);
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
            const QString p = pattern.trimmed();
            if (!p.isEmpty())
                entry.patterns.append(p);
        }
        // A pattern part that is empty or only blanks matches every file.
        if (entry.patterns.isEmpty())
            entry.patterns.append(QStringLiteral("*"));
        entries.append(entry);
    }
    return entries;
}

QStringList qtNameFilters(const QString& filter)
{
    QStringList filters;
    for (const FileFilterEntry& entry : parseFileFilter(filter)) {
        const QString patterns = entry.patterns.join(QLatin1Char(' '));
        // An entry without description gives its patterns alone, as "*.DCK *.BAK".
        filters.append(entry.description.isEmpty()
                           ? patterns
                           : entry.description + QLatin1String(" (") + patterns
                                 + QLatin1Char(')'));
    }
    return filters;
}

}  // namespace kvl
