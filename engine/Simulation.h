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
};
// Deck faults are answered as this plus their count.
inline constexpr int32_t kDeckErrorBase = 1000;

class Simulation {
public:
    ~Simulation() { closeFiles(); }

    // One call of the entry routine; returns the answer for the status.
    int32_t call(int32_t status, double* settings, double* values, char* labels, char* titles,
                 const char* deckName);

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
    bool writeRows();
    int32_t fail(int32_t error, const std::string& listingText);
    // Closes every file; false when one of them failed to close.
    bool closeFiles();
    std::string resolveFile(const std::string& name) const;

    Deck deck_;
    bool running_ = false;
    long steps_ = 0;
    double time_ = 0;
    std::vector<double> slots_;
    std::string deckDir_;
    std::FILE* listing_ = nullptr;
    std::FILE* plotData_ = nullptr;
    std::vector<int> plotSlots_;
    std::vector<std::FILE*> outputs_;
};

// Text of a number in the data files: at most 6 significant digits, never
// depending on the locale.
std::string formatNumber(double value);
// "<path up to the first '.' of its file name>" + extension.
std::string companionName(const std::string& deckPath, const std::string& extension);

}  // namespace zavavu
