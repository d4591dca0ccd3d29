/*
 * Checks the number formatting, number parsing, text, colour and message helpers of the kvl logic
 * with table-driven Google Test suites. Each parameterised table pairs an input with its exact
 * expected result, and RowName builds each test name from the row's own values. The parsing tests
 * first fill their output variables with values no row expects. That way each row also proves
 * whether the routine wrote its output or left it alone. The message tests install a recording
 * dialogs object before each test and clear the hook afterwards, so every dialog and beep call
 * lands in that recorder.
 */
#include "shell/logic/Lib1.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts to std::string so EXPECT_EQ can compare with the char literals in the tables and print
// both sides readably when a row fails.
std::string s(const QString& text)
{
    return text.toStdString();
}

// ---------------------------------------------------------------- FormatReal

struct FormatCase {
    bool fixed;
    int decimals;
    long double x;
    const char* text;
};

class FormatRealTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatRealTest, Text)
{
    const FormatCase& c = GetParam();
    // The format is built as {fixed, decimals}, the same field order ChooseRealFormat is compared
    // against further down.
    EXPECT_EQ(s(kvl::FormatReal({c.fixed, int16_t(c.decimals)}, c.x)), c.text);
}

// Worked rows: 9.999 fixed with 2 decimals gives 10.00, the rounding carry adding a digit. 190 in
// exponent form with 0 decimals gives 1E+02, not 2E+02. 9.999 in exponent form with 2 decimals
// gives 1.00E+01, the carry moving into the exponent. 20 decimals still stop at 17 after the
// point, which is the 18-digit limit.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatRealTest,
    ::testing::Values(
        // fixed notation: rounded, no leading blanks of the 21-character field
        FormatCase{true, 3, 3.5L, "3.500"}, FormatCase{true, 0, 12345.0L, "12345"},
        FormatCase{true, 1, 0.0L, "0.0"}, FormatCase{true, 2, 9.999L, "10.00"},
        FormatCase{true, 2, -2.5L, "-2.50"}, FormatCase{true, 0, 0.4L, "0"},
        FormatCase{true, 4, 0.5L, "0.5000"},
        // no more than 18 significant digits; the rest are zeros
        FormatCase{true, 1, 123456789012345678901.0L, "123456789012345679000.0"},
        // exponent notation: four-digit exponent shortened, Decimals 0 drops
        // the point and the digit without rounding
        FormatCase{false, 0, 190.0L, "1E+02"}, FormatCase{false, 2, 1234.5L, "1.23E+03"},
        FormatCase{false, 3, 0.0001L, "1.000E-04"}, FormatCase{false, 1, 0.0L, "0.0E+00"},
        FormatCase{false, 2, -0.0123L, "-1.23E-02"}, FormatCase{false, 2, 1.5e123L, "1.50E+123"},
        FormatCase{false, 2, 9.999L, "1.00E+01"},
        FormatCase{false, 20, 1.0L, "1.00000000000000000E+00"},
        FormatCase{false, 2, 9.99e99L, "9.99E+99"},
        // the infinity marker, whatever the format
        FormatCase{true, 2, 1e99L, "inf"}, FormatCase{false, 3, 1e99L, "inf"},
        FormatCase{true, 0, -1e99L, "-inf"},
        FormatCase{true, 1, static_cast<long double>(1e99), "inf"}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        // Names join the notation, the decimals and the expected text, so a failing row can be
        // found without counting table entries.
        return kvltest::RowName(info.param.fixed ? "Fixed" : "Exp", info.param.decimals,
                                info.param.text);
    });

// 9.99e99 is larger than the 1e99 marker yet prints as a number, so the marker is not a threshold.
// The text has 100 integer digits plus ".0", 102 characters in all. Only the first 18 significant
// digits are real and the rest are zeros.
TEST(FormatReal, NearInfinityMarkerIsAnOrdinaryNumber)
{
    const QString text = kvl::FormatReal({true, 1}, 9.99e99L);
    EXPECT_TRUE(text.startsWith(QLatin1String("999000"))) << s(text);
    EXPECT_TRUE(text.endsWith(QLatin1String(".0"))) << s(text);
    EXPECT_EQ(text.size(), 102);
}

// ---------------------------------------------------------------- ChooseRealFormat

struct ChooseCase {
    int digits;
    long double x;
    bool fixed;
    int decimals;
};

class ChooseRealFormatTest : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseRealFormatTest, Format)
{
    const ChooseCase& c = GetParam();
    // Starts from a format no row expects (exponent form, 77 decimals), so a passing row proves
    // both fields were written.
    kvl::TRealFormat f{false, 77};
    kvl::ChooseRealFormat(f, c.digits, c.x);
    EXPECT_EQ(f, (kvl::TRealFormat{c.fixed, int16_t(c.decimals)})) << double(c.x);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseRealFormatTest,
    ::testing::Values(ChooseCase{4, 0.0L, true, 1}, ChooseCase{4, 12345.0L, true, 0},
                      ChooseCase{4, 123456.0L, true, 0}, ChooseCase{4, 0.0001L, false, 3},
                      ChooseCase{4, 3.5L, true, 3}, ChooseCase{4, -2.5L, true, 3},
                      ChooseCase{4, 0.000001L, false, 3}, ChooseCase{4, 1e-5L, false, 3},
                      ChooseCase{4, 0.5L, true, 4}, ChooseCase{2, 0.05L, false, 1},
                      // 2.3025 in place of ln 10: 1000 gets no decimal
                      ChooseCase{4, 1000.0L, true, 0},
                      ChooseCase{4, 99999.0L, true, 0}),
    [](const testing::TestParamInfo<ChooseCase>& info) {
        return kvltest::RowName("Digits", info.param.digits, info.param.x);
    });

// Passes the chooser's result straight into FormatReal. A default-constructed format is enough
// because the parameterised test above shows the chooser sets both fields.
TEST(ChooseRealFormat, WorkedExamplesThroughFormatReal)
{
    const struct {
        long double x;
        const char* text;
    } cases[] = {{12345.0L, "12345"}, {123456.0L, "123456"}, {0.0001L, "1.000E-04"},
                 {3.5L, "3.500"}, {0.0L, "0.0"}};
    for (const auto& c : cases) {
        kvl::TRealFormat f;
        kvl::ChooseRealFormat(f, 4, c.x);
        EXPECT_EQ(s(kvl::FormatReal(f, c.x)), c.text);
    }
}

// PowerInt takes the exponent first and the base second: 2 to the 3 is 8, 2 to the -2 is 0.25, and
// 5 to the 0 is 1. DecimalLog is compared with a tolerance because it is computed in floating
// point.
TEST(PowerIntAndDecimalLog, Values)
{
    EXPECT_EQ(kvl::PowerInt(3, 2.0L), 8.0L);
    EXPECT_EQ(kvl::PowerInt(-2, 2.0L), 0.25L);
    EXPECT_EQ(kvl::PowerInt(0, 5.0L), 1.0L);
    EXPECT_NEAR(double(kvl::DecimalLog(100.0L)), 2.0, 1e-6);
}

// ---------------------------------------------------------------- parsing

struct ParseCase {
    const char* text;
    bool ok;
    long double value;
};

class ParseRealTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRealTest, Conversion)
{
    const ParseCase& c = GetParam();
    // -7 is the sentinel that every failed parse must leave in place.
    long double x = -7.0L;
    EXPECT_EQ(kvl::ParseReal(QString::fromLatin1(c.text), x), c.ok) << c.text;
    EXPECT_EQ(x, c.ok ? c.value : -7.0L) << c.text;  // unchanged on failure
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRealTest,
    ::testing::Values(ParseCase{"12", true, 12.0L}, ParseCase{"  1.5", true, 1.5L},
                      ParseCase{"-1.5e3", true, -1500.0L}, ParseCase{"+2", true, 2.0L},
                      ParseCase{"2.5E-1", true, 0.25L}, ParseCase{"1.5 ", false, 0},
                      ParseCase{"", false, 0}, ParseCase{" ", false, 0},
                      ParseCase{"abc", false, 0}, ParseCase{"1e", false, 0},
                      ParseCase{"12.", false, 0}, ParseCase{"1,5", false, 0},
                      ParseCase{"\t1", false, 0}, ParseCase{"-", false, 0},
                      ParseCase{"1e99999", false, 0}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        return kvltest::RowName(info.param.text);
    });

// ParseRealDot reports in code the 1-based position of the first character it cannot use, or 0 on
// success. 12a stops at 3, and in 1.2.3 the second point stops it at 4. Unlike ParseReal it
// accepts a trailing point, as in 12. and -3.
TEST(ParseRealDot, TrailingPointAndErrorPositions)
{
    const struct {
        const char* text;
        int code;
        long double value;
    } cases[] = {{"12.", 0, 12.0L}, {"-3.", 0, -3.0L}, {"4.25", 0, 4.25L},
                 {"12a", 3, 0}, {"x", 1, 0}, {"1.2.3", 4, 0}};
    for (const auto& c : cases) {
        long double x = 0;
        int code = -1;
        kvl::ParseRealDot(QString::fromLatin1(c.text), x, code);
        EXPECT_EQ(code, c.code) << c.text;
        if (c.code == 0) {
            EXPECT_EQ(x, c.value) << c.text;
        }
    }
}

TEST(ParseRealInf, InfinityWordsAndNumbers)
{
    const struct {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {{"INF", true, 1e99L},     {"inf", true, 1e99L},    {"iNf", true, 1e99L},
                 {"-Inf", true, -1e99L},   {" inf", false, 0},      {"inf ", false, 0},
                 {"infinity", false, 0},   {"3.5", true, 3.5L},     {"", false, 0}};
    // Only the bare word inf, in any letter case and with an optional minus, becomes the plus or
    // minus 1e99 marker. Blanks around it or a longer word fail, and other text is parsed as an
    // ordinary number.
    for (const auto& c : cases) {
        // ok starts as the opposite of the expected answer, so each row proves ParseRealInf writes
        // the flag.
        bool ok = !c.ok;
        const long double v = kvl::ParseRealInf(QString::fromLatin1(c.text), ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// ---------------------------------------------------------------- texts

TEST(UpperCaseStr, OnlyPlainLettersChange)
{
    // The plain letters turn upper case. The multi-byte UTF-8 letters, the blanks, the hyphen and
    // the digits come back unchanged.
    EXPECT_EQ(kvl::UpperCaseStr(QString::fromUtf8("abc \xc3\xa9t\xc3\xa9 xyz-09")),
              QString::fromUtf8("ABC \xc3\xa9T\xc3\xa9 XYZ-09"));
}

TEST(TrimBlanks, BlanksOnlyThenCapacity)
{
    const struct {
        const char* in;
        int capacity;
        const char* out;
    } cases[] = {{"   ", 255, ""},     {"  x y  ", 255, "x y"}, {"\tab ", 255, "\tab"},
                 {"ab\t", 255, "ab\t"}, {" abcdef", 3, "abc"},  {"", 255, ""}};
    // Only spaces are trimmed, from both ends, and tabs stay as text. The result is then cut to
    // capacity, so " abcdef" with capacity 3 first loses its blank and then becomes abc.
    for (const auto& c : cases) {
        QString t = QString::fromLatin1(c.in);
        kvl::TrimBlanks(t, c.capacity);
        EXPECT_EQ(s(t), c.out) << '"' << c.in << '"';
    }
}

TEST(FontNameByIndex, NamesAndFallback)
{
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "Arial"},    {1, "Courier New"},     {2, "MS Sans Serif"},
                 {3, "Terminal"}, {4, "Times New Roman"}, {-1, "Courier New"},
                 {5, "Courier New"}, {7, "Courier New"}};
    // Indexes 0 to 4 each have their own name. Any other index, negative or past the end, falls
    // back to the name of index 1.
    for (const auto& c : cases)
        EXPECT_EQ(s(kvl::FontNameByIndex(c.index)), c.name) << c.index;
}

TEST(ErrorNumberText, Text)
{
    EXPECT_EQ(s(kvl::ErrorNumberText(12)), "Error #12");
}

// ---------------------------------------------------------------- colour words

struct ColorCase {
    const char* text;
    bool ok;
    uint32_t color;
};

class ColorFromNameTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorFromNameTest, Word)
{
    const ColorCase& c = GetParam();
    // 0xABCDEF is the sentinel a failed lookup must leave untouched.
    uint32_t color = 0xABCDEF;
    EXPECT_EQ(kvl::ColorFromName(QString::fromLatin1(c.text), color), c.ok) << c.text;
    EXPECT_EQ(color, c.ok ? c.color : 0xABCDEFu) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorFromNameTest,
    ::testing::Values(ColorCase{"  navy  ", true, 0x800000}, ColorCase{"def", true, 0xFFFFFF},
                      ColorCase{"Blue", true, 0xFF0000}, ColorCase{"\tred\r\n", true, 0x0000FF},
                      ColorCase{"AQUA", true, 0xFFFF00}, ColorCase{"yellow", true, 0x00FFFF},
                      ColorCase{"rgb(1,2,3)", true, 0x030201},
                      ColorCase{"RGB(256,0,0)", true, 0x000000},
                      ColorCase{"RGB(300,0,0)", true, 0x00002C},
                      ColorCase{"RGB( 1, 2, 3) and more", true, 0x030201},
                      ColorCase{"RGB(-1,0,0)", true, 0x0000FF},
                      ColorCase{"orange", false, 0}, ColorCase{"", false, 0},
                      ColorCase{"navy blue", false, 0}),
    [](const testing::TestParamInfo<ColorCase>& info) {
        return kvltest::RowName(info.param.text);
    });

TEST(ColorWords, TablesInOrder)
{
    const char* const names[] = {"BLACK", "RED",    "BLUE", "GREEN",   "GRAY",
                                 "PURPLE", "AQUA",  "YELLOW", "SILVER", "NAVY",
                                 "FUCHSIA", "LIME", "WHITE", "DEF"};
    // The names are upper case and share their order with ColorValues. Entries 5 and 8 are checked
    // because both values read the same whichever byte holds red.
    for (int i = 0; i < kvl::ColorCount; ++i)
        EXPECT_STREQ(kvl::ColorNames[i], names[i]);
    EXPECT_EQ(kvl::ColorValues[5], 0x800080u);
    EXPECT_EQ(kvl::ColorValues[8], 0xC0C0C0u);
}

TEST(ParseRGBText, NotRgbLeavesColour)
{
    // ParseRGBText takes only text starting exactly with upper-case RGB( as an RGB form. Otherwise
    // it returns false and leaves colour as it was, unlike ColorFromName, which accepted both
    // spellings.
    uint32_t color = 7;
    EXPECT_FALSE(kvl::ParseRGBText(QStringLiteral("rgb(1,2,3)"), color));
    EXPECT_FALSE(kvl::ParseRGBText(QStringLiteral(" RGB(1,2,3)"), color));
    EXPECT_EQ(color, 7u);
}

TEST(ParseRGBText, MalformedRaisesConversionError)
{
    // Once the text starts with RGB(, any flaw throws ConversionError rather than returning false.
    // The flaws covered are a missing bracket or component, a wrong separator, a blank before a
    // comma, a non-digit and a number too large. colour stays at 7 in every case.
    for (const char* text : {"RGB(1,2", "RGB(1;2;3)", "RGB(1 ,2,3)", "RGB(a,2,3)",
                             "RGB(1,2,3", "RGB(,2,3)", "RGB(99999999999,0,0)"}) {
        uint32_t color = 7;
        EXPECT_THROW(kvl::ParseRGBText(QString::fromLatin1(text), color),
                     kvl::ConversionError)
            << text;
        EXPECT_EQ(color, 7u) << text;
    }
    // The error message quotes the offending component exactly as written, including its leading
    // letter.
    try {
        uint32_t color = 0;
        kvl::ParseRGBText(QStringLiteral("RGB(1,x2,3)"), color);
        FAIL();
    } catch (const kvl::ConversionError& e) {
        EXPECT_EQ(s(e.message), "'x2' is not a valid integer value");
    }
}

// ---------------------------------------------------------------- messages

class ShowKindMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seam.answer = kvl::No;   // the answer the message routine hands back
        // Every dialog call made during the test goes to seam. TearDown clears the hook so nothing
        // reaches the recorder after the fixture ends.
        kvl::setDialogs(&seam);
    }
    void TearDown() override { kvl::setDialogs(nullptr); }
    kvltest::RecordingDialogs seam;
};

TEST_F(ShowKindMessageTest, KindsGiveCaptionTypeAndButtons)
{
    using kvl::MessageType;
    const struct {
        int kind;
        const char* caption;
        MessageType type;
        kvl::Buttons buttons;
        kvl::Button defaultButton;
    } cases[] = {
        {0, "Error", MessageType::Error, kvl::Ok, kvl::Ok},
        {1, "Information", MessageType::Information, kvl::Ok, kvl::Ok},
        {2, "Warning", MessageType::Warning, kvl::Ok | kvl::Cancel, kvl::Ok},
        {4, "Error", MessageType::Error, kvl::Ok, kvl::Ok},
        {5, "Warning", MessageType::Warning, kvl::Yes | kvl::No, kvl::Yes},
        {7, "Warning", MessageType::Warning, kvl::Yes | kvl::No | kvl::Cancel, kvl::Yes},
    };
    for (const auto& c : cases) {
        // ShowKindMessage hands back the recorder's answer unchanged, so every kind returns No.
        // Kinds 0 and 4 both give an error box with only OK.
        EXPECT_EQ(kvl::ShowKindMessage(QStringLiteral("text"), c.kind, false), kvl::No);
        EXPECT_EQ(s(seam.messages.last().caption), c.caption) << c.kind;
        EXPECT_EQ(seam.messages.last().type, c.type) << c.kind;
        EXPECT_EQ(seam.messages.last().buttons, c.buttons) << c.kind;
        EXPECT_EQ(seam.messages.last().defaultButton, c.defaultButton) << c.kind;
        EXPECT_EQ(s(seam.messages.last().text), "text");
    }
    // With the beep flag false, no kind records a beep.
    EXPECT_TRUE(seam.beeps.isEmpty());
}

TEST_F(ShowKindMessageTest, BeepComesFirstWithValue25)
{
    kvl::ShowKindMessage(QStringLiteral("x"), 0, true);
    // As the test name says, the order string bm means the beep was recorded before the message.
    EXPECT_EQ(seam.order, QStringLiteral("bm"));
    EXPECT_EQ(seam.beeps.last(), 25);
    // ErrorBeep records a beep on its own, with no message.
    kvl::ErrorBeep();
    EXPECT_EQ(seam.beeps.size(), 2);
}

}  // namespace
