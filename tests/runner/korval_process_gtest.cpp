// The real KORVAL.exe, run from a copy of the distribution directory in a
// temporary directory, with its boxes written to the dialog log and the
// engine's calls to the engine log.

#include "platform/NamedLock.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Failures print texts, not their UTF-16 units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString Hint = QStringLiteral("\\nCheck the listing file for more information!");

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class KorvalProcess : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "korval_process_gtest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path();
        dist_ = root_ + QStringLiteral("/dist");
        decks_ = root_ + QStringLiteral("/decks");
        runtime_ = root_ + QStringLiteral("/run");
        freshCopy();
    }
    // A fresh copy of the distribution directory, no logs, no decks.
    void freshCopy()
    {
        for (const QString& d : {dist_, decks_})
            QDir(d).removeRecursively();
        QFile::remove(root_ + QStringLiteral("/dialog.log"));
        QFile::remove(engineLogPath());
        ASSERT_TRUE(QDir().mkpath(dist_) && QDir().mkpath(decks_) && QDir().mkpath(runtime_));
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(kvltest::CopyDistribution(dist_));
        setShowStatus('Y');
        // The test process takes instance locks of its own in the same place.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_));
    }
    void TearDown() override
    {
        for (auto& p : running_) {
            p->kill();
            p->waitForFinished();
        }
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void setShowStatus(char flag)
    {
        writeFile(dist_ + QStringLiteral("/CNFGKV.KVL"),
                  QByteArray("KORVAL run configuration\r\n") + flag + " Display\r\n");
    }
    QString writeDeck(const QString& name, const QByteArray& text)
    {
        const QString path = decks_ + QLatin1Char('/') + name;
        writeFile(path, text);
        return path;
    }

    QProcess* start(const QStringList& args, const QString& engineLog,
                    const QString& program = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env.insert(QStringLiteral("KVL_DIALOG_LOG"), root_ + QStringLiteral("/dialog.log"));
        env.insert(QStringLiteral("KVL_DIALOG_ANSWERS"), root_ + QStringLiteral("/answers.txt"));
        env.insert(QStringLiteral("KVL_ENGINE_LOG"), engineLog);
        process->setWorkingDirectory(workDir_.isEmpty() ? dist_ : workDir_);
        process->setProgram(program.isEmpty() ? dist_ + QStringLiteral("/KORVAL.exe") : program);
        process->setArguments(args);
        if (envChange_)
            envChange_(env);
        process->setProcessEnvironment(env);
        if (childSetup_)
            process->setChildProcessModifier(childSetup_);
        process->start();
        EXPECT_TRUE(process->waitForStarted());
        running_.push_back(std::move(process));
        return running_.back().get();
    }

    // Runs to the end; the exit code, or -1 when it did not end in time.
    int run(const QStringList& args, const QStringList& answers = {},
            const QString& program = QString())
    {
        writeFile(root_ + QStringLiteral("/answers.txt"),
                  answers.join(QLatin1Char('\n')).toUtf8());
        QProcess* p = start(args, engineLogPath(), program);
        if (!p->waitForFinished(60000))
            return -1;
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

    QString engineLogPath() const { return root_ + QStringLiteral("/engine.log"); }
    QStringList dialogs() const { return readLines(root_ + QStringLiteral("/dialog.log")); }
    QStringList engineCalls() const { return readLines(engineLogPath()); }
    QStringList iniLines() const { return readLines(dist_ + QStringLiteral("/KORVAL.INI")); }
    // A /N run of a deck "SIMULATION start stop step" with one equation.
    QStringList stepCalls(const QStringList& calls) const
    {
        return calls.filter(QRegularExpression(QStringLiteral("^1 ")));
    }

    QTemporaryDir tmp_;
    QString root_;
    QString dist_;
    QString decks_;
    QString runtime_;
    QString workDir_;  // where the runner starts; the distribution directory when empty
    std::function<void()> childSetup_;  // run in the child before the runner starts
    std::function<void(QProcessEnvironment&)> envChange_;  // the runner's environment changed
    std::vector<std::unique_ptr<QProcess>> running_;
};

const QByteArray SmallDeck = "SIMULATION 0 3 1\r\nEQUATIONS 1\r\nQ = 2 * TIME\r\n";

TEST_F(KorvalProcess, NoQuestionRunCallsTheEngineInOrderAndWritesTheIni)
{
    const QString deck = writeDeck(QStringLiteral("Small.dck"), SmallDeck);
    ASSERT_EQ(run({deck, QStringLiteral("/N")}), 0);
    const QString inDeckDir = QStringLiteral(" 0 ") + decks_;
    // The initialising call runs where the runner was started, the rest in
    // the deck's directory.
    EXPECT_EQ(engineCalls(), (QStringList{QStringLiteral("0 0 ") + dist_, "1" + inDeckDir,
                                          "1" + inDeckDir, "1" + inDeckDir, "1" + inDeckDir,
                                          "-1" + inDeckDir}));
    EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join('\n').toStdString();
    const QStringList ini = iniLines();
    ASSERT_EQ(ini.size(), 5);
    EXPECT_EQ(ini[0], decks_);
    EXPECT_EQ(ini[1], QStringLiteral(".dck"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+ -?\\d+$")).match(ini[2]).hasMatch())
        << ini[2].toStdString();
    EXPECT_EQ(ini[3], QStringLiteral("0"));
    EXPECT_EQ(ini[4], QStringLiteral("-1 -1 -1 -1"));
    EXPECT_EQ(readLines(decks_ + QStringLiteral("/Small.PLT")),
              (QStringList{"TIME Q", "0 0", "1 2", "2 4", "3 6"}));
}

TEST_F(KorvalProcess, ADeckNamedInAnotherCaseIsFoundAndKeepsItsName)
{
    writeDeck(QStringLiteral("Small.dck"), SmallDeck);
    const QString upper = decks_ + QStringLiteral("/SMALL.DCK");
    ASSERT_EQ(run({upper, QStringLiteral("/N")}), 0);
    // The engine got the file's own name: its companions follow it.
    EXPECT_TRUE(QFile::exists(decks_ + QStringLiteral("/Small.PLT")));
    EXPECT_FALSE(QFile::exists(decks_ + QStringLiteral("/SMALL.PLT")));
    EXPECT_EQ(iniLines().value(1), QStringLiteral(".dck"));
}

// The deck's name goes to the runner as the bytes of the command line, as
// the shell starts it: a directory whose name is not UTF-8 is run in.
TEST_F(KorvalProcess, ADeckInADirectoryWhoseNameIsNotUtf8Runs)
{
    const QByteArray dirBytes = kvl::encodeFileName(decks_) + "/caf\xe9";
    ASSERT_EQ(::mkdir(dirBytes.constData(), 0700), 0);
    const QString dir = kvl::decodeFileName(dirBytes);
    std::FILE* deck = std::fopen((dirBytes + "/Small.dck").constData(), "wb");
    ASSERT_TRUE(deck);
    std::fwrite(SmallDeck, 1, std::strlen(SmallDeck), deck);
    std::fclose(deck);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", kvl::encodeFileName(runtime_));
    qputenv("KVL_DIALOG_LOG", kvl::encodeFileName(root_ + QStringLiteral("/dialog.log")));
    qputenv("KVL_ENGINE_LOG", kvl::encodeFileName(engineLogPath()));
    const kvl::WaitResult result = kvl::startAndWait(
        dist_ + QStringLiteral("/KORVAL.exe"), {dir + QStringLiteral("/Small.dck"), "/N"}, dist_);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join('\n').toStdString();
    struct stat plot;
    EXPECT_EQ(::stat((dirBytes + "/Small.PLT").constData(), &plot), 0);
}

TEST_F(KorvalProcess, ARelativeDeckCountsFromTheStartDirectoryThenTheProgramDirectory)
{
    writeDeck(QStringLiteral("Small.dck"), SmallDeck);
    writeFile(dist_ + QStringLiteral("/Beside.dck"), SmallDeck);
    workDir_ = decks_;
    ASSERT_EQ(run({QStringLiteral("SMALL.DCK"), QStringLiteral("/N")}), 0);
    EXPECT_TRUE(QFile::exists(decks_ + QStringLiteral("/Small.PLT")));
    EXPECT_EQ(iniLines().value(0), decks_);
    // Not in the start directory: the runner's own directory holds it.
    ASSERT_EQ(run({QStringLiteral("beside.dck"), QStringLiteral("/N")}), 0);
    EXPECT_TRUE(QFile::exists(dist_ + QStringLiteral("/Beside.PLT")));
    EXPECT_EQ(iniLines().value(0), dist_);
}

TEST_F(KorvalProcess, TheExampleDeckRunsAndLeavesItsFiles)
{
    QFile::copy(QStringLiteral(KVL_EXAMPLES "/EXAMPLE.DCK"),
                decks_ + QStringLiteral("/EXAMPLE.DCK"));
    // A quoted deck argument, and the question switch in small letters.
    ASSERT_EQ(run({'"' + decks_ + QStringLiteral("/EXAMPLE.DCK\""), QStringLiteral("/n")}), 0);
    EXPECT_EQ(stepCalls(engineCalls()).size(), 97);  // 0 to 48 hours by 0.5
    for (const char* f : {"EXAMPLE.LST", "EXAMPLE.PLT", "EXAMPLE.OUT", "EXAMPLE.O2"})
        EXPECT_TRUE(QFile::exists(decks_ + QLatin1Char('/') + QLatin1String(f))) << f;
    EXPECT_EQ(readLines(decks_ + QStringLiteral("/EXAMPLE.OUT")).size(), 98);
}

TEST_F(KorvalProcess, StepCountsAtTheRoundingEdges)
{
    struct Case {
        const char* simulation;
        int steps;
    } cases[] = {
        {"SIMULATION 0 10 1", 11},
        {"SIMULATION 0 10.5 1", 11},   // 10.5 rounds to 10
        {"SIMULATION 0 11.5 1", 13},   // 11.5 rounds to 12
        {"SIMULATION 0 1 0.1", 11},
    };
    for (const auto& c : cases) {
        QFile::remove(engineLogPath());
        const QString deck =
            writeDeck(QStringLiteral("edge.dck"), QByteArray(c.simulation) + "\r\n");
        ASSERT_EQ(run({deck, QStringLiteral("/N")}), 0) << c.simulation;
        const QStringList calls = engineCalls();
        EXPECT_EQ(stepCalls(calls).size(), c.steps) << c.simulation;
        EXPECT_TRUE(calls.last().startsWith(QLatin1String("-1 "))) << c.simulation;
    }
}

TEST_F(KorvalProcess, EngineErrorsGiveTheirBoxAndCode1WithoutAnotherCall)
{
    struct Case {
        const char* deck;
        QStringList dialogs;
        QStringList calls;  // status in and out; the directory is left out
        bool errorTextsBesideDeck = false;
    } cases[] = {
        // After the initialising call err.txt is read in the deck's directory,
        // else beside the runner. The second step computes TIME 2.
        {"SIMULATION 0 5 1\r\nEQUATIONS 1\r\nB = 1 / (TIME - 2)\r\n",
         {"KORVAL ERROR # 4 | An equation gives no finite value." + Hint + " | OK | OK"},
         {"0 0", "1 0", "1 4"}},
        {"SIMULATION 0 5 1\r\nEQUATIONS 1\r\nB = 1 / (TIME - 2)\r\n",
         {"KORVAL ERROR # 4 | Texts of our own :error." + Hint + " | OK | OK"},
         {"0 0", "1 0", "1 4"}, true},
        {"SIMULATION 0 5 1\r\nBAD\r\nEQUATIONS 1\r\nB = (\r\nPLOT 9 LEFT 0 1 B\r\n",
         {"KORVAL ERRORS | 3 errors were found in the deck." + Hint + " | OK | OK"},
         {"0 1003"}},
        {"SIMULATION 0 5 1\r\nBAD\r\n",
         {"KORVAL ERRORS | One error was found in the deck." + Hint + " | OK | OK"},
         {"0 1001"}},
    };
    for (const auto& c : cases) {
        QFile::remove(engineLogPath());
        QFile::remove(root_ + QStringLiteral("/dialog.log"));
        // The deck's directory wins over the runner's.
        if (c.errorTextsBesideDeck)
            writeFile(decks_ + QStringLiteral("/err.txt"),
                      "{error4} Texts of our own :error\r\n\r\n");
        const QString deck = writeDeck(QStringLiteral("err.dck"), c.deck);
        EXPECT_EQ(run({deck, QStringLiteral("/N")}), 1) << c.deck;
        EXPECT_EQ(dialogs(), c.dialogs) << c.deck;
        QStringList calls = engineCalls();
        for (QString& call : calls)
            call = call.section(QLatin1Char(' '), 0, 1);
        EXPECT_EQ(calls, c.calls) << c.deck;
        EXPECT_FALSE(QFile::exists(dist_ + QStringLiteral("/KORVAL.INI")));
    }
}

TEST_F(KorvalProcess, StartFailuresGiveTheirBoxAndCode1)
{
    const QString deck = writeDeck(QStringLiteral("ok.dck"), SmallDeck);
    const QString lib = dist_ + QStringLiteral("/ZAVAVU.DLL");
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QStringList args;
        QString program;
        QString dialog;
        bool engineCalled;
    } cases[] = {
        {"missing engine", [&] { QFile::remove(lib); }, {deck, "/N"}, {},
         "Error | Did not find ZAVAVU.DLL. | OK | OK", false},
        {"missing routine",
         [&] { QFile::remove(lib); QFile::copy(QStringLiteral(KVL_NO_ENTRY), lib); },
         {deck, "/N"}, {}, "Error | Did not find KORVAL. | OK | OK", false},
        {"wrong own name",
         [&] { QFile::copy(dist_ + "/KORVAL.exe", dist_ + "/RUN.EXE"); },
         {deck, "/N"}, dist_ + "/RUN.EXE",
         "Error | Did not find default directory. | OK | OK", false},
        {"deck path too long", [] {},
         {decks_ + QLatin1Char('/') + QString(160, QLatin1Char('d')) + ".dck", "/N"}, {},
         "Error | The deck's path is too long for the engine (at most 159 bytes):\\n" + decks_
             + QLatin1Char('/') + QString(160, QLatin1Char('d')) + ".dck | OK | OK",
         false},
    };
    for (const auto& c : cases) {
        freshCopy();
        writeDeck(QStringLiteral("ok.dck"), SmallDeck);
        c.setUp();
        EXPECT_EQ(run(c.args, {}, c.program), 1) << c.what;
        EXPECT_EQ(dialogs(), QStringList{c.dialog}) << c.what;
        EXPECT_EQ(QFile::exists(engineLogPath()), c.engineCalled) << c.what;
        EXPECT_FALSE(QFile::exists(dist_ + QStringLiteral("/KORVAL.INI"))) << c.what;
    }
}

TEST_F(KorvalProcess, AnswersThatGiveNoStepsAreRefused)
{
    const QString lib = dist_ + QStringLiteral("/ZAVAVU.DLL");
    QFile::remove(lib);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVL_TEST_ENGINE), lib));
    struct Case {
        const char* deck;
        QString dialog;
        QStringList calls;
    } cases[] = {
        // Refused after the engine answered: it still gets its final call.
        {"0 10 0", "Error | The time step must be positive. | OK | OK", {"0 0", "-1 0"}},
        {"0 10 -1", "Error | The time step must be positive. | OK | OK", {"0 0", "-1 0"}},
        {"10 0 -1", "Error | The time step must be positive. | OK | OK", {"0 0", "-1 0"}},
        {"10 0 1", "Error | The engine's stop time lies before its start time; the run has "
                   "no steps. | OK | OK", {"0 0", "-1 0"}},
        {"0 10 1 -2", "KORVAL ERROR # -2 | Error was found in the deck." + Hint + " | OK | OK",
         {"0 -2"}},
        {"0 4 1 0 2 7", "KORVAL ERROR # 7 | Error was found in the deck." + Hint + " | OK | OK",
         {"0 0", "1 0", "1 7"}},
    };
    for (const auto& c : cases) {
        QFile::remove(engineLogPath());
        QFile::remove(root_ + QStringLiteral("/dialog.log"));
        const QString deck = writeDeck(QStringLiteral("fake.dck"), c.deck);
        EXPECT_EQ(run({deck, QStringLiteral("/N")}), 1) << c.deck;
        EXPECT_EQ(dialogs(), QStringList{c.dialog}) << c.deck;
        QStringList calls = engineCalls();
        for (QString& call : calls)
            call = call.section(QLatin1Char(' '), 0, 1);
        EXPECT_EQ(calls, c.calls) << c.deck;
    }
}

TEST_F(KorvalProcess, ErrorTextsComeFromBesideTheRunnerWhenTheStartDirectoryHasNone)
{
    workDir_ = decks_;
    ASSERT_FALSE(QFile::exists(decks_ + QStringLiteral("/err.txt")));
    writeDeck(QStringLiteral("bad.dck"), "SIMULATION 0 5 1\r\nEQUATIONS 1\r\nB = 1 / (TIME - 2)\r\n");
    EXPECT_EQ(run({QStringLiteral("bad.dck"), QStringLiteral("/N")}), 1);
    EXPECT_EQ(dialogs(), QStringList{"KORVAL ERROR # 4 | An equation gives no finite value."
                                     + Hint + " | OK | OK"});
    // Without one there either, the number stands for its text.
    QFile::remove(root_ + QStringLiteral("/dialog.log"));
    QFile::remove(dist_ + QStringLiteral("/err.txt"));
    EXPECT_EQ(run({QStringLiteral("bad.dck"), QStringLiteral("/N")}), 1);
    EXPECT_EQ(dialogs(), QStringList{"KORVAL ERROR # 4 | error 4." + Hint + " | OK | OK"});
}

// Only a regular file is handed to the engine, on every road to a deck: a
// FIFO would hold the engine in its open() for ever, and a name that opens
// nothing would still leave a listing behind.
TEST_F(KorvalProcess, OnlyARegularDeckIsRunOnEveryRoad)
{
    const QString fifo = decks_ + QStringLiteral("/pipe.dck");
    const QString dir = decks_ + QStringLiteral("/somedir");
    const QString missing = decks_ + QStringLiteral("/nosuch.dck");
    const QString notRegular = QStringLiteral(" is not a regular file. | OK | OK");
    const QString notThere = QStringLiteral(" could not be opened: No such file or directory | OK | OK");
    const QString open = QStringLiteral("Open | *.D15 | OK,Cancel | ");
    struct Case {
        const char* road;
        QStringList args;
        QStringList answers;  // of the open dialog
        QStringList dialogs;
    } cases[] = {
        {"FIFO on the command line", {fifo, "/N"}, {}, {"Error | " + fifo + notRegular}},
        {"directory on the command line", {dir}, {}, {"Error | " + dir + notRegular}},
        {"device on the command line", {"/dev/null", "/N"}, {},
         {"Error | /dev/null" + notRegular}},
        {"missing deck", {missing, "/N"}, {}, {"Error | " + missing + notThere}},
        {"--help", {"--help"}, {}, {"Error | " + dist_ + "/--help" + notThere}},
        {"FIFO in the open dialog", {}, {fifo}, {open + fifo, "Error | " + fifo + notRegular}},
        {"directory in the open dialog", {}, {dir},
         {open + dir, "Error | " + dir + notRegular}},
    };
    for (const auto& c : cases) {
        freshCopy();
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(dir));
        EXPECT_EQ(run(c.args, c.answers), 1) << c.road;
        EXPECT_EQ(dialogs(), c.dialogs) << c.road;
        EXPECT_FALSE(QFile::exists(engineLogPath())) << c.road;
        // Nothing left behind: no listing, no settings.
        for (const QString& where : {decks_, dist_, root_})
            EXPECT_EQ(QDir(where).entryList({QStringLiteral("*.LST")}, QDir::AllEntries | QDir::System),
                      QStringList()) << c.road << " in " << where.toStdString();
        EXPECT_FALSE(QFile::exists(dist_ + QStringLiteral("/KORVAL.INI"))) << c.road;
    }
}

TEST_F(KorvalProcess, ARunWhoseOutputsCannotBeWrittenIsNoSuccess)
{
    // /dev/full takes no byte: every write-back fails as on a full disk.
    // A short output fails when the final call writes it back, a long one at
    // the step whose rows no longer fit the file's buffer.
    struct Case {
        const char* simulation;
        const char* lastCall;
    } cases[] = {{"SIMULATION 0 3 1", "-1 5"}, {"SIMULATION 0 5000 1", "1 5"}};
    for (const auto& c : cases) {
        QFile::remove(engineLogPath());
        QFile::remove(root_ + QStringLiteral("/dialog.log"));
        const QString deck = writeDeck(QStringLiteral("full.dck"),
                                       QByteArray(c.simulation)
                                           + "\r\nEQUATIONS 1\r\nQ = 2 * TIME\r\n"
                                             "ASSIGN /dev/full 10 Q\r\n");
        EXPECT_EQ(run({deck, QStringLiteral("/N")}), 1) << c.simulation;
        // One box, naming the file and the system's reason.
        EXPECT_EQ(dialogs(), QStringList{"KORVAL ERROR # 5 | An output file could not be "
                                         "written.\\n/dev/full: No space left on device"
                                         + Hint + " | OK | OK"})
            << c.simulation;
        EXPECT_EQ(engineCalls().last().section(QLatin1Char(' '), 0, 1),
                  QString::fromLatin1(c.lastCall)) << c.simulation;
        EXPECT_FALSE(QFile::exists(dist_ + QStringLiteral("/KORVAL.INI"))) << c.simulation;
    }
}

TEST_F(KorvalProcess, AFileSizeLimitEndsTheRunWithABoxNamingTheFile)
{
    // Beyond the limit a write fails with "File too large"; the signal that
    // the system sends first does not end the runner.
    childSetup_ = [] {
        const rlimit limit{rlim_t(64) << 10, rlim_t(64) << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const QString deck = writeDeck(QStringLiteral("big.dck"),
                                   "SIMULATION 0 20000 1\r\nEQUATIONS 1\r\nQ = 2 * TIME\r\n");
    EXPECT_EQ(run({deck, QStringLiteral("/N")}), 1);
    EXPECT_EQ(dialogs(), QStringList{"KORVAL ERROR # 5 | An output file could not be written.\\n"
                                     + decks_ + "/big.PLT: File too large" + Hint + " | OK | OK"});
    // The engine's call log meets the limit too: it is not looked at here.
}

// One writer per file: a run that meets a file another run is writing stops
// at its start, naming the file, and leaves it as the first run has it.
TEST_F(KorvalProcess, ARunMeetingAFileAnotherRunIsWritingStopsAtItsStart)
{
    const QByteArray rest = "EQUATIONS 1\r\nQ = 2 * TIME\r\nASSIGN SHARED.OUT 10 Q\r\n";
    // The first run is far from its end while the second one starts: its
    // files stay open (and locked) until its final call.
    const QString first = writeDeck(QStringLiteral("first.dck"), "SIMULATION 0 1E9 1\r\n" + rest);
    const QString second = writeDeck(QStringLiteral("second.dck"), "SIMULATION 0 3 1\r\n" + rest);
    const QString shared = decks_ + QStringLiteral("/SHARED.OUT");
    const QString firstLog = root_ + QStringLiteral("/engine-first.log");
    QProcess* firstRun = start({first, QStringLiteral("/N")}, firstLog);
    QElapsedTimer waited;
    waited.start();
    while (stepCalls(readLines(firstLog)).size() < 4 && waited.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_GE(stepCalls(readLines(firstLog)).size(), 4);
    const QByteArray before = [&] {
        QFile f(shared);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("none");
    }();

    EXPECT_EQ(run({second, QStringLiteral("/N")}), 1);
    EXPECT_EQ(dialogs(), QStringList{"KORVAL ERROR # 6 | An output file is being written by "
                                     "another run.\\n" + shared + Hint + " | OK | OK"});
    QStringList calls = engineCalls();
    for (QString& call : calls)
        call = call.section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(calls, QStringList{"0 6"});
    // The first run's file was neither emptied nor written by the second.
    QFile after(shared);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll().startsWith(before));
    EXPECT_TRUE(readLines(decks_ + QStringLiteral("/second.LST"))
                    .contains("*** The file " + shared + " is being written by another run."));
    EXPECT_EQ(firstRun->state(), QProcess::Running);
}

// Without a runtime directory, another user's folders under the lock
// folder's names neither refuse nor redirect a run: the runner makes a
// private folder of its own.
TEST_F(KorvalProcess, AnotherUsersLockFoldersNeitherRefuseNorRedirectARun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another owner's folders needs root";
    const QString tmp = root_ + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString own = tmp + QStringLiteral("/kvl-") + QString::number(::geteuid());
    QStringList planted;
    for (int k = 0; k < 10; ++k) {
        planted << (k == 0 ? own : own + QLatin1Char('.') + QString::number(k));
        ASSERT_EQ(::mkdir(QFile::encodeName(planted.last()).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(planted.last()).constData(), 54321, 54321), 0);
    }
    envChange_ = [&](QProcessEnvironment& env) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
    };
    const QString deck = writeDeck(QStringLiteral("Small.dck"), SmallDeck);
    ASSERT_EQ(run({deck, QStringLiteral("/N")}), 0);
    EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join('\n').toStdString();
    EXPECT_EQ(stepCalls(engineCalls()).size(), 4);
    const QStringList made =
        QDir(tmp).entryList({QStringLiteral("kvl-%1-*").arg(::geteuid())}, QDir::Dirs);
    ASSERT_EQ(made.size(), 1);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(tmp + QLatin1Char('/') + made[0]).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const QString& d : planted)
        EXPECT_TRUE(QDir(d).isEmpty()) << d.toStdString();
}

TEST_F(KorvalProcess, OpenDialogStartsInTheLastDeckDirectory)
{
    // Without the progress window the run ends by itself, questions or not.
    setShowStatus('N');
    const QString deck = writeDeck(QStringLiteral("pick.dck"), SmallDeck);
    ASSERT_EQ(run({}, {deck}), 0);
    EXPECT_EQ(dialogs(), QStringList{"Open | *.D15 | OK,Cancel | " + deck});
    EXPECT_EQ(stepCalls(engineCalls()).size(), 4);
    EXPECT_EQ(iniLines().mid(0, 2), (QStringList{decks_, ".dck"}));

    QFile::remove(engineLogPath());
    QFile::remove(root_ + QStringLiteral("/dialog.log"));
    EXPECT_EQ(run({}, {QStringLiteral("Cancel")}), 1);
    EXPECT_EQ(dialogs(), QStringList{"Open | " + decks_ + "/*.dck | OK,Cancel | Cancel"});
    EXPECT_FALSE(QFile::exists(engineLogPath()));
}

bool waitForFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (!readLines(path).isEmpty())
            return true;
        QThread::msleep(20);
    }
    return false;
}

TEST_F(KorvalProcess, RunnersAtOnceTakeDifferentInstanceNumbers)
{
    const QString deck = writeDeck(QStringLiteral("wait.dck"), SmallDeck);
    // Without /N and with the progress window each runner waits for Continue;
    // each runs a deck of its own, since two runs never write one file.
    auto startRunner = [&](const QString& name) {
        const QString log = root_ + QStringLiteral("/engine-") + name + QStringLiteral(".log");
        QProcess* p = start({writeDeck(name + QStringLiteral(".dck"), SmallDeck)}, log);
        EXPECT_TRUE(waitForFile(log)) << name.toStdString();
        return p;
    };
    auto held = [](const QString& name) {
        kvl::NamedLock probe;
        return !probe.tryAcquire(name);
    };
    QProcess* first = startRunner(QStringLiteral("first"));
    QProcess* second = startRunner(QStringLiteral("second"));
    startRunner(QStringLiteral("third"));
    EXPECT_TRUE(held(QStringLiteral("KVLApp")));
    EXPECT_TRUE(held(QStringLiteral("KVLApp(2)")));
    EXPECT_TRUE(held(QStringLiteral("KVLApp(3)")));
    EXPECT_FALSE(held(QStringLiteral("KVLApp(4)")));

    // A number is free again as soon as its runner ends, whoever else runs.
    second->kill();
    second->waitForFinished();
    EXPECT_FALSE(held(QStringLiteral("KVLApp(2)")));
    startRunner(QStringLiteral("fourth"));
    EXPECT_TRUE(held(QStringLiteral("KVLApp(2)")));
    EXPECT_FALSE(held(QStringLiteral("KVLApp(4)")));
    first->kill();
    first->waitForFinished();
    EXPECT_FALSE(held(QStringLiteral("KVLApp")));

    // With every name held, a runner says so and ends with code 1.
    std::vector<kvl::NamedLock> mine(8);
    ASSERT_TRUE(mine[0].tryAcquire(QStringLiteral("KVLApp")));
    for (int n = 4; n <= 10; ++n)
        ASSERT_TRUE(mine[size_t(n - 3)].tryAcquire(QStringLiteral("KVLApp(%1)").arg(n)));
    QFile::remove(root_ + QStringLiteral("/dialog.log"));
    EXPECT_EQ(run({deck, QStringLiteral("/N")}), 1);
    EXPECT_EQ(dialogs(), QStringList{"Error | Ten KORVAL runners are running already; close one "
                                     "of them and start the run again. | OK | OK"});
    EXPECT_FALSE(QFile::exists(engineLogPath()));
}

}  // namespace

const QByteArray PlotDeck = "SIMULATION 0 30 1\r\nEQUATIONS 2\r\nA = 2 * TIME\r\nB = 100 - TIME\r\n"
                            "PLOT 1 TITLE Both\r\nPLOT 1 LEFT 0 100 A B\r\nPLOT 2 RIGHT 0 50 A\r\n"
                            "PLOT FRAMES 3\r\nPLOT ASK\r\nEND\r\n";

TEST_F(KorvalProcess, PlotterRunAsksAtFrameEndsAndAtTheEnd)
{
    const QString deck = writeDeck(QStringLiteral("Plot.dck"), PlotDeck);
    ASSERT_EQ(run({deck}), 0);
    EXPECT_EQ(stepCalls(engineCalls()).size(), 31);
    EXPECT_TRUE(engineCalls().last().startsWith(QStringLiteral("-1 ")));
    // Frames of 10 steps: questions after steps 11 and 21, none at the last
    // frame's end; then the end-of-run question, all answered by default.
    const QString ask = QStringLiteral("KORVAL | Continue calculations? | Yes,No | Yes");
    EXPECT_EQ(dialogs(), (QStringList{ask, ask,
                                      QStringLiteral("KORVAL: ") + deck
                                          + QStringLiteral(" | Calculations completed!  Exit "
                                                           "Online Plotter? | OK,Cancel | OK")}));
    // The page files are gone, the plot settings stay beside the deck.
    EXPECT_TRUE(QDir(decks_).entryList({QStringLiteral("D*_*.TMP")}).isEmpty());
    const QStringList pti = readLines(decks_ + QStringLiteral("/Plot.PTI"));
    ASSERT_EQ(pti.size(), 12);
    EXPECT_EQ(pti[0], QStringLiteral("5 10 1 0 0 0 0 0 0 0 0 0 "));
    EXPECT_EQ(pti[11], QStringLiteral("-9.99000000000000E+0002 "));
    const QStringList ini = iniLines();
    ASSERT_EQ(ini.size(), 5);
    EXPECT_EQ(ini[2], QStringLiteral("-1 -1"));
    EXPECT_EQ(ini[3], QStringLiteral("0"));
}

TEST_F(KorvalProcess, ADamagedIniNeverCrashesARunAndIsRepairedAtItsEnd)
{
    const QString deck = writeDeck(QStringLiteral("Plot.dck"), PlotDeck);
    writeFile(dist_ + QStringLiteral("/KORVAL.INI"),
              "/d\r\n.DCK\r\n-1 -1\r\n0\r\n0 0 2000000000 2000000000\r\n");
    ASSERT_EQ(run({deck, QStringLiteral("/N")}), 0);
    EXPECT_EQ(stepCalls(engineCalls()).size(), 31);
    EXPECT_TRUE(engineCalls().last().startsWith(QStringLiteral("-1 0 ")));
    const QStringList place = iniLines().value(4).split(QLatin1Char(' '));
    ASSERT_EQ(place.size(), 4);
    for (const QString& n : place)
        EXPECT_LT(n.toInt(), 10000) << iniLines().value(4).toStdString();
}

TEST_F(KorvalProcess, AFrameThatMemoryCannotHoldEndsTheRunWithABox)
{
    // 10^8 steps in one frame, four curves: 3.6 GB, under a 1.5 GB limit.
    childSetup_ = [] {
        const rlimit limit{rlim_t(1536) << 20, rlim_t(1536) << 20};
        setrlimit(RLIMIT_AS, &limit);
    };
    const QString deck = writeDeck(
        QStringLiteral("Long.dck"),
        "SIMULATION 0 100000000 1\r\nEQUATIONS 4\r\nA = TIME\r\nB = 2\r\nC = 3\r\nD = 4\r\n"
        "PLOT 1 LEFT 0 1 A B C D\r\nPLOT FRAMES 1\r\n");
    EXPECT_EQ(run({deck, QStringLiteral("/N")}), 1);
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_TRUE(dialogs()[0].startsWith(
        QStringLiteral("Error | There is not enough memory to hold the plotter's time frame of "
                       "100000000 steps")))
        << dialogs()[0].toStdString();
    // The engine got its final call: its files are closed and whole.
    QStringList calls = engineCalls();
    for (QString& call : calls)
        call = call.section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(calls, (QStringList{"0 0", "-1 0"}));
    EXPECT_EQ(readLines(decks_ + QStringLiteral("/Long.PLT")).size(), 2);
}

TEST_F(KorvalProcess, AnIniThatIsAFifoIsNeitherReadNorReplaced)
{
    const QString fifo = root_ + QStringLiteral("/fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString ini = dist_ + QStringLiteral("/KORVAL.INI");
    ASSERT_TRUE(QFile::link(fifo, ini));
    const QString deck = writeDeck(QStringLiteral("Small.dck"), SmallDeck);
    ASSERT_EQ(run({deck, QStringLiteral("/N")}), 0);
    // The box names the file once.
    EXPECT_EQ(dialogs(), QStringList{"Error | " + ini + " is not a regular file. | OK | OK"});
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(KorvalProcess, PlotterRunWithoutQuestionsEndsByItself)
{
    const QString deck = writeDeck(QStringLiteral("Plot.dck"), PlotDeck);
    // The deck asks at frame ends, but /N turns every question off.
    ASSERT_EQ(run({deck, QStringLiteral("/N")}), 0);
    EXPECT_EQ(stepCalls(engineCalls()).size(), 31);
    EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(decks_ + QStringLiteral("/Plot.PTI")));
}
