#include "platform/FileRead.h"

#include "platform/FileKind.h"
#include "platform/MappedFile.h"
#include "platform/PathResolver.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>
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

namespace {

// Reads size bytes from the start of fd into data; the count read (less at
// an early end), or -1 with errno set.
qint64 readAt(int fd, char* data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return qint64(got);
}

}  // namespace

// Reads the whole regular file open on fd from its start into memory that
// allocate(size) gives (a later call replaces the earlier memory). A file
// that stood still while it was read (the same size and modification time
// before and after) is taken as read. One that changed underneath may have
// been read half old and half new, so it is read once more: a second
// reading that stood still gives the new content; one whose first bytes
// equal the whole first reading shows that the first reading was not
// disturbed, as when a run appends rows to its plot data, and gives the old
// content; anything else is refused.
ReadOutcome readOpenFile(int fd, const std::function<char*(size_t)>& allocate, size_t& size,
                         int& code)
{
    struct stat before {};
    struct stat after {};
    if (::fstat(fd, &before) != 0) {
        code = errno;
        return ReadOutcome::Failed;
    }
    const size_t first = size_t(before.st_size);
    char* data = allocate(first);
    if (first > 0 && !data) {
        code = ENOMEM;
        return ReadOutcome::Failed;
    }
    const qint64 got = readAt(fd, data, first);
    if (got < 0) {
        code = errno;
        return ReadOutcome::Failed;
    }
    if (size_t(got) == first && ::fstat(fd, &after) == 0 && sameState(before, after)) {
        size = first;
        return ReadOutcome::Read;
    }

    if (::fstat(fd, &before) != 0) {
        code = errno;
        return ReadOutcome::Failed;
    }
    const size_t second = size_t(before.st_size);
    std::vector<char> again(second);
    const qint64 gotAgain = readAt(fd, again.data(), second);
    if (gotAgain < 0) {
        code = errno;
        return ReadOutcome::Failed;
    }
    if (size_t(gotAgain) == second && ::fstat(fd, &after) == 0 && sameState(before, after)) {
        data = allocate(second);
        if (second > 0 && !data) {
            code = ENOMEM;
            return ReadOutcome::Failed;
        }
        std::memcpy(data, again.data(), second);
        size = second;
        return ReadOutcome::Read;
    }
    if (size_t(got) == first && size_t(gotAgain) >= first
        && std::memcmp(data, again.data(), first) == 0) {
        size = first;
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
