// Modify Plot on a real plot window, answered through the dialog seam.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/plots/ModPlot.h"
#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/Plotf.h"
#include "tests/support/FakeHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <functional>

using kvl::ScriptedDialogs;
using kvl::TModPlot;
using kvl::TPlotForm;

// Drives TModPlot against real TPlotForm windows. Every dialog the code opens goes through
// dialogs_, which the test answers from a script. Tests pass or fail on what ends up in
// form->PlotDef, on the dialog's own state while it runs, and on the beeps and message records
// that dialogs_ keeps.
class ModPlotTest : public QObject {
    Q_OBJECT

private:
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;
    // Installed as the global dialog handler for the whole run in initTestCase and removed in
    // cleanupTestCase, so it must outlive every dialog a test opens. Clearing it in init makes
    // counts of records and beeps start at zero in each test.
    ScriptedDialogs dialogs_;

    // A plot of three lines Y1, Y2, Y3 against TIME, gridlines and legend on.
    TPlotForm* ThreeLinePlot()
    {
        // The raw pointer is handed to the caller. Most tests wrap it in unique_ptr; deleteLines
        // instead lets the single-line window close itself.
        auto* form = new TPlotForm(host_);
        // The dialog takes its caption from this title with "Modify " in front, as
        // fillsFromThePlotAndOkAtOnceWritesTheBoxes checks.
        form->setWindowTitle(QStringLiteral("Plot 2: from RUN.PLT"));
        kvl::TPlotDef& p = form->PlotDef;
        p.LineCount = 3;
        p.XTitle = QStringLiteral("TIME h");
        // Index 0 is the X axis and index 1 the Y axis. With X fixed at 1 decimal, 0.04 would
        // label as 0.0, so a box showing "0.04" proves the limit appears in full.
        p.AxisMin = {0.04L, -1.0L};
        p.AxisMax = {48.26L, 1.0L};
        p.AxisFormat = {kvl::TRealFormat{true, 1}, kvl::TRealFormat{false, 2}};
        p.ShowGrid = {1, 1};
        p.ShowLegend = 1;
        // These counts differ from the 5 the dialog opens with, so a test can tell a count that
        // was written from one that was kept.
        p.MajorTicks = {8, 4};
        for (int i = 0; i < 3; ++i) {
            kvl::TPlotLine& l = p.Lines[size_t(i)];
            l.XLabel = QStringLiteral("TIME");
            l.YLabel = QStringLiteral("Y%1").arg(i + 1);
            l.PointCount = 2;
            l.FirstRow = 1;
            l.LastRow = 2;
            l.FileRows = 2;
            // 15 is the top of the symbol range seen in changesTheChosenLineOnly, where one step
            // down wraps it to 0.
            l.Symbol = 15;
            l.LineStyle = 1;
            l.XValues = {0, 1};
            l.YValues = {0, 1};
        }
        // Shown so windowShowsWhatTheRecordHolds can wait for exposure and grab the painted
        // surface.
        form->show();
        return form;
    }

    // Runs Modify Plot on form; act works the dialog and returns the answer.
    kvl::Button Modify(TPlotForm* form, const std::function<QString(TModPlot&)>& act)
    {
        // The dialog lives on this stack frame and the answer lambda captures it by reference, so
        // act is only usable while Run is executing.
        TModPlot dialog;
        dialog.PlotForm = form;
        // act returns the answer string. It is empty when the script has already closed the dialog
        // by clicking a button, or a button name such as "Cancel" when the script leaves the
        // dialog open.
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) { return act(dialog); });
        return dialog.Run();
    }

private slots:
    void initTestCase() { kvl::setDialogs(&dialogs_); }
    void cleanupTestCase() { kvl::setDialogs(nullptr); }
    void init() { dialogs_.clear(); }

    // Opens the dialog and presses OK with nothing touched. After OK, gridlines and legend are off
    // and both tick counts are 5, although the plot had them on with 8 and 4: OK writes back the
    // controls' opening values, not the plot's.
    void fillsFromThePlotAndOkAtOnceWritesTheBoxes()
    {
        std::unique_ptr<TPlotForm> form(ThreeLinePlot());
        QStringList items;
        QString caption, minX, maxY;
        int chosen = -1;
        QCOMPARE(Modify(form.get(),
                        [&](TModPlot& d) {
                            caption = d.windowTitle();
                            for (int i = 0; i < d.PlotLineBox->count(); ++i)
                                items.append(d.PlotLineBox->itemText(i));
                            chosen = d.PlotLineBox->currentIndex();
                            minX = d.MinXV->text();
                            maxY = d.MaxYV->text();
                            Click(d.OKBtn);
                            return QString();
                        }),
                 kvl::Ok);
        QCOMPARE(caption, QStringLiteral("Modify Plot 2: from RUN.PLT"));
        QCOMPARE(items, (QStringList{"Y1 vs. TIME", "Y2 vs. TIME", "Y3 vs. TIME"}));
        // Of three lines, index 2 is the last, so the dialog opens on the last line.
        QCOMPARE(chosen, 2);
        // The limits in full where the label format would round them.
        QCOMPARE(minX, QStringLiteral("0.04"));
        // The Y format is exponent with 2 decimals, so a maximum of 1.0 shows as 1.00E+00.
        QCOMPARE(maxY, QStringLiteral("1.00E+00"));
        // The limits as they were; gridlines, legend and tick counts as the
        // dialog opens them.
        const kvl::TPlotDef& p = form->PlotDef;
        QCOMPARE(p.AxisMin[0], 0.04L);
        QCOMPARE(p.AxisMax[0], 48.26L);
        QCOMPARE(p.ShowGrid[0], uint8_t(0));
        QCOMPARE(p.ShowGrid[1], uint8_t(0));
        QCOMPARE(p.ShowLegend, uint8_t(0));
        QCOMPARE(p.MajorTicks[0], 5);
        QCOMPARE(p.MajorTicks[1], 5);
        QCOMPARE(p.XTitle, QStringLiteral("TIME h"));
        QCOMPARE(p.AxisFormat[1].Fixed, false);
        QCOMPARE(p.Lines[2].Symbol, 15);
    }

    void changesTheChosenLineOnly()
    {
        std::unique_ptr<TPlotForm> form(ThreeLinePlot());
        int symbolAfterWrap = -1, symbolBack = -1;
        Modify(form.get(), [&](TModPlot& d) {
            d.PlotLineBox->setCurrentIndex(0);
            emit d.PlotLineBox->activated(0);
            auto* down = d.findChild<QToolButton*>(QStringLiteral("SpinSymbolDown"));
            auto* up = d.findChild<QToolButton*>(QStringLiteral("SpinSymbolUp"));
            Click(down);  // 15 wraps to none
            symbolAfterWrap = d.Symbol;
            Click(up);    // none wraps to 15
            symbolBack = d.Symbol;
            Click(up);
            Click(d.findChild<QToolButton*>(QStringLiteral("SpinColorDown")));
            // SpinLineDown raises the style from the plot's 1 to 2; SpinColorDown leaves
            // ColorIndex at 1.
            Click(d.findChild<QToolButton*>(QStringLiteral("SpinLineDown")));
            d.SmoothingBox->setChecked(true);
            Click(d.OKBtn);
            return QString();
        });
        QCOMPARE(symbolAfterWrap, 0);
        QCOMPARE(symbolBack, 15);
        const kvl::TPlotDef& p = form->PlotDef;
        QCOMPARE(p.Lines[0].Symbol, 14);
        QCOMPARE(p.Lines[0].ColorIndex, 1);
        QCOMPARE(p.Lines[0].LineStyle, 2);
        QCOMPARE(p.Lines[0].Smooth, uint8_t(1));
        QCOMPARE(p.Lines[1].Symbol, 15);
        QCOMPARE(p.Lines[2].LineStyle, 1);
    }

    // A Y minimum of 2 against a maximum of 2 is refused with one beep and no message.
    // QDialog::result stays 0 because the dialog has not finished, and only Cancel closes it.
    void refusedLimitKeepsTheDialogOpen()
    {
        std::unique_ptr<TPlotForm> form(ThreeLinePlot());
        bool stayed = false;
        QCOMPARE(Modify(form.get(),
                        [&](TModPlot& d) {
                            d.MinYV->setText(QStringLiteral("2"));
                            d.MaxYV->setText(QStringLiteral("2"));
                            d.XAxisLabel->setText(QStringLiteral("written"));
                            Click(d.OKBtn);
                            stayed = d.result() == 0;
                            Click(d.CancelBtn);
                            return QString();
                        }),
                 kvl::Cancel);
        QVERIFY(stayed);
        QCOMPARE(dialogs_.beeps(), 1);
        // What was written before the refusal stays in the plot, but not a
        // minimum above the axis's maximum, which no drawing or saved plot
        // can hold.
        QCOMPARE(double(form->PlotDef.AxisMin[1]), -1.0);
        QCOMPARE(double(form->PlotDef.AxisMax[1]), 1.0);
        QCOMPARE(form->PlotDef.AxisMin[0], 0.04L);
        QCOMPARE(form->PlotDef.XTitle, QStringLiteral("written"));
    }

    // A log axis from 0 or below, and a tick count the drawing cannot use,
    // are refused with a message; the dialog stays open and the plot keeps
    // a linear axis it can draw.
    void logAxisFromZeroAndTickCountsAreRefused()
    {
        // Each case turns LogY on and sets the Y minimum to 0.5, then overwrites one box. The
        // expected counts show that a refused count keeps the plot's own value, while the other
        // axis's count is still written from its box as 5.
        const struct {
            const char* name;
            const char* box;
            const char* text;
            const char* message;
            int ticksX, ticksY;  // refused counts keep the plot's 8 and 4
        } cases[] = {
            {"log from 0", "MinYV", "0", "A logarithmic axis needs a minimum above 0.", 5, 5},
            {"log from below 0", "MinYV", "-3", "A logarithmic axis needs a minimum above 0.", 5,
             5},
            {"no ticks", "TicksVX", "0", "The number of ticks must lie between 1 and 1000.", 8,
             5},
            {"too many ticks", "TicksVY", "2147483647",
             "The number of ticks must lie between 1 and 1000.", 5, 4},
        };
        for (const auto& c : cases) {
            dialogs_.clear();
            std::unique_ptr<TPlotForm> form(ThreeLinePlot());
            bool stayed = false;
            QString selected;
            Modify(form.get(), [&](TModPlot& d) {
                d.LogY->setChecked(true);
                d.MinYV->setText(QStringLiteral("0.5"));
                // Boxes are found by objectName, so each box string must match the name of one of
                // the dialog's children.
                auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(c.box));
                box->setText(QString::fromLatin1(c.text));
                Click(d.OKBtn);
                stayed = d.result() == 0;
                // The refused box's whole text stays selected, so the user can type over it at
                // once.
                selected = box->selectedText();
                Click(d.CancelBtn);
                return QString();
            });
            QVERIFY2(stayed, c.name);
            QCOMPARE(selected, QString::fromLatin1(c.text));
            // Two records: the refusal message and the Modify dialog itself.
            QCOMPARE(dialogs_.records().size(), 2);
            QCOMPARE(dialogs_.records().first().text, QString::fromLatin1(c.message));
            const kvl::TPlotDef& p = form->PlotDef;
            QVERIFY2(kvl::PlotDrawable(p), c.name);
            QCOMPARE(p.MajorTicks[0], c.ticksX);
            QCOMPARE(p.MajorTicks[1], c.ticksY);
        }
    }

    // Text that does not parse as an integer brings a message and closes the dialog without a
    // Cancel click.
    void tickCountNotAWholeNumberClosesWithTheMessage()
    {
        std::unique_ptr<TPlotForm> form(ThreeLinePlot());
        Modify(form.get(), [&](TModPlot& d) {
            d.TicksVY->setText(QStringLiteral("4.5"));
            Click(d.OKBtn);
            return QString();
        });
        QCOMPARE(dialogs_.records().first().kind, QStringLiteral("message"));
        QCOMPARE(dialogs_.records().first().text,
                 QStringLiteral("'4.5' is not a valid integer value"));
        // The X count of 5 from its box was written before the Y box failed to parse; the Y count
        // keeps the plot's 4.
        QCOMPARE(form->PlotDef.MajorTicks[0], 5);
        QCOMPARE(form->PlotDef.MajorTicks[1], 4);
    }

    // The boxes show the stored limits in full, so that boxes left as they
    // are pass their own check: a log axis from 0.1 labelled with 0
    // decimals, an exponent format, a limit with more digits than its format.
    void unchangedBoxesGiveBackTheLimits()
    {
        // Each case changes only the Y axis. For example, with format {true,0} a minimum of 0.1
        // would label as "0", which a log axis refuses. The box shows "0.1", so OK passes without
        // a beep.
        const struct {
            kvl::TRealFormat format;
            long double min, max;
            bool log;
            const char* minText;
        } cases[] = {
            {{true, 0}, 0.1L, 1000, true, "0.1"},
            {{true, 1}, 0.001L, 2.5L, true, "0.001"},
            {{false, 1}, 1.25e-7L, 3e5L, false, "1.25E-07"},
            {{true, 2}, -7.5L, 12.125L, false, "-7.50"},
        };
        for (const auto& c : cases) {
            dialogs_.clear();
            std::unique_ptr<TPlotForm> form(ThreeLinePlot());
            kvl::TPlotDef& p = form->PlotDef;
            p.AxisFormat[1] = c.format;
            p.AxisMin[1] = c.min;
            p.AxisMax[1] = c.max;
            p.LogAxis[1] = c.log ? 1 : 0;
            QString minText;
            // An answer of Ok, no beeps and unchanged limits together show that the untouched
            // boxes pass their own checks.
            const kvl::Button answer = Modify(form.get(), [&](TModPlot& d) {
                minText = d.MinYV->text();
                Click(d.OKBtn);
                return QString();
            });
            QCOMPARE(minText, QString::fromLatin1(c.minText));
            QCOMPARE(answer, kvl::Ok);
            QCOMPARE(dialogs_.beeps(), 0);
            QCOMPARE(p.AxisMin[1], c.min);
            QCOMPARE(p.AxisMax[1], c.max);
            QCOMPARE(p.LogAxis[1], uint8_t(c.log ? 1 : 0));
        }
    }

    // Whatever the dialog leaves in the plot record, the window shows:
    // after a refused OK and Cancel, and after a tick count that closes it.
    void windowShowsWhatTheRecordHolds()
    {
        // The first script writes the X title, then has a Y maximum of -5 (below -1) refused and
        // cancels. The second writes the Y title and the legend, then closes on the tick count
        // "abc".
        const std::function<QString(TModPlot&)> acts[] = {
            [](TModPlot& d) {
                d.XAxisLabel->setText(QStringLiteral("refused, kept"));
                d.MaxYV->setText(QStringLiteral("-5"));
                Click(d.OKBtn);
                Click(d.CancelBtn);
                return QString();
            },
            [](TModPlot& d) {
                d.YAxisLabel->setText(QStringLiteral("ticks abc"));
                d.LegendBox->setChecked(true);
                d.TicksVX->setText(QStringLiteral("abc"));
                Click(d.OKBtn);
                return QString();
            },
        };
        for (const auto& act : acts) {
            dialogs_.clear();
            std::unique_ptr<TPlotForm> form(ThreeLinePlot());
            // Waiting for exposure makes grab return painted pixels rather than an unshown widget.
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // Kept so the title check proves the dialog changed the record, and the image
            // comparison is not of an untouched plot.
            const kvl::TPlotDef before = form->PlotDef;
            Modify(form.get(), act);
            // Lets repaints posted during the dialog run happen before the grab.
            QCoreApplication::processEvents();
            QVERIFY(form->PlotDef.XTitle != before.XTitle
                    || form->PlotDef.YTitle != before.YTitle);
            QWidget* surface = form->Surface();
            // Both images are RGB32, so QCOMPARE compares pixels in one format.
            const QImage shown = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage direct(shown.size(), QImage::Format_RGB32);
            direct.fill(surface->palette().color(QPalette::Window));
            {
                // Scoped so the painter ends before direct is compared. The canvas clips to the
                // whole image, and DisplayPlot paints the record and frame as the window should.
                QPainter painter(&direct);
                kvl::TQtPlotCanvas canvas(painter, QRegion(direct.rect()));
                kvl::DisplayPlot(form->PlotDef, form->Frame, canvas);
            }
            QCOMPARE(shown, direct);
        }
    }

    // A WindowActivate event reloads the boxes from the plot, dropping the unconfirmed "99".
    void activationDropsUnconfirmedEdits()
    {
        std::unique_ptr<TPlotForm> form(ThreeLinePlot());
        QString after;
        Modify(form.get(), [&](TModPlot& d) {
            d.MinXV->setText(QStringLiteral("99"));
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&d, &activate);
            after = d.MinXV->text();
            // No button was clicked, so the answer string closes the dialog as Cancel.
            return QStringLiteral("Cancel");
        });
        QCOMPARE(after, QStringLiteral("0.04"));
    }

    void deleteLines()
    {
        std::unique_ptr<TPlotForm> form(ThreeLinePlot());
        Modify(form.get(), [&](TModPlot& d) {
            d.PlotLineBox->setCurrentIndex(1);
            Click(d.Delete);
            return QString();
        });
        const kvl::TPlotDef& p = form->PlotDef;
        QCOMPARE(p.LineCount, 2);
        QCOMPARE(p.Lines[0].YLabel, QStringLiteral("Y1"));
        QCOMPARE(p.Lines[1].YLabel, QStringLiteral("Y3"));
        QCOMPARE(p.Lines[1].YValues.size(), size_t(2));

        // Deleting the only line closes the window without its question.
        TPlotForm* single = ThreeLinePlot();
        // Lines still holds three entries, but only the first counts once LineCount is 1.
        single->PlotDef.LineCount = 1;
        // The window is not owned here. The QPointer turns null when it is deleted, and
        // QTRY_VERIFY processes events until that happens.
        QPointer<TPlotForm> guard(single);
        dialogs_.clear();
        Modify(single, [&](TModPlot& d) {
            Click(d.Delete);
            return QString();
        });
        QTRY_VERIFY(!guard);
        QCOMPARE(dialogs_.records().size(), 1);  // the dialog itself only
    }

private:
    // Clicks at the widget's centre with the left button, as a user would, so the dialog's click
    // handlers run.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// QTEST_MAIN creates the application object that widgets need. The moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ModPlotTest)
#include "modplot_qtest.moc"
