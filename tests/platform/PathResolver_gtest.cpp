#include "platform/PathResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        ASSERT_TRUE(QDir(root).mkpath("Decks/Sub.Dir"));
        touch("Decks/Sub.Dir/Model.dck");
        touch("Decks/KVLSHELL.DFT");
        touch("Decks/both.txt");
        touch("Decks/BOTH.txt");
    }
    void touch(const QString& rel)
    {
        QFile f(root + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir tmp;
    QString root;
};

TEST_F(PathResolverTest, MatchesEachComponentWithoutRegardToCase)
{
    struct Case {
        const char* asked;
        const char* expected;
    };
    const Case cases[] = {
        {"/Decks/Sub.Dir/Model.dck", "/Decks/Sub.Dir/Model.dck"},   // exact
        {"/DECKS/SUB.DIR/MODEL.DCK", "/Decks/Sub.Dir/Model.dck"},
        {"\\decks\\sub.dir\\model.DCK", "/Decks/Sub.Dir/Model.dck"},
        {"/decks/kvlshell.dft", "/Decks/KVLSHELL.DFT"},
        {"/DECKS/SUB.DIR", "/Decks/Sub.Dir"},
        // An exact-case entry wins over one that differs only in case.
        {"/Decks/both.txt", "/Decks/both.txt"},
        {"/Decks/BOTH.txt", "/Decks/BOTH.txt"},
        // New files: the directory resolved, the name as formed.
        {"/DECKS/SUB.DIR/NEW.LST", "/Decks/Sub.Dir/NEW.LST"},
        {"/decks/NoDir/Deeper/X.TXT", "/Decks/NoDir/Deeper/X.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(kvl::resolvePath(root + c.asked), root + c.expected);
    }
}

TEST_F(PathResolverTest, RelativePathsCountFromWorkingDirectory)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_EQ(kvl::resolvePath("DECKS\\sub.dir\\MODEL.DCK"), QString("Decks/Sub.Dir/Model.dck"));
    EXPECT_TRUE(kvl::isFile("decks/kvlshell.dft"));
    QDir::setCurrent(old);
}

TEST_F(PathResolverTest, QuestionsGoThroughTheResolver)
{
    EXPECT_TRUE(kvl::pathExists(root + "/DECKS/SUB.DIR/MODEL.DCK"));
    EXPECT_TRUE(kvl::isFile(root + "/DECKS/SUB.DIR/MODEL.DCK"));
    EXPECT_FALSE(kvl::isDirectory(root + "/DECKS/SUB.DIR/MODEL.DCK"));
    EXPECT_TRUE(kvl::isDirectory(root + "/decks/sub.dir"));
    EXPECT_FALSE(kvl::pathExists(root + "/decks/missing.dck"));
}

}  // namespace
