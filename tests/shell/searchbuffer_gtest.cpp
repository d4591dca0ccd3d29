// The text search over a buffer: directions, selection bounds, letter case
// of Latin-1 letters and the whole-word rules.

#include "shell/logic/SearchBuffer.h"

#include <gtest/gtest.h>

#include <optional>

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
    EXPECT_EQ(ScanTextBuffer(c.buffer, c.selStart, c.selLength, c.search, c.options), c.hit);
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
    EXPECT_EQ(ScanTextBuffer(buffer, 0, 0, QStringLiteral("needle"), Dn), needle);
    EXPECT_EQ(ScanTextBuffer(buffer, 0, 0, QStringLiteral("NEEDLE"), Dn | Ww), needle);
    EXPECT_EQ(ScanTextBuffer(buffer, buffer.size(), 0, QStringLiteral("start"), Up), 0);
}

}  // namespace
