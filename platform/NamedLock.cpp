#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kvl {

NamedLock::NamedLock(NamedLock&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_))
{
    other.fd_ = -1;
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        other.fd_ = -1;
    }
    return *this;
}

QString NamedLock::lockFilePath(const QString& name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    // The prefix keeps names such as "." or ".." from naming a directory.
    QString file = QStringLiteral("kvl-lock-");
    const QByteArray utf8 = name.toUtf8();
    for (const char ch : utf8) {
        const uchar c = uchar(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                           || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'
                           || c == '(' || c == ')';
        if (plain)
            file += QLatin1Char(char(c));
        else
            file += QLatin1Char('%')
                    + QString::number(uint(c), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return dir + QLatin1Char('/') + file;
}

bool NamedLock::tryAcquire(const QString& name)
{
    release();
    const QByteArray path = QFile::encodeName(lockFilePath(name));
    // O_NOFOLLOW: in a shared temporary directory a planted link must not
    // make us create or lock some other file.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    name_ = name;
    return true;
}

void NamedLock::release()
{
    if (fd_ >= 0) {
        // The file stays: removing it could split two later holders between
        // the old and a new file of the same name.
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    name_.clear();
}

}  // namespace kvl
