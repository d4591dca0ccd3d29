#include "forms/logic/Distributable.h"

#include "forms/logic/FormFormat.h"
#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QFileInfo>

#include <sys/stat.h>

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

// Whether two names are one file on the disk; names whose bytes are not
// UTF-8 are asked as they are.
bool SameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(encodeFileName(a).constData(), &first) == 0
           && ::stat(encodeFileName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void CopyOver(const QString& source, const QString& target)
{
    const QString from = resolvePath(source);
    if (!isFile(from))
        return;
    // The copy gets exactly the name it is given; only a regular file of
    // that name is replaced, never a FIFO or device.
    const QString to = resolveForWriting(target);
    if (SameFile(from, to) || existsButNotRegular(to))
        return;
    QByteArray bytes;
    // The copy keeps the source's permissions: the programs copied beside
    // the forms must stay programs.
    if (readWholeFile(from, bytes) && saveFileAtomically(to, bytes))
        QFile::setPermissions(to, QFile::permissions(from));
}

// A name that a form holds, found as reading the form finds it: a relative
// name counts from the form's own directory, wherever the shell works.
QString NamedByForm(const QString& name, const QString& formDir)
{
    const bool absolute = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
                          || name.contains(QLatin1Char(':'));
    return absolute || formDir.isEmpty() ? name : formDir + QLatin1Char('/') + name;
}

}  // namespace

QString BareFileName(const QString& name)
{
    qsizetype cut = -1;
    for (QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, name.lastIndexOf(separator));
    return name.mid(cut + 1);
}

namespace {

// The own bitmap of a link field ("APPLINK\" name "|" command) in a markup
// line, made bare; the bitmap is added to named.
QByteArray BareLinkBitmap(const QByteArray& line, QStringList& named)
{
    const qsizetype at = UpperBytes(line).indexOf("APPLINK\\");
    if (at < 0)
        return line;
    const qsizetype start = at + 8;
    qsizetype end = line.indexOf('|', start);
    if (end < 0)
        end = line.size();
    const QString file = fromLatin1Bytes(line.mid(start, end - start));
    if (file.isEmpty())
        return line;
    named.append(file);
    return line.left(start) + BareFileName(file).toLatin1() + line.mid(end);
}

// An ASSIGN line with its file named by its bare name: the rest of the
// line, the quotes of a name with blanks and the letters stay as written.
QByteArray BareAssign(const QByteArray& line, QStringList& named)
{
    qsizetype start = line.size() - TrimLeading(line).size() + 7;
    while (start < line.size() && line.at(start) == ' ')
        ++start;
    qsizetype end = start;
    const bool quoted = start < line.size() && line.at(start) == '"';
    if (quoted) {
        const qsizetype close = line.indexOf('"', start + 1);
        end = close < 0 ? line.size() : close + 1;
    } else {
        while (end < line.size() && line.at(end) != ' ')
            ++end;
    }
    QByteArray name = line.mid(start, end - start);
    if (quoted) {
        name.remove(0, 1);
        if (name.endsWith('"'))
            name.chop(1);
    }
    const QString file = fromLatin1Bytes(name);
    named.append(file);
    const QByteArray bare = BareFileName(file).toLatin1();
    return line.left(start) + (quoted ? '"' + bare + '"' : bare) + line.mid(end);
}

}  // namespace

QByteArray DistributableLine(const QByteArray& line, QStringList& named)
{
    named.clear();
    // A line of a hidden group is the line it hides: its files are copied
    // too, so that the group works when it is shown.
    if (line.startsWith("*|#"))
        return "*|#" + DistributableLine(line.mid(3), named);
    const QByteArray test = UpperBytes(TrimLeading(line));
    if (test.startsWith("*|<PICTURE>")) {
        const QByteArray text = TrimLeading(TrimLeading(line).mid(11));
        if (text.startsWith('"'))
            return line;  // a picture made of text, not of a file
        QString file;
        const QByteArray renamed = RenamedLine("*|<PICTURE>", text, file);
        named.append(file);
        return renamed;
    }
    if (test.startsWith("*|<APPLINK")) {
        // A link picture: its bitmap after the ">", by its bare name.
        const qsizetype gt = line.indexOf('>');
        const qsizetype start = gt < 0 ? line.indexOf("*|<") + 10 : gt + 1;
        qsizetype from = start;
        while (from < line.size() && line.at(from) == ' ')
            ++from;
        if (from >= line.size() || line.at(from) == '"')
            return line;
        qsizetype end = 0;
        const QByteArray name = NameAtStart(line.mid(from), end);
        named.append(fromLatin1Bytes(name));
        return line.left(from) + BareFileName(fromLatin1Bytes(name)).toLatin1()
               + line.mid(from + end);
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
        named.append(fromLatin1Bytes(list));
        return BareLinkBitmap(line.left(first + 1) + BareFileName(named.last()).toLatin1()
                                  + line.mid(second),
                              named);
    }
    if (test.startsWith("*|"))
        return BareLinkBitmap(line, named);
    if (test.startsWith("ASSIGN "))
        return BareAssign(line, named);
    return line;
}

void CopyFormFileToDistributable(const QString& fileName, const QString& dir)
{
    const QString source = QFileInfo(resolvePath(fileName)).absoluteFilePath();
    if (!isFile(source))
        return;
    QList<QByteArray> lines;
    if (!ReadFormFileLines(source, lines))
        return;
    const bool encoded = IsEncodedFormName(source);
    QStringList named;
    for (QByteArray& line : lines) {
        QStringList files;
        const QByteArray plain =
            encoded ? DecodeLine(fromLatin1Bytes(line), true).toLatin1() : line;
        const QByteArray copied = DistributableLine(plain, files);
        line = encoded ? EncodeLine(fromLatin1Bytes(copied), true).toLatin1() : copied;
        named += files;
    }
    // A form that lies in the destination already is left as it is: its
    // copy would be written over it.
    const QString target = resolveForWriting(dir + BareFileName(fileName));
    if (!SameFile(source, target))
        writeTextLines(target, lines);
    const QString formDir = DirectoryOf(source);
    for (const QString& file : named)
        CopyOver(NamedByForm(file, formDir), dir + BareFileName(file));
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
        lines.append(NameLine(trimmed.left(ShortStringCapacity)));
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
        entries.Files.append(NameOfLine(lines.at(5 + i)));
    return true;
}

}  // namespace kvl
