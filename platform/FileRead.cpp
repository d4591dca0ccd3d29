#include "platform/FileRead.h"

#include "platform/FileKind.h"
#include "platform/MappedFile.h"
#include "platform/PathResolver.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvl {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool sameState(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
           && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

namespace detail {

// Reads the whole regular file open on fd from its start into memory that
// allocate(size) gives. A file shortened while it is read (a short read) or
// changed under the reading is read once more; a file that is shortened
// again is refused. One that only changed again is taken as read: every
// byte of it was read from the file, and a file that grows as a run writes
// it gives the rows that stood when the reading began.
ReadOutcome readOpenFile(int fd, const std::function<char*(size_t)>& allocate, size_t& size,
                         int& code)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat before {};
        if (::fstat(fd, &before) != 0) {
            code = errno;
            return ReadOutcome::Failed;
        }
        size = size_t(before.st_size);
        char* data = allocate(size);
        if (size > 0 && !data) {
            code = ENOMEM;
            return ReadOutcome::Failed;
        }
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd, data + got, size - got, off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                code = errno;
                return ReadOutcome::Failed;
            }
            if (n == 0)
                break;
            got += size_t(n);
        }
        struct stat after {};
        const bool known = ::fstat(fd, &after) == 0;
        if (got == size && known && sameState(before, after))
            return ReadOutcome::Read;
        if (got == size && attempt == 1)
            return ReadOutcome::Read;
    }
    return ReadOutcome::Changed;
}

}  // namespace detail

bool openForReading(QFile& file, const QString& path, QString* error)
{
    file.close();
    const QString real = resolvePath(path);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Asked first, so that a device is not even opened (opening some acts);
    // asked again on the open file, for what was put there in between.
    if (existsButNotRegular(real))
        return fail(notRegularFileText(path));
    const int fd = ::open(encodeFileName(real).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegularFileText(path));
    }
    // A regular file never waits; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

bool readWholeFile(const QString& path, QByteArray& bytes, QString* error)
{
    QFile file;
    if (!openForReading(file, path, error))
        return false;
    QByteArray buffer;
    size_t size = 0;
    int code = 0;
    const detail::ReadOutcome outcome = detail::readOpenFile(
        file.handle(),
        [&buffer](size_t n) {
            buffer = QByteArray(qsizetype(n), Qt::Uninitialized);
            return buffer.data();
        },
        size, code);
    if (outcome == detail::ReadOutcome::Failed) {
        if (error)
            *error = systemError(code);
        return false;
    }
    if (outcome == detail::ReadOutcome::Changed) {
        if (error)
            *error = changedWhileReadText(path);
        return false;
    }
    bytes = buffer;
    return true;
}

QString changedWhileReadText(const QString& name)
{
    return name + QStringLiteral(" changed while it was read.");
}

}  // namespace kvl
