/*
 * Reads a deck's text lines and gathers the constants of its constant blocks into the shared
 * DeckConstants list, each with a description and a unit text. ReadDeckLines loads the file within
 * MaxDeckBytes and cuts every line to ShortStringCapacity bytes. ReadDeckConstants walks those
 * lines, keeps a running unit label from unit marker lines, and hands each line starting with
 * "CON" to ReadBlock. ReadBlock reads the block's count of name lines, each optionally followed by
 * a description line. The word and text helpers at the end serve this parsing and are exported.
 */
#include "shell/tables/logic/DeckConst.h"

#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QFile>

#include <algorithm>

namespace kvl {

// Reset at the start of every ReadDeckConstants call. It stays empty when the read fails or no
// constants block is found.
std::optional<QList<TConstantEntry>> DeckConstants;

namespace {

const QString NoDescription = QStringLiteral("No description available");
const QString UnitMarker = QStringLiteral("*|*     ***** UNIT");

// The lines of one reading with the file position of a Pascal text
// reader: atEnd() is true once the last line has been read.
class LineSource {
public:
    explicit LineSource(QList<QByteArray> lines) : lines_(std::move(lines)) {}
    bool atEnd() const { return next_ >= lines_.size(); }
    // Precondition: atEnd() is false. The bytes are decoded as Latin-1.
    QString read() { return fromLatin1Bytes(lines_[next_++]); }

private:
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
};

bool IsDescriptionLine(const QString& line)
{
    if (!line.startsWith(QLatin1String("*|")))
        return false;
    // "*|" alone counts as a description line. Otherwise the third character must not be one of
    // the listed brackets, so "*|Flow" qualifies and "*|<x" does not.
    return line.size() < 3 || !QStringLiteral("*<[{(]})").contains(line[2]);
}

// Reads on past comment lines. Returns whether a new line was read into
// line; description tells that it is a description line.
bool NextLine(LineSource& src, QString& line, bool& description)
{
    description = false;
    bool read = false;
    while (!src.atEnd()) {
        line = src.read();
        read = true;
        if (IsDescriptionLine(line)) {
            description = true;
            break;
        }
        if (!line.startsWith(QLatin1Char('*')))
            break;
    }
    // At file end the line in hand is the last one read, which may be a comment line. The result
    // is still true whenever any line was read.
    return read;
}

QString UnitLabel(const QString& line)
{
    // Words are counted from position 14 on. Missing words give empty text, so a short tail yields
    // "UNIT" followed by blanks.
    const QString tail = line.mid(14);
    const QStringList w = SplitWords(tail);
    auto word = [&](int n) { return n <= w.size() ? w[n - 1] : QString(); };
    QString label = QStringLiteral("UNIT ") + word(2) + QLatin1Char(' ') + word(5);
    if (w.size() >= 6) {
        if (!w[5].startsWith(QLatin1Char('*')))
            label += QLatin1Char(' ') + w[5];
    } else if (!tail.startsWith(QLatin1Char('*'))) {
        label += QLatin1Char(' ') + tail;
    }
    return label.left(ShortStringCapacity);
}

// Takes the description of a description line and sets the running unit text.
QString ReadDescription(const QString& line, QString& unitText)
{
    // Example: "*|Flow|kg/s|lb/s" gives description "Flow" and unit "[kg/s]" when UnitSystem is 2,
    // otherwise "[lb/s]". Without a second bar the unit text stays empty, because every
    // description line clears the running unit label.
    const QString t = line.mid(2);
    unitText.clear();
    QString description = t;
    const qsizetype bar = t.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        description = t.left(bar);
        const QString r = t.mid(bar + 1);
        const qsizetype bar2 = r.indexOf(QLatin1Char('|'));
        if (bar2 >= 0) {
            const QString first = r.left(bar2);
            const QString second = r.mid(bar2 + 1).section(QLatin1Char('|'), 0, 0);
            unitText = QLatin1Char('[')
                       + (OptionSettings.UnitSystem == 2 ? first : second)
                       + QLatin1Char(']');
        }
    }
    TrimBlanks(description);
    return description;
}

void AppendEntry(QList<TConstantEntry>& list, const QString& nameText,
                 const QString& description, const QString& unitText, int32_t count)
{
    TConstantEntry e;
    e.Name = nameText;
    TrimLeadingBlanks(e.Name);
    UpperCaseInPlace(e.Name, ShortStringCapacity);
    e.UnitText = unitText;
    TrimLeadingBlanks(e.UnitText);
    e.Description = description;
    TrimLeadingBlanks(e.Description);
    // Descriptions are kept to at most 60 characters; names are uppercased and cut to
    // ShortStringCapacity.
    e.Description.truncate(60);
    e.Count = count;
    list.append(e);
}

// A constants block; the statement line is in hand. Leaves in hand the first
// line after the block that is not a comment line.
void ReadBlock(LineSource& src, QString& line, QString& unitText)
{
    QList<TConstantEntry>& list = *DeckConstants;
    // The count is the statement's second word. A missing or non-numeric word gives 0, so no
    // constants are read.
    const int32_t n = WordAsInteger(line, 2);
    bool description = false;
    bool fresh = NextLine(src, line, description);
    for (int32_t i = 0; i < n; ++i) {
        // A count beyond the constants that stand in the file ends with the
        // file: a line already used is never taken for another constant.
        if (!fresh)
            break;
        QString nameText = line.section(QLatin1Char('='), 0, 0);
        if (!line.contains(QLatin1Char('=')))
            nameText.clear();
        int32_t count = 0;
        // The lookup uses the name text before it is trimmed and uppercased. On a match, the new
        // entry gets the found entry's Count plus one and that number is appended to its name.
        if (const TConstantEntry* found = FindParInfo(nameText, list)) {
            count = found->Count + 1;
            nameText = (nameText + QString::number(count)).left(ShortStringCapacity);
        }
        fresh = NextLine(src, line, description);
        // The unit text set here carries on to the following constants of the block until another
        // description line replaces it.
        if (fresh && description) {
            const QString text = ReadDescription(line, unitText);
            AppendEntry(list, nameText, text, unitText, count);
            fresh = NextLine(src, line, description);
        } else {
            AppendEntry(list, nameText, NoDescription, unitText, count);
        }
    }
}

}  // namespace

bool ReadDeckLines(const QString& fileName, QList<QByteArray>& lines, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString path = resolvePath(fileName);
    switch (fileKind(path)) {
    case FileKind::Regular:
        break;
    case FileKind::Missing:
        return fail(QStringLiteral("no such file"));
    default:
        return fail(notRegularFileText(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Room for the file as it stands (and one byte to see that it grew past
    // the limit), not for the largest deck a table may read.
    const qint64 size = file.size();
    if (size > MaxDeckBytes)
        return fail(QStringLiteral("larger than %1 MB").arg(MaxDeckBytes >> 20));
    QByteArray bytes = file.read(size + 1);
    // A deck that grows while it is read is read on in small steps.
    while (bytes.size() > size && bytes.size() <= MaxDeckBytes && !file.atEnd()
           && file.error() == QFileDevice::NoError)
        bytes += file.read(std::min<qint64>(qint64(1) << 20, MaxDeckBytes + 1 - bytes.size()));
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > MaxDeckBytes)
        return fail(QStringLiteral("larger than %1 MB").arg(MaxDeckBytes >> 20));
    // Lines are cut by byte count, before any decoding.
    lines = splitLines(bytes);
    for (QByteArray& line : lines)
        if (line.size() > ShortStringCapacity)
            line.truncate(ShortStringCapacity);
    return true;
}

bool ReadDeckConstants(const QString& fileName)
{
    DeckConstants.reset();
    QList<QByteArray> lines;
    if (!ReadDeckLines(fileName, lines))
        return false;
    LineSource src(std::move(lines));
    if (src.atEnd())
        return false;
    QString unitText;
    QString line = src.read();
    while (!src.atEnd()) {
        TrimBlanks(line);
        if (line.contains(UnitMarker))
            unitText = UnitLabel(line);
        // A block opens when the trimmed line's first three characters match "CON" in any case.
        // ReadBlock leaves the following line in hand, so the loop continues without reading
        // another.
        if (UpperCaseStr(line.left(3)) == QLatin1String("CON")) {
            if (!DeckConstants)
                DeckConstants.emplace();
            ReadBlock(src, line, unitText);
            continue;
        }
        line = src.read();
    }
    // True only when at least one constants block was found.
    return DeckConstants.has_value();
}

QString FormatIntArgs(const QString& templ, const std::array<int32_t, 10>& values)
{
    // Each "%d" is filled in order with the next of the ten values, and extra values are ignored.
    // Example: "R%d of %d" with 3 and 9 gives "R3 of 9". The text is cut after each replacement,
    // so a "%d" beyond ShortStringCapacity is never filled.
    QString text = templ;
    for (int32_t value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        text.replace(at, 2, QString::number(value));
        text.truncate(ShortStringCapacity);
    }
    return text;
}

QStringList SplitWords(const QString& text)
{
    // Only spaces separate words; tabs stay inside words.
    QStringList words;
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == QLatin1Char(' '))
        --e;
    qsizetype i = 0;
    while (i < e) {
        while (i < e && text[i] == QLatin1Char(' '))
            ++i;
        const qsizetype b = i;
        while (i < e && text[i] != QLatin1Char(' '))
            ++i;
        if (i > b)
            words.append(text.mid(b, i - b));
    }
    return words;
}

int32_t WordAsInteger(const QString& text, int n)
{
    const QStringList words = SplitWords(text);
    if (n < 1 || n > words.size())
        return 0;
    int64_t v = 0;
    for (QChar c : words[n - 1]) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        v = v * 10 + (c.unicode() - '0');
        if (v > INT32_MAX)
            return INT32_MAX;
    }
    return int32_t(v);
}

const TConstantEntry* FindParInfo(const QString& name, const QList<TConstantEntry>& list)
{
    for (const TConstantEntry& e : list)
        if (e.Name == name)
            return &e;
    return nullptr;
}

void TrimLeadingBlanks(QString& text)
{
    qsizetype b = 0;
    while (b < text.size() && text[b] == QLatin1Char(' '))
        ++b;
    text.remove(0, b);
}

void UpperCaseInPlace(QString& text, int capacity)
{
    text = UpperCaseStr(text).left(capacity);
}

}  // namespace kvl
