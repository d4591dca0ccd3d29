#include "shell/logic/Globals.h"
#include "shell/tables/logic/DeckConst.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string S(const QString& s)
{
    return s.toStdString();
}

// "name|count|unit|description" of every entry, or "none" for no list.
std::string Entries()
{
    if (!kvl::DeckConstants)
        return "none";
    std::string out;
    for (const kvl::TConstantEntry& e : *kvl::DeckConstants)
        out += S(e.Name) + "|" + std::to_string(e.Count) + "|" + S(e.UnitText) + "|"
               + S(e.Description) + ";";
    return out;
}

class DeckConstantsTest : public ::testing::Test {
protected:
    void TearDown() override { kvl::OptionSettings.UnitSystem = 1; }
    // Reads text (lines joined with CR LF, a final END line that the scan
    // never examines) and returns the entries.
    std::string Read(const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("t.dck"));
        EXPECT_TRUE(kvltest::WriteFile(path, (text + QStringLiteral("END\r\n")).toLatin1()));
        kvl::ReadDeckConstants(path);
        return Entries();
    }
    QTemporaryDir dir;
};

TEST_F(DeckConstantsTest, BlocksNamesAndCounts)
{
    struct Case {
        const char* text;
        const char* entries;
    } cases[] = {
        {"SIMULATION 0 1 1\nEQUATIONS 1\n", "none"},
        {"CONSTANTS 0\nA=1\n", ""},
        // the scan examines the line after each block
        {"CONSTANTS 2\nA=1\nB=2\nconstants 1\nC=3\n",
         "A|0||No description available;B|0||No description available;"
         "C|0||No description available;"},
        {"CONSTANTS 2\n  A = 1\na=1\n",
         "A |0||No description available;A|0||No description available;"},
        // the suffix counts from the first entry of the name
        {"CONSTANTS 2\nA=1\nA=1\nCONSTANTS 1\nA=1\n",
         "A|0||No description available;A1|1||No description available;"
         "A1|1||No description available;"},
        {"CONSTANTS 3\nA=1\nA=1\nA1=1\n",
         "A|0||No description available;A1|1||No description available;"
         "A12|2||No description available;"},
        // a line without "=" uses up a constant and gives an empty name
        {"CONSTANTS 2\nNOEQUALS\nB=2\n",
         "|0||No description available;B|0||No description available;"},
        // comment lines are passed over, a blank before "*" is no comment
        {"CONSTANTS 1\n* comment\nA=1\n", "A|0||No description available;"},
        // a count beyond the constants of the file ends with the file: the
        // final END line is taken once (with no name), then the reading stops
        {"CONSTANTS 9\nA=1\n",
         "A|0||No description available;|0||No description available;"},
        {"CONSTANTS x\nA=1\n", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text).replace(QLatin1String("\n"),
                                                                 QLatin1String("\r\n"));
        EXPECT_EQ(Read(text), c.entries) << c.text;
    }
}

TEST_F(DeckConstantsTest, DescriptionsAndUnits)
{
    const QString area = QStringLiteral("*|Area of collector|m2|ft2|0|10.76|0|1000|help\r\n");
    struct Case {
        const char* text;
        int unitSystem;
        const char* entries;
    } cases[] = {
        {"CONSTANTS 1\nA=1\n%AREA", 1, "A|0|[ft2]|Area of collector;"},
        {"CONSTANTS 1\nA=1\n%AREA", 2, "A|0|[m2]|Area of collector;"},
        // markup of a text item and a font setting is passed over
        {"CONSTANTS 1\nA=1\n*|<label\n*|*FONT1 Arial\n*|Area|m2|ft2|x\n", 1, "A|0|[ft2]|Area;"},
        // an undescribed constant keeps the running unit text
        {"CONSTANTS 2\nA=1\n*|Power|kW2|kW|1\nB=2\n", 1,
         "A|0|[kW]|Power;B|0|[kW]|No description available;"},
        {"CONSTANTS 3\nA=1\n*|Flow\nB=1\n*|Flow|kg/h\nC=1\n*|\n", 1,
         "A|0||Flow;B|0||Flow;C|0||;"},
        {"CONSTANTS 1\nA=1\n*|  1234567890123456789012345678901234567890"
         "123456789012345678901234567890\n", 1,
         "A|0||123456789012345678901234567890123456789012345678901234567890;"},
        // a UNIT marker outside blocks sets the unit text, inside it is a comment
        {"*|*     ***** UNIT 3 TYPE 15 Weather data *****\nCONSTANTS 2\nA=1\n"
         "*|*     ***** UNIT 4 TYPE 15 Other data *****\nB=1\n", 1,
         "A|0|UNIT 3 Weather data|No description available;"
         "B|0|UNIT 3 Weather data|No description available;"},
        {"*|*     ***** UNIT 3 TYPE 15 Weather *****\nCONSTANTS 1\nA=1\n", 1,
         "A|0|UNIT 3 Weather|No description available;"},
    };
    for (const Case& c : cases) {
        kvl::OptionSettings.UnitSystem = c.unitSystem;
        QString text = QString::fromLatin1(c.text).replace(QLatin1String("\n"),
                                                           QLatin1String("\r\n"));
        text.replace(QLatin1String("%AREA"), area);
        EXPECT_EQ(Read(text), c.entries) << c.text;
    }
}

TEST_F(DeckConstantsTest, MissingFileLeavesNoList)
{
    Read(QStringLiteral("CONSTANTS 1\r\nA=1\r\n"));
    ASSERT_TRUE(kvl::DeckConstants);
    EXPECT_FALSE(kvl::ReadDeckConstants(dir.filePath(QStringLiteral("missing.dck"))));
    EXPECT_FALSE(kvl::DeckConstants);
}

// A small deck is read in the memory it needs: with the address space
// capped at 64 MB above what the program holds, reading it succeeds where
// room for the largest deck a table may read (256 MB) could not be had.
TEST_F(DeckConstantsTest, ReadsInTheRoomOfTheFileItself)
{
    const QString path = dir.filePath(QStringLiteral("small.dck"));
    ASSERT_TRUE(kvltest::WriteFile(path, "CONSTANTS 1\r\nA = 1\r\nEND\r\n"));
    const auto readCapped = [&path] {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = limit;
        if (pages <= 0 || setrlimit(RLIMIT_AS, &cap) != 0)
            std::_Exit(2);
        std::_Exit(kvl::ReadDeckConstants(path) && kvl::DeckConstants->size() == 1 ? 0 : 1);
    };
    EXPECT_EXIT(readCapped(), ::testing::ExitedWithCode(0), "");
}

TEST(FormatIntArgs, ReplacesInOrder)
{
    const std::array<int32_t, 10> v{3, 7, -2};
    EXPECT_EQ(S(kvl::FormatIntArgs(QStringLiteral("Parameter in the col #%d, run #%d isn't "
                                                  "defined"), v)),
              "Parameter in the col #3, run #7 isn't defined");
    EXPECT_EQ(S(kvl::FormatIntArgs(QStringLiteral("no args"), v)), "no args");
    EXPECT_EQ(S(kvl::FormatIntArgs(QStringLiteral("%d%d%d"), v)), "37-2");
}

TEST(DeckConstantWords, SplitAndInteger)
{
    EXPECT_EQ(kvl::SplitWords(QStringLiteral("  a  bb c  ")),
              QStringList({QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("c")}));
    EXPECT_EQ(kvl::WordAsInteger(QStringLiteral("CONSTANTS 12x"), 2), 12);
    EXPECT_EQ(kvl::WordAsInteger(QStringLiteral("CONSTANTS -3"), 2), 0);
    EXPECT_EQ(kvl::WordAsInteger(QStringLiteral("CONSTANTS"), 2), 0);
}

}  // namespace
