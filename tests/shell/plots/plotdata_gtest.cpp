// Column data files: labels and units lines, data rows, the file list.

#include "platform/FileRead.h"
#include "shell/plots/logic/PlotData.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

using namespace kvl;

namespace {

class PlotDataTest : public ::testing::Test {
protected:
    TPlotData Read(const QByteArray& text)
    {
        const QString path = dir_.filePath(QStringLiteral("T.PLT"));
        EXPECT_TRUE(kvltest::WriteFile(path, text));
        return ReadPlotData(path);
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST(SplitToken, CutsAtTheFirstBlankCommaOrTab)
{
    const struct {
        const char* line;
        const char* token;
        const char* rest;
    } cases[] = {
        {"TIME T1 T2", "TIME", "T1 T2"},
        {"TIME,Q,T", "TIME", "Q,T"},
        {"A\tB", "A", "B"},
        {",,X", "", ",X"},
        {"ALONE", "ALONE", ""},
        {"A   B  ", "A", "B"},
    };
    for (const auto& c : cases) {
        QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(SplitToken(line, 255), QString::fromLatin1(c.token)) << c.line;
        EXPECT_EQ(line, QString::fromLatin1(c.rest)) << c.line;
    }
}

TEST_F(PlotDataTest, HeadLinesDecideLabelsUnitsAndFirstRow)
{
    const struct {
        const char* name;
        QByteArray text;
        QStringList labels;
        QStringList units;
        bool units_line;
        int rows;
        double first_value;  // column 1, row 1
    } cases[] = {
        {"labels and units", "TIME T1 T2\r\nh C C\r\n1 2 3\r\n", {"TIME", "T1", "T2"},
         {"h", "C", "C"}, true, 1, 1.0},
        {"no labels", "0.0 12.5 20\r\n1 2 3\r\n", {"TIME", "Col 2", "Col 3"}, {"", "", ""},
         false, 2, 0.0},
        {"labels then data", "TIME Q\n-1.5 3\n", {"TIME", "Q"}, {"", ""}, false, 2, -1.5},
        {"units with a leading blank", "TIME Q\n -1.5 3\n4 5\n", {"TIME", "Q"}, {"-1.5", "3"},
         true, 1, 4.0},
        {"second character a letter", "1E5 2\n7 8\n", {"1E5", "2"}, {"", ""}, false, 2, 7.0},
        {"commas between labels", "TIME,Q,T\n1 2 3\n", {"TIME", "Q", "T"}, {"", "", ""}, false,
         2, 1.0},
        {"fewer units than columns", "A B C\nm\n1 2 3\n", {"A", "B", "C"}, {"m", "", ""}, true, 1,
         1.0},
        {"long labels cut to 20", "TIME ABCDEFGHIJKLMNOPQRSTUVWXYZ\n1 2\n",
         {"TIME", "ABCDEFGHIJKLMNOPQRST"}, {"", ""}, false, 2, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlotData d = Read(c.text);
        EXPECT_EQ(d.Labels, c.labels);
        EXPECT_EQ(d.Units, c.units);
        EXPECT_EQ(d.HasUnits, c.units_line);
        EXPECT_EQ(d.Columns, c.labels.size());
        EXPECT_EQ(d.Rows, c.rows);
        ASSERT_FALSE(d.ColData.empty());
        EXPECT_EQ(d.ColData[0][0], c.first_value);
    }
}

TEST_F(PlotDataTest, RowsTakeValuesInOrderAcrossLineEnds)
{
    // Row 2 lacks a value and takes it from the next line, whose rest is
    // then skipped; a word reads as 0; the rows that the lines count beyond
    // the values left read 0; blank lines hold no row.  (A head with a data row
    // right below it and nothing after also counts one row of zeros: the
    // count adds at least one.)
    const TPlotData d =
        Read("T A B\r\n1 10 100\r\n2 20\r\n \t\r\n30 3 300 999\r\nx 40 400\r\n\r\n\n");
    ASSERT_EQ(d.Columns, 3);
    ASSERT_EQ(d.Rows, 4);
    EXPECT_EQ(d.ColData[0], (std::vector<double>{1, 2, 0, 0}));
    EXPECT_EQ(d.ColData[1], (std::vector<double>{10, 20, 40, 0}));
    EXPECT_EQ(d.ColData[2], (std::vector<double>{100, 30, 400, 0}));
    EXPECT_EQ(d.ColMin[1], 0.0);
    EXPECT_EQ(d.ColMax[2], 400.0);
}

// A field that is not a finite number counts as 0, like any other text that
// is not a number; the first such field of a file is named by its row and
// column, once.
TEST_F(PlotDataTest, FieldsThatAreNotFiniteNumbersCountAsZero)
{
    const struct {
        const char* field;
        bool number;
        double value;
    } cases[] = {
        {"inf", false, 0},      {"-inf", false, 0},     {"nan", false, 0},
        {"Infinity", false, 0}, {"NaN(1)", false, 0},   {"+-3", false, 0},
        {"1e500", false, 0},    {"-1e500", false, 0},   {"abc", false, 0},
        {"0x10", false, 0},     {"+3", true, 3},        {"-2.5E+01", true, -25},
        {"1e-500", true, 0},    {"1e308", true, 1e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // the field at the end of its line and in the middle of one
        for (const QByteArray& text :
             {"T A\n1 " + QByteArray(c.field) + "\n2 5\n", "T A B\n1 " + QByteArray(c.field)
                                                               + " 7\n2 5 6\n"}) {
            const TPlotData d = Read(text);
            ASSERT_GE(d.Columns, 2);
            ASSERT_EQ(d.Rows, 2);
            EXPECT_EQ(d.ColData[1][0], c.value);
            EXPECT_EQ(d.ColData[1][1], 5.0);
            EXPECT_TRUE(std::isfinite(d.ColMin[1]) && std::isfinite(d.ColMax[1]));
            EXPECT_EQ(d.ColMax[1], std::max(c.value, 5.0));
            EXPECT_EQ(d.Warning.isEmpty(), c.number) << d.Warning.toStdString();
        }
    }
    const TPlotData d = Read("T A B\n1 2 3\n4 nan x\n5 inf 6\n");
    EXPECT_EQ(d.Warning, QStringLiteral("The value \"nan\" in row 2, column 2 of file ")
                             + dir_.filePath(QStringLiteral("T.PLT"))
                             + QStringLiteral(" is not a number; it counts as 0."));
    EXPECT_EQ(d.ColData[2], (std::vector<double>{3, 0, 6}));
}

// CR, LF and CR LF end lines alike; a UTF-8 byte-order mark before the
// labels is passed over.
TEST_F(PlotDataTest, LineEndsAndByteOrderMark)
{
    const TPlotData lf = Read("TIME T1\nh C\n0 1.5\n1 2.5\n2 3.5\n");
    ASSERT_EQ(lf.Rows, 3);
    for (const char* end : {"\r", "\r\n", "\n"}) {
        for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            SCOPED_TRACE((QByteArray(bom.isEmpty() ? "" : "BOM ")
                          + QByteArray(end).toPercentEncoding())
                             .toStdString());
            QByteArray text = bom + "TIME T1\nh C\n0 1.5\n1 2.5\n2 3.5";
            text.replace("\n", end);
            const TPlotData d = Read(text + end);
            EXPECT_EQ(d.Labels, lf.Labels);
            EXPECT_EQ(d.Units, lf.Units);
            EXPECT_TRUE(d.HasUnits);
            EXPECT_EQ(d.Rows, 3);
            EXPECT_EQ(d.ColData, lf.ColData);
            EXPECT_TRUE(d.Warning.isEmpty());
        }
    }
}

// A FIFO or a directory named as a data file is never opened: nothing
// waits on it, and the reading says what it is.
TEST_F(PlotDataTest, OnlyRegularFilesAreRead)
{
    const QString fifo = dir_.filePath(QStringLiteral("PIPE.PLT"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("DIR.PLT")));
    for (const QString& name : {fifo, dir_.filePath(QStringLiteral("DIR.PLT"))}) {
        const TPlotData d = ReadPlotData(name);
        EXPECT_EQ(d.Columns, 0);
        EXPECT_EQ(d.Error, name + QStringLiteral(" is not a regular file."));
    }
    EXPECT_TRUE(kvltest::WriteFile(dir_.filePath(QStringLiteral("GOOD.PLT")), "T A\n1 2\n"));
    EXPECT_EQ(ListPlotFiles(dir_.path()), QStringList({QStringLiteral("GOOD.PLT")}));
}

TEST_F(PlotDataTest, BlankLinesCostNothing)
{
    // A 25-column head over a megabyte of empty lines once took 25 values a
    // line; blank lines between and after the rows now hold no row at all.
    QByteArray head, row;
    for (int k = 1; k <= 25; ++k) {
        head += "C" + QByteArray::number(k) + ' ';
        row += QByteArray::number(k) + ' ';
    }
    const TPlotData d = Read(head + "\n\n" + row + "\n" + QByteArray(1 << 20, '\n') + row + "\r\n" +
                             QByteArray(1 << 20, '\n'));
    EXPECT_EQ(d.Columns, 25);
    EXPECT_EQ(d.Rows, 2);
    EXPECT_EQ(d.ColData[24], (std::vector<double>{25, 25}));
    // Nor within a row that continues far below, read a small piece at a
    // time (the row is read again as the text at hand grows: it doubles).
    const QString path = dir_.filePath(QStringLiteral("F.PLT"));
    ASSERT_TRUE(kvltest::WriteFile(path, "T A\n1\n" + QByteArray(8 << 20, '\n') + "2\n3 4\n"));
    const TPlotData far = ReadPlotData(path, 0, 512);
    EXPECT_EQ(far.Rows, 3);
    EXPECT_EQ(far.ColData[1], (std::vector<double>{2, 4, 0}));
}

TEST_F(PlotDataTest, AFileTooLargeForMemoryIsRefusedWithAMessage)
{
    const QString path = dir_.filePath(QStringLiteral("BIG.PLT"));
    ASSERT_TRUE(kvltest::WriteFile(path, "T A B\n" + QByteArray("1 2 3\n").repeated(1000)));
    const TPlotData refused = ReadPlotData(path, 1000 * 3 * 8 - 1);
    EXPECT_EQ(refused.Columns, 0);
    EXPECT_EQ(refused.Rows, 0);
    EXPECT_TRUE(refused.ColData.empty());
    EXPECT_EQ(refused.Error, path + QStringLiteral(" is too large to be read into memory."));
    const TPlotData read = ReadPlotData(path, 1000 * 3 * 8);
    EXPECT_TRUE(read.Error.isEmpty());
    EXPECT_EQ(read.Rows, 1000);
}

TEST_F(PlotDataTest, ThirtyColumnsOfferTheFirst25)
{
    QByteArray head, row;
    for (int k = 1; k <= 30; ++k) {
        head += "C" + QByteArray::number(k) + ' ';
        row += QByteArray::number(k) + ' ';
    }
    const TPlotData d = Read(head + "\n" + row + "\n");
    EXPECT_EQ(d.Columns, 25);
    EXPECT_EQ(d.Labels.last(), QStringLiteral("C25"));
    EXPECT_EQ(d.ColData[24][0], 25.0);
}

TEST_F(PlotDataTest, MissingFileHasNoColumns)
{
    const TPlotData d = ReadPlotData(dir_.filePath(QStringLiteral("NONE.PLT")));
    EXPECT_EQ(d.Columns, 0);
    EXPECT_EQ(d.Rows, 0);
}

TEST(PlotDataFile, ReadsThePlotDataOfTheEngine)
{
    // EXAMPLE.PLT as the stand-in engine writes it for examples/EXAMPLE.DCK.
    const TPlotData d = ReadPlotData(QStringLiteral(KVL_TEST_DATA "/EXAMPLE.PLT"));
    EXPECT_EQ(d.Labels, (QStringList{"TIME", "TOUT", "QHEAT", "TTANK", "LOSS"}));
    EXPECT_FALSE(d.HasUnits);
    EXPECT_EQ(d.Rows, 97);
    EXPECT_EQ(d.ColMin[0], 0.0);
    EXPECT_EQ(d.ColMax[0], 48.0);
    EXPECT_EQ(d.ColData[0][1], 0.5);
    EXPECT_NEAR(d.ColMax[2], 6.0, 1e-3);
}

TEST(PlotFiles, ListAndPresence)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_FALSE(PlotFilesPresent(QString()));
    EXPECT_TRUE(kvltest::WriteFile(d + QStringLiteral("/RUN.DCK"), "x"));
    EXPECT_FALSE(PlotFilesPresent(d + QStringLiteral("/RUN.DCK")));
    EXPECT_TRUE(kvltest::WriteFile(d + QStringLiteral("/KORVAL.OUT"), "x"));
    EXPECT_TRUE(PlotFilesPresent(d + QStringLiteral("/RUN.DCK")));
    EXPECT_TRUE(kvltest::WriteFile(d + QStringLiteral("/run.o2"), "x"));
    EXPECT_TRUE(kvltest::WriteFile(d + QStringLiteral("/RUN.PLT"), "x"));
    EXPECT_TRUE(kvltest::WriteFile(d + QStringLiteral("/B.OUT"), "x"));
    QDir(d).mkdir(QStringLiteral("SUB.O1"));
    EXPECT_EQ(ListPlotFiles(d), (QStringList{"RUN.PLT", "B.OUT", "run.o2"}));
}

// The text is read a piece at a time: whatever the size of the pieces, a
// file reads as it does whole, with rows, values, CR LF pairs, byte-order
// marks and values that continue on the next line cut at any place.
TEST_F(PlotDataTest, PiecesOfAnySizeReadAsTheWholeFile)
{
    QByteArray text = "\xEF\xBB\xBFTIME A B\r\nh m s\r\n";
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (int r = 0; r < 300; ++r) {
        const QByteArray a = QByteArray::number(r * 1.25), b = QByteArray::number(-r);
        if (r % 7 == 3)   // a row whose last value stands on the next line
            text += QByteArray::number(r) + "  " + a + ends[r % 3] + "\t" + b + " rest";
        else if (r % 11 == 5)   // a field that is no number
            text += QByteArray::number(r) + " " + a + " x" + QByteArray::number(r);
        else
            text += QByteArray::number(r) + "\t" + a + " " + b + " 99";
        text += ends[r % 3];
        if (r % 13 == 0)
            text += " \t";
        if (r % 5 == 0)
            text += ends[(r + 1) % 3];
    }
    text += "7 8";   // the last row without a line end or its last value
    const QString path = dir_.filePath(QStringLiteral("P.PLT"));
    ASSERT_TRUE(kvltest::WriteFile(path, text));
    const TPlotData whole = ReadPlotData(path, 0, 1 << 20);
    ASSERT_EQ(whole.Columns, 3);
    ASSERT_EQ(whole.Rows, 300 + 43 + 1);   // a continued row's second line counts too
    EXPECT_EQ(whole.Units, (QStringList{"h", "m", "s"}));
    EXPECT_EQ(whole.ColData[1][4], 5.0);
    EXPECT_EQ(whole.ColData[2][3], -3.0);   // from the next line
    EXPECT_EQ(whole.ColData[2][5], 0.0);    // "x5"
    EXPECT_EQ(whole.ColData[2][300], 0.0);  // asked for at the end of the file
    EXPECT_EQ(whole.ColData[1][300], 8.0);
    for (const qsizetype piece : {1, 2, 3, 5, 7, 16, 64, 1000}) {
        SCOPED_TRACE(piece);
        const TPlotData d = ReadPlotData(path, 0, piece);
        EXPECT_EQ(d.Labels, whole.Labels);
        EXPECT_EQ(d.Rows, whole.Rows);
        EXPECT_EQ(d.ColData, whole.ColData);
        EXPECT_EQ(d.ColMin, whole.ColMin);
        EXPECT_EQ(d.ColMax, whole.ColMax);
        EXPECT_EQ(d.Warning, whole.Warning);
    }
}

namespace {

// Rows "r r*2" from first up to (not including) last.
QByteArray Rows(int first, int last)
{
    QByteArray text;
    for (int r = first; r < last; ++r)
        text += QByteArray::number(r) + " " + QByteArray::number(r * 2) + "\r\n";
    return text;
}

}  // namespace

// Plot Setup reads the plot data of a run that is still writing it: each
// reading gives the rows as they stood when it began, never a refusal, and
// a file rewritten meanwhile gives no signal: its old rows, its new ones or
// a message that names it.
TEST_F(PlotDataTest, FilesWrittenWhileTheyAreReadGiveRowsThatStood)
{
    const QString path = dir_.filePath(QStringLiteral("RUN.PLT"));
    ASSERT_TRUE(kvltest::WriteFile(path, "TIME Q\r\n" + Rows(0, 50000)));
    std::atomic<bool> stop{false};
    std::thread appender([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (int r = 50000; fd >= 0 && !stop && r < 2000000; r += 1000) {
            const QByteArray more = Rows(r, r + 1000);
            if (::write(fd, more.constData(), size_t(more.size())) != more.size())
                break;
        }
        if (fd >= 0)
            ::close(fd);
    });
    int last = 0;
    for (int k = 0; k < 20 && !HasFailure(); ++k) {
        const TPlotData d = ReadPlotData(path, 0, 4096);
        ASSERT_TRUE(d.Error.isEmpty()) << d.Error.toStdString();
        ASSERT_EQ(d.Columns, 2);
        EXPECT_GE(d.Rows, last);
        last = d.Rows;
        for (int r = 0; r < d.Rows; r += 997)
            ASSERT_EQ(d.ColData[1][size_t(r)], 2.0 * r) << r;
    }
    stop = true;
    appender.join();

    const QByteArray whole = "TIME Q\r\n" + Rows(0, 100000);
    ASSERT_TRUE(kvltest::WriteFile(path, whole));
    stop = false;
    std::thread rewriter([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        while (fd >= 0 && !stop) {
            if (::ftruncate(fd, 8) != 0
                || ::pwrite(fd, whole.constData() + 8, size_t(whole.size() - 8), 8) < 0)
                break;
        }
        if (fd >= 0)
            ::close(fd);
    });
    for (int k = 0; k < 20 && !HasFailure(); ++k) {
        const TPlotData d = ReadPlotData(path, 0, 4096);
        if (!d.Error.isEmpty()) {
            EXPECT_EQ(d.Error, changedWhileReadText(path));
        }
        EXPECT_LE(d.Rows, 100000);
    }
    stop = true;
    rewriter.join();
    EXPECT_EQ(ReadPlotData(path).Rows, 100000);
}
