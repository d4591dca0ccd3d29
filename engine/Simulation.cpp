#include "engine/Simulation.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zavavu {

std::string formatNumber(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string companionName(const std::string& deckPath, const std::string& extension)
{
    const size_t slash = deckPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = deckPath.find('.', nameStart);
    return deckPath.substr(0, dot == std::string::npos ? deckPath.size() : dot) + extension;
}

namespace {

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string line;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(char(c));
        }
    }
    if (!line.empty())
        lines.push_back(line);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

void writeLine(std::FILE* file, const std::string& text)
{
    if (file) {
        std::fputs(text.c_str(), file);
        std::fputs("\r\n", file);
    }
}

// Copies text into a fixed field, padded with blanks.
void putField(char* buffer, size_t offset, size_t width, const std::string& text)
{
    std::memset(buffer + offset, ' ', width);
    std::memcpy(buffer + offset, text.data(), std::min(width, text.size()));
}

std::string header(const std::vector<std::string>& names)
{
    std::string text = "TIME";
    for (const auto& name : names)
        text += " " + name;
    return text;
}

}  // namespace

int32_t Simulation::call(int32_t status, double* settings, double* values, char* labels,
                         char* titles, const char* deckName)
{
    switch (status) {
    case 0: return initialise(settings, values, labels, titles, deckName);
    case 1: return running_ ? step(values) : CalledOutOfOrder;
    case -1: return running_ ? finish() : CalledOutOfOrder;
    default: return running_ ? fail(CalledOutOfOrder, "*** The engine was called with the status "
                                                      + std::to_string(status) + ".")
                             : CalledOutOfOrder;
    }
}

int32_t Simulation::fail(int32_t error, const std::string& listingText)
{
    writeLine(listing_, listingText);
    closeFiles();
    return error;
}

bool Simulation::closeFiles()
{
    // fclose reports what the last write-back found (a network file system
    // may tell only then).
    bool ok = true;
    for (std::FILE* f : outputs_)
        if (f)
            ok = std::fclose(f) == 0 && ok;
    outputs_.clear();
    if (plotData_)
        ok = std::fclose(plotData_) == 0 && ok;
    if (listing_)
        ok = std::fclose(listing_) == 0 && ok;
    plotData_ = listing_ = nullptr;
    running_ = false;
    return ok;
}

std::string Simulation::resolveFile(const std::string& name) const
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (!path.empty() && path[0] == '/')
        return path;
    return deckDir_.empty() ? path : deckDir_ + "/" + path;
}

int32_t Simulation::initialise(double* settings, double* values, char* labels, char* titles,
                               const char* deckName)
{
    closeFiles();
    deck_ = Deck();
    steps_ = 0;
    const std::string deckPath(deckName, strnlen(deckName, kDeckNameSize));
    const size_t slash = deckPath.find_last_of('/');
    deckDir_ = slash == std::string::npos ? std::string() : deckPath.substr(0, slash);
    if (slash == 0)
        deckDir_ = "/";

    std::vector<std::string> lines;
    const bool deckRead = readLines(deckPath, lines);
    if (deckRead)
        deck_ = readDeck(lines);
    if (!deck_.listingFile.empty())
        listing_ = std::fopen(resolveFile(deck_.listingFile).c_str(), "wb");
    else
        listing_ = std::fopen(companionName(deckPath, ".LST").c_str(), "wb");

    writeLine(listing_, "ZAVAVU stand-in engine: listing of " + deckPath);
    writeLine(listing_, "");
    if (!deckRead)
        return fail(DeckNotOpened, "*** The deck file could not be opened.");
    if (!listing_)
        return fail(OutputNotOpened, "");

    // The deck with its faults below the lines they belong to.
    for (size_t i = 0; i < lines.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%5zu  ", i + 1);
        writeLine(listing_, number + lines[i]);
        for (const auto& e : deck_.errors)
            if (e.line == int(i) + 1)
                writeLine(listing_, "*** Error: " + e.text);
    }
    writeLine(listing_, "");
    for (const auto& e : deck_.errors)
        if (e.line == 0)
            writeLine(listing_, "*** Error: " + e.text);
    if (std::ferror(listing_))
        return fail(OutputNotWritten, "");
    const size_t errorCount = deck_.errors.size();
    if (errorCount > 0) {
        return fail(kDeckErrorBase + int32_t(errorCount),
                    errorCount == 1 ? std::string("One error was found in the deck.")
                                    : std::to_string(errorCount)
                                          + " errors were found in the deck.");
    }

    for (const auto& d : deck_.definitions)
        if (d.constant)
            writeLine(listing_, "Constant " + d.name + " = "
                                    + formatNumber(deck_.constantValues[size_t(
                                        deck_.slotOf(d.name))]));
    writeLine(listing_, "Simulation from " + formatNumber(deck_.start) + " to "
                            + formatNumber(deck_.stop) + " hours, time step "
                            + formatNumber(deck_.step) + " hours.");

    // The plot-data file: TIME and the equations, as many as a row holds.
    std::vector<std::string> plotNames;
    plotSlots_.clear();
    for (size_t k = 0; k < deck_.definitions.size(); ++k) {
        if (deck_.definitions[k].constant)
            continue;
        if (plotNames.size() == kMaxColumns) {
            writeLine(listing_, "The plot-data file holds the first 14 equations only.");
            break;
        }
        plotNames.push_back(deck_.definitions[k].name);
        plotSlots_.push_back(int(k) + 1);
    }
    const std::string plotPath = companionName(deckPath, ".PLT");
    plotData_ = std::fopen(plotPath.c_str(), "wb");
    if (!plotData_)
        return fail(OutputNotOpened, "*** The file " + plotPath + " could not be opened.");
    writeLine(plotData_, header(plotNames));
    for (const auto& output : deck_.outputs) {
        const std::string path = resolveFile(output.file);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return fail(OutputNotOpened, "*** The file " + path + " could not be opened.");
        outputs_.push_back(file);
        writeLine(file, header(output.names));
        writeLine(listing_, "Unit " + std::to_string(output.unit) + ": " + path);
    }

    slots_ = deck_.constantValues;
    slots_.resize(size_t(deck_.slotCount()), 0.0);
    running_ = true;
    if (!evaluate(deck_.start))
        return NoFiniteValue;
    // The first row holds the start, which this call computed.
    if (!writeRows())
        return fail(OutputNotWritten, "*** An output file could not be written at TIME = "
                                          + formatNumber(deck_.start) + ".");

    std::memset(settings, 0, sizeof(double) * kSettingsSize);
    std::memset(labels, ' ', kLabelsSize);
    std::memset(titles, ' ', kTitlesSize);
    settings[0] = deck_.start;
    settings[1] = deck_.stop;
    settings[2] = deck_.step;
    settings[14] = deck_.frames;
    settings[15] = deck_.divisions;
    settings[16] = deck_.askAtFrameEnd ? 1 : 0;
    settings[18] = deck_.hasPlot() ? 0 : -1;
    for (int p = 0; p < kPages; ++p) {
        const PlotPage& page = deck_.pages[size_t(p)];
        const int b = 20 * p;
        const size_t left = page.axes[0].names.size();
        for (int a = 0; a < 2; ++a) {
            const PlotAxis& axis = page.axes[size_t(a)];
            settings[b + 5 + a] = double(axis.names.size());
            settings[b + 7 + 2 * a] = axis.min;
            settings[b + 8 + 2 * a] = axis.max;
            for (size_t i = 0; i < axis.names.size(); ++i)
                putField(labels, kLabelLength * (size_t(b) + size_t(a) * left + i),
                         kLabelLength, axis.names[i]);
        }
        const size_t t = 150 * size_t(p);
        putField(titles, t, kTitleLength, page.axes[0].title);
        putField(titles, t + 50, kTitleLength, page.axes[1].title);
        putField(titles, t + 100, kTitleLength,
                 page.title.empty() ? "Page " + std::to_string(p + 1) : page.title);
    }
    fillValues(values);
    return 0;
}

bool Simulation::evaluate(double time, bool faultEndsRun)
{
    time_ = time;
    slots_[0] = time;
    for (size_t k = 0; k < deck_.definitions.size(); ++k) {
        const Definition& d = deck_.definitions[k];
        if (d.constant)
            continue;
        const double value = d.expression->evaluate(slots_);
        if (!std::isfinite(value)) {
            if (!faultEndsRun)
                return false;
            fail(NoFiniteValue, "*** At TIME = " + formatNumber(time) + " the equation " + d.name
                                    + " gives no finite value.");
            return false;
        }
        slots_[k + 1] = value;
    }
    return true;
}

void Simulation::fillValues(double* values) const
{
    std::memset(values, 0, sizeof(double) * kValuesSize);
    for (int p = 0; p < kPages; ++p) {
        const PlotPage& page = deck_.pages[size_t(p)];
        const size_t left = page.axes[0].slots.size();
        for (size_t a = 0; a < 2; ++a)
            for (size_t i = 0; i < page.axes[a].slots.size(); ++i)
                values[size_t(20 * p) + a * left + i] =
                    slots_[size_t(page.axes[a].slots[i])];
    }
}

bool Simulation::writeRows()
{
    auto row = [&](std::FILE* file, const std::vector<int>& slots) {
        std::string text = formatNumber(time_);
        for (int slot : slots)
            text += " " + formatNumber(slots_[size_t(slot)]);
        writeLine(file, text);
        return !std::ferror(file);
    };
    bool ok = row(plotData_, plotSlots_);
    for (size_t k = 0; k < outputs_.size(); ++k)
        ok = row(outputs_[k], deck_.outputs[k].slots) && ok;
    // The listing's own lines were written before; a failure to put them on
    // the disk shows when its buffer goes out.
    return ok && !std::ferror(listing_);
}

int32_t Simulation::step(double* values)
{
    // Step k computes TIME = start + k x step: the initialising call gave
    // the values at the start, and the runner plots step k at that time.
    ++steps_;
    const double time = deck_.start + double(steps_) * deck_.step;
    // The runner's step count covers start to stop, its last step lying one
    // step beyond: rows stop at the stop time, and beyond it an equation
    // without a finite value is no fault (the values stay those of the stop).
    const bool beyondStop = time > deck_.stop + deck_.step / 2;
    if (beyondStop) {
        const std::vector<double> kept = slots_;
        if (!evaluate(time, false)) {
            slots_ = kept;
            fillValues(values);
            return 0;
        }
    } else if (!evaluate(time)) {
        return NoFiniteValue;
    }
    if (!beyondStop && !writeRows())
        return fail(OutputNotWritten, "*** An output file could not be written at TIME = "
                                          + formatNumber(time) + ".");
    fillValues(values);
    return 0;
}

int32_t Simulation::finish()
{
    writeLine(listing_, "Simulation completed: " + std::to_string(steps_)
                            + " time steps, last TIME = " + formatNumber(time_) + ".");
    // What the buffers still hold goes out now: a disk that is full shows
    // here, and the run is then no success.
    bool ok = true;
    for (std::FILE* f : outputs_)
        ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
    ok = std::fflush(plotData_) == 0 && !std::ferror(plotData_) && ok;
    ok = std::fflush(listing_) == 0 && !std::ferror(listing_) && ok;
    return closeFiles() && ok ? 0 : OutputNotWritten;
}

}  // namespace zavavu
