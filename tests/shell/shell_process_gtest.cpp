// The shell program run for real from a copy of the distribution directory,
// with every box written to the dialog log instead of shown.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/TestFiles.h"

namespace {

class ShellProcess : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(kvltest::CopyDistribution(dir.path()));
    }

    QString Log() const { return dir.filePath(QStringLiteral("dialog.log")); }

    QStringList LogLines() const
    {
        QFile file(Log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void Start(QProcess& process, const QString& program, const QStringList& args = {},
               const QString& workDir = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVL_DIALOG_LOG"), Log());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir.isEmpty() ? dir.path() : workDir);
        process.start(dir.filePath(program), args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Waits until the log holds count lines, then ends the program.
    QStringList WaitForLines(QProcess& process, int count)
    {
        QDeadlineTimer deadline(30000);
        while (LogLines().size() < count && !deadline.hasExpired()
               && process.state() == QProcess::Running)
            QThread::msleep(20);
        const QStringList lines = LogLines();
        process.kill();
        process.waitForFinished(10000);
        return lines;
    }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(ShellProcess, MissingSettingsFileIsReportedAndTheProgramEnds)
{
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("KVLSHELL.DFT"))));
    for (const char* program : {"KVLSHELL.EXE", "FORMIK.EXE"}) {
        QFile::remove(Log());
        QProcess process;
        Start(process, QLatin1String(program));
        ASSERT_TRUE(process.waitForFinished(30000)) << program;
        EXPECT_EQ(process.exitCode(), 1) << program;
        EXPECT_EQ(LogLines(), QStringList(QStringLiteral("Error | Please copy the KVLSHELL.DFT "
                                                         "file into the ")
                                          + dir.path() + QStringLiteral(" directory. | OK | OK")))
            << program;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KVLSHELL.FNL"))));
    }
}

TEST_F(ShellProcess, FormikStartsWithTheAboutBoxThenTheOpenDialog)
{
    QProcess process;
    Start(process, QStringLiteral("FORMIK.EXE"));
    const QStringList lines = WaitForLines(process, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("About KVLSHELL | "))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("| *.KVD |"))) << lines.at(1).toStdString();
}

// In the FORMIK personality a deck is opened with a warning naming it, which
// shows which file the command line found and under what name it is kept.
TEST_F(ShellProcess, CommandLineFileCountsFromTheStartDirectoryThenTheProgramDirectory)
{
    Write(QStringLiteral("deck.dck"), "SIMULATION 0 1 1\r\n");
    Write(QStringLiteral("my.work/Run.Dck"), "SIMULATION 0 1 1\r\n");
    Write(QStringLiteral("my.work/deck.dck"), "SIMULATION 0 1 1\r\n");
    struct Case {
        const char* argument;
        const char* workDir;   // relative to the program directory
        const char* opened;    // relative to the program directory
    } cases[] = {
        {"DECK.DCK", "", "deck.dck"},
        // from the directory the program was started in, in its real letters
        {"RUN.DCK", "my.work", "my.work/Run.Dck"},
        {"deck.dck", "my.work", "my.work/deck.dck"},
        {"../MY.WORK/run.dck", "my.work", "my.work/Run.Dck"},
        // not there: from the program directory
        {"ERR.TXT", "my.work", "err.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        QFile::remove(Log());
        QProcess process;
        Start(process, QStringLiteral("FORMIK.EXE"), {QLatin1String(c.argument)},
              dir.filePath(QLatin1String(c.workDir)));
        const QStringList lines = WaitForLines(process, 2);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.at(1).toStdString(),
                  ("Error | " + dir.filePath(QLatin1String(c.opened))
                   + " is not a FORMIK file. | OK | OK")
                      .toStdString());
    }
}

// The command line is bytes: a name that is not UTF-8 still names its file
// (found, it gets FORMIK's warning; lost, the open dialog would come instead).
TEST_F(ShellProcess, CommandLineNamesThatAreNotUtf8FindTheirFile)
{
    const QByteArray name = QFile::encodeName(dir.path()) + "/bad\xff.dck";
    {
        QFile file;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("SIMULATION 0 1 1\r\n");
    }
    // QProcess passes its arguments through UTF-8: the raw bytes go by a
    // shell of the test's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVL_DIALOG_LOG"), Log());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KVL_TEST_ARG"), QString::fromLatin1(name.toHex()));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" \"$(printf '%s' \"$KVL_TEST_ARG\" | xxd -r -p)\""),
                   dir.filePath(QStringLiteral("FORMIK.EXE"))});
    ASSERT_TRUE(process.waitForStarted(10000));
    const QStringList lines = WaitForLines(process, 2);
    // Qt cannot remove a name it cannot decode: the test does.
    ::unlink(name.constData());
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" is not a FORMIK file. | OK | OK")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
