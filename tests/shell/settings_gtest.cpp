/*
 * Exercises the settings-file code of the shell against hand-checked bytes and temporary files.
 * The fixed-size DFT record is encoded and checked field by field at byte offsets, then decoded
 * from hand-built, truncated and extended inputs; the extended inputs carry an optional tail that
 * can replace link slots and reserved bytes. The file-level tests cover case-insensitive lookup of
 * existing names, refusal to overwrite when text can't be encoded, and injected save failures.
 * CNFGKV.KVL flag lines are parsed and rewritten with a backup, and KVLSHELL.FNL recent lists must
 * reproduce both their names and their exact bytes across a save, load and save.
 */
#include "shell/logic/SettingsFiles.h"

#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace {

using kvl::DftReadStatus;
using kvl::TDftSettings;

// Converts to std::string so that gtest failure output shows the text itself.
std::string s(const QString& text)
{
    return text.toStdString();
}

// ---------------------------------------------------------------- byte helpers

void putInt(QByteArray& b, int offset, int32_t v, int size = 4)
{
    // Writes little-endian, low byte first; a size of 2 or 1 stores only the low bytes, so
    // putInt(b, 16, 14, 2) puts 0x0E, 0x00 at offsets 16 and 17.
    for (int i = 0; i < size; ++i)
        b[offset + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

// Reassembles a little-endian value of 1, 2 or 4 bytes; one-byte reads come back unsigned in
// 0..255.
int32_t getInt(const QByteArray& b, int offset, int size = 4)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v |= uint32_t(uint8_t(b[offset + i])) << (8 * i);
    // Two-byte fields are signed in the record, so bytes FF FF must read as -1 (the
    // EditorFontIndex case) rather than 65535.
    if (size == 2)
        return int16_t(v);
    return int32_t(v);
}

// Pascal-style slot: one length byte, then the characters; bytes after the text keep whatever the
// buffer held.
void putString(QByteArray& b, int offset, const QByteArray& text)
{
    b[offset] = char(text.size());
    for (int i = 0; i < text.size(); ++i)
        b[offset + 1 + i] = text[i];
}

QByteArray getString(const QByteArray& b, int offset)
{
    // The length byte is cast to unsigned so lengths from 128 to 255 are not read as negative.
    return b.mid(offset + 1, uint8_t(b[offset]));
}

// A tail entry is one 256-byte string slot, the same width as each command, directory and link
// slot in the main record.
QByteArray entry(const QByteArray& text)
{
    QByteArray e(256, '\0');
    putString(e, 0, text);
    return e;
}

// The tail begins with a four-byte entry count in the same little-endian form.
QByteArray int32Bytes(int32_t v)
{
    QByteArray b(4, '\0');
    putInt(b, 0, v);
    return b;
}

// decodeDft asks this predicate about each glyph path; noGlyphs rejects every path and allGlyphs
// accepts every one, so the decoding tests don't depend on files on disk.
const auto noGlyphs = [](const QString&) { return false; };
const auto allGlyphs = [](const QString&) { return true; };

// Settings with a distinct value in every field.
TDftSettings sample()
{
    TDftSettings t;
    t.Options.UnitSystem = 2;
    t.Options.IncludeHeader = 1;
    t.Options.IncludeSimCard = 0;
    t.Options.EditorFontSize = 12;
    t.Options.EditorFontIndex = -1;
    for (int i = 0; i < 9; ++i)
        t.Commands[size_t(i)] = i < 3 ? QStringLiteral("cmd%1 /x").arg(i) : QString();
    for (int i = 0; i < 7; ++i)
        t.Directories.Directories[size_t(i)] = i < 6 ? QStringLiteral("/dir/%1").arg(i) : QString();
    t.Directories.LinkCount = 3;  // always written as 5
    // The \x01 in link 1 separates the application from its glyph path; the encoder stores the
    // whole string in one slot.
    t.Directories.LinkApps = {QStringLiteral("app0"), QStringLiteral("app1\x01/g/one.bmp"),
                              QString(), QStringLiteral("app3"), QString()};
    t.Directories.EditorColors = {0x0000FF, 0xFF0000, 0x008000, 0x123456};
    t.Directories.EditorStyles = {1, 0, 2, 3};
    t.Directories.Reserved8 = {1, 2, 3, 4, 5, 6, 7, 8};
    t.Directories.Reserved10 = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    t.Directories.Padding = {0xAA, 0xBB};
    return t;
}

QByteArray encoded(const TDftSettings& t)
{
    QByteArray out;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(kvl::encodeDft(t, out));
    return out;
}

// ---------------------------------------------------------------- writing

TEST(DftWrite, FieldsStandAtTheirOffsets)
{
    const QByteArray b = encoded(sample());
    // 5452 = 20 option bytes + 9×256 commands + 7×256 directories + 4 link count + 5×256 links +
    // 16 colors + 16 styles + 8 + 10 reserved + 2 padding.
    ASSERT_EQ(b.size(), 5452);

    // Each row is offset, width in bytes, expected value; e.g. the colors start at 5400, so color
    // 3 sits at 5400 + 3×4 = 5412.
    const struct {
        int offset;
        int size;
        int32_t value;
    } ints[] = {
        {0, 4, 2},       {4, 4, 1},       {8, 4, 0},        {12, 1, 1},       {13, 1, 0},
        {14, 1, 0},      {15, 1, 0},      {16, 2, 12},      {18, 2, -1},      {4116, 4, 5},
        {5400, 4, 0xFF}, {5404, 4, 0xFF0000}, {5412, 4, 0x123456}, {5416, 4, 1},
        {5428, 4, 3},    {5432, 1, 1},    {5439, 1, 8},     {5440, 1, 10},    {5449, 1, 19},
        {5450, 1, 0xAA}, {5451, 1, 0xBB},
    };
    // One-byte reads are masked to 0..255 so that 0xAA compares as 170; the mask -1 leaves wider
    // values unchanged.
    for (const auto& f : ints)
        EXPECT_EQ(getInt(b, f.offset, f.size) & (f.size == 1 ? 0xFF : -1), f.value)
            << "offset " << f.offset;

    // Slot offsets follow base + index×256: commands from 20, directories from 2324, links from
    // 4120; an empty slot reads back as a zero length byte.
    const struct {
        int offset;
        const char* text;
    } strings[] = {
        {20, "cmd0 /x"},      {276, "cmd1 /x"},  {532, "cmd2 /x"}, {20 + 8 * 256, ""},
        {2324, "/dir/0"},     {2580, "/dir/1"},  {2324 + 5 * 256, "/dir/5"},
        {2324 + 6 * 256, ""}, {4120, "app0"},    {4376, "app1\x01/g/one.bmp"},
        {4120 + 3 * 256, "app3"},                {4120 + 4 * 256, ""},
    };
    for (const auto& f : strings)
        EXPECT_EQ(getString(b, f.offset).toStdString(), f.text) << "offset " << f.offset;
}

TEST(DftWrite, LongTextIsCutAndForeignCharacterRefused)
{
    TDftSettings t = sample();
    // 300 characters exceed the one-byte length, so the slot holds the first 255 and the record
    // keeps its size.
    t.Commands[0] = QString(300, QLatin1Char('c'));
    const QByteArray b = encoded(t);
    EXPECT_EQ(uint8_t(b[20]), 255);
    EXPECT_EQ(b.size(), 5452);

    // A character outside the single-byte encoding makes encodeDft return false, leave the output
    // buffer as it was and report the offending string through its third argument.
    t.Directories.Directories[2] = QString::fromUtf8("/d\xe2\x82\xac");  // a euro sign
    QByteArray out = "untouched";
    QString bad;
    EXPECT_FALSE(kvl::encodeDft(t, out, &bad));
    EXPECT_EQ(out, QByteArray("untouched"));
    EXPECT_EQ(bad, t.Directories.Directories[2]);
}

// ---------------------------------------------------------------- reading

TEST(DftRead, HandBuiltFile)
{
    // Built byte by byte rather than through encodeDft, so the decoder is checked independently of
    // the encoder.
    QByteArray b(5452, '\0');
    putInt(b, 0, 2);
    putInt(b, 4, 0);
    putInt(b, 8, 1);
    b[12] = 'x';  // reserved bytes are not read
    putInt(b, 16, 14, 2);
    putInt(b, 18, 4, 2);
    putString(b, 20 + 2 * 256, "make user");
    putString(b, 2324, "C:\\KORVAL");
    putString(b, 2324 + 4 * 256, "/opt/waxel");
    // A link count of 5, the value the encoder always writes.
    putInt(b, 4116, 5);
    putString(b, 4120 + 256, "viewer\x01/pics/v.bmp");
    putString(b, 4120 + 2 * 256, "plain");
    // Color index 3 at 5400 + 12 and style index 2 at 5416 + 8.
    putInt(b, 5400 + 12, 0x00FF00);
    putInt(b, 5416 + 8, 2);
    // First byte of Reserved8, last of Reserved10 and last padding byte.
    b[5432] = 42;
    b[5449] = 43;
    b[5451] = 44;

    TDftSettings t;
    // Stale link and glyph values show that decoding clears link slot 0 and its glyph even though
    // that slot is empty in the file.
    t.Directories.LinkApps[0] = QStringLiteral("stale");
    t.LinkGlyphs[0] = QStringLiteral("/stale.bmp");
    EXPECT_EQ(kvl::decodeDft(b, t, allGlyphs), DftReadStatus::Complete);
    EXPECT_EQ(t.Options.UnitSystem, 2);
    // IncludeHeader comes from offset 4 and IncludeSimCard from offset 8, so these catch a swap of
    // the two.
    EXPECT_EQ(t.Options.IncludeHeader, 0);
    EXPECT_EQ(t.Options.IncludeSimCard, 1);
    EXPECT_EQ(t.Options.EditorFontSize, 14);
    EXPECT_EQ(t.Options.EditorFontIndex, 4);
    EXPECT_EQ(s(t.Commands[0]), "");
    EXPECT_EQ(s(t.Commands[2]), "make user");
    EXPECT_EQ(s(t.Directories.Directories[0]), "C:\\KORVAL");
    EXPECT_EQ(s(t.Directories.Directories[4]), "/opt/waxel");
    EXPECT_EQ(s(t.Directories.LinkApps[0]), "");
    EXPECT_EQ(s(t.LinkGlyphs[0]), "");
    EXPECT_EQ(s(t.Directories.LinkApps[1]), "viewer");
    EXPECT_EQ(s(t.LinkGlyphs[1]), "/pics/v.bmp");
    EXPECT_EQ(s(t.Directories.LinkApps[2]), "plain");
    EXPECT_EQ(t.Directories.EditorColors[3], 0x00FF00u);
    EXPECT_EQ(t.Directories.EditorStyles[2], 2);
    EXPECT_EQ(t.Directories.Reserved8[0], 42);
    EXPECT_EQ(t.Directories.Reserved10[9], 43);
    EXPECT_EQ(t.Directories.Padding[1], 44);
}

// Each test gets a fresh temporary directory, which QTemporaryDir removes when the fixture is
// destroyed.
class DftFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    void touch(const QString& name)
    {
        QFile f(path(name));
        // A failing ASSERT here only returns from touch; the caller's later checks then fail on
        // the missing file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bitmap only has to exist for its glyph to be kept; its content is never parsed.
        f.write("BM");
    }
};

TEST_F(DftFileTest, StoreAndReadBackKeepsLinksAndExistingGlyphs)
{
    touch(QStringLiteral("one.bmp"));
    touch(QStringLiteral("three.bmp"));
    TDftSettings t = sample();
    t.Directories.LinkApps = {QStringLiteral("/bin/a"), QStringLiteral("/bin/b"),
                              QStringLiteral("/bin/c"), QStringLiteral("/bin/d"), QString()};
    // Glyph paths go after the \x01 separator, as the encoder stores them.
    t.Directories.LinkApps[0] += QLatin1Char('\x01') + path(QStringLiteral("one.bmp"));
    t.Directories.LinkApps[2] += QLatin1Char('\x01') + path(QStringLiteral("three.bmp"));
    ASSERT_TRUE(kvl::saveDftFile(path(QStringLiteral("KVLSHELL.DFT")), t));

    // Removed after saving, so loading must notice that link 2's bitmap no longer exists.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("three.bmp"))));
    TDftSettings back;
    // the file is found without regard to the case of its name
    EXPECT_EQ(kvl::loadDftFile(path(QStringLiteral("kvlshell.dft")), back),
              kvl::DftLoadResult::Loaded);

    EXPECT_EQ(back.Options.UnitSystem, t.Options.UnitSystem);
    EXPECT_EQ(back.Options.IncludeHeader, t.Options.IncludeHeader);
    EXPECT_EQ(back.Options.EditorFontSize, t.Options.EditorFontSize);
    EXPECT_EQ(back.Options.EditorFontIndex, t.Options.EditorFontIndex);
    EXPECT_EQ(back.Commands, t.Commands);
    EXPECT_EQ(back.Directories.Directories, t.Directories.Directories);
    // Five comes from the file itself, although sample() set LinkCount to 3.
    EXPECT_EQ(back.Directories.LinkCount, 5);
    EXPECT_EQ(s(back.Directories.LinkApps[0]), "/bin/a");
    EXPECT_EQ(back.LinkGlyphs[0], path(QStringLiteral("one.bmp")));
    EXPECT_EQ(s(back.Directories.LinkApps[1]), "/bin/b");
    // Link 1 had no separator, so it has no glyph.
    EXPECT_EQ(s(back.LinkGlyphs[1]), "");
    EXPECT_EQ(s(back.Directories.LinkApps[2]), "/bin/c");  // bitmap gone: glyph dropped
    EXPECT_EQ(s(back.LinkGlyphs[2]), "");
    EXPECT_EQ(back.Directories.EditorColors, t.Directories.EditorColors);
    EXPECT_EQ(back.Directories.EditorStyles, t.Directories.EditorStyles);
    EXPECT_EQ(back.Directories.Reserved8, t.Directories.Reserved8);
    EXPECT_EQ(back.Directories.Reserved10, t.Directories.Reserved10);
    EXPECT_EQ(back.Directories.Padding, t.Directories.Padding);
}

TEST_F(DftFileTest, MissingFileAndFailedSave)
{
    TDftSettings t;
    // A file that does not exist is its own result, distinct from a failed read.
    EXPECT_EQ(kvl::loadDftFile(path(QStringLiteral("KVLSHELL.DFT")), t),
              kvl::DftLoadResult::Missing);

    // A directory in the way of the save: reported, nothing written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KVLSHELL.DFT")));
    QString error;
    // The optional third argument receives a message when the save fails.
    EXPECT_FALSE(kvl::saveDftFile(path(QStringLiteral("KVLSHELL.DFT")), sample(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DftFileTest, ForeignCharacterLeavesOldFileWhole)
{
    const QString file = path(QStringLiteral("KVLSHELL.DFT"));
    ASSERT_TRUE(kvl::saveDftFile(file, sample()));
    TDftSettings t = sample();
    // A euro sign has no single-byte form, so the save must be refused before the existing file is
    // replaced.
    t.Commands[0] = QString::fromUtf8("\xe2\x82\xac");
    QString error;
    EXPECT_FALSE(kvl::saveDftFile(file, t, &error));
    // The message quotes the text that could not be encoded.
    EXPECT_TRUE(error.contains(t.Commands[0]));
    TDftSettings back;
    EXPECT_EQ(kvl::loadDftFile(file, back), kvl::DftLoadResult::Loaded);
    EXPECT_EQ(s(back.Commands[0]), "cmd0 /x");
}

// ---------------------------------------------------------------- the tail

TEST(DftTail, ExactSizeHasNoTail)
{
    // A record of exactly 5452 bytes has no tail, so every field comes from the main record.
    TDftSettings t;
    EXPECT_EQ(kvl::decodeDft(encoded(sample()), t, noGlyphs), DftReadStatus::Complete);
    EXPECT_EQ(t.Directories.Reserved8, sample().Directories.Reserved8);
    EXPECT_EQ(s(t.Directories.LinkApps[3]), "app3");
}

TEST(DftTail, TwoEntriesReplaceLinksOneAndTwoOnly)
{
    QByteArray b = encoded(sample());
    // Tail layout: a four-byte count, that many 256-byte entries replacing links from index 0,
    // then 8 bytes for Reserved8 and 10 for Reserved10.
    b += int32Bytes(2) + entry("tail0") + entry("tail1\x01/t/1.bmp");
    // Distinct byte values show that the reserved groups are taken in order.
    b += QByteArray("\x51\x52\x53\x54\x55\x56\x57\x58", 8);
    b += QByteArray("\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6a", 10);

    TDftSettings t;
    EXPECT_EQ(kvl::decodeDft(b, t, allGlyphs), DftReadStatus::Complete);
    EXPECT_EQ(s(t.Directories.LinkApps[0]), "tail0");
    EXPECT_EQ(s(t.Directories.LinkApps[1]), "tail1");
    EXPECT_EQ(s(t.LinkGlyphs[1]), "/t/1.bmp");
    EXPECT_EQ(s(t.Directories.LinkApps[2]), "");
    EXPECT_EQ(s(t.Directories.LinkApps[3]), "app3");
    EXPECT_EQ(t.Directories.Reserved8[0], 0x51);
    EXPECT_EQ(t.Directories.Reserved8[7], 0x58);
    EXPECT_EQ(t.Directories.Reserved10[0], 0x61);
    EXPECT_EQ(t.Directories.Reserved10[9], 0x6a);
}

TEST(DftTail, MoreEntriesThanLinksAreSkipped)
{
    QByteArray b = encoded(sample());
    // Nine entries but only five link slots: the extra four are read past, so the reserved groups
    // are found after all nine.
    b += int32Bytes(9);
    for (int i = 0; i < 9; ++i)
        b += entry(QByteArray("t") + QByteArray::number(i));
    b += QByteArray(8, '\x08') + QByteArray(10, '\x0a');

    TDftSettings t;
    EXPECT_EQ(kvl::decodeDft(b, t, noGlyphs), DftReadStatus::Complete);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.Directories.LinkApps[size_t(i)], QStringLiteral("t%1").arg(i));
    EXPECT_EQ(t.Directories.Reserved8[3], 8);
    EXPECT_EQ(t.Directories.Reserved10[3], 10);
}

TEST(DftTail, DamagedTailsKeepWhatWasRead)
{
    const QByteArray base = encoded(sample());
    // 18 = the 8 + 10 reserved bytes that close a tail.
    const QByteArray reserved(18, '\x11');
    const struct {
        const char* name;
        QByteArray tail;
        DftReadStatus status;
        const char* link0;
        uint8_t reserved0;
    } cases[] = {
        {"count cut short", QByteArray(2, '\x01'), DftReadStatus::Short, "app0", 1},
        {"fewer entries than counted", int32Bytes(3) + entry("only"), DftReadStatus::Short,
         "only", 1},
        {"huge count", int32Bytes(0x7FFFFFFF) + entry("big"), DftReadStatus::Short, "big", 1},
        {"reserved groups cut", int32Bytes(1) + entry("one") + QByteArray(5, '\x11'),
         DftReadStatus::Short, "one", 1},
        {"bytes after the tail", int32Bytes(1) + entry("one") + reserved + "extra",
         DftReadStatus::Oversized, "one", 0x11},
        {"negative count", int32Bytes(-4) + reserved, DftReadStatus::Complete, "app0", 0x11},
    };
    // Directory 5 comes from the main record, which every case keeps whatever the tail does.
    for (const auto& c : cases) {
        TDftSettings t;
        EXPECT_EQ(kvl::decodeDft(base + c.tail, t, noGlyphs), c.status) << c.name;
        EXPECT_EQ(s(t.Directories.LinkApps[0]), c.link0) << c.name;
        EXPECT_EQ(t.Directories.Reserved8[0], c.reserved0) << c.name;
        EXPECT_EQ(s(t.Directories.Directories[5]), "/dir/5") << c.name;
    }
}

TEST(DftShort, ReadsAsFarAsTheFileGoes)
{
    const QByteArray full = encoded(sample());
    TDftSettings t;
    // Preset values tell fields the short input left alone apart from those reset before their
    // block.
    t.Directories.Directories[3] = QStringLiteral("previous");
    t.Directories.EditorStyles = {3, 3, 3, 3};
    t.Directories.Reserved8.fill(9);
    // Ends inside directory 2 (the directory block starts at 2324).
    EXPECT_EQ(kvl::decodeDft(full.left(3000), t, noGlyphs), DftReadStatus::Short);
    EXPECT_EQ(t.Options.UnitSystem, 2);
    EXPECT_EQ(s(t.Commands[2]), "cmd2 /x");
    EXPECT_EQ(s(t.Directories.Directories[1]), "/dir/1");
    EXPECT_EQ(s(t.Directories.Directories[3]), "previous");
    EXPECT_EQ(t.Directories.EditorStyles[0], 3);
    // reset before the block is read, so a short file leaves them empty
    EXPECT_EQ(s(t.Directories.LinkApps[0]), "");
    EXPECT_EQ(t.Directories.Reserved8[0], 0);

    TDftSettings u;
    u.Options.EditorFontSize = 33;
    // Ten bytes cover UnitSystem (0–3) but not the font size at offset 16, which keeps its earlier
    // 33.
    EXPECT_EQ(kvl::decodeDft(full.left(10), u, noGlyphs), DftReadStatus::Short);
    EXPECT_EQ(u.Options.UnitSystem, 2);
    EXPECT_EQ(u.Options.EditorFontSize, 33);
    // An empty input is Short and leaves the previous values in place.
    EXPECT_EQ(kvl::decodeDft(QByteArray(), u, noGlyphs), DftReadStatus::Short);
    EXPECT_EQ(u.Options.UnitSystem, 2);
}

// ---------------------------------------------------------------- CNFGKV.KVL

QList<QByteArray> lines(std::initializer_list<const char*> texts)
{
    // Builds a line list from C strings for the CNFG table tests.
    QList<QByteArray> out;
    for (const char* t : texts)
        out.append(QByteArray(t));
    return out;
}

TEST(CnfgFlags, FirstCharacterYesInEitherCase)
{
    // The first line is a header and is skipped; each later line is true when it starts with Y or
    // y, and the seventh flag, with no line, is false.
    const kvl::CnfgFlags flags =
        kvl::cnfgFlagsFromLines(lines({"Y header", "Y a", "y b", "N c", "", "x", "Yes"}));
    const kvl::CnfgFlags expected{true, true, false, false, false, true, false};
    EXPECT_EQ(flags, expected);
}

TEST(CnfgRewrite, Table)
{
    const kvl::CnfgFlags allYes{true, true, true, true, true, true, true};
    const kvl::CnfgFlags secondNo{true, false, true, true, true, true, true};
    // 300 characters, past the 255-character line limit.
    const QByteArray longLine = "y" + QByteArray(299, 'x');
    const struct {
        const char* name;
        QList<QByteArray> in;
        kvl::CnfgFlags flags;
        QList<QByteArray> out;
    } cases[] = {
        {"small y cleared: rest kept", lines({"H", "Y a", "y Write KORVAL Header", "N", "Y",
                                              "Y", "Y", "Y"}),
         secondNo,
         lines({"H", "Y a", "N Write KORVAL Header", "Y", "Y", "Y", "Y", "Y"})},
        {"five lines become eight", lines({"Yheader", "N1", "N2", "N3", "N4"}), allYes,
         lines({"Yheader", "Y1", "Y2", "Y3", "Y4", "", "", ""})},
        {"empty line stays empty", lines({"H", "", "N2", "N3", "N4", "N5", "N6", "N7"}),
         allYes, lines({"H", "", "Y2", "Y3", "Y4", "Y5", "Y6", "Y7"})},
        {"long line cut at 255", lines({"H", longLine.constData()}), allYes,
         {QByteArray("H"), "Y" + QByteArray(254, 'x'), "", "", "", "", "", ""}},
        {"lines after the eighth dropped",
         lines({"H", "1", "2", "3", "4", "5", "6", "7", "8", "9"}), secondNo,
         lines({"H", "Y", "N", "Y", "Y", "Y", "Y", "Y"})},
        {"empty file", {}, allYes, lines({"", "", "", "", "", "", "", ""})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvl::rewriteCnfgLines(c.in, c.flags), c.out) << c.name;
}

class CnfgFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // A missing file reads as a marker that can't equal any expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(CnfgFileTest, RewriteKeepsBackupAndWritesEightCrLfLines)
{
    // Mixed LF and CRLF endings, a trailing space and a non-ASCII byte; everything but the flag
    // letters and line endings must come through byte for byte.
    const QByteArray old = "KORVAL flags\nY one\r\ny two\nN three\nY four \xe9\n";
    write(QStringLiteral("CNFGKV.KVL"), old);
    write(QStringLiteral("CNFGKV.BAK"), "older backup");
    const kvl::CnfgFlags flags{false, false, true, true, false, false, true};

    kvl::CnfgFlags readBack{};
    ASSERT_TRUE(kvl::readCnfgFlags(path(QStringLiteral("CNFGKV.KVL")), readBack));
    EXPECT_EQ(readBack, (kvl::CnfgFlags{true, true, false, true, false, false, false}));

    EXPECT_EQ(kvl::rewriteCnfgFile(dir.path(), flags), kvl::CnfgRewriteResult::Written);
    // The older backup is replaced by the exact bytes of the flags file as it was before the
    // rewrite.
    EXPECT_EQ(read(QStringLiteral("CNFGKV.BAK")), old);
    EXPECT_EQ(read(QStringLiteral("CNFGKV.KVL")),
              QByteArray("KORVAL flags\r\nN one\r\nN two\r\nY three\r\nY four \xe9\r\n"
                         "\r\n\r\n\r\n"));
}

TEST_F(CnfgFileTest, MissingAndUnwritable)
{
    const kvl::CnfgFlags flags{};
    // With no flags file nothing is written, not even a backup.
    EXPECT_EQ(kvl::rewriteCnfgFile(dir.path(), flags), kvl::CnfgRewriteResult::Missing);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CNFGKV.BAK"))));

    // No backup can be made: the flags file stays as it was.
    write(QStringLiteral("CNFGKV.KVL"), "H\nY\n");
    // A directory under the backup name stops the backup, and the rewrite then leaves the flags
    // file untouched.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("CNFGKV.BAK")));
    QString error;
    EXPECT_EQ(kvl::rewriteCnfgFile(dir.path(), flags, &error), kvl::CnfgRewriteResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(QStringLiteral("CNFGKV.KVL")), QByteArray("H\nY\n"));
}

TEST_F(CnfgFileTest, NamesOfAnotherCaseAreFound)
{
    write(QStringLiteral("cnfgkv.kvl"), "H\nN\n");
    // Only the first flag is true; the remaining members are value-initialized to false.
    EXPECT_EQ(kvl::rewriteCnfgFile(dir.path(), kvl::CnfgFlags{true}),
              kvl::CnfgRewriteResult::Written);
    EXPECT_EQ(read(QStringLiteral("cnfgkv.kvl")), QByteArray("H\r\nY\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
    // The existing lower-case file is rewritten in place, and no second file is created in upper
    // case.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CNFGKV.KVL"))));
    // The backup takes the upper-case name, holding the old bytes.
    EXPECT_EQ(read(QStringLiteral("CNFGKV.BAK")), QByteArray("H\nN\n"));
}

TEST_F(CnfgFileTest, AFullDiskKeepsTheFlagsAndAWholeBackup)
{
    // Room for the backup only, then for nothing.
    struct Case {
        int savesBeforeTheFault;
        QByteArray backupAfter;
        const char* failing;  // the file the message names
    };
    // After one allowed save the backup is written and the flags save fails, so the backup already
    // matches the flags; with none allowed the backup save fails and the older backup stays.
    for (const Case& c : {Case{1, "H\nY\n", "CNFGKV.KVL"}, Case{0, "older", "CNFGKV.BAK"}}) {
        write(QStringLiteral("CNFGKV.KVL"), "H\nY\n");
        write(QStringLiteral("CNFGKV.BAK"), "older");
        kvl::injectSaveFault(kvl::SaveStep::Flush, c.savesBeforeTheFault);
        QString error;
        EXPECT_EQ(kvl::rewriteCnfgFile(dir.path(), kvl::CnfgFlags{}, &error),
                  kvl::CnfgRewriteResult::Failed);
        // The message names whichever file failed, followed by the system's text for a full disk.
        EXPECT_EQ(s(error), s(path(QString::fromLatin1(c.failing))
                              + QStringLiteral(" could not be written: No space left on device")));
        EXPECT_EQ(read(QStringLiteral("CNFGKV.KVL")), QByteArray("H\nY\n"));
        EXPECT_EQ(read(QStringLiteral("CNFGKV.BAK")), c.backupAfter);
    }
}

}  // namespace

// ---------------------------------------------------------------- KVLSHELL.FNL

namespace {

// Reuses the temporary directory and the read and write helpers of the CNFG fixture.
class RecentListTest : public CnfgFileTest {};

TEST_F(RecentListTest, EveryNameSurvivesTheFileAndARestart)
{
    // Saved at one exit, read at the next start, saved again at the next
    // exit: the names, and the bytes of the file, stay.
    const QStringList names{
        QStringLiteral("/home/u/OLD.DCK"),
        QString::fromUtf8("/home/u/caf\xc3\xa9.dck"),                       // Latin-1
        QString::fromUtf8("/home/u/\xce\x94\xce\xad\xce\xbb\xcf\x84\xce\xb1.dck"),  // Greek
        kvl::decodeFileName("/home/u/caf\xe9 latin1 bytes.dck"),           // not UTF-8
        QStringLiteral("/home/u/a\\b.dck"),
        QStringLiteral("utf8:relative.dck"),
        QStringLiteral("/home/u/ends in cr\r"),
    };
    const QString fnl = path(QStringLiteral("KVLSHELL.FNL"));
    ASSERT_TRUE(kvl::saveRecentFileList(fnl, names));
    const QByteArray bytes = read(QStringLiteral("KVLSHELL.FNL"));
    EXPECT_EQ(bytes,
              QByteArray("/home/u/OLD.DCK\r\n"
                         "/home/u/caf\xe9.dck\r\n"
                         "utf8:/home/u/\xce\x94\xce\xad\xce\xbb\xcf\x84\xce\xb1.dck\r\n"
                         "utf8:/home/u/caf\xe9 latin1 bytes.dck\r\n"
                         "/home/u/a\\b.dck\r\n"
                         "utf8:utf8:relative.dck\r\n"
                         "/home/u/ends in cr\r\r\n"));
    QStringList back;
    ASSERT_TRUE(kvl::loadRecentFileList(fnl, back));
    EXPECT_EQ(back, names);
    // Saving what was loaded must give the same bytes again, so repeated runs don't drift.
    ASSERT_TRUE(kvl::saveRecentFileList(fnl, back));
    EXPECT_EQ(read(QStringLiteral("KVLSHELL.FNL")), bytes);
}

TEST_F(RecentListTest, LinesThatHoldNoEntryAreLeftOut)
{
    // An old file, Latin-1 lines with an empty one among them (LF alone
    // too): read as before, the empty line no entry.
    write(QStringLiteral("kvlshell.fnl"), "C:\\KORVAL\\A.DCK\r\n\r\n/d/\xe9t\xe9.dck\n\n");
    QStringList back;
    ASSERT_TRUE(kvl::loadRecentFileList(path(QStringLiteral("KVLSHELL.FNL")), back));
    EXPECT_EQ(back, QStringList({QStringLiteral("C:\\KORVAL\\A.DCK"),
                                 QString::fromUtf8("/d/\xc3\xa9t\xc3\xa9.dck")}));
    // A name holding a line feed cannot be a line: it stays out, and is not
    // two entries; the old file of other letters is the one replaced.
    ASSERT_TRUE(kvl::saveRecentFileList(
        path(QStringLiteral("KVLSHELL.FNL")),
        {QStringLiteral("/d/one.dck"), QStringLiteral("/d/two\nlines.dck"), QString()}));
    EXPECT_EQ(read(QStringLiteral("kvlshell.fnl")), QByteArray("/d/one.dck\r\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("KVLSHELL.FNL"))));
    // A recent list that is a FIFO is not waited on.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("kvlshell.fnl"))));
    // A FIFO under the list's name: loading must fail with the not-a-regular-file message instead
    // of blocking in open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("KVLSHELL.FNL"))).constData(), 0600),
              0);
    QString error;
    EXPECT_FALSE(kvl::loadRecentFileList(path(QStringLiteral("KVLSHELL.FNL")), back, &error));
    EXPECT_EQ(error, kvl::notRegularFileText(path(QStringLiteral("KVLSHELL.FNL"))));
}

}  // namespace
