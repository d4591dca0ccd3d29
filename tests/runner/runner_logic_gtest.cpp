// Start-up rules, KORVAL.INI, the step count and the engine-error texts.

#include "platform/NamedLock.h"
#include "runner/logic/EngineCalls.h"
#include "runner/logic/RunnerStartup.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace korval;

namespace {

TEST(Startup, ProgramDirectoryFromTheOwnName)
{
    struct Case {
        const char* path;
        const char* dir;  // nullptr: not found
    } cases[] = {
        {"/eng/KORVAL.EXE", "/eng"},
        {"/Eng/korval.exe", "/Eng"},
        {"/eng/KORVAL.exe", "/eng"},
        {"C:\\ENG\\KORVAL.EXE", "C:/ENG"},
        {"/korval.exe.d/KORVAL.exe", "/korval.exe.d"},
        {"/eng/RUN.EXE", nullptr},
        {"/eng/KORVAL", nullptr},
        {"KORVAL.EXE", nullptr},
    };
    for (const auto& c : cases) {
        const auto dir = ProgramDirectory(QString::fromLatin1(c.path));
        if (c.dir)
            EXPECT_EQ(dir.value_or(QStringLiteral("<none>")), QLatin1String(c.dir)) << c.path;
        else
            EXPECT_FALSE(dir) << c.path;
    }
}

TEST(Startup, QuestionsOffOnlyWithSlashN)
{
    struct Case {
        const char* argument;
        bool ask;
    } cases[] = {{"/N", false}, {"/n", false}, {"X/NY", false}, {"-N", true}, {"N", true},
                 {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(AskAtEndFromArgument(QLatin1String(c.argument)), c.ask) << c.argument;
    EXPECT_EQ(UnquotedArgument(QStringLiteral("\"/a b/C.DCK\"")), QStringLiteral("/a b/C.DCK"));
    EXPECT_EQ(UnquotedArgument(QStringLiteral("/a/C.DCK")), QStringLiteral("/a/C.DCK"));
    EXPECT_EQ(UnquotedArgument(QStringLiteral("\"")), QStringLiteral("\""));
}

TEST(Startup, ShowStatusFromLineTwoOfTheConfiguration)
{
    struct Case {
        const char* content;  // nullptr: no file
        bool show;
    } cases[] = {
        {nullptr, true},          {"x\r\nN rest\r\n", false}, {"x\nn\n", false},
        {"x\r\nY\r\n", true},     {"x\r\n\r\n", true},        {"one line only\r\n", true},
        {"x\r\n N\r\n", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        if (c.content) {
            QFile file(dir.filePath(QStringLiteral("CNFGKV.KVL")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        EXPECT_EQ(ReadShowStatus(dir.path()), c.show) << (c.content ? c.content : "no file");
    }
}

TEST(Startup, DeckDirectoryExtensionAndDialogName)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* ext;
    } cases[] = {
        {"/decks/A.DCK", "/decks", ".DCK"},   {"/A.DCK", "/", ".DCK"},
        {"/v1.2/deck", "/v1.2", ""},          {"/d/run.input", "/d", ".inp"},
        {"/d/a.b.Dek", "/d", ".Dek"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeckDirectoryOf(QLatin1String(c.path)), QLatin1String(c.dir)) << c.path;
        EXPECT_EQ(DeckExtensionOf(QLatin1String(c.path)), QLatin1String(c.ext)) << c.path;
    }
    EXPECT_EQ(OpenDialogFileName(QStringLiteral("/decks"), QString()), QStringLiteral("*.D15"));
    EXPECT_EQ(OpenDialogFileName(QStringLiteral("/decks"), QStringLiteral(".DCK")),
              QStringLiteral("/decks/*.DCK"));
}

TEST(Startup, DeckNameBufferHoldsThePathAndAtLeastOneZero)
{
    const QString fits = QLatin1Char('/') + QString(158, QLatin1Char('a'));  // 159 bytes
    const auto bytes = DeckNameBytes(fits);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), DeckNameBufferSize);
    EXPECT_EQ(bytes->left(159), fits.toLatin1());
    EXPECT_EQ(bytes->at(159), '\0');
    EXPECT_EQ(DeckNameBytes(QStringLiteral("/a.dck"))->mid(6), QByteArray(154, '\0'));
    EXPECT_FALSE(DeckNameBytes(fits + QLatin1Char('b')));
}

TEST(Startup, KorvalIniLinesAndReadingBack)
{
    KorvalIni ini;
    ini.deckDir = QStringLiteral("/decks");
    ini.deckExt = QStringLiteral(".DCK");
    ini.progressLeft = 120;
    ini.progressTop = 80;
    EXPECT_EQ(KorvalIniLines(ini), (QList<QByteArray>{"/decks", ".DCK", "120 80", "0",
                                                       "-1 -1 -1 -1"}));
    QTemporaryDir dir;
    const QString path = KorvalIniPath(dir.path());
    EXPECT_FALSE(ReadKorvalIni(path));
    ASSERT_TRUE(WriteKorvalIni(path, ini));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/decks\r\n.DCK\r\n120 80\r\n0\r\n-1 -1 -1 -1\r\n"));
    file.close();
    const auto back = ReadKorvalIni(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->deckDir, ini.deckDir);
    EXPECT_EQ(back->deckExt, ini.deckExt);
    EXPECT_EQ(back->progressLeft, 120);
    EXPECT_EQ(back->progressTop, 80);
    EXPECT_EQ(back->plotWidth, -1);

    // A plotter layout, and a file cut short.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("/\r\n.D15x\r\n-1 -1\r\n1\r\n5 6 700 500\r\n");
    file.close();
    auto plot = ReadKorvalIni(path);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->deckExt, QStringLiteral(".D15"));
    EXPECT_EQ(plot->progressLeft, -1);
    EXPECT_EQ(plot->maximised, 1);
    EXPECT_EQ(plot->plotHeight, 500);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("/x\r\n");
    file.close();
    plot = ReadKorvalIni(path);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->deckExt, QString());
    EXPECT_EQ(plot->progressLeft, -1);
}

// KORVAL.INI is written at every exit; one that already holds the same
// lines is not written again, and one that differs is.
TEST(Startup, KorvalIniIsRewrittenOnlyWhenItChanges)
{
    QTemporaryDir dir;
    const QString path = KorvalIniPath(dir.path());
    KorvalIni ini;
    ini.deckDir = QStringLiteral("/decks");
    ini.progressLeft = 10;
    ASSERT_TRUE(WriteKorvalIni(path, ini));
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    const auto setOld = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    const auto modified = [&] { return QFileInfo(path).lastModified(); };

    setOld();
    ASSERT_TRUE(WriteKorvalIni(path, ini));
    EXPECT_EQ(modified(), old);

    ini.progressLeft = 11;
    ASSERT_TRUE(WriteKorvalIni(path, ini));
    EXPECT_NE(modified(), old);
    EXPECT_EQ(ReadKorvalIni(path)->progressLeft, 11);

    // The same lines with something after them are not the same file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("junk\r\n");
    file.close();
    setOld();
    ASSERT_TRUE(WriteKorvalIni(path, ini));
    EXPECT_NE(modified(), old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/decks\r\n\r\n11 -1\r\n0\r\n-1 -1 -1 -1\r\n"));
}

TEST(Startup, InstanceNumbersHoldOnlyTheirOwnName)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    std::vector<kvl::NamedLock> holders(12);
    EXPECT_EQ(GetInstanceNumber(holders[0]), 0);
    EXPECT_EQ(GetInstanceNumber(holders[1]), 2);
    EXPECT_EQ(GetInstanceNumber(holders[2]), 3);
    holders[1].release();
    EXPECT_EQ(GetInstanceNumber(holders[3]), 2);
    for (int k = 4; k <= 10; ++k)
        EXPECT_EQ(GetInstanceNumber(holders[size_t(k)]), k);
    EXPECT_EQ(GetInstanceNumber(holders[11]), -1);
    EXPECT_FALSE(holders[11].isHeld());
    holders[0].release();
    EXPECT_EQ(GetInstanceNumber(holders[11]), 0);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(EngineCalls, StepCountRoundsHalvesToEven)
{
    struct Case {
        long double start, stop, step;
        int steps;
    } cases[] = {
        {0, 10, 1, 11}, {0, 10.5L, 1, 11}, {0, 11.5L, 1, 13}, {0, 9.5L, 1, 11},
        {0, 1, 0.1L, 11}, {5, 5, 1, 1}, {0, 8760, 0.25L, 35041}, {-2, 2, 0.5L, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeNSteps(c.start, c.stop, c.step).value_or(-99), c.steps)
            << double(c.stop) << " / " << double(c.step);
    StepCountFault fault = StepCountFault::None;
    // A step of 0 or below, whichever way start and stop lie.
    for (const long double step : {0.0L, -0.0L, -1.0L}) {
        for (const long double stop : {10.0L, -10.0L}) {
            fault = StepCountFault::None;
            EXPECT_FALSE(ComputeNSteps(0, stop, step, &fault)) << double(step) << " " << double(stop);
            EXPECT_EQ(fault, StepCountFault::StepNotPositive) << double(step) << " " << double(stop);
        }
    }
    EXPECT_FALSE(ComputeNSteps(0, 1e300L, 1e-300L, &fault));
    EXPECT_EQ(fault, StepCountFault::NoValidCount);
    EXPECT_FALSE(ComputeNSteps(0, std::numeric_limits<double>::quiet_NaN(), 1, &fault));
    EXPECT_EQ(fault, StepCountFault::NoValidCount);
    // A stop before the start gives no steps at all; within half a step of
    // the start it still gives the one step of the start.
    EXPECT_FALSE(ComputeNSteps(10, 0, 1, &fault));
    EXPECT_EQ(fault, StepCountFault::StopBeforeStart);
    EXPECT_EQ(ComputeNSteps(10, 9.6L, 1, &fault).value_or(-99), 1);
}

TEST(EngineCalls, GaugePercentages)
{
    const int four[] = {49, 74, 99, 124};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ProgressPercent(k + 2, 4), four[k]);
    EXPECT_EQ(ProgressPercent(2, 8), 24);   // 25 - 1
    EXPECT_EQ(ProgressPercent(5, 8), 61);   // 62.5 rounds to 62
    // Worked out in whole numbers: the same as rounding the quotient.
    for (int n = 1; n <= 400; ++n)
        for (int c = 1; c <= n + 1; ++c)
            ASSERT_EQ(ProgressPercent(c, n), int(std::nearbyint(100.0L * c / n)) - 1)
                << c << "/" << n;
}

TEST(EngineCalls, NextPercentCounterIsTheNextChange)
{
    // Against a walk over every counter, for counts from 1 to 400 and a few
    // large ones around the run benchmark's.
    auto walk = [](int c, int n) {
        int next = c + 1;
        while (next <= n + 1 && ProgressPercent(next, n) <= ProgressPercent(c, n))
            ++next;
        return next;
    };
    for (int n = 1; n <= 400; ++n)
        for (int c = 1; c <= n + 1; ++c)
            ASSERT_EQ(NextPercentCounter(c, n), walk(c, n)) << c << "/" << n;
    for (int n : {199999, 200000, 200001, 1000003})
        for (int c : {1, 2, 999, 1000, 1001, n / 2, n - 1, n, n + 1})
            ASSERT_EQ(NextPercentCounter(c, n), walk(c, n)) << c << "/" << n;
    EXPECT_EQ(NextPercentCounter(1, 0), 2);
}

TEST(EngineCalls, ErrorTextsFromTheErrorFile)
{
    const QString file = QStringLiteral(KVL_TEST_DATA "/err.txt");
    struct Case {
        int n;
        const char* text;
    } cases[] = {
        {1, "One line"},
        {6, "An output file is being written by another run"},
        {7, "Bad input :error"},
        // The line after the key line is dropped; lines are joined up to ":error".
        {8, "Manyfirst, second:error"},
        {9, ""},        // a key line without "}"
        {12, "Twelve"},
        {5, ""},        // no key line
        // "error2" stands in the key line of error 20, the first to hold it.
        {2, "Last"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineErrorText(c.n, file), QLatin1String(c.text)) << c.n;
    EXPECT_EQ(EngineErrorText(20, file), QStringLiteral("Last"));
    EXPECT_EQ(EngineErrorText(7, QStringLiteral(KVL_TEST_DATA "/none.txt")),
              QStringLiteral("error 7"));
}

TEST(EngineCalls, ErrorBoxCaptionsAndTexts)
{
    const QString hint = QStringLiteral("\rCheck the listing file for more information!");
    struct Case {
        int32_t status;
        const char* errorText;
        const char* caption;
        const char* text;
    } cases[] = {
        {7, "Bad input :error", "KORVAL ERROR # 7", "Bad input :error."},
        {7, "error 7", "KORVAL ERROR # 7", "error 7."},
        {3, "", "KORVAL ERROR # 3", "Error was found in the deck."},
        {-2, "", "KORVAL ERROR # -2", "Error was found in the deck."},
        {1000, "x", "KORVAL ERROR # 1000", "x."},
        {1001, "", "KORVAL ERRORS", "One error was found in the deck."},
        {1003, "", "KORVAL ERRORS", "3 errors were found in the deck."},
    };
    for (const auto& c : cases) {
        const EngineErrorBox box = EngineErrorBoxFor(c.status, QLatin1String(c.errorText));
        EXPECT_EQ(box.caption, QLatin1String(c.caption)) << c.status;
        EXPECT_EQ(box.text, QLatin1String(c.text) + hint) << c.status;
    }
    // What the engine told about its answer stands on a line of its own.
    EXPECT_EQ(EngineErrorBoxFor(5, QStringLiteral("Not written"), QStringLiteral("/d/A.OUT: Full"))
                  .text,
              QStringLiteral("Not written.\r/d/A.OUT: Full") + hint);
}

// Calls of a routine that records its status values and answers from a script.
std::vector<int> calls;
std::vector<int32_t> answers;
const char* deckSeen = nullptr;

void recordingRoutine(int32_t* status, double* settings, double*, char*, char*, char* deck)
{
    calls.push_back(*status);
    deckSeen = deck;
    if (*status == 0) {
        settings[0] = 1;
        settings[1] = 4;
        settings[2] = 0.5;
        settings[5] = 1;
        settings[18] = 0;
    }
    *status = answers.empty() ? 0 : answers.front();
    if (!answers.empty())
        answers.erase(answers.begin());
}

TEST(EngineCalls, SessionKeepsItsBuffersAndReadsTheSettings)
{
    calls.clear();
    answers.clear();
    EngineSession session(recordingRoutine);
    std::strcpy(session.DeckNameBuffer(), "/d/a.dck");
    ASSERT_EQ(session.InitEngine(), 0);
    EXPECT_EQ(session.NSteps, 7);
    EXPECT_EQ(session.StartTime, 1);
    EXPECT_EQ(session.SimTime, 1);
    EXPECT_TRUE(session.OnlinePlot);
    const double* settings = session.EngineSettings();
    EXPECT_EQ(session.Step(), 0);
    session.Finish();
    EXPECT_EQ(session.EngineSettings(), settings);
    EXPECT_STREQ(deckSeen, "/d/a.dck");
    EXPECT_EQ(calls, (std::vector<int>{0, 1, -1}));
    session.FreeEngineArrays();
    EXPECT_FALSE(session.BuffersAllocated());

    answers = {1002};
    EXPECT_EQ(session.InitEngine(), 1002);
}

#if defined(__x86_64__)
// The processor tells whether the upper halves of its vector registers are in
// use (XGETBV with ECX = 1, bit 2) where it has AVX and that instruction.
bool upperHalvesReadable()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_AVX) || !(c & bit_OSXSAVE))
        return false;
    return __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & (1u << 2));
}

bool upperHalvesInUse()
{
    unsigned low, high;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return low & (1u << 2);
}

// What a library's AVX code may do and leave: a 256-bit register set. In
// plain assembly, so that the compiler adds no clearing after it.
void useUpperHalves()
{
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}

std::vector<bool> upperInUseAtCall;

// An engine routine that finds the halves as the runner leaves them and
// leaves them in use, as code run between two calls may.
void upperHalvesRoutine(int32_t* status, double* settings, double*, char*, char*, char*)
{
    upperInUseAtCall.push_back(upperHalvesInUse());
    if (*status == 0) {
        settings[1] = 2;
        settings[2] = 1;
    }
    *status = 0;
    useUpperHalves();
}

// An engine built for SSE alone runs at half again its time while they are
// in use: every call finds them clear.
TEST(EngineCalls, EveryCallFindsTheUpperVectorHalvesClear)
{
    if (!upperHalvesReadable())
        GTEST_SKIP() << "the processor does not tell the state of its vector registers";
    upperInUseAtCall.clear();
    EngineSession session(upperHalvesRoutine);
    useUpperHalves();
    ASSERT_TRUE(upperHalvesInUse());
    ASSERT_EQ(session.InitEngine(), 0);
    ASSERT_EQ(session.Step(), 0);
    ASSERT_EQ(session.Step(), 0);
    ASSERT_EQ(session.Finish(), 0);
    EXPECT_EQ(upperInUseAtCall, (std::vector<bool>{false, false, false, false}));
}
#endif

}  // namespace
