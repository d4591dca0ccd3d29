#include "shell/tables/logic/RunDecks.h"

#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Lib1.h"
#include "shell/tables/logic/DeckConst.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

namespace kvl {

namespace {

// A name without its drive and directories.
QString BarePart(const QString& base)
{
    QString s = base;
    if (s.size() >= 2 && s[1] == QLatin1Char(':'))
        s.remove(0, 2);
    const qsizetype slash =
        std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
    return s.mid(slash + 1);
}

QString MatchName(const QString& paramName)
{
    QString name = paramName.left(20);
    TrimBlanks(name, 20);
    return name;
}

}  // namespace

QString RunSuffix(int run)
{
    return run <= 1 ? QString() : QString::number(run - 1);
}

QString RunDeckName(const QString& deckFile, int run)
{
    // Beside the deck under the deck's real name, exactly as formed: a run
    // deck is a new file, never another spelling of one that is there. Only
    // the lines inside it are upper-cased.
    const QString base = TableBaseName(deckFile);
    return (base + RunSuffix(run)).left(255).append(QLatin1String(".TMP")).left(255);
}

QString RunDeckLine(const QString& line, const QString& bareName, const QString& suffix,
                    const QStringList& names, const QStringList& values)
{
    QString s = UpperCaseStr(line.left(ShortStringCapacity));
    if (s.startsWith(QLatin1String("ASS")) && !suffix.isEmpty()) {
        const qsizetype at = s.indexOf(bareName + QLatin1Char('.'));
        if (at >= 4)
            s = s.insert(at + bareName.size(), suffix).left(ShortStringCapacity);
    }
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString& name = names[k];
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (name.isEmpty() || eq < 1 || !s.contains(name))
            continue;
        QString left = s.left(eq);
        TrimBlanks(left);
        if (left == name)
            s = ((name + QLatin1Char('=')).left(21) + values[k]).left(41);
    }
    return s;
}

QString RunDeckClash(const QString& deckFile, int runs)
{
    // One look at each exact name: the directory is never listed per run, so
    // a series costs the same for every run however many it writes.
    const QFileInfo deck(deckFile);
    for (int i = 1; i <= runs; ++i) {
        const QFileInfo run(RunDeckName(deckFile, i));
        if (fileKind(run.filePath()) == FileKind::Missing && !run.isSymLink())
            continue;
        if (run.absoluteFilePath() == deck.absoluteFilePath()
            || (deck.exists() && run.canonicalFilePath() == deck.canonicalFilePath()))
            return QStringLiteral("The run decks of this table would be written over its deck ")
                   + deckFile + QStringLiteral(". Give the deck another name.");
        return QStringLiteral("The run deck ") + run.filePath()
               + QStringLiteral(" would be written over a file that is already there. "
                                "Move or delete that file first.");
    }
    return {};
}

namespace {

// Creates a run deck under its exact name; a file of that name that came
// in the meantime is left alone and the writing fails.
bool WriteNewFile(const QString& name, const QList<QByteArray>& lines, TWrittenRunDecks& written)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = joinLines(lines);
    bool ok = file.write(bytes) == bytes.size() && file.flush();
    // The stamp of the file just written, taken on the file itself: a
    // rename over the name an instant later already counts as a change.
    struct stat info {};
    ok = ok && ::fstat(file.handle(), &info) == 0;
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    written.Names.append(name);
    written.Stamps.insert(name, DiskStampOf(info));
    return true;
}

}  // namespace

bool TWrittenRunDecks::AsWritten(const QString& name) const
{
    const auto written = Stamps.constFind(name);
    if (written == Stamps.constEnd())
        return false;
    // lstat: a link put in the deck's place is another program's file.
    struct stat info {};
    return ::lstat(encodeFileName(name).constData(), &info) == 0 && S_ISREG(info.st_mode)
           && DiskStampOf(info) == *written;
}

bool TWrittenRunDecks::Delete(const QString& name) const
{
    return AsWritten(name) && QFile::remove(name);
}

TRunDeckResult WriteRunDecks(const QString& deckFile, int runs,
                             const std::vector<TTableColumn>& columns,
                             const std::function<void(int)>& progress)
{
    TRunDeckResult result;
    // A series that stops early takes its run decks with it, so that none
    // is left to stand in the way of the next series.
    const auto stop = [&result](const QString& message) {
        for (const QString& written : std::as_const(result.Written.Names))
            result.Written.Delete(written);
        result.Written = {};
        result.Error = true;
        result.Message = message;
        return result;
    };
    // The deck is found once, under its real name; the run decks are formed
    // from that name.
    const QString deck = resolvePath(deckFile);
    const QString clash = RunDeckClash(deck, runs);
    if (!clash.isEmpty())
        return stop(clash);
    QList<QByteArray> lines;
    QString error;
    if (existsButNotRegular(deck))
        return stop(notRegularFileText(deckFile));
    if (!ReadDeckLines(deck, lines, &error))
        return stop(QStringLiteral("Cannot read ") + deckFile + QStringLiteral(": ") + error);
    const QString bare = BarePart(TableBaseName(UpperCaseStr(deck)));
    for (int i = 1; i <= runs; ++i) {
        if (progress)
            progress(i);
        QStringList names;
        QStringList values;
        for (size_t k = 0; k < columns.size(); ++k) {
            const TTableColumn& c = columns[k];
            const long double v = size_t(i) < c.Values.size() ? c.Values[i] : UndefinedValue;
            if (!(v <= 1e20L))
                return stop(FormatIntArgs(QString::fromLatin1(UndefinedParamMessage),
                                          {int32_t(k + 1), i}));
            names.append(MatchName(c.ParamName));
            values.append(FormatReal({c.FormatKind == fkFixed, c.Decimals}, v).left(20));
        }
        const QString name = RunDeckName(deck, i);
        const QString suffix = RunSuffix(i);
        QList<QByteArray> out;
        out.reserve(lines.size());
        for (const QByteArray& line : std::as_const(lines))
            out.append(RunDeckLine(fromLatin1Bytes(line), bare, suffix, names, values)
                           .toLatin1());
        if (!WriteNewFile(name, out, result.Written))
            return stop(QStringLiteral("Error writing table file ") + name);
    }
    return result;
}

}  // namespace kvl
