/*
 * Classifies a name with stat, which follows links and never opens the file, and words the two
 * messages the file readers show.
 */
#include "platform/FileKind.h"

#include "platform/PathResolver.h"

#include <sys/stat.h>

namespace kvl {

FileKind fileKind(const QString& path)
{
    if (path.isEmpty())
        return FileKind::Missing;
    struct stat st {};
    // Any stat failure (no such name, a dangling link, a directory that cannot be searched) counts
    // as Missing.
    if (::stat(encodeFileName(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Directory;
    return FileKind::Other;
}

bool existsButNotRegular(const QString& path)
{
    const FileKind kind = fileKind(path);
    return kind != FileKind::Missing && kind != FileKind::Regular;
}

QString notRegularFileText(const QString& name)
{
    return name + QStringLiteral(" is not a regular file.");
}

QString fileFailureText(const QString& name, const QString& done, const QString& reason)
{
    // "a.dck is not a regular file." starts with "a.dck " and is returned as it stands.
    if (reason.startsWith(name + QLatin1Char(' ')))
        return reason;
    return name + QStringLiteral(" could not be ") + done + QStringLiteral(": ") + reason;
}

}  // namespace kvl
