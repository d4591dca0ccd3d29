// Whether two files hold the same lines: the test that keeps a save from
// writing a text window whose text is the one it read. A false "same" would
// lose a change, so every row is also checked against the lines themselves.

#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct LinesCase {
    const char* name;
    QByteArray a;
    QByteArray b;
    bool same;
};

class SameTextLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SameTextLines, AgreesWithTheLines)
{
    const LinesCase& c = GetParam();
    EXPECT_EQ(kvl::splitLines(c.a) == kvl::splitLines(c.b), c.same);
    EXPECT_EQ(kvl::sameTextLines(c.a, c.b), c.same);
    EXPECT_EQ(kvl::sameTextLines(c.b, c.a), c.same);
}

// A long deck in LF and in CR LF, so that the blocks compared at once meet
// line ends everywhere.
QByteArray LongDeck(const char* lineEnd, int changedLine = -1)
{
    QByteArray bytes;
    for (int i = 0; i < 400; ++i) {
        bytes += "UNIT " + QByteArray::number(i) + (i == changedLine ? " TYPF" : " TYPE")
                 + " 14\tPARAMETERS 3 1.5E+02" + lineEnd;
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameTextLines,
    ::testing::Values(
        LinesCase{"identical", "A\r\nB\r\n", "A\r\nB\r\n", true},
        LinesCase{"LF against CR LF", "A\nB\n", "A\r\nB\r\n", true},
        LinesCase{"mixed line ends", "A\r\nB\nC\r\n", "A\nB\r\nC\r\n", true},
        LinesCase{"no final line end", "A\r\nB", "A\r\nB\r\n", true},
        LinesCase{"one empty line, LF and CR LF", "\n", "\r\n", true},
        LinesCase{"no line against one empty line", "", "\r\n", false},
        LinesCase{"both empty", "", "", true},
        LinesCase{"a blank last line more", "A\n\n", "A\r\n", false},
        LinesCase{"a CR inside a line", "A\rB\r\n", "A\rB\r\n", true},
        LinesCase{"a CR inside a line against a line end", "A\rB\r\n", "A\r\nB\r\n", false},
        LinesCase{"a CR before a CR LF against a CR LF", "x\r\ny\r\n", "x\r\r\ny\r\n", false},
        LinesCase{"a CR before a final LF", "A\r\r\n", "A\r\n", false},
        LinesCase{"a CR at the very end against a CR LF end", "A\r", "A\r\r\n", true},
        LinesCase{"one letter changed", "A\nB\n", "A\r\nC\r\n", false},
        LinesCase{"a letter more", "A\nB\n", "A\r\nBB\r\n", false},
        LinesCase{"bytes beyond ASCII and NUL", QByteArray("\xe9\0\xa0\n", 4),
                  QByteArray("\xe9\0\xa0\r\n", 5), true},
        LinesCase{"long deck, LF against CR LF", LongDeck("\n"), LongDeck("\r\n"), true},
        LinesCase{"long deck, one letter changed near its end", LongDeck("\n"),
                  LongDeck("\r\n", 398), false},
        LinesCase{"long deck, CR LF, one letter changed", LongDeck("\r\n"),
                  LongDeck("\r\n", 200), false}),
    [](const ::testing::TestParamInfo<LinesCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
