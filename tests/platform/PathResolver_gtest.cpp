/*
 * Tests how Windows-style names are found on a case-sensitive disk. Each component is matched
 * regardless of case, preferring an exact match, and "\" splits components only where no name on
 * disk holds it. Components not found are kept as asked, names for writing keep their last
 * component as given, and file-name bytes that are not UTF-8 survive decoding and encoding. The
 * fixture builds a small tree under a temporary directory, and the tests read it through the
 * resolver and its helper questions.
 */
#include "platform/PathResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // both.txt and BOTH.txt differ only in case, for checking that an exact match wins.
        touch("Decks/both.txt");
        touch("Decks/BOTH.txt");
    }
    void touch(const QString& rel)
    {
        // Opening for writing creates the file empty; it closes when f leaves scope.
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
    // Traced: for /DECKS/SUB.DIR/NEW.LST, DECKS matches Decks and SUB.DIR matches Sub.Dir, but
    // NEW.LST matches nothing and is kept as asked; once a component is missing, as NoDir is,
    // every later one is kept too.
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
    // A relative name is resolved against the working directory and comes back relative.
    EXPECT_EQ(kvl::resolvePath("DECKS\\sub.dir\\MODEL.DCK"), QString("Decks/Sub.Dir/Model.dck"));
    EXPECT_TRUE(kvl::isFile("decks/kvlshell.dft"));
    QDir::setCurrent(old);
}

TEST_F(PathResolverTest, QuestionsGoThroughTheResolver)
{
    // These questions resolve the name first, so they answer for the file in its on-disk letters.
    EXPECT_TRUE(kvl::pathExists(root + "/DECKS/SUB.DIR/MODEL.DCK"));
    EXPECT_TRUE(kvl::isFile(root + "/DECKS/SUB.DIR/MODEL.DCK"));
    EXPECT_FALSE(kvl::isDirectory(root + "/DECKS/SUB.DIR/MODEL.DCK"));
    EXPECT_TRUE(kvl::isDirectory(root + "/decks/sub.dir"));
    EXPECT_FALSE(kvl::pathExists(root + "/decks/missing.dck"));
}

}  // namespace

namespace {

QByteArray native(const QString& path)
{
    return kvl::encodeFileName(path);
}

// Creates the file from raw bytes with open, with no QString step, so a name that is not UTF-8
// reaches the disk unchanged.
void touchNative(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ::close(fd);
}

TEST_F(PathResolverTest, ABackslashInANameOnDiskIsAPlainCharacter)
{
    // touch passes the backslash through as a character, making one file named a\b.dck.
    touch("Decks/a\\b.dck");
    touch("Decks/Sub.Dir/x.dck");
    struct Case {
        const char* asked;
        const char* expected;
    };
    // For Sub.Dir\x.dck, Decks holds no entry of that name in any letters, so the backslash is
    // taken as a separator.
    const Case cases[] = {
        {"/Decks/a\\b.dck", "/Decks/a\\b.dck"},          // exists as written
        {"/decks/A\\B.DCK", "/Decks/a\\b.dck"},          // in other letters
        {"/Decks/Sub.Dir\\x.dck", "/Decks/Sub.Dir/x.dck"},  // no such name: a separator
        {"\\DECKS\\SUB.DIR\\X.DCK", "/Decks/Sub.Dir/x.dck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(kvl::resolvePath(root + c.asked), root + c.expected);
    }
    EXPECT_TRUE(kvl::isFile(root + "/Decks/a\\b.dck"));
    // commandLineFile finds a name relative to the directory given second, with the same rule for
    // backslashes.
    EXPECT_EQ(kvl::commandLineFile("a\\b.dck", root + "/Decks", root), root + "/Decks/a\\b.dck");
    EXPECT_EQ(kvl::commandLineFile("sub.dir\\X.DCK", root + "/Decks", root),
              root + "/Decks/Sub.Dir/x.dck");
}

TEST_F(PathResolverTest, ANameForWritingKeepsItsLastComponentAsGiven)
{
    touch("Decks/A.DCK");
    struct Case {
        const char* asked;
        const char* expected;
    };
    // Only directories are matched in other letters; the last component keeps the asked letters,
    // so a.dck names a new file beside A.DCK.
    const Case cases[] = {
        {"/Decks/a.dck", "/Decks/a.dck"},              // never A.DCK
        {"/Decks/A.DCK", "/Decks/A.DCK"},
        {"/DECKS/SUB.DIR/model.DCK", "/Decks/Sub.Dir/model.DCK"},  // directory resolved
        {"/decks/both.TXT", "/Decks/both.TXT"},
        {"/Decks/new\\name.dck", "/Decks/new\\name.dck"},  // its directory exists
        {"/NoDir\\x.dck", "/NoDir\\x.dck"},
        {"/decks/NoDir/X.TXT", "/Decks/NoDir/X.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(kvl::resolveForWriting(root + c.asked), root + c.expected);
    }
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + "/Decks"));
    EXPECT_EQ(kvl::resolveForWriting("a.dck"), QString("a.dck"));
    EXPECT_EQ(kvl::resolveForWriting("SUB.DIR/m.dck"), QString("Sub.Dir/m.dck"));
    // A name formed with "\" on the Windows platform.
    EXPECT_EQ(kvl::resolveForWriting("SUB.DIR\\NEW.LST"), QString("Sub.Dir/NEW.LST"));
    // As with SUB.DIR\NEW.LST, a backslash splits only after an existing directory; new names
    // none, so new\x.lst stays one name.
    EXPECT_EQ(kvl::resolveForWriting("new\\x.lst"), QString("new\\x.lst"));
    QDir::setCurrent(old);
}

// decodeFileName and encodeFileName must give back any byte string; valid UTF-8 decodes as Qt
// does, while for the other names Qt's own round trip is expected to change the bytes.
TEST(FileNames, BytesThatAreNotUtf8SurviveTheRoundTrip)
{
    struct Case {
        QByteArray bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain.dck", true},
        {"\xce\x94\xce\xad\xce\xbb\xcf\x84\xce\xb1.dck", true},  // Greek
        {"caf\xc3\xa9", true},
        {"\xf0\x9f\x98\x80.txt", true},                          // beyond the BMP
        {"caf\xe9.dck", false},                                  // Latin-1 on disk
        {"\xff\xfe", false},
        {"\xc3", false},                                         // cut sequence
        {"\xc0\xaf", false},                                     // overlong "/"
        {"\xed\xb3\xa9", false},                                 // an encoded surrogate
        {"a\xe9\xc3\xa9z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString name = kvl::decodeFileName(c.bytes);
        EXPECT_EQ(kvl::encodeFileName(name), c.bytes);
        if (c.utf8) {
            // Valid names are exactly what Qt makes of them.
            EXPECT_EQ(name, QFile::decodeName(c.bytes));
        } else {
            EXPECT_NE(QFile::encodeName(QFile::decodeName(c.bytes)), c.bytes);
        }
    }
}

TEST_F(PathResolverTest, ANameThatIsNotUtf8IsFoundAndListed)
{
    // The file is made through raw bytes because its name is not UTF-8.
    const QByteArray dir = native(root + "/Decks");
    touchNative(dir + "/caf\xe9.DCK");
    const QString name = kvl::decodeFileName("caf\xe9.DCK");
    EXPECT_TRUE(kvl::directoryEntries(root + "/Decks").contains(name));
    EXPECT_TRUE(kvl::isFile(root + "/Decks/" + name));
    // Found in other letters too, and written exactly.
    EXPECT_EQ(kvl::resolvePath(root + "/decks/" + kvl::decodeFileName("CAF\xe9.dck")),
              root + "/Decks/" + name);
    EXPECT_EQ(kvl::commandLineFile(name, root + "/Decks", root), root + "/Decks/" + name);

    // A working directory of such a name, and relative names within it.
    const QString sub = kvl::decodeFileName(native(root + "/Decks") + "/d\xe9p\xf4t");
    // sub is built from encoded bytes and then decoded, so its own name holds bytes that are not
    // UTF-8 too.
    ASSERT_EQ(::mkdir(native(sub).constData(), 0755), 0);
    touchNative(native(sub) + "/X.DCK");
    const QString old = kvl::currentDirectory();
    ASSERT_TRUE(kvl::changeDirectory(sub));
    EXPECT_EQ(kvl::currentDirectory(), sub);
    EXPECT_TRUE(kvl::isFile("x.dck"));
    EXPECT_EQ(kvl::commandLineFile("x.dck", kvl::currentDirectory(), root), sub + "/X.DCK");
    ASSERT_TRUE(kvl::changeDirectory(old));
    // A failed change of directory leaves the working directory as it was.
    EXPECT_FALSE(kvl::changeDirectory(root + "/none"));
    EXPECT_EQ(kvl::currentDirectory(), old);
}

}  // namespace
