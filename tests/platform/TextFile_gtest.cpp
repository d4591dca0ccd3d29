#include "platform/AtomicSave.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(TextFile, SplitLinesAcceptsCrLfAndLf)
{
    struct Case {
        QByteArray bytes;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},                  // last line without an end
        {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},  // empty lines count
        {"\n", {""}},
        {"a\rb\r\n", {"a\rb"}},                  // a lone CR is a byte of the line
        {"x\r", {"x\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(kvl::splitLines(c.bytes), c.lines);
    }
}

TEST(TextFile, EveryByteComesBackAsItWas)
{
    QTemporaryDir tmp;
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    const QList<QByteArray> lines = {"DECK \xE9t\xE9", high, "", "tab\there"};
    const QString path = tmp.filePath("high.dck");
    QString error;
    ASSERT_TRUE(kvl::writeTextLines(path, lines, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(path), kvl::joinLines(lines));
    EXPECT_TRUE(fileBytes(path).endsWith("tab\there\r\n"));
    QList<QByteArray> back;
    ASSERT_TRUE(kvl::readTextLines(path, back, &error));
    EXPECT_EQ(back, lines);
}

TEST(TextFile, ShortStringLinesAreCutAt255Bytes)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("long.txt");
    writeBytes(path, QByteArray(255, 'a') + "\r\n" + QByteArray(300, 'b') + "\nend");
    QList<QByteArray> lines;
    ASSERT_TRUE(kvl::readShortStringLines(path, lines));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray(255, 'a'));
    EXPECT_EQ(lines[1], QByteArray(255, 'b'));
    EXPECT_EQ(lines[2], QByteArray("end"));
}

TEST(TextFile, ReadingAMissingFileFailsWithAReason)
{
    QTemporaryDir tmp;
    QList<QByteArray> lines{"kept"};
    QString error;
    EXPECT_FALSE(kvl::readTextLines(tmp.filePath("none.txt"), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFile, ReadingFindsAFileOfAnotherCase)
{
    QTemporaryDir tmp;
    writeBytes(tmp.filePath("Model.Dck"), "one\r\n");
    QList<QByteArray> lines;
    ASSERT_TRUE(kvl::readTextLines(tmp.filePath("MODEL.DCK"), lines));
    EXPECT_EQ(lines, QList<QByteArray>{"one"});
}

TEST(TextFile, Latin1CheckedRefusesWhatLatin1CannotHold)
{
    QByteArray out = "untouched";
    EXPECT_TRUE(kvl::toLatin1Checked(QString::fromUtf8("caf\xC3\xA9 \xC3\xBF"), out));
    EXPECT_EQ(out, QByteArray("caf\xE9 \xFF"));

    out = "untouched";
    EXPECT_FALSE(kvl::toLatin1Checked(QString::fromUtf8("price \xE2\x82\xAC"), out));  // euro
    EXPECT_EQ(out, QByteArray("untouched"));

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_TRUE(kvl::toLatin1Checked(kvl::fromLatin1Bytes(all), out));
    EXPECT_EQ(out, all);
}

TEST(AtomicSave, ReplacesTheFileAndLeavesNoTemporary)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("a.dat");
    writeBytes(path, "old contents");
    QString error;
    ASSERT_TRUE(kvl::saveFileAtomically(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(path), QByteArray("new"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"a.dat"});
}

TEST(AtomicSave, WritesOverAnExistingFileOfAnotherCase)
{
    QTemporaryDir tmp;
    writeBytes(tmp.filePath("KvlShell.Dft"), "old");
    ASSERT_TRUE(kvl::saveFileAtomically(tmp.filePath("KVLSHELL.DFT"), "new"));
    EXPECT_EQ(fileBytes(tmp.filePath("KvlShell.Dft")), QByteArray("new"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"KvlShell.Dft"});
}

TEST(AtomicSave, AFailedSaveReportsAndKeepsTheOldFile)
{
    QTemporaryDir tmp;
    // The target is a directory holding a file: the save cannot replace it.
    const QString target = tmp.filePath("target");
    ASSERT_TRUE(QDir(tmp.path()).mkdir("target"));
    writeBytes(target + "/inside", "still here");
    QString error;
    EXPECT_FALSE(kvl::saveFileAtomically(target, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(target + "/inside"), QByteArray("still here"));

    // A directory that does not exist.
    error.clear();
    EXPECT_FALSE(kvl::saveFileAtomically(tmp.filePath("no/such/dir/x.dat"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QDir(tmp.filePath("no")).exists());
}

TEST(AtomicSave, AFailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary)
{
    // The steps where a full disk or a failing device shows; the flush is
    // where Qt's buffered bytes first meet a full disk.
    const kvl::SaveStep steps[] = {kvl::SaveStep::Open, kvl::SaveStep::Write,
                                   kvl::SaveStep::Flush, kvl::SaveStep::Commit};
    for (const kvl::SaveStep step : steps) {
        SCOPED_TRACE(int(step));
        QTemporaryDir tmp;
        const QString path = tmp.filePath("a.dat");
        writeBytes(path, "old contents");
        kvl::injectSaveFault(step);
        QString error;
        EXPECT_FALSE(kvl::saveFileAtomically(path, "new", &error));
        EXPECT_EQ(error, QString("No space left on device"));
        EXPECT_EQ(fileBytes(path), QByteArray("old contents"));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.dat"});
        // The fault is used up: the next save goes through.
        EXPECT_TRUE(kvl::saveFileAtomically(path, "new"));
        EXPECT_EQ(fileBytes(path), QByteArray("new"));
    }
}

TEST(AtomicSave, AFaultCanWaitForALaterSave)
{
    QTemporaryDir tmp;
    kvl::injectSaveFault(kvl::SaveStep::Flush, 1);
    EXPECT_TRUE(kvl::saveFileAtomically(tmp.filePath("first"), "1"));
    EXPECT_FALSE(kvl::saveFileAtomically(tmp.filePath("second"), "2"));
    EXPECT_TRUE(kvl::saveFileAtomically(tmp.filePath("third"), "3"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"first", "third"}));
}

}  // namespace
