/*
 * Tests the file layer: line splitting and joining, reading and writing text lines byte for byte,
 * and saveFileAtomically, which writes a temporary and then puts it in the target's place. The
 * helpers fileBytes and writeBytes use QFile directly, so each result is checked against what is
 * really on disk. SpecialFiles builds non-regular entries in a temporary folder, and both the read
 * and the save tests walk its list, expecting each entry refused with notRegularFileText and left
 * as it was. The fault tests use injectSaveFault to fail one save step, then check that the old
 * file stays and no temporary remains.
 */
#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// An unreadable file yields the marker bytes instead of an empty array, so a comparison fails
// visibly rather than matching an expected empty content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on and fails at
// its later checks of the file.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What stands where a file is read or saved: made in the test's own folder,
// never a system device, which a faulty save would destroy.
struct SpecialFiles {
    QTemporaryDir tmp;
    // device and linkToDevice stay empty unless the test runs as root, so all() then lists three
    // names instead of five.
    QString fifo, device, directory, linkToFifo, linkToDevice;
    SpecialFiles()
    {
        fifo = tmp.filePath("F.DCK");
        // EXPECT rather than ASSERT: a failure is reported, but the constructor still builds the
        // remaining entries.
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        directory = tmp.filePath("D.DCK");
        EXPECT_TRUE(QDir().mkdir(directory));
        linkToFifo = tmp.filePath("KORVAL.INI");
        // The link holds the FIFO's absolute path, so it resolves from any working directory.
        EXPECT_TRUE(QFile::link(fifo, linkToFifo));
        // A character device can be made only as root (the null device's
        // numbers, 1 and 3, in this folder).
        if (::geteuid() == 0) {
            device = tmp.filePath("NULL.PTI");
            EXPECT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666,
                              makedev(1, 3)),
                      0);
            linkToDevice = tmp.filePath("link.jpg");
            EXPECT_TRUE(QFile::link(device, linkToDevice));
        }
    }
    QStringList all() const
    {
        QStringList names{fifo, directory, linkToFifo};
        if (!device.isEmpty())
            names << device << linkToDevice;
        return names;
    }
};

TEST(TextFile, SplitLinesAcceptsCrLfAndLf)
{
    struct Case {
        QByteArray bytes;
        QList<QByteArray> lines;
    };
    // Only LF ends a line, with a CR just before it dropped. In "a\rb\r\n" the first CR has no LF
    // after it, so it stays inside the line "a\rb". "x\r" keeps its CR because no LF follows. An
    // empty input gives no lines at all, while "\n" gives one empty line.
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
    // All 128 bytes from 0x80 to 0xFF, which any text decoding or re-encoding on the way would
    // alter.
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    const QList<QByteArray> lines = {"DECK \xE9t\xE9", high, "", "tab\there"};
    const QString path = tmp.filePath("high.dck");
    QString error;
    ASSERT_TRUE(kvl::writeTextLines(path, lines, &error)) << error.toStdString();
    // The file must equal joinLines exactly. The endsWith check shows that the last line also gets
    // CR LF, so a list written and read back comes out unchanged.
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
    // Line one is exactly 255 bytes and stays whole. The 300 b's are cut to 255. "end" has no line
    // end and still counts as a third line.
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

TEST(TextFile, OnlyRegularFilesAreRead)
{
    // A FIFO without a writer: reading it the usual way would wait for ever.
    SpecialFiles special;
    // The FIFO has no writer, so any read that opened it first would block for ever. Each reader
    // must refuse the entry with notRegularFileText, leave the caller's list as it was, and leave
    // the QFile closed.
    for (const QString& name : special.all()) {
        SCOPED_TRACE(name.toStdString());
        QList<QByteArray> lines{"kept"};
        QString error;
        EXPECT_FALSE(kvl::readTextLines(name, lines, &error));
        EXPECT_EQ(error, kvl::notRegularFileText(name));
        EXPECT_EQ(lines, QList<QByteArray>{"kept"});
        QByteArray bytes;
        error.clear();
        EXPECT_FALSE(kvl::readWholeFile(name, bytes, &error));
        EXPECT_EQ(error, kvl::notRegularFileText(name));
        QFile file;
        EXPECT_FALSE(kvl::openForReading(file, name));
        EXPECT_FALSE(file.isOpen());
    }
}

TEST(TextFile, ReadingFindsAFileOfAnotherCase)
{
    QTemporaryDir tmp;
    // The file exists only as Model.Dck, yet both readers find it under MODEL.DCK.
    writeBytes(tmp.filePath("Model.Dck"), "one\r\n");
    QList<QByteArray> lines;
    ASSERT_TRUE(kvl::readTextLines(tmp.filePath("MODEL.DCK"), lines));
    EXPECT_EQ(lines, QList<QByteArray>{"one"});
    QFile file;
    ASSERT_TRUE(kvl::openForReading(file, tmp.filePath("MODEL.DCK")));
    EXPECT_EQ(file.readAll(), QByteArray("one\r\n"));
}

TEST(TextFile, Latin1CheckedRefusesWhatLatin1CannotHold)
{
    QByteArray out = "untouched";
    // é and ÿ fit in Latin-1 as E9 and FF. The euro sign does not, so the call fails and must
    // leave out untouched. All 256 byte values round-trip through fromLatin1Bytes.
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
    // Only a.dat remains, so the temporary used for the save has been renamed into place or
    // removed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"a.dat"});
}

TEST(AtomicSave, WritesExactlyTheNameGiven)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("Decks"));
    writeBytes(tmp.filePath("Decks/A.DCK"), "the deck");
    // A save to a.dck creates a.dck: A.DCK is not touched.
    ASSERT_TRUE(kvl::saveFileAtomically(tmp.filePath("DECKS/a.dck"), "new"));
    EXPECT_EQ(fileBytes(tmp.filePath("Decks/A.DCK")), QByteArray("the deck"));
    EXPECT_EQ(fileBytes(tmp.filePath("Decks/a.dck")), QByteArray("new"));
    EXPECT_EQ(QDir(tmp.filePath("Decks")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"A.DCK", "a.dck"}));
    // A name given by rule is resolved by its caller, and then replaced.
    writeBytes(tmp.filePath("KvlShell.Dft"), "old");
    // resolvePath maps KVLSHELL.DFT to the existing KvlShell.Dft, so the save replaces that file
    // and no upper-case name appears.
    ASSERT_TRUE(kvl::saveFileAtomically(kvl::resolvePath(tmp.filePath("KVLSHELL.DFT")), "again"));
    EXPECT_EQ(fileBytes(tmp.filePath("KvlShell.Dft")), QByteArray("again"));
    EXPECT_FALSE(QFile::exists(tmp.filePath("KVLSHELL.DFT")));
    // Saved again over itself: the permissions stay.
    ASSERT_TRUE(QFile::setPermissions(tmp.filePath("Decks/a.dck"),
                                      QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(kvl::saveFileAtomically(tmp.filePath("Decks/a.dck"), "third"));
    EXPECT_EQ(fileBytes(tmp.filePath("Decks/a.dck")), QByteArray("third"));
    // QFile reports the User flags for the current user, who owns the file, so they match the
    // owner bits set before the save.
    EXPECT_EQ(QFile::permissions(tmp.filePath("Decks/a.dck")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(AtomicSave, OnlyRegularFilesAreReplaced)
{
    SpecialFiles special;
    // The listing takes hidden and system entries too, so a FIFO, a device or a temporary left by
    // a failed save would show as a difference.
    const QStringList before =
        QDir(special.tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot);
    for (const QString& name : special.all()) {
        SCOPED_TRACE(name.toStdString());
        const QFileInfo was(name);
        QString error;
        EXPECT_FALSE(kvl::saveFileAtomically(name, "new", &error));
        EXPECT_EQ(error, kvl::notRegularFileText(name));
        // Nothing replaced, nothing deleted, no temporary left.
        const QFileInfo now(name);
        // A link must still be a link, and existsButNotRegular confirms the entry is still there
        // and still not a regular file.
        EXPECT_EQ(now.isSymLink(), was.isSymLink());
        EXPECT_TRUE(kvl::existsButNotRegular(name));
    }
    EXPECT_EQ(QDir(special.tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot),
              before);
    if (special.device.isEmpty())
        GTEST_SKIP() << "a character device can be made only as root";
    // The device must still be a character device, not a regular file put in its place.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(special.device).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(AtomicSave, ALinkToARegularFileStaysALinkAndItsTargetGetsTheContent)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("real"));
    const QString target = tmp.filePath("real/KORVAL.INI");
    writeBytes(target, "old");
    const QString link = tmp.filePath("KORVAL.INI");
    // The link's target is relative to the link's own folder. second chains through link. A save
    // through either name must write the real file and keep both links as links.
    ASSERT_TRUE(QFile::link("real/KORVAL.INI", link));  // relative to the link
    const QString second = tmp.filePath("again.ini");
    ASSERT_TRUE(QFile::link(link, second));              // a link to the link
    for (const QString& name : {link, second}) {
        const QByteArray content = name.toUtf8();
        ASSERT_TRUE(kvl::saveFileAtomically(name, content));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(QFileInfo(second).isSymLink());
        EXPECT_EQ(fileBytes(target), content);
        EXPECT_EQ(fileBytes(name), content);
    }
    // The temporary went beside the target and is gone.
    EXPECT_EQ(QDir(tmp.filePath("real")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"KORVAL.INI"});
    // A dangling link gets its target made.
    const QString dangling = tmp.filePath("new.ini");
    // real/NEW.INI does not exist yet; the save creates the target and the link keeps pointing at
    // it.
    ASSERT_TRUE(QFile::link("real/NEW.INI", dangling));
    ASSERT_TRUE(kvl::saveFileAtomically(dangling, "made"));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(fileBytes(tmp.filePath("real/NEW.INI")), QByteArray("made"));
}

TEST(AtomicSave, ANameThatIsNotUtf8IsSavedAndReadBack)
{
    QTemporaryDir tmp;
    // The name holds the byte 0xE9, which is not valid UTF-8. The stat on the raw bytes shows that
    // the file on disk has exactly that name, and directoryEntries gives back the same decoded
    // name.
    const QString name = tmp.path() + "/" + kvl::decodeFileName("caf\xe9.dck");
    const QList<QByteArray> lines{"TIME", "\xe9t\xe9"};
    ASSERT_TRUE(kvl::writeTextLines(name, lines));
    const QByteArray native = QFile::encodeName(tmp.path()) + "/caf\xe9.dck";
    struct stat st {};
    EXPECT_EQ(::stat(native.constData(), &st), 0);
    QList<QByteArray> back;
    ASSERT_TRUE(kvl::readTextLines(name, back));
    EXPECT_EQ(back, lines);
    ASSERT_TRUE(kvl::writeTextLines(name, back));
    EXPECT_EQ(kvl::directoryEntries(tmp.path()), QStringList{kvl::decodeFileName("caf\xe9.dck")});
}

TEST(AtomicSave, AFailedSaveReportsAndKeepsTheOldFile)
{
    QTemporaryDir tmp;
    // The target is a directory holding a file: the save cannot replace it.
    const QString target = tmp.filePath("target");
    ASSERT_TRUE(QDir(tmp.path()).mkdir("target"));
    writeBytes(target + "/inside", "still here");
    QString error;
    // The target is a directory holding a file. The save fails with a reason and leaves the file
    // inside as it was.
    EXPECT_FALSE(kvl::saveFileAtomically(target, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(target + "/inside"), QByteArray("still here"));

    // A directory that does not exist.
    error.clear();
    EXPECT_FALSE(kvl::saveFileAtomically(tmp.filePath("no/such/dir/x.dat"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    // A save does not create missing folders, not even the first of the path.
    EXPECT_FALSE(QDir(tmp.filePath("no")).exists());

    // A file its owner made read-only (root may write it all the same).
    if (::geteuid() != 0) {
        const QString readOnly = tmp.filePath("ro.dck");
        writeBytes(readOnly, "kept");
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
        error.clear();
        EXPECT_FALSE(kvl::saveFileAtomically(readOnly, "new", &error));
        EXPECT_EQ(error, QString("Permission denied"));
        EXPECT_EQ(fileBytes(readOnly), QByteArray("kept"));
    }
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
        // The injected fault fails that one step with the disk-full error. The old content must
        // survive, no temporary may remain, and the very next save must succeed because the fault
        // is spent.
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
    // The second argument lets one save pass first. So "first" succeeds, "second" fails at its
    // flush, and "third" succeeds. The listing shows that the failed save left no file behind.
    kvl::injectSaveFault(kvl::SaveStep::Flush, 1);
    EXPECT_TRUE(kvl::saveFileAtomically(tmp.filePath("first"), "1"));
    EXPECT_FALSE(kvl::saveFileAtomically(tmp.filePath("second"), "2"));
    EXPECT_TRUE(kvl::saveFileAtomically(tmp.filePath("third"), "3"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"first", "third"}));
}

}  // namespace
