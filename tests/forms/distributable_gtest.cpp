/*
 * Tests the library side of building a distributable, without any dialog. They cover how each form
 * line is rewritten to name its files by bare name while reporting the full paths it named, how
 * the dialog's entries become lines and are parsed back, how a form is copied together with every
 * file it names, and where support files are taken from. The copy tests work between temporary
 * source and target directories. The support-file test first sets the global program and engine
 * directories that the lookup reads.
 */
#include "forms/logic/Distributable.h"

#include "platform/FileKind.h"
#include "shell/logic/Globals.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Distributable, LinesNameTheirFilesByBareName)
{
    // A picture name comes back upper-cased with its path cut off, so C:\pics\house.bmp becomes
    // HOUSE.BMP. Material, link and assigned names keep their case. Quotes are dropped on material
    // paths but kept on an ASSIGN name with spaces. A quoted picture text names no file, and
    // ASSIGNMENT is not taken for ASSIGN.
    struct Case {
        const char* line;
        const char* result;
        // These are the paths the call appended, joined with '|' in the order the line names them.
        // Empty means no file was named.
        const char* named;
    } cases[] = {
        {"*|<PICTURE> C:\\pics\\house.bmp RIGHT", "*|<PICTURE> HOUSE.BMP  RIGHT",
         "C:\\pics\\house.bmp"},
        {"*|<picture> /pics/house.bmp", "*|<PICTURE> HOUSE.BMP", "/pics/house.bmp"},
        {"*|<PICTURE> \"Some text\" LEFT", "*|<PICTURE> \"Some text\" LEFT", ""},
        {"*|<Material|\"C:\\data\\list.txt\"|2|5", "*|<Material|list.txt|2|5",
         "C:\\data\\list.txt"},
        {"*|<Material|no second bar", "*|<Material|no second bar", ""},
        // Assigned files keep the line as written but for the bare name.
        {"ASSIGN c:\\out\\run.out 12 T", "ASSIGN run.out 12 T", "c:\\out\\run.out"},
        {"  assign run.lst 6", "  assign run.lst 6", "run.lst"},
        {"ASSIGN \"C:\\my dir\\my results file.dat\" 7", "ASSIGN \"my results file.dat\" 7",
         "C:\\my dir\\my results file.dat"},
        // Lines of hidden groups name their files too.
        {"*|#*|<PICTURE> C:\\pics\\house.bmp", "*|#*|<PICTURE> HOUSE.BMP",
         "C:\\pics\\house.bmp"},
        // Link pictures and link buttons with bitmaps of their own.
        {"*|<APPLINK1>C:\\x\\FORMLINK.BMP RIGHT FORMDEMO.TXT",
         "*|<APPLINK1>FORMLINK.BMP RIGHT FORMDEMO.TXT", "C:\\x\\FORMLINK.BMP"},
        {"*|T|C|F|0|1|0|250.0|2|APPLINK\\C:\\x\\Link.bmp|FORMDEMO.TXT",
         "*|T|C|F|0|1|0|250.0|2|APPLINK\\Link.bmp|FORMDEMO.TXT", "C:\\x\\Link.bmp"},
        {"*|<M|/d/m.lis|1|2|3|APPLINK\\/b/l.bmp|X", "*|<M|m.lis|1|2|3|APPLINK\\l.bmp|X",
         "/d/m.lis|/b/l.bmp"},
        {"ASSIGNMENT 1", "ASSIGNMENT 1", ""},
        {"SIMULATION 0 1 1", "SIMULATION 0 1 1", ""},
    };
    for (const Case& c : cases) {
        // named is fresh for each case, so each comparison sees only that line's names. The last
        // link case shows that one line can name two files.
        QStringList named;
        EXPECT_EQ(kvl::DistributableLine(c.line, named), QByteArray(c.result)) << c.line;
        EXPECT_EQ(named.join(QLatin1Char('|')), QLatin1String(c.named)) << c.line;
    }
}

TEST(Distributable, SettingsFileOfTheDialogRoundTrips)
{
    // The first file entry has leading spaces, and the second entry is empty.
    kvl::TDistributableEntries entries{QStringLiteral("Houses"), QStringLiteral("Me"),
                                       QStringLiteral("/d/out"),
                                       {QStringLiteral("  /f/a.kvd"), QString()}};
    // The lines are the three fields, a 0, the file count 2, and then each file. The leading
    // spaces of "  /f/a.kvd" are dropped, and the empty entry stays as an empty line.
    const QList<QByteArray> lines = kvl::RirozivoLines(entries);
    EXPECT_EQ(lines, (QList<QByteArray>{"Houses", "Me", "/d/out", "0", "2", "/f/a.kvd", ""}));
    kvl::TDistributableEntries back;
    ASSERT_TRUE(kvl::ParseRirozivo(lines, back));
    EXPECT_EQ(back.Files, QStringList({"/f/a.kvd", ""}));
    // A count that is not a number, here "x", makes parsing fail.
    EXPECT_FALSE(kvl::ParseRirozivo({"a", "b", "c", "0", "x"}, back));
}

TEST(Distributable, FormsAreCopiedWithTheFilesTheyName)
{
    QTemporaryDir source;
    QTemporaryDir target;
    const auto S = [&](const char* name) { return source.filePath(QLatin1String(name)); };
    ASSERT_TRUE(kvltest::WriteFile(S("pics/house.bmp"), "BM"));
    ASSERT_TRUE(kvltest::WriteFile(S("data/list.txt"), "1 steel\r\n"));
    // The form names its picture by absolute path and its material file by quoted absolute path.
    // It also assigns gone.out, which does not exist.
    ASSERT_TRUE(kvltest::WriteFile(
        S("forms/house.kvd"),
        "*FORMIK\r\n*|<PICTURE> " + S("pics/house.bmp").toLatin1() + " RIGHT\r\n"
        "*|<M|\"" + S("data/list.txt").toLatin1() + "\"|2\r\nASSIGN gone.out 12\r\n"));
    // The destination is passed with a trailing separator.
    const QString dir = target.path() + QLatin1Char('/');
    kvl::CopyFormFileToDistributable(S("forms/house.kvd"), dir);
    // gone.out stays on its ASSIGN line even though the file is absent.
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("house.kvd")),
              QByteArray("*FORMIK\r\n*|<PICTURE> HOUSE.BMP  RIGHT\r\n*|<M|list.txt|2\r\n"
                         "ASSIGN gone.out 12\r\n"));
    // The copy keeps its on-disk lower-case name even though the rewritten picture line says
    // HOUSE.BMP.
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("house.bmp")), QByteArray("BM"));
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("list.txt")), QByteArray("1 steel\r\n"));

    // A form that lies in the destination is left as it was.
    const QByteArray inside = "*|<PICTURE> " + S("pics/house.bmp").toLatin1() + "\r\n";
    ASSERT_TRUE(kvltest::WriteFile(dir + QStringLiteral("own.kvd"), inside));
    // The form's own path lies in the destination, so its absolute picture path is not rewritten.
    kvl::CopyFormFileToDistributable(dir + QStringLiteral("own.kvd"), dir);
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("own.kvd")), inside);
    // A missing form is ignored.
    kvl::CopyFormFileToDistributable(S("none.kvd"), dir);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("none.kvd")));
}

TEST(Distributable, CopiesGetExactlyTheirNamesAndReplaceOnlyRegularFiles)
{
    // The destination holds a form of another spelling and a FIFO where a
    // list file is copied: the copy is made under its own name beside the
    // other spelling, and the FIFO is neither replaced nor waited on.
    QTemporaryDir source;
    QTemporaryDir target;
    const auto S = [&](const char* name) { return source.filePath(QLatin1String(name)); };
    const QString dir = target.path() + QLatin1Char('/');
    ASSERT_TRUE(kvltest::WriteFile(S("data/list.txt"), "1 steel\r\n"));
    ASSERT_TRUE(kvltest::WriteFile(
        S("house.kvd"), "*FORMIK\r\n*|<M|" + S("data/list.txt").toLatin1() + "|2\r\n"));
    // This name differs from house.kvd only in case, so the copy must go beside it instead of over
    // it.
    ASSERT_TRUE(kvltest::WriteFile(dir + QStringLiteral("HOUSE.KVD"), "other\r\n"));
    // A FIFO with no reader would block any copy that opened it for writing, so this test would
    // hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("list.txt")).constData(), 0600), 0);
    kvl::CopyFormFileToDistributable(S("house.kvd"), dir);
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("house.kvd")),
              QByteArray("*FORMIK\r\n*|<M|list.txt|2\r\n"));
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("HOUSE.KVD")), QByteArray("other\r\n"));
    // list.txt is still the FIFO, because FileKind::Other means it is not a regular file.
    EXPECT_EQ(kvl::fileKind(dir + QStringLiteral("list.txt")), kvl::FileKind::Other);
}

TEST(Distributable, SupportFilesFromTheProgramOrTheEngineDirectory)
{
    QTemporaryDir program;
    QTemporaryDir engine;
    QTemporaryDir target;
    // SupportFiles and CopySupportFile read these globals, so they are set before the lookup.
    kvl::ProgramDir = program.path();
    kvl::DirectorySettings.Directories[0] = engine.path();
    ASSERT_TRUE(kvltest::WriteFile(program.filePath(QStringLiteral("FORMIK.EXE")), "shell"));
    const QFileDevice::Permissions program755 =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(program.filePath(QStringLiteral("FORMIK.EXE")), program755));
    ASSERT_TRUE(kvltest::WriteFile(engine.filePath(QStringLiteral("ZAVAVU.DLL")), "engine"));
    ASSERT_TRUE(kvltest::WriteFile(program.filePath(QStringLiteral("err.txt")), "program"));
    ASSERT_TRUE(kvltest::WriteFile(engine.filePath(QStringLiteral("err.txt")), "engine"));
    const QString dir = target.path() + QLatin1Char('/');
    // err.txt exists in both directories and the program's copy arrives, so the program directory
    // is searched first. ZAVAVU.DLL exists only in the engine directory and is still found.
    for (const QString& file : kvl::SupportFiles())
        kvl::CopySupportFile(file, dir);
    // A name with a leading space and backslash still resolves to FORMIK.EXE in the program
    // directory.
    kvl::CopySupportFile(QStringLiteral(" \\FORMIK.EXE"), dir);
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("FORMIK.EXE")), QByteArray("shell"));
    // The program copied stays a program.
    EXPECT_EQ(QFile::permissions(dir + QStringLiteral("FORMIK.EXE")) & 0x7077, program755);
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("ZAVAVU.DLL")), QByteArray("engine"));
    EXPECT_EQ(kvltest::ReadFile(dir + QStringLiteral("err.txt")), QByteArray("program"));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("KORVAL.exe")));
}

}  // namespace
