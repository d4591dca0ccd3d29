#include "shell/logic/Printu.h"

#include "tests/support/RecordingCanvas.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using kvltest::RecordingCanvas;

class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvl::PrintDateTime = [] { return QStringLiteral("12/14/2026 9:00:00 AM"); };
    }
};

// A text item of n lines "L1" ... "Ln".
kvl::PrintItem TextItem(int kind, int lines, QTextDocument& document)
{
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("L%1").arg(i);
    document.setPlainText(text.join(QLatin1Char('\n')));
    return {kind, [&document](kvl::TPrintJob& job) { job.PrintTextLines(document); }, 0};
}

TEST_F(Printing, HeaderMarginsAndLinesOfTheFirstPage)
{
    RecordingCanvas canvas(1100, 2200);  // portrait: margin is height / 11
    QTextDocument document;
    kvl::TPrintJob job(canvas);
    job.Run({TextItem(1000, 2, document)});
    EXPECT_EQ(job.PrintMargin, 200);
    EXPECT_EQ(job.PrintPixelsPerInch, 200);
    EXPECT_EQ(job.PrintLeft, 100);
    ASSERT_EQ(canvas.Texts.size(), 4);
    EXPECT_EQ(canvas.Texts[0].text, QStringLiteral("KVLSHELL Ver. 3.076"));
    EXPECT_EQ(canvas.Texts[0].x, 100);
    EXPECT_EQ(canvas.Texts[0].y, 50);
    // The date ends half a left margin before the right edge.
    EXPECT_EQ(canvas.Texts[1].x + 10 * canvas.Texts[1].text.size(), 1100 - 50);
    // Lines start three line heights below the header (10 points: 20 + 1).
    EXPECT_EQ(job.PrintLineHeight, 21);
    EXPECT_EQ(canvas.Texts[2].y, 50 + 3 * 21);
    EXPECT_EQ(canvas.Texts[2].family, QStringLiteral("Liberation Mono"));  // "MS LineDraw"
    EXPECT_EQ(canvas.Texts[3].y, 50 + 4 * 21);
    EXPECT_FALSE(job.Printing);
    for (const auto& text : canvas.Texts)
        EXPECT_FALSE(text.text.startsWith(QStringLiteral("Page ")));
}

TEST_F(Printing, LongTextGoesOnWithAPageHeaderAndItsOwnFont)
{
    RecordingCanvas canvas(2200, 1100, true);  // landscape: margin is width / 11
    QTextDocument document;
    kvl::TPrintJob job(canvas);
    job.Run({TextItem(7000, 60, document)});
    EXPECT_EQ(job.PrintMargin, 200);
    const auto page2 = std::find_if(canvas.Texts.begin(), canvas.Texts.end(),
                                    [](const auto& t) { return t.page == 2; });
    ASSERT_NE(page2, canvas.Texts.end());
    EXPECT_EQ(page2->text, QStringLiteral("Page 2"));
    EXPECT_EQ(page2->x, 100);
    EXPECT_EQ(page2->family, QStringLiteral("Liberation Sans"));  // "Arial"
    const auto& date = *(page2 + 1);
    EXPECT_EQ(date.x + 10 * date.text.size(), 2200 - 50);
    const auto& firstLine = *(page2 + 2);
    EXPECT_EQ(firstLine.y, 200 + 21);
    EXPECT_EQ(firstLine.family, QStringLiteral("Liberation Mono"));
    // No line stands below the bottom margin.
    for (const auto& text : canvas.Texts)
        EXPECT_LE(text.y, 1100 - 200) << text.text.toStdString();
}

TEST_F(Printing, PlotsStartAndEndTheirOwnPages)
{
    RecordingCanvas canvas(1100, 2200);
    QTextDocument document;
    int plotPage = 0;
    kvl::PrintItem plot{4000, [&](kvl::TPrintJob&) { plotPage = canvas.PageNumber(); }, 1500};
    kvl::TPrintJob(canvas).Run({TextItem(1000, 30, document), plot});
    EXPECT_EQ(plotPage, 2);      // did not fit below the text
    EXPECT_EQ(canvas.PageNumber(), 3);  // a last page holding only its header
    int onLastPage = 0;
    for (const auto& text : canvas.Texts)
        onLastPage += text.page == 3;
    EXPECT_EQ(onLastPage, 2);
}

// A plot is placed from its page's top margin: after other windows' lines it
// starts a new page even when it would fit below them, as the first item it
// stays on the first page.
TEST_F(Printing, PlotsNeverOverlapWhatWasPrintedBefore)
{
    RecordingCanvas canvas(1100, 2200);
    QTextDocument document;
    int plotPage = 0;
    kvl::PrintItem plot{4000, [&](kvl::TPrintJob&) { plotPage = canvas.PageNumber(); }, 100};
    kvl::TPrintJob(canvas).Run({TextItem(1000, 2, document), plot});
    EXPECT_EQ(plotPage, 2);
    RecordingCanvas alone(1100, 2200);
    kvl::PrintItem first{4000, [&](kvl::TPrintJob&) { plotPage = alone.PageNumber(); }, 100};
    kvl::TPrintJob(alone).Run({first, first});
    EXPECT_EQ(plotPage, 2);  // the second after the first's own page
    EXPECT_EQ(alone.PageNumber(), 3);
}

TEST_F(Printing, PicturesKeepTheirSizeInInches)
{
    RecordingCanvas canvas(6600, 6600);  // margin and pixels per inch 600
    QImage picture(300, 200, QImage::Format_RGB32);
    kvl::TPrintJob(canvas).Run(
        {{8000, [&](kvl::TPrintJob& job) { job.PrintPicture(picture, 96); }, 0}});
    ASSERT_EQ(canvas.Pictures.size(), 1);
    EXPECT_EQ(canvas.Pictures[0].rect.size(), QSize(1875, 1250));
    EXPECT_EQ(canvas.Pictures[0].rect.topLeft(), QPoint(300, 150 + 3 * 21));
}

TEST_F(Printing, NothingChosenPrintsNothingAndOutsideAJobLinesOnlyAdvance)
{
    RecordingCanvas canvas(1100, 2200);
    kvl::TPrintJob job(canvas);
    job.Run({});
    EXPECT_TRUE(canvas.Texts.isEmpty());
    job.PrintY = 5000;
    job.PrintNextLine(10);
    EXPECT_EQ(job.PrintY, 5010);
    EXPECT_EQ(canvas.PageNumber(), 1);
}

TEST(PrintListName, ShortNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/w/decks/RUN.DCK", "RUN.DCK"},
        {"C:\\W\\RUN.LST", "RUN.LST"},
        {"Plot 2: TTANK against TIME", "Plot 2"},
        {"RUN.O1", "RUN.O1"},
    };
    for (const auto& [caption, name] : cases)
        EXPECT_EQ(kvl::PrintListName(QLatin1String(caption)), QLatin1String(name)) << caption;
}

}  // namespace
