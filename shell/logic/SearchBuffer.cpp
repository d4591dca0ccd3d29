#include "shell/logic/SearchBuffer.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvl {

namespace {

// A search for a word near the caret reads a few lines; a search that goes
// on reads ever larger pieces, so that the reading costs little beside the
// scan however far it goes.
constexpr qsizetype FirstPiece = 1024;
constexpr qsizetype LargestPiece = qsizetype(1) << 20;

// Positions further than this beyond the window are read afresh rather than
// by reading everything in between.
constexpr qsizetype JumpDistance = LargestPiece;

// A reader that gives its whole text in one piece does so several times
// faster per character than piece by piece; once the pieces make this share
// of the text, the whole text costs about what was read already.
constexpr qsizetype WholeTextShare = 16;

QString Joined(QStringView first, QStringView second)
{
    QString joined;
    joined.reserve(first.size() + second.size());
    joined.append(first).append(second);
    return joined;
}

}  // namespace

TTextWindow::TTextWindow(TLineReader& reader, qsizetype lookBack)
    : reader_(reader), length_(reader.length()), lookBack_(lookBack + 1), want_(FirstPiece)
{
}

QChar TTextWindow::read(qsizetype pos)
{
    if (pos < 0 || pos >= length_)
        return QChar();
    for (;;) {
        const qsizetype end = start_ + text_.size();
        if (pos >= start_ && pos < end)
            return text_.constData()[pos - start_];
        if (read_ >= length_ / WholeTextShare) {
            if (std::optional<QString> whole = reader_.wholeText();
                whole && whole->size() == length_) {
                text_ = std::move(*whole);
                start_ = 0;
                read_ += length_;
                continue;
            }
        }
        qsizetype from = 0;
        QString piece;
        if (text_.isEmpty() || pos >= end + JumpDistance || pos < start_ - JumpDistance) {
            piece = reader_.readLines(pos, want_, true, from);
            text_ = piece;
            start_ = from;
        } else if (pos >= end) {
            // Onwards: what the scan may still look back at stays, the rest
            // goes; the lines read are joined on where the window ends.
            piece = reader_.readLines(end, want_, true, from);
            const qsizetype keepFrom = qBound(start_, pos - lookBack_, end);
            text_ = Joined(QStringView(text_).mid(keepFrom - start_),
                           QStringView(piece).mid(end - from));
            start_ = keepFrom;
        } else {
            piece = reader_.readLines(start_ - 1, want_, false, from);
            const qsizetype keepTo = qBound(start_, pos + lookBack_ + 1, end);
            text_ = Joined(QStringView(piece).left(start_ - from),
                           QStringView(text_).left(keepTo - start_));
            start_ = from;
        }
        // A reader that gives nothing for a position within its text would
        // leave the window where it is.
        if (piece.isEmpty())
            return QChar();
        read_ += piece.size();
        want_ = qMin(want_ * 2, LargestPiece);
    }
}

namespace search_detail {

qsizetype FindEither(const char16_t* data, qsizetype count, bool forwards, char16_t a,
                     char16_t b)
{
    qsizetype k = 0;
#if defined(__SSE2__)
    // Eight characters at a time: the bits of those that are a or b.
    const __m128i wantA = _mm_set1_epi16(short(a));
    const __m128i wantB = _mm_set1_epi16(short(b));
    const auto hits = [&](const char16_t* at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)));
    };
    if (forwards) {
        for (; k + 8 <= count; k += 8) {
            if (const int mask = hits(data + k))
                return k + __builtin_ctz(unsigned(mask)) / 2;
        }
    } else {
        for (; k + 8 <= count; k += 8) {
            // data[-k-7] .. data[-k]: the last character comes first.
            if (const int mask = hits(data - k - 7))
                return k + 7 - (31 - __builtin_clz(unsigned(mask))) / 2;
        }
    }
#endif
    const int step = forwards ? 1 : -1;
    for (; k < count; ++k) {
        const char16_t c = data[step * k];
        if (c == a || c == b)
            return k;
    }
    return count;
}

}  // namespace search_detail

QString SearchTextFor(const TLineReader& reader, const QString& searchText)
{
    QString text = searchText;
    if (reader.lineEnd() != u'\n')
        text.replace(QLatin1Char('\n'), QChar(reader.lineEnd()));
    return text;
}

std::optional<qsizetype> ScanTextLines(TLineReader& reader, qsizetype selStart,
                                       qsizetype selLength, const QString& searchText,
                                       int options)
{
    TTextWindow window(reader, searchText.size() + 1);
    return ScanText(window, selStart, selLength, SearchTextFor(reader, searchText), options);
}

}  // namespace kvl
