#include "shell/plots/logic/PlotData.h"

#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/MappedFile.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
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

    // Where a row begins, so that a row the text at hand does not hold whole
    // can be read again once more text is at hand.
    struct State {
        const char* p;
        bool newLine;
        qsizetype filledLines;
    };
    State state() const { return {p_, newLine_, filledLines_}; }
    void restore(const State& s)
    {
        p_ = s.p;
        newLine_ = s.newLine;
        filledLines_ = s.filledLines;
        hitEnd_ = false;
    }
    // The text at hand moved: the reading position stands at p now, and the
    // text ends at end.
    void moveTo(const char* p, const char* end)
    {
        p_ = p;
        token_ = tokenEnd_ = p_;
        end_ = end;
    }
    // Whether the reading came to the end of the text at hand, where more of
    // the file may follow.
    bool hitEnd() const { return hitEnd_; }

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
        if (start == end_) {
            hitEnd_ = true;
            return 0.0;
        }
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
        if (p_ == end_)
            hitEnd_ = true;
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
        // A CR last in the text at hand may be the first half of a CR LF.
        if (p_ == end_ || (*p_ == '\r' && p_ + 1 == end_))
            hitEnd_ = true;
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
    qsizetype filledLines() const { return filledLines_; }
    const char* position() const { return p_; }

private:
    const char* p_;
    const char* end_;
    const char* token_ = nullptr;
    const char* tokenEnd_ = nullptr;
    bool newLine_ = true;
    bool hitEnd_ = false;
    qsizetype filledLines_ = 0;
};

// The file's text, read a piece at a time into one buffer that serves the
// whole file: a big file is neither held whole beside the columns read from
// it nor copied into fresh pages (the kernel zeroing them cost as much as
// the parse). Pieces are read from fixed offsets up to the size the file
// had when the reading began, and hashed, so that a file that another
// program rewrites meanwhile can be told from one that a run only appends
// to.
class TextPieces {
public:
    TextPieces(int fd, qint64 size, qsizetype piece)
        : Piece(piece > 0 ? piece : DefaultPlotReadPiece), fd_(fd), size_(size)
    {
        buffer_.resize(size_t(2 * Piece));
    }

    const qsizetype Piece;

    const char* begin() const { return buffer_.data() + start_; }
    const char* end() const { return buffer_.data() + stop_; }
    bool atEnd() const { return offset_ >= size_ || failed_; }
    bool failed() const { return failed_; }
    quint64 hash() const { return hash_; }

    // Keeps the text from keep on and reads the next pieces behind it, at
    // least as many bytes as are kept (a row that has not ended within the
    // text at hand doubles it, so that reading it again costs no more than
    // reading it once); its new place is moved. False at the end of the file
    // or on an error.
    bool more(const char* keep, const char*& moved)
    {
        if (atEnd())
            return false;
        const qsizetype keepAt = keep - buffer_.data();
        const qsizetype kept = stop_ - keepAt;
        const qsizetype pieces = std::max<qsizetype>(1, (kept + Piece - 1) / Piece);
        const qsizetype room = kept + pieces * Piece;
        if (size_t(room) > buffer_.size()) {
            std::vector<char> bigger(static_cast<size_t>(room));
            std::memcpy(bigger.data(), buffer_.data() + keepAt, size_t(kept));
            buffer_.swap(bigger);
        } else {
            std::memmove(buffer_.data(), buffer_.data() + keepAt, size_t(kept));
        }
        start_ = 0;
        stop_ = kept;
        // Whole pieces from their fixed offsets, for the hash.
        for (qsizetype k = 0; k < pieces && offset_ < size_; ++k) {
            const qsizetype want = qsizetype(std::min<qint64>(Piece, size_ - offset_));
            const qsizetype got = ReadAt(buffer_.data() + stop_, want, offset_);
            if (got != want) {
                failed_ = true;
                return false;
            }
            hash_ = HashBytes(buffer_.data() + stop_, got, hash_);
            offset_ += got;
            stop_ += got;
        }
        moved = buffer_.data();
        return true;
    }

    // The hash of the file's first size bytes as they stand now, read in
    // the same pieces; nothing when they cannot be read.
    std::optional<quint64> hashAgain(qint64 size)
    {
        quint64 hash = HashSeed;
        for (qint64 at = 0; at < size; at += Piece) {
            const qsizetype want = qsizetype(std::min<qint64>(Piece, size - at));
            if (ReadAt(buffer_.data(), want, at) != want)
                return std::nullopt;
            hash = HashBytes(buffer_.data(), want, hash);
        }
        return hash;
    }

private:
    static constexpr quint64 HashSeed = 0xcbf29ce484222325ULL;

    qsizetype ReadAt(char* into, qsizetype want, qint64 at) const
    {
        qsizetype got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd_, into + got, size_t(want - got), off_t(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        return got;
    }
    // Four lanes of eight bytes each, so that the multiplications overlap:
    // the hash must cost little beside the parse.
    static quint64 HashBytes(const char* p, qsizetype n, quint64 h)
    {
        constexpr quint64 prime = 0x100000001b3ULL;
        quint64 lane[4] = {h, h ^ 1, h ^ 2, h ^ 3};
        qsizetype i = 0;
        for (; i + 32 <= n; i += 32) {
            quint64 w[4];
            std::memcpy(w, p + i, 32);
            for (int k = 0; k < 4; ++k)
                lane[k] = (lane[k] ^ w[k]) * prime;
        }
        for (int k = 0; k < 4; ++k)
            h = (h ^ lane[k] ^ (lane[k] >> 29)) * prime;
        for (; i < n; ++i)
            h = (h ^ uchar(p[i])) * prime;
        return h;
    }

    int fd_;
    qint64 size_;
    qint64 offset_ = 0;
    std::vector<char> buffer_;
    qsizetype start_ = 0;
    qsizetype stop_ = 0;
    bool failed_ = false;
    quint64 hash_ = HashSeed;
};

// Whether the file stands as it stood (same file, size and times).
bool SameState(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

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
qsizetype EstimateRows(const char* p, const char* end, qint64 total)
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
    return qsizetype(double(total) / std::max(perLine, 1.0) * 1.02) + 16;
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

namespace {

enum class Attempt { Read, Changed, Failed };

// One reading of the open file: the head lines, then the rows, a piece of
// the text at a time. Changed when the file did not stand still meanwhile.
Attempt ReadRows(int fd, const QString& path, qint64 memoryLimit, qsizetype piece,
                 TPlotData& d)
{
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return Attempt::Failed;
    TextPieces text(fd, qint64(before.st_size), piece);
    const char* begin = text.begin();
    const char* moved = nullptr;
    // The head: the first two lines whole (or the whole file).
    const auto lineEnds = [](const char* p, const char* end) {
        int n = 0;
        for (; p != end && n < 2; ++p)
            n += *p == '\n' || (*p == '\r' && p + 1 != end && p[1] != '\n');
        return n;
    };
    while (lineEnds(text.begin(), text.end()) < 2 && text.more(text.begin(), moved)) {
    }
    if (text.failed())
        return Attempt::Failed;
    begin = text.begin();
    const char* end = text.end();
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
        d = TPlotData();
        d.Error = QStringLiteral("%1 is too large to be read into memory.").arg(path);
        return Attempt::Read;
    };
    ValueReader reader(data, end);
    // Bytes of text kept ahead of a row: a row that needs more is read
    // again once more text is at hand.
    const qsizetype Ahead = text.Piece / 16;
    const auto moreText = [&](const char* keep) {
        const qsizetype at = reader.position() - keep;
        if (!text.more(keep, moved))
            return false;
        reader.moveTo(moved + at, text.end());
        return true;
    };
    d.ColMin.assign(size_t(d.Columns), 9e30);
    d.ColMax.assign(size_t(d.Columns), -9e30);
    d.ColData.resize(size_t(d.Columns));
    const qsizetype estimate =
        std::min(EstimateRows(data, end, qint64(before.st_size) - (data - text.begin())),
                 maxRows);
    for (std::vector<double>& column : d.ColData) {
        column.reserve(size_t(estimate));
        AdviseHugePages(column.data(), size_t(estimate) * sizeof(double));
    }
    // A file without columns only counts its filled lines: one value each.
    const int perRow = std::max(d.Columns, 1);
    std::array<double, MaxPlotColumns> values{};
    qsizetype row = 0;
    for (;;) {
        if (text.end() - reader.position() < Ahead && moreText(reader.position()))
            continue;
        const ValueReader::State mark = reader.state();
        if (!reader.valueLeft()) {
            // Only blanks were passed over: they need not be kept.
            if (text.atEnd() || !moreText(reader.position()))
                break;
            continue;
        }
        if (d.Columns > 0 && row >= maxRows)
            return tooLarge();
        QString warning;
        for (int k = 0; k < perRow; ++k) {
            bool number = true;
            values[size_t(k)] = reader.next(number);
            if (!number && warning.isEmpty() && d.Warning.isEmpty())
                warning = NotANumberText(path, reader.token(), int(row) + 1, k + 1);
        }
        reader.skipLine();
        if (reader.hitEnd() && !text.atEnd()) {
            reader.restore(mark);
            if (!moreText(reader.position()))
                break;
            continue;
        }
        if (!warning.isEmpty())
            d.Warning = warning;
        for (size_t k = 0; k < size_t(d.Columns); ++k) {
            const double x = values[k];
            d.ColMin[k] = std::min(d.ColMin[k], x);
            d.ColMax[k] = std::max(d.ColMax[k], x);
            d.ColData[k].push_back(x);
        }
        ++row;
    }
    if (text.failed())
        return Attempt::Failed;
    struct stat after {};
    if (::fstat(fd, &after) != 0)
        return Attempt::Failed;
    // A file a run appends to gives what stood when the reading began.
    if (!SameState(before, after)
        && !(after.st_size >= before.st_size
             && text.hashAgain(qint64(before.st_size)) == text.hash()))
        return Attempt::Changed;
    const qsizetype rows = headRows + std::max<qsizetype>(1, reader.filledLines() - headRows);
    if (rows > maxRows)
        return tooLarge();
    if (d.Columns == 0)
        row = rows;
    d.Rows = int(rows);
    if (row < rows) {
        for (size_t k = 0; k < size_t(d.Columns); ++k) {
            d.ColMin[k] = std::min(d.ColMin[k], 0.0);
            d.ColMax[k] = std::max(d.ColMax[k], 0.0);
            d.ColData[k].resize(size_t(rows), 0.0);
        }
    }
    return Attempt::Read;
}

}  // namespace

TPlotData ReadPlotData(const QString& path, qint64 memoryLimit, qsizetype piece)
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
    // A file that another program rewrites while it is read gives its old
    // content or its new one: a reading it changed under is done again once.
    try {
        for (int attempt = 0; attempt < 2; ++attempt) {
            d = TPlotData();
            switch (ReadRows(file.handle(), path, memoryLimit, piece, d)) {
            case Attempt::Read:
                return d;
            case Attempt::Failed:
                return TPlotData();
            case Attempt::Changed:
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        d = TPlotData();
        d.Error = QStringLiteral("%1 is too large to be read into memory.").arg(path);
        return d;
    }
    d = TPlotData();
    d.Error = changedWhileReadText(path);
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
