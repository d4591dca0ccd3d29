#include "platform/DynamicLibrary.h"
#include "platform/NamedLock.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", old); }

    QTemporaryDir runtime;
    QByteArray old;
};

TEST_F(NamedLockTest, ASecondHolderFailsUntilTheFirstLetsGo)
{
    kvl::NamedLock first;
    kvl::NamedLock second;
    ASSERT_TRUE(first.tryAcquire("KVLApp"));
    EXPECT_FALSE(second.tryAcquire("KVLApp"));
    EXPECT_FALSE(second.isHeld());
    // Instance numbers: the next name is free.
    EXPECT_TRUE(second.tryAcquire("KVLApp(2)"));
    second.release();

    first.release();
    EXPECT_TRUE(second.tryAcquire("KVLApp"));
    {
        kvl::NamedLock third;
        EXPECT_FALSE(third.tryAcquire("KVLApp"));
    }
    kvl::NamedLock moved(std::move(second));
    EXPECT_TRUE(moved.isHeld());
    EXPECT_FALSE(first.tryAcquire("KVLApp"));
}

TEST_F(NamedLockTest, DestroyingTheHolderFreesTheName)
{
    {
        kvl::NamedLock scoped;
        ASSERT_TRUE(scoped.tryAcquire("KVLApp"));
    }
    kvl::NamedLock next;
    EXPECT_TRUE(next.tryAcquire("KVLApp"));
}

TEST_F(NamedLockTest, AnyNameGivesOneSafeFileInTheRuntimeDirectory)
{
    const char* names[] = {"KVLApp(2)", "../../etc/passwd", "a/b", ".", "..", "x y%z"};
    QStringList seen;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = kvl::NamedLock::lockFilePath(name);
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
        EXPECT_FALSE(info.fileName().contains('/'));
        EXPECT_FALSE(seen.contains(path));
        seen.append(path);
        kvl::NamedLock lock;
        EXPECT_TRUE(lock.tryAcquire(name));
    }
    EXPECT_TRUE(kvl::NamedLock::lockFilePath("KVLApp(2)").endsWith("KVLApp(2)"));
}

TEST(DynamicLibrary, LoadsByAbsolutePathOnly)
{
    kvl::DynamicLibrary lib;
    EXPECT_FALSE(lib.load("libm.so.6"));   // would be searched for: refused
    EXPECT_FALSE(lib.errorString().isEmpty());
    EXPECT_FALSE(lib.isLoaded());

    EXPECT_FALSE(lib.load("/no/such/ZAVAVU.DLL"));
    EXPECT_FALSE(lib.errorString().isEmpty());
    EXPECT_EQ(lib.symbol("KORVAL"), nullptr);
}

TEST(DynamicLibrary, FindsExportedRoutines)
{
    // The C math library stands in for the engine library.
    const QString candidates[] = {"/lib/x86_64-linux-gnu/libm.so.6",
                                  "/usr/lib/x86_64-linux-gnu/libm.so.6", "/lib64/libm.so.6"};
    QString path;
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c)) {
            path = c;
            break;
        }
    }
    if (path.isEmpty())
        GTEST_SKIP() << "no libm at a known place";
    kvl::DynamicLibrary lib;
    ASSERT_TRUE(lib.load(path)) << lib.errorString().toStdString();
    using Cos = double (*)(double);
    const auto cosine = reinterpret_cast<Cos>(lib.symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(lib.symbol("no_such_routine_here"), nullptr);
    EXPECT_FALSE(lib.errorString().isEmpty());
    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
}

}  // namespace
