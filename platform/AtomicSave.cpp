#include "platform/AtomicSave.h"

#include "platform/FileKind.h"
#include "platform/PathResolver.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvl {

namespace {

SaveStep faultStep = SaveStep::None;
int faultSkips = 0;

// The step at which this save is to fail (None for a real save).
SaveStep takeFault()
{
    if (faultStep == SaveStep::None)
        return SaveStep::None;
    if (faultSkips > 0) {
        --faultSkips;
        return SaveStep::None;
    }
    const SaveStep step = faultStep;
    faultStep = SaveStep::None;
    return step;
}

const QString injectedError = QStringLiteral("No space left on device");

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray directoryOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The file that path finally names after following links (the links are
// kept; their last target is replaced). False with errno set for a loop.
bool followLinks(QByteArray& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return false;
        target.truncate(n);
        path = target.startsWith('/') ? target : directoryOf(path) + '/' + target;
    }
    errno = ELOOP;
    return false;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

void injectSaveFault(SaveStep step, int skipSaves)
{
    faultStep = step;
    faultSkips = skipSaves;
}

TDiskStamp DiskStampOf(const struct stat& info)
{
    TDiskStamp stamp;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedSeconds = qint64(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = qint64(info.st_mtim.tv_nsec);
    return stamp;
}

std::optional<TDiskStamp> DiskStampOf(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(encodeFileName(path).constData(), &info) != 0)
        return std::nullopt;
    return DiskStampOf(info);
}

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const SaveStep fault = takeFault();
    QByteArray temporary;
    int fd = -1;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
        if (fd >= 0)
            ::close(fd);
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        return false;
    };

    QByteArray target = encodeFileName(resolveForWriting(path));
    if (!followLinks(target))
        return fail(systemError(errno));
    // A FIFO, device or directory is never replaced: renaming over it would
    // destroy it (a device node of the system among them).
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return fail(notRegularFileText(path));
    // A file the user may not write is not replaced either, though its
    // directory would allow the rename.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(systemError(errno));

    // Beside the target, so the rename stays within one file system.
    temporary = directoryOf(target) + "/.kvlsave.XXXXXX";
    fd = fault == SaveStep::Open ? -1 : ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        temporary.clear();
        return fail(fault == SaveStep::Open ? injectedError : systemError(code));
    }
    // The new file keeps the old one's permissions; a new name gets the
    // usual ones.
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (fault == SaveStep::Write || !writeAll(fd, bytes))
        return fail(fault == SaveStep::Write ? injectedError : systemError(errno));
    if (fault == SaveStep::Flush)
        return fail(injectedError);
    // Some file systems find out that the disk is full only when the data
    // goes to the device.
    if (::fsync(fd) != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO))
        return fail(systemError(errno));
    const int closing = ::close(fd);
    fd = -1;
    if (closing != 0)
        return fail(systemError(errno));
    if (fault == SaveStep::Commit)
        return fail(injectedError);
    // What stood there may have changed kind since it was asked.
    struct stat now {};
    if (::stat(target.constData(), &now) == 0 && !S_ISREG(now.st_mode))
        return fail(notRegularFileText(path));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(systemError(errno));
    return true;
}

}  // namespace kvl
