// The hostile pictures on every road of the real programs, run from a copy
// of the distribution directory under an address-space limit of 2 GB: a
// deck with the picture beside it, the picture itself named to the shell,
// a form's picture and a link button's bitmap in FORMIK. Each is refused
// with one message within the bound, and the program lives on.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/PictureFiles.h"

namespace {

using kvltest::Hostile;

class PictureProcess : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(kvltest::CopyDistribution(dir.path()));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QStringList LogLines() const
    {
        const QByteArray log = kvltest::ReadFile(Path(QStringLiteral("dialog.log")));
        return QString::fromLatin1(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The processor time the program has taken, in milliseconds (-1 once
    // it has ended): what showing or refusing a picture costs it, whatever
    // else a busy machine runs beside the test.
    static int64_t CpuMilliseconds(qint64 pid)
    {
        const QByteArray stat =
            kvltest::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // After the program's name in parentheses: its state, then eleven
        // fields up to the user and system times in clock ticks.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
    }

    // Runs program with the file under the limit, and checks that the
    // message naming the picture comes within three seconds of processor
    // time after the About box at start-up, with the program still running
    // a while after it.
    void Expect(const char* program, const QString& file, const QString& picture)
    {
        QFile::remove(Path(QStringLiteral("dialog.log")));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVL_DIALOG_LOG"), Path(QStringLiteral("dialog.log")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.setChildProcessModifier([] {
            const rlimit limit {rlim_t(2048) << 20, rlim_t(2048) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        process.start(Path(QString::fromLatin1(program)), {Path(file)});
        ASSERT_TRUE(process.waitForStarted(10000));
        QDeadlineTimer deadline(20000);
        while (LogLines().isEmpty() && !deadline.hasExpired()
               && process.state() == QProcess::Running)
            QThread::msleep(10);
        const int64_t atStart = CpuMilliseconds(process.processId());
        while (LogLines().size() < 2 && !deadline.hasExpired()
               && process.state() == QProcess::Running)
            QThread::msleep(10);
        const int64_t elapsed = CpuMilliseconds(process.processId()) - atStart;
        QThread::msleep(300);
        const bool alive = process.state() == QProcess::Running;
        const QStringList lines = LogLines();
        process.kill();
        process.waitForFinished(10000);
        ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("About ")));
        EXPECT_EQ(lines[1].toStdString(),
                  ("Error | The picture " + picture + " is too large to be shown. | OK | OK")
                      .toStdString());
        EXPECT_LT(elapsed, 3000);
        EXPECT_TRUE(alive);
    }
};

TEST_F(PictureProcess, HostilePicturesOnEveryRoad)
{
    // Each road writes what names the picture and gives the file to run
    // the program with; the message names the picture as the shell finds
    // it beside a deck or by name, and as the form names it.
    const auto form = [this](const QString& name, const QByteArray& lines) {
        EXPECT_TRUE(kvltest::WriteFile(Path(name), lines));
        return name;
    };
    const struct {
        const char* name;
        const char* program;
        std::function<QString(const QString&)> file;
        bool named;
    } roads[] = {
        {"deck with the picture beside it", "KVLSHELL.EXE",
         [&](const QString& picture) {
             return form(picture.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".DCK"),
                         "* deck\r\n");
         },
         true},
        {"picture opened by name", "KVLSHELL.EXE", [](const QString& picture) { return picture; },
         true},
        {"form picture", "FORMIK.EXE",
         [&](const QString& picture) {
             return form(QStringLiteral("PIC.KVD"), "*|<PICTURE>" + picture.toLatin1()
                                                        + "\r\nX = 1\r\n*|X|m|ft|0|1|0|10|0\r\n");
         },
         false},
        {"link button bitmap", "FORMIK.EXE",
         [&](const QString& picture) {
             return form(QStringLiteral("LINK.KVD"),
                         "X = 1\r\n*|X|m|ft|0|1|0|10|0|APPLINK\\" + picture.toLatin1() + "|go\r\n");
         },
         false},
    };
    const QList<QPair<Hostile, const char*>> kinds = {
        {Hostile::SparseBitmap, "sparse bitmap of 2.7 GB"},
        {Hostile::FatPen, "fat-pen rectangles"},
        {Hostile::LargePicture, "60-byte large picture"},
    };
    for (const auto& road : roads) {
        for (const auto& [kind, name] : kinds) {
            SCOPED_TRACE(std::string(road.name) + ", " + name);
            const QString picture = kvltest::HostileFileName(kind);
            ASSERT_TRUE(kvltest::WriteHostile(kind, Path(picture)));
            Expect(road.program, road.file(picture), road.named ? Path(picture) : picture);
        }
    }
}

}  // namespace
