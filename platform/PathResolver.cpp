#include "platform/PathResolver.h"

#include <QDir>
#include <QFileInfo>

namespace kvl {
namespace {

// The entry of dir whose name equals name without regard to case; an empty
// string when there is none. Several entries may differ only in case: the
// first in name order is taken, so the choice does not depend on the listing.
QString matchEntry(const QString& dir, const QString& name)
{
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList entries =
        d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

QString joinPath(const QString& base, const QString& name)
{
    if (base.isEmpty())
        return name;
    if (base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

}  // namespace

QString resolvePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;

    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = joinPath(resolved, part);
        if (part == QLatin1String(".") || part == QLatin1String("..")
            || QFileInfo::exists(next)) {
            resolved = next;
            continue;
        }
        const QString entry = matchEntry(resolved, part);
        if (entry.isEmpty()) {
            // Not there: the rest stays as the program formed it.
            for (qsizetype j = i; j < parts.size(); ++j)
                resolved = joinPath(resolved, parts[j]);
            if (p.endsWith(QLatin1Char('/')))
                resolved += QLatin1Char('/');
            return resolved;
        }
        resolved = joinPath(resolved, entry);
    }
    if (p.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}

QString commandLineFile(const QString& argument, const QString& startDir,
                        const QString& programDir)
{
    QString name = argument;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return {};
    const auto from = [&name](const QString& dir) {
        const QString base = dir.isEmpty() ? QStringLiteral("/") : dir;
        return resolvePath(QDir::cleanPath(QDir(base).absoluteFilePath(name)));
    };
    if (QDir::isAbsolutePath(name))
        return resolvePath(QDir::cleanPath(name));
    const QString fromStart = from(startDir);
    if (QFileInfo(fromStart).isFile())
        return fromStart;
    const QString fromProgram = from(programDir);
    return QFileInfo(fromProgram).isFile() ? fromProgram : fromStart;
}

bool pathExists(const QString& path)
{
    return QFileInfo::exists(resolvePath(path));
}

bool isFile(const QString& path)
{
    return QFileInfo(resolvePath(path)).isFile();
}

bool isDirectory(const QString& path)
{
    return QFileInfo(resolvePath(path)).isDir();
}

}  // namespace kvl
