// The kind of a name on disk, asked without opening it: a FIFO with no
// writer must be told apart at once, not waited on.

#include "platform/FileKind.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using kvl::FileKind;

// Builds one name of each kind in a fresh directory; symbolic links are expected to take their
// target's kind, and a dangling link, a missing name and an empty path all count as Missing.
TEST(FileKinds, EachKindOfNameIsToldApartWithoutOpeningIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("A.DCK"));
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\r\n");
    file.close();
    const QString fifo = dir.filePath(QStringLiteral("F.DCK"));
    // A FIFO with no writer would block an open for reading, so the test would hang if either
    // question opened it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sub = dir.filePath(QStringLiteral("SUB.DCK"));
    ASSERT_TRUE(QDir().mkdir(sub));
    const QString toRegular = dir.filePath(QStringLiteral("link.dck"));
    const QString toFifo = dir.filePath(QStringLiteral("fifolink.dck"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.dck"));
    ASSERT_TRUE(QFile::link(regular, toRegular));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("none")), dangling));

    const struct {
        QString path;
        FileKind kind;
        bool refused;
    } cases[] = {
        {regular, FileKind::Regular, false},
        {toRegular, FileKind::Regular, false},
        {fifo, FileKind::Other, true},
        {toFifo, FileKind::Other, true},
        {sub, FileKind::Directory, true},
        {dangling, FileKind::Missing, false},
        {dir.filePath(QStringLiteral("a.dck")), FileKind::Missing, false},
        {QString(), FileKind::Missing, false},
    };
    // existsButNotRegular holds only for a name that exists and is not regular: the FIFO, the link
    // to it and the directory; every Missing case gives false.
    for (const auto& c : cases) {
        EXPECT_EQ(kvl::fileKind(c.path), c.kind) << c.path.toStdString();
        EXPECT_EQ(kvl::existsButNotRegular(c.path), c.refused) << c.path.toStdString();
    }
    // The text is the name as given, followed by the fixed sentence.
    EXPECT_EQ(kvl::notRegularFileText(QStringLiteral("F.DCK")),
              QStringLiteral("F.DCK is not a regular file."));
}
