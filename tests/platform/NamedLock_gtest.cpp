/*
 * Tests a lock held by name: a second holder fails until the first releases it or is destroyed,
 * and each name maps to one file in XDG_RUNTIME_DIR. Without that variable, locks go to a
 * directory of the user's own under TMPDIR, never to one that another user planted. The fixtures
 * point these variables at fresh temporary directories and restore them afterwards, and loading a
 * library by absolute path is tested as well.
 */
#include "platform/DynamicLibrary.h"
#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        // The old value is kept so that TearDown can put it back; every lock in these tests then
        // lies in the temporary directory.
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
    // The second holder is in the same process, so the lock must exclude holders within one
    // process, not only across processes.
    ASSERT_TRUE(first.tryAcquire("KVLApp"));
    EXPECT_FALSE(second.tryAcquire("KVLApp"));
    EXPECT_FALSE(second.isHeld());
    // Instance numbers: the next name is free.
    EXPECT_TRUE(second.tryAcquire("KVLApp(2)"));
    second.release();

    // Releasing frees the name at once for another holder.
    first.release();
    EXPECT_TRUE(second.tryAcquire("KVLApp"));
    {
        // A holder that failed to acquire frees nothing when destroyed, so second keeps the name.
        kvl::NamedLock third;
        EXPECT_FALSE(third.tryAcquire("KVLApp"));
    }
    // Moving carries the hold: the new object holds the name, and first still cannot take it.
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
    // Names that look like paths, or that hold spaces and percent signs, must each give a file
    // directly in the runtime directory, with no "/" in its file name and a different file for
    // each name, and a lock that can be taken.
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

// Without a runtime directory the locks lie in a directory of the user's own
// in the temporary directory, which another user cannot take first.
class NamedLockWithoutRuntimeDir : public ::testing::Test {
protected:
    // Unsets XDG_RUNTIME_DIR and points TMPDIR at the temporary directory; own is the expected
    // lock directory, for example <tmp>/kvl-1000 for effective uid 1000.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        oldTmp = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        own = tmp.path() + QStringLiteral("/kvl-") + QString::number(::geteuid());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }
    // lstat reports a link itself rather than its target.
    static struct stat statOf(const QString& path)
    {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st;
    }

    QTemporaryDir tmp;
    QByteArray oldRuntime, oldTmp;
    QString own;
};

TEST_F(NamedLockWithoutRuntimeDir, LocksLieInADirectoryOfTheUsersOwn)
{
    kvl::NamedLock lock;
    ASSERT_TRUE(lock.tryAcquire("KVLApp"));
    EXPECT_EQ(QFileInfo(kvl::NamedLock::lockFilePath("KVLApp")).absolutePath(), own);
    const struct stat st = statOf(own);
    // The directory is created with owner-only access, 0700, and belongs to the effective user.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(NamedLockWithoutRuntimeDir, AnotherUsersDirectoryAndFilesNeitherRefuseNorAreTouched)
{
    // A chown to another uid needs root, so other users skip.
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another owner's files needs root";
    constexpr uid_t Other = 54321;
    // Another user's directory under our name, open to all, with eleven
    // lock files of theirs; and leftovers in the shared directory itself.
    ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0777), 0);
    // mkdir's mode is cut by the umask, so chmod sets 0777 outright.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    QStringList planted;
    for (int n = 1; n <= 11; ++n) {
        // Names KVLApp and KVLApp(2) to KVLApp(11) under the kvl-lock- prefix, each planted both
        // in own and directly in the temporary directory.
        const QString name = n == 1 ? QStringLiteral("KVLApp") : QStringLiteral("KVLApp(%1)").arg(n);
        planted << own + QStringLiteral("/kvl-lock-") + name
                << tmp.path() + QStringLiteral("/kvl-lock-") + name;
    }
    for (const QString& f : planted) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(f).constData(), Other, Other), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0600), 0);
    }
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), Other, Other), 0);

    kvl::NamedLock first, second;
    ASSERT_TRUE(first.tryAcquire("KVLApp"));
    ASSERT_TRUE(second.tryAcquire("KVLApp(2)"));
    const QString used = QFileInfo(kvl::NamedLock::lockFilePath("KVLApp")).absolutePath();
    // own belongs to another user and is open to all, so the lock goes to a different directory of
    // the effective user, with mode 0700.
    EXPECT_NE(used, own);
    EXPECT_EQ(statOf(used).st_uid, ::geteuid());
    EXPECT_EQ(statOf(used).st_mode & 0777, 0700u);
    // What the other user left stays theirs, as it was.
    EXPECT_EQ(statOf(own).st_uid, Other);
    EXPECT_EQ(statOf(own).st_mode & 0777, 0777u);
    // Each planted file keeps its owner and zero size, so nothing was written into it or taken
    // over.
    for (const QString& f : planted) {
        EXPECT_EQ(statOf(f).st_uid, Other) << f.toStdString();
        EXPECT_EQ(statOf(f).st_size, 0) << f.toStdString();
    }
    // A runtime directory that is not the user's is not followed either.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own));
    // Pointing XDG_RUNTIME_DIR at the other user's directory leaves the lock path unchanged.
    EXPECT_EQ(QFileInfo(kvl::NamedLock::lockFilePath("KVLApp")).absolutePath(), used);
}

TEST_F(NamedLockWithoutRuntimeDir, AnotherUserHoldingEveryNameNeitherRefusesNorRedirectsALock)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another owner's files needs root";
    constexpr uid_t Other = 54321;
    // The ten names, and one that looks like the directory we make, all
    // another user's.
    QStringList planted{own + QStringLiteral("-000000")};
    // k = 0 plants own itself and k = 1 to 9 plant own.1 to own.9, ten names in all; own-000000
    // was planted first.
    for (int k = 0; k < 10; ++k)
        planted << (k == 0 ? own : own + QLatin1Char('.') + QString::number(k));
    for (const QString& d : planted) {
        ASSERT_EQ(::mkdir(QFile::encodeName(d).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(d).constData(), Other, Other), 0);
    }

    kvl::NamedLock first, second, third;
    ASSERT_TRUE(first.tryAcquire("KVLApp"));
    const QString used = QFileInfo(kvl::NamedLock::lockFilePath("KVLApp")).absolutePath();
    // With all ten names taken, the lock directory is own followed by "-" and some suffix, and it
    // is none of the planted names.
    EXPECT_TRUE(used.startsWith(own + QLatin1Char('-'))) << used.toStdString();
    EXPECT_FALSE(planted.contains(used));
    EXPECT_EQ(statOf(used).st_uid, ::geteuid());
    EXPECT_EQ(statOf(used).st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISDIR(statOf(used).st_mode));
    // The user's runners meet in that one directory: a name held is held for
    // all of them.
    EXPECT_FALSE(second.tryAcquire("KVLApp"));
    // second, in the same process, was refused KVLApp above; it takes KVLApp(2), and KVLApp(3)
    // would lie in the same directory, so each lock finds that one directory again.
    EXPECT_TRUE(second.tryAcquire("KVLApp(2)"));
    EXPECT_EQ(QFileInfo(kvl::NamedLock::lockFilePath("KVLApp(3)")).absolutePath(), used);
    first.release();
    EXPECT_TRUE(third.tryAcquire("KVLApp"));
    // The planted directories keep their owner and stay empty.
    for (const QString& d : planted) {
        EXPECT_EQ(statOf(d).st_uid, Other) << d.toStdString();
        EXPECT_TRUE(QDir(d).isEmpty()) << d.toStdString();
    }
}

TEST(DynamicLibrary, LoadsByAbsolutePathOnly)
{
    kvl::DynamicLibrary lib;
    // A bare name would go through the loader's search path, so it is refused; an absolute path
    // that does not exist is refused too, and each refusal leaves an error text.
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
    // Tries the usual places for libm in order and skips the test when none of them exists.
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
    // symbol gives an untyped address, and the cast to the right function type lets the test call
    // it; cos(0.0) is exactly 1.0.
    const auto cosine = reinterpret_cast<Cos>(lib.symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    // A missing routine gives null and also sets errorString.
    EXPECT_EQ(lib.symbol("no_such_routine_here"), nullptr);
    EXPECT_FALSE(lib.errorString().isEmpty());
    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
}

}  // namespace
