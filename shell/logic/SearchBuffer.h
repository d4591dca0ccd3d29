#pragma once

// The one text search of the shell's text windows: a scan over a character
// buffer with the options that the find and replace dialogs report. A text
// held elsewhere (a window's document) is scanned through a window over it
// that reads only the lines the scan reaches, so a search costs in
// proportion to the text it passes over, not to the whole text.

#include <QString>

#include <optional>

namespace kvl {

// Option bits, as the find dialog reports them; other bits are ignored.
inline constexpr int frDown = 0x1;          // search forwards
inline constexpr int frMatchCase = 0x20;    // compare letter case exactly
inline constexpr int frWholeWord = 0x800;   // match whole words only

// Word characters for whole-word search are the digits and the unaccented
// letters; everything else, "_" and accented letters included, separates.
inline bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The upper-case mapping of single-byte characters: a-z and the accented
// small letters of the Latin-1 range map to their capitals, so that
// comparisons without match case treat them alike.
inline QChar FoldCase(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return QChar(char16_t(u - 0x20));
    // The accented small letters of the Latin-1 range lie 0x20 above their
    // capitals; the division sign in their midst has no capital.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return QChar(char16_t(u - 0x20));
    return c;
}

// A text of lines, read a few whole lines at a time. Its lines are joined by
// one character, '\n' unless the reader says otherwise; a search text's
// line ends are taken for it.
class TLineReader {
public:
    virtual ~TLineReader() = default;
    virtual char16_t lineEnd() const { return u'\n'; }
    // The number of characters of the whole text.
    virtual qsizetype length() const = 0;
    // Whole lines, each but the text's last followed by the line end. Forwards: from
    // the start of the line holding pos on, as many lines as make at least
    // `want` characters (fewer at the end of the text). Backwards: the lines
    // up to the end of the line holding pos, as many as make at least `want`
    // characters (fewer at the start). start is set to the position of the
    // first character returned. pos lies within the text.
    virtual QString readLines(qsizetype pos, qsizetype want, bool forwards,
                              qsizetype& start) = 0;
    // The whole text in one piece, for a scan that has come far: a reader
    // that gives it faster than piece by piece returns it; the default gives
    // nothing, and the scan goes on reading pieces.
    virtual std::optional<QString> wholeText() { return std::nullopt; }
};

// The characters of a text as a scan reaches them: a window over the text
// that moves with the scan, reading lines in pieces that grow as the scan
// goes on (a hit near the start reads little) and keeping behind it only
// the few characters a scan looks back at. Once the pieces read make a
// sixteenth of the text, the whole text is taken at once where the reader
// offers it, which then costs about what the pieces read so far did.
class TTextWindow {
public:
    // lookBack: how many characters before (or, scanning backwards, after)
    // the last one asked for the scan may still ask for.
    TTextWindow(TLineReader& reader, qsizetype lookBack);

    qsizetype size() const { return length_; }
    QChar operator[](qsizetype pos)
    {
        const qsizetype k = pos - start_;
        if (size_t(k) < size_t(text_.size()))
            return text_.constData()[k];
        return read(pos);
    }

    // The characters held around pos (which is read first when it is not
    // held): a pointer to it, how many follow from it on (it included) and
    // how many lead up to it (it included). Null beyond the text.
    const char16_t* span(qsizetype pos, qsizetype& onwards, qsizetype& backwards)
    {
        if (pos < 0 || pos >= length_)
            return nullptr;
        (*this)[pos];
        onwards = start_ + text_.size() - pos;
        backwards = pos - start_ + 1;
        return reinterpret_cast<const char16_t*>(text_.constData()) + (pos - start_);
    }

    // How many characters were read from the text so far.
    qsizetype charactersRead() const { return read_; }

private:
    QChar read(qsizetype pos);

    TLineReader& reader_;
    qsizetype length_;
    qsizetype lookBack_;
    QString text_;
    qsizetype start_ = 0;
    qsizetype want_;
    qsizetype read_ = 0;
};

namespace search_detail {

// The offset of the first of count characters from data on (forwards: data[0],
// data[1]...; backwards: data[0], data[-1]...) that is a or b; count when none
// is.
qsizetype FindEither(const char16_t* data, qsizetype count, bool forwards, char16_t a,
                     char16_t b);

// The characters held around pos in a buffer in memory, as TTextWindow::span.
inline const char16_t* Span(const QString& buffer, qsizetype pos, qsizetype& onwards,
                            qsizetype& backwards)
{
    onwards = buffer.size() - pos;
    backwards = pos + 1;
    return reinterpret_cast<const char16_t*>(buffer.constData()) + pos;
}
inline const char16_t* Span(TTextWindow& buffer, qsizetype pos, qsizetype& onwards,
                            qsizetype& backwards)
{
    return buffer.span(pos, onwards, backwards);
}

// The candidate positions left, counted from p in the direction of the
// search: p itself and every position up to the last candidate.
struct Cursor {
    qsizetype p;
    qsizetype left;
    int step;
    void advance()
    {
        p += step;
        --left;
    }
};

// Moves on to the next candidate whose character is a or b, using up the
// candidates passed: a search spends most of its time passing characters
// that cannot begin a hit, and these are passed many at a time.
template <class Text>
bool SkipToEither(Text& buffer, Cursor& at, char16_t a, char16_t b)
{
    while (at.left > 0) {
        qsizetype onwards = 0;
        qsizetype backwards = 0;
        const char16_t* data = Span(buffer, at.p, onwards, backwards);
        if (!data)
            return false;
        const qsizetype count = qMin(at.step > 0 ? onwards : backwards, at.left);
        const qsizetype k = FindEither(data, count, at.step > 0, a, b);
        at.p += at.step * k;
        at.left -= k;
        if (k < count)
            return true;
    }
    return false;
}

// Moves to the first character of a word, using up a candidate for every
// position passed. False when the candidates run out first.
template <class Text>
bool MoveToWordStart(Text& buffer, Cursor& at)
{
    if (at.step > 0) {
        // Pass the rest of a word the position stands inside, then the
        // separators. A position on a word's first character is a word
        // start already: that word is a candidate too.
        if (at.p > 0 && IsWordChar(buffer[at.p - 1])) {
            while (at.left > 0 && IsWordChar(buffer[at.p]))
                at.advance();
        }
        while (at.left > 0 && !IsWordChar(buffer[at.p]))
            at.advance();
        return at.left > 0;
    }
    while (at.left > 0 && !IsWordChar(buffer[at.p]))
        at.advance();
    if (at.left == 0)
        return false;
    while (at.left > 0 && IsWordChar(buffer[at.p]))
        at.advance();
    // Back onto the word's first character; a word that starts the buffer
    // is reached here too, with its position as the last candidate.
    at.p -= at.step;
    ++at.left;
    return true;
}

}  // namespace search_detail

// Scans a text for searchText from the selection: forwards from just after
// it, or backwards from just before it. Returns the position of the hit.
// Text is a QString or a TTextWindow: anything with size() and operator[].
template <class Text>
std::optional<qsizetype> ScanText(Text& buffer, qsizetype selStart, qsizetype selLength,
                                  const QString& searchText, int options)
{
    using search_detail::Cursor;
    const qsizetype length = buffer.size();
    const qsizetype n = searchText.size();
    if (length == 0 || n == 0)
        return std::nullopt;
    Cursor at{};
    if (options & frDown) {
        at.p = selStart + selLength;
        at.step = 1;
        const qsizetype last = length - n;
        if (at.p < 0 || at.p > last)
            return std::nullopt;
        at.left = last - at.p + 1;
    } else {
        at.p = selStart - n;
        at.step = -1;
        if (at.p < 0)
            return std::nullopt;
        // A selection reaching past the end cannot hold a candidate there.
        if (at.p > length - n)
            at.p = length - n;
        at.left = at.p + 1;
    }

    const bool matchCase = options & frMatchCase;
    const bool wholeWord = options & frWholeWord;
    QString pattern = searchText;
    if (!matchCase) {
        for (QChar& c : pattern)
            c = FoldCase(c);
    }
    // The characters that can begin a hit: the first of the search text,
    // and without match case the small letter its capital stands for.
    const char16_t first = pattern[0].unicode();
    const char16_t firstSmall =
        !matchCase && FoldCase(QChar(char16_t(first + 0x20))) == pattern[0] ? first + 0x20 : first;

    while (at.left > 0) {
        if (wholeWord && !search_detail::MoveToWordStart(buffer, at))
            return std::nullopt;
        if (!wholeWord && !search_detail::SkipToEither(buffer, at, first, firstSmall))
            return std::nullopt;
        qsizetype i = 0;
        if (matchCase) {
            while (i < n && buffer[at.p + i] == pattern[i])
                ++i;
        } else {
            while (i < n && FoldCase(buffer[at.p + i]) == pattern[i])
                ++i;
        }
        if (i == n) {
            const qsizetype end = at.p + n;
            if (!wholeWord || end == length || !IsWordChar(buffer[end]))
                return at.p;
        }
        at.advance();
    }
    return std::nullopt;
}

// The search text as it stands in reader's text: '\n' is the reader's line
// end. It has as many characters as searchText.
QString SearchTextFor(const TLineReader& reader, const QString& searchText);

// ScanText over a text read through reader as far as the scan reaches; the
// search text's line ends are the reader's.
std::optional<qsizetype> ScanTextLines(TLineReader& reader, qsizetype selStart,
                                       qsizetype selLength, const QString& searchText,
                                       int options);

}  // namespace kvl
