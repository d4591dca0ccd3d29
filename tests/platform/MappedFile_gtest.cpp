// Big buffers and mapped files: what is read or stored through them is what
// a plain buffer would hold, on both sides of the size where pages of their
// own are taken.

#include "platform/MappedFile.h"

#include <gtest/gtest.h>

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
