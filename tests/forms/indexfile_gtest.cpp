/*
 * Tests the reader of index files. Each entry's specification splits into a form file, a picture
 * and a help name. A file is read as three title lines followed by text and specification pairs.
 * Help lines are reflowed into paragraphs and cut to their buffer. The file test writes its inputs
 * into a temporary directory that is removed with it.
 */
#include "forms/logic/IndexFile.h"

#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IndexFile, SpecificationsSplitIntoFilePictureAndHelp)
{
    struct Case {
        const char* spec;
        const char* file;
        const char* picture;
        const char* help;
    } cases[] = {
        {"house.kvd,house.bmp,house.txt", "house.kvd", "house.bmp", "house.txt"},
        {"  house.kvd   house.bmp  my help.txt  ", "house.kvd", "house.bmp", "my help.txt"},
        {"house.kvd", "house.kvd", "", ""},
        {"house.kvd,,help.txt", "house.kvd", "help.txt", ""},
        {"", "", "", ""},
    };
    // The cases show that commas or runs of spaces separate the fields, and that a third field
    // keeps its inner space ("my help.txt"). An empty field between two commas is skipped, so
    // "help.txt" lands in the picture slot.
    for (const Case& c : cases) {
        const kvl::TIndexEntry entry = kvl::SplitIndexSpec(QStringLiteral("t"), QLatin1String(c.spec));
        EXPECT_EQ(entry.FileName, QLatin1String(c.file)) << c.spec;
        EXPECT_EQ(entry.PictureName, QLatin1String(c.picture)) << c.spec;
        EXPECT_EQ(entry.HelpName, QLatin1String(c.help)) << c.spec;
    }
}

TEST(IndexFile, TitlesThenPairsAndAtLeastOneEntry)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("P.IDX"));
    ASSERT_TRUE(kvltest::WriteFile(full, "One\r\nTwo\r\nThree\r\nHouse\r\nhouse.kvd,h.bmp\r\n"
                                         "Barn\r\nbarn.kvd\r\n"));
    kvl::TIndexFile index;
    ASSERT_TRUE(kvl::ReadIndexFile(full, index));
    EXPECT_EQ(index.Titles[2], QStringLiteral("Three"));
    ASSERT_EQ(index.Entries.size(), 2);
    EXPECT_EQ(index.Entries[0].Text, QStringLiteral("House"));
    EXPECT_EQ(index.Entries[0].PictureName, QStringLiteral("h.bmp"));
    EXPECT_EQ(index.Entries[1].FileName, QStringLiteral("barn.kvd"));

    // A file with only its three titles still gives one entry, with empty text.
    const QString titles = dir.filePath(QStringLiteral("T.IDX"));
    ASSERT_TRUE(kvltest::WriteFile(titles, "One\r\nTwo\r\nThree\r\n"));
    ASSERT_TRUE(kvl::ReadIndexFile(titles, index));
    ASSERT_EQ(index.Entries.size(), 1);
    EXPECT_TRUE(index.Entries[0].Text.isEmpty());

    // A file that is not there makes the read return false.
    EXPECT_FALSE(kvl::ReadIndexFile(dir.filePath(QStringLiteral("none.idx")), index));
}

TEST(IndexFile, HelpTextReflowsIntoParagraphs)
{
    const QList<QByteArray> lines = {"The house", "has walls.", "", "Roof:", " indented line",
                                     "kept as is "};
    // A line that starts with a space begins a new line instead of joining the one before it.
    EXPECT_EQ(kvl::ReflowHelpText(lines),
              QStringLiteral("The house has walls.  \n\nRoof: \n indented line kept as is "));
}

TEST(IndexFile, HelpTextIsCutAtItsBuffer)
{
    // 400 lines of 200 characters make 80000 characters, more than the buffer holds, so the text
    // stops one short of HelpTextCapacity.
    QList<QByteArray> lines(400, QByteArray(200, 'x'));
    const QString text = kvl::ReflowHelpText(lines);
    EXPECT_EQ(text.size(), kvl::HelpTextCapacity - 1);
}

}  // namespace
