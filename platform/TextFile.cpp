#include "platform/TextFile.h"

#include "platform/AtomicSave.h"
#include "platform/FileRead.h"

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
