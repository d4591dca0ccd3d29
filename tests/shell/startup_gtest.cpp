/*
 * Checks StartupPathsFrom against a table of executable paths. formikMode is set only when the
 * file's base name is FORMIK, in any letter case, followed by a dot and an extension. programDir
 * is the upper-cased directory part with no trailing separator. A second test checks that
 * backslashes become slashes in exePath and programDir.
 */
#include "shell/logic/Startup.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    bool formik;
    const char* programDir;
};

class StartupPathsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(StartupPathsTest, PersonalityAndProgramDirectory)
{
    const PathCase& c = GetParam();
    const kvl::StartupPaths paths = kvl::StartupPathsFrom(QString::fromLatin1(c.path));
    EXPECT_EQ(paths.formikMode, c.formik) << c.path;
    // programDir is compared as Latin-1 bytes, matching the fromLatin1 input, so accented bytes
    // compare exactly. The path is streamed so that a failing row names itself.
    EXPECT_EQ(paths.programDir.toLatin1().toStdString(), c.programDir) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupPathsTest,
    ::testing::Values(PathCase{"/opt/kvl/KVLSHELL.EXE", false, "/OPT/KVL"},
                      PathCase{"/opt/kvl/formik.exe", true, "/OPT/KVL"},
                      PathCase{"/opt/kvl/FoRmIk.ExE", true, "/OPT/KVL"},
                      PathCase{"/opt/kvl/FORMIK.X", true, "/OPT/KVL"},
                      PathCase{"/opt/kvl/FORMIK2.EXE", false, "/OPT/KVL"},
                      PathCase{"/opt/kvl/FORMIKS.EXE", false, "/OPT/KVL"},
                      PathCase{"/opt/kvl/MYFORMIK.EXE", false, "/OPT/KVL"},
                      PathCase{"/opt/kvl/FORMIK", false, "/OPT/KVL"},
                      // the formik name is in the directory, not the file
                      PathCase{"/opt/formik.d/KVLSHELL.EXE", false, "/OPT/FORMIK.D"},
                      // a program in the root directory: no trailing separator
                      PathCase{"/FORMIK.EXE", true, ""},
                      // only a to z are upper-cased
                      PathCase{"/d\xe9p\xf4t/KVLSHELL.EXE", false, "/D\xe9P\xf4T"}));

TEST(StartupPaths, ExePathIsUpperCasedAndUsesSlashes)
{
    const kvl::StartupPaths paths =
        kvl::StartupPathsFrom(QStringLiteral("C:\\Kvl\\Dist\\kvlshell.exe"));
    EXPECT_EQ(paths.exePath, QStringLiteral("C:/KVL/DIST/KVLSHELL.EXE"));
    EXPECT_EQ(paths.programDir, QStringLiteral("C:/KVL/DIST"));
}

}  // namespace
