// The online plotter's model and files: frames, the model built from the
// engine's buffers, page files, the .PTI file, and bad files refused.

#include "runner/logic/OnlinePlot.h"

#include <gtest/gtest.h>

#include <limits>

#include <QBuffer>
#include <QList>

#include <cstring>

using namespace korval;

// gtest prints a value of a type through a PrintTo overload when one is found, so failed checks on
// QString show the quoted text rather than raw bytes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// The QByteArray overload does the same; bytes are passed through unchanged, so trailing blanks in
// labels stay visible between the quotes.
void PrintTo(const QByteArray& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The bytes a page file of the model holds, as the runner writes them.
QByteArray PageBytes(const PlotModel& model)
{
    // The buffer must be open for writing before WritePage; a failed write is only recorded by
    // EXPECT_TRUE, and whatever bytes were written are still returned.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WritePage(buffer, model));
    return buffer.data();
}

// Engine buffers filled the way the engine fills them.
struct FakeEngine {
    // Sizes are those of the engine's buffers: labels hold one 16-character slot per curve, and
    // titles hold 150 characters per page, split into three 50-character slots.
    double settings[1000] = {};
    double values[1000] = {};
    char labels[2000] = {};
    char titles[750] = {};

    // Start 0, stop 24 and step 1 give the 25 steps that buffers() assumes by default;
    // settings[14] is the frame setting, 1 here, and settings[15] becomes the page's time
    // divisions (4 in the model test).
    FakeEngine()
    {
        settings[0] = 0;
        settings[1] = 24;
        settings[2] = 1;
        settings[14] = 1;
        settings[15] = 4;
    }
    // Each page owns 20 settings: slots 5 and 6 of that block hold the left and right curve
    // counts, so page 1 uses 5 and 6 and page 3 uses 45 and 46.
    void curves(int page, int left, int right)
    {
        settings[20 * (page - 1) + 5] = left;
        settings[20 * (page - 1) + 6] = right;
    }
    // Slots are blank-padded, not zero-ended, and numbered over all curves in order: left curves
    // first, then right, so with two left curves label 2 belongs to the first right curve.
    void label(int index, const char* text)
    {
        std::memset(labels + 16 * index, ' ', 16);
        std::memcpy(labels + 16 * index, text, std::strlen(text));
    }
    // Slot 0 of a page's block is read as the left axis title and slot 2 as the page title; unset
    // slots stay zero bytes.
    void title(int page, int which, const char* text)
    {
        char* at = titles + 150 * (page - 1) + 50 * which;
        std::memset(at, ' ', 50);
        std::memcpy(at, text, std::strlen(text));
    }
    // Start and stop are passed from settings[0] and [1]; nSteps is given apart from them, so a
    // test can ask for any step count.
    EngineBuffers buffers(int nSteps = 25)
    {
        return {settings, values, labels, titles, nSteps, settings[0], settings[1]};
    }
};

}  // namespace

TEST(PlotFrames, CountAndPointsPerFrame)
{
    struct Case {
        double setting;
        long double stop;
        int frames;
    } const cases[] = {
        {-1, 2400, 3},  // 3.33 frames of 720 hours
        {-1, 1800, 2},  // 2.5 rounds to even
        {-1, 100, 1},   // below 1 becomes 1
        {2.5, 10, 2},
        {3.5, 10, 4},
        {0, 10, 1},
        {-7, 10, 1},
    };
    // A negative setting makes frames of 720 hours: 2400/720 = 3.33 becomes 3, and 1800/720 = 2.5
    // rounds to even, giving 2. A positive setting rounds the same way, so 3.5 becomes 4, and any
    // result below 1 becomes 1.
    for (const Case& c : cases)
        EXPECT_EQ(FrameCountFrom(c.setting, 0, c.stop), c.frames) << c.setting << " " << double(c.stop);

    struct Points {
        int nSteps;
        int frames;
        int points;
    } const points[] = {{101, 3, 34}, {25, 1, 24}, {11, 2, 5}, {12, 2, 6}, {1, 1, 0}, {4, 2, 2}};
    // Points per frame are the steps after the first, divided by the frames and rounded up: 100/3
    // gives 34, and 11 steps in 2 frames gives 5.5, so 6. The GE check holds that the frames
    // together reach every step.
    for (const Points& p : points) {
        const int fp = FramePointsFor(p.nSteps, p.frames);
        EXPECT_EQ(fp, p.points) << p.nSteps << "/" << p.frames;
        EXPECT_GE(fp * p.frames, p.nSteps - 1);
    }
}

TEST(PlotFrames, OnlyFramesThatHoldStepsAreKept)
{
    // 0 to 100 h by 1 h in 30 frames: 4 steps a frame fill 25 of them.
    struct Case {
        int nSteps;
        double frames;
        int frameCount;
        int framePoints;
    } const cases[] = {{101, 30, 25, 4}, {101, 3, 3, 34}, {13, 3, 3, 4}, {1, 5, 1, 0},
                       {2, 1, 1, 1}};
    // Frames beyond the last one that gets a step are dropped: 13 steps in 3 frames give 4 points
    // each, and a single step gives 0 points in 1 frame.
    for (const Case& c : cases) {
        FakeEngine e;
        e.curves(1, 1, 0);
        e.settings[14] = c.frames;
        const PlotModel model = BuildPlotModel(e.buffers(c.nSteps));
        EXPECT_EQ(model.FrameCount, c.frameCount) << c.nSteps << "/" << c.frames;
        EXPECT_EQ(model.FramePoints, c.framePoints) << c.nSteps << "/" << c.frames;
    }
}

TEST(PlotFrames, AFrameBeyondMemoryIsRefusedBeforeItIsAskedFor)
{
    FakeEngine e;
    e.curves(1, 4, 0);
    e.settings[14] = 1;
    // 10^8 steps in one frame: four curves of 800 MB and their x coordinates.
    const quint64 bytes = FrameMemoryBytes(e.buffers(100000001));
    EXPECT_EQ(bytes, (100000000ULL + 3) * (4 * 8 + 4));
    EXPECT_TRUE(MemoryCanHold(1 << 20));
    EXPECT_FALSE(MemoryCanHold(std::numeric_limits<quint64>::max() / 2));
}

TEST(PlotFrames, AnEngineAskingForMoreFramesThanStepsGetsOneAStep)
{
    // 2e9 frames for 25 steps would make, and delete, 2e9 page files. The
    // first step's point starts frame 1 and the last one takes a frame's
    // extra place: 25 steps fill 24 frames of one step.
    for (double setting : {2e9, 26.0, 1e300}) {
        FakeEngine e;
        e.curves(1, 1, 0);
        e.settings[14] = setting;
        const PlotModel model = BuildPlotModel(e.buffers(25));
        EXPECT_EQ(model.FrameCount, 24) << setting;
        EXPECT_EQ(model.FramePoints, 1) << setting;
    }
}

TEST(PlotModel, BuiltFromTheEngineBuffers)
{
    FakeEngine e;
    e.curves(1, 2, 1);
    e.curves(3, 1, 0);  // page 2 without curves: only two pages are built
    // Slots 7 to 10 of page 1's block are the left and right axis ranges, and settings[16] = 1
    // sets AskAtFrameEnd.
    e.settings[7] = -5;
    e.settings[8] = 40;
    e.settings[9] = 0;
    e.settings[10] = 10;
    e.settings[16] = 1;
    e.values[0] = 11;
    e.values[1] = 12;
    e.values[2] = 13;  // the right axis follows the left one's two curves
    e.label(0, "TTANK");
    e.label(2, "QHEAT");
    e.title(1, 0, "Temperature [C]");
    e.title(1, 2, "Tank");
    const PlotModel m = BuildPlotModel(e.buffers());

    EXPECT_EQ(m.PageCount, 2);
    EXPECT_EQ(m.FrameCount, 1);
    EXPECT_EQ(m.FramePoints, 24);
    EXPECT_TRUE(m.AskAtFrameEnd);
    const TAxisRec& left = m.Pages[1][1];
    const TAxisRec& right = m.Pages[1][2];
    EXPECT_EQ(left.Count, 2);
    EXPECT_EQ(right.Count, 1);
    EXPECT_EQ(left.Min, -5);
    EXPECT_EQ(left.Max, 40);
    EXPECT_EQ(right.Max, 10);
    EXPECT_EQ(left.Divisions, 5);
    // Data is indexed from 1, so a frame of 24 points carries 27 elements; point 1 of each curve
    // comes from the engine values in curve order.
    EXPECT_EQ(left.Data[1].size(), size_t(24 + 3));
    EXPECT_EQ(left.Data[2][1], 12);
    EXPECT_EQ(right.Data[1][1], 13);
    EXPECT_EQ(left.Labels[1], QByteArray("TTANK           "));
    EXPECT_EQ(right.Labels[1], QByteArray("QHEAT           "));
    EXPECT_TRUE(left.Visible[1]);
    EXPECT_EQ(m.PageInfo[1].LeftTitle, QByteArray("Temperature [C]"));
    // An all-blank right title becomes a single blank, as the TrimmedTitle cases show.
    EXPECT_EQ(m.PageInfo[1].RightTitle, QByteArray(" "));
    EXPECT_EQ(m.PageInfo[1].PageTitle, QByteArray("Tank"));
    EXPECT_EQ(m.PageInfo[1].Divisions, 4);
    EXPECT_EQ(m.PageInfo[1].TimeMax, 24);
    EXPECT_EQ(m.Pages[2][1].Count, 0);
    EXPECT_EQ(m.TotalCurves(), 3);
}

TEST(PlotModel, CurveCountsBeyondTheAxisAreHeld)
{
    FakeEngine e;
    e.curves(1, 15, -3);
    const PlotModel m = BuildPlotModel(e.buffers());
    // Counts are held to the range 0 to 10 for each axis: 15 becomes 10, and -3 becomes 0.
    EXPECT_EQ(m.Pages[1][1].Count, 10);
    EXPECT_EQ(m.Pages[1][2].Count, 0);
}

TEST(PlotModel, TitlesLoseTheirTrailingBlanksOnly)
{
    struct Case {
        QByteArray raw;
        QByteArray title;
    } const cases[] = {
        {QByteArray(50, ' '), " "},
        {"Temp" + QByteArray(46, ' '), "Temp"},
        {"  A B" + QByteArray(45, ' '), "  A B"},
        {QByteArray(50, 'x'), QByteArray(50, 'x')},
    };
    // Only trailing blanks go; leading and inner ones stay, and 50 characters without a blank are
    // kept whole.
    for (const Case& c : cases)
        EXPECT_EQ(TrimmedTitle(c.raw.constData()), c.title);
}

TEST(PlotFiles, SettingsFileName)
{
    struct Case {
        QString deck;
        QString pti;
    } const cases[] = {
        {"/runs/A.B/DECK", ""},
        {"/runs/A.B/deck.dck", "/runs/A.B/deck.PTI"},
        {"/runs/DECK", ""},
        {"/runs/DECK.", ""},
        {"/runs/deck.dck", "/runs/deck.PTI"},
        {".DCK", ""},
    };
    // Only an extension in the last part of the path is replaced: a dot in a directory, an empty
    // extension, or a name that is only an extension gives no file name.
    for (const Case& c : cases)
        EXPECT_EQ(SettingsFileName(c.deck), c.pti) << c.deck.toStdString();
    EXPECT_EQ(PageFileName(3, 0), QStringLiteral("D3_0.TMP"));
    EXPECT_EQ(PageFileName(12, 10), QStringLiteral("D12_10.TMP"));
}

class PageFile : public testing::Test {
protected:
    void SetUp() override
    {
        e.curves(1, 1, 1);
        e.curves(2, 0, 1);
        // Page 1 has one curve on each side and page 2 one right curve, so three curves are
        // stored. Every element, index 0 included, gets a distinct value, so any shift between
        // curves or points shows up.
        model = BuildPlotModel(e.buffers(7));  // one frame of 6 points
        double v = 0.5;
        for (int p = 1; p <= 2; ++p)
            for (int a = 1; a <= 2; ++a)
                for (int i = 1; i <= model.Pages[p][a].Count; ++i)
                    for (double& d : model.Pages[p][a].Data[i])
                        d = v++;
        model.PointIdx = 5;
    }
    FakeEngine e;
    PlotModel model;
};

TEST_F(PageFile, RoundTripsFieldByField)
{
    const QByteArray bytes = PageBytes(model);
    // A 4-byte point index followed, for each of the 3 curves, by elements 1 to FramePoints + 2 (8
    // doubles): 4 + 3 * 8 * 8 = 196 bytes.
    ASSERT_EQ(bytes.size(), 4 + 3 * (6 + 2) * 8);
    EXPECT_EQ(bytes.left(4), QByteArray("\x05\x00\x00\x00", 4));
    // The first double is element 1 of page 1's left curve.
    double first;
    std::memcpy(&first, bytes.constData() + 4, 8);
    EXPECT_EQ(first, model.Pages[1][1].Data[1][1]);

    PlotModel back = BuildPlotModel(e.buffers(7));
    QString error;
    ASSERT_TRUE(ReadPageBytes(bytes, back, &error)) << error.toStdString();
    EXPECT_EQ(back.PointIdx, 5);
    for (int p = 1; p <= 2; ++p)
        for (int a = 1; a <= 2; ++a)
            for (int i = 1; i <= model.Pages[p][a].Count; ++i)
                for (int k = 1; k <= 8; ++k)
                    EXPECT_EQ(back.Pages[p][a].Data[i][k], model.Pages[p][a].Data[i][k]);
}

TEST_F(PageFile, AFileOfAnotherShapeIsRefusedAndChangesNothing)
{
    const QByteArray good = PageBytes(model);
    QByteArray badIndex = good;
    badIndex[0] = 9;  // beyond FramePoints + 2
    QByteArray zeroIndex = good;
    zeroIndex[0] = 0;
    // Each case is either a size other than the model's shape or a point index outside
    // 1..FramePoints + 2. The target's PointIdx and data must stay untouched, so every check has
    // to come before anything is written.
    const QByteArray cases[] = {good.left(good.size() - 1), good + 'x', badIndex, zeroIndex,
                                QByteArray("\x01\x00", 2), QByteArray()};
    for (const QByteArray& bytes : cases) {
        PlotModel target = BuildPlotModel(e.buffers(7));
        target.PointIdx = 2;
        target.Pages[1][1].Data[1][2] = 42;
        QString error;
        EXPECT_FALSE(ReadPageBytes(bytes, target, &error)) << bytes.size();
        EXPECT_TRUE(error.contains(QStringLiteral("does not belong to this run")));
        EXPECT_EQ(target.PointIdx, 2);
        EXPECT_EQ(target.Pages[1][1].Data[1][2], 42);
    }
}

TEST(PlotSettings, PauseTimeIsWrittenInTheDefaultRealFormat)
{
    struct Case {
        double value;
        QByteArray text;
    } const cases[] = {
        {-999, "-9.99000000000000E+0002"},
        {5, " 5.00000000000000E+0000"},
        {0.25, " 2.50000000000000E-0001"},
        {0, " 0.00000000000000E+0000"},
        {1.5e120, " 1.50000000000000E+0120"},
        // Never " Ei00nf ": a time that is no number is written as none.
        {std::numeric_limits<double>::infinity(), "-9.99000000000000E+0002"},
        {std::numeric_limits<double>::quiet_NaN(), "-9.99000000000000E+0002"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PauseAtText(c.value), c.text);
        // The sign or a blank, 15 significant digits, and a signed four-digit exponent always make
        // 23 characters. -999 is the text for no pause time.
        EXPECT_EQ(PauseAtText(c.value).size(), 23);
    }
}

TEST(PlotSettings, FileRoundTrips)
{
    FakeEngine e;
    e.curves(1, 3, 2);
    PlotModel model = BuildPlotModel(e.buffers());
    for (int p = 1; p <= MaxPages; ++p)
        for (int a = 1; a <= 2; ++a)
            model.Pages[p][a].Visible.fill(true);
    model.Pages[1][1].Visible[2] = false;
    model.Pages[5][2].Visible[10] = false;
    model.PauseAt = 12.5;
    // The file has a header, then one line of 10 flags for each of 5 pages times 2 axes, in
    // page-then-axis order, then the pause time. Flags are written for every curve slot, not only
    // the axis's Count.
    const QByteArray text = PlotSettingsText(model, {false, 1, true});
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 13);  // 12 lines, each ended by CR LF
    EXPECT_EQ(lines[0], QByteArray("5 10 0 1 1 0 0 0 0 0 0 0 \r"));
    EXPECT_EQ(lines[1], QByteArray("1 0 1 1 1 1 1 1 1 1 \r"));
    EXPECT_EQ(lines[11], QByteArray(" 1.25000000000000E+0001 \r"));

    PlotSettingsFile back;
    QString error;
    ASSERT_TRUE(ParsePlotSettings(text, back, &error)) << error.toStdString();
    EXPECT_TRUE(back.hasDisplay);
    EXPECT_EQ(back.background, 0);
    EXPECT_EQ(back.tabIndex, 1);
    EXPECT_EQ(back.lineWidth, 1);
    EXPECT_EQ(back.pauseAt, 12.5);
    for (int p = 1; p <= MaxPages; ++p)
        for (int a = 1; a <= 2; ++a)
            for (int j = 1; j <= MaxCurves; ++j)
                EXPECT_EQ(back.visible[p][a][j], model.Pages[p][a].Visible[j]) << p << a << j;
}

TEST(PlotSettings, ShortAndOddFilesAreRead)
{
    // Only the two counts on line 1 and no pause time; LF line ends.
    QByteArray shortFile = "2 3\n1 0 1\n0 0 0\n1 1 1\n1 1 0\n";
    PlotSettingsFile s;
    // The header here holds only the page and flag counts, so hasDisplay stays false, and with no
    // pause line the pause is NoPauseTime.
    ASSERT_TRUE(ParsePlotSettings(shortFile, s, nullptr));
    EXPECT_FALSE(s.hasDisplay);
    EXPECT_EQ(s.pauseAt, NoPauseTime);
    EXPECT_TRUE(s.visible[1][1][1]);
    EXPECT_FALSE(s.visible[1][1][2]);
    EXPECT_FALSE(s.visible[1][2][1]);
    EXPECT_TRUE(s.visible[2][2][2]);
    EXPECT_FALSE(s.visible[2][2][3]);
    EXPECT_FALSE(s.visible[3][1][1]);  // pages the file does not hold

    // More pages and flags than the model holds: the extra ones are dropped.
    QByteArray big = "6 12\n";
    for (int i = 0; i < 12; ++i)
        big += "1 1 1 1 1 1 1 1 1 1 1 1\n";
    big += "7.5\n";
    PlotSettingsFile b;
    // All 12 flag lines are read, so the pause time after them is still found, but only the first
    // 5 pages and the first 10 flags are kept.
    ASSERT_TRUE(ParsePlotSettings(big, b, nullptr));
    EXPECT_TRUE(b.visible[5][2][10]);
    EXPECT_EQ(b.pauseAt, 7.5);
}

TEST(PlotSettings, FlagsTheFileDoesNotHoldKeepTheirSetting)
{
    // Two pages of three curves a side; the file holds page 1 and two flags.
    FakeEngine e;
    e.curves(1, 3, 3);
    e.curves(2, 3, 3);
    PlotModel model = BuildPlotModel(e.buffers());
    model.Pages[2][2].Visible[3] = false;
    PlotSettingsFile s;
    ASSERT_TRUE(ParsePlotSettings("1 2\r\n0 1\r\n1 0\r\n", s, nullptr));
    // The file declares one page with two flags, so only those four flags are overwritten, and the
    // absent pause time leaves PauseAt as it was built.
    ApplyPlotSettings(s, model);
    EXPECT_FALSE(model.Pages[1][1].Visible[1]);
    EXPECT_TRUE(model.Pages[1][1].Visible[2]);
    EXPECT_TRUE(model.Pages[1][2].Visible[1]);
    EXPECT_FALSE(model.Pages[1][2].Visible[2]);
    // Beyond the file: curve 3 of page 1 and all of page 2 stay as they were.
    EXPECT_TRUE(model.Pages[1][1].Visible[3]);
    EXPECT_TRUE(model.Pages[1][2].Visible[3]);
    EXPECT_TRUE(model.Pages[2][1].Visible[1]);
    EXPECT_FALSE(model.Pages[2][2].Visible[3]);
    EXPECT_EQ(model.PauseAt, NoPauseTime);
}

TEST(PlotSettings, UnreadableFilesAreRefusedWithTheLine)
{
    struct Case {
        QByteArray text;
        int line;
    } const cases[] = {
        {"", 1},
        {"5\r\n", 1},
        {"x 10\r\n", 1},
        {"-1 10\r\n", 1},
        {"1 2 1\r\n1 1\r\n1 1\r\n", 1},   // display fields cut short
        {"1 2\r\n1 1\r\n", 3},             // the right axis's line missing
        {"1 2\r\n1 1\r\n1 a\r\n", 3},
        {"1 2\r\n1 1\r\n1\r\n", 3},        // too few flags
        {"1 2\r\n1 1\r\n1 1\r\nsoon\r\n", 4},
        // Numbers that are not finite are refused like any other text.
        {"1 2\r\n1 1\r\n1 1\r\ninf\r\n", 4},
        {"1 2\r\n1 1\r\n1 1\r\n -nan \r\n", 4},
        {"1 2\r\n1 1\r\n1 infinity\r\n", 3},
        {"inf 2\r\n", 1},
    };
    for (const Case& c : cases) {
        PlotSettingsFile s;
        QString error;
        EXPECT_FALSE(ParsePlotSettings(c.text, s, &error)) << c.text.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("line %1 ").arg(c.line)))
            << error.toStdString();
    }
}
