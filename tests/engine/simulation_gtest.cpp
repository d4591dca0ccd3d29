// Runs of the stand-in engine through its entry routine: the buffers it
// fills, the files it writes and the errors it answers.

#include "engine/Simulation.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace zavavu;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> fileLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF in " << path;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class EngineRun : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zavavu_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the deck and sets the deck-name buffer to its full path.
    void writeDeck(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        setDeckName((dir_ / name).string());
    }
    void setDeckName(const std::string& path)
    {
        std::memset(deck_, 0, sizeof deck_);
        std::memcpy(deck_, path.data(), path.size());
    }
    int32_t call(int32_t status)
    {
        return engine_.call(status, settings_, values_, labels_, titles_, deck_);
    }
    std::string label(int index) const { return std::string(labels_ + 16 * index, 16); }
    std::string title(int offset) const { return std::string(titles_ + offset, 50); }

    fs::path dir_;
    Simulation engine_;
    double settings_[kSettingsSize];
    double values_[kValuesSize];
    char labels_[kLabelsSize];
    char titles_[kTitlesSize];
    char deck_[kDeckNameSize];
};

const char* const kPlotDeck =
    "SIMULATION 0 2 0.5\r\n"
    "CONSTANTS 1\r\n"
    "K = 2\r\n"
    "EQUATIONS 3\r\n"
    "X = K * TIME\r\n"
    "Y = X - 10\r\n"
    "Z = TIME ^ 2\r\n"
    "ASSIGN RUN.OUT 12 Y K\r\n"
    "PLOT 1 LEFT 0 10 X Y\r\n"
    "PLOT 1 RIGHT -5 5 Z\r\n"
    "PLOT 1 LEFT TITLE Left axis\r\n"
    "PLOT 2 RIGHT 0 1 TIME\r\n"
    "PLOT 2 TITLE Time\r\n";

TEST_F(EngineRun, FillsTheBuffersAndWritesEveryFile)
{
    writeDeck("RUN.V1.DCK", kPlotDeck);
    ASSERT_EQ(call(0), 0);
    EXPECT_EQ(settings_[0], 0);
    EXPECT_EQ(settings_[1], 2);
    EXPECT_EQ(settings_[2], 0.5);
    EXPECT_EQ(settings_[5], 2);     // page 1 left curves
    EXPECT_EQ(settings_[6], 1);     // page 1 right curves
    EXPECT_EQ(settings_[7], 0);
    EXPECT_EQ(settings_[8], 10);
    EXPECT_EQ(settings_[9], -5);
    EXPECT_EQ(settings_[10], 5);
    EXPECT_EQ(settings_[25], 0);    // page 2 left
    EXPECT_EQ(settings_[26], 1);    // page 2 right
    EXPECT_EQ(settings_[14], -1);
    EXPECT_EQ(settings_[15], 5);
    EXPECT_EQ(settings_[16], 0);
    EXPECT_EQ(settings_[18], 0);
    // Curve i of axis a of page p at 20(p-1) + (a-1) x left count + (i-1).
    EXPECT_EQ(label(0), "X               ");
    EXPECT_EQ(label(1), "Y               ");
    EXPECT_EQ(label(2), "Z               ");
    EXPECT_EQ(label(20), "TIME            ");
    EXPECT_EQ(title(0), "Left axis" + std::string(41, ' '));
    EXPECT_EQ(title(50), std::string(50, ' '));
    EXPECT_EQ(title(100), "Page 1" + std::string(44, ' '));
    EXPECT_EQ(title(250), "Time" + std::string(46, ' '));
    EXPECT_EQ(values_[1], -10);  // Y at the start

    // Step k computes TIME = k x 0.5, the time at which the runner plots it.
    for (int k = 1; k <= 4; ++k)
        ASSERT_EQ(call(1), 0) << "step " << k;
    EXPECT_EQ(values_[0], 4);    // X at TIME 2
    EXPECT_EQ(values_[2], 4);    // Z
    // Page 2's left axis has no curve, so its right axis starts at 20.
    EXPECT_EQ(values_[20], 2);
    // The runner's fifth and last step lies beyond the stop: no row.
    ASSERT_EQ(call(1), 0);
    EXPECT_EQ(values_[20], 2.5);
    ASSERT_EQ(call(-1), 0);

    // The companions take the deck's path up to the first "." of its name.
    EXPECT_EQ(fileLines(dir_ / "RUN.PLT"),
              (std::vector<std::string>{"TIME X Y Z", "0 0 -10 0", "0.5 1 -9 0.25",
                                        "1 2 -8 1", "1.5 3 -7 2.25", "2 4 -6 4"}));
    EXPECT_EQ(fileLines(dir_ / "RUN.OUT"),
              (std::vector<std::string>{"TIME Y K", "0 -10 2", "0.5 -9 2", "1 -8 2",
                                        "1.5 -7 2", "2 -6 2"}));
    const std::string listing = readFile(dir_ / "RUN.LST");
    EXPECT_NE(listing.find("    5  X = K * TIME\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Constant K = 2\r\n"), std::string::npos);
    EXPECT_NE(listing.find("Simulation completed: 5 time steps, last TIME = 2.5."),
              std::string::npos);
    // Nothing more is accepted until a new run starts.
    EXPECT_EQ(call(1), CalledOutOfOrder);
}

TEST_F(EngineRun, WithoutCurvesTheRunAsksForNoPlotter)
{
    writeDeck("a.dck", "SIMULATION 0 1 1\nEQUATIONS 1\nQ = 1E7 * TIME + 0.001\n"
                       "ASSIGN a.lst 6\nEND\n");
    ASSERT_EQ(call(0), 0);
    EXPECT_EQ(settings_[18], -1);
    EXPECT_EQ(settings_[5] + settings_[6], 0);
    ASSERT_EQ(call(1), 0);
    ASSERT_EQ(call(1), 0);
    ASSERT_EQ(call(-1), 0);
    EXPECT_EQ(fileLines(dir_ / "a.PLT"),
              (std::vector<std::string>{"TIME Q", "0 0.001", "1 1e+07"}));
    EXPECT_TRUE(fs::exists(dir_ / "a.lst"));
}

TEST_F(EngineRun, DeckFaultsAnswerTheirCountAndAreListed)
{
    writeDeck("bad.dck", "SIMULATION 0 1 1\nNOPE\nCONSTANTS 1\nA = 1 +\nPLOT 1 LEFT 0 1 Q\n");
    EXPECT_EQ(call(0), kDeckErrorBase + 3);
    const std::string listing = readFile(dir_ / "bad.LST");
    EXPECT_NE(listing.find("    2  NOPE\r\n*** Error: Unknown statement \"NOPE\".\r\n"),
              std::string::npos) << listing;
    EXPECT_NE(listing.find("3 errors were found in the deck."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "bad.PLT"));
    EXPECT_EQ(call(1), CalledOutOfOrder);
}

TEST_F(EngineRun, RunTimeErrorsStopTheRun)
{
    writeDeck("div.dck", "SIMULATION 0 5 1\nEQUATIONS 2\nA = TIME\nB = 1 / (TIME - 2)\n");
    ASSERT_EQ(call(0), 0);
    EXPECT_EQ(call(1), 0);               // TIME 1
    EXPECT_EQ(call(1), NoFiniteValue);   // TIME 2
    EXPECT_EQ(call(1), CalledOutOfOrder);
    EXPECT_NE(readFile(dir_ / "div.LST").find("*** At TIME = 2 the equation B gives no finite"),
              std::string::npos);
    // The rows computed before the fault are kept.
    EXPECT_EQ(fileLines(dir_ / "div.PLT").size(), 3u);

    // Beyond the stop, where the runner's last step lies, it is no fault: the
    // values of the stop time stay, and no row is written.
    writeDeck("root.dck", "SIMULATION 0 2 1\nEQUATIONS 1\nB = SQRT(2 - TIME)\n"
                           "PLOT 1 LEFT 0 2 B\nEND\n");
    ASSERT_EQ(call(0), 0);
    EXPECT_EQ(call(1), 0);
    EXPECT_EQ(call(1), 0);
    EXPECT_EQ(call(1), 0);
    EXPECT_EQ(values_[0], 0);
    ASSERT_EQ(call(-1), 0);
    EXPECT_EQ(fileLines(dir_ / "root.PLT"),
              (std::vector<std::string>{"TIME B", "0 1.41421", "1 1", "2 0"}));
}

TEST_F(EngineRun, FileErrors)
{
    // A deck that cannot be read leaves no file behind; a FIFO is not
    // waited on.
    ASSERT_EQ(mkfifo((dir_ / "pipe.dck").c_str(), 0600), 0);
    struct {
        const char* deck;
        std::string reason;
    } decks[] = {{"missing.dck", (dir_ / "missing.dck").string() + ": No such file or directory"},
                 {"pipe.dck", (dir_ / "pipe.dck").string() + " is not a regular file."},
                 {"", dir_.string() + " is not a regular file."}};
    for (const auto& d : decks) {
        setDeckName(d.deck[0] ? (dir_ / d.deck).string() : dir_.string());
        EXPECT_EQ(call(0), DeckNotOpened) << d.deck;
        EXPECT_EQ(engine_.reason(), d.reason);
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing.LST"));
    EXPECT_FALSE(fs::exists(dir_ / "pipe.LST"));

    writeDeck("out.dck", "SIMULATION 0 1 1\nASSIGN nodir/x.out 12 TIME\n");
    EXPECT_EQ(call(0), OutputNotOpened);
    EXPECT_EQ(engine_.reason(), (dir_ / "nodir/x.out").string() + ": No such file or directory");
    // An output that is a FIFO without a reader is refused, not waited for.
    writeDeck("fifo.dck", "SIMULATION 0 1 1\nASSIGN pipe.dck 12 TIME\n");
    EXPECT_EQ(call(0), OutputNotOpened);
    EXPECT_EQ(engine_.reason(), (dir_ / "pipe.dck").string() + ": No such device or address");

    EXPECT_EQ(call(7), CalledOutOfOrder);
    EXPECT_EQ(call(-1), CalledOutOfOrder);
    EXPECT_EQ(engine_.reason(), "");
}

// Every file a run writes has one writer: a second run that meets a file
// the first is writing stops at its start and leaves that file alone.
TEST_F(EngineRun, AFileAnotherRunIsWritingStopsTheRunAtItsStart)
{
    const std::string body = "SIMULATION 0 3 1\nEQUATIONS 1\nQ = 2 * TIME\n";
    writeDeck("first.dck", body + "ASSIGN SHARED.OUT 10 Q\n");
    ASSERT_EQ(call(0), 0);
    ASSERT_EQ(call(1), 0);
    struct {
        const char* what;
        std::string deck;
        fs::path busy;
    } cases[] = {
        {"assigned output", body + "ASSIGN SHARED.OUT 10 Q\n", dir_ / "SHARED.OUT"},
        {"listing", body + "ASSIGN first.LST 6\n", dir_ / "first.LST"},
        {"plot data", body + "ASSIGN other.LST 6\n", dir_ / "first.PLT"},
    };
    for (const auto& c : cases) {
        Simulation second;
        // "first.x.dck" has the companions of "first.dck".
        const std::string name = std::string(c.what) == std::string("plot data") ? "first.x.dck"
                                                                                 : "second.dck";
        std::ofstream(dir_ / name, std::ios::binary) << c.deck;
        char deck[kDeckNameSize] = {};
        const std::string path = (dir_ / name).string();
        std::memcpy(deck, path.data(), path.size());
        double settings[kSettingsSize], values[kValuesSize];
        char labels[kLabelsSize], titles[kTitlesSize];
        EXPECT_EQ(second.call(0, settings, values, labels, titles, deck), OutputInUse) << c.what;
        EXPECT_EQ(second.reason(), c.busy.string()) << c.what;
        EXPECT_EQ(second.call(1, settings, values, labels, titles, deck), CalledOutOfOrder);
    }
    // The first run went on undisturbed, its files whole.
    ASSERT_EQ(call(1), 0);
    ASSERT_EQ(call(-1), 0);
    const std::vector<std::string> rows{"TIME Q", "0 0", "1 2", "2 4"};
    EXPECT_EQ(fileLines(dir_ / "SHARED.OUT"), rows);
    EXPECT_EQ(fileLines(dir_ / "first.PLT"), rows);
    EXPECT_NE(readFile(dir_ / "first.LST").find("Simulation completed: 2 time steps"),
              std::string::npos);
    // Once it has closed them, the files are free again.
    writeDeck("second.dck", body + "ASSIGN SHARED.OUT 10 Q\n");
    EXPECT_EQ(call(0), 0);
}

TEST_F(EngineRun, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    // /dev/full takes no byte, as a full disk: a short output fails when
    // the final call puts it out, a long one at the step that fills its
    // buffer.
    for (const char* stop : {"3", "5000"}) {
        writeDeck("full.dck", std::string("SIMULATION 0 ") + stop
                                  + " 1\nEQUATIONS 1\nQ = 2 * TIME\nASSIGN /dev/full 10 Q\n");
        ASSERT_EQ(call(0), 0);
        int32_t answer = 0;
        for (long k = 0; k <= std::atol(stop) && answer == 0; ++k)
            answer = call(1);
        if (answer == 0)
            answer = call(-1);
        EXPECT_EQ(answer, OutputNotWritten) << stop;
        EXPECT_EQ(engine_.reason(), "/dev/full: No space left on device") << stop;
    }
    EXPECT_NE(readFile(dir_ / "full.LST").find("the file /dev/full could not be written: No "
                                               "space left on device."),
              std::string::npos);
}

TEST_F(EngineRun, TheLibraryExportsTheRoutineAndLogsEveryCall)
{
    void* library = dlopen(KVL_DIST_DIR "/ZAVAVU.DLL", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    using Routine = void (*)(int32_t*, double*, double*, char*, char*, char*);
    auto routine = reinterpret_cast<Routine>(dlsym(library, "KORVAL"));
    ASSERT_TRUE(routine);
    const fs::path log = dir_ / "calls.log";
    setenv("KVL_ENGINE_LOG", log.c_str(), 1);
    writeDeck("log.dck", "SIMULATION 0 1 1\n");
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    for (int32_t status : {0, 1, 1, -1, 1}) {
        int32_t s = status;
        routine(&s, settings_, values_, labels_, titles_, deck_);
    }
    fs::current_path(old);
    unsetenv("KVL_ENGINE_LOG");
    dlclose(library);
    const std::string d = dir_.string();
    EXPECT_EQ(readFile(log), "0 0 " + d + "\n1 0 " + d + "\n1 0 " + d + "\n-1 0 " + d + "\n1 2 "
                                 + d + "\n");
}

TEST(EngineFormats, NumbersAndCompanionNames)
{
    EXPECT_EQ(formatNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(formatNumber(-1234567), "-1.23457e+06");
    EXPECT_EQ(formatNumber(1e-300 * 1e-10), "1e-310");
    EXPECT_EQ(companionName("/a.b/DECK.X.DCK", ".LST"), "/a.b/DECK.LST");
    EXPECT_EQ(companionName("/a.b/DECK", ".PLT"), "/a.b/DECK.PLT");
}

}  // namespace
