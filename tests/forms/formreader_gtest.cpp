// The input-form reader: items, deck lines, values in both unit systems,
// groups and button blocks, and every input error with its message.

#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormReader.h"

#include "platform/Dialogs.h"
#include "tests/support/RecordingDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kvl::TFormItem;
using kvl::TFormReadResult;

// Converts to std::string so that gtest failure output prints the text itself, not a QString
// object.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Every literal in these tests is plain ASCII, so Latin-1 gives the same characters.
QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// Each test gets a fresh temporary directory, and dialogs are routed into a recording log, so
// messages and beeps can be compared as text.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Routes every dialog to the recorder. TearDown resets it to null, so the global never
        // points at a fixture member that has been destroyed.
        kvl::setDialogs(&log);
        // The material list starts with a count line, then name, density and code columns. List
        // items below match a deck value such as AL or CU against the code column and show the
        // name column.
        write("MAT.LST", "3\r\nSteel,7850,ST\r\nAluminium,2700,AL\r\nCopper,8960,CU\r\n");
        // Two bytes are enough here: with this file present, EveryItemKindWithItsFields reports no
        // message for either picture line that names it.
        write("logo.bmp", "BM");
    }
    void TearDown() override { kvl::setDialogs(nullptr); }

    // Creates any missing parent directories first, so names with a directory part such as
    // "OLD.KVX/FORM.KVD" can be written. Returns the full path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Writes the lines (joined with CR LF) and reads them as a form; file names
    // in the form count from the test's directory.
    TFormReadResult read(const QStringList& lines, const QString& name = q("FORM.KVD"),
                         bool encode = false)
    {
        // Every line, even the last, ends in CR LF. The line passes through kvl::EncodeLine with
        // the encode flag before it is added.
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += kvl::EncodeLine(line, encode).toLatin1() + "\r\n";
        const QString path = write(name, bytes);
        const QString old = QDir::currentPath();
        // Relative names inside the form, such as MAT.LST or logo.bmp, are resolved from the test
        // directory. The old current directory is restored afterwards so later tests are not
        // affected.
        QDir::setCurrent(dir.path());
        TFormReadResult r = readFile(path, kvl::DefaultFormSlots());
        QDir::setCurrent(old);
        return r;
    }

    // Reads a form and shows its messages as the window does, so that the
    // log holds them with their beeps.
    TFormReadResult readFile(const QString& path, const kvl::TFormSlots& formSlots)
    {
        // The progress callback appends every number it receives.
        // ButtonBlocksNamesFlagsMarksAndTargets relies on getting one call per line.
        TFormReadResult r = kvl::ReadFormFile(path, formSlots, [this](int n) { progress << n; });
        // Every message is shown as an error kind, with its own beep flag. The recorder therefore
        // logs "b" before "m" only for messages that beep.
        for (const kvl::TFormReadMessage& message : r.Messages)
            kvl::ShowKindMessage(message.Text, kvl::mkError, message.Beep);
        return r;
    }

    kvltest::RecordingDialogs log;
    QTemporaryDir dir;
    QList<int> progress;
};

// ------------------------------------------------------------------ items

TEST_F(ReaderTest, EveryItemKindWithItsFields)
{
    const TFormReadResult r = read({
        q("*FORMIK"),
        q("*|*Heating system"),
        q("*|*Project|House 4|12"),
        q("HEIGHT = 2.5"),
        q("*|Height|m|ft|0|3.2808|0|100.0|7"),
        q("MATERIAL = AL"),
        q("*|<Material|mat.lst|1|3|4|APPLINK2|notes.txt"),
        q("ASSIGN \"my out.dat\" 12"),
        q("*|?Output file| 9"),
        q("*|<PICTURE>\"Hello there\" LEFT"),
        q("*|<APPLINK3>logo.bmp right Show Me"),
        q("*|<PICTURE>logo.bmp"),
    });
    // Arrange stays true only when the reading raised no input error.
    ASSERT_TRUE(r.Arrange);
    EXPECT_EQ(r.InputError, 0);
    EXPECT_TRUE(log.texts.isEmpty()) << s(log.texts.join(q(" / ")));
    ASSERT_EQ(r.Items.size(), 8);

    const TFormItem& heading = r.Items[0];
    EXPECT_EQ(heading.Kind, kvl::fkText);
    EXPECT_EQ(s(heading.Label), "Heating system");
    EXPECT_FALSE(heading.HasValue);
    EXPECT_EQ(heading.DeckLineNo, 2);
    // Only items that take input are numbered: heading 1, text 2, value 3, list 4, file 5. The
    // pictures keep Ordinal 0.
    EXPECT_EQ(heading.Ordinal, 1);

    const TFormItem& text = r.Items[1];
    EXPECT_TRUE(text.HasValue);
    EXPECT_EQ(s(text.TextValue), "House 4");
    EXPECT_EQ(text.BoxHelpNumber, 12);
    EXPECT_EQ(text.HelpNumber, 0);
    EXPECT_EQ(text.Ordinal, 2);

    const TFormItem& value = r.Items[2];
    EXPECT_EQ(value.Kind, kvl::fkValue);
    EXPECT_EQ(s(value.Label), "Height");
    // The name is the text before '=' exactly as written, so the blank in "HEIGHT = 2.5" is kept.
    EXPECT_EQ(s(value.VarName), "HEIGHT ");
    EXPECT_EQ(value.DeckLineNo, 4);
    EXPECT_EQ(s(value.DeckLine), "HEIGHT = 2.5");
    EXPECT_EQ(s(value.MarkupLine), "*|Height|m|ft|0|3.2808|0|100.0|7");
    EXPECT_EQ(value.HelpNumber, 7);
    EXPECT_EQ(value.MaxTextLength, 5);
    EXPECT_EQ(s(kvl::UntouchedValueText(value, 1)), "2.5");
    EXPECT_EQ(s(kvl::ShownUnits(value, 1)), "m");
    // The second unit system multiplies by the factor: 2.5 × 3.2808 = 8.202, shown as "8.2".
    EXPECT_EQ(s(kvl::UntouchedValueText(value, 2)), "8.2");
    EXPECT_EQ(s(kvl::ShownUnits(value, 2)), "ft");
    EXPECT_FALSE(value.Link.Present);

    const TFormItem& list = r.Items[3];
    EXPECT_EQ(list.Kind, kvl::fkList);
    EXPECT_EQ(s(list.VarName), "MATERIAL ");
    // A list item holds no units. Units1 is a single blank rather than empty.
    EXPECT_EQ(s(list.ListFile), "mat.lst");     // as written; opened through the resolver
    EXPECT_EQ(list.Entries, (QStringList{q("Steel"), q("Aluminium"), q("Copper")}));
    EXPECT_EQ(s(list.CurrentValue), "Aluminium");
    EXPECT_EQ(list.FoundIndex, 1);
    EXPECT_EQ(list.HelpNumber, 4);
    EXPECT_TRUE(list.Link.Present);
    EXPECT_EQ(list.Link.LinkNumber, 2);
    EXPECT_EQ(s(list.Link.Argument), "notes.txt");
    EXPECT_EQ(s(list.Units1), " ");

    const TFormItem& file = r.Items[4];
    EXPECT_EQ(file.Kind, kvl::fkFile);
    EXPECT_EQ(s(file.FileName), "my out.dat");
    EXPECT_EQ(file.UnitNumber, 12);
    EXPECT_EQ(file.HelpNumber, 9);
    EXPECT_EQ(s(file.VarName), "ASSIGN");
    EXPECT_EQ(file.Ordinal, 5);

    const TFormItem& textPicture = r.Items[5];
    EXPECT_EQ(textPicture.Kind, kvl::fkPicture);
    EXPECT_TRUE(textPicture.IsText);
    // The quotes are stripped, and LEFT gives alignment 0. In the next item "right" gives 2, and
    // with no word the alignment is 1.
    EXPECT_EQ(s(textPicture.PictureText), "Hello there");
    EXPECT_EQ(textPicture.PictureAlign, 0);
    EXPECT_EQ(textPicture.LinkNumber, 0);
    EXPECT_EQ(textPicture.Ordinal, 0);
    EXPECT_EQ(textPicture.DeckLineNo, 10);

    const TFormItem& link = r.Items[6];
    EXPECT_EQ(link.Kind, kvl::fkLinkPicture);
    EXPECT_FALSE(link.IsText);
    EXPECT_EQ(s(link.FileOrText), "logo.bmp");
    EXPECT_EQ(link.LinkNumber, 3);
    // The link argument is upper-cased: "Show Me" becomes "SHOW ME".
    EXPECT_EQ(s(link.Argument), "SHOW ME");
    EXPECT_EQ(link.PictureAlign, 2);
    EXPECT_TRUE(QFile::exists(link.PicturePath));

    EXPECT_EQ(r.Items[7].PictureAlign, 1);  // centred by default
}

TEST_F(ReaderTest, DeckLineIsTheLastNonEmptyLineAboveTheMarkup)
{
    const TFormReadResult r = read({
        q("** comment"),
        q("SPEED=12."),
        q(""),
        q(""),
        q("*|Speed|m/s|km/h|0|3.6|0|50|0"),
        q("*|#"),              // a bare hidden mark leaves an empty line
        q("*|Again|m/s|km/h|0|3.6|0|1E2"),
    });
    ASSERT_EQ(r.Items.size(), 2);
    EXPECT_EQ(r.Items[0].DeckLineNo, 2);
    EXPECT_EQ(r.Items[0].Value, 12.0L);
    EXPECT_EQ(r.Items[0].HelpNumber, 0);
    // A markup line after another one annotates the same statement, never
    // the markup line above it.
    EXPECT_EQ(r.Items[1].DeckLineNo, 2);
    EXPECT_EQ(s(r.Items[1].DeckLine), "SPEED=12.");
    // 12 × 3.6 = 43.2, and this item shows it in exponent form.
    EXPECT_EQ(s(kvl::UntouchedValueText(r.Items[1], 2)), "4.3200E+01");
}

TEST_F(ReaderTest, LongLinesAreCutAndTheNextLineFollows)
{
    const QString label = QString(300, QLatin1Char('L'));
    const TFormReadResult r = read({q("*|*") + label, q("*|*Second")});
    ASSERT_EQ(r.Items.size(), 2);
    EXPECT_EQ(r.Items[0].Label.size(), 252);
    EXPECT_EQ(s(r.Items[1].Label), "Second");
    EXPECT_EQ(r.Items[1].DeckLineNo, 2);
}

TEST_F(ReaderTest, ListItemsAssignNotFoundAndNoDisplayColumn)
{
    const TFormReadResult r = read({
        q("*|[G|Box"),
        q("ASSIGN CU 7"),
        q("*|<Metal|MAT.LST|1|3|0"),
        q("DENSITY = 2700"),
        q("*|<Density|MAT.LST|0|2|0"),
        q("OTHER = BRASS"),
        q("*|<Other|MAT.LST|1|3"),
        q("*|]"),
        q("*|*After"),
    });
    ASSERT_TRUE(r.Arrange);
    ASSERT_EQ(r.Items.size(), 5);
    // ASSIGN CU matches the code column of the third row, so the item shows Copper at index 2. The
    // unit number comes from the statement.
    const TFormItem& assign = r.Items[1];
    EXPECT_TRUE(assign.IsAssign);
    EXPECT_EQ(s(assign.VarName), "ASSIGN");
    EXPECT_EQ(assign.UnitNumber, 7);
    EXPECT_EQ(s(assign.CurrentValue), "Copper");
    EXPECT_EQ(assign.FoundIndex, 2);
    EXPECT_EQ(assign.Ordinal, 1);

    const TFormItem& follower = r.Items[2];
    // Display column 0 shows no entries, and the item takes no row. The raw deck value stays so
    // the form can be written back unchanged.
    EXPECT_EQ(follower.DisplayColumn, 0);
    EXPECT_TRUE(follower.Entries.isEmpty());
    EXPECT_EQ(s(follower.CurrentValue), "2700");  // kept for the writer

    const TFormItem& missing = r.Items[3];
    // The assign item is 1 and the follower takes no number, so the next list item gets 2 and
    // "*|*After" gets 3.
    EXPECT_EQ(missing.Ordinal, 2);                // the follower gave its number back
    EXPECT_EQ(s(missing.CurrentValue), "not found");
    EXPECT_EQ(missing.FoundIndex, 0);

    // The group box holds three items, but its row count is 2 because the follower takes no row.
    EXPECT_EQ(r.Items[0].RowCount, 2);            // the follower takes no row
    EXPECT_EQ(r.Items[4].Ordinal, 3);
    EXPECT_FALSE(r.Items[4].InGroup);
}

// ------------------------------------------------------------------ errors

TEST_F(ReaderTest, ItemInputErrorsShowDeckAndMarkupLinesAndEndTheLoop)
{
    // Each pair is one malformed value or list item. The third line of every form checks that
    // nothing after the error is read.
    const struct {
        const char* deck;
        const char* markup;
    } cases[] = {
        {"X = 1", "*|Label|m|ft|zero|1|0|10|0"},
        {"X = 1", "*|Label|m|ft|0|1|0|10|seven"},
        {"X = 1", "*|Label|m|ft|0|1|0"},               // fields missing
        {"X = 1", "*|<List|MAT.LST|one|2|0"},
        {"X = 1", "*|<List|MAT.LST|1|2|x"},
        {"NO STATEMENT", "*|<List|MAT.LST|1|2|0"},
        {"ASSIGN a.dat x", "*|<List|MAT.LST|1|2|0"},
        {"ASSIGN out.dat", "*|?File|0"},
    };
    for (const auto& c : cases) {
        log.texts.clear();
        log.order.clear();
        const TFormReadResult r = read({q(c.deck), q(c.markup), q("*|*Never read")});
        ASSERT_EQ(log.texts.size(), 1) << c.markup;
        // The message is the banner, then the deck line, then the markup line, separated by CR.
        EXPECT_EQ(s(log.texts[0]), s(q("****Input Error****\r") + q(c.deck) + q("\r")
                                    + q(c.markup)));
        // The recorder logs a beep before the message.
        EXPECT_EQ(s(log.order), "bm");
        EXPECT_EQ(r.InputError, 100);
            EXPECT_TRUE(r.Release);
        EXPECT_FALSE(r.Arrange);
        EXPECT_FALSE(r.EndedAtOnce);
        // The failing item is kept but marked incomplete. The loop ends there, so "*|*Never read"
        // never becomes an item.
        ASSERT_EQ(r.Items.size(), 1) << c.markup;  // the item stays, nothing after it
        EXPECT_FALSE(r.Items[0].Complete);
    }
}

TEST_F(ReaderTest, UnreadableValuesAndHelpOfTextAndFileItemsAreNotReported)
{
    // None of these raise an error. An unreadable value becomes 0, and an empty or non-numeric
    // help field on a value, text or file item becomes 0.
    const TFormReadResult r = read({
        q("X = abc"),
        q("*|Label|m|ft|0|1|0|10|"),
        q("*|*Title|text|help"),
        q("ASSIGN out.dat 3"),
        q("*|?File|nine"),
    });
    EXPECT_TRUE(log.texts.isEmpty());
    ASSERT_EQ(r.Items.size(), 3);
    EXPECT_EQ(r.Items[0].Value, 0.0L);
    EXPECT_EQ(r.Items[1].BoxHelpNumber, 0);
    EXPECT_EQ(r.Items[2].HelpNumber, 0);
}

// Setting lines end the reading at once, without Release. An unrecognised COLOR1 ends it too, but
// leaves InputError at 0.
TEST_F(ReaderTest, SettingLineErrorsEndTheReadingAtOnce)
{
    const struct {
        const char* line;
        const char* message;
        int inputError;
    } cases[] = {
        {"*|<Tabulated|MAT.LST|1|2|0", "***Input Error***   *|<Tabulated|MAT.LST|1|2|0", 100},
        {"*|<FONT2 Arial 9x", "***Input Error***   *|<FONT2 Arial 9x", 100},
        {"*|<SIZE1 big", "***Input Error***   *|<SIZE1 big", 100},
        {"*|<COLOR1 MAUVE", "***Unrecognized color***   *|<COLOR1 MAUVE", 0},
    };
    for (const auto& c : cases) {
        log.texts.clear();
        const TFormReadResult r = read({q("*|*Before"), q(c.line), q("*|]")});
        // Had the reading gone on, the stray group close would have given a second message.
        ASSERT_EQ(log.texts.size(), 1) << c.line;   // the stray close is never read
        EXPECT_EQ(s(log.texts[0]), c.message);
        EXPECT_EQ(r.InputError, c.inputError);
        EXPECT_TRUE(r.EndedAtOnce);
        EXPECT_FALSE(r.Release);
        EXPECT_FALSE(r.Arrange);
        EXPECT_EQ(r.Items.size(), 1);
    }
}

TEST_F(ReaderTest, FormLinesSetColourAndCommands)
{
    // MAUVE is reported but the reading goes on, so the valid aqua line still sets the background.
    // A later BEFORE replaces an earlier one and is trimmed and upper-cased.
    const TFormReadResult r = read({
        q("*|<BACKGROUND> MAUVE"),
        q("*|<BACKGROUND> aqua"),
        q("*|<BEFORE> prep.bat /x"),
        q("*|<BEFORE> run.bat  "),
        q("*|<AFTER>"),
        q("*|*Title"),
    });
    ASSERT_EQ(log.texts.size(), 1);
    EXPECT_EQ(s(log.texts[0]), "***Unrecognized color***   *|<BACKGROUND> MAUVE");
    EXPECT_TRUE(r.Arrange);
    EXPECT_EQ(r.InputError, 0);
    EXPECT_TRUE(r.HasBackground);
    EXPECT_EQ(r.BackgroundColor, 0xFFFF00u);
    EXPECT_EQ(s(r.BeforeCommand), "RUN.BAT");
    // "*|<AFTER>" has no blank after the keyword, so the command is the whole text from column 3,
    // keyword included.
    EXPECT_EQ(s(r.AfterCommand), "<AFTER>");  // no blank: the whole text from column 3
    EXPECT_EQ(r.Items.size(), 1);
}

TEST_F(ReaderTest, SettingsApplyToTheItemsThatFollow)
{
    kvl::TFormSlots startSlots = kvl::DefaultFormSlots();
    // Slots passed in are the starting state. Tab 3 keeps 200 through the reading, and only the
    // tabs and fonts that a setting line names change.
    startSlots.Tabs[2] = 200;  // left by an earlier reading of the window
    const QString path = write(q("S.KVD"), "*|*One\r\n"
                                           "*|<SIZE2 14\r\n"
                                           "*|<TAB1 DEF\r\n"
                                           "*|*Two\r\n");
    const TFormReadResult r = readFile(path, startSlots);
    ASSERT_EQ(r.Items.size(), 2);
    // Each item keeps the slots in force on its line. Item 0 still has the default size 10, while
    // item 1 sees SIZE2 14 and TAB1 DEF, which gives -1.
    EXPECT_EQ(r.Items[0].Slots.Font(2).Size, 10);
    EXPECT_EQ(r.Items[0].Tabs, (std::array<int, 4>{0, -999, 200, -999}));
    EXPECT_EQ(r.Items[1].Slots.Font(2).Size, 14);
    EXPECT_EQ(r.Items[1].Tabs, (std::array<int, 4>{0, -1, 200, -999}));
    // The result also returns the final slots, so a following reading can begin from them.
    EXPECT_EQ(r.Slots.Font(2).Size, 14);
    EXPECT_EQ(r.Slots.Tabs[1], -1);
}

TEST_F(ReaderTest, FileAndPictureFailures)
{
    const QString missing = dir.filePath(q("NOFORM.KVD"));
    // A missing file ends the reading at once, with InputError 0 and the full path in the message.
    TFormReadResult r = readFile(missing, kvl::DefaultFormSlots());
    EXPECT_FALSE(r.Opened);
    EXPECT_TRUE(r.EndedAtOnce);
    EXPECT_EQ(r.InputError, 0);
    ASSERT_EQ(log.texts.size(), 1);
    EXPECT_EQ(s(log.texts[0]), s(q("Cannot open file ") + missing + q(".")));

    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"*|<PICTURE>gone.bmp", "Figure file gone.bmp was not found"},
        {"*|<APPLINK1>gone.bmp ARG", "Figure file gone.bmp was not found"},
        {"*|<PICTURE>\"Open text LEFT", "Missing quote character in Open text LEFT"},
        {"*|<List|GONE.LST|1|2|0", "GONE.LST was not found"},
    };
    // A missing figure, a missing list file or an unclosed quote is an input error of 100 with
    // Release. Reading stops after "X = 1", so only one item is left.
    for (const auto& c : cases) {
        log.texts.clear();
        r = read({q("X = 1"), q(c.line), q("*|*Never")});
        ASSERT_EQ(log.texts.size(), 1) << c.line;
        EXPECT_EQ(s(log.texts[0]), c.message);
        EXPECT_EQ(r.InputError, 100);
        EXPECT_TRUE(r.Release);
        EXPECT_EQ(r.Items.size(), 1);
    }
}

// ------------------------------------------------------------------ groups

TEST_F(ReaderTest, GroupsHoldTheirItemsHiddenHeadsAndCommands)
{
    // The "*|#" mark hides a group. Every line inside it carries the mark, and the mark is removed
    // before the line is read.
    const TFormReadResult r = read({
        q("*|*Top"),
        q("*|#*|[DETAILS|Details|BACKGROUND=yellow"),
        q("*|#X = 1"),
        q("*|#*|X|m|ft|0|1|0|10|0"),
        q("*|#*|<BEFORE> RUN.BAT"),
        q("*|#*|]"),
        q("*|[  EMPTY"),
        q("*|]"),
        q("*|[PLAIN|Plain|red"),
        q("*|*Inside"),
        q("*|#*|#*|]"),     // a doubled mark still closes
        q("*|*Outside"),
    });
    // The seven items are Top, DETAILS, X, EMPTY, PLAIN, Inside and Outside. The group heads count
    // as items.
    ASSERT_TRUE(r.Arrange) << s(log.texts.join(q(" / ")));
    ASSERT_EQ(r.Items.size(), 7);
    const TFormItem& details = r.Items[1];
    EXPECT_EQ(details.Kind, kvl::fkGroup);
    EXPECT_EQ(s(details.GroupName), "DETAILS");
    EXPECT_EQ(s(details.Caption), "Details");
    // A hidden head starts invisible. Its BACKGROUND=yellow field sets a box colour, and its
    // BEFORE command is also copied to the form's own BeforeCommand.
    EXPECT_FALSE(details.InitiallyVisible);
    EXPECT_TRUE(details.InGroup);
    EXPECT_TRUE(details.HasBoxColor);
    EXPECT_EQ(details.BoxColor, 0x00FFFFu);
    EXPECT_EQ(s(details.BeforeCommand), "RUN.BAT");
    EXPECT_EQ(s(r.BeforeCommand), "RUN.BAT");
    EXPECT_EQ(details.RowCount, 1);
    EXPECT_TRUE(details.Closed);
    EXPECT_EQ(details.DeckLineNo, 2);

    const TFormItem& x = r.Items[2];
    EXPECT_TRUE(x.InGroup);
    EXPECT_EQ(x.GroupIndex, 1);
    // Both indices point at the DETAILS head, item 1. Items outside any group carry -1 in both.
    EXPECT_EQ(x.ParentIndex, 1);
    EXPECT_EQ(s(x.DeckLine), "X = 1");  // the mark is gone

    const TFormItem& empty = r.Items[3];
    // Leading blanks before the name are dropped. With no caption field, the group starts visible.
    EXPECT_EQ(s(empty.GroupName), "EMPTY");
    EXPECT_TRUE(empty.Caption.isEmpty());
    EXPECT_TRUE(empty.InitiallyVisible);
    EXPECT_EQ(empty.RowCount, 0);

    // A bare colour word in the third field also sets the box colour.
    EXPECT_TRUE(r.Items[4].HasBoxColor);
    EXPECT_EQ(r.Items[4].RowCount, 1);
    EXPECT_EQ(r.Items[5].GroupIndex, 4);
    EXPECT_FALSE(r.Items[0].InGroup);
    EXPECT_FALSE(r.Items[6].InGroup);
    EXPECT_EQ(r.Items[6].ParentIndex, -1);
    EXPECT_EQ(r.Items[6].GroupIndex, -1);
}

TEST_F(ReaderTest, GroupNestingAndCloseErrors)
{
    // Nesting and stray closes beep and stop at once. A missing close at the end is reported
    // without a beep, and a non-button line inside a check-box block beeps but does not stop at
    // once.
    const struct {
        QStringList lines;
        const char* message;
        bool beep;
        bool atOnce;
    } cases[] = {
        {{q("*|[A|a"), q("*|[B|b"), q("*|]")}, "Line 2.  Groups cannot be nested.", true, true},
        {{q("*|*T"), q("*|]")}, "Line 2.  Group close command encountered with no open group.",
         true, true},
        {{q("*|[A|a"), q("*|*T")}, "This file is missing a group close command.", false,
         false},
        {{q("*|{C|c"), q("*|One|A"), q("*|[A|a"), q("*|]")},
         "Error in line 3.  Groups cannot be nested.", true, true},
        {{q("*|(R|r"), q("*|One|A"), q("X = 1"), q("*|)"), q("*|[A|a"), q("*|]")},
         "Error in line 3.  Checkbox command expected.", true, false},
    };
    for (const auto& c : cases) {
        log.texts.clear();
        log.order.clear();
        const TFormReadResult r = read(c.lines);
        ASSERT_EQ(log.texts.size(), 1) << c.message;
        EXPECT_EQ(s(log.texts[0]), c.message);
        EXPECT_EQ(s(log.order), c.beep ? "bm" : "m");
        EXPECT_EQ(r.InputError, 100);
        EXPECT_EQ(r.EndedAtOnce, c.atOnce) << c.message;
        EXPECT_FALSE(r.Arrange);
    }
}

TEST_F(ReaderTest, ButtonBlocksNamesFlagsMarksAndTargets)
{
    // Inside a block, the comment, the empty line and the line with no second field give no button
    // and no message.
    const TFormReadResult r = read({
        q("*|(UNITS|Unit system"),
        q("** a comment"),
        q(""),
        q("*|no bar here"),
        q("*|Metric|MET|_IMP//checked"),
        q("*|Imperial|IMP|_MET|"),
        q("*|)"),
        q("*|{OPTIONS|Options"),
        q("*|Large|BIG|_small//checked"),
        q("*|}"),
        q("*|[met|Metric values"),
        q("*|]"),
        q("*|[IMP|Imperial values"),
        q("*|]"),
        q("*|[BIG"),
        q("*|]"),
        q("*|[SMALL//CHECKED"),
        q("*|]"),
    });
    ASSERT_TRUE(r.Arrange) << s(log.texts.join(q(" / ")));
    EXPECT_TRUE(log.texts.isEmpty());
    // -1 means every group name a button lists was found.
    EXPECT_EQ(r.StopItem, -1);
    const TFormItem& radio = r.Items[0];
    EXPECT_EQ(radio.Kind, kvl::fkRadioGroup);
    EXPECT_TRUE(radio.IsRadio);
    EXPECT_FALSE(radio.InGroup);
    EXPECT_EQ(s(radio.GroupName), "UNITS");
    EXPECT_EQ(s(radio.Caption), "Unit system");
    ASSERT_EQ(radio.Buttons.size(), 2);
    const kvl::TGroupButton& metric = radio.Buttons[0];
    EXPECT_EQ(s(metric.Caption), "Metric");
    EXPECT_TRUE(metric.Marked);
    // A leading '_' makes the name hide its group (flag false), and "//checked" marks the button.
    // A trailing empty field adds no name.
    EXPECT_EQ(metric.GroupNames, (QStringList{q("MET"), q("IMP")}));
    EXPECT_EQ(metric.ShowFlags, (QList<bool>{true, false}));
    // The targets are item indices. MET is the "met" group, item 2, and IMP is item 3.
    EXPECT_EQ(metric.Targets, (QList<int>{2, 3}));   // names compared upper-cased
    EXPECT_EQ(metric.LineNo, 5);
    const kvl::TGroupButton& imperial = radio.Buttons[1];
    EXPECT_FALSE(imperial.Marked);
    EXPECT_EQ(imperial.GroupNames, (QStringList{q("IMP"), q("MET")}));

    // In a check-box block "//checked" is no mark: it stays in the name.
    const TFormItem& checks = r.Items[1];
    EXPECT_EQ(checks.Kind, kvl::fkCheckGroup);
    ASSERT_EQ(checks.Buttons.size(), 1);
    EXPECT_FALSE(checks.Buttons[0].Marked);
    // The name keeps its case and suffix, yet it still finds the "SMALL//CHECKED" group, item 5,
    // through the upper-case compare.
    EXPECT_EQ(checks.Buttons[0].GroupNames, (QStringList{q("BIG"), q("small//checked")}));
    EXPECT_EQ(checks.Buttons[0].Targets, (QList<int>{4, 5}));
    // Each of the 18 lines reports its own number, ending at 18.
    EXPECT_EQ(progress.size(), 18);
    EXPECT_EQ(progress.last(), 18);
}

TEST_F(ReaderTest, UndefinedGroupNamesStopAfterTheButton)
{
    const TFormReadResult r = read({
        q("*|{C|c"),
        q("*|First|A|_X|Y"),
        q("*|Second|Z"),
        q("*|}"),
        q("*|[A|a"),
        q("*|]"),
    });
    // Undefined names are reported after the whole form is read. Arrange stays true while
    // InputError becomes 100.
    EXPECT_TRUE(r.Arrange);
    EXPECT_EQ(r.InputError, 100);
    EXPECT_EQ(log.texts, (QStringList{q("Group X is not defined."),
                                      q("Group Y is not defined.")}));
    // Item 0, button 0 is the first button that named an undefined group. X and Y resolve to -1
    // beside A's item 1.
    EXPECT_EQ(r.StopItem, 0);
    EXPECT_EQ(r.StopButton, 0);
    EXPECT_EQ(r.Items[0].Buttons[0].Targets, (QList<int>{1, -1, -1}));
}

TEST_F(ReaderTest, ButtonBlockWithoutCloseRunsToTheEnd)
{
    // A button block left open at the end of the file gives no message. Its one button is still
    // kept.
    const TFormReadResult quiet = read({q("*|[A|a"), q("*|]"), q("*|{C|c"), q("*|One|A")});
    EXPECT_TRUE(log.texts.isEmpty());
    EXPECT_TRUE(quiet.Arrange);
    ASSERT_EQ(quiet.Items.size(), 2);
    EXPECT_EQ(quiet.Items[1].Buttons.size(), 1);
}

// Names beyond the twentieth are dropped before they are looked up, so the undefined G21 and G22
// raise no message.
TEST_F(ReaderTest, MoreThanTwentyNamesKeepTheFirstTwenty)
{
    QString line = q("*|Many");
    for (int i = 1; i <= 22; ++i)
        line += q("|G") + QString::number(i);
    QStringList lines{q("*|{C|c"), line, q("*|}")};
    for (int i = 1; i <= 20; ++i)
        lines << q("*|[G") + QString::number(i) << q("*|]");
    const TFormReadResult r = read(lines);
    EXPECT_TRUE(log.texts.isEmpty()) << s(log.texts.join(q(" / ")));
    EXPECT_EQ(r.Items[0].Buttons[0].GroupNames.size(), 20);
    EXPECT_EQ(s(r.Items[0].Buttons[0].GroupNames.last()), "G20");
}

TEST_F(ReaderTest, HiddenButtonGroupComesBackAsSaved)
{
    // Every line of a hidden check-box group carries the mark, as the writer
    // saves it: the block still reads its button and its close.
    const TFormReadResult r = read({
        q("*|{SHOW|Show"),
        q("*|More|MORE"),
        q("*|}"),
        q("*|#*|(MORE|More options"),
        q("*|#*|Fast|FAST//checked"),
        q("*|#*|)"),
        q("*|[FAST|Fast"),
        q("*|*Inside"),
        q("*|]"),
    });
    ASSERT_TRUE(r.Arrange) << s(log.texts.join(q(" / ")));
    ASSERT_EQ(r.Items.size(), 4);
    const TFormItem& more = r.Items[1];
    EXPECT_FALSE(more.InitiallyVisible);
    ASSERT_EQ(more.Buttons.size(), 1);
    EXPECT_EQ(s(more.Buttons[0].Caption), "Fast");
    EXPECT_TRUE(more.Buttons[0].Marked);
    // The SHOW button's name MORE resolves to the hidden check-box block, item 1.
    EXPECT_EQ(r.Items[0].Buttons[0].Targets, (QList<int>{1}));
    EXPECT_EQ(r.Items[2].Kind, kvl::fkGroup);
}

// ------------------------------------------------------------------ encoded forms

TEST_F(ReaderTest, EncodedFormsAreKnownByTheirExtension)
{
    // The same lines are read twice, once encoded and once as plain text, and each reading must
    // give the same items.
    const QStringList lines{q("X = 3"), q("*|Length|m|ft|0|3.2808|0|10.0|0"),
                            q("*|(R|Units"), q("*|Metric|M//checked"), q("*|)"),
                            q("*|[M|Metric"), q("*|]")};
    // A lower-case .kvx extension on the file name is enough for the lines to be decoded.
    const TFormReadResult encoded = read(lines, q("FORM.kvx"), true);
    EXPECT_TRUE(encoded.Encoded);
    ASSERT_EQ(encoded.Items.size(), 3);
    EXPECT_EQ(s(encoded.Items[0].Label), "Length");
    EXPECT_EQ(encoded.Items[0].Value, 3.0L);
    ASSERT_EQ(encoded.Items[1].Buttons.size(), 1);  // block lines are decoded too
    EXPECT_TRUE(encoded.Items[1].Buttons[0].Marked);
    EXPECT_EQ(encoded.Items[1].Buttons[0].Targets, (QList<int>{2}));

    // A plain form in a directory whose name holds ".KVX" is read as it stands.
    const TFormReadResult plain = read(lines, q("OLD.KVX/FORM.KVD"));
    EXPECT_FALSE(plain.Encoded);
    ASSERT_EQ(plain.Items.size(), 3);
    EXPECT_EQ(s(plain.Items[0].Label), "Length");
    EXPECT_TRUE(log.texts.isEmpty());
}

}  // namespace
