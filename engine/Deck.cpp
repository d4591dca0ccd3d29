/*
 * Reads the lines of a deck into a Deck, one line at a time through DeckReader, and keeps every
 * fault in the deck's errors with its line number while reading goes on. A "!" starts a comment,
 * and a line that is blank or starts with "*" is skipped. After CONSTANTS n or EQUATIONS n, the
 * following lines are taken as definitions until n of them are used up; any other line is sent on
 * by its first word. END stops the reading. After the last line, a block that is still short and a
 * missing SIMULATION are reported, and the names used by outputs and plot axes are turned into
 * value-table slots.
 */
#include "engine/Deck.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace zavavu {

// Only an axis that names a curve counts, so a page that has only titles gives no plot.
bool Deck::hasPlot() const
{
    for (const auto& page : pages)
        for (const auto& axis : page.axes)
            if (!axis.names.empty())
                return true;
    return false;
}

// Names are compared exactly, so callers pass upper-case names. With definitions A and B,
// slotOf("B") gives 2, slotOf("TIME") gives 0 and slotOf("C") gives -1.
int Deck::slotOf(const std::string& upperName) const
{
    if (upperName == "TIME")
        return 0;
    for (size_t k = 0; k < definitions.size(); ++k)
        if (definitions[k].name == upperName)
            return int(k) + 1;
    return -1;
}

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values, which
// would be undefined.
std::string trim(const std::string& text)
{
    size_t a = 0;
    size_t b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

// Splits at whitespace; text that is empty or all blank gives no words.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

// The rest of the line after the first n words, trimmed.
std::string restAfterWords(const std::string& text, int n)
{
    // Each pass skips the blanks and then one word, so pos stops just after word n. For "PLOT 1
    // TITLE My  plot" with n = 3 this gives "My  plot" with its inner spacing kept, and a line
    // with fewer than n words gives "".
    size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    return trim(text.substr(pos));
}

bool isName(const std::string& text)
{
    // A letter first, then letters, digits or underscores: "X_1" passes, while "1X" and "A-B"
    // fail.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// A whole number written with digits only (a sign for negatives).
bool wholeNumber(const std::string& text, int& value)
{
    // The text must parse, have no fraction, lie within one million either way and be written
    // without ".", "e" or "E". So "12" and "+12" pass, but "12.0" and "1e2" fail although their
    // values are whole. The bound keeps the int conversion in range, and value is left untouched
    // on failure.
    const auto number = parseNumber(text);
    if (!number || *number != std::trunc(*number) || std::fabs(*number) > 1e6
        || text.find_first_of(".eE") != std::string::npos)
        return false;
    value = int(*number);
    return true;
}

bool isStatementWord(const std::string& word)
{
    // The words that end a definition block early when their line holds no "=".
    static const char* const kWords[] = {"SIMULATION", "CONSTANTS", "EQUATIONS",
                                         "ASSIGN", "PLOT", "END"};
    for (const char* w : kWords)
        if (word == w)
            return true;
    return false;
}

class DeckReader {
public:
    // Lines are numbered from 1 for the messages. Once END sets ended_, no later line is read.
    Deck read(const std::vector<std::string>& lines)
    {
        for (size_t i = 0; i < lines.size() && !ended_; ++i)
            readLine(int(i) + 1, lines[i]);
        // A block still waiting for definitions at the end of the deck or at END is reported here.
        if (block_.remaining > 0)
            blockShort();
        if (!deck_.hasSimulation)
            error(0, "The deck has no SIMULATION statement.");
        // Names are resolved last, so outputs and curves may name definitions that stand below
        // them.
        resolveNames();
        return std::move(deck_);
    }

private:
    // The open CONSTANTS or EQUATIONS block: its kind, its declared count, the definitions still
    // expected and its statement line for the shortfall message.
    struct Block {
        bool constants = false;
        int count = 0;
        int remaining = 0;
        int line = 0;
    };

    void error(int line, const std::string& text) { deck_.errors.push_back({line, text}); }

    void readLine(int number, const std::string& raw)
    {
        std::string line = raw;
        // Everything after the first "!" is dropped, even a "!" that stands inside a title.
        const size_t bang = line.find('!');
        if (bang != std::string::npos)
            line.erase(bang);
        line = trim(line);
        if (line.empty() || line[0] == '*')
            return;
        const auto parts = words(line);
        // parts is never empty here, because the trimmed line holds a non-blank character.
        const std::string keyword = upper(parts[0]);
        // Inside a block, a line is a definition when it holds "=" or does not start with a
        // statement word. A faulty definition still uses up one place of the count. So EQUATIONS 3
        // followed by one definition and a PLOT line reports the shortfall, and then the PLOT line
        // is read as a statement.
        if (block_.remaining > 0) {
            if (line.find('=') != std::string::npos || !isStatementWord(keyword)) {
                definition(number, line);
                --block_.remaining;
                return;
            }
            blockShort();
        }
        statement(number, line, parts, keyword);
    }

    void blockShort()
    {
        // With EQUATIONS 4 and one definition still missing, found is 3 and the message reads
        // "EQUATIONS 4 is followed by only 3 definitions.". remaining drops to 0 so that the
        // following lines are read as statements.
        const int found = block_.count - block_.remaining;
        error(block_.line, std::string(block_.constants ? "CONSTANTS" : "EQUATIONS") + " "
                               + std::to_string(block_.count) + " is followed by only "
                               + std::to_string(found)
                               + (found == 1 ? " definition." : " definitions."));
        block_.remaining = 0;
    }

    void statement(int number, const std::string& line, const std::vector<std::string>& parts,
                   const std::string& keyword)
    {
        // The keyword comes upper-cased, so "end" works too; an unknown word is quoted as it is
        // written.
        if (keyword == "SIMULATION")
            simulation(number, parts);
        else if (keyword == "CONSTANTS" || keyword == "EQUATIONS")
            block(number, parts, keyword == "CONSTANTS");
        else if (keyword == "ASSIGN")
            assign(number, parts);
        else if (keyword == "PLOT")
            plot(number, line, parts);
        else if (keyword == "END")
            ended_ = true;
        else
            error(number, "Unknown statement \"" + parts[0] + "\".");
    }

    void simulation(int number, const std::vector<std::string>& parts)
    {
        if (deck_.hasSimulation) {
            error(number, "The deck has a second SIMULATION statement.");
            return;
        }
        // Exactly three numbers must follow the keyword. A second SIMULATION is refused before
        // anything is stored.
        std::optional<double> v[3];
        for (int k = 0; k < 3; ++k)
            if (size_t(k) + 1 < parts.size())
                v[k] = parseNumber(parts[size_t(k) + 1]);
        if (parts.size() != 4 || !v[0] || !v[1] || !v[2]) {
            error(number, "SIMULATION needs three numbers: start, stop and time step.");
            return;
        }
        // The stop and step checks below still leave the values stored and hasSimulation set, so
        // no "no SIMULATION" fault follows them.
        deck_.hasSimulation = true;
        deck_.start = *v[0];
        deck_.stop = *v[1];
        deck_.step = *v[2];
        if (deck_.stop < deck_.start)
            error(number, "The stop time lies before the start time.");
        if (deck_.step <= 0)
            error(number, "The time step must be positive.");
    }

    void block(int number, const std::vector<std::string>& parts, bool constants)
    {
        int count = 0;
        // A count of 0 opens a block that expects nothing, so the next line is read as a
        // statement. The old block needs no reset here, because readLine closed any unfinished
        // block before calling statement.
        if (parts.size() != 2 || !wholeNumber(parts[1], count) || count < 0) {
            error(number, parts[0] + " needs the number of definitions that follow.");
            return;
        }
        block_ = {constants, count, count, number};
    }

    void definition(int number, const std::string& line)
    {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error(number, "A definition NAME = expression is expected here.");
            return;
        }
        // The text before the first "=" is the name, and the rest is the expression. TIME and
        // every earlier definition of either kind already have a slot, so either one is refused
        // here.
        const std::string name = upper(trim(line.substr(0, eq)));
        if (!isName(name)) {
            error(number, "\"" + trim(line.substr(0, eq)) + "\" is not a name.");
            return;
        }
        if (name.size() > kMaxNameLength) {
            error(number, "The name " + name + " is longer than 16 characters.");
            return;
        }
        if (deck_.slotOf(name) >= 0) {
            error(number, name == "TIME" ? std::string("TIME cannot be defined.")
                                         : "The name " + name + " is defined twice.");
            return;
        }
        const bool constants = block_.constants;
        // Constants see the constants before them; equations see TIME too and
        // every definition above them.
        auto lookup = [&](const std::string& n) -> std::optional<int> {
            const int slot = deck_.slotOf(n);
            // A constant needs slot > 0, which keeps TIME (slot 0) and the equations out of a
            // CONSTANTS block. A name defined further down has no slot yet, so neither kind of
            // block can use it.
            const bool constant = slot > 0 && deck_.definitions[size_t(slot) - 1].constant;
            if (slot < 0 || (constants && !constant))
                return std::nullopt;
            return slot;
        };
        std::string why;
        auto expression = Expression::parse(line.substr(eq + 1), lookup, why);
        if (!expression) {
            error(number, "In the definition of " + name + ": " + why + ".");
            return;
        }
        double value = 0;
        // A constant is computed once, here, from the values of the constants above it; a result
        // such as 1/0 is refused. The first constant is computed while the table is still empty,
        // which works because it can name no slot.
        if (constants) {
            value = expression->evaluate(deck_.constantValues);
            if (!std::isfinite(value)) {
                error(number, "The constant " + name + " gives no finite value.");
                return;
            }
        }
        // TIME's entry goes in before the first definition's value, so that each value's index
        // equals its slot: the first definition lands at index 1.
        if (deck_.constantValues.empty())
            deck_.constantValues.push_back(0);  // TIME
        deck_.constantValues.push_back(value);
        deck_.definitions.push_back({name, constants, std::move(expression), number});
    }

    void assign(int number, const std::vector<std::string>& parts)
    {
        int unit = 0;
        // The form is ASSIGN file unit names..., with a whole unit of at least 1.
        if (parts.size() < 3 || !wholeNumber(parts[2], unit) || unit < 1) {
            error(number, "ASSIGN needs a file name and a unit number above 0.");
            return;
        }
        for (const auto& o : deck_.outputs)
            if (o.unit == unit) {
                error(number, "The unit " + std::to_string(unit) + " is assigned twice.");
                return;
            }
        // The listing unit never enters outputs, so a second unit 6 is caught by listingFile
        // already being set.
        if (unit == kListingUnit) {
            if (parts.size() > 3)
                error(number, "The unit 6 names the listing; it takes no variables.");
            else if (!deck_.listingFile.empty())
                error(number, "The unit 6 is assigned twice.");
            else
                deck_.listingFile = parts[1];
            return;
        }
        // Two outputs in one file would mix their rows.
        for (const auto& o : deck_.outputs)
            if (upper(o.file) == upper(parts[1])) {
                error(number, "The file " + parts[1] + " is assigned twice.");
                return;
            }
        OutputAssignment output;
        output.file = parts[1];
        output.unit = unit;
        output.line = number;
        // "ASSIGN OUT.DAT 7 X Y" gives unit 7 with the names X and Y; their slots are filled in by
        // resolveNames.
        for (size_t k = 3; k < parts.size(); ++k)
            output.names.push_back(upper(parts[k]));
        if (output.names.empty()) {
            error(number, "ASSIGN of the unit " + std::to_string(unit)
                              + " names no variable to write.");
            return;
        }
        if (output.names.size() > kMaxColumns) {
            error(number, "An output file holds at most 14 variables besides TIME.");
            return;
        }
        deck_.outputs.push_back(std::move(output));
    }

    void plot(int number, const std::string& line, const std::vector<std::string>& parts)
    {
        // what is the second word upper-cased, or empty when there is none.
        const std::string what = parts.size() > 1 ? upper(parts[1]) : std::string();
        int value = 0;
        if (what == "FRAMES" || what == "DIVISIONS") {
            // FRAMES also takes -1, the deck's default; DIVISIONS takes 1 to kMaxDivisions.
            if (parts.size() != 3 || !wholeNumber(parts[2], value)
                || (value < 1 && !(what == "FRAMES" && value == -1))) {
                error(number, "PLOT " + what + " needs a whole number above 0"
                                  + (what == "FRAMES" ? " (or -1)." : "."));
                return;
            }
            // More labelled divisions than a plot's width can show only cost
            // the plotter drawing time.
            if (what == "DIVISIONS" && value > kMaxDivisions) {
                error(number, "PLOT DIVISIONS needs a whole number from 1 to "
                                  + std::to_string(kMaxDivisions) + ".");
                return;
            }
            (what == "FRAMES" ? deck_.frames : deck_.divisions) = value;
            return;
        }
        if (what == "ASK") {
            if (parts.size() != 2)
                error(number, "PLOT ASK takes nothing more.");
            // PLOT ASK with extra words is reported but still sets the flag.
            deck_.askAtFrameEnd = true;
            return;
        }
        int page = 0;
        if (!wholeNumber(what, page) || page < 1 || page > kPages || parts.size() < 3) {
            error(number, "PLOT needs a page number from 1 to 5, then LEFT, RIGHT or TITLE.");
            return;
        }
        PlotPage& target = deck_.pages[size_t(page) - 1];
        const std::string side = upper(parts[2]);
        if (side == "TITLE") {
            // Titles keep their spacing and are cut to 50 characters; a later title replaces an
            // earlier one.
            target.title = restAfterWords(line, 3).substr(0, kTitleLength);
            return;
        }
        if (side != "LEFT" && side != "RIGHT") {
            error(number, "PLOT needs LEFT, RIGHT or TITLE after the page number.");
            return;
        }
        PlotAxis& axis = target.axes[side == "LEFT" ? 0 : 1];
        // An axis title does not set defined, so it may come before or after the axis line.
        if (parts.size() > 3 && upper(parts[3]) == "TITLE") {
            axis.title = restAfterWords(line, 4).substr(0, kTitleLength);
            return;
        }
        // The minimum and maximum stand at words 3 and 4 and the curve names from word 5 on. "PLOT
        // 2 RIGHT 0 100 X Y" gives the right axis of page 2 from 0 to 100 with the curves X and Y.
        std::optional<double> min = parts.size() > 3 ? parseNumber(parts[3]) : std::nullopt;
        std::optional<double> max = parts.size() > 4 ? parseNumber(parts[4]) : std::nullopt;
        if (!min || !max || parts.size() < 6) {
            error(number, "PLOT " + what + " " + side
                              + " needs the axis minimum, maximum and at least one name.");
            return;
        }
        if (*max <= *min) {
            error(number, "The axis maximum must lie above its minimum.");
            return;
        }
        if (axis.defined) {
            error(number, "The " + side + " axis of page " + what + " is defined twice.");
            return;
        }
        // parts.size() - 5 is the number of curve names; it cannot wrap, because at least six
        // words are present here.
        if (parts.size() - 5 > kMaxCurvesPerAxis) {
            error(number, "An axis holds at most 10 curves.");
            return;
        }
        axis.defined = true;
        axis.min = *min;
        axis.max = *max;
        axis.line = number;
        for (size_t k = 5; k < parts.size(); ++k)
            axis.names.push_back(upper(parts[k]));
    }

    // Outputs and curves may name definitions that stand further down.
    void resolveNames()
    {
        // An unknown name is reported at its statement's line and gets slot 0, so that slots stays
        // parallel to names.
        auto resolve = [&](const std::vector<std::string>& names, std::vector<int>& slots,
                           int line) {
            for (const auto& name : names) {
                const int slot = deck_.slotOf(name);
                if (slot < 0)
                    error(line, "\"" + name + "\" is not defined in the deck.");
                slots.push_back(slot < 0 ? 0 : slot);
            }
        };
        for (auto& output : deck_.outputs)
            resolve(output.names, output.slots, output.line);
        for (auto& page : deck_.pages)
            for (auto& axis : page.axes)
                resolve(axis.names, axis.slots, axis.line);
    }

    // deck_ is filled while the lines are read and moved out by read; ended_ is set by END.
    Deck deck_;
    Block block_;
    bool ended_ = false;
};

}  // namespace

Deck readDeck(const std::vector<std::string>& lines)
{
    // A fresh reader for each deck, so no block or END state carries over from one deck to the
    // next.
    return DeckReader().read(lines);
}

}  // namespace zavavu
