// The input-form writer: lines rebuilt in place, hidden marks, radio marks,
// backups, encoded targets and failed writes that keep the old file.

#include "forms/logic/FormDocument.h"
#include "forms/logic/FormFormat.h"
#include "forms/logic/FormWriter.h"

#include "platform/AtomicSave.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kvl::TWriterItem;

// Tests for the form writer and the form document. The helpers build TWriterItem records and line
// lists. Those records go through kvl::WriteFormLines, which rebuilds a form's lines in memory,
// and through kvl::WriteFormFile, which also handles backups, encoded targets and failed saves.
// The later tests drive kvl::TFormDocument end to end: Read, then edits through SetBoxText, then
// Write in each TFormWriteMode. The checks cover which file is written, whether A.BAK is made,
// which file the document names afterwards, and that a file changed on disk by another program is
// refused.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Each C string becomes one entry, read as Latin-1 and with no line end, so the cases can be
// written the way the lines look in a form.
QStringList L(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list << QString::fromLatin1(line);
    return list;
}

// Every line, the last one too, gets CR LF after it, so Bytes({"T = 1"}) is the seven bytes "T =
// 1\r\n" that the file tests compare against.
QByteArray Bytes(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

TWriterItem Item(uint8_t kind, int line, bool inGroup = false)
{
    TWriterItem item;
    item.Kind = kind;
    item.DeckLineNo = line;
    item.InGroup = inGroup;
    // Changed follows the order of the kind constants: a kind numbered up to fkFile is marked
    // changed and any kind after it is not, so where a kind sits in that order decides whether the
    // helper marks it.
    item.Changed = kind <= kvl::fkFile;
    return item;
}

// The cases expect the number written with fourteen significant digits in E form: 12.5 becomes
// 1.2500000000000E+01 and 0 becomes 0.0000000000000E+00, after "NAME = " whatever blanks the
// source had.
TWriterItem Value(int line, long double number, bool inGroup = false)
{
    TWriterItem item = Item(kvl::fkValue, line, inGroup);
    item.Number = number;
    return item;
}

// A group item is itself InGroup. With Visible false, the cases expect every line up to and
// including its closing "*|]" to gain the "*|#" prefix.
TWriterItem Group(int line, bool visible)
{
    TWriterItem item = Item(kvl::fkGroup, line, true);
    item.Visible = visible;
    return item;
}

// Without a value box the line is kept as it stands; with one, the text replaces the second field
// and the fields after it stay. An empty text leaves the field empty: "*|*Note|x" becomes
// "*|*Note|".
TWriterItem Text(int line, bool hasBox, const char* boxText, bool inGroup = false)
{
    TWriterItem item = Item(kvl::fkText, line, inGroup);
    item.HasValueBox = hasBox;
    item.BoxText = QString::fromLatin1(boxText);
    return item;
}

// Buttons keep the order they are given in, and each carries its caption and whether it is chosen;
// the writer moves "//checked" onto the chosen caption's line inside the group only.
TWriterItem Radio(int line, std::initializer_list<std::pair<const char*, bool>> buttons)
{
    TWriterItem item = Item(kvl::fkRadioGroup, line, true);
    for (const auto& [caption, chosen] : buttons)
        item.Buttons.append({QString::fromLatin1(caption), chosen});
    return item;
}

// The name is both printed and used as the test's name suffix, so it must be unique and made only
// of letters, digits and underscores.
struct LinesCase {
    const char* name;
    QStringList source;
    QList<TWriterItem> items;
    QStringList expected;
};

// Lets gtest show a failing case by its name instead of dumping the lists.
void PrintTo(const LinesCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(WriteLinesTest, RebuildsOnlyTheItemsLines)
{
    const LinesCase& c = GetParam();
    // Both sides are joined with '\n' and turned into std::string, so a mismatch prints as
    // readable text, one form line per line.
    EXPECT_EQ(s(kvl::WriteFormLines(c.source, c.items).join('\n')), s(c.expected.join('\n')));
}

TWriterItem ListVar(int line, const char* value)
{
    TWriterItem item = Item(kvl::fkList, line);
    item.CurrentValue = QString::fromLatin1(value);
    return item;
}

// A value holding a blank is expected to come back in quotes on the ASSIGN line ("new file.dat"),
// with the unit number kept after it.
TWriterItem ListAssign(int line, const char* value, int unit)
{
    TWriterItem item = ListVar(line, value);
    item.IsAssign = true;
    item.UnitNumber = unit;
    return item;
}

TWriterItem File(int line, const char* name, int unit)
{
    TWriterItem item = Item(kvl::fkFile, line);
    item.FileName = QString::fromLatin1(name);
    item.UnitNumber = unit;
    return item;
}

// In the last case, an empty source with no items is expected to give one empty line rather than
// an empty list.
INSTANTIATE_TEST_SUITE_P(
    Writer, WriteLinesTest,
    testing::Values(
        LinesCase{"ValueKeepsNameAndBlanks",
                  L({"* head", "TIN = 20", "*|Inside|C|F|32|1.8|0|100|5", "X=1"}),
                  {Value(2, 12.5L)},
                  L({"* head", "TIN = 1.2500000000000E+01", "*|Inside|C|F|32|1.8|0|100|5",
                     "X=1"})},
        LinesCase{"ZeroAndLongName",
                  L({"AVERYLONGNAME12 =3", "*|Long|||||||"}),
                  {Value(1, 0)},
                  L({"AVERYLONGNAME12 = 0.0000000000000E+00", "*|Long|||||||"})},
        LinesCase{"ListVariableAndAssign",
                  L({"MAT = STEEL", "*<M|m.lis|1|2", "ASSIGN old.dat 7", "*<F|f.lis|1|2"}),
                  {ListVar(1, "COPPER"), ListAssign(3, "new file.dat", 7)},
                  L({"MAT = COPPER", "*<M|m.lis|1|2", "ASSIGN \"new file.dat\" 7",
                     "*<F|f.lis|1|2"})},
        LinesCase{"FileItemKeepsUnit",
                  L({"ASSIGN out.dat 12", "*|?Output|3"}),
                  {File(1, "C:\\run\\res.dat", 12)},
                  L({"ASSIGN C:\\run\\res.dat 12", "*|?Output|3"})},
        LinesCase{"TextItemKeepsLabelAndHelp",
                  L({"*|*Title|old text|17", "*|*Plain", "*|*Note|x"}),
                  {Text(1, true, "new text"), Text(2, false, ""), Text(3, true, "")},
                  L({"*|*Title|new text|17", "*|*Plain", "*|*Note|"})},
        LinesCase{"HiddenGroupMarksEveryLine",
                  L({"*|[G|Group", "*|*Caption", "A = 1", "*|A||||||||", "** note", "*|]",
                     "B = 2"}),
                  {Group(1, false), Text(2, false, "", true), Value(3, 4, true)},
                  L({"*|#*|[G|Group", "*|*Caption", "*|#A = 4.0000000000000E+00",
                     "*|#*|A||||||||", "*|#** note", "*|#*|]", "B = 2"})},
        LinesCase{"ShownGroupLosesOldMarks",
                  L({"*|#*|[G|Group", "*|#A = 1", "*|#*|A||||||||", "*|#*|]", "*|#B"}),
                  {Group(1, true), Value(2, 1, true)},
                  L({"*|[G|Group", "A = 1.0000000000000E+00", "*|A||||||||", "*|]", "B"})},
        LinesCase{"RadioMarkMovesToChosenButton",
                  L({"*|(SEASON|Season", "*|Winter|WG//checked", "*|Summer|SG", "*|NoGroup",
                     "*|)", "* old//checked comment", "*|Summer|SG"}),
                  {Radio(1, {{"Winter", false}, {"Summer", true}})},
                  L({"*|(SEASON|Season", "*|Winter|WG", "*|Summer|SG//checked", "*|NoGroup",
                     "*|)", "* old", "*|Summer|SG"})},
        // Each item is written by its own line: one whose line another item
        // took, or whose line lies above an earlier item's, stops nothing.
        LinesCase{"StrayItemOnATakenLine",
                  L({"*|*Heading", "*|Stray||||||||", "A = 1", "*|A||||||||", "B = 2",
                     "*|B||||||||"}),
                  {Text(1, false, ""), Value(1, 9), Value(3, 5), Value(5, 6)},
                  L({"*|*Heading", "*|Stray||||||||", "A = 5.0000000000000E+00", "*|A||||||||",
                     "B = 6.0000000000000E+00", "*|B||||||||"})},
        LinesCase{"ItemsOutOfLineOrder",
                  L({"A = 1", "*|[G|Group", "*|A||||||||", "*|]", "B = 2", "*|B||||||||"}),
                  {Group(2, false), Value(1, 5), Value(5, 6)},
                  L({"A = 5.0000000000000E+00", "*|#*|[G|Group", "*|#*|A||||||||", "*|#*|]",
                     "B = 6.0000000000000E+00", "*|B||||||||"})},
        LinesCase{"EmptySourceGivesOneLine", QStringList(), {}, L({""})}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(BackupFileName, CutsAtTheFirstDotOfTheName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:/WORK/HOUSE.V2.KVD", "C:/WORK/HOUSE.BAK"},
        {"/w/dir.d/A.B.KVD", "/w/dir.d/A.BAK"},
        {"C:\\x.y\\FORM.KVX", "C:\\x.y\\FORM.BAK"},
        {"NODOT", "NODOT.BAK"},
    };
    for (const auto& [form, backup] : cases)
        EXPECT_EQ(s(kvl::BackupFileName(QString::fromLatin1(form))), backup) << form;
}

// Each test gets a fresh QTemporaryDir, so files from one test are never seen by another.
class WriteFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString P(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray Read(const char* name) const { return kvltest::ReadFile(P(name)); }
    void Put(const char* name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(kvltest::WriteFile(P(name), bytes));
    }
    // Writes the form of formFile, as its lines stand on the disk (decoded
    // when decodeSource), to target; message holds the text of a failure.
    bool WriteFormFile(const QString& formFile, const QString& target, bool decodeSource,
                       const QList<TWriterItem>& with, QString& text) const
    {
        kvl::TWriteRequest request;
        request.FormFile = formFile;
        request.Target = target;
        request.Items = with;
        QList<QByteArray> lines;
        // EXPECT rather than ASSERT: a read that fails is reported, and the write then goes ahead
        // with whatever lines were read.
        EXPECT_TRUE(kvl::ReadFormFileLines(formFile, lines)) << s(formFile);
        for (const QByteArray& raw : lines) {
            // Bytes are turned into text one to one as Latin-1. Only when decodeSource is set is
            // each line run through DecodeLine, so an encoded file is edited as plain text.
            const QString line = kvl::fromLatin1Bytes(raw);
            request.Source.append(decodeSource ? kvl::DecodeLine(line, true) : line);
        }
        const kvl::TWriteResult result = kvl::WriteFormFile(request);
        text = result.Message;
        return result.Ok;
    }
    QList<TWriterItem> items{Value(1, 5)};
    QString message;
};

TEST_F(WriteFileTest, OwnFileLeavesPreviousContentsInBackup)
{
    Put("HOUSE.V2.KVD", Bytes({"T = 1", "*|T|||||||"}));
    // An older backup is already there, to show that a save of the form's own file replaces it.
    Put("HOUSE.BAK", "older backup\r\n");
    ASSERT_TRUE(WriteFormFile(P("HOUSE.V2.KVD"), P("HOUSE.V2.KVD"), false, items, message));
    // The backup holds the form exactly as it was before the save, not the older backup.
    EXPECT_EQ(Read("HOUSE.BAK"), Bytes({"T = 1", "*|T|||||||"}));
    EXPECT_EQ(Read("HOUSE.V2.KVD"), Bytes({"T = 5.0000000000000E+00", "*|T|||||||"}));
    // A save writes exactly the name it is given: another spelling is
    // another file, and the form and its backup stay as they are.
    ASSERT_TRUE(WriteFormFile(P("HOUSE.V2.KVD"), P("house.v2.kvd"), false, items, message));
    // The lowercase spelling is a separate path given as the target, so no backup is taken.
    EXPECT_EQ(Read("house.v2.kvd"), Bytes({"T = 5.0000000000000E+00", "*|T|||||||"}));
    EXPECT_EQ(Read("HOUSE.BAK"), Bytes({"T = 1", "*|T|||||||"}));
}

TEST_F(WriteFileTest, OtherNameMakesNoBackupAndKeepsTheForm)
{
    Put("A.KVD", Bytes({"T = 1", "*|T|||||||"}));
    ASSERT_TRUE(WriteFormFile(P("A.KVD"), P("B.KVD"), false, items, message));
    EXPECT_EQ(Read("A.KVD"), Bytes({"T = 1", "*|T|||||||"}));
    EXPECT_EQ(Read("B.KVD"), Bytes({"T = 5.0000000000000E+00", "*|T|||||||"}));
    // A.BAK is made only when the target is the form's own file.
    EXPECT_FALSE(QFile::exists(P("A.BAK")));
}

TEST_F(WriteFileTest, FormThatIsItsOwnBackupIsKept)
{
    // Here BackupFileName of F.BAK is F.BAK itself, so backup and form are one file; the save must
    // still leave the new values in it.
    Put("F.BAK", Bytes({"T = 1", "*|T|||||||"}));
    ASSERT_TRUE(WriteFormFile(P("F.BAK"), P("F.BAK"), false, items, message));
    EXPECT_EQ(Read("F.BAK"), Bytes({"T = 5.0000000000000E+00", "*|T|||||||"}));
}

TEST_F(WriteFileTest, EncodedTargetsAndSources)
{
    Put("A.KVD", Bytes({"T = 1", "*|[G|Group", "*|T|||||||", "*|]"}));
    QList<TWriterItem> hidden{Value(1, 2), Group(2, false)};
    // The target's extension is .kvx; the checks below expect its lines on disk to be encoded.
    ASSERT_TRUE(WriteFormFile(P("A.KVD"), P("A.kvx"), false, hidden, message));
    QList<QByteArray> raw;
    ASSERT_TRUE(kvl::readTextLines(P("A.kvx"), raw));
    QStringList decoded;
    for (const QByteArray& line : raw)
        decoded << kvl::DecodeLine(kvl::fromLatin1Bytes(line), true);
    const QStringList plain =
        L({"T = 2.0000000000000E+00", "*|#*|[G|Group", "*|#*|T|||||||", "*|#*|]"});
    EXPECT_EQ(s(decoded.join('\n')), s(plain.join('\n')));
    // The first raw line must differ from the plain line, which shows the file really is encoded
    // and not merely written plain.
    EXPECT_NE(raw.first(), QByteArray("T = 2.0000000000000E+00"));

    // Read back encoded and written in plain under a .KVD name: unchanged.
    ASSERT_TRUE(WriteFormFile(P("A.kvx"), P("C.KVD"), true, hidden, message));
    EXPECT_EQ(s(kvl::fromLatin1Bytes(Read("C.KVD"))), s(plain.join("\r\n") + "\r\n"));
}

TEST_F(WriteFileTest, FailuresKeepTheOldFilesAndSayWhy)
{
    Put("A.KVD", Bytes({"T = 1"}));
    // The target's directory is missing; the message names both the file and the directory.
    EXPECT_FALSE(WriteFormFile(P("A.KVD"), P("nodir/B.KVD"), false, items, message));
    EXPECT_EQ(s(message), s(P("nodir/B.KVD") + " could not be written: the directory "
                            + P("nodir") + " does not exist."));

    // A target that cannot be created (here a directory of that name)
    // leaves it as it was.
    QDir().mkpath(P("B.KVD/keep"));
    EXPECT_FALSE(WriteFormFile(P("A.KVD"), P("B.KVD"), false, items, message));
    EXPECT_EQ(s(message), s(P("B.KVD") + " is not a regular file."));
    // The directory and its contents survive the failed write.
    EXPECT_TRUE(QFileInfo(P("B.KVD/keep")).isDir());

    // A backup that cannot be erased stops the write before anything else.
    QDir().mkpath(P("A.BAK/keep"));
    EXPECT_FALSE(WriteFormFile(P("A.KVD"), P("A.KVD"), false, items, message));
    EXPECT_EQ(s(message), "Error #5.  Could not erase " + s(P("A.BAK")) +
                              ".  Please save with a different filename.");
    // The form still holds its old bytes after the stopped save.
    EXPECT_EQ(Read("A.KVD"), Bytes({"T = 1"}));
}

TEST_F(WriteFileTest, AFailedSaveKeepsTheFormAndAWholeBackup)
{
    // Room for the backup only: the form keeps its bytes and the backup is
    // a whole copy of it.
    Put("A.KVD", Bytes({"T = 1"}));
    Put("A.BAK", Bytes({"T = 0"}));
    // A save fault is set at the flush step before the call. With the count 1, the case expects
    // the backup to be written whole and the form's write to fail.
    kvl::injectSaveFault(kvl::SaveStep::Flush, 1);
    EXPECT_FALSE(WriteFormFile(P("A.KVD"), P("A.KVD"), false, items, message));
    // The message names the file and the reason the system gave.
    EXPECT_TRUE(message.startsWith(P("A.KVD") + " could not be written: ")) << s(message);
    // A failure reported by the system uses the plain "could not be written" form, without a
    // numbered error.
    EXPECT_FALSE(message.contains("Error #")) << s(message);
    EXPECT_EQ(Read("A.KVD"), Bytes({"T = 1"}));
    EXPECT_EQ(Read("A.BAK"), Bytes({"T = 1"}));

    // No room for the backup: the older backup stays whole, and so does the form.
    Put("A.BAK", Bytes({"T = 0"}));
    // With no count, the fault is expected to stop the backup itself. The message names the rename
    // of the form to A.BAK, and both old files keep their bytes.
    kvl::injectSaveFault(kvl::SaveStep::Flush);
    EXPECT_FALSE(WriteFormFile(P("A.KVD"), P("A.KVD"), false, items, message));
    EXPECT_EQ(s(message), "Unable to rename " + s(P("A.KVD")) + " to " + s(P("A.BAK")));
    EXPECT_EQ(Read("A.KVD"), Bytes({"T = 1"}));
    EXPECT_EQ(Read("A.BAK"), Bytes({"T = 0"}));
    // Only the two files are left in the directory, so a failed save leaves no temporary files
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"A.BAK", "A.KVD"}));
}

}  // namespace

// ------------------------------------------------------------------ document

namespace {

// One row for each TFormWriteMode: the target in the temporary directory, whether Source text is
// passed, and what the disk and the document should hold afterwards.
struct ModeCase {
    const char* name;
    kvl::TFormWriteMode mode;
    const char* target;          // in the test directory
    bool sourceText;             // the mode writes a Source text as it stands
    const char* written;         // the target's first line afterwards
    bool backup;                 // A.BAK holds the form as it was
    const char* formFile;        // the form's file afterwards
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocumentWriteTest : public testing::TestWithParam<ModeCase> {};

// Every mode of the document's writer: what it writes from, where, whether
// it backs the form's file up, and which file the form has afterwards.
TEST_P(DocumentWriteTest, WritesThroughItsMode)
{
    const ModeCase& c = GetParam();
    QTemporaryDir dir;
    const QString form = dir.filePath("A.KVD");
    const QByteArray original = Bytes({"T = 1", "*|T|m|ft|0|1|0|100|0"});
    ASSERT_TRUE(kvltest::WriteFile(form, original));
    kvl::TFormDocument document;
    // A.KVD has one value line and its descriptor, so Read is expected to give exactly one item.
    document.Read(form);
    ASSERT_FALSE(document.ReadFailed);
    ASSERT_EQ(document.Items.size(), 1u);
    kvl::TFormItem& item = document.Items.front();
    // Setting the box to 7 changes the value from 1, so the document counts as changed before the
    // write.
    document.SetBoxText(item, QStringLiteral("7"));
    EXPECT_TRUE(document.Changed());
    // A Source text whose value (2) differs from the box (7), so the target's first line shows
    // which one a mode wrote.
    const QStringList text = L({"T = 2", "*|T|m|ft|0|1|0|100|0"});
    const QString target = dir.filePath(QString::fromLatin1(c.target));
    const kvl::TWriteResult result =
        document.Write(c.mode, target, c.sourceText ? &text : nullptr);
    ASSERT_TRUE(result.Ok) << s(result.Message);
    // Splitting at '\r' keeps the first line without its CR LF.
    EXPECT_EQ(kvltest::ReadFile(target).split('\r').first(), QByteArray(c.written));
    // Only Save and SourceSave, which write the form's own file, leave A.BAK with the form's
    // original bytes.
    EXPECT_EQ(QFile::exists(dir.filePath("A.BAK")), c.backup);
    if (c.backup)
        EXPECT_EQ(kvltest::ReadFile(dir.filePath("A.BAK")), original);
    // SaveAs modes move the document to the new file; TempCopy and SourceTemp keep A.KVD.
    EXPECT_EQ(document.FileName, dir.filePath(QString::fromLatin1(c.formFile)));
    // Every mode, temporary copies included, leaves the document unchanged.
    EXPECT_FALSE(document.Changed());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DocumentWriteTest,
    testing::Values(
        ModeCase{"Save", kvl::TFormWriteMode::Save, "A.KVD", false, "T = 7.0000000000000E+00",
                 true, "A.KVD"},
        ModeCase{"SaveAs", kvl::TFormWriteMode::SaveAs, "B.KVD", false,
                 "T = 7.0000000000000E+00", false, "B.KVD"},
        ModeCase{"TempCopy", kvl::TFormWriteMode::TempCopy, "~temp.kvd", false,
                 "T = 7.0000000000000E+00", false, "A.KVD"},
        ModeCase{"SourceSave", kvl::TFormWriteMode::SourceSave, "A.KVD", true, "T = 2", true,
                 "A.KVD"},
        ModeCase{"SourceSaveAs", kvl::TFormWriteMode::SourceSaveAs, "B.KVD", true, "T = 2",
                 false, "B.KVD"},
        ModeCase{"SourceTemp", kvl::TFormWriteMode::SourceTemp, "~temp.kvd", true, "T = 2",
                 false, "A.KVD"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The form's own file changed by another program is not written over, by
// the values nor by the Source text; Save As writes whatever the disk holds.
TEST(DocumentWrite, OwnFileChangedOnDiskIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString form = dir.filePath("A.KVD");
    ASSERT_TRUE(kvltest::WriteFile(form, Bytes({"T = 1", "*|T|m|ft|0|1|0|100|0"})));
    kvl::TFormDocument document;
    document.Read(form);
    // The file is rewritten after Read with an extra first line, so the disk no longer matches
    // what the document read.
    ASSERT_TRUE(kvltest::WriteFile(form, Bytes({"X = 3", "T = 1", "*|T|m|ft|0|1|0|100|0"})));
    const QStringList text = L({"T = 2"});
    // Save and SourceSave are both refused and flag ChangedOnDisk, whether the document writes its
    // values or the Source text.
    for (kvl::TFormWriteMode mode : {kvl::TFormWriteMode::Save, kvl::TFormWriteMode::SourceSave}) {
        const kvl::TWriteResult result =
            document.Write(mode, form, mode == kvl::TFormWriteMode::Save ? nullptr : &text);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.ChangedOnDisk);
    }
    // Neither refused write touched the outside change.
    EXPECT_EQ(kvltest::ReadFile(form), Bytes({"X = 3", "T = 1", "*|T|m|ft|0|1|0|100|0"}));
    // Save As to the same path is not refused, and writes the document's own lines (T = 1) over
    // the changed file.
    EXPECT_TRUE(document.Write(kvl::TFormWriteMode::SaveAs, form).Ok);
    EXPECT_EQ(kvltest::ReadFile(form), Bytes({"T = 1", "*|T|m|ft|0|1|0|100|0"}));
}

// The one check of the values: a changed value outside its bounds is
// refused with its reason, and a value typed back is no change at all.
TEST(DocumentValues, OneCheckAndStatementsShareTheirValue)
{
    QTemporaryDir dir;
    const QString form = dir.filePath("A.KVD");
    // Two descriptor lines under one statement give two items that share the value of T; the
    // second has the bound written as 100.0.
    ASSERT_TRUE(kvltest::WriteFile(form, Bytes({"T = 1", "*|T|m|ft|0|1|0|100|0",
                                                "*|Again|m|ft|0|1|0|100.0|0"})));
    kvl::TFormDocument document;
    document.Read(form);
    ASSERT_EQ(document.Items.size(), 2u);
    kvl::TFormItem& first = document.Items[0];
    kvl::TFormItem& second = document.Items[1];
    QString why;
    // SetBoxText returns the other items that share the value; here that is only the second, whose
    // box text is expected to become "200.0".
    const QList<kvl::TFormItem*> followers = document.SetBoxText(first, QStringLiteral("200"));
    ASSERT_EQ(followers.size(), 1);
    EXPECT_EQ(followers.first(), &second);
    EXPECT_EQ(s(second.BoxText), "200.0");
    // 200 is above the bound of 100, so FirstRefused returns the first item and puts the reason in
    // why.
    EXPECT_EQ(document.FirstRefused(&why), &first);
    EXPECT_EQ(s(why), "This parameter must be >= 0 and <= 100");
    // Typing back the read value 1 clears the refusal and returns the document to unchanged. The
    // follower's text is expected to follow it to "1.0".
    document.SetBoxText(first, QStringLiteral("1"));
    EXPECT_EQ(document.FirstRefused(), nullptr);
    EXPECT_FALSE(document.Changed());
    EXPECT_EQ(s(second.BoxText), "1.0");
}

}  // namespace
