#pragma once

// File helpers shared by the tests: fixtures written on the fly, files read
// back whole, and the distribution directory copied aside so that process
// tests run the programs as a user installs them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace kvltest {

// Writes bytes to path, making its directory; executable adds the owner's
// execute permission. False when the file could not be written.
inline bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable
           || file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// The whole file, or empty when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef KVL_DIST_DIR
// Copies the files that the build puts into the distribution directory into
// dir, keeping the permissions (the programs must stay executable). Only
// those: a user's runs from build/dist leave files of their own there
// (KVLSHELL.FNL, KORVAL.INI), which a fresh installation does not have.
inline bool CopyDistribution(const QString& dir)
{
    const QDir dist(QStringLiteral(KVL_DIST_DIR));
    QDir().mkpath(dir);
    for (const QString& name : QStringLiteral(KVL_DIST_FILES).split(QLatin1Char(','))) {
        const QString target = QDir(dir).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(dist.filePath(name), target)
            || !QFile::setPermissions(target, QFile(dist.filePath(name)).permissions()))
            return false;
    }
    return true;
}

// Empties dir and puts the default settings file in it, as a fresh
// program directory of the shell.
inline bool FreshProgramDir(const QString& dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return QFile::copy(QStringLiteral(KVL_DIST_DIR "/KVLSHELL.DFT"),
                       QDir(dir).filePath(QStringLiteral("KVLSHELL.DFT")));
}
#endif

}  // namespace kvltest
