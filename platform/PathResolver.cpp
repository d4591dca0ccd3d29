#include "platform/PathResolver.h"

#include "platform/FileKind.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvl {
namespace {

constexpr char16_t EscapeFirst = 0xDC80;
constexpr char16_t EscapeLast = 0xDCFF;

// Something of that name is there (a dangling link counts: it is an entry).
bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(encodeFileName(path).constData(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case; an empty
// string when there is none. Several entries may differ only in case: the
// first in code order is taken, so the choice does not depend on the listing.
QString matchEntry(const QString& dir, const QString& name)
{
    for (const QString& entry : directoryEntries(dir)) {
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

// Matches the components of p (separated by "/" only) one by one; found
// tells whether the whole path exists.
QString resolveComponents(const QString& p, bool& found)
{
    found = false;
    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString next = joinPath(resolved, part);
        if (part == QLatin1String(".") || part == QLatin1String("..") || entryExists(next)) {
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
    found = true;
    return resolved;
}

// The directory part of a name and its last component, split at its last
// "/" ("/" itself for a name directly in the root).
void splitLast(const QString& path, QString& dir, QString& name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    dir = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
    name = path.mid(slash + 1);
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

QString resolvePath(const QString& path)
{
    if (path.isEmpty() || entryExists(path))
        return path;
    bool found = false;
    if (path.contains(QLatin1Char('\\'))) {
        // A name with "\" that exists in other letters is still that name;
        // only then does "\" count as the Windows platform's separator.
        const QString literal = resolveComponents(path, found);
        if (found)
            return literal;
    }
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolveComponents(p, found);
}

QString resolveForWriting(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString dir;
    QString name;
    splitLast(path, dir, name);
    const QString resolvedDir = dir.isEmpty() ? dir : resolvePath(dir);
    const QString literal = dir.isEmpty() ? name : joinPath(resolvedDir, name);
    if (!path.contains(QLatin1Char('\\')) || entryExists(path))
        return literal;
    // A "\" is the Windows platform's separator in a name without any "/"
    // (one formed there, or read from its settings) and in one whose own
    // directory does not exist; in any other name it is a plain character.
    const bool dirExists =
        fileKind(resolvedDir.isEmpty() ? QStringLiteral(".") : resolvedDir) == FileKind::Directory;
    if (path.contains(QLatin1Char('/')) && dirExists)
        return literal;
    QString converted = path;
    converted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString convertedDir;
    QString convertedName;
    splitLast(converted, convertedDir, convertedName);
    const QString resolvedConverted = convertedDir.isEmpty() ? convertedDir : resolvePath(convertedDir);
    if (fileKind(resolvedConverted.isEmpty() ? QStringLiteral(".") : resolvedConverted)
        == FileKind::Directory)
        return convertedDir.isEmpty() ? convertedName : joinPath(resolvedConverted, convertedName);
    return literal;
}

QString commandLineFile(const QString& argument, const QString& startDir,
                        const QString& programDir)
{
    const QString& name = argument;
    if (name.isEmpty())
        return {};
    const auto from = [&name](const QString& dir) {
        const QString base = dir.isEmpty() ? QStringLiteral("/") : dir;
        return resolvePath(QDir::cleanPath(QDir(base).absoluteFilePath(name)));
    };
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')))
        return resolvePath(QDir::cleanPath(name));
    const QString fromStart = from(startDir);
    if (fileKind(fromStart) != FileKind::Missing)
        return fromStart;
    const QString fromProgram = from(programDir);
    return fileKind(fromProgram) != FileKind::Missing ? fromProgram : fromStart;
}

bool pathExists(const QString& path)
{
    return fileKind(resolvePath(path)) != FileKind::Missing;
}

bool isFile(const QString& path)
{
    return fileKind(resolvePath(path)) == FileKind::Regular;
}

bool isDirectory(const QString& path)
{
    return fileKind(resolvePath(path)) == FileKind::Directory;
}

QString decodeFileName(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.append(QChar(c));
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07, least = 0x10000;
        }
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            const unsigned char b = s[i + k];
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        ok = ok && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            const char32_t one[1] = {cp};
            out.append(QString::fromUcs4(one, 1));
            i += length;
        } else {
            // A byte that is not part of a valid sequence: kept as itself.
            out.append(QChar(char16_t(0xDC00 + c)));
            ++i;
        }
    }
    return out;
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name.at(i).unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n
                   && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
            ++i;
        } else if (u >= EscapeFirst && u <= EscapeLast) {
            out.append(char(u - 0xDC00));
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(out, 0xFFFD);  // as Qt writes a lone surrogate
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

QStringList directoryEntries(const QString& dir)
{
    QStringList names;
    DIR* d = ::opendir(encodeFileName(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.append(decodeFileName(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

QString currentDirectory()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return decodeFileName(QByteArray(buffer.constData()));
}

bool changeDirectory(const QString& dir)
{
    return !dir.isEmpty() && ::chdir(encodeFileName(dir).constData()) == 0;
}

}  // namespace kvl
