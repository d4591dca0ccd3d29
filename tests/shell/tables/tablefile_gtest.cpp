/*
 * Tests the table file's byte layout, the cell and run-value helpers, and WriteRunDecks with the
 * naming and line rewriting it uses. SmallTable gives one table whose encoded bytes are checked at
 * set offsets. The same table is then decoded back, and copies of its bytes are corrupted field by
 * field. The run-deck tests write decks into temporary directories, call WriteRunDecks and inspect
 * what it left, including refusals that must leave the directory unchanged.
 */
#include "platform/ByteCodec.h"
#include "shell/tables/logic/DeckConst.h"
#include "shell/tables/logic/RunDecks.h"
#include "shell/tables/logic/TableData.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace {

std::string S(const QString& s)
{
    return s.toStdString();
}

// 3 runs of two parameters; run 2 of B is blank, run 3 of B undefined.
kvl::TTableFile SmallTable()
{
    // Row 0 is no run, so RowCount 4 holds runs 1 to 3, and every Values vector has an unused slot
    // at index 0.
    kvl::TTableFile t;
    t.DeckFile = QStringLiteral("/w/house.dck");
    t.ColCount = 3;
    t.RowCount = 4;
    t.OriginX = -7;
    t.OriginY = 40;
    t.Right = 435;
    t.Bottom = 300;
    t.RunFiles = {QString(), QStringLiteral("/w/HOUSE.TMP"), QString(), QString()};
    t.Columns.push_back(kvl::NewTableColumn(1, QStringLiteral("AREA"), 3));
    t.Columns.push_back(kvl::NewTableColumn(2, QStringLiteral("FLOW "), 3));
    t.Columns[0].Values = {0, 1.5L, 250, -1e99L};
    t.Columns[1].Values = {0, 2, kvl::BlankValue, kvl::UndefinedValue};
    return t;
}

int16_t Int16At(const QByteArray& b, int at)
{
    kvl::ByteReader r(b);
    r.seek(at);
    return r.readInt16();
}

TEST(TableFile, FieldsAtTheirOffsets)
{
    const QByteArray b = kvl::EncodeTableFile(SmallTable());
    // 276-byte header, four 97-byte run-file records (one per row), two column records of a
    // 60-byte head plus four 10-byte values, and a 2-byte tail: 276 + 388 + 200 + 2 = 866.
    ASSERT_EQ(b.size(), 276 + 4 * 97 + 2 * (60 + 40) + 2);
    // The deck path is length-prefixed: a count byte of 12, then the 12 characters.
    EXPECT_EQ(b.mid(0, 13), QByteArray("\x0c/w/house.dck"));
    kvl::ByteReader r(b);
    // ColCount and RowCount are 32-bit at 256 and 260. OriginX, OriginY, Right and Bottom are
    // 16-bit at 264, 266, 272 and 274.
    r.seek(256);
    EXPECT_EQ(r.readInt32(), 3);
    EXPECT_EQ(r.readInt32(), 4);
    EXPECT_EQ(Int16At(b, 264), -7);
    EXPECT_EQ(Int16At(b, 266), 40);
    EXPECT_EQ(Int16At(b, 272), 435);
    EXPECT_EQ(Int16At(b, 274), 300);
    EXPECT_EQ(b.mid(276 + 97, 13), QByteArray("\x0c/w/HOUSE.TMP"));
    // The second column record follows the header, the run-file records and the first column's 60
    // + 4 × 10 bytes: 276 + 388 + 100 = 764.
    const int col2 = 276 + 4 * 97 + 60 + 40;
    EXPECT_EQ(Int16At(b, col2), 2);                       // Column
    EXPECT_EQ(Int16At(b, col2 + 2), 0);
    EXPECT_EQ(b.mid(col2 + 6, 6), QByteArray("\x05" "FLOW "));
    EXPECT_EQ(b.at(col2 + 44), 2);                        // automatic
    EXPECT_EQ(Int16At(b, col2 + 46), 4);                  // decimals
    // Values start 60 bytes into the record at 10 bytes each, so index 2 (FLOW's blank run 2) is
    // at col2 + 80.
    r.seek(col2 + 60 + 2 * 10);
    EXPECT_EQ(r.readExtended(), kvl::BlankValue);
    EXPECT_EQ(Int16At(b, b.size() - 2), 0);
}

TEST(TableFile, RoundTrip)
{
    kvl::TTableFile back;
    // The blank, undefined and -1e99 values must survive the round trip exactly. Runs are compared
    // from index 1 because index 0 is no run.
    ASSERT_TRUE(kvl::DecodeTableFile(kvl::EncodeTableFile(SmallTable()), back));
    const kvl::TTableFile t = SmallTable();
    EXPECT_EQ(S(back.DeckFile), S(t.DeckFile));
    EXPECT_EQ(back.RunFiles, t.RunFiles);
    EXPECT_EQ(back.Right, 435);
    ASSERT_EQ(back.Columns.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(S(back.Columns[c].ParamName), S(t.Columns[c].ParamName));
        EXPECT_EQ(back.Columns[c].Column, t.Columns[c].Column);
        for (size_t r = 1; r < 4; ++r)
            EXPECT_EQ(back.Columns[c].Values[r], t.Columns[c].Values[r]) << c << " " << r;
    }
}

TEST(TableFile, BadCountsAndShortFilesRefused)
{
    const QByteArray good = kvl::EncodeTableFile(SmallTable());
    // Changes only the counts in a copy of the good bytes, so each refusal comes from the counts
    // alone.
    auto withCounts = [&](int32_t cc, int32_t rc) {
        QByteArray b = good;
        std::memcpy(b.data() + 256, &cc, 4);
        std::memcpy(b.data() + 260, &rc, 4);
        return b;
    };
    // The Column fields of the two records (3 runs: 276 + 4 x 97, then 60 + 4 x 10 each).
    auto withColumns = [&](int16_t first, int16_t second) {
        // 664 and 764 are the Column fields of the two records. The pairs written here make the
        // two numbers equal, zero, negative or with a gap.
        QByteArray b = good;
        std::memcpy(b.data() + 664, &first, 2);
        std::memcpy(b.data() + 764, &second, 2);
        return b;
    };
    // RowCount 5 and 3 disagree with the byte length in opposite directions, as do the file cut by
    // one byte and the file grown by one.
    const QByteArray bad[] = {
        withCounts(0, 4), withCounts(102, 4), withCounts(3, 0), withCounts(3, 10001),
        withCounts(3, -5), withCounts(3, 5),  // more rows than the bytes hold
        withCounts(3, 3),                     // fewer rows than the bytes hold
        good.left(good.size() - 1), good.left(100), good + QByteArray(1, '\0'),
        withColumns(1, 1), withColumns(2, 2), withColumns(0, 2), withColumns(1, 3),
        withColumns(-1, 2),
    };
    for (const QByteArray& b : bad) {
        kvl::TTableFile t;
        t.DeckFile = QStringLiteral("untouched");
        EXPECT_FALSE(kvl::DecodeTableFile(b, t));
        // The DeckFile set beforehand survives, so a refused decode has not written into the
        // output.
        EXPECT_EQ(S(t.DeckFile), "untouched");
    }
}

TEST(TableFile, ColumnsComeBackInColumnOrder)
{
    kvl::TTableFile t = SmallTable();
    // The records are encoded in swapped order. The decoder orders them by Column, so AREA (Column
    // 1) comes back first.
    std::swap(t.Columns[0], t.Columns[1]);
    t.Columns[0].Column = 2;
    t.Columns[1].Column = 1;
    kvl::TTableFile back;
    ASSERT_TRUE(kvl::DecodeTableFile(kvl::EncodeTableFile(t), back));
    EXPECT_EQ(back.Columns[0].Column, 1);
    EXPECT_EQ(S(back.Columns[0].ParamName), "AREA");
    EXPECT_EQ(back.Columns[1].Column, 2);
}

TEST(TableCells, TextAndEditing)
{
    const kvl::TTableColumn c = kvl::NewTableColumn(1, QStringLiteral("A"), 1);
    // Undefined and blank values get their own display texts, a very large negative value shows as
    // -inf, and 1.5 shows as 1.500.
    EXPECT_EQ(S(kvl::CellText(c, kvl::UndefinedValue)), "Enter value");
    EXPECT_EQ(S(kvl::CellText(c, kvl::BlankValue)), " ");
    EXPECT_EQ(S(kvl::CellText(c, -1e99L)), "-inf");
    EXPECT_EQ(S(kvl::CellText(c, 1.5L)), "1.500");

    // SetCellText trims the text, and all-blank text stores BlankValue. It returns true only when
    // the stored value changes. Text that does not parse, such as INF or abc, leaves the value
    // alone, and typing 7 over 7 reports no change.
    struct Case {
        const char* text;
        long double before, after;
        bool changed;
    } cases[] = {
        {"  2.5 ", 1, 2.5L, true},
        {"   ", 1, kvl::BlankValue, true},
        {"INF", 1, 1, false},      // typing INF is not a number
        {"abc", 7, 7, false},
        {"7", 7, 7, false},
    };
    for (const Case& k : cases) {
        long double v = k.before;
        EXPECT_EQ(kvl::SetCellText(v, QString::fromLatin1(k.text)), k.changed) << k.text;
        EXPECT_EQ(v, k.after) << k.text;
    }
}

TEST(TableValues, ShiftAndFill)
{
    const long double U = kvl::UndefinedValue;
    using V = std::vector<long double>;
    // ShiftRuns(values, at, n) inserts n undefined runs after index at, or removes -n runs from
    // index at + 1. For example, {0,1,2,3} with at 1, n 2 gives {0,1,U,U,2,3}, and with at 0, n -1
    // it drops run 1.
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2, 3}, 1, 2), (V{0, 1, U, U, 2, 3}));
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2, 3, 4, 5}, 1, -2), (V{0, 1, 4, 5}));
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2, 3}, 0, -1), (V{0, 2, 3}));
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2, 3}, 2, -1), (V{0, 1, 2}));
    // deleting beyond the last run removes only the runs that are there
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2, 3, 4, 5}, 4, -3), (V{0, 1, 2, 3, 4}));
    // Removal starting past the last run changes nothing, while insertion after the last index
    // appends.
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2, 3}, 3, -2), (V{0, 1, 2, 3}));
    EXPECT_EQ(kvl::ShiftRuns({0, 1, 2}, 2, 1), (V{0, 1, 2, U}));

    // SetParamValues fills runs first to last. fmLastValue steps linearly from a to b (10 to 50 by
    // 10), fmMultiplier multiplies by b each run (1, 2, 4, 8, 16), and fmIncrement adds b (1, 1.5,
    // 2). Runs outside the range keep 9, a one-run range takes a, and a range past the end writes
    // nothing.
    struct Case {
        int first, last;
        long double a, b;
        int mode;
        V expected;
    } cases[] = {
        {1, 5, 10, 50, kvl::fmLastValue, {0, 10, 20, 30, 40, 50}},
        {1, 5, 1, 2, kvl::fmMultiplier, {0, 1, 2, 4, 8, 16}},
        {2, 4, 1, 0.5L, kvl::fmIncrement, {0, 9, 1, 1.5L, 2, 9}},
        {3, 3, 7, 99, kvl::fmLastValue, {0, 9, 9, 7, 9, 9}},
        {6, 9, 7, 1, kvl::fmIncrement, {0, 9, 9, 9, 9, 9}},  // beyond the runs
    };
    for (const Case& k : cases) {
        V v{0, 9, 9, 9, 9, 9};
        kvl::SetParamValues(v, k.first, k.last, k.a, k.b, k.mode);
        EXPECT_EQ(v, k.expected) << k.first << " " << k.mode;
    }
}

class RunDeckTest : public ::testing::Test {
protected:
    QString Deck(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(kvltest::WriteFile(path, text));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(RunDeckTest, NamesAndLines)
{
    // beside the deck, under the deck's own letters, exactly as formed
    EXPECT_EQ(S(kvl::RunDeckName(QStringLiteral("/work/House.DCK"), 1)), "/work/House.TMP");
    // Run 1 takes the base name plus .TMP, and each later run n takes the suffix n - 1, so run 10
    // is House9.TMP. The directory and its separator style are kept.
    EXPECT_EQ(S(kvl::RunDeckName(QStringLiteral("/work/House.DCK"), 10)), "/work/House9.TMP");
    EXPECT_EQ(S(kvl::RunDeckName(QStringLiteral("C:\\WORK\\House.DCK"), 10)),
              "C:\\WORK\\House9.TMP");
    // a dot in a directory name does not cut the base
    EXPECT_EQ(S(kvl::RunDeckName(QStringLiteral("/v1.2/a.dck"), 2)), "/v1.2/a1.TMP");

    // RunDeckLine upper-cases each line. A line whose trimmed part before = matches one of names
    // becomes NAME=value and loses its trailing comment. On an ASSIGN line the suffix goes between
    // the deck base name and its dot. Comment lines keep their file names unsuffixed.
    const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
    const QStringList values{QStringLiteral("5.0000E+00"), QStringLiteral("2.5000E+02")};
    struct Case {
        const char* line;
        const char* suffix;
        const char* out;
    } cases[] = {
        {"a = 5 ! area", "", "A=5.0000E+00"},
        {"  b=1", "", "B=2.5000E+02"},
        {"AB = 3", "", "AB = 3"},                     // part of a longer name
        {"C = A * 2", "", "C = A * 2"},               // name on the right
        {"=A", "", "=A"},
        {"assign house.lst 6", "2", "ASSIGN HOUSE2.LST 6"},
        {"ASSIGN C:\\OUT\\HOUSE.OUT 12", "2", "ASSIGN C:\\OUT\\HOUSE2.OUT 12"},
        {"ASSIGN HOUSE.LST 6", "", "ASSIGN HOUSE.LST 6"},
        {"ASSHOUSE.LST", "2", "ASSHOUSE.LST"},        // the name must start at 5 or later
        {"* house.lst", "2", "* HOUSE.LST"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(kvl::RunDeckLine(QString::fromLatin1(c.line), QStringLiteral("HOUSE"),
                                     QString::fromLatin1(c.suffix), names, values)),
                  c.out)
            << c.line;
}

TEST_F(RunDeckTest, WritesOneDeckPerRun)
{
    // This 300-character line shows that written lines are cut to 255 characters, and the LF-only
    // ending before it is rewritten as CR LF.
    const QByteArray longLine(300, 'x');
    const QString deck = Deck(QStringLiteral("house.dck"),
                              "constants 1\r\na = 5 ! area\r\nassign house.lst 6\n" + longLine
                                  + "\r\nEND\r\n");
    std::vector<kvl::TTableColumn> cols{kvl::NewTableColumn(1, QStringLiteral("A"), 3)};
    cols[0].Values = {0, 5, 250, -1e99L};
    // The run decks take the deck's base as written (lower-case house) with an upper-case .TMP
    // extension.
    const kvl::TRunDeckResult r = kvl::WriteRunDecks(deck, 3, cols);
    ASSERT_FALSE(r.Error) << S(r.Message);
    const QStringList expected{dir.filePath(QStringLiteral("house.TMP")),
                               dir.filePath(QStringLiteral("house1.TMP")),
                               dir.filePath(QStringLiteral("house2.TMP"))};
    EXPECT_EQ(r.Written.Names, expected);
    const QByteArray cut(255, 'X');
    EXPECT_EQ(kvltest::ReadFile(expected[0]),
              "CONSTANTS 1\r\nA=5.0000E+00\r\nASSIGN HOUSE.LST 6\r\n" + cut + "\r\nEND\r\n");
    EXPECT_EQ(kvltest::ReadFile(expected[1]),
              "CONSTANTS 1\r\nA=2.5000E+02\r\nASSIGN HOUSE1.LST 6\r\n" + cut + "\r\nEND\r\n");
    // Run 3's value -1e99 is written as -inf.
    EXPECT_TRUE(kvltest::ReadFile(expected[2]).contains("A=-inf\r\nASSIGN HOUSE2.LST"));
}

TEST_F(RunDeckTest, RunDecksLieBesideADeckNamedUpperCased)
{
    // A directory with small letters and a ".", the deck named upper-cased:
    // the run decks go beside the deck under its real name, and only the
    // lines in them are upper-cased.
    const QString deck = Deck(QStringLiteral("kvl.x/w/run.dck"), "a = 1\r\nassign run.lst 6\r\n");
    std::vector<kvl::TTableColumn> cols{kvl::NewTableColumn(1, QStringLiteral("A"), 2)};
    cols[0].Values = {0, 5, 6};
    // The whole path, directory included, is upper-cased. The expected names show that the run
    // decks still use the real letters of the directory and base, while only the lines inside are
    // upper-cased.
    QString upper = deck;
    for (QChar& c : upper)
        c = c.toUpper();
    const kvl::TRunDeckResult r = kvl::WriteRunDecks(upper, 2, cols);
    ASSERT_FALSE(r.Error) << S(r.Message);
    const QStringList expected{dir.filePath(QStringLiteral("kvl.x/w/run.TMP")),
                               dir.filePath(QStringLiteral("kvl.x/w/run1.TMP"))};
    EXPECT_EQ(r.Written.Names, expected);
    EXPECT_EQ(kvltest::ReadFile(expected[1]), "A=6.0000E+00\r\nASSIGN RUN1.LST 6\r\n");
}

TEST_F(RunDeckTest, ValuesAboveLimitStop)
{
    const QString deck = Deck(QStringLiteral("a.dck"), "A=1\r\nB=2\r\n");
    // Undefined, blank and 2e20 in run 2 of column 1 each stop the series. Run 1's deck, already
    // written, must be gone afterwards.
    for (long double bad : {kvl::UndefinedValue, kvl::BlankValue, 2e20L}) {
        std::vector<kvl::TTableColumn> cols{kvl::NewTableColumn(1, QStringLiteral("A"), 3),
                                            kvl::NewTableColumn(2, QStringLiteral("B"), 3)};
        cols[0].Values = {0, 1, bad, 3};
        cols[1].Values = {0, 1, 2, 3};
        QFile::remove(dir.filePath(QStringLiteral("a1.TMP")));
        const kvl::TRunDeckResult r = kvl::WriteRunDecks(deck, 3, cols);
        EXPECT_TRUE(r.Error);
        EXPECT_EQ(S(r.Message), "Parameter in the col #1, run #2 isn't defined");
        // the deck of run 1 goes with the series, so the next one can start
        EXPECT_TRUE(r.Written.Names.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.TMP"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a1.TMP"))));
    }
}

// A series never writes over its own deck or a file it did not write, and
// writes its run decks under exactly the names it forms: a file of the
// same name in other letters is neither written nor in the way.
TEST_F(RunDeckTest, NeverWritesOverFilesItDoesNotOwn)
{
    // MODEL.TMP is refused because run 1's deck would be MODEL.TMP itself. An existing house1.TMP
    // is refused because the series would write it. Names that differ only in letter case, such as
    // model.tmp against model.TMP or house1.tmp against house1.TMP, are separate files here and do
    // not stop the series.
    struct Case {
        const char* deck;
        const char* foreign;   // a file already beside the deck, or none
        const char* message;   // the start of the refusal, or none: the series is written
    } cases[] = {
        {"MODEL.TMP", nullptr, "The run decks of this table would be written over its deck "},
        {"house.dck", "house1.TMP", "The run deck "},
        {"model.tmp", nullptr, nullptr},    // run decks model.TMP, model1.TMP, model2.TMP
        {"house.dck", "house1.tmp", nullptr},
        {"house.dck", "HOUSE2.TMP", nullptr},
    };
    for (const Case& c : cases) {
        QTemporaryDir d;
        const QByteArray text = "CONSTANTS 1\r\nA = 1\r\n";
        const QString deck = d.filePath(QLatin1String(c.deck));
        ASSERT_TRUE(kvltest::WriteFile(deck, text));
        const QString foreign = c.foreign ? d.filePath(QLatin1String(c.foreign)) : QString();
        if (c.foreign) {
            ASSERT_TRUE(kvltest::WriteFile(foreign, "mine"));
        }
        std::vector<kvl::TTableColumn> cols{kvl::NewTableColumn(1, QStringLiteral("A"), 3)};
        cols[0].Values = {0, 1, 2, 3};
        const kvl::TRunDeckResult r = kvl::WriteRunDecks(deck, 3, cols);
        // The expected run-deck names are built from TableBaseName of the deck path.
        const QString base = kvl::TableBaseName(deck);
        EXPECT_EQ(kvltest::ReadFile(deck), text) << c.deck;
        if (c.foreign) {
            EXPECT_EQ(kvltest::ReadFile(foreign), "mine") << c.foreign;
        }
        // Files already in the directory: the deck, plus the foreign file if any. A refusal must
        // add none, a success exactly three.
        const int others = c.foreign ? 2 : 1;
        if (c.message) {
            EXPECT_TRUE(r.Error) << c.deck;
            EXPECT_TRUE(r.Message.startsWith(QLatin1String(c.message))) << S(r.Message);
            if (c.foreign) {
                EXPECT_TRUE(r.Message.contains(foreign)) << S(r.Message);
            }
            EXPECT_TRUE(r.Written.Names.isEmpty());
            EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), others) << c.deck;
        } else {
            EXPECT_FALSE(r.Error) << S(r.Message);
            EXPECT_EQ(r.Written.Names, QStringList({base + ".TMP", base + "1.TMP", base + "2.TMP"}));
            // Run 2's deck carries its value 2 in four-decimal exponent form.
            EXPECT_EQ(kvltest::ReadFile(r.Written.Names.at(1)), "CONSTANTS 1\r\nA=2.0000E+00\r\n");
            EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), others + 3) << c.deck;
        }
    }
}

// Only a regular file is read as a deck: a device would be read forever and
// a FIFO would wait for a writer. Nothing waits on either.
TEST_F(RunDeckTest, OnlyRegularFilesAreReadAsDecks)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.dck"));
    // A FIFO with no writer, /dev/zero and a directory must each be refused without waiting, with
    // the same message, by WriteRunDecks, ReadDeckConstants and ReadDeckLines alike.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::vector<kvl::TTableColumn> cols{kvl::NewTableColumn(1, QStringLiteral("A"), 1)};
    cols[0].Values = {0, 1};
    for (const QString& name : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
        const kvl::TRunDeckResult r = kvl::WriteRunDecks(name, 1, cols);
        EXPECT_TRUE(r.Error);
        EXPECT_EQ(S(r.Message), S(name + " is not a regular file."));
        EXPECT_TRUE(r.Written.Names.isEmpty());
        EXPECT_FALSE(kvl::ReadDeckConstants(name));
        QList<QByteArray> lines;
        QString error;
        EXPECT_FALSE(kvl::ReadDeckLines(name, lines, &error));
        EXPECT_EQ(S(error), S(name + " is not a regular file."));
    }
}

TEST_F(RunDeckTest, MissingDeckIsAnError)
{
    std::vector<kvl::TTableColumn> cols{kvl::NewTableColumn(1, QStringLiteral("A"), 1)};
    cols[0].Values = {0, 1};
    const kvl::TRunDeckResult r =
        kvl::WriteRunDecks(dir.filePath(QStringLiteral("gone.dck")), 1, cols);
    EXPECT_TRUE(r.Error);
    EXPECT_TRUE(r.Written.Names.isEmpty());
    // A missing deck gives an error with some message; its wording is not checked.
    EXPECT_FALSE(r.Message.isEmpty());
}

}  // namespace
