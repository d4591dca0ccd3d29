// The shell program run for real from a copy of the distribution directory,
// with every box written to the dialog log instead of shown.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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

    void Start(QProcess& process, const QString& program, const QStringList& args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVL_DIALOG_LOG"), Log());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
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

    QString UpperDir() const
    {
        QString upper = dir.path();
        for (QChar& c : upper) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = c.toUpper();
        }
        return upper;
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
                                          + UpperDir() + QStringLiteral(" directory. | OK | OK")))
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

TEST_F(ShellProcess, CommandLineFileIsFoundUpperCasedFromTheProgramDirectory)
{
    // In the FORMIK personality a deck is opened with a warning, which shows
    // that the lower-case relative name was found.
    QFile deck(dir.filePath(QStringLiteral("deck.dck")));
    ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.write("SIMULATION 0 1 1\r\n");
    deck.close();
    QProcess process;
    Start(process, QStringLiteral("FORMIK.EXE"), {QStringLiteral("deck.dck")});
    const QStringList lines = WaitForLines(process, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), QStringLiteral("Error | DECK.DCK is not a FORMIK file. | OK | OK"));
}

}  // namespace
