#pragma once

// What the harnesses share: the input as bytes, or as a file of a given name
// in a directory of this process, for the readers that open files by name.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace kvlfuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A fresh directory for this process, removed when it ends.
inline const QString& WorkDir()
{
    static const QString dir = [] {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/kvlfuzz-XXXXXX";
        const QString made = ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern)
                                                       : QDir::tempPath();
        std::atexit([] { QDir(WorkDir()).removeRecursively(); });
        return made;
    }();
    return dir;
}

// Writes bytes to the file name in the work directory; returns its path.
inline QString WriteInput(const QString& name, const QByteArray& bytes)
{
    const QString path = WorkDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// The bytes before the first zero byte, and those after it (empty when
// there is none): one input that holds two files.
inline std::pair<QByteArray, QByteArray> SplitAtZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero < 0)
        return {bytes, QByteArray()};
    return {bytes.left(zero), bytes.mid(zero + 1)};
}

}  // namespace kvlfuzz
