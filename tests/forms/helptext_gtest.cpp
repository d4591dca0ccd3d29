// Item-help files: their names and the topics taken from them.

#include "forms/logic/HelpText.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpFileName, CutsAtTheFirstDotOfTheFileNamePart)
{
    EXPECT_EQ(kvl::HelpFileName("C:/WORK/HOUSE.KVD").toStdString(), "C:/WORK/HOUSE.HLP");
    EXPECT_EQ(kvl::HelpFileName("C:/WORK/HOUSE.V2.KVD").toStdString(), "C:/WORK/HOUSE.HLP");
    // A dot in a directory name does not send the help file elsewhere.
    EXPECT_EQ(kvl::HelpFileName("C:/MY.FORMS/HOUSE.KVD").toStdString(), "C:/MY.FORMS/HOUSE.HLP");
    EXPECT_EQ(kvl::HelpFileName("C:\\MY.FORMS\\HOUSE.KVD").toStdString(),
              "C:\\MY.FORMS\\HOUSE.HLP");
    EXPECT_EQ(kvl::HelpFileName("/home/a.b/HOUSE").toStdString(), "/home/a.b/HOUSE.HLP");
}

struct TopicCase {
    const char* name;
    const char* text;
    int n;
    const char* shown;
};

void PrintTo(const TopicCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpTopicTest : public testing::TestWithParam<TopicCase> {};

TEST_P(HelpTopicTest, ShowsTheTopicAsFlowingText)
{
    const TopicCase& c = GetParam();
    EXPECT_EQ(kvl::HelpTopicText(QString::fromLatin1(c.text), c.n).toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Help, HelpTopicTest,
    testing::Values(
        TopicCase{"LinesJoined",
                  "intro\r\n.TOPIC=2\r\nfirst line\r\nsecond line\r\n.TOPIC=3\r\nother\r\n", 2,
                  "first line second line "},
        TopicCase{"BlankAndEmptyLinesKeepBreaks",
                  ".topic=4\r\nhead\r\n  indented\r\n\r\nlast", 4, "head\n  indented\n last"},
        TopicCase{"LastTopicRunsToTheEnd", ".TOPIC=1\r\na\r\n.Topic=2\r\nb\r\nc", 2, "b c"},
        // Files with LF line ends read as those with CR LF.
        TopicCase{"LfLinesJoined", "intro\n.TOPIC=2\nfirst line\nsecond line\n.TOPIC=3\nother\n",
                  2, "first line second line "},
        TopicCase{"LfBlankAndEmptyLinesKeepBreaks", ".topic=4\nhead\n  indented\n\nlast", 4,
                  "head\n  indented\n last"},
        TopicCase{"PrefixOfALongerNumber", ".TOPIC=12\r\ntwelve\r\n.TOPIC=1\r\none\r\n", 1,
                  "twelve "},
        TopicCase{"Missing", ".TOPIC=1\r\none\r\n", 7, "Help is not available for this topic"},
        TopicCase{"NoTopics", "just text", 1, "Help is not available for this topic"},
        TopicCase{"Negative", ".TOPIC=1\r\none\r\n", -1,
                  "Help is not available for this topic"}),
    [](const testing::TestParamInfo<TopicCase>& info) { return std::string(info.param.name); });

}  // namespace
