/*
 * Reads project index files and reflows help text. ReadIndexFile gets the file's lines from
 * readShortStringLines, fills the three titles, then takes the rest two lines at a time: an
 * entry's text, then its file line, which SplitIndexSpec splits into three names. Each name is
 * then passed through NameOnDisk against the index file's directory. ReflowHelpText joins help
 * lines under a fixed size limit.
 */
#include "forms/logic/IndexFile.h"

#include "forms/logic/FormFormat.h"
#include "platform/PathResolver.h"
#include "shell/logic/Companions.h"
#include "platform/TextFile.h"

namespace kvl {

namespace {

QString TrimLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString TrimBlanksBothEnds(const QString& text)
{
    QString result = TrimLeadingBlanks(text);
    while (result.endsWith(QLatin1Char(' ')))
        result.chop(1);
    return result;
}

// Takes the text up to the first blank off rest, or the whole of it.
QString TakeWord(QString& rest)
{
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    QString word = blank < 0 ? rest : rest.left(blank);
    // The leading blank stays in rest so that the next TrimLeadingBlanks removes it. For example,
    // "A.KVD,B.PCX C.HLP" gives A.KVD, then B.PCX, then C.HLP.
    rest = blank < 0 ? QString() : rest.mid(blank);
    return word;
}

}  // namespace

TIndexEntry SplitIndexSpec(const QString& text, const QString& spec)
{
    TIndexEntry entry;
    entry.Text = text;
    QString rest = spec;
    rest.replace(QLatin1Char(','), QLatin1Char(' '));
    rest = TrimLeadingBlanks(rest);
    entry.FileName = TakeWord(rest);
    rest = TrimLeadingBlanks(rest);
    entry.PictureName = TakeWord(rest);
    entry.HelpName = TrimBlanksBothEnds(rest);
    return entry;
}

bool ReadIndexFile(const QString& path, TIndexFile& index, QString* error)
{
    QList<QByteArray> lines;
    if (!readShortStringLines(path, lines, error))
        return false;
    // The index is cleared only after the read succeeds, so a failed read leaves the caller's
    // index as it was.
    index = TIndexFile{};
    qsizetype next = 0;
    const auto line = [&]() {
        // Past the last line this gives an empty string, so missing titles, or a missing file line
        // after a last text, become empty fields.
        return next < lines.size() ? fromLatin1Bytes(lines.at(next++)) : QString();
    };
    for (QString& title : index.Titles)
        title = line();
    // Because this is a do-while, one entry is added even when nothing follows the titles.
    do {
        const QString text = line();
        const QString spec = line();
        TIndexEntry entry = SplitIndexSpec(text, spec);
        // Names count from the index file's directory.
        const QString dir = DirectoryOf(path);
        for (QString* name : {&entry.FileName, &entry.PictureName, &entry.HelpName})
            *name = NameOnDisk(*name, dir);
        index.Entries.append(entry);
    } while (next < lines.size());
    return true;
}

QString ReflowHelpText(const QList<QByteArray>& lines)
{
    QString text;
    // room is 59999. add cuts each part to the space left, so once the text is full, later parts
    // add nothing.
    const qsizetype room = HelpTextCapacity - 1;
    const auto add = [&](const QString& part) {
        text += part.left(std::max<qsizetype>(0, room - text.size()));
    };
    for (const QByteArray& bytes : lines) {
        const QString line = fromLatin1Bytes(bytes.left(ShortStringCapacity));
        if (line.isEmpty()) {
            add(QStringLiteral("\n\n"));
            continue;
        }
        // A line that starts with a blank begins on a new line.
        if (line.startsWith(QLatin1Char(' ')))
            add(QStringLiteral("\n"));
        if (line.endsWith(QLatin1Char(' ')))
            add(line);
        else if (line.endsWith(QLatin1Char('.')))
            add(line + QStringLiteral("  "));
        else
            add(line + QLatin1Char(' '));
    }
    return text;
}

}  // namespace kvl
