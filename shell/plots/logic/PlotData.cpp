#include "shell/plots/logic/PlotData.h"

#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>

namespace kvl {

namespace {

// A value: the whole token must be a number; anything else counts as 0.
double ParseValue(const QByteArray& token)
{
    const char* first = token.constData();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return 0.0;
    return value;
}

bool IsLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// Reads values from the data rows as the original's text reader did: a value
// is a run of characters above the blank, blanks, tabs and line ends before
// it are passed over, and a value asked for at the end of the file is 0.
class ValueReader {
public:
    ValueReader(const QByteArray& bytes, qsizetype pos) : b_(bytes), pos_(pos) {}

    double next()
    {
        while (pos_ < b_.size() && uchar(b_[pos_]) <= ' ')
            ++pos_;
        const qsizetype start = pos_;
        while (pos_ < b_.size() && uchar(b_[pos_]) > ' ')
            ++pos_;
        return ParseValue(b_.mid(start, std::min<qsizetype>(pos_ - start, 64)));
    }
    void skipLine()
    {
        while (pos_ < b_.size() && b_[pos_] != '\n')
            ++pos_;
        if (pos_ < b_.size())
            ++pos_;
    }

private:
    const QByteArray& b_;
    qsizetype pos_;
};

// Start of each line and the line's bytes without its end (CR LF or LF).
struct Line {
    qsizetype start;
    QByteArray text;
};

std::vector<Line> SplitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArray text = bytes.mid(pos, end - pos);
        if (text.endsWith('\r'))
            text.chop(1);
        lines.push_back({pos, text});
        pos = next;
    }
    return lines;
}

QStringList Tokens(QString line, int limit)
{
    QStringList tokens;
    TrimBlanks(line, 255);
    while (!line.isEmpty() && tokens.size() < limit) {
        const QString token = SplitToken(line, 255);
        if (!token.isEmpty())
            tokens.append(token.left(20));
    }
    return tokens;
}

bool MatchesAny(const QString& name, const QString& pattern)
{
    return QDir::match(pattern, name);
}

}  // namespace

QString SplitToken(QString& line, int capacity)
{
    qsizetype cut = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\t')) {
            cut = i;
            break;
        }
    }
    if (cut < 0) {
        const QString token = line;
        line.clear();
        return token;
    }
    const QString token = line.left(cut);
    line = line.mid(cut + 1);
    TrimBlanks(line, capacity);
    return token;
}

TPlotData ReadPlotData(const QString& path)
{
    TPlotData d;
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return d;
    const QByteArray bytes = file.readAll();
    const std::vector<Line> lines = SplitLines(bytes);
    const auto lineText = [&](size_t i) {
        return i < lines.size() ? fromLatin1Bytes(lines[i].text.left(ShortStringCapacity))
                                : QString();
    };

    QString first = lineText(0);
    TrimBlanks(first, 255);
    d.Labels = Tokens(first, MaxPlotColumns);
    d.Columns = int(d.Labels.size());
    d.HasLabels = true;
    size_t dataLine = 1;
    const QString head = UpperCaseStr(first.left(2));
    if (!(head.size() > 0 && IsLetter(head[0])) && !(head.size() > 1 && IsLetter(head[1]))) {
        for (int k = 0; k < d.Columns; ++k)
            d.Labels[k] = k == 0 ? QStringLiteral("TIME") : QStringLiteral("Col %1").arg(k + 1);
        d.HasLabels = false;
        d.Rows = 1;
        dataLine = 0;
    } else {
        const QString second = lineText(1);
        const QStringList units = Tokens(second, MaxPlotColumns);
        for (int k = 0; k < d.Columns; ++k)
            d.Units.append(k < units.size() ? units[k] : QString());
        d.HasUnits = true;
        if (!second.isEmpty() && QStringLiteral("0123456789.+-").contains(second[0])) {
            for (QString& u : d.Units)
                u.clear();
            d.HasUnits = false;
            d.Rows = 1;
            dataLine = 1;
        } else {
            dataLine = 2;
        }
    }
    if (d.Units.size() < d.Columns)
        d.Units = QStringList(QList<QString>(d.Columns));
    // The lines after the head each count as a row, and at least one is
    // counted even when none is left, as the original's reading loop did.
    const size_t headLines = d.HasLabels ? 2 : 1;
    d.Rows += std::max<int>(1, int(lines.size()) - int(headLines));

    d.ColMin.assign(size_t(d.Columns), 9e30);
    d.ColMax.assign(size_t(d.Columns), -9e30);
    d.ColData.assign(size_t(d.Columns), std::vector<double>(size_t(d.Rows), 0.0));
    ValueReader reader(bytes, dataLine < lines.size() ? lines[dataLine].start : bytes.size());
    for (int r = 0; r < d.Rows; ++r) {
        for (int k = 0; k < d.Columns; ++k) {
            const double x = reader.next();
            d.ColMin[size_t(k)] = std::min(d.ColMin[size_t(k)], x);
            d.ColMax[size_t(k)] = std::max(d.ColMax[size_t(k)], x);
            d.ColData[size_t(k)][size_t(r)] = x;
        }
        reader.skipLine();
    }
    return d;
}

QStringList ListPlotFiles(const QString& directory)
{
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : resolvePath(directory));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QStringList result;
    for (const QString& name : files)
        if (MatchesAny(name, QStringLiteral("*.PLT")))
            result.append(name);
    for (const QString& name : files)
        if (MatchesAny(name, QStringLiteral("*.O*"))
            && name.toUpper() != QStringLiteral("KORVAL.OUT") && !result.contains(name))
            result.append(name);
    return result;
}

bool PlotFilesPresent(const QString& currentInputFile)
{
    if (currentInputFile.isEmpty())
        return false;
    const QString dir = QFileInfo(resolvePath(currentInputFile)).absolutePath();
    const QStringList files = QDir(dir).entryList(QDir::Files);
    for (const QString& name : files)
        if (MatchesAny(name, QStringLiteral("*.PLT")) || MatchesAny(name, QStringLiteral("*.O*")))
            return true;
    return false;
}

}  // namespace kvl
