#include "platform/Process.h"

#include "platform/PathResolver.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstring>

namespace kvl {

QStringList splitCommandLine(const QString& commandText)
{
    QStringList args;
    const qsizetype n = commandText.size();
    qsizetype i = 0;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    for (;;) {
        while (i < n && isBlank(commandText[i]))
            ++i;
        if (i >= n)
            break;
        QString arg;
        bool inQuotes = false;
        while (i < n) {
            const QChar c = commandText[i];
            if (!inQuotes && isBlank(c))
                break;
            if (c == QLatin1Char('\\')) {
                qsizetype count = 0;
                while (i < n && commandText[i] == QLatin1Char('\\')) {
                    ++count;
                    ++i;
                }
                if (i < n && commandText[i] == QLatin1Char('"')) {
                    arg += QString(count / 2, QLatin1Char('\\'));
                    if (count % 2 == 1) {
                        arg += QLatin1Char('"');
                        ++i;
                    }
                    // An even count leaves the quote to act below.
                } else {
                    arg += QString(count, QLatin1Char('\\'));
                }
                continue;
            }
            if (c == QLatin1Char('"')) {
                if (inQuotes && i + 1 < n && commandText[i + 1] == QLatin1Char('"')) {
                    // "" inside quotes: one literal quote, still quoted.
                    arg += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.append(arg);
    }
    return args;
}

namespace {

// Finds the file to run, or the start error number why there is none.
int locateProgram(const QString& program, QString& found)
{
    QString p = program;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return StartFileNotFound;
    if (!p.contains(QLatin1Char('/'))) {
        // A bare name is looked up in the search path only, as execvp does:
        // never in whatever directory the process happens to be in.
        found = QStandardPaths::findExecutable(p);
        if (found.isEmpty())
            return StartFileNotFound;
    } else {
        found = resolvePath(p);
        const QFileInfo info(found);
        if (!info.exists()) {
            const QFileInfo dir(info.absolutePath());
            return dir.isDir() ? StartFileNotFound : StartPathNotFound;
        }
        found = info.absoluteFilePath();
    }
    const QFileInfo info(found);
    if (info.isDir() || !info.isExecutable())
        return StartAccessDenied;
    return StartOk;
}

int prepare(const QString& program, const QString& workDir, QString& found, QString& dir)
{
    const int located = locateProgram(program, found);
    if (!startSucceeded(located))
        return located;
    dir.clear();
    if (!workDir.isEmpty()) {
        dir = resolvePath(workDir);
        if (!QFileInfo(dir).isDir())
            return StartPathNotFound;
    }
    return StartOk;
}

}  // namespace

int startProgram(const QString& program, const QStringList& args, const QString& workDir)
{
    QString found;
    QString dir;
    const int prepared = prepare(program, workDir, found, dir);
    if (!startSucceeded(prepared))
        return prepared;
    QProcess process;
    process.setProgram(found);
    process.setArguments(args);
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    return process.startDetached() ? StartOk : StartFailed;
}

namespace {

QStringList Waits;

// Records a wait for as long as it lasts, however it ends.
class WaitRecord {
public:
    explicit WaitRecord(const QString& description) { Waits.append(description); }
    ~WaitRecord() { Waits.removeLast(); }
    WaitRecord(const WaitRecord&) = delete;
    WaitRecord& operator=(const WaitRecord&) = delete;
};

QString describe(const QString& program, const QStringList& args)
{
    QStringList words{program};
    for (const QString& arg : args) {
        words.append(arg.contains(QLatin1Char(' ')) || arg.isEmpty()
                         ? QLatin1Char('"') + arg + QLatin1Char('"')
                         : arg);
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace

QStringList waitingFor()
{
    return Waits;
}

WaitResult startAndWait(const QString& program, const QStringList& args,
                        const QString& workDir, const QString& description)
{
    WaitResult result;
    QString found;
    QString dir;
    result.startResult = prepare(program, workDir, found, dir);
    if (!startSucceeded(result.startResult))
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    process.start(found, args);
    if (!process.waitForStarted(-1)) {
        result.startResult = StartFailed;
        return result;
    }
    const WaitRecord record(description.isEmpty() ? describe(program, args) : description);
    // waitForFinished() also returns false once the process has ended, so the
    // state decides when the wait is over.
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(10) && QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    } else {
        // For a program that a signal ended, Qt keeps the signal's number
        // where the exit code would be.
        result.signal = process.exitCode() > 0 ? process.exitCode() : -1;
    }
    return result;
}

QString signalName(int signal)
{
    // The description in English whatever the locale, as the messages are.
    const char* name = signal > 0 ? ::sigdescr_np(signal) : nullptr;
    return name ? QString::fromLocal8Bit(name) : QStringLiteral("unknown signal");
}

bool openDocument(const QString& path)
{
    const QString resolved = resolvePath(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(resolved).absoluteFilePath()));
}

bool openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace kvl
