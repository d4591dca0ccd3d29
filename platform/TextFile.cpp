#include "platform/TextFile.h"

#include "platform/AtomicSave.h"
#include "platform/FileRead.h"

#include <algorithm>
#include <cstring>

namespace kvl {

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = bytes.size();
        qsizetype lineEnd = end;
        if (!lastLine && lineEnd > start && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        lines.append(bytes.mid(start, lineEnd - start));
        start = end + 1;
    }
    return lines;
}

namespace {

// Where the lines of bytes end: before a final line end, which starts no
// further line.
qsizetype LinesEnd(const QByteArray& bytes)
{
    qsizetype end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\n') {
        --end;
        if (end > 0 && bytes[end - 1] == '\r')
            --end;
    }
    return end;
}

// The length of the run of equal bytes at the start of x and y, n bytes
// each; long runs are compared a block at a time.
qsizetype EqualRun(const char* x, const char* y, qsizetype n)
{
    constexpr qsizetype Block = 256;
    qsizetype k = 0;
    while (k + Block <= n && std::memcmp(x + k, y + k, Block) == 0)
        k += Block;
    while (k < n && x[k] == y[k])
        ++k;
    return k;
}

// The character of the lines at bytes[i] (a line end for CR LF and LF
// alike) and where the next begins.
int LineCharacter(const QByteArray& bytes, qsizetype end, qsizetype& i)
{
    const char c = bytes[i++];
    if (c == '\r' && i < end && bytes[i] == '\n') {
        ++i;
        return '\n';
    }
    return uchar(c);
}

}  // namespace

bool sameTextLines(const QByteArray& a, const QByteArray& b)
{
    if (a.size() == b.size() && a == b)
        return true;
    // No line at all is not one empty line.
    if (a.isEmpty() != b.isEmpty())
        return false;
    const qsizetype endA = LinesEnd(a);
    const qsizetype endB = LinesEnd(b);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < endA && j < endB) {
        const qsizetype k = EqualRun(a.constData() + i, b.constData() + j,
                                     std::min(endA - i, endB - j));
        i += k;
        j += k;
        if (i == endA || j == endB)
            break;
        // A CR that both share may end a line in one of them only: the
        // characters are compared from that CR on.
        if (k > 0 && a[i - 1] == '\r') {
            --i;
            --j;
        }
        if (LineCharacter(a, endA, i) != LineCharacter(b, endB, j))
            return false;
    }
    return i == endA && j == endB;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const QByteArray& line : lines) {
        bytes.append(line);
        bytes.append("\r\n", 2);
    }
    return bytes;
}

bool readTextLines(const QString& path, QList<QByteArray>& lines, QString* error)
{
    QByteArray bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    lines = splitLines(bytes);
    return true;
}

bool readShortStringLines(const QString& path, QList<QByteArray>& lines, QString* error)
{
    if (!readTextLines(path, lines, error))
        return false;
    for (QByteArray& line : lines) {
        if (line.size() > ShortStringCapacity)
            line.truncate(ShortStringCapacity);
    }
    return true;
}

bool writeTextLines(const QString& path, const QList<QByteArray>& lines, QString* error)
{
    return saveFileAtomically(path, joinLines(lines), error);
}

QString fromLatin1Bytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

bool toLatin1Checked(const QString& text, QByteArray& out)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0xFF)
            return false;
        bytes[i] = char(c);
    }
    out = bytes;
    return true;
}

}  // namespace kvl
