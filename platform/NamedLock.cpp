#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace {

// A directory (not a link to one) that this user owns, with no access for
// anyone else; one that the user owns with wider rights is narrowed.
bool ownPrivateDirectory(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// The first directory, by name, in tempDir whose name begins with prefix
// and that is a private directory of this user's; empty when there is none.
QByteArray firstOwnDirectory(const QByteArray& tempDir, const QByteArray& prefix)
{
    DIR* dir = ::opendir(tempDir.constData());
    if (!dir)
        return QByteArray();
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix))
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const QByteArray path = tempDir + '/' + name;
        if (ownPrivateDirectory(path))
            return path;
    }
    return QByteArray();
}

// When another user holds every one of the ten names, the user's runners
// still meet in one place: a directory made new under a name nobody could
// have taken first ("kvl-<uid>-" and six random characters, as mkdtemp
// makes it, 0700), found again by its prefix and owner. Each runner takes
// the first of them by name, so that two runners that made one each at the
// same moment go on in the same one.
QByteArray privateFallbackDirectory(const QByteArray& tempDir, const QByteArray& base)
{
    const QByteArray prefix = base.mid(base.lastIndexOf('/') + 1) + '-';
    QByteArray found = firstOwnDirectory(tempDir, prefix);
    if (!found.isEmpty())
        return found;
    QByteArray made = base + "-XXXXXX";
    if (!::mkdtemp(made.data()))
        return QByteArray();
    return firstOwnDirectory(tempDir, prefix);
}

}  // namespace

QString NamedLock::lockDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The runtime directory is the user's by definition; a setting that
    // names another user's directory is not followed.
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid())
        return QFile::decodeName(runtime);
    // In the shared temporary directory anyone may have made our name
    // first: such a directory is passed over for the next of a few names.
    const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
    const QByteArray base = tempDir + "/kvl-" + QByteArray::number(qulonglong(::geteuid()));
    for (int k = 0; k < 10; ++k) {
        const QByteArray dir = k == 0 ? base : base + '.' + QByteArray::number(k);
        if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
            continue;
        if (ownPrivateDirectory(dir))
            return QFile::decodeName(dir);
    }
    return QFile::decodeName(privateFallbackDirectory(tempDir, base));
}

QString NamedLock::lockFilePath(const QString& name)
{
    const QString dir = lockDirectory();
    if (dir.isEmpty())
        return QString();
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
    const QString file = lockFilePath(name);
    if (file.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(file);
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
