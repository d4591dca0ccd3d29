// Starting programs and waiting for them.

#include "shell/EditorU.h"
#include "app/KVLSHL.h"
#include "app/WindowOpener.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "platform/Process.h"

#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvl {

namespace {

// The executable file a command's first argument names, or empty: a name
// without a directory is looked for on the search path, as program starts
// of the original platform did.
QString ExecutableOf(const QString& program)
{
    if (program.isEmpty())
        return {};
    QString path;
    if (!program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'))) {
        const QString local = resolvePath(program);
        path = isFile(local) ? local : QStandardPaths::findExecutable(program);
    } else {
        path = resolvePath(program);
    }
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// dir + "/" + name; no separator is added to an empty directory or one
// that ends with one.
QString JoinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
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

}  // namespace

bool TKVLSHELLFORM::RunProgramOK(const QString& commandLine, QString* failure)
{
    // The command is split into arguments and never given to a shell
    // interpreter, so blanks and quotes in names cannot start something else.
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

bool TKVLSHELLFORM::RunProgramOK(const QString& program, const QStringList& args,
                                 const QString& commandLine, QString* failure)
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

void TKVLSHELLFORM::Calculate1Click()
{
    // The deck of the active window. Without one there is nothing to run.
    TChildForm* child = activeChild();
    if (!child || !child->HoldsDeck())
        return;
    const QString deck = child->FileName();
    if (!child->ReadyToRun())
        return;
    if (child->RunDeckChanged()) {
        const Button answer = ShowKindMessage(QStringLiteral("Do you wish to save file ") + deck
                                                  + QStringLiteral(" before calling KORVAL?"),
                                              mkWarningYesNoCancel, true);
        if (answer == Cancel)
            return;
        // A deck that could not be saved is not run: the save has said why.
        if (answer == Yes && !child->SaveBeforeRun(deck, *this))
            return;
    }
    // An untitled deck has no file of its own until it is saved: a "NoName"
    // file on disk is another deck, or none at all, so only a save lets it run.
    if (const auto* editor = qobject_cast<const TEditForm*>(child); editor && editor->Untitled())
        return;
    // The save may have given an untitled deck another name.
    const QString runDeck = child->FileName();
    // After the run, the window's commands are used only while it is still
    // open.
    const QPointer<TChildForm> runWindow = child->HasRunCommands() ? child : nullptr;

    const QString previousDir = QDir::currentPath();
    QString& engineDir = DirectorySettings.Directories[0];
    if (!isDirectory(engineDir))
        engineDir = ProgramDir;
    if (runWindow && runWindow->BeforeRunCommand().size() >= 5
        && !RunProgramOK(runWindow->BeforeRunCommand()))
        return;
    QString runner = JoinPath(engineDir, QStringLiteral("KORVAL.exe"));
    if (!isFile(runner)) {
        const std::optional<QString> chosen =
            dialogs().chooseDirectory(QStringLiteral("Select Directory"), ProgramDir);
        if (!chosen)
            return;
        engineDir = *chosen;
        runner = JoinPath(engineDir, QStringLiteral("KORVAL.exe"));
    }
    // The deck goes to the runner as one argument, whatever blanks it holds.
    const QString commandLine = runner + QStringLiteral(" \"") + runDeck + QLatin1Char('"');
    if (!RunProgramOK(runner, {runDeck}, commandLine))
        return;

    Opener->GetLSTFile(runDeck, false);
    Opener->GetOUTFile(runDeck);
    Opener->GetPLTFile(runDeck, false);
    if (runWindow && runWindow->AfterRunCommand().size() >= 5
        && !RunProgramOK(runWindow->AfterRunCommand()))
        return;
    UpdateMenu();
    QDir::setCurrent(previousDir);
}

}  // namespace kvl

namespace kvl {

void TKVLSHELLFORM::StartUtility(int directory, const QString& program, const QString& name)
{
    const QString previousDir = QDir::currentPath();
    QString& dir = DirectorySettings.Directories[directory];
    if (!isDirectory(dir)) {
        const std::optional<QString> chosen =
            dialogs().chooseDirectory(QStringLiteral("Select Directory"), QString());
        if (!chosen)
            return;
        dir = *chosen;
    }
    const QString resolvedDir = resolvePath(dir);
    QDir::setCurrent(resolvedDir);
    // The program starts by its path, with no command line to split.
    const int result = startProgram(JoinPath(dir, program), {}, resolvedDir);
    if (!startSucceeded(result))
        ShowKindMessage(QStringLiteral("Error ") + QString::number(result)
                            + QStringLiteral(" encountered while trying to call ") + name,
                        mkError, true);
    UpdateMenu();
    QDir::setCurrent(previousDir);
}

void TKVLSHELLFORM::DORVIK1Click()
{
    if (UseMoltera)
        StartUtility(1, QStringLiteral("MOLTERA.exe"), QStringLiteral("MOLTERA"));
    else
        StartUtility(1, QStringLiteral("DORVIK40.exe"), QStringLiteral("DORVIK"));
}

void TKVLSHELLFORM::ZELMOR1Click()
{
    StartUtility(2, QStringLiteral("ZELMOR.exe"), QStringLiteral("ZELMOR"));
}

void TKVLSHELLFORM::VORLIX1Click()
{
    StartUtility(3, QStringLiteral("VORLIX.exe"), QStringLiteral("VORLIX"));
}

void TKVLSHELLFORM::WAXEL1Click()
{
    StartUtility(4, QStringLiteral("WAXEL.exe"), QStringLiteral("WAXEL"));
}

void TKVLSHELLFORM::DEBUG1Click()
{
    StartUtility(5, QStringLiteral("SHEDRA.exe"), QStringLiteral("TABRIX"));
}

void TKVLSHELLFORM::StartCommand(const QStringList& args, const QString& failure)
{
    const int result = args.isEmpty() ? StartFileNotFound
                                      : startProgram(args.first(), args.mid(1));
    if (!startSucceeded(result))
        ShowKindMessage(QStringLiteral("Error ") + QString::number(result) + failure,
                        mkError, true);
    UpdateMenu();
}

void TKVLSHELLFORM::CompileModule1Click()
{
    TEditForm* editor = qobject_cast<TEditForm*>(activeChild());
    if (!editor)
        return;
    // The source file is one argument after the compile command's own.
    const QString file = editor->FileName();
    StartCommand(splitCommandLine(Commands[0]) << file,
                 QStringLiteral(" encountered while trying to compile ") + file);
}

void TKVLSHELLFORM::RebuildKORVAL1Click()
{
    StartCommand(splitCommandLine(Commands[1]),
                 QStringLiteral(" encountered while trying to execute ") + Commands[1]);
}

void TKVLSHELLFORM::ExecuteCommand1Click()
{
    if (FormikMode) {
        const std::optional<QString> typed = dialogs().inputBox(
            QStringLiteral("User Command"), QStringLiteral("Execute User Command"), Commands[2]);
        if (!typed)
            return;
        Commands[2] = typed->left(ShortStringCapacity);
    }
    StartCommand(splitCommandLine(Commands[2]),
                 QStringLiteral(" encountered while trying to execute ") + Commands[2]);
}

void TKVLSHELLFORM::WebSiteClick()
{
    // The desktop's handler for web addresses stands in for the browser
    // registered on the original platform; a failure is not reported.
    openUrl(WebSiteAddress);
}

}  // namespace kvl
