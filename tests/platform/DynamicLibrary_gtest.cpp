// The engine library is loaded from the runner's directory, whatever that
// directory's name holds.

#include "platform/DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(DynamicLibrary, LoadsFromADirectoryWhoseNameHoldsABackslash)
{
    // The C math library stands in for the engine library.
    QString libm;
    for (const char* c : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                          "/lib64/libm.so.6"}) {
        if (QFileInfo::exists(QLatin1String(c))) {
            libm = QLatin1String(c);
            break;
        }
    }
    if (libm.isEmpty())
        GTEST_SKIP() << "no libm at a known place";
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("run\\dir"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("Engine"));
    ASSERT_TRUE(QFile::copy(libm, tmp.filePath("run\\dir/ZAVAVU.DLL")));
    ASSERT_TRUE(QFile::copy(libm, tmp.filePath("Engine/ZAVAVU.DLL")));
    struct Case {
        QString path;
        bool loads;
    };
    const Case cases[] = {
        {tmp.filePath("run\\dir/ZAVAVU.DLL"), true},   // "\" a plain character
        {tmp.filePath("run\\dir/zavavu.dll"), true},   // in other letters
        {tmp.filePath("ENGINE\\ZAVAVU.DLL"), true},    // the Windows separator
        {tmp.filePath("run/dir/ZAVAVU.DLL"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        kvl::DynamicLibrary lib;
        EXPECT_EQ(lib.load(c.path), c.loads) << lib.errorString().toStdString();
        EXPECT_EQ(lib.symbol("cos") != nullptr, c.loads);
    }
    // A FIFO in the library's place is refused, not waited on.
    const QString fifo = tmp.filePath("Engine/FIFO.DLL");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    kvl::DynamicLibrary lib;
    EXPECT_FALSE(lib.load(fifo));
    EXPECT_EQ(lib.errorString(), fifo + " is not a regular file.");
}

}  // namespace
