// The input-form file format: classifier, fields, setting lines, link
// fields, statements, list files and the line codec.

#include "forms/logic/FormFormat.h"

#include "platform/Dialogs.h"
#include "tests/support/RecordingDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns a QString into a std::string, so gtest can compare it with a character literal and print
// both on a failure.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Each byte of the literal becomes the character with the same code, so the cases need no
// encoding.
QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// ------------------------------------------------------------------ classifier

TEST(ClassifyMarkup, FirstMatchingKindWins)
{
    using namespace kvl;
    // The cases show the order of the tests. A line that starts with a blank or with a second star
    // is not markup. The group tests come before the item kinds, and a group close counts only at
    // column 1 or at column 4, after a hidden mark or a blank. A setting word found anywhere in
    // the line wins over the item kind, even inside a list item's caption.
    const struct {
        const char* line;
        TMarkupKind kind;
    } cases[] = {
        {"SPEED = 5", mlNone},
        {"*", mlNone},
        {"**|comment", mlNone},
        {" *|Height|m", mlNone},
        {"*|", mlValueItem},
        {"*|{OPTIONS|Options", mlCheckGroupHead},
        {"*|(UNITS|Units", mlRadioGroupHead},
        {"*|[DETAILS|Details", mlGroupHead},
        // Group tests win over any kind whose text holds their prefix.
        {"*|Label *|( with|m|ft|0|1|0|1|0", mlRadioGroupHead},
        {"*|*Heading with *|[ inside", mlGroupHead},
        {"*|]", mlGroupClose},
        {"*|#*|]", mlGroupClose},     // a second hidden mark: the close at column 4
        {"*| *|]", mlGroupClose},     // column 4
        {"*|  *|]", mlValueItem},     // column 5 is neither 1 nor 4
        {"*|<font1 Arial", mlFont},
        {"*|<TAB2 2.5 cm", mlTab},
        {"*|<Align1 CENTER", mlAlign},
        {"*|<SIZE2 12", mlSize},
        {"*|<STYLE1 BOLD", mlStyle},
        {"*|<COLOR3 RED", mlColor},
        {"*|Width|m|ft|0|1|0|1|0|*|<size here", mlSize},  // setting words count anywhere
        {"*|<Tabulated|LIST.LST|1|2|0", mlTab},  // a list item taken for a TAB setting
        {"*|<applink1>PIC.BMP ARG", mlAppLink},
        {"*|<PICTURE>LOGO.BMP", mlPicture},
        {"*|*Heading", mlTextItem},
        {"*|<background> BLUE", mlBackground},
        {"*|<BEFORE> RUN.BAT", mlBefore},
        {"*|<After> END.BAT", mlAfter},
        {"*|?Output file|3", mlFileItem},
        {"*|<Material|MAT.LST|1|2|0", mlListItem},
        {"*|Height|m|ft|0|3.2808|0|100.0|7", mlValueItem},
    };
    // The streamed line names the failing case in gtest's message.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyMarkup(q(c.line)), c.kind) << c.line;
}

// Only "*|#" at the very start marks a hidden line: a leading blank moves it off column one, and a
// bare "*|" carries no mark.
TEST(HiddenMark, OnlyAtColumnOne)
{
    EXPECT_TRUE(kvl::HasHiddenMark(q("*|#*|[G|Caption")));
    EXPECT_FALSE(kvl::HasHiddenMark(q(" *|#*|[G")));
    EXPECT_FALSE(kvl::HasHiddenMark(q("*|")));
}

// ------------------------------------------------------------------ numbers and fields

TEST(WholeNumbers, TrimmedSignedDecimal)
{
    // Blanks around the number are trimmed and a sign is allowed. Fractions, trailing letters, a
    // lone sign, empty text and values beyond the range of int are all refused.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"7", true, 7},   {"  12 ", true, 12}, {"-3", true, -3}, {"+4", true, 4},
        {"", false, 0},   {" ", false, 0},     {"1.5", false, 0}, {"x", false, 0},
        {"12a", false, 0}, {"-", false, 0},    {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        // The value starts at -77 so that a refused text can be seen to leave the output
        // untouched.
        int v = -77;
        EXPECT_EQ(kvl::ParseWholeNumber(q(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -77) << c.text;
    }
}

TEST(MaxField, FixesTheNumberFormat)
{
    // A field with an exponent, in either case, gives a format that is not fixed, with 4 decimals.
    // Otherwise the decimals are the digits after the point: 2 for "100.00", 0 for "100" and
    // "12.", with the blanks trimmed first.
    const struct {
        const char* field;
        bool fixed;
        int decimals;
    } cases[] = {
        {"100.00", true, 2}, {"1e5", false, 4}, {"1E5", false, 4}, {"100", true, 0},
        {" 2.5 ", true, 1},  {"12.", true, 0},
    };
    for (const auto& c : cases) {
        const kvl::TRealFormat f = kvl::FormatFromMaxField(q(c.field));
        EXPECT_EQ(f.Fixed, c.fixed) << c.field;
        EXPECT_EQ(f.Decimals, c.decimals) << c.field;
    }
}

TEST(Statements, NameKeepsItsBlanksAndIsCutToTen)
{
    // The name is everything before the first '=', trailing blanks included, cut to ten
    // characters. The value is what follows that '=', trimmed, so "A = B = C" gives the name "A "
    // and the value "B = C". With no '=' at all the name is empty and the value is the whole line.
    const struct {
        const char* line;
        bool hasEq;
        const char* name;
        const char* value;
    } cases[] = {
        {"X=5", true, "X", "5"},
        {"HEIGHT   = 2.5", true, "HEIGHT   ", "2.5"},
        {"VERYLONGNAME12 = 3", true, "VERYLONGNA", "3"},
        {"A = B = C", true, "A ", "B = C"},
        {"NOEQUALS 4", false, "", "NOEQUALS 4"},
    };
    for (const auto& c : cases) {
        QString name;
        QString value;
        EXPECT_EQ(kvl::SplitStatement(q(c.line), name, value), c.hasEq) << c.line;
        EXPECT_EQ(s(name), c.name) << c.line;
        EXPECT_EQ(s(value), c.value) << c.line;
    }
}

TEST(Statements, AssignWithPlainOrQuotedFileName)
{
    // The keyword is read case-blind and its fields may be parted by runs of blanks. A quoted name
    // may hold blanks. A missing or non-numeric unit, an unclosed quote or a line that is not an
    // ASSIGN is refused.
    const struct {
        const char* line;
        bool ok;
        const char* file;
        int unit;
    } cases[] = {
        {"ASSIGN out.dat 12", true, "out.dat", 12},
        {"assign   out.dat   7", true, "out.dat", 7},
        {"ASSIGN \"my results.dat\" 3", true, "my results.dat", 3},
        {"ASSIGN out.dat", false, "", 0},
        {"ASSIGN out.dat x", false, "", 0},
        {"ASSIGN \"open quote 3", false, "", 0},
        {"X = 5", false, "", 0},
    };
    for (const auto& c : cases) {
        QString file;
        int unit = 0;
        EXPECT_EQ(kvl::SplitAssign(q(c.line), file, unit), c.ok) << c.line;
        // The file and the unit are checked only for accepted lines.
        if (c.ok && c.unit != 0) {
            EXPECT_EQ(s(file), c.file) << c.line;
            EXPECT_EQ(unit, c.unit) << c.line;
        }
    }
}

TEST(LinkField, LinkNumberOwnBitmapOrDefault)
{
    // The APPLINK prefix is read case-blind, with the blanks around the field trimmed. A number
    // after it gives the link number, but 5, like a missing number, gives 0. A backslash after the
    // prefix names the link's own bitmap. The argument is what follows the '|'. Any other prefix,
    // or an empty field, is not a link.
    const struct {
        const char* field;
        bool present;
        int link;
        const char* argument;
        const char* bitmap;
    } cases[] = {
        {"APPLINK2|notes.txt", true, 2, "notes.txt", ""},
        {" applink4|x y ", true, 4, "x y", ""},
        {"APPLINK\\calc.bmp|calc.exe /q", true, 0, "calc.exe /q", "calc.bmp"},
        {"APPLINK|run.exe", true, 0, "run.exe", ""},
        {"APPLINK5|run.exe", true, 0, "run.exe", ""},
        {"APPLINK", true, 0, "", ""},
        {"LINK2|x", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const auto& c : cases) {
        const kvl::TLinkField l = kvl::ParseLinkField(q(c.field));
        EXPECT_EQ(l.Present, c.present) << c.field;
        EXPECT_EQ(l.LinkNumber, c.link) << c.field;
        EXPECT_EQ(s(l.Argument), c.argument) << c.field;
        EXPECT_EQ(s(l.BitmapFile), c.bitmap) << c.field;
    }
}

// ------------------------------------------------------------------ settings

TEST(Defaults, SlotsOfANewForm)
{
    // A new form has three font slots, each Arial at size 10 and left-aligned. Colours are held
    // with red in the lowest byte. Tab 0 sits at 0 and the other three tabs hold -999.
    const kvl::TFormSlots d = kvl::DefaultFormSlots();
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(s(d.Font(slot).Name), "Arial");
        EXPECT_EQ(d.Font(slot).Size, 10);
        EXPECT_EQ(d.Font(slot).Align, kvl::saLeft);
    }
    EXPECT_EQ(d.Font(1).Style, kvl::fsBold);
    EXPECT_EQ(d.Font(1).Color, 0x0000FFu);  // red
    EXPECT_EQ(d.Font(2).Style, 0);
    EXPECT_EQ(d.Font(2).Color, 0x000000u);
    EXPECT_EQ(d.Font(3).Color, 0xFF0000u);  // blue
    EXPECT_EQ(d.Tabs, (std::array<int, 4>{0, -999, -999, -999}));
}

TEST(TabSettings, UnitsRoundingAndDefault)
{
    // Distances in cm or inches become pixels at 96 per inch: 2.5 cm is 2.5 / 2.54 x 96 = 94.49,
    // which rounds to 94. A bare number is already in pixels. DEF gives -1. Only TAB0 clamps a
    // negative value to 0; TAB2 keeps -5.
    const struct {
        const char* line;
        int tab;
        int pixels;
    } cases[] = {
        {"*|<TAB2 2.5 cm", 2, 94},
        {"*|<TAB2 1IN", 2, 96},
        {"*|<TAB2 150", 2, 150},
        {"*|<TAB1 DEF", 1, -1},
        {"*|<TAB0 -3", 0, 0},            // a negative TAB0 becomes 0
        {"*|<TAB3 0.5", 3, 0},           // halves go to even
        {"*|<TAB3 1.5", 3, 2},
        {"*|<TAB3 2.54CM", 3, 96},
        {"*|<tab1 1 inch", 1, 96},       // the data is upper-cased
        {"*|<TAB2 -5", 2, -5},
    };
    for (const auto& c : cases) {
        // Each case gets fresh slots, so no case sees another's tab.
        kvl::TFormSlots fs = kvl::DefaultFormSlots();
        EXPECT_EQ(kvl::ApplySettingLine(kvl::mlTab, q(c.line), fs),
                  kvl::TSettingResult::Ok)
            << c.line;
        EXPECT_EQ(fs.Tabs[size_t(c.tab)], c.pixels) << c.line;
    }
}

TEST(SettingLines, SlotCharacterAndNumbersAreChecked)
{
    using kvl::TSettingResult;
    // A slot digit out of range (TAB4, FONT0, ALIGN0, STYLE4), a missing number or a size that is
    // not whole is an input error; so is a list item's line that reads as a TAB setting but has no
    // slot digit. An unknown colour name or an unclosed rgb( is a colour error. A lower-case rgb
    // with blanks around it is accepted.
    const struct {
        kvl::TMarkupKind kind;
        const char* line;
        TSettingResult result;
    } cases[] = {
        {kvl::mlTab, "*|<TABULATED|LIST.LST|1|2|0", TSettingResult::InputError},
        {kvl::mlTab, "*|<TAB4 10", TSettingResult::InputError},
        {kvl::mlTab, "*|<TAB2 CM", TSettingResult::InputError},
        {kvl::mlTab, "*|<TAB2", TSettingResult::InputError},
        {kvl::mlFont, "*|<FONT0 ARIAL", TSettingResult::InputError},
        {kvl::mlFont, "*|<FONT1 12PT", TSettingResult::InputError},
        {kvl::mlSize, "*|<SIZE1 12.5", TSettingResult::InputError},
        {kvl::mlSize, "*|<SIZE1 ", TSettingResult::InputError},
        {kvl::mlAlign, "*|<ALIGN0 LEFT", TSettingResult::InputError},
        {kvl::mlStyle, "*|<STYLE4 BOLD", TSettingResult::InputError},
        {kvl::mlColor, "*|<COLOR2 MAUVE", TSettingResult::UnknownColor},
        {kvl::mlColor, "*|<COLOR2 RGB(1,2", TSettingResult::UnknownColor},
        {kvl::mlColor, "*|<COLOR2  rgb(1,2,3) ", TSettingResult::Ok},
        {kvl::mlSize, "*|<SIZE3  14 ", TSettingResult::Ok},
    };
    for (const auto& c : cases) {
        kvl::TFormSlots fs = kvl::DefaultFormSlots();
        EXPECT_EQ(kvl::ApplySettingLine(c.kind, q(c.line), fs), c.result) << c.line;
    }
}

TEST(SettingLines, FontStyleAlignColorAndSize)
{
    // One set of slots is shared by every line below. The final checks show that each line changes
    // only the field it names.
    kvl::TFormSlots fs = kvl::DefaultFormSlots();
    auto apply = [&](kvl::TMarkupKind kind, const char* line) {
        EXPECT_EQ(kvl::ApplySettingLine(kind, q(line), fs), kvl::TSettingResult::Ok) << line;
    };
    // A FONT line upper-cases the name, which may be quoted to hold a blank, and also takes a size
    // and a colour.
    apply(kvl::mlFont, "*|<FONT2 \"Courier New\" 9 blue bold");
    EXPECT_EQ(s(fs.Font(2).Name), "COURIER NEW");
    EXPECT_EQ(fs.Font(2).Size, 9);
    EXPECT_EQ(fs.Font(2).Color, 0xFF0000u);
    EXPECT_EQ(fs.Font(2).Style, 0);  // BOLD belongs to STYLE lines

    // Font names are cut to 30 characters.
    apply(kvl::mlFont, "*|<FONT3 AVERYLONGFONTNAMETHATGOESONANDON");
    EXPECT_EQ(s(fs.Font(3).Name), "AVERYLONGFONTNAMETHATGOESONAND");

    // The style words are combined, and NONE clears what the words before it set.
    apply(kvl::mlStyle, "*|<STYLE2 BOLD ITALIC");
    EXPECT_EQ(fs.Font(2).Style, kvl::fsBold | kvl::fsItalic);
    apply(kvl::mlStyle, "*|<STYLE2 BOLD NONE");
    EXPECT_EQ(fs.Font(2).Style, 0);
    apply(kvl::mlStyle, "*|<STYLE3 underline");
    EXPECT_EQ(fs.Font(3).Style, kvl::fsUnderline);

    // The result follows the order in which the words are tested, not their order in the line:
    // "RIGHT LEFT" still gives RIGHT.
    apply(kvl::mlAlign, "*|<ALIGN1 RIGHT");
    EXPECT_EQ(fs.Font(1).Align, kvl::saRight);
    apply(kvl::mlAlign, "*|<ALIGN1 LEFT CENTER");  // the last word tested wins
    EXPECT_EQ(fs.Font(1).Align, kvl::saCenter);
    apply(kvl::mlAlign, "*|<ALIGN1 RIGHT LEFT");
    EXPECT_EQ(fs.Font(1).Align, kvl::saRight);

    apply(kvl::mlColor, "*|<COLOR1 GREEN");
    EXPECT_EQ(fs.Font(1).Color, 0x008000u);
    apply(kvl::mlSize, "*|<SIZE1 14");
    EXPECT_EQ(fs.Font(1).Size, 14);
    // Nothing else moved.
    EXPECT_EQ(fs.Font(1).Style, kvl::fsBold);
    EXPECT_EQ(s(fs.Font(1).Name), "Arial");
}

// ------------------------------------------------------------------ list files

TEST(ListField, CommaOrTabEndsAFieldAndTheRestIsTrimmed)
{
    // Columns count from 1. A comma or a tab ends a field, and a blank does not. A column past the
    // last field, or a column of 0 or less, gives empty text.
    const struct {
        const char* line;
        int column;
        const char* field;
    } cases[] = {
        {"12, steel,7850", 1, "12"},
        {"12, steel,7850", 2, "steel"},
        {"12, steel,7850", 3, "7850"},
        {"12, steel,7850", 4, ""},
        {"a\tb", 1, "a"},
        {"a\tb", 2, "b"},
        {"  x ,\ty", 2, ""},     // the comma comes first: the tab starts field 3
        {"  x ,\ty", 3, "y"},
        {"one two", 1, "one two"},
        {"a,b", 0, ""},
        {"a,b", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(kvl::ListField(q(c.line), c.column)), c.field) << c.line << " " << c.column;
}

// Installs a recording dialog object for each test, so every message shown lands in log.texts. It
// is removed in TearDown, before the fixture and its log go away.
class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvl::setDialogs(&log);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { kvl::setDialogs(nullptr); }

    // The QFile closes when f leaves scope, so the bytes are on disk once the path is returned.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(q(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    kvltest::RecordingDialogs log;
    QTemporaryDir dir;
};

TEST_F(ListFileTest, LookupByTextOrNumber)
{
    // Line 1: the count; a fourth line lies beyond it.
    const QString path = write("MAT.LST", "3 materials\r\n"
                                          "Steel  , 7850, 1\r\n"
                                          "Aluminium, 2700, 2\r\n"
                                          "Copper,8960,3\r\n"
                                          "Lead,11340,4\r\n");
    // Each case gives the 1-based column of the result, the key column, the key as text and as a
    // number, the expected result and the expected 0-based line index. Blank or empty key text is
    // compared by number. A key that is not found sets "not found" and index 0.
    const struct {
        int result;
        int key;
        const char* keyText;
        long double keyNumber;
        const char* expected;
        int index;
    } cases[] = {
        {1, 2, "2700", 0, "Aluminium", 1},
        {2, 1, "steel ", 0, "7850", 0},        // upper-cased, trimmed at the end
        {2, 1, "COPPER", 0, "8960", 2},
        {1, 3, "", 3, "Copper", 2},            // empty key text: compared as numbers
        {1, 3, "  ", 2, "Aluminium", 1},
        {1, 2, "", 2700.0L, "Aluminium", 1},
        {1, 1, "Lead", 0, "not found", 0},     // beyond the count
        {1, 1, "Brass", 0, "not found", 0},
    };
    QStringList lines;
    // Only the lines within the count in the first line are read, so Lead is never matched.
    ASSERT_TRUE(kvl::ReadListFile(path, lines));
    for (const auto& c : cases) {
        QString result = q("unchanged");
        int index = -5;
        kvl::LookupListLines(lines, c.result, c.key, q(c.keyText), c.keyNumber, result, index);
        EXPECT_EQ(s(result), c.expected) << c.keyText;
        EXPECT_EQ(index, c.index) << c.keyText;
    }
    EXPECT_TRUE(log.texts.isEmpty());
}

TEST_F(ListFileTest, FewerLinesThanCountedAndCaseBlindName)
{
    // The file is written under a lower-case name and read through an upper-case one. The count
    // says 5, but the two lines present are all that is returned.
    write("short.lst", "5\nA,1\nB,2\n");
    QStringList lines;
    ASSERT_TRUE(kvl::ReadListFile(dir.filePath(q("SHORT.LST")), lines));
    EXPECT_EQ(lines, (QStringList{q("A,1"), q("B,2")}));
}

TEST_F(ListFileTest, MissingFileOrDirectoryReadsNothingAndShowsNothing)
{
    // A directory by the list file's name cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(q("DIR.LST")));
    // The error code differs by case: 2 for a missing file and -1 for a directory.
    const struct {
        const char* name;
        int ioError;
    } cases[] = {
        {"NONE.LST", 2},
        {"DIR.LST", -1},
    };
    for (const auto& c : cases) {
        // The list is seeded so the test can show that a failed read empties it.
        QStringList lines{q("kept")};
        int ioError = 0;
        EXPECT_FALSE(kvl::ReadListFile(dir.filePath(q(c.name)), lines, &ioError)) << c.name;
        EXPECT_EQ(ioError, c.ioError) << c.name;
        EXPECT_TRUE(lines.isEmpty()) << c.name;
    }
    // The reader of the form shows the message: reading shows nothing.
    EXPECT_TRUE(log.texts.isEmpty());
}

// ------------------------------------------------------------------ codec

TEST(LineCodec, EveryByteComesBackAndNoneBreaksALine)
{
    // All 256 byte values, twice over so every key position meets every byte.
    QString line;
    // Each round starts the byte values one further along, so every value meets several key
    // positions.
    for (int round = 0; round < 7; ++round)
        for (int b = 0; b < 256; ++b)
            line += QChar((b + round) % 256);
    // Encoding keeps the length and gives only codes below 256.
    const QString encoded = kvl::EncodeLine(line, true);
    ASSERT_EQ(encoded.size(), line.size());
    EXPECT_NE(encoded, line);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const int in = line[i].unicode();
        const int out = encoded[i].unicode();
        EXPECT_LT(out, 256);
        // No byte other than NUL, LF or CR encodes to one of those three, so an encoded line is
        // never split where it is read back.
        if (in != 0 && in != 10 && in != 13) {
            EXPECT_TRUE(out != 0 && out != 10 && out != 13) << "byte " << in << " at " << i;
        }
    }
    EXPECT_EQ(kvl::DecodeLine(encoded, true), line);
}

TEST(LineCodec, FlagsLeaveLinesAlone)
{
    // With the flag off, both directions return the line as it is. Empty text stays empty even
    // with the flag on.
    const QString line = q("X = 5 *|Height|m");
    EXPECT_EQ(kvl::EncodeLine(line, false), line);
    EXPECT_EQ(kvl::DecodeLine(line, false), line);
    EXPECT_EQ(kvl::EncodeLine(QString(), true), QString());
    // The same character at different positions takes different shifts.
    const QString e = kvl::EncodeLine(q("AAAAA"), true);
    EXPECT_NE(e[0], e[1]);
}

TEST(EncodedNames, RecognisedByTheExtensionOnly)
{
    // Only the extension of the last path component counts, case-blind. A directory named .KVX, a
    // further extension, or "KVX" with no dot is not an encoded form.
    const struct {
        const char* name;
        bool encoded;
    } cases[] = {
        {"FORM.KVX", true},
        {"/work/form.kvx", true},
        {"C:\\WORK\\FORM.Kvx", true},
        {"FORM.KVD", false},
        {"/data/OLD.KVX/form.kvd", false},   // a directory named that way
        {"/data/FORM.KVX.BAK", false},
        {"KVX", false},
        {"A.KVXY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvl::IsEncodedFormName(q(c.name)), c.encoded) << c.name;
}

}  // namespace
