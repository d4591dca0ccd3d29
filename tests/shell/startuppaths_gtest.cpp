/*
 * Checks StartupPathsFrom. formikMode holds only when the file's base name is FORMIK, in any
 * letter case, with an extension after a dot. programDir is the directory part in its own letters,
 * with no trailing separator, so a program at the root gives an empty string. A separate test
 * shows that exePath, unlike programDir, is upper-cased, and that the backslashes in that input
 * become slashes.
 */
#include "shell/logic/StartupPaths.h"
#include "tests/support/TestNames.h"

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
    // Compared as Latin-1 bytes, the same encoding the table's paths were read with, so the
    // accented bytes of a directory must come back unchanged.
    EXPECT_EQ(paths.programDir.toLatin1().toStdString(), c.programDir) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupPathsTest,
    ::testing::Values(PathCase{"/opt/kvl/KVLSHELL.EXE", false, "/opt/kvl"},
                      PathCase{"/opt/kvl/formik.exe", true, "/opt/kvl"},
                      PathCase{"/opt/kvl/FoRmIk.ExE", true, "/opt/kvl"},
                      PathCase{"/opt/kvl/FORMIK.X", true, "/opt/kvl"},
                      PathCase{"/opt/kvl/FORMIK2.EXE", false, "/opt/kvl"},
                      PathCase{"/opt/kvl/FORMIKS.EXE", false, "/opt/kvl"},
                      PathCase{"/opt/kvl/MYFORMIK.EXE", false, "/opt/kvl"},
                      PathCase{"/opt/kvl/FORMIK", false, "/opt/kvl"},
                      // the formik name is in the directory, not the file
                      PathCase{"/opt/formik.d/KVLSHELL.EXE", false, "/opt/formik.d"},
                      // a program in the root directory: no trailing separator
                      PathCase{"/FORMIK.EXE", true, ""},
                      // the directory keeps its own letters, accented ones too
                      PathCase{"/D\xe9p\xf4t/KVLSHELL.EXE", false, "/D\xe9p\xf4t"},
                      // a "\" in a directory's name is a plain character
                      PathCase{"/opt/a\\b/FORMIK.EXE", true, "/opt/a\\b"}),
    [](const testing::TestParamInfo<PathCase>& info) {
        // Each instantiated row is named from its path through kvltest::RowName instead of gtest's
        // default numeric index.
        return kvltest::RowName(info.param.path);
    });

TEST(StartupPaths, ExePathIsUpperCasedAndUsesSlashes)
{
    const kvl::StartupPaths paths =
        kvl::StartupPathsFrom(QStringLiteral("C:\\Kvl\\Dist\\kvlshell.exe"));
    EXPECT_EQ(paths.exePath, QStringLiteral("C:/KVL/DIST/KVLSHELL.EXE"));
    // From the same input, programDir keeps the mixed-case letters while exePath above is fully
    // upper-cased.
    EXPECT_EQ(paths.programDir, QStringLiteral("C:/Kvl/Dist"));
}

}  // namespace
