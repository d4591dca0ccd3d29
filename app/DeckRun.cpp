#include "app/DeckRun.h"

#include "app/WindowOpener.h"
#include "shell/ChildHost.h"
#include "shell/Compilin.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/RunDecks.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvl {

namespace {

// The executable file a command's first argument names, or empty: a name
// without a directory is looked for on the search path, as program starts
// on the Windows platform did.
QString ExecutableOf(const QString& program)
{
    if (program.isEmpty())
        return {};
    QString name = program;
    if (!program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'))
        && isFile(resolvePath(program)))
        name = QStringLiteral("./") + program;
    QString found;
    return startSucceeded(locateProgram(name, found)) && isFile(found) ? found : QString();
}

void ReportStartFailure(int result, const QString& commandLine, QString* failure = nullptr)
{
    const QString text =
        result == StartFileNotFound
            ? QStringLiteral("File ") + commandLine + QStringLiteral(" was not found.")
            : QStringLiteral("Error ") + QString::number(result)
                  + QStringLiteral(" encountered while trying to call ") + commandLine;
    if (failure)
        *failure = text;
    else
        ShowKindMessage(text, mkError, true);
}

// The file a deck name stands for, so that two spellings of one deck (a
// relative name, a link, other letters found by the resolver) count as one.
QString DeckKey(const QString& deck)
{
    const QFileInfo info(resolvePath(deck));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Names the run decks a series kept because another program changed them:
// those changed before their run (not run) and those changed after it.
// Empty when there are none.
QString KeptRunDecksText(const QStringList& notRun, const QStringList& changedAfterRun)
{
    const auto names = [](const QStringList& decks) {
        QString text = decks.size() == 1 ? QStringLiteral("The run deck ")
                                         : QStringLiteral("The run decks ");
        for (qsizetype k = 0; k < decks.size(); ++k) {
            if (k > 0)
                text += k + 1 == decks.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
            text += decks.at(k);
        }
        return text;
    };
    QStringList parts;
    if (!notRun.isEmpty())
        parts.append(names(notRun)
                     + (notRun.size() == 1
                            ? QStringLiteral(" was changed by another program after the table run "
                                             "wrote it. It was not run, and it is kept.")
                            : QStringLiteral(" were changed by another program after the table "
                                             "run wrote them. They were not run, and they are "
                                             "kept.")));
    if (!changedAfterRun.isEmpty())
        parts.append(names(changedAfterRun)
                     + (changedAfterRun.size() == 1
                            ? QStringLiteral(" was changed by another program after its run. "
                                             "It is kept.")
                            : QStringLiteral(" were changed by another program after their run. "
                                             "They are kept.")));
    return parts.join(QLatin1Char('\n'));
}

}  // namespace

// Marks a deck as running for as long as it lives.
class TDeckRun::TRunMark {
public:
    TRunMark(QStringList& running, const QString& deck) : Running(running), Key(DeckKey(deck))
    {
        Running.append(Key);
    }
    ~TRunMark() { Running.removeOne(Key); }
    TRunMark(const TRunMark&) = delete;
    TRunMark& operator=(const TRunMark&) = delete;

private:
    QStringList& Running;
    const QString Key;
};

QString JoinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

bool RunProgramOK(const QString& commandLine, QString* failure)
{
    // Blanks and quotes in names cannot start something else.
    const QStringList args = splitCommandLine(commandLine);
    if (!args.isEmpty() && !ExecutableOf(args.first()).isEmpty())
        return RunProgramOK(args.first(), args.mid(1), commandLine, failure);
    int result = StartFileNotFound;
    if (isFile(commandLine)) {
        // Not a program: a document goes to the desktop's handler for its
        // type, and there is no process to wait for.
        if (openDocument(resolvePath(commandLine)))
            return true;
        result = StartFailed;
    }
    ReportStartFailure(result, commandLine, failure);
    return false;
}

bool RunProgramOK(const QString& program, const QStringList& args, const QString& commandLine,
                  QString* failure)
{
    const QString executable = ExecutableOf(program);
    int result = StartFileNotFound;
    if (!executable.isEmpty()) {
        const WaitResult waited = startAndWait(executable, args, QString(), commandLine);
        if (waited.signal != 0) {
            // A program that crashed (a runner whose engine crashed with it)
            // did not finish its work: that is no normal end.
            const QString signal = waited.signal > 0
                ? QStringLiteral("signal ") + QString::number(waited.signal) + QStringLiteral(" (")
                      + signalName(waited.signal) + QLatin1Char(')')
                : QStringLiteral("a signal");
            ShowKindMessage(commandLine + QStringLiteral(" was ended by ") + signal
                                + QStringLiteral(" before it finished."),
                            mkError, true);
            return false;
        }
        if (startSucceeded(waited.startResult))
            return true;
        result = waited.startResult;
    } else if (pathExists(program)) {
        result = StartAccessDenied;  // there, but not a program that can run
    }
    ReportStartFailure(result, commandLine, failure);
    return false;
}

TDeckRun::TDeckRun(TChildHost& host, TWindowOpener& opener) : Host(host), Opener(opener) {}

bool TDeckRun::Running(const QString& deck) const
{
    return RunningDecks.contains(DeckKey(deck));
}

bool TDeckRun::RefuseSecondRun(const QString& deck) const
{
    // Two runners on one deck write its listing and outputs at once: the
    // second cuts what the first is writing.
    if (!Running(deck))
        return false;
    ShowKindMessage(deck + QStringLiteral(" is still running. Wait for that run to end, then "
                                          "start it again."),
                    mkInformation, true);
    return true;
}

QString TDeckRun::EngineDirectory()
{
    const QString& setting = DirectorySettings.Directories[0];
    return isDirectory(setting) ? setting : ProgramDir;
}

std::optional<QString> TDeckRun::FindRunner(const QString& engineDir,
                                            const QString& chooserStart)
{
    const QString runner = JoinPath(engineDir, QStringLiteral("KORVAL.exe"));
    if (isFile(runner))
        return runner;
    const std::optional<QString> chosen =
        dialogs().chooseDirectory(QStringLiteral("Select Directory"), chooserStart);
    if (!chosen)
        return std::nullopt;
    // Only in memory: the Setup dialog's Store keeps settings.
    DirectorySettings.Directories[0] = *chosen;
    return JoinPath(*chosen, QStringLiteral("KORVAL.exe"));
}

QString TDeckRun::WindowCommand(const TChildForm* window, QString (TChildForm::*command)() const)
{
    if (!window)
        return {};
    const QString text = (window->*command)();
    return text.size() >= 5 ? text : QString();
}

void TDeckRun::Calculate(TChildForm* window)
{
    // Without a deck there is nothing to run.
    if (!window || !window->HoldsDeck() || RefuseSecondRun(window->FileName()))
        return;
    const std::optional<TRunDeck> run =
        window->PrepareRun(QStringLiteral("calling KORVAL"), true);
    // Saving an untitled deck gives it its name only now.
    if (!run || RefuseSecondRun(run->Deck))
        return;
    const TRunMark mark(RunningDecks, run->Deck);

    const QString previousDir = currentDirectory();
    // The engine directory is taken before the window's command runs; the
    // runner is looked for there after it.
    const QString engineDir = EngineDirectory();
    const QString before = WindowCommand(run->CommandWindow, &TChildForm::BeforeRunCommand);
    if (!before.isEmpty() && !RunProgramOK(before))
        return;
    const std::optional<QString> runner = FindRunner(engineDir, ProgramDir);
    if (!runner)
        return;
    // The deck goes to the runner as one argument, whatever blanks it holds.
    const QString commandLine = *runner + QStringLiteral(" \"") + run->Deck + QLatin1Char('"');
    if (!RunProgramOK(*runner, {run->Deck}, commandLine))
        return;

    Opener.GetLSTFile(run->Deck, false);
    Opener.GetOUTFile(run->Deck);
    Opener.GetPLTFile(run->Deck, false);
    const QString after = WindowCommand(run->CommandWindow, &TChildForm::AfterRunCommand);
    if (!after.isEmpty() && !RunProgramOK(after))
        return;
    changeDirectory(previousDir);
}

void TDeckRun::RunTable(TTableForm& table)
{
    // The series runs copies of the deck, and its first run writes the
    // deck's own listing and outputs.
    const QString deck = table.DeckFile;
    if (RefuseSecondRun(deck))
        return;
    const TRunMark mark(RunningDecks, deck);
    // The deck's own window, found by its caption.
    TChildForm* deckWindow = nullptr;
    for (TChildForm* child : Host.Children()) {
        if (child->windowTitle() == table.DeckFile) {
            deckWindow = child;
            break;
        }
    }
    TRunDeck run;
    if (deckWindow) {
        const std::optional<TRunDeck> prepared =
            deckWindow->PrepareRun(QStringLiteral("running the table"), false);
        if (!prepared)
            return;
        run = *prepared;
    }
    // The status window counts the runs while their decks are written, so
    // that a long series shows it is under way from the start.
    TCompiling* status = Host.StatusWindow();
    if (status) {
        status->move(status->x(), 120);
        status->show();
    }
    const TWrittenRunDecks written = table.WriteTableDeck([status](int number) {
        if (status)
            status->Update(-number);
    });
    const QStringList& runDecks = written.Names;
    if (runDecks.isEmpty()) {
        if (status)
            status->hide();
        return;
    }

    const QString previousDir = currentDirectory();
    // Run decks that another program changed or put in their place before
    // their run: they are not the series' decks, so they are not run.
    QStringList notRun;
    // However the series ends, the shell is left as it was before it, less
    // the run decks; a start failure is reported only then, so that its
    // message is not hidden behind the status window.
    const auto endSeries = [&](const QString& failure) {
        if (status)
            status->hide();
        // Exactly the files the series wrote, never another spelling, and
        // only while they are as it wrote them.
        QStringList changedAfterRun;
        for (const QString& runDeck : runDecks) {
            if (!written.Delete(runDeck) && !notRun.contains(runDeck) && pathExists(runDeck))
                changedAfterRun.append(runDeck);
        }
        changeDirectory(previousDir);
        if (!failure.isEmpty())
            ShowKindMessage(failure, mkError, true);
        const QString kept = KeptRunDecksText(notRun, changedAfterRun);
        if (!kept.isEmpty())
            ShowKindMessage(kept, mkInformation, true);
    };
    const std::optional<QString> runner = FindRunner(EngineDirectory(), QString());
    if (!runner) {
        endSeries(QString());
        return;
    }

    // The run decks as they are now: closing the table during the series
    // does not disturb it. The status window counts again from the first
    // run, which a chooser may have hidden.
    if (status) {
        status->show();
        status->FormActivate();
    }
    for (int number = 1; number <= runDecks.size(); ++number) {
        if (status)
            status->Update(-number);
        const QString& runDeck = runDecks.at(number - 1);
        if (!written.AsWritten(runDeck)) {
            notRun.append(runDeck);
            continue;
        }
        QString failure;
        const QString before = WindowCommand(run.CommandWindow, &TChildForm::BeforeRunCommand);
        // The run deck is one argument, whatever blanks its path holds.
        bool started = before.isEmpty() || RunProgramOK(before, &failure);
        started = started
                  && RunProgramOK(*runner, {runDeck, QStringLiteral("/N")},
                                  *runner + QLatin1Char(' ') + runDeck + QStringLiteral(" /N"),
                                  &failure);
        const QString after = WindowCommand(run.CommandWindow, &TChildForm::AfterRunCommand);
        started = started && (after.isEmpty() || RunProgramOK(after, &failure));
        if (!started) {
            endSeries(failure);
            return;
        }
    }
    endSeries(QString());
}

}  // namespace kvl
