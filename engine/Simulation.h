#pragma once

// One run of a deck through the engine's entry routine: the initialising
// call reads the deck and opens the files, every step call computes one time
// step and writes its rows, the final call closes the files.

#include "engine/Deck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zavavu {

// Sizes of the runner's exchange buffers.
inline constexpr int kSettingsSize = 1000;
inline constexpr int kValuesSize = 1000;
inline constexpr int kLabelsSize = 2000;
inline constexpr int kTitlesSize = 750;
inline constexpr int kDeckNameSize = 160;
inline constexpr int kLabelLength = 16;

// Error numbers answered by the engine; their texts stand in err.txt.
enum EngineError : int32_t {
    DeckNotOpened = 1,
    CalledOutOfOrder = 2,
    OutputNotOpened = 3,
    NoFiniteValue = 4,
    OutputNotWritten = 5,
    OutputInUse = 6,
};
// Deck faults are answered as this plus their count.
inline constexpr int32_t kDeckErrorBase = 1000;

// A file that the engine writes. It is held under an exclusive lock from
// its opening to its closing, so that two runs never write one file; the
// system's error of its first failed write is kept for the report.
struct OutputFile {
    std::FILE* file = nullptr;
    std::string path;
    int error = 0;  // errno of the first failed write; 0 while none failed
};

class Simulation {
public:
    ~Simulation() { closeFiles(); }

    // One call of the entry routine; returns the answer for the status.
    int32_t call(int32_t status, double* settings, double* values, char* labels, char* titles,
                 const char* deckName);

    // What the last error answer was about: the file it names and the
    // system's reason ("<file>: <reason>"), or the file alone when no
    // system error lies behind it; empty after a successful call.
    const std::string& reason() const { return reason_; }

private:
    int32_t initialise(double* settings, double* values, char* labels, char* titles,
                       const char* deckName);
    int32_t step(double* values);
    int32_t finish();
    // Evaluates every equation at TIME; false when one gives no finite value,
    // which then ends the run with the listing told unless faultEndsRun is
    // false.
    bool evaluate(double time, bool faultEndsRun = true);
    void fillValues(double* values) const;
    // The file whose rows could not be written; nothing when all were.
    const OutputFile* writeRows();
    // The run ends: file could not be written at time.
    int32_t notWritten(const OutputFile& file, double time);
    int32_t fail(int32_t error, const std::string& listingText);
    // Opens path for writing into out, under its lock; 0, or the error
    // answered (the reason kept) when it cannot be opened or another run
    // is writing it. Such a file is left as it was.
    int32_t openOutput(OutputFile& out, const std::string& path);
    // Puts the files' buffers out and closes them; the first file that
    // failed on the way (any write of the run included), else nothing.
    const OutputFile* closeFiles();
    std::string resolveFile(const std::string& name) const;

    Deck deck_;
    bool running_ = false;
    long steps_ = 0;
    double time_ = 0;
    std::vector<double> slots_;
    std::string deckDir_;
    std::string reason_;
    OutputFile listing_;
    OutputFile plotData_;
    std::vector<int> plotSlots_;
    std::vector<OutputFile> outputs_;
};

// Text of a number in the data files: at most 6 significant digits, never
// depending on the locale.
std::string formatNumber(double value);
// "<path up to the first '.' of its file name>" + extension.
std::string companionName(const std::string& deckPath, const std::string& extension);

}  // namespace zavavu
