// The print dialog and the print job, driven through the main window.

#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "forms/Formik.h"
#include "shell/EditorU.h"
#include "shell/PrintDlg.h"
#include "shell/logic/Globals.h"

#include <QFontInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PdfText.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

using namespace kvl;

namespace {

// Collects the text of each item of list in row order, so a comparison with a QStringList checks
// both which names are there and their order; an empty list gives an empty QStringList.
QStringList Names(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

}  // namespace

class PrintTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private slots:
    // The scripted dialogs are installed once for the whole class and released after the last
    // test, so each test's answers and records go through the same script object.
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        // Every test starts from a fresh state and an open main window; a failed start ends the
        // test here.
        QVERIFY(FreshStart());
        QVERIFY(OpenWindow());
        // Four files are written and opened in this order, so RUN.DCK, read last, is the active
        // window when a test begins; the names are given out of sorted order so the tests can see
        // the dialog sort them.
        for (const char* name : {"b.txt", "a.txt", "c.for", "RUN.DCK"}) {
            QVERIFY(kvltest::WriteFile(W(QLatin1String(name)), "line one\r\nline two\r\n"));
            window->ReadaFile(W(QLatin1String(name)));
        }
    }

    // Checks how the dialog fills its two lists and how the move buttons carry items between them,
    // enabling or disabling themselves as the lists fill and empty.
    void listsAndMoves()
    {
        TPrintDlg& dialog = *window->PrintDlg;
        dialog.FormActivate();
        // The active window is chosen; the others are offered, sorted.
        QCOMPARE(Names(dialog.DstList), QStringList({"RUN.DCK"}));
        QCOMPARE(Names(dialog.SrcList), QStringList({"a.txt", "b.txt", "c.for"}));
        QVERIFY(dialog.OKBtn->isEnabled());
        // In the sorted source list row 0 is a.txt and row 2 is c.for; b.txt stays unselected and
        // must remain behind.
        dialog.SrcList->item(0)->setSelected(true);
        dialog.SrcList->item(2)->setSelected(true);
        dialog.IncludeBtn->click();
        // Moved from the last to the first: reverse order.
        QCOMPARE(Names(dialog.DstList), QStringList({"RUN.DCK", "c.for", "a.txt"}));
        QCOMPARE(Names(dialog.SrcList), QStringList({"b.txt"}));
        // After the move, the current row falls back to 0, the only row left.
        QCOMPARE(dialog.SrcList->currentRow(), 0);
        // Exclude All empties the chosen list: with nothing to print, OK and Exclude are disabled
        // while Include All stays enabled.
        dialog.ExAllBtn->click();
        QCOMPARE(dialog.DstList->count(), 0);
        QVERIFY(!dialog.OKBtn->isEnabled());
        QVERIFY(!dialog.ExcludeBtn->isEnabled());
        QVERIFY(dialog.IncAllBtn->isEnabled());
        // Include All brings back all four windows and leaves the source list empty, so Include
        // has nothing to move and is disabled.
        dialog.IncAllBtn->click();
        QCOMPARE(dialog.DstList->count(), 4);
        QVERIFY(!dialog.IncludeBtn->isEnabled());
    }

    // Z.TXT and BB.TXT mix upper- and lower-case names: an ordinal sort would put every capital
    // letter before every small one, while the expected list has a.txt first and Z.TXT last.
    // BB.TXT, read last, becomes the active window and so the chosen one.
    void windowsListSortsWithoutRegardToCase()
    {
        for (const char* name : {"Z.TXT", "BB.TXT"}) {
            QVERIFY(kvltest::WriteFile(W(QLatin1String(name)), "text\r\n"));
            window->ReadaFile(W(QLatin1String(name)));
        }
        TPrintDlg& dialog = *window->PrintDlg;
        dialog.FormActivate();
        QCOMPARE(Names(dialog.DstList), QStringList({"BB.TXT"}));
        QCOMPARE(Names(dialog.SrcList),
                 QStringList({"a.txt", "b.txt", "c.for", "RUN.DCK", "Z.TXT"}));
        // Items moved back find their place in the same order.
        dialog.ExAllBtn->click();
        // BB.TXT comes back between b.txt and c.for rather than at the end, so insertion keeps the
        // case-insensitive order.
        QCOMPARE(Names(dialog.SrcList),
                 QStringList({"a.txt", "b.txt", "BB.TXT", "c.for", "RUN.DCK", "Z.TXT"}));
    }

    // Printing to a recording canvas instead of a printer lets the drawn texts be read back in the
    // order they were drawn.
    void chosenWindowsPrintInOrder()
    {
        TPrintDlg& dialog = *window->PrintDlg;
        dialog.FormActivate();
        // Row 2 of the sorted source list is c.for; it joins the chosen list after RUN.DCK.
        dialog.SrcList->item(2)->setSelected(true);  // c.for after the deck
        dialog.IncludeBtn->click();
        kvltest::RecordingCanvas canvas(1100, 2200);
        dialog.PrintTo(canvas);
        QStringList printed;
        for (const auto& text : canvas.Texts)
            printed << text.text;
        // The first two texts are the page header (name and date), dropped by mid(2); then come
        // RUN.DCK's two lines and c.for's two, in the order of the chosen list.
        QCOMPARE(printed.mid(2), QStringList({"line one", "line two", "line one", "line two"}));
        // A window closed after it was chosen is left out.
        delete window->ActiveChild();
        // Deleting the active child removes RUN.DCK; Chosen() must drop the window that no longer
        // exists, so only c.for is left and the size goes from 2 to 1.
        QCOMPARE(dialog.Chosen().size(), 1);
    }

    void scriptedPrintToPdfFile()
    {
        // Print Setup answered with a PDF file name: the print job writes the
        // chosen deck there, after the version header.
        script.answer(W("setup.pdf"));
        // script.answer queues the reply the next dialog gets; Print Setup takes the file name,
        // and its record shows it turned into a print-to-file setting.
        window->PrintSetup1->trigger();
        QCOMPARE(script.records().last().answer, "Print to file " + W("setup.pdf"));
        QVERIFY(window->Print1->isEnabled());
        // OK answers the Select Windows to Print dialog as it opens with the active deck chosen,
        // and the job then writes the PDF.
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        QCOMPARE(script.records().last().caption, QStringLiteral("Select Windows to Print"));
        // On failure the whole extracted text is printed, so a missing header can be seen against
        // what was written.
        const QString text = kvltest::PdfText(W("setup.pdf"));
        QVERIFY2(text.contains(QLatin1String("KVLSHELL Ver. 3.076")), qPrintable(text));
        // Each of the deck's two lines begins with the word "line": both must share one left edge,
        // and the second must have the larger yMin, so each text line stands on a row of its own.
        const QList<kvltest::PdfWord> words = kvltest::PdfWords(W("setup.pdf"));
        QList<kvltest::PdfWord> lines;
        for (const kvltest::PdfWord& word : words) {
            if (word.text == QLatin1String("line"))
                lines.append(word);
        }
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].xMin, lines[1].xMin);
        QVERIFY(lines[1].yMin > lines[0].yMin);

        // The print dialog's answer may name the file itself; the following
        // jobs keep to it.
        script.answer(W("chosen.pdf"));
        // Here the print dialog itself is answered with a file name, which takes the place of the
        // setup's file.
        window->Print1->trigger();
        QVERIFY(kvltest::PdfText(W("chosen.pdf")).contains(QLatin1String("line two")));
        // The file is removed and the job run again with a plain OK: chosen.pdf being written anew
        // shows the name given to the print dialog was kept.
        QVERIFY(QFile::remove(W("chosen.pdf")));
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        QVERIFY(kvltest::PdfText(W("chosen.pdf")).contains(QLatin1String("line one")));
    }

    void aPrintFileThatCannotBeWrittenIsNamedWithTheReason()
    {
        // The PDF file's folder cannot be made: a file stands where it
        // would be. The message names the file and why.
        const QString pdf = W("b.txt/out.pdf");
        script.answer(pdf);
        window->PrintSetup1->trigger();
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        QCOMPARE(kvltest::Messages(script),
                 QStringList({"The print file " + pdf + " could not be written: Not a directory."}));
        QVERIFY(!QFile::exists(pdf));
        // A print file that is no regular file is named as such.
        QVERIFY(QDir().mkdir(W("dir.pdf")));
        // Clearing the script drops the first case's records, so Messages holds only the new
        // message.
        script.clear();
        script.answer(W("dir.pdf"));
        window->PrintSetup1->trigger();
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        QCOMPARE(kvltest::Messages(script), QStringList({W("dir.pdf") + " is not a regular file."}));
    }

    void deckColumnsLineUpOnScreenAndPaper()
    {
        // Every "!" comment of the example deck starts in column 23; in the
        // fixed-pitch faces of the font table they stand at one x position.
        const QString deck = W("EXAMPLE.DCK");
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/EXAMPLE.DCK"), deck));
        // The editor font index is a global option; it is saved here and restored before any of
        // the comparisons on screen positions can end the test, so later tests see the old
        // setting.
        const int16_t fontIndex = OptionSettings.EditorFontIndex;
        // Font table entry 3 must resolve to Liberation Mono on this platform, as checked once the
        // font is applied.
        OptionSettings.EditorFontIndex = 3;   // "Terminal"
        window->ReadaFile(deck);
        auto* editor = qobject_cast<TEditForm*>(window->ActiveChild());
        QVERIFY(editor);
        editor->ApplyEditorFont();
        QCOMPARE(QFontInfo(editor->Editor->font()).family(), QStringLiteral("Liberation Mono"));
        QList<int> onScreen;
        for (QTextBlock block = editor->Editor->document()->begin(); block.isValid();
             block = block.next()) {
            // indexOf counts from 0, so column 23 of the deck is 22; lines with no '!' are
            // skipped.
            const int column = int(block.text().indexOf(QLatin1Char('!')));
            if (column < 0)
                continue;
            QCOMPARE(column, 22);
            // A cursor placed just before the '!' gives the character's x through cursorRect; in a
            // fixed-pitch face the 22 characters before it have the same width on every line.
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + column);
            onScreen << editor->Editor->cursorRect(cursor).x();
        }
        OptionSettings.EditorFontIndex = fontIndex;
        // The example deck holds four such comments, and all must share the first one's x.
        QCOMPARE(onScreen.size(), 4);
        for (int x : onScreen)
            QCOMPARE(x, onScreen.first());

        // The same deck printed to PDF: each "!" word must start within 0.05 points of the first
        // one.
        script.answer(W("deck.pdf"));
        window->PrintSetup1->trigger();
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        QList<double> onPaper;
        for (const kvltest::PdfWord& word : kvltest::PdfWords(W("deck.pdf"))) {
            if (word.text == QLatin1String("!"))
                onPaper << word.xMin;
        }
        QCOMPARE(onPaper.size(), 4);
        for (double x : onPaper)
            QVERIFY2(qAbs(x - onPaper.first()) < 0.05, qPrintable(QString::number(x)));
    }

    void inputFormPrintsInBothViews()
    {
        const QDir examples(QStringLiteral(KVL_SOURCE_DIR "/examples"));
        // Every example file is copied, replacing any earlier copy, because QFile::copy does not
        // overwrite an existing target.
        for (const QString& name : examples.entryList(QDir::Files)) {
            QFile::remove(W(name));
            QVERIFY(QFile::copy(examples.filePath(name), W(name)));
        }
        // The current directory is set to the folder holding the copies before the form is opened.
        QDir::setCurrent(work.path());
        window->ReadaFile(W("FORMDEMO.KVD"), true);
        // The form is looked up among the window's children, the last one taken, and made active
        // so that the print dialog chooses it.
        const QList<TFORMIKForm*> forms = kvltest::ChildrenOf<TFORMIKForm>(*window);
        TFORMIKForm* form = forms.isEmpty() ? nullptr : forms.last();
        QVERIFY(form);
        window->MdiArea()->setActiveSubWindow(form);
        // Opened for editing, the form shows its Source view first.
        QCOMPARE(form->Tag, int(FormSourceWindow));
        script.answer(W("form.pdf"));
        window->PrintSetup1->trigger();
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        const QString source = kvltest::PdfText(W("form.pdf"));
        // In its Source view the form prints as file text, with its *FORMIK and *| lines.
        QVERIFY(source.contains(QLatin1String("*FORMIK")));
        QVERIFY(source.contains(QLatin1String("*|*Heat store")));

        // Tab 0 is the form view; switching to it sets Tag to FormWindow, which decides what the
        // next job prints.
        form->TabControl->setCurrentIndex(0);
        QCOMPARE(form->Tag, int(FormWindow));
        window->Print1->trigger();   // no answer left: OK, to the same file
        const QString text = kvltest::PdfText(W("form.pdf"));
        QVERIFY2(text.contains(QLatin1String("Start temperature")), qPrintable(text));
        // The form view prints the fields with their labels and none of the source lines.
        QVERIFY(!text.contains(QLatin1String("*FORMIK")));
        // The centred headline stands in the middle of the print margins.
        const QList<kvltest::PdfWord> words = kvltest::PdfWords(W("form.pdf"));
        // The headline is found as the word "Heat" followed by "store", and its width runs from
        // the start of the first word to the end of the second.
        const auto heat = std::find_if(words.begin(), words.end(), [](const auto& w) {
            return w.text == QLatin1String("Heat");
        });
        QVERIFY(heat != words.end() && (heat + 1)->text == QLatin1String("store"));
        // paintRect in points gives the printable area of the shared printer's page, the frame for
        // the margins below.
        const QRectF paper = sharedPrinter().pageLayout().paintRect(QPageLayout::Point);
        // The left margin is half of a portrait page's margin, height / 11; for a paint height of
        // 720 points it is 720 / 11 / 2 = 32.7.
        const double left = paper.height() / 11 / 2;
        const double width = (heat + 1)->xMax - heat->xMin;
        // The headline's start must lie within 2 points of left + (width - 1.5 * left - text
        // width) / 2; with a width of 540, a left of 32.7 and a text width of 60 that is 32.7 +
        // (540 - 49.1 - 60) / 2 = 248.2 points from the paint rect's left.
        QVERIFY2(qAbs(heat->xMin - paper.left() - ((paper.width() - 1.5 * left - width) / 2 + left))
                     <= 2,
                 qPrintable(QString::number(heat->xMin)));
    }

    // Every frame of a printed form, of rows before the first group as of
    // rows and check boxes inside groups, and every radio circle reaches
    // paper as a stroke of one pen, a screen pixel wide; a value longer than
    // its box on paper still stands clear of its units.
    void printedFramesShareOnePen()
    {
        // The form holds a value far longer than its box, rows outside and inside groups, a check
        // box, and two radio buttons of which one is checked.
        QVERIFY(kvltest::WriteFile(W("FRAMES.KVD"),
                                   "*FORMIK\r\n"
                                   "X = 1.5E300\r\n"
                                   "*|Big|Btu/h/F|W/K|0|1|0|1E301|0\r\n"
                                   "A = 1\r\n"
                                   "*|Alpha|||0|1|0|100|0\r\n"
                                   "*|{Opt|Options\r\n"
                                   "*|Show G|G\r\n"
                                   "*|}\r\n"
                                   "*|(Mode|Mode\r\n"
                                   "*|Fast|G2//checked\r\n"
                                   "*|Slow|G3\r\n"
                                   "*|)\r\n"
                                   "*|[G|Group G\r\n"
                                   "B = 2\r\n"
                                   "*|Beta|||0|1|0|100|0\r\n"
                                   "*|]\r\n"
                                   "*|[G2|Group 2\r\n"
                                   "C = 3\r\n"
                                   "*|Gamma|||0|1|0|100|0\r\n"
                                   "*|]\r\n"
                                   "*|[G3|Group 3\r\n"
                                   "*|]\r\n"));
        window->ReadaFile(W("FRAMES.KVD"));
        auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
        QVERIFY(form);
        // A .KVD file opened this way shows its form view.
        QCOMPARE(form->Tag, int(FormWindow));
        window->PrintDlg->FormActivate();
        // Activating the dialog chooses exactly the active form, so the canvas below holds this
        // form alone.
        QCOMPARE(window->PrintDlg->Chosen(), QList<TChildForm*>({form}));
        // The canvas is large so that the whole form fits on one page.
        kvltest::RecordingCanvas canvas(5000, 7000);
        window->PrintDlg->PrintTo(canvas);
        int frames = 0;
        int circles = 0;
        // Shapes are sorted by kind: frames are counted, lines are ignored, and every other kind
        // counts as a circle.
        for (const auto& shape : canvas.Shapes) {
            frames += shape.kind == QLatin1String("frame");
            circles += shape.kind != QLatin1String("frame") && shape.kind != QLatin1String("line");
        }
        QVERIFY(frames >= 5);   // Big, Alpha, Beta, Gamma and the check box
        QVERIFY(circles >= 3);  // two radio buttons, one chosen

        script.answer(W("frames.pdf"));
        window->PrintSetup1->trigger();
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
        QList<kvltest::PdfPath> framed;
        QList<kvltest::PdfPath> round;
        // Paths holding rectangles are the frames; paths without rectangles but with curves are
        // the radio circles.
        for (const kvltest::PdfPath& path : kvltest::PdfPaths(W("frames.pdf"))) {
            if (!path.rects.isEmpty())
                framed << path;
            else if (path.curves)
                round << path;
        }
        // The PDF must hold exactly as many frames and circles as the canvas recorded, each
        // stroked with a width of 72 / 96 = 0.75 points, one pixel at 96 per inch.
        QCOMPARE(framed.size(), frames);
        QCOMPARE(round.size(), circles);
        for (const auto& path : framed + round) {
            QVERIFY(path.stroked);
            QVERIFY2(std::abs(path.lineWidth - 72.0 / 96) < 0.05,
                     qPrintable(QString::number(path.lineWidth)));
        }

        // The first frame is the long value's; its units stand right of it.
        const QList<kvltest::PdfWord> words = kvltest::PdfWords(W("frames.pdf"));
        const auto units = std::find_if(words.begin(), words.end(), [](const auto& w) {
            return w.text == QLatin1String("Btu/h/F");
        });
        QVERIFY(units != words.end());
        // The first frame belongs to the long value; the units' left edge must lie beyond its
        // right edge plus half the stroke width, the outer side of the line.
        const QRectF frame = framed.first().rects.first();
        QVERIFY2(units->xMin > frame.right() + framed.first().lineWidth / 2,
                 qPrintable(QString::number(units->xMin) + " " + QString::number(frame.right())));
    }
};

QTEST_MAIN(PrintTest)
#include "print_qtest.moc"
