#include "shell/logic/SearchBuffer.h"

namespace kvl {

bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

QChar FoldCase(QChar c)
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

namespace {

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

// Moves to the first character of a word, using up a candidate for every
// position passed. False when the candidates run out first.
bool MoveToWordStart(const QString& buffer, Cursor& at)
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

}  // namespace

std::optional<qsizetype> ScanTextBuffer(const QString& buffer, qsizetype selStart,
                                        qsizetype selLength, const QString& searchText,
                                        int options)
{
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

    while (at.left > 0) {
        if (wholeWord && !MoveToWordStart(buffer, at))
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

}  // namespace kvl
