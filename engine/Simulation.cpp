#include "engine/Simulation.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The system's text for an error number, with the file it concerns.
std::string systemReason(const std::string& path, int error)
{
    return path + ": " + std::strerror(error);
}

// Reads the deck's lines. Only a regular file is read: it is opened without
// waiting, so that a FIFO in its place cannot hold the run for ever, and its
// kind is checked on the open file. False with the reason when it cannot be
// read.
bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = systemReason(path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = path + " is not a regular file.";
        return false;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        reason = systemReason(path, errno);
        ::close(fd);
        return false;
    }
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
    if (!ok)
        reason = systemReason(path, errno);
    std::fclose(file);
    return ok;
}

// Writes one line; the first failure's error stays with the file (stdio
// sets errno where its buffer goes out).
void writeLine(OutputFile& out, const std::string& text)
{
    if (!out.file)
        return;
    errno = 0;
    if ((std::fputs(text.c_str(), out.file) == EOF || std::fputs("\r\n", out.file) == EOF)
        && out.error == 0)
        out.error = errno != 0 ? errno : EIO;
}

// Puts the file's buffer out and closes it; false when that failed or an
// earlier write did.
bool closeFile(OutputFile& out)
{
    if (!out.file)
        return out.error == 0;
    errno = 0;
    if (std::fflush(out.file) != 0 && out.error == 0)
        out.error = errno != 0 ? errno : EIO;
    // fclose reports what the last write-back found (a network file system
    // may tell only then).
    errno = 0;
    if (std::fclose(out.file) != 0 && out.error == 0)
        out.error = errno != 0 ? errno : EIO;
    out.file = nullptr;
    return out.error == 0;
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
    reason_.clear();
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
    if (!listingText.empty())
        writeLine(listing_, listingText);
    closeFiles();
    return error;
}

const OutputFile* Simulation::closeFiles()
{
    const OutputFile* failed = nullptr;
    for (OutputFile* out : {&listing_, &plotData_})
        if (!closeFile(*out) && !failed)
            failed = out;
    for (OutputFile& out : outputs_)
        if (!closeFile(out) && !failed)
            failed = &out;
    running_ = false;
    return failed;
}

int32_t Simulation::openOutput(OutputFile& out, const std::string& path)
{
    out = OutputFile();
    out.path = path;
    // Opened without emptying it: a file that another run is writing stays
    // whole. Without waiting: a FIFO without a reader is refused, not waited
    // for.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0) {
        reason_ = systemReason(path, errno);
        return OutputNotOpened;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason_ = systemReason(path, errno);
        ::close(fd);
        return OutputNotOpened;
    }
    // A regular file has one writer at a time: the lock lasts until the file
    // is closed, and the kernel drops it when the process ends, however it
    // ends. A device such as /dev/null is shared by nature and not locked.
    if (S_ISREG(st.st_mode)) {
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                reason_ = path;
                return OutputInUse;
            }
            reason_ = systemReason(path, error);
            return OutputNotOpened;
        }
        if (::ftruncate(fd, 0) != 0) {
            reason_ = systemReason(path, errno);
            ::close(fd);
            return OutputNotOpened;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.file = ::fdopen(fd, "wb");
    if (!out.file) {
        reason_ = systemReason(path, errno);
        ::close(fd);
        return OutputNotOpened;
    }
    return 0;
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
    listing_ = plotData_ = OutputFile();
    outputs_.clear();
    deck_ = Deck();
    steps_ = 0;
    const std::string deckPath(deckName, strnlen(deckName, kDeckNameSize));
    const size_t slash = deckPath.find_last_of('/');
    deckDir_ = slash == std::string::npos ? std::string() : deckPath.substr(0, slash);
    if (slash == 0)
        deckDir_ = "/";

    std::vector<std::string> lines;
    // A deck that cannot be read leaves no file behind: there is no listing
    // to write, and its name may be anything.
    if (!readLines(deckPath, lines, reason_))
        return DeckNotOpened;
    deck_ = readDeck(lines);
    const std::string listingPath = deck_.listingFile.empty()
                                        ? companionName(deckPath, ".LST")
                                        : resolveFile(deck_.listingFile);
    if (const int32_t error = openOutput(listing_, listingPath))
        return fail(error, "");

    writeLine(listing_, "ZAVAVU stand-in engine: listing of " + deckPath);
    writeLine(listing_, "");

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
    if (listing_.error != 0) {
        reason_ = systemReason(listing_.path, listing_.error);
        return fail(OutputNotWritten, "");
    }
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
    // Every file is opened before the first is written: a file that
    // another run is writing stops this run at its start.
    const auto openFailed = [&](int32_t error, const std::string& path) {
        return fail(error, "*** The file " + path
                               + (error == OutputInUse ? " is being written by another run."
                                                       : " could not be opened."));
    };
    const std::string plotPath = companionName(deckPath, ".PLT");
    if (const int32_t error = openOutput(plotData_, plotPath))
        return openFailed(error, plotPath);
    outputs_.resize(deck_.outputs.size());
    for (size_t k = 0; k < deck_.outputs.size(); ++k) {
        const std::string path = resolveFile(deck_.outputs[k].file);
        if (const int32_t error = openOutput(outputs_[k], path))
            return openFailed(error, path);
    }
    writeLine(plotData_, header(plotNames));
    for (size_t k = 0; k < deck_.outputs.size(); ++k) {
        writeLine(outputs_[k], header(deck_.outputs[k].names));
        writeLine(listing_, "Unit " + std::to_string(deck_.outputs[k].unit) + ": "
                                + outputs_[k].path);
    }

    slots_ = deck_.constantValues;
    slots_.resize(size_t(deck_.slotCount()), 0.0);
    running_ = true;
    if (!evaluate(deck_.start))
        return NoFiniteValue;
    // The first row holds the start, which this call computed.
    if (const OutputFile* failed = writeRows())
        return notWritten(*failed, deck_.start);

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

const OutputFile* Simulation::writeRows()
{
    auto row = [&](OutputFile& out, const std::vector<int>& slots) {
        std::string text = formatNumber(time_);
        for (int slot : slots)
            text += " " + formatNumber(slots_[size_t(slot)]);
        writeLine(out, text);
    };
    row(plotData_, plotSlots_);
    for (size_t k = 0; k < outputs_.size(); ++k)
        row(outputs_[k], deck_.outputs[k].slots);
    // The listing's own lines were written before; a failure to put them on
    // the disk shows when its buffer goes out.
    for (const OutputFile* out : {&plotData_, &listing_})
        if (out->error != 0)
            return out;
    for (const OutputFile& out : outputs_)
        if (out.error != 0)
            return &out;
    return nullptr;
}

int32_t Simulation::notWritten(const OutputFile& file, double time)
{
    reason_ = systemReason(file.path, file.error);
    return fail(OutputNotWritten, "*** At TIME = " + formatNumber(time) + " the file " + file.path
                                      + " could not be written: " + std::strerror(file.error)
                                      + ".");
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
    if (!beyondStop)
        if (const OutputFile* failed = writeRows())
            return notWritten(*failed, time);
    fillValues(values);
    return 0;
}

int32_t Simulation::finish()
{
    writeLine(listing_, "Simulation completed: " + std::to_string(steps_)
                            + " time steps, last TIME = " + formatNumber(time_) + ".");
    // What the buffers still hold goes out now: a disk that is full shows
    // here, and the run is then no success.
    if (const OutputFile* failed = closeFiles()) {
        reason_ = systemReason(failed->path, failed->error);
        return OutputNotWritten;
    }
    return 0;
}

}  // namespace zavavu
