#include "runner/logic/RunnerStartup.h"

#include "platform/AtomicSave.h"
#include "platform/NamedLock.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace korval {

std::optional<QString> ProgramDirectory(const QString& programPath)
{
    QString path = programPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The last occurrence: a directory named like the program must not cut
    // the path short.
    const qsizetype pos = path.toUpper().lastIndexOf(QLatin1String("/KORVAL.EXE"));
    if (pos < 0)
        return std::nullopt;
    return path.left(pos);
}

bool ReadShowStatus(const QString& progDir)
{
    QList<QByteArray> lines;
    if (!kvl::readTextLines(progDir + QLatin1String("/CNFGKV.KVL"), lines) || lines.size() < 2
        || lines[1].isEmpty())
        return true;
    const char flag = lines[1].at(0);
    return !(flag == 'N' || flag == 'n');
}

bool AskAtEndFromArgument(const QString& argument)
{
    return !argument.toUpper().contains(QLatin1String("/N"));
}

QString UnquotedArgument(const QString& argument)
{
    if (argument.size() >= 2 && argument.startsWith(QLatin1Char('"'))
        && argument.endsWith(QLatin1Char('"')))
        return argument.mid(1, argument.size() - 2);
    return argument;
}

QString DeckDirectoryOf(const QString& deckPath)
{
    const qsizetype slash = deckPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : deckPath.left(slash);
}

QString DeckExtensionOf(const QString& deckPath)
{
    const QString name = deckPath.mid(deckPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot, 4);
}

QString OpenDialogFileName(const QString& deckDir, const QString& deckExt)
{
    if (deckExt.isEmpty())
        return QStringLiteral("*.D15");
    return deckDir + QLatin1String("/*") + deckExt;
}

std::optional<QByteArray> DeckNameBytes(const QString& deckPath)
{
    QByteArray bytes = kvl::encodeFileName(deckPath);
    if (bytes.size() >= DeckNameBufferSize || bytes.contains('\0'))
        return std::nullopt;
    bytes.append(QByteArray(DeckNameBufferSize - bytes.size(), '\0'));
    return bytes;
}

int GetInstanceNumber(kvl::NamedLock& holder)
{
    if (holder.tryAcquire(QStringLiteral("KVLApp")))
        return 0;
    for (int n = 2; n <= 10; ++n)
        if (holder.tryAcquire(QStringLiteral("KVLApp(%1)").arg(n)))
            return n;
    return -1;
}

QString KorvalIniPath(const QString& progDir)
{
    return progDir + QLatin1String("/KORVAL.INI");
}

QRect KeptOnScreen(int left, int top, int width, int height, const QRect& screen)
{
    width = std::clamp(width, 1, std::max(screen.width(), 1));
    height = std::clamp(height, 1, std::max(screen.height(), 1));
    // In 64 bits: a left of 2 000 000 000 plus a width overflows an int.
    const qint64 right = qint64(screen.left()) + screen.width() - width;
    const qint64 bottom = qint64(screen.top()) + screen.height() - height;
    left = int(std::clamp<qint64>(left, screen.left(), right));
    top = int(std::clamp<qint64>(top, screen.top(), bottom));
    return QRect(left, top, width, height);
}

namespace {

QList<int> numbers(const QByteArray& line)
{
    QList<int> result;
    for (const QByteArray& word : line.simplified().split(' ')) {
        bool ok = false;
        const int value = word.toInt(&ok);
        if (!ok)
            break;
        result.append(value);
    }
    return result;
}

QByteArray joined(std::initializer_list<int> values)
{
    QByteArray line;
    for (int v : values) {
        if (!line.isEmpty())
            line += ' ';
        line += QByteArray::number(v);
    }
    return line;
}

}  // namespace

std::optional<KorvalIni> ReadKorvalIni(const QString& path, QString* error)
{
    if (!kvl::isFile(path))
        return std::nullopt;
    QList<QByteArray> lines;
    if (!kvl::readShortStringLines(path, lines, error))
        return std::nullopt;
    while (lines.size() < 5)
        lines.append(QByteArray());
    KorvalIni ini;
    // The deck's directory is a file-system name, kept in its own encoding.
    ini.deckDir = QFile::decodeName(lines[0]);
    ini.deckExt = QFile::decodeName(lines[1]).left(4);
    const QList<int> line3 = numbers(lines[2]);
    if (line3.size() >= 2) {
        ini.progressLeft = line3[0];
        ini.progressTop = line3[1];
    }
    const QList<int> line4 = numbers(lines[3]);
    if (!line4.isEmpty())
        ini.maximised = line4[0];
    const QList<int> line5 = numbers(lines[4]);
    if (line5.size() >= 4) {
        ini.plotLeft = line5[0];
        ini.plotTop = line5[1];
        ini.plotWidth = line5[2];
        ini.plotHeight = line5[3];
    }
    return ini;
}

QList<QByteArray> KorvalIniLines(const KorvalIni& ini)
{
    return {QFile::encodeName(ini.deckDir), QFile::encodeName(ini.deckExt),
            joined({ini.progressLeft, ini.progressTop}), joined({ini.maximised}),
            joined({ini.plotLeft, ini.plotTop, ini.plotWidth, ini.plotHeight})};
}

bool WriteKorvalIni(const QString& path, const KorvalIni& ini, QString* error)
{
    // Written at every exit, and mostly unchanged: a file that already holds
    // these lines is left alone. A save syncs the disk, and after a long run
    // the sync waits for the run's output files to reach it too.
    const QByteArray bytes = kvl::joinLines(KorvalIniLines(ini));
    const QString real = kvl::resolvePath(path);
    QFile current(real);
    if (QFileInfo(real).isFile() && current.size() == bytes.size() &&
        current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return true;
    // KORVAL.INI is a name the runner forms: an existing file of another
    // spelling is the one it reads, and the one replaced.
    // The atomic save never replaces a FIFO, device or directory, even
    // through a link ("<name> is not a regular file.").
    return kvl::saveFileAtomically(real, bytes, error);
}

}  // namespace korval
