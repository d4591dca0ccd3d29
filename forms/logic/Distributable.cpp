#include "forms/logic/Distributable.h"

#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QFile>
#include <QFileInfo>

namespace kvl {

namespace {

QByteArray TrimLeading(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ')
        ++i;
    return text.mid(i);
}

// The file name at the start of text: up to the first blank outside double
// quotes, without the quotes. end is where the name part ends.
QByteArray NameAtStart(const QByteArray& text, qsizetype& end)
{
    QByteArray name;
    bool quoted = false;
    end = 0;
    for (; end < text.size(); ++end) {
        const char c = text.at(end);
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == ' ' && !quoted)
            break;
        name += c;
    }
    return name;
}

QByteArray UpperBytes(const QByteArray& bytes)
{
    return UpperCaseStr(fromLatin1Bytes(bytes)).toLatin1();
}

// "<prefix> " + the bare name with the blank after it + the rest from that
// blank on (so two blanks follow the name), upper-cased.
QByteArray RenamedLine(const QByteArray& prefix, const QByteArray& text, QString& named)
{
    qsizetype end = 0;
    const QByteArray name = NameAtStart(text, end);
    named = fromLatin1Bytes(name);
    QByteArray line = prefix + ' ' + BareFileName(named).toLatin1();
    if (end < text.size())
        line += ' ' + text.mid(end);
    return UpperBytes(line);
}

void CopyOver(const QString& source, const QString& target)
{
    const QString from = resolvePath(source);
    if (!isFile(from))
        return;
    const QString to = resolvePath(target);
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return;
    QFile::remove(to);
    QFile::copy(from, to);
}

}  // namespace

QString BareFileName(const QString& name)
{
    qsizetype cut = -1;
    for (QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, name.lastIndexOf(separator));
    return name.mid(cut + 1);
}

QByteArray DistributableLine(const QByteArray& line, QString& named)
{
    named.clear();
    const QByteArray test = UpperBytes(TrimLeading(line));
    if (test.startsWith("*|<PICTURE>")) {
        const QByteArray text = TrimLeading(TrimLeading(line).mid(11));
        if (text.startsWith('"'))
            return line;  // a picture made of text, not of a file
        return RenamedLine("*|<PICTURE>", text, named);
    }
    if (test.startsWith("*|<")) {
        // The list file is the field after the label: between the first and
        // the second "|" that follow the "*|<" of the markup.
        const qsizetype markup = line.indexOf("*|<");
        const qsizetype first = line.indexOf('|', markup + 3);
        const qsizetype second = first < 0 ? -1 : line.indexOf('|', first + 1);
        if (second < 0)
            return line;
        QByteArray list = line.mid(first + 1, second - first - 1);
        if (list.startsWith('"'))
            list.remove(0, 1);
        if (list.endsWith('"'))
            list.chop(1);
        named = fromLatin1Bytes(list);
        return line.left(first + 1) + BareFileName(named).toLatin1() + line.mid(second);
    }
    if (test.startsWith("ASSIGN ")) {
        const QByteArray text = TrimLeading(TrimLeading(line).mid(7));
        return RenamedLine("ASSIGN", text, named);
    }
    return line;
}

void CopyFormFileToDistributable(const QString& fileName, const QString& dir)
{
    const QString source = resolvePath(fileName);
    if (!isFile(source))
        return;
    QList<QByteArray> lines;
    if (!readShortStringLines(source, lines))
        return;
    QList<QString> named;
    for (QByteArray& line : lines) {
        QString file;
        line = DistributableLine(line, file);
        if (!file.isEmpty())
            named.append(file);
    }
    // A form that lies in the destination already is left as it is: its
    // copy would be written over it.
    const QString target = resolvePath(dir + BareFileName(fileName));
    if (QFileInfo(source).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
        writeTextLines(target, lines);
    for (const QString& file : named)
        CopyOver(file, dir + BareFileName(file));
}

QStringList SupportFiles()
{
    // The shell under its FORMIK name, the run flags, the runner, the
    // engine and its error texts: what the stand-in engine needs.
    return {QStringLiteral("FORMIK.EXE"), QStringLiteral("err.txt"),
            QStringLiteral("CNFGKV.KVL"), QStringLiteral("KORVAL.exe"),
            QStringLiteral("ZAVAVU.DLL")};
}

void CopySupportFile(const QString& name, const QString& dir)
{
    QString file = name;
    while (file.startsWith(QLatin1Char(' ')))
        file.remove(0, 1);
    if (file.startsWith(QLatin1Char('\\')) || file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    const QString fromProgram = ProgramDir + QLatin1Char('/') + file;
    QString engine = DirectorySettings.Directories[0];
    if (!engine.endsWith(QLatin1Char('/')) && !engine.endsWith(QLatin1Char('\\')))
        engine += QLatin1Char('/');
    if (isFile(fromProgram))
        CopyOver(fromProgram, dir + file);
    else if (isFile(engine + file))
        CopyOver(engine + file, dir + file);
}

QList<QByteArray> RirozivoLines(const TDistributableEntries& entries)
{
    QList<QByteArray> lines = {entries.Title.toLatin1(), entries.Author.toLatin1(),
                               entries.Directory.toLatin1(), "0",
                               QByteArray::number(entries.Files.size())};
    for (const QString& file : entries.Files) {
        QString trimmed = file;
        while (trimmed.startsWith(QLatin1Char(' ')))
            trimmed.remove(0, 1);
        lines.append(trimmed.left(ShortStringCapacity).toLatin1());
    }
    return lines;
}

bool ParseRirozivo(const QList<QByteArray>& lines, TDistributableEntries& entries)
{
    if (lines.size() < 5)
        return false;
    bool ok = false;
    const int count = lines.at(4).trimmed().toInt(&ok);
    if (!ok || count < 0)
        return false;
    entries.Title = fromLatin1Bytes(lines.at(0));
    entries.Author = fromLatin1Bytes(lines.at(1));
    entries.Directory = fromLatin1Bytes(lines.at(2));
    entries.Files.clear();
    for (int i = 0; i < count && 5 + i < lines.size(); ++i)
        entries.Files.append(fromLatin1Bytes(lines.at(5 + i)));
    return true;
}

}  // namespace kvl
