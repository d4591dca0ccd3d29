// Expressions and deck statements of the stand-in engine.

#include "engine/Deck.h"
#include "engine/Expression.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zavavu;

namespace {

// One expression and the value it must give, with TIME, A and B in slots 0, 1 and 2.
struct ExpressionCase {
    const char* text;
    double expected;
};

// Lets gtest show a failing row by its expression text instead of its raw bytes.
void PrintTo(const ExpressionCase& c, std::ostream* out)
{
    *out << c.text;
}

class ExpressionValue : public testing::TestWithParam<ExpressionCase> {};

// Slots: 0 TIME = 2, 1 A = 3, 2 B = -4.
std::optional<int> lookup(const std::string& name)
{
    // Only upper-case names match here, so the row "a * time + b" passing shows that the parser
    // hands names to lookup upper-cased.
    if (name == "TIME") return 0;
    if (name == "A") return 1;
    if (name == "B") return 2;
    // An unknown name gets no slot, and parse reports it as not defined before this line, as the C
    // + 1 row checks.
    return std::nullopt;
}

TEST_P(ExpressionValue, Evaluates)
{
    std::string error;
    auto e = Expression::parse(GetParam().text, lookup, error);
    ASSERT_TRUE(e) << error;
    // The vector gives the slot values in lookup's order: TIME 2, A 3, B -4.
    EXPECT_NEAR(e->evaluate({2, 3, -4}), GetParam().expected, 1e-12);
}

// These rows pin precedence and grouping. -2^2 is -4, so ^ binds tighter than unary minus. 2^3^2
// is 2^9 = 512, so ^ groups right. 10 - 4 - 3 is 3, so - groups left. INT(-2.7) + ABS(B) = -2 + 4
// shows truncation toward zero, and LOG(1000) = 3 shows base 10.
INSTANTIATE_TEST_SUITE_P(Table, ExpressionValue, testing::Values(
    ExpressionCase{"1 + 2 * 3", 7},
    ExpressionCase{"(1 + 2) * 3", 9},
    ExpressionCase{"10 - 4 - 3", 3},
    ExpressionCase{"12 / 3 / 2", 2},
    ExpressionCase{"-2^2", -4},
    ExpressionCase{"2^3^2", 512},
    ExpressionCase{"a * time + b", 2},
    ExpressionCase{"1.5E2 + .5", 150.5},
    ExpressionCase{"2e-1*10", 2},
    ExpressionCase{"max(a, b) + min(a, b)", -1},
    ExpressionCase{"INT(-2.7) + ABS(B)", 2},
    ExpressionCase{"SQRT(16) + LOG(1000) + LN(EXP(2))", 9},
    ExpressionCase{"SIN(0) + COS(0) + TAN(0)", 1},
    ExpressionCase{"--3", 3}),
    [](const testing::TestParamInfo<ExpressionCase>& info) {
        return kvltest::RowName(info.param.text);
    });

// One refused text and the exact error message that parse must set for it.
struct ExpressionError {
    const char* text;
    const char* error;
};

void PrintTo(const ExpressionError& c, std::ostream* out)
{
    *out << c.text;
}

class ExpressionRefused : public testing::TestWithParam<ExpressionError> {};

TEST_P(ExpressionRefused, NamesTheFault)
{
    std::string error;
    // Both the refusal and its wording are checked, so changing a message breaks the matching row.
    EXPECT_FALSE(Expression::parse(GetParam().text, lookup, error));
    EXPECT_EQ(error, GetParam().error);
}

// An empty text and a trailing operator give the same message. "1 2" shows that the whole text
// must be used, and "1..2" is taken as one malformed number.
INSTANTIATE_TEST_SUITE_P(Table, ExpressionRefused, testing::Values(
    ExpressionError{"", "the expression ends too early"},
    ExpressionError{"1 +", "the expression ends too early"},
    ExpressionError{"(1 + 2", "a \")\" is missing"},
    ExpressionError{"1 2", "unexpected \"2\""},
    ExpressionError{"C + 1", "\"C\" is not defined before this line"},
    ExpressionError{"FOO(1)", "\"FOO\" is not a function"},
    ExpressionError{"MAX(1)", "MAX takes 2 arguments"},
    ExpressionError{"SIN(1, 2)", "SIN takes 1 argument"},
    ExpressionError{"1..2", "\"1..2\" is not a number"},
    ExpressionError{"3 # 4", "unexpected \"#\""}),
    [](const testing::TestParamInfo<ExpressionError>& info) {
        return kvltest::RowName(info.param.text);
    });

// Expressions built to exhaust the stack: deep nesting and long chains are
// deck faults on their line, while the largest allowed ones still evaluate.
TEST(Deck, HugeExpressionsAreFaultsNotCrashes)
{
    // Builds n copies of piece, to make inputs far past the parser's limits.
    const auto repeat = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    struct Case {
        std::string expression;
        std::string error;  // empty: accepted
    };
    // Each refused row breaks a limit in a different way: parentheses, a flat chain of 200001
    // terms, stacked unary minus, a ^ chain and nested calls. The accepted rows sit just inside
    // the limits, at 150 levels and exactly 2000 terms.
    const Case cases[] = {
        {repeat("(", 30000) + "1" + repeat(")", 30000),
         "the expression nests more than 200 levels deep"},
        {"1" + repeat("+1", 200000), "the expression holds more than 2000 terms"},
        {repeat("-", 100000) + "1", "the expression nests more than 200 levels deep"},
        {"2" + repeat("^2", 100000), "the expression nests more than 200 levels deep"},
        {repeat("SIN(", 50000) + "1" + repeat(")", 50000),
         "the expression nests more than 200 levels deep"},
        {repeat("(", 150) + "1" + repeat(")", 150), ""},
        {"1" + repeat("+1", 1999), ""},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters label a failure, since the texts run to hundreds of
        // thousands of characters.
        SCOPED_TRACE(c.expression.substr(0, 20));
        // The definition is on the deck's third line, and that is the line each fault must name.
        const Deck deck = readDeck({"SIMULATION 0 1 1", "EQUATIONS 1", "X = " + c.expression});
        if (c.error.empty()) {
            // The streamed errors[0] is evaluated only when the assertion fails, that is, when
            // errors is not empty.
            ASSERT_TRUE(deck.errors.empty()) << deck.errors[0].text;
            // 150 nested 1s give 1 and 2000 ones give 2000, and both values are finite.
            EXPECT_TRUE(std::isfinite(deck.definitions[0].expression->evaluate({0, 0})));
        } else {
            ASSERT_EQ(deck.errors.size(), 1u);
            EXPECT_EQ(deck.errors[0].line, 3);
            EXPECT_EQ(deck.errors[0].text, "In the definition of X: " + c.error + ".");
        }
    }
}

TEST(Expression, DivisionByZeroIsLeftToTheCaller)
{
    std::string error;
    // With TIME at 2 the divisor is zero, yet parse accepts the text.
    auto e = Expression::parse("1 / (TIME - 2)", lookup, error);
    ASSERT_TRUE(e);
    // evaluate gives a non-finite value rather than an error. In a deck, by contrast, the row A =
    // 1/0 is a fault, because a constant must give a finite value.
    EXPECT_FALSE(std::isfinite(e->evaluate({2, 0, 0})));
}

Deck read(std::initializer_list<const char*> lines)
{
    // Copies the C strings into the vector of strings that readDeck takes.
    return readDeck(std::vector<std::string>(lines.begin(), lines.end()));
}

TEST(Deck, ReadsStatementsInAnyCaseWithComments)
{
    // Lines starting with * (after any blanks) are comments, and keywords match in any case. Text
    // after ! is dropped, and a comment between constants does not count as one of them. The line
    // after END would otherwise be an unknown statement.
    const Deck deck = read({
        "* a comment",
        "   *| Area|m2|ft2",
        "simulation 0 24 0.25",
        "Constants 2",
        "a = 2   ! area",
        "* between constants",
        "B=a*3",
        "EQUATIONS 1",
        "q = b * time",
        "assign out.o1 12 Q A",
        "ASSIGN run.lst 6",
        "PLOT 2 LEFT -1 5 q time",
        "PLOT 2 LEFT TITLE Heat  flow",
        "PLOT 2 TITLE Second page",
        "PLOT FRAMES 3",
        "PLOT DIVISIONS 4",
        "PLOT ASK",
        "END",
        "this line is not read",
    });
    ASSERT_TRUE(deck.errors.empty()) << deck.errors[0].line << ": " << deck.errors[0].text;
    EXPECT_TRUE(deck.hasSimulation);
    EXPECT_EQ(deck.step, 0.25);
    // The three definitions are A, B and Q: constants and equations share one list, in deck order.
    ASSERT_EQ(deck.definitions.size(), 3u);
    EXPECT_EQ(deck.definitions[1].name, "B");
    // Slot 0 is TIME, and the definitions take slots from 1 in order. So B is slot 2 and holds 2 ×
    // 3 = 6, and the same numbering turns Q A into {3, 1}.
    EXPECT_EQ(deck.constantValues[2], 6);
    EXPECT_FALSE(deck.definitions[2].constant);
    // Unit 6 sets the listing file instead of adding an output.
    ASSERT_EQ(deck.outputs.size(), 1u);
    EXPECT_EQ(deck.outputs[0].file, "out.o1");
    EXPECT_EQ(deck.outputs[0].slots, (std::vector<int>{3, 1}));
    EXPECT_EQ(deck.listingFile, "run.lst");
    // Pages are indexed from 0, so PLOT 2 lands in pages[1].
    const PlotAxis& left = deck.pages[1].axes[0];
    EXPECT_EQ(left.slots, (std::vector<int>{3, 0}));
    EXPECT_EQ(left.min, -1);
    // The title keeps the rest of the line as written, double blank included.
    EXPECT_EQ(left.title, "Heat  flow");
    EXPECT_EQ(deck.pages[1].title, "Second page");
    EXPECT_EQ(deck.frames, 3);
    EXPECT_EQ(deck.divisions, 4);
    EXPECT_TRUE(deck.askAtFrameEnd);
    EXPECT_TRUE(deck.hasPlot());
}

struct DeckFault {
    std::vector<const char*> lines;  // appended to a valid SIMULATION line
    int line;
    const char* error;
};

void PrintTo(const DeckFault& c, std::ostream* out)
{
    *out << c.error;
}

class DeckFaults : public testing::TestWithParam<DeckFault> {};

TEST_P(DeckFaults, AreListedWithTheirLine)
{
    std::vector<std::string> lines{"SIMULATION 0 10 1"};
    for (const char* l : GetParam().lines)
        lines.push_back(l);
    const Deck deck = readDeck(lines);
    ASSERT_EQ(deck.errors.size(), 1u) << deck.errors[0].text;
    EXPECT_EQ(deck.errors[0].line, GetParam().line);
    EXPECT_EQ(deck.errors[0].text, GetParam().error);
}

// Count faults are reported on the CONSTANTS line itself. Names compare without regard to case (a
// after A), and so do file names (A.O1 after a.o1). 16 characters is the longest name allowed, and
// eleven names exceed the ten curves an axis takes. DIVISIONS 1000000 checks a value far past the
// range, not just one over it.
INSTANTIATE_TEST_SUITE_P(Table, DeckFaults, testing::Values(
    DeckFault{{"FOO 1"}, 2, "Unknown statement \"FOO\"."},
    DeckFault{{"SIMULATION 0 5 1"}, 2, "The deck has a second SIMULATION statement."},
    DeckFault{{"CONSTANTS 2", "A = 1", "EQUATIONS 0"}, 2,
              "CONSTANTS 2 is followed by only 1 definition."},
    DeckFault{{"CONSTANTS 1"}, 2, "CONSTANTS 1 is followed by only 0 definitions."},
    DeckFault{{"CONSTANTS x"}, 2, "CONSTANTS needs the number of definitions that follow."},
    DeckFault{{"CONSTANTS 1", "A 1"}, 3, "A definition NAME = expression is expected here."},
    DeckFault{{"CONSTANTS 1", "1A = 1"}, 3, "\"1A\" is not a name."},
    DeckFault{{"CONSTANTS 1", "ABCDEFGHIJKLMNOPQ = 1"}, 3,
              "The name ABCDEFGHIJKLMNOPQ is longer than 16 characters."},
    DeckFault{{"CONSTANTS 2", "A = 1", "a = 2"}, 4, "The name A is defined twice."},
    DeckFault{{"EQUATIONS 1", "TIME = 1"}, 3, "TIME cannot be defined."},
    DeckFault{{"CONSTANTS 1", "A = TIME"}, 3,
              "In the definition of A: \"TIME\" is not defined before this line."},
    DeckFault{{"EQUATIONS 2", "X = Y", "Y = 1"}, 3,
              "In the definition of X: \"Y\" is not defined before this line."},
    DeckFault{{"CONSTANTS 1", "A = 1/0"}, 3, "The constant A gives no finite value."},
    DeckFault{{"ASSIGN out.o1 12"}, 2, "ASSIGN of the unit 12 names no variable to write."},
    DeckFault{{"ASSIGN out.o1 0 TIME"}, 2,
              "ASSIGN needs a file name and a unit number above 0."},
    DeckFault{{"ASSIGN a.o1 12 TIME", "ASSIGN b.o1 12 TIME"}, 3,
              "The unit 12 is assigned twice."},
    DeckFault{{"ASSIGN a.o1 12 TIME", "ASSIGN A.O1 13 TIME"}, 3,
              "The file A.O1 is assigned twice."},
    DeckFault{{"ASSIGN a.lst 6 TIME"}, 2, "The unit 6 names the listing; it takes no variables."},
    DeckFault{{"ASSIGN a.o1 12 T"}, 2, "\"T\" is not defined in the deck."},
    DeckFault{{"PLOT 6 LEFT 0 1 TIME"}, 2,
              "PLOT needs a page number from 1 to 5, then LEFT, RIGHT or TITLE."},
    DeckFault{{"PLOT 1 UP 0 1 TIME"}, 2,
              "PLOT needs LEFT, RIGHT or TITLE after the page number."},
    DeckFault{{"PLOT 1 LEFT 0 1"}, 2,
              "PLOT 1 LEFT needs the axis minimum, maximum and at least one name."},
    DeckFault{{"PLOT 1 LEFT 1 1 TIME"}, 2, "The axis maximum must lie above its minimum."},
    DeckFault{{"PLOT 1 LEFT 0 1 TIME", "PLOT 1 LEFT 0 2 TIME"}, 3,
              "The LEFT axis of page 1 is defined twice."},
    DeckFault{{"PLOT 1 LEFT 0 1 TIME TIME TIME TIME TIME TIME TIME TIME TIME TIME TIME"}, 2,
              "An axis holds at most 10 curves."},
    DeckFault{{"PLOT FRAMES 0"}, 2, "PLOT FRAMES needs a whole number above 0 (or -1)."},
    DeckFault{{"PLOT DIVISIONS 1001"}, 2, "PLOT DIVISIONS needs a whole number from 1 to 1000."},
    DeckFault{{"PLOT DIVISIONS 1000000"}, 2,
              "PLOT DIVISIONS needs a whole number from 1 to 1000."}),
    [](const testing::TestParamInfo<DeckFault>& info) {
        // The row name joins the appended lines with blanks.
        std::string lines;
        for (const char* line : info.param.lines)
            lines += (lines.empty() ? "" : " ") + std::string(line);
        return kvltest::RowName(lines);
    });

TEST(Deck, SimulationFaults)
{
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"SIMULATION 0 10", "SIMULATION needs three numbers: start, stop and time step."},
        {"SIMULATION 0 ten 1", "SIMULATION needs three numbers: start, stop and time step."},
        {"SIMULATION 10 0 1", "The stop time lies before the start time."},
        {"SIMULATION 0 10 0", "The time step must be positive."},
        {"SIMULATION 0 10 -1", "The time step must be positive."},
    };
    // Each bad SIMULATION line is read alone, and only its first fault is compared.
    for (const auto& c : cases) {
        const Deck deck = readDeck({c.line});
        ASSERT_FALSE(deck.errors.empty()) << c.line;
        EXPECT_EQ(deck.errors[0].text, c.error) << c.line;
    }
    const Deck none = readDeck({"CONSTANTS 0"});
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(none.errors[0].line, 0);
    EXPECT_EQ(none.errors[0].text, "The deck has no SIMULATION statement.");
}

TEST(Deck, EveryFaultCountsAndReadingGoesOn)
{
    const Deck deck = read({"SIMULATION 0 1 1", "BAD", "CONSTANTS 2", "A = (", "B = A",
                            "ALSO BAD"});
    ASSERT_EQ(deck.errors.size(), 4u);
    EXPECT_EQ(deck.errors[0].line, 2);
    EXPECT_EQ(deck.errors[1].line, 4);
    // B refers to the refused A, so it is refused too.
    EXPECT_EQ(deck.errors[2].line, 5);
    EXPECT_EQ(deck.errors[3].line, 6);
}

}  // namespace
