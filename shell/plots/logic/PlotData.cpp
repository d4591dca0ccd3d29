#include "shell/plots/logic/PlotData.h"

#include "platform/FileKind.h"
#include "platform/MappedFile.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include <unistd.h>

namespace kvl {

namespace {

// A value: the whole token must be a finite number ("+" before it allowed,
// once). Anything else, infinities and NaNs and numbers beyond the doubles
// among it, is not a number: it counts as 0 and number is cleared.
double ParseValue(const char* first, const char* last, bool& number)
{
    number = false;
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return 0.0;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last)
        return 0.0;
    if (error == std::errc::result_out_of_range) {
        // Too small for a double is a number all the same (0 or nearly);
        // too large is not.
        const std::string token(first, last);
        value = std::strtod(token.c_str(), nullptr);
        if (!std::isfinite(value))
            return 0.0;
        number = true;
        return value;
    }
    if (error != std::errc() || !std::isfinite(value))
        return 0.0;
    number = true;
    return value;
}

bool IsLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsBlank(char c)
{
    return uchar(c) <= ' ';
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Reads values from the data rows as a Pascal text reader does: a value
// is a run of characters above the blank (its first 64 count), blanks, tabs
// and line ends before it are passed over, and a value asked for at the end
// of the file is 0. Lines end with LF, CR LF or a CR alone. Works on the
// file's bytes in place, in one pass: a million-row file must not cost an
// allocation per value or per line.
// It also counts the filled lines (those holding something above the blank)
// that it has read values from: those are the rows the file counts. Blank
// lines hold no value, and counting them as rows of zeros made a file of
// empty lines cost columns x 8 bytes per byte of the file.
class ValueReader {
public:
    ValueReader(const char* pos, const char* end) : p_(pos), end_(end) {}

    // The next value; number tells whether its field was a number (a field
    // that is not one counts as 0). The field is token() afterwards.
    double next(bool& number)
    {
        number = true;
        token_ = p_;
        tokenEnd_ = p_;
        while (p_ != end_ && IsBlank(*p_)) {
            if (IsLineEnd(*p_))
                newLine_ = true;
            ++p_;
        }
        const char* start = p_;
        if (start == end_)
            return 0.0;
        if (newLine_) {
            ++filledLines_;
            newLine_ = false;
        }
        token_ = start;
        // The number is parsed where it stands and the token ends where the
        // number does, in the common case; only a token that is not a plain
        // finite number (or is longer than 64 characters) is scanned to its
        // end.
        const char* limit = end_ - start > 64 ? start + 64 : end_;
        const bool plus = *start == '+';
        const char* first = plus ? start + 1 : start;
        double value = 0.0;
        const auto [stop, error] = std::from_chars(first, limit, value);
        if (error == std::errc() && stop != limit && IsBlank(*stop) && std::isfinite(value)
            && !(plus && first != limit && (*first == '-' || *first == '+'))) {
            p_ = stop;
            tokenEnd_ = stop;
            return value;
        }
        while (p_ != end_ && !IsBlank(*p_))
            ++p_;
        tokenEnd_ = std::min(p_, start + 64);
        return ParseValue(start, tokenEnd_, number);
    }
    // The field of the last value.
    QByteArray token() const { return QByteArray(token_, tokenEnd_ - token_); }
    // Skips the rest of the line.
    void skipLine()
    {
        while (p_ != end_ && !IsLineEnd(*p_))
            ++p_;
        if (p_ != end_) {
            if (*p_ == '\r' && p_ + 1 != end_ && p_[1] == '\n')
                ++p_;
            ++p_;
            newLine_ = true;
        }
    }
    // Whether a value is left in the file.
    bool valueLeft()
    {
        while (p_ != end_ && IsBlank(*p_)) {
            if (IsLineEnd(*p_))
                newLine_ = true;
            ++p_;
        }
        return p_ != end_;
    }
    // Skips every line that is left, counting the filled ones.
    void countRest()
    {
        bool number = true;
        while (valueLeft()) {
            next(number);
            skipLine();
        }
    }
    qsizetype filledLines() const { return filledLines_; }
    const char* position() const { return p_; }

private:
    const char* p_;
    const char* end_;
    const char* token_ = nullptr;
    const char* tokenEnd_ = nullptr;
    bool newLine_ = true;
    qsizetype filledLines_ = 0;
};

// Where line n ends and the next begins: LF, CR LF or a CR alone.
const char* LineEnd(const char* p, const char* end)
{
    while (p != end && !IsLineEnd(*p))
        ++p;
    return p;
}

const char* NextLine(const char* lineEnd, const char* end)
{
    if (lineEnd == end)
        return end;
    if (*lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// Line n (from 0) of the file without its end, at most the capacity of a
// short string; an empty text past the end.
QString HeadLine(const char* begin, const char* end, int n, const char** next)
{
    const char* p = begin;
    for (int i = 0; i < n && p != end; ++i)
        p = NextLine(LineEnd(p, end), end);
    const char* lineEnd = LineEnd(p, end);
    *next = NextLine(lineEnd, end);
    const qsizetype size = std::min<qsizetype>(lineEnd - p, ShortStringCapacity);
    return fromLatin1Bytes(QByteArray::fromRawData(p, size));
}

// The rows of column data that may be held: at most a quarter of the
// machine's memory unless the caller sets the limit in bytes. A bigger file
// is refused with a message rather than ending the program.
qsizetype MaxRows(int columns, qint64 limit)
{
    if (limit <= 0) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        const double memory = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize)
                                                        : 4.0 * 1024 * 1024 * 1024;
        limit = qint64(memory / 4);
    }
    const qint64 rows = limit / qint64(std::max(columns, 1) * sizeof(double));
    return qsizetype(std::min<qint64>(rows, std::numeric_limits<int>::max() - 1));
}

// The rows a data region probably holds, from the length of its first lines;
// only a first reservation, so that a big file is not copied as it grows.
qsizetype EstimateRows(const char* p, const char* end)
{
    const char* q = p;
    int lines = 0;
    while (q != end && lines < 64) {
        const void* nl = std::memchr(q, '\n', size_t(end - q));
        q = nl ? static_cast<const char*>(nl) + 1 : end;
        ++lines;
    }
    if (lines == 0)
        return 1;
    const double perLine = double(q - p) / lines;
    return qsizetype(double(end - p) / std::max(perLine, 1.0) * 1.02) + 16;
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

QString NotANumberText(const QString& path, const QByteArray& field, int row, int column)
{
    return QStringLiteral("The value \"") + fromLatin1Bytes(field)
           + QStringLiteral("\" in row ") + QString::number(row) + QStringLiteral(", column ")
           + QString::number(column) + QStringLiteral(" of file ") + path
           + QStringLiteral(" is not a number; it counts as 0.");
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

TPlotData ReadPlotData(const QString& path, qint64 memoryLimit)
{
    TPlotData d;
    const QString real = resolvePath(path);
    // A FIFO or a device is never opened: opening a FIFO waits for a writer
    // and a device may never end.
    switch (fileKind(real)) {
    case FileKind::Regular:
        break;
    case FileKind::Missing:
        return d;
    default:
        d.Error = notRegularFileText(path);
        return d;
    }
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly))
        return d;
    // The file is read whole, its pages brought in at once (faulting them in
    // one by one costs more than the parse); readAll is the fallback.
    QByteArray copy;
    const MappedFile mapped(file);
    const char* begin = mapped.data();
    const char* end = begin ? begin + mapped.size() : nullptr;
    if (!begin) {
        copy = file.readAll();
        begin = copy.constData();
        end = begin + copy.size();
    }
    // A byte-order mark that an editor put before the labels is no part of
    // them.
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        begin += 3;

    const char* afterFirst = begin;
    const char* afterSecond = begin;
    QString first = HeadLine(begin, end, 0, &afterFirst);
    TrimBlanks(first, 255);
    d.Labels = Tokens(first, MaxPlotColumns);
    d.Columns = int(d.Labels.size());
    d.HasLabels = true;
    const char* data = begin;
    const QString head = UpperCaseStr(first.left(2));
    if (!(head.size() > 0 && IsLetter(head[0])) && !(head.size() > 1 && IsLetter(head[1]))) {
        for (int k = 0; k < d.Columns; ++k)
            d.Labels[k] = k == 0 ? QStringLiteral("TIME") : QStringLiteral("Col %1").arg(k + 1);
        d.HasLabels = false;
        d.Rows = 1;
        data = begin;
    } else {
        const QString second = HeadLine(begin, end, 1, &afterSecond);
        const QStringList units = Tokens(second, MaxPlotColumns);
        for (int k = 0; k < d.Columns; ++k)
            d.Units.append(k < units.size() ? units[k] : QString());
        d.HasUnits = true;
        if (!second.isEmpty() && QStringLiteral("0123456789.+-").contains(second[0])) {
            for (QString& u : d.Units)
                u.clear();
            d.HasUnits = false;
            d.Rows = 1;
            data = afterFirst;
        } else {
            data = afterSecond;
        }
    }
    if (d.Units.size() < d.Columns)
        d.Units = QStringList(QList<QString>(d.Columns));
    // The filled lines after the head each count as a row, and at least one
    // is counted even when none is left, as the file format counts its rows.
    // Rows are read while values are left; the rows counted beyond them read
    // 0, as values asked for at the end of the file do.
    const int headRows = d.Rows;
    const qsizetype maxRows = MaxRows(d.Columns, memoryLimit);
    const auto tooLarge = [&] {
        TPlotData refused;
        refused.Error = QStringLiteral("%1 is too large to be read into memory.").arg(path);
        return refused;
    };
    ValueReader reader(data, end);
    try {
        d.ColMin.assign(size_t(d.Columns), 9e30);
        d.ColMax.assign(size_t(d.Columns), -9e30);
        d.ColData.resize(size_t(d.Columns));
        const qsizetype estimate = std::min(EstimateRows(data, end), maxRows);
        for (std::vector<double>& column : d.ColData) {
            column.reserve(size_t(estimate));
            AdviseHugePages(column.data(), size_t(estimate) * sizeof(double));
        }
        qsizetype row = 0;
        if (d.Columns > 0) {
            for (; reader.valueLeft(); ++row) {
                if (row >= maxRows)
                    return tooLarge();
                for (size_t k = 0; k < size_t(d.Columns); ++k) {
                    bool number = true;
                    const double x = reader.next(number);
                    if (!number && d.Warning.isEmpty())
                        d.Warning = NotANumberText(path, reader.token(), int(row) + 1,
                                                   int(k) + 1);
                    d.ColMin[k] = std::min(d.ColMin[k], x);
                    d.ColMax[k] = std::max(d.ColMax[k], x);
                    d.ColData[k].push_back(x);
                }
                reader.skipLine();
            }
        } else {
            reader.countRest();
        }
        const qsizetype rows =
            headRows + std::max<qsizetype>(1, reader.filledLines() - headRows);
        if (rows > maxRows)
            return tooLarge();
        d.Rows = int(rows);
        if (row < rows) {
            for (size_t k = 0; k < size_t(d.Columns); ++k) {
                d.ColMin[k] = std::min(d.ColMin[k], 0.0);
                d.ColMax[k] = std::max(d.ColMax[k], 0.0);
                d.ColData[k].resize(size_t(rows), 0.0);
            }
        }
    } catch (const std::bad_alloc&) {
        return tooLarge();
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
