// The values below an input form's controls: a value as its line holds it,
// the line with only that value replaced, the unit conversion and its
// inverse, the line ends a form may have, and what the writer does with
// values the user left alone.

#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives gtest a std::string it can compare with a literal and print.
std::string s(const QString& text)
{
    return text.toStdString();
}

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// One statement line, the value text the reader must find, whether that text is a number and its
// value, and the line after the value is replaced.
struct TokenCase {
    const char* line;
    const char* text;     // the value as written
    bool converts;
    double number;
    const char* replaced; // the line with its value replaced by "9"
};

TEST(ValueToken, NumberTextAndWhatFollows)
{
    // The value runs from after the '=' to a '!' comment or to the trailing blanks. Only a whole
    // number converts: "1.5E3" gives 1500 and "12." gives 12, while expressions do not. Replacing
    // keeps the text on both sides, including a tab. After a bare '=' it puts in a blank: "X=5"
    // becomes "X= 9".
    const TokenCase cases[] = {
        {"TIN = 20", "20", true, 20, "TIN = 9"},
        {"X=5", "5", true, 5, "X= 9"},
        {"TSTART = 60   ! start temperature, C", "60", true, 60,
         "TSTART = 9   ! start temperature, C"},
        {"RATE = 1.5E3!per hour", "1.5E3", true, 1500, "RATE = 9!per hour"},
        {"EXPR = 2*3", "2*3", false, 0, "EXPR = 9"},
        {"SUM = 2 * 3 ! two terms", "2 * 3", false, 0, "SUM = 9 ! two terms"},
        {"TAB =\t5", "5", true, 5, "TAB =\t9"},
        {"LATE = 12.", "12.", true, 12, "LATE = 9"},
        {"EMPTY =", "", false, 0, "EMPTY = 9"},
        {"HEIGHT   = 2.5  ", "2.5", true, 2.5, "HEIGHT   = 9  "},
    };
    for (const TokenCase& c : cases) {
        const kvl::TValueToken token = kvl::ReadValueToken(q(c.line));
        EXPECT_TRUE(token.Found) << c.line;
        EXPECT_EQ(s(token.Text), c.text) << c.line;
        EXPECT_EQ(token.Converts, c.converts) << c.line;
        if (c.converts) {
            EXPECT_EQ(double(token.Number), c.number) << c.line;
        }
        EXPECT_EQ(s(kvl::ReplaceValueToken(q(c.line), q("9"))), c.replaced) << c.line;
    }
    // An ASSIGN line holds no value token, and a line with no statement comes back unchanged.
    EXPECT_FALSE(kvl::ReadValueToken(q("ASSIGN out.dat 7")).Found);
    EXPECT_EQ(s(kvl::ReplaceValueToken(q("no statement"), q("9"))), "no statement");
}

TEST(Units, ConversionAndItsInverse)
{
    // System 1 shows the deck value as it is; system 2 shows (deck + offset) x factor. For
    // example, (60 + 17.78) x 1.8 = 140 and (-40 + 40) x 2 = 0.
    struct {
        int system;
        long double deck;
        long double offset;
        long double factor;
        long double shown;
    } const cases[] = {
        {1, 60, 17.7777777778L, 1.8L, 60},
        {2, 60, 17.7777777778L, 1.8L, (60 + 17.7777777778L) * 1.8L},
        {2, 1, 0, 35.3147L, 35.3147L},
        {2, -40, 40, 2, 0},
        // A factor of 0 has no inverse: the shown value is taken as it stands.
        {2, 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(double(kvl::ToShownUnits(c.deck, c.offset, c.factor, c.system)),
                  double(c.shown));
        if (c.factor != 0) {
            const long double back =
                kvl::ToDeckUnits(kvl::ToShownUnits(c.deck, c.offset, c.factor, c.system),
                                 c.offset, c.factor, c.system);
            EXPECT_NEAR(double(back), double(c.deck), 1e-12);
        } else {
            // With a factor of 0, going back to deck units returns 7 unchanged.
            EXPECT_EQ(double(kvl::ToDeckUnits(7, c.offset, c.factor, c.system)), 7.0);
        }
    }
}

TEST(FormLines, EveryLineEndReads)
{
    // CRLF, LF and CR each end a line, and CR CR leaves an empty line between. A final line end
    // adds no empty line, and empty input gives no lines.
    const struct {
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\nB", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\r\rB\n\nC", {"A", "", "B", "", "C"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvl::SplitFormLines(c.bytes), c.lines) << c.bytes.toStdString();
}

// Builds a value item shown in fixed format with 1 decimal, limited to -40..150, with a conversion
// offset and factor. BoxText and CleanText both start as the untouched text in system 1, so the
// item begins unchanged.
kvl::TFormItem ValueItem(const char* text, bool converts, long double value)
{
    kvl::TFormItem item;
    item.Kind = kvl::fkValue;
    item.ValueText = q(text);
    item.ValueConverts = converts;
    item.Value = value;
    item.Offset = 17.7777777778L;
    item.Factor = 1.8L;
    item.MinValue = -40;
    item.MaxValue = 150;
    item.Format = kvl::TRealFormat{true, 1};
    item.BoxText = item.CleanText = kvl::UntouchedValueText(item, 1);
    return item;
}

TEST(ItemValues, TypedRestoredAndSwitched)
{
    kvl::TFormItem item = ValueItem("17.7777777778", true, 17.7777777778L);
    EXPECT_EQ(s(item.BoxText), "17.8");
    // Typed in and restored to the shown text: untouched.
    kvl::SetBoxText(item, q("20"), 1);
    EXPECT_TRUE(item.Changed);
    kvl::SetBoxText(item, q("17.8"), 1);
    EXPECT_FALSE(item.Changed);
    EXPECT_EQ(double(kvl::DeckNumber(item)), double(17.7777777778L));

    // To secondary and back shows the value read, still untouched.
    EXPECT_EQ(s(kvl::SwitchUnits(item, 1, 2)), "64.0");
    EXPECT_EQ(s(kvl::SwitchUnits(item, 2, 1)), "17.8");
    EXPECT_FALSE(item.Changed);

    // Typed in secondary units, converted once into the deck's.
    kvl::SwitchUnits(item, 1, 2);
    kvl::SetBoxText(item, q("212"), 2);
    EXPECT_TRUE(item.Changed);
    EXPECT_NEAR(double(kvl::DeckNumber(item)), 212 / 1.8 - 17.7777777778, 1e-12);
    EXPECT_EQ(s(kvl::SwitchUnits(item, 2, 1)), "100.0");
    EXPECT_TRUE(item.Changed);

    // A value that does not convert shows its text in either system.
    kvl::TFormItem expr = ValueItem("2*3", false, 0);
    EXPECT_EQ(s(expr.BoxText), "2*3");
    EXPECT_EQ(s(kvl::SwitchUnits(expr, 1, 2)), "2*3");
    EXPECT_FALSE(expr.Changed);
}

TEST(ItemValues, RefusedTexts)
{
    // An empty refusal means the text is accepted. Both limits are inclusive, so 150 passes, and a
    // comma is refused as a character. A text item refuses only '|'.
    const kvl::TFormItem item = ValueItem("60", true, 60);
    EXPECT_EQ(s(kvl::BoxRefusal(item, q("500"))), "This parameter must be >= -40.0 and <= 150.0");
    EXPECT_EQ(s(kvl::BoxRefusal(item, q(""))), "The input field is empty");
    EXPECT_EQ(s(kvl::BoxRefusal(item, q("1,5"))), "Illegal character in input");
    EXPECT_EQ(s(kvl::BoxRefusal(item, q("150"))), "");
    kvl::TFormItem text;
    text.Kind = kvl::fkText;
    EXPECT_EQ(s(kvl::BoxRefusal(text, q("a|b"))),
              "The character \"|\" cannot be used in a text field.");
    EXPECT_EQ(s(kvl::BoxRefusal(text, q("a b"))), "");
}

TEST(WriterLines, UntouchedLinesStayAndChangedOnesKeepTheirComment)
{
    // Statement lines alternate with their markup lines, and DeckLineNo names the 1-based line of
    // each item's statement.
    const QStringList source = {q("TSTART = 60   ! start temperature, C"), q("*|T||||||||"),
                                q("EXPR = 2*3"), q("*|E||||||||"),
                                q("ASSIGN \"my results file.dat\" 7 TSTORE"), q("*|?Out|1")};
    kvl::TWriterItem t;
    t.Kind = kvl::fkValue;
    t.DeckLineNo = 1;
    t.Number = 70;
    // e is copied from t before Changed is set, so it stays untouched and its expression line is
    // kept.
    kvl::TWriterItem e = t;
    e.DeckLineNo = 3;
    kvl::TWriterItem f;
    f.Kind = kvl::fkFile;
    f.DeckLineNo = 5;
    f.FileName = q("other file.dat");
    f.UnitNumber = 7;
    // Nothing changed: every line as it was.
    EXPECT_EQ(kvl::WriteFormLines(source, {t, e, f}), source);
    // A changed number is written in exponent form with 13 decimals, and the blanks and comment
    // after it are kept. A changed file name is quoted, and its unit and trailing word stay.
    t.Changed = true;
    f.Changed = true;
    const QStringList written = kvl::WriteFormLines(source, {t, e, f});
    EXPECT_EQ(s(written[0]), "TSTART = 7.0000000000000E+01   ! start temperature, C");
    EXPECT_EQ(s(written[2]), "EXPR = 2*3");
    EXPECT_EQ(s(written[4]), "ASSIGN \"other file.dat\" 7 TSTORE");
}

TEST(WriterLines, ButtonGroupsHiddenAndShown)
{
    // The hidden check group gets "*|#" before each of its lines through its close. The shown
    // radio group loses the mark on all of its lines. The statement after them is left alone.
    const QStringList source = {q("*|{C|Check"), q("*|Box|G"), q("*|}"), q("*|#*|(R|Radio"),
                                q("*|#*|One|G//checked"), q("*|#*|)"), q("X = 1")};
    kvl::TWriterItem check;
    check.Kind = kvl::fkCheckGroup;
    check.DeckLineNo = 1;
    check.Visible = false;
    kvl::TWriterItem radio;
    radio.Kind = kvl::fkRadioGroup;
    radio.DeckLineNo = 4;
    radio.Visible = true;
    radio.Buttons.append({q("One"), true});
    EXPECT_EQ(kvl::WriteFormLines(source, {check, radio}),
              (QStringList{q("*|#*|{C|Check"), q("*|#*|Box|G"), q("*|#*|}"), q("*|(R|Radio"),
                           q("*|One|G//checked"), q("*|)"), q("X = 1")}));
}

}  // namespace
