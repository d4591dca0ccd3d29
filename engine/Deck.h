#pragma once

// The deck of the stand-in engine: its statements read into a model that the
// simulation runs. Reading never stops at the first fault; every fault is
// kept with its line number so that the listing can show them all.

#include "engine/Expression.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zavavu {

// Longest name of a constant or equation: a curve label holds 16 characters.
inline constexpr size_t kMaxNameLength = 16;
// Variables per output file and per plot-data file besides TIME: a row of
// 15 columns stays within the 255 characters that the plot reader takes.
inline constexpr size_t kMaxColumns = 14;
inline constexpr int kPages = 5;
// Labelled divisions of the plotter's time axis at most: about what the
// widest plot can show.
inline constexpr int kMaxDivisions = 1000;
inline constexpr size_t kMaxCurvesPerAxis = 10;
inline constexpr size_t kTitleLength = 50;
// The unit that names the listing in an ASSIGN statement.
inline constexpr int kListingUnit = 6;

struct DeckMessage {
    int line = 0;  // 0: the deck as a whole
    std::string text;
};

// A constant or an equation; slot 0 of the value table is TIME, definition
// k has slot k + 1.
struct Definition {
    std::string name;
    bool constant = false;
    std::unique_ptr<Expression> expression;
    int line = 0;
};

struct OutputAssignment {
    std::string file;   // as the deck writes it
    int unit = 0;
    std::vector<std::string> names;
    std::vector<int> slots;
    int line = 0;
};

struct PlotAxis {
    bool defined = false;
    double min = 0;
    double max = 0;
    std::vector<std::string> names;
    std::vector<int> slots;
    std::string title;
    int line = 0;
};

struct PlotPage {
    std::array<PlotAxis, 2> axes;  // left, right
    std::string title;
};

struct Deck {
    bool hasSimulation = false;
    double start = 0;
    double stop = 0;
    double step = 0;
    std::vector<Definition> definitions;
    std::vector<double> constantValues;  // by slot; equations 0 until run
    std::vector<OutputAssignment> outputs;
    std::string listingFile;  // from ASSIGN ... 6, else empty
    std::array<PlotPage, kPages> pages;
    double frames = -1;     // one frame per 720 hours
    double divisions = 5;
    bool askAtFrameEnd = false;
    std::vector<DeckMessage> errors;

    int slotCount() const { return int(definitions.size()) + 1; }
    bool hasPlot() const;
    // Slot of a name, -1 when unknown. TIME is slot 0.
    int slotOf(const std::string& upperName) const;
};

// Reads the lines of a deck (without their line ends).
Deck readDeck(const std::vector<std::string>& lines);

}  // namespace zavavu
