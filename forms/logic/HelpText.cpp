#include "forms/logic/HelpText.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cctype>
#include <functional>

namespace kvl {

namespace {

const QString NotAvailable = QStringLiteral("Help is not available for this topic");
const QByteArray TopicWord(".TOPIC");

bool SameLetter(char a, char b)
{
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// The help file as a stream of bytes with a window that holds what is
// still to be looked at: pieces are read as the search needs them and
// what lies behind it is dropped.
class HelpStream {
public:
    HelpStream(QIODevice& source, qsizetype chunk) : source_(source), chunk_(std::max<qsizetype>(chunk, 1)) {}

    // The position of the first match of what from the current position
    // on, with the window holding at least look bytes after it; -1 at the
    // end of the file. Bytes before the match are dropped.
    qsizetype Find(const std::function<qsizetype(const QByteArray&, qsizetype)>& search,
                   qsizetype look)
    {
        for (;;) {
            const qsizetype at = search(window_, 0);
            if (at >= 0 && (window_.size() - at >= look || atEnd_)) {
                window_.remove(0, at);
                return 0;
            }
            if (atEnd_)
                return -1;
            // Keep what a match could still start in.
            const qsizetype keep = std::min<qsizetype>(window_.size(), look);
            if (at < 0)
                window_.remove(0, window_.size() - keep);
            More();
        }
    }

    // Reads one more piece; false at the end of the file.
    bool More()
    {
        if (atEnd_)
            return false;
        const QByteArray piece = source_.read(chunk_);
        if (piece.isEmpty()) {
            atEnd_ = true;
            return false;
        }
        window_ += piece;
        return true;
    }

    QByteArray& Window() { return window_; }
    bool AtEnd() const { return atEnd_; }

private:
    QIODevice& source_;
    qsizetype chunk_;
    QByteArray window_;
    bool atEnd_ = false;
};

qsizetype FindWord(const QByteArray& text, qsizetype from)
{
    const auto it = std::search(text.begin() + from, text.end(), TopicWord.begin(),
                                TopicWord.end(), SameLetter);
    return it == text.end() ? -1 : it - text.begin();
}

// The topic's lines joined: a line end (CR LF, or LF alone) stays before a
// line that begins with a blank or is empty, any other becomes one blank.
QString Flow(const QByteArray& topic)
{
    QString out;
    out.reserve(topic.size());
    const qsizetype end = topic.size();
    for (qsizetype i = 0; i < end; ++i) {
        const char c = topic[i];
        const bool crlf = c == '\r' && i + 1 < end && topic[i + 1] == '\n';
        if (crlf || c == '\n') {
            const qsizetype next = i + (crlf ? 2 : 1);
            const char after = next < end ? topic[next] : '\0';
            out += after == ' ' || after == '\r' || after == '\n' ? QLatin1Char('\n')
                                                                  : QLatin1Char(' ');
            i = next - 1;
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

}  // namespace

QString HelpFileName(const QString& formFile)
{
    // The first "." of the file-name part, as for every companion file: a
    // dot in a directory name must not send the help file elsewhere.
    const qsizetype slash =
        std::max(formFile.lastIndexOf(QLatin1Char('/')), formFile.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = formFile.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? formFile : formFile.left(dot)) + QStringLiteral(".HLP");
}

QString ReadHelpTopic(QIODevice& source, int n, qsizetype chunk)
{
    HelpStream stream(source, chunk);
    const QByteArray key = QByteArray::number(n);
    // The first topic word; what stands before it is not shown.
    if (stream.Find(FindWord, TopicWord.size()) < 0)
        return NotAvailable;
    stream.Window().remove(0, TopicWord.size());
    // The first "=" after it that the number follows; only as many
    // characters as the number has are compared.
    const auto keyed = [&key](const QByteArray& text, qsizetype from) -> qsizetype {
        for (qsizetype at = text.indexOf('=', from); at >= 0; at = text.indexOf('=', at + 1)) {
            if (text.size() - at - 1 < key.size())
                return at;   // decided once more of the file is read
            if (text.mid(at + 1, key.size()) == key)
                return at;
        }
        return -1;
    };
    for (;;) {
        if (stream.Find(keyed, 1 + key.size()) < 0)
            return NotAvailable;
        if (stream.Window().mid(1, key.size()) == key)
            break;
        stream.Window().remove(0, 1);
    }
    stream.Window().remove(0, 1 + key.size());
    // The topic starts at the line after the number.
    const auto lineEnd = [](const QByteArray& text, qsizetype from) -> qsizetype {
        const auto it = std::find_if(text.begin() + from, text.end(),
                                     [](char c) { return c == '\r' || c == '\n'; });
        return it == text.end() ? -1 : it - text.begin();
    };
    if (stream.Find(lineEnd, 2) < 0)
        return QString();
    QByteArray& window = stream.Window();
    window.remove(0, window.startsWith("\r\n") ? 2 : 1);
    // It runs to the next topic word or to the end of the file.
    qsizetype searched = 0;
    for (;;) {
        const qsizetype next = FindWord(window, searched);
        if (next >= 0) {
            window.truncate(next);
            break;
        }
        searched = std::max<qsizetype>(0, window.size() - (TopicWord.size() - 1));
        if (window.size() > HelpTopicCapacity || !stream.More())
            break;
    }
    if (window.size() > HelpTopicCapacity)
        return QStringLiteral("Help topic ") + QString::fromLatin1(key)
               + QStringLiteral(" is longer than ") + QString::number(HelpTopicCapacity)
               + QStringLiteral(" characters: it is not shown.");
    return Flow(window);
}

QString HelpTopicText(const QString& text, int n)
{
    QByteArray bytes = text.toLatin1();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadHelpTopic(buffer, n);
}

}  // namespace kvl
