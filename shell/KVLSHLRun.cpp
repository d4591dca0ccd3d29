// Starting programs and waiting for them.

#include "shell/KVLSHL.h"
#include "shell/logic/Lib1.h"

#include "platform/PathResolver.h"
#include "platform/Process.h"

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

}  // namespace

bool TKVLSHELLFORM::RunProgramOK(const QString& commandLine)
{
    // The command is split into arguments and never given to a shell
    // interpreter, so blanks and quotes in names cannot start something else.
    const QStringList args = splitCommandLine(commandLine);
    const QString program = args.isEmpty() ? QString() : ExecutableOf(args.first());
    int result = StartFileNotFound;
    if (!program.isEmpty()) {
        const WaitResult waited = startAndWait(program, args.mid(1));
        if (startSucceeded(waited.startResult))
            return true;
        result = waited.startResult;
    } else if (isFile(commandLine)) {
        // Not a program: a document goes to the desktop's handler for its
        // type, and there is no process to wait for.
        if (openDocument(resolvePath(commandLine)))
            return true;
        result = StartFailed;
    }
    if (result == StartFileNotFound)
        ShowKindMessage(QStringLiteral("File ") + commandLine + QStringLiteral(" was not found."),
                        mkError, true);
    else
        ShowKindMessage(QStringLiteral("Error ") + QString::number(result)
                            + QStringLiteral(" encountered while trying to call ") + commandLine,
                        mkError, true);
    return false;
}

}  // namespace kvl
