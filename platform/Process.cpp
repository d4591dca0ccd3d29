#include "platform/Process.h"

#include "platform/FileKind.h"
#include "platform/PathResolver.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
        if (!found.startsWith(QLatin1Char('/')))
            found = currentDirectory() + QLatin1Char('/') + found;
        const FileKind kind = fileKind(found);
        if (kind == FileKind::Missing) {
            const QString dir = found.left(found.lastIndexOf(QLatin1Char('/')));
            return fileKind(dir.isEmpty() ? QStringLiteral("/") : dir) == FileKind::Directory
                       ? StartFileNotFound
                       : StartPathNotFound;
        }
    }
    if (fileKind(found) == FileKind::Directory
        || ::access(encodeFileName(found).constData(), X_OK) != 0)
        return StartAccessDenied;
    return StartOk;
}

namespace {


int prepare(const QString& program, const QString& workDir, QString& found, QString& dir)
{
    const int located = locateProgram(program, found);
    if (!startSucceeded(located))
        return located;
    dir.clear();
    if (!workDir.isEmpty()) {
        dir = resolvePath(workDir);
        if (fileKind(dir) != FileKind::Directory)
            return StartPathNotFound;
    }
    return StartOk;
}

// Starts found with args in dir (empty: the current directory). Names and
// arguments go to the program as the bytes they were decoded from, so that
// a name that is not UTF-8 reaches it whole (Qt's own process class would
// re-encode them as UTF-8). The new process's id, or the start error number.
int spawn(const QString& found, const QStringList& args, const QString& dir, pid_t& pid)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(args.size()) + 1);
    bytes.push_back(encodeFileName(found));
    for (const QString& arg : args)
        bytes.push_back(encodeFileName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dirBytes = encodeFileName(dir);
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dirBytes.constData());
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    switch (error) {
    case 0:
        return StartOk;
    case ENOENT:
        return StartFileNotFound;
    case EACCES:
    case ENOEXEC:
        return StartAccessDenied;
    case ENOMEM:
        return StartOutOfMemory;
    default:
        return StartFailed;
    }
}

}  // namespace

int startProgram(const QString& program, const QStringList& args, const QString& workDir)
{
    QString found;
    QString dir;
    const int prepared = prepare(program, workDir, found, dir);
    if (!startSucceeded(prepared))
        return prepared;
    pid_t pid = 0;
    const int started = spawn(found, args, dir, pid);
    if (startSucceeded(started)) {
        // Nobody waits for a program started this way: a thread of its own
        // collects its end, so that it leaves no zombie behind.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return started;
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
    pid_t pid = 0;
    result.startResult = spawn(found, args, dir, pid);
    if (!startSucceeded(result.startResult))
        return result;
    const WaitRecord record(description.isEmpty() ? describe(program, args) : description);
    // The windows stay live: between looks at the program, 10 ms apart, the
    // event loop runs.
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR) {
            result.startResult = StartFailed;
            return result;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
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
