/*
 * Checks the process helpers. kvl::splitCommandLine turns one command string into an argument
 * list. kvl::startProgram starts a program and returns at once with a start code, and
 * kvl::startAndWait starts one, waits, and reports both the start code and the exit code. Each
 * failing start is tried through both starters, so the two must give the same code for the same
 * cause. One test passes splitCommandLine's output straight to startAndWait, so quoting and
 * argument passing are checked together.
 */
#include "platform/Process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(Process, SplitCommandLineByTheQuotingRules)
{
    struct Case {
        const char* text;
        QStringList args;
    };
    // Backslashes count only before a quote. In the text a\\"b c" the two backslashes become one
    // and the quote still opens a quoted part, giving a\b c. In a\\\"b the third backslash makes
    // the quote literal, giving a\"b. Backslashes before anything else are kept as they stand.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a   b  ", {"prog", "a", "b"}},
        {"\"C:/Program Files/x.exe\" \"a b\"", {"C:/Program Files/x.exe", "a b"}},
        {"a\"b c\"d e", {"ab cd", "e"}},                 // quotes inside an argument
        {"\"\"", {""}},                                  // an empty argument
        {"a \"\" b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},          // "" inside quotes
        {"a\\\"b", {"a\"b"}},                            // \" is a quote
        {"a\\\\\"b c\"", {"a\\b c"}},                    // \\" : backslash, quote acts
        {"a\\\\\\\"b", {"a\\\"b"}},                      // \\\" : backslash and quote
        {"C:\\dir\\file.dck /N", {"C:\\dir\\file.dck", "/N"}},  // lone backslashes stay
        {"\"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}},       // trailing \\ before the quote
        {"\"unclosed arg", {"unclosed arg"}},
        {"x.exe \"deck.dck\" /N", {"x.exe", "deck.dck", "/N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kvl::splitCommandLine(c.text), c.args);
    }
}

TEST(Process, FailedStartsGiveTheErrorNumbers)
{
    QTemporaryDir tmp;
    const QString plain = tmp.filePath("notes.txt");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
    }
    struct Case {
        QString program;
        QString workDir;
        int expected;
    };
    // A missing file in an existing folder gives StartFileNotFound, while a missing folder gives
    // StartPathNotFound. A bare name found nowhere and an empty name also give StartFileNotFound.
    // A missing work directory gives StartPathNotFound even though /bin/true exists.
    const Case cases[] = {
        {tmp.filePath("missing.exe"), QString(), kvl::StartFileNotFound},
        {tmp.filePath("nodir/missing.exe"), QString(), kvl::StartPathNotFound},
        {"kvl-no-such-program-anywhere", QString(), kvl::StartFileNotFound},
        {plain, QString(), kvl::StartAccessDenied},        // not executable
        {tmp.path(), QString(), kvl::StartAccessDenied},   // a directory
        {"/bin/true", tmp.filePath("nodir"), kvl::StartPathNotFound},
        {"", QString(), kvl::StartFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(kvl::startProgram(c.program, {}, c.workDir), c.expected);
        EXPECT_EQ(kvl::startAndWait(c.program, {}, c.workDir).startResult, c.expected);
    }
}

TEST(Process, StartAndWaitGivesTheExitCode)
{
    const kvl::WaitResult r = kvl::startAndWait("/bin/sh", {"-c", "exit 3"});
    EXPECT_TRUE(kvl::startSucceeded(r.startResult));
    EXPECT_EQ(r.exitCode, 3);
}

TEST(Process, ArgumentsReachTheProgramUnchangedInItsDirectory)
{
    QTemporaryDir tmp;
    // Blanks, quotes and shell characters arrive as plain text: no shell reads them.
    const QString command = "/bin/sh -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" > out.txt\" "
                            "\"a b\" \"$(x);*\"";
    const QStringList args = kvl::splitCommandLine(command);
    ASSERT_EQ(args.size(), 5);
    const kvl::WaitResult r = kvl::startAndWait(args[0], args.mid(1), tmp.path());
    ASSERT_EQ(r.exitCode, 0);
    QFile out(tmp.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("a b|$(x);*|"));
}

TEST(Process, StartProgramRunsInTheWorkDirectory)
{
    QTemporaryDir tmp;
    const int r = kvl::startProgram("/bin/sh", {"-c", "echo started > flag.txt"}, tmp.path());
    EXPECT_TRUE(kvl::startSucceeded(r));
    // The program runs on its own; give it up to five seconds to leave its mark.
    for (int i = 0; i < 500 && !QFile::exists(tmp.filePath("flag.txt")); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(tmp.filePath("flag.txt")));
}

}  // namespace
