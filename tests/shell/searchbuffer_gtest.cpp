// The text search over a buffer: directions, selection bounds, letter case
// of Latin-1 letters and the whole-word rules.

#include "shell/logic/SearchBuffer.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace kvl;

namespace {

struct ScanCase {
    const char* name;
    QString buffer;
    qsizetype selStart;
    qsizetype selLength;
    QString search;
    int options;
    std::optional<qsizetype> hit;
};

constexpr int Up = 0;
constexpr int Dn = frDown;
constexpr int Ww = frWholeWord;
constexpr int Mc = frMatchCase;

QString L1(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

class ScanTextBufferTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTextBufferTest, FindsTheExpectedPosition)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(ScanText(c.buffer, c.selStart, c.selLength, c.search, c.options), c.hit);
}

const ScanCase ScanCases[] = {
    // Directions and selection bounds.
    {"DownFromStart", "UNIT 12 UNIT 13", 0, 0, "UNIT", Dn, 0},
    {"DownSkipsSelection", "UNIT 12 UNIT 13", 0, 4, "UNIT", Dn, 8},
    {"DownMatchEndsAtEnd", "AB CD", 0, 0, "CD", Dn, 3},
    {"DownNoCandidateLeft", "AB", 1, 0, "AB", Dn, std::nullopt},
    {"DownNoHit", "abc abc", 0, 0, "abd", Dn, std::nullopt},
    {"UpMatchAtStart", "AB CD", 5, 0, "AB", Up, 0},
    {"UpSkipsSelectedHit", "UNIT x UNIT", 7, 4, "UNIT", Up, 0},
    {"UpNeedsRoomBeforeSelection", "UNIT x", 3, 0, "UNIT", Up, std::nullopt},
    {"UpSelectionOverlapsNothing", "ABAB", 3, 1, "AB", Up, 0},
    {"OtherOptionBitsIgnored", "x UNIT", 0, 0, "unit", Dn | 0x2 | 0x400, 2},
    {"EmptyBuffer", "", 0, 0, "A", Dn, std::nullopt},
    {"EmptySearchText", "ABC", 0, 0, "", Dn, std::nullopt},
    {"SearchLongerThanBuffer", "AB", 0, 0, "ABC", Dn, std::nullopt},
    // Letter case.
    {"CaseIgnored", "x Unit", 0, 0, "UNIT", Dn, 2},
    {"MatchCaseMisses", "x Unit", 0, 0, "UNIT", Dn | Mc, std::nullopt},
    {"MatchCaseHits", "UNIT Unit", 0, 0, "Unit", Dn | Mc, 5},
    {"AccentedSmallMatchesCapital", L1("caf\xe9 x"), 0, 0, L1("CAF\xc9"), Dn, 0},
    {"AccentedCapitalMatchesSmall", L1("x \xc0\xd6\xde"), 0, 0, L1("\xe0\xf6\xfe"), Dn, 2},
    {"AccentedWithMatchCase", L1("caf\xe9"), 0, 0, L1("CAF\xc9"), Dn | Mc, std::nullopt},
    {"DivisionSignHasNoCapital", L1("\xd7"), 0, 0, L1("\xf7"), Dn, std::nullopt},
    {"YDiaeresisIsNotSharpS", L1("\xdf"), 0, 0, L1("\xff"), Dn, std::nullopt},
    // Whole words.
    {"WholeWordNotInsideLongerWord", "UNITS", 0, 0, "UNIT", Dn | Ww, std::nullopt},
    {"WholeWordAfterLongerWord", "UNITS UNIT", 0, 0, "UNIT", Dn | Ww, 6},
    {"UnderscoreSeparatesWords", "TYPE_UNIT", 0, 0, "UNIT", Dn | Ww, 5},
    {"AccentedLetterSeparatesWords", L1("\xe9UNIT"), 0, 0, "UNIT", Dn | Ww, 1},
    {"DownConsidersWordItStartsAt", "foo foo", 0, 0, "foo", Dn | Ww, 0},
    {"DownAfterAHitFindsTheNextWord", "foo foo", 0, 3, "foo", Dn | Ww, 4},
    {"DownFromInsideAWordSkipsIt", "UNITX UNIT", 1, 0, "UNIT", Dn | Ww, 6},
    {"DownFromWordStartAfterSeparator", "x UNIT", 2, 0, "UNIT", Dn | Ww, 2},
    {"DownFromSeparatorFindsNextWord", " UNIT", 0, 0, "UNIT", Dn | Ww, 1},
    {"DownWordRunsOutOfCandidates", "UNIT UNITX", 1, 0, "UNIT", Dn | Ww, std::nullopt},
    {"WholeWordLowerCase", "x unit", 0, 0, "UNIT", Dn | Ww, 2},
    {"WholeWordMatchCase", "x unit UNIT", 0, 0, "UNIT", Dn | Ww | Mc, 7},
    {"UpWholeWordSkipsLongerWord", "UNIT UNITS", 10, 0, "UNIT", Up | Ww, 0},
    {"UpWholeWordFromWordMiddle", "AB UNIT CD", 10, 0, "UNIT", Up | Ww, 3},
    {"UpWholeWordOnlySeparatorsLeft", "  UNIT", 4, 0, "UN", Up | Ww, std::nullopt},
    {"UpWholeWordPrefixOfWord", "UNITS", 5, 0, "UNIT", Up | Ww, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScanTextBufferTest, testing::ValuesIn(ScanCases),
                         [](const testing::TestParamInfo<ScanCase>& info) {
                             return std::string(info.param.name);
                         });

// Positions beyond 16 bits: the scan works on the whole buffer.
TEST(ScanTextBufferLarge, FindsNearTheEndAndAtTheStartOfALongText)
{
    const QString buffer = QStringLiteral("START ") + QString(70000, QLatin1Char('x')) +
                           QStringLiteral(" NEEDLE end");
    const qsizetype needle = buffer.indexOf(QStringLiteral("NEEDLE"));
    ASSERT_GT(needle, 65535);
    EXPECT_EQ(ScanText(buffer, 0, 0, QStringLiteral("needle"), Dn), needle);
    EXPECT_EQ(ScanText(buffer, 0, 0, QStringLiteral("NEEDLE"), Dn | Ww), needle);
    EXPECT_EQ(ScanText(buffer, buffer.size(), 0, QStringLiteral("start"), Up), 0);
}

}  // namespace

// The same scans through a window over a text read in lines, as the text
// windows search their documents: every hit and miss as over the whole
// buffer, with the text read only as far as the scan goes.
namespace {

// Lines of a text given joined by '\n', held and read joined by lineEnd as
// the reader's contract says; counts what it is asked for.
class FakeLines final : public TLineReader {
public:
    FakeLines(const QString& text, bool offersWhole, char16_t lineEnd = u'\n')
        : text_(text), offersWhole_(offersWhole), lineEnd_(lineEnd)
    {
        text_.replace(QLatin1Char('\n'), QChar(lineEnd));
        for (qsizetype at = 0;;) {
            starts_.append(at);
            const qsizetype end = text_.indexOf(QChar(lineEnd), at);
            if (end < 0)
                break;
            at = end + 1;
        }
    }
    char16_t lineEnd() const override { return lineEnd_; }
    qsizetype length() const override { return text_.size(); }
    QString readLines(qsizetype pos, qsizetype want, bool forwards, qsizetype& start) override
    {
        EXPECT_GE(pos, 0);
        EXPECT_LT(pos, text_.size());
        qsizetype first = LineOf(pos);
        qsizetype last = first;
        const auto span = [&] { return EndOf(last) - starts_[first]; };
        if (forwards) {
            while (span() < want && last + 1 < starts_.size())
                ++last;
        } else {
            while (span() < want && first > 0)
                --first;
        }
        start = starts_[first];
        ++reads;
        return text_.mid(start, span());
    }
    std::optional<QString> wholeText() override
    {
        if (!offersWhole_)
            return std::nullopt;
        ++wholeReads;
        return text_;
    }

    int reads = 0;
    int wholeReads = 0;

private:
    qsizetype LineOf(qsizetype pos) const
    {
        return std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin() - 1;
    }
    // Just after the line's '\n', or the end of the text for the last line.
    qsizetype EndOf(qsizetype line) const
    {
        return line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
    }

    QString text_;
    bool offersWhole_;
    char16_t lineEnd_;
    QList<qsizetype> starts_;
};

TEST_P(ScanTextBufferTest, FindsTheSameThroughLinesReadAsNeeded)
{
    const ScanCase& c = GetParam();
    if (c.buffer.isEmpty())
        return;  // a text window never scans an empty document
    for (const bool whole : {false, true}) {
        for (const char16_t lineEnd : {u'\n', char16_t(QChar::ParagraphSeparator)}) {
            FakeLines lines(c.buffer, whole, lineEnd);
            EXPECT_EQ(ScanTextLines(lines, c.selStart, c.selLength, c.search, c.options), c.hit);
        }
    }
}

// A deck of many short lines with words on both sides of every line end,
// so that hits, near-hits and word starts fall where pieces meet.
QString LongDeck(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i) {
        text += QStringLiteral("UNIT %1 TYPE_UNIT x%2 units").arg(i).arg(i % 7);
        if (i + 1 < lines)
            text += QLatin1Char('\n');
    }
    return text;
}

TEST(ScanTextLines, AgreesWithTheWholeBufferAcrossPieces)
{
    const QString text = LongDeck(4000);
    const QStringList searches = {"unit 3999", "UNIT", "units\nUNIT 17 ", "x6 units\nunit",
                                  "S\nU", "\n", "TYPE_UNIT x3"};
    const int optionSets[] = {Dn, Up, Dn | Ww, Up | Ww, Dn | Mc, Up | Mc | Ww};
    for (const QString& search : searches) {
        for (const int options : optionSets) {
            // Starting points all over the text, the ends included.
            for (qsizetype from = 0; from <= text.size(); from += 9973) {
                for (const qsizetype at : {from, text.size() - from}) {
                    // Both ways of reading, both kinds of line end.
                    const char16_t lineEnd =
                        at % 3 == 0 ? u'\n' : char16_t(QChar::ParagraphSeparator);
                    FakeLines lines(text, at % 2 == 0, lineEnd);
                    EXPECT_EQ(ScanTextLines(lines, at, 0, search, options),
                              ScanText(text, at, 0, search, options))
                        << qPrintable(search) << " options " << options << " from " << at;
                }
            }
        }
    }
}

TEST(ScanTextLines, ANearHitReadsLittleAndAFarOneTakesTheWholeTextOnce)
{
    const QString text = LongDeck(100000);
    FakeLines near(text, true);
    TTextWindow window(near, 8);
    EXPECT_EQ(ScanText(window, 0, 0, QStringLiteral("unit 5 "), Dn), text.indexOf("UNIT 5 "));
    EXPECT_LT(window.charactersRead(), 2048);
    EXPECT_EQ(near.wholeReads, 0);

    // Backwards from the end, to a hit near it.
    FakeLines back(text, true);
    EXPECT_EQ(ScanTextLines(back, text.size(), 0, QStringLiteral("unit 99998 "), Up),
              text.lastIndexOf("UNIT 99998 "));
    EXPECT_EQ(back.wholeReads, 0);
    EXPECT_LE(back.reads, 2);

    // A search through the whole text reads it in one piece once it has
    // come far; a reader that cannot give it whole is read piece by piece.
    for (const bool whole : {true, false}) {
        FakeLines far(text, whole);
        EXPECT_EQ(ScanTextLines(far, 0, 0, QStringLiteral("unit 99999 "), Dn),
                  text.indexOf("UNIT 99999 "));
        EXPECT_EQ(far.wholeReads, whole ? 1 : 0);
        EXPECT_EQ(ScanTextLines(far, 0, 0, QStringLiteral("no such text"), Dn), std::nullopt);
    }
}

}  // namespace

namespace {

// The many-at-a-time pass over characters that cannot begin a hit stops at
// the first that can, wherever it falls among the characters taken
// together, in both directions.
TEST(FindEither, StopsAtTheFirstOfEitherCharacterBothWays)
{
    for (qsizetype count = 0; count <= 40; ++count) {
        for (qsizetype at = 0; at <= count; ++at) {
            for (const char16_t which : {u'a', u'B'}) {
                for (const bool forwards : {true, false}) {
                    // Characters that would be found just outside the
                    // count, on both sides of it.
                    std::u16string text(100, u'x');
                    const int step = forwards ? 1 : -1;
                    const qsizetype origin = forwards ? 30 : 70;
                    text[origin - step] = u'a';
                    text[origin + step * count] = u'B';
                    if (at < count)
                        text[origin + step * at] = which;
                    EXPECT_EQ(search_detail::FindEither(text.data() + origin, count, forwards,
                                                        u'a', u'B'),
                              at)
                        << "count " << count << " at " << at << (forwards ? " forwards" : " backwards");
                }
            }
        }
    }
}

}  // namespace
