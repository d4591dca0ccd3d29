// Item-help files: their names and the topics taken from them.

#include "forms/logic/HelpText.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>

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
    // Read piece by piece, a topic word, a number or a line end cut between
    // two pieces is found all the same.
    for (qsizetype chunk : {1, 2, 3, 5, 7}) {
        QByteArray bytes(c.text);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(kvl::ReadHelpTopic(buffer, c.n, chunk).toStdString(), c.shown) << chunk;
    }
}

// A help file as big as a user may have one, made on the fly: a topic
// near its start is read from there, and a topic that runs on without end
// stops the reading at the bound. Neither holds the file.
class HugeHelpFile : public QIODevice {
public:
    HugeHelpFile(QByteArray head, qint64 size) : head_(std::move(head)), size_(size)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 Largest = 0;   // the longest read asked for
    qint64 Read() const { return at_; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        Largest = std::max(Largest, max);
        const qint64 n = std::min(max, size_ - at_);
        for (qint64 i = 0; i < n; ++i, ++at_)
            data[i] = at_ < head_.size() ? head_[at_] : 'x';
        return n > 0 ? n : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray head_;
    qint64 size_ = 0;
    qint64 at_ = 0;
};

TEST(HelpTopicStream, ReadsOnlyAsFarAsTheTopic)
{
    const qint64 size = 105LL * 1024 * 1024;
    HugeHelpFile near(".TOPIC=1\r\nWalls.\r\n.TOPIC=2\r\n", size);
    EXPECT_EQ(kvl::ReadHelpTopic(near, 1).toStdString(), "Walls. ");
    EXPECT_LT(near.Read(), 1024 * 1024);
    HugeHelpFile endless(".TOPIC=1\r\n", size);
    EXPECT_EQ(kvl::ReadHelpTopic(endless, 1).toStdString(),
              "Help topic 1 is longer than 1000000 characters: it is not shown.");
    EXPECT_LT(endless.Read(), 2 * kvl::HelpTopicCapacity);
    EXPECT_LE(endless.Largest, 1024 * 1024);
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
