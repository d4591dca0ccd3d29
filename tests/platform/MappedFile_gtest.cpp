// Big buffers and mapped files: what is read or stored through them is what
// a plain buffer would hold, on both sides of the size where pages of their
// own are taken.

#include "platform/MappedFile.h"
#include "platform/FileRead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

using kvl::MappedFile;
using kvl::PopulatedAllocator;

TEST(PopulatedBuffers, HoldWhatIsStoredSmallAndBig)
{
    for (size_t n : {size_t(1), size_t(1000), size_t(32767), size_t(32768), size_t(1) << 20}) {
        std::vector<double, PopulatedAllocator<double>> values(n, 0.0);
        for (size_t k = 0; k < n; k += 997)
            EXPECT_EQ(values[k], 0.0) << n;
        for (size_t k = 0; k < n; ++k)
            values[k] = double(k);
        std::vector<double, PopulatedAllocator<double>> copy = values;
        values.assign(n / 2 + 1, -1.0);
        EXPECT_EQ(copy.size(), n);
        EXPECT_EQ(copy[n - 1], double(n - 1));
        EXPECT_EQ(values.back(), -1.0);
    }
}

TEST(MappedFiles, ReadTheWholeFileOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    QByteArray bytes;
    for (int k = 0; k < 100000; ++k)
        bytes += QByteArray::number(k) + "\r\n";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const MappedFile mapped(in);
    ASSERT_NE(mapped.data(), nullptr);
    EXPECT_EQ(QByteArray(mapped.data(), qsizetype(mapped.size())), bytes);

    // An empty file maps to nothing: readers fall back to reading it.
    QFile empty(dir.filePath(QStringLiteral("empty.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    const MappedFile none(empty);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.size(), size_t(0));
}

// Bytes in which every stretch stands at one place only, so that a reading
// that mixes two moments of a file shows.
QByteArray Pattern(qsizetype size)
{
    QByteArray pattern(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        pattern[i] = char(1 + i % 251);
    return pattern;
}

bool WriteStart(const QString& path, const QByteArray& pattern, qsizetype size)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(pattern.left(size)) == size;
}

TEST(MappedFiles, AFileShortenedWhileItIsReadGivesNoSignal)
{
    // A run rewrites its plot data while the shell reads it: the file is cut
    // short and written again, over and over, while it is read. A mapping of
    // the file would end the process with SIGBUS; reading never does. A
    // change is seen by the file's size and modification time, whose clock
    // ticks coarsely: a writer that cuts and rewrites the file several times
    // within one tick, as this one can on a busy machine, can go unseen and
    // give a reading of mixed bytes. Such readings are counted, not failed;
    // a refusal always names the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RUN.PLT"));
    const QByteArray pattern = Pattern(8 << 20);
    ASSERT_TRUE(WriteStart(path, pattern, pattern.size()));

    std::atomic<bool> stop{false};
    std::atomic<int> rewrites{0};
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        while (fd >= 0 && !stop) {
            if (::ftruncate(fd, 4096) != 0)
                break;
            if (::pwrite(fd, pattern.constData() + 4096, size_t(pattern.size() - 4096), 4096) < 0)
                break;
            ++rewrites;
        }
        if (fd >= 0)
            ::close(fd);
    });
    const auto isPrefix = [&pattern](const char* data, size_t size) {
        return size <= size_t(pattern.size()) && std::memcmp(data, pattern.constData(), size) == 0;
    };
    int whole = 0;
    int mixed = 0;
    for (int k = 0; k < 150 && !HasFailure(); ++k) {
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const MappedFile read(in);
        if (read.data()) {
            EXPECT_LE(read.size(), size_t(pattern.size()));
            mixed += !isPrefix(read.data(), read.size());
            whole += read.size() == size_t(pattern.size());
        }
        QByteArray bytes;
        QString error;
        if (kvl::readWholeFile(path, bytes, &error)) {
            EXPECT_LE(bytes.size(), pattern.size());
            mixed += !isPrefix(bytes.constData(), size_t(bytes.size()));
        } else {
            EXPECT_EQ(error, kvl::changedWhileReadText(path));
        }
    }
    stop = true;
    writer.join();
    EXPECT_GT(rewrites.load(), 0);
    // Once left alone the file reads whole.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const MappedFile read(in);
    ASSERT_NE(read.data(), nullptr);
    EXPECT_EQ(QByteArray(read.data(), qsizetype(read.size())), pattern);
    std::printf("%d of the reads during %d rewrites were whole, %d mixed\n", whole,
                rewrites.load(), mixed);
}

TEST(MappedFiles, AFileARunAppendsToGivesTheRowsSoFar)
{
    // Plot Setup reads the plot data of a run that is still writing it: each
    // reading gives the file as it stood at some moment, never a refusal.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RUN.PLT"));
    const QByteArray pattern = Pattern(16 << 20);
    const qsizetype start = 1 << 20;
    ASSERT_TRUE(WriteStart(path, pattern, start));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (qsizetype at = start; fd >= 0 && !stop && at < pattern.size(); at += 16384) {
            if (::write(fd, pattern.constData() + at, 16384) != 16384)
                break;
        }
        if (fd >= 0)
            ::close(fd);
    });
    qsizetype last = start;
    for (int k = 0; k < 30 && !HasFailure(); ++k) {
        QByteArray bytes;
        QString error;
        ASSERT_TRUE(kvl::readWholeFile(path, bytes, &error)) << error.toStdString();
        EXPECT_GE(bytes.size(), last);
        EXPECT_EQ(std::memcmp(bytes.constData(), pattern.constData(), size_t(bytes.size())), 0);
        last = bytes.size();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const MappedFile read(in);
        ASSERT_NE(read.data(), nullptr);
        EXPECT_EQ(std::memcmp(read.data(), pattern.constData(), read.size()), 0);
    }
    stop = true;
    writer.join();
}
