// The Plot menu, saving plots and opening saved plots through the main window.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/PrintDlg.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPageLayout>
#include <QPrinter>
#include <QtTest>

#include "tests/support/PdfText.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

using namespace kvl;

class PlotMenuTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    QList<TPlotForm*> Plots() const
    {
        return kvltest::ChildrenOf<TPlotForm>(*window);
    }

    // New Plot with Plot Setup's proposals taken as they are.
    void NewPlot()
    {
        script.answerWith([this](const ScriptedDialogs::Record&, QDialog*) {
            QTest::mouseClick(window->PlotSetup->OKBtn, Qt::LeftButton);
            return QString();
        });
        emit window->Plot1->aboutToShow();
        QVERIFY(window->NewPlot1->isEnabled());
        window->NewPlot1->trigger();
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/EXAMPLE.PLT"), W("RUN.PLT")));
        QVERIFY(kvltest::WriteFile(W("RUN.DCK"), "END\r\n"));
        QVERIFY(OpenWindow());
        window->ReadaFile(W("RUN.DCK"));
    }

    void newPlotSaveAndReopen()
    {
        NewPlot();
        QCOMPARE(Plots().size(), 1);
        TPlotForm* plot = Plots().first();
        QCOMPARE(window->ActiveChild(), plot);
        QVERIFY(window->ModifyPlot1->isEnabled());
        QVERIFY(window->OverlayPlot1->isEnabled());
        const QString caption = plot->windowTitle();

        // Save asks for a name for a plot without a file.
        script.clear();
        script.answer(W("first.kvp"));
        window->Save1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().caption, QStringLiteral("Saving window ") + caption);
        QCOMPARE(script.records().first().text, QStringLiteral("*.KVP"));
        QCOMPARE(plot->windowTitle(), W("first.kvp"));
        QVERIFY(QFileInfo(W("first.kvp")).size() > 0);

        // A saved plot opens beside the plots already open.
        window->ReadaFile(W("first.kvp"));
        QCOMPARE(Plots().size(), 2);
        QCOMPARE(Plots().last()->windowTitle(), W("first.kvp"));

        // Opening the deck again closes every plot.
        window->ReadaFile(W("RUN.DCK"));
        QCOMPARE(Plots().size(), 0);
    }

    void overlayTakesTheLastPlotAfterTwoBeeps()
    {
        NewPlot();
        NewPlot();
        QCOMPARE(Plots().size(), 2);
        script.clear();
        script.answer(QStringLiteral("Cancel"));
        window->OverlayPlot1->trigger();
        QCOMPARE(script.beeps(), 2);
        QCOMPARE(window->PlotSetup->OverlayForm.data(), Plots().last());
    }

    // A deck and a plot printed together to a PDF file: the plot starts a
    // page of its own with its caption above it and its tick labels, and
    // what would follow it starts anew.
    void plotPrintsOnAPageOfItsOwn()
    {
        NewPlot();
        QCOMPARE(Plots().size(), 1);
        const QString caption = Plots().first()->windowTitle();
        script.clear();
        script.answer(W("plot.pdf"));
        window->PrintSetup1->trigger();
        QStringList offered;
        script.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            TPrintDlg& d = *window->PrintDlg;
            d.ExAllBtn->click();
            for (int i = 0; i < d.SrcList->count(); ++i)
                offered << d.SrcList->item(i)->text();
            for (const char* name : {"RUN.DCK", "Plot "}) {
                for (int i = 0; i < d.SrcList->count(); ++i)
                    d.SrcList->item(i)->setSelected(
                        d.SrcList->item(i)->text().startsWith(QLatin1String(name)));
                d.IncludeBtn->click();
            }
            return QStringLiteral("OK");
        });
        window->Print1->trigger();
        QCOMPARE(offered.size(), 2);
        QVERIFY(offered.contains(caption.section(QLatin1Char(':'), 0, 0)));

        const QList<kvltest::PdfWord> words = kvltest::PdfWords(W("plot.pdf"));
        const auto first = [&](const QString& text) {
            for (const kvltest::PdfWord& w : words)
                if (w.text == text)
                    return w;
            return kvltest::PdfWord();
        };
        QCOMPARE(first(QStringLiteral("KVLSHELL")).page, 1);
        QCOMPARE(first(QStringLiteral("END")).page, 1);
        // The caption heads page 2, above the plot's title and tick labels.
        const kvltest::PdfWord from = first(QStringLiteral("from"));
        QCOMPARE(from.page, 2);
        QCOMPARE(first(QStringLiteral("RUN.PLT")).page, 2);
        int labels = 0;
        for (const kvltest::PdfWord& w : words) {
            if (w.page == 2 && w.text != QLatin1String("Page") && w.yMin > from.yMax) {
                bool number = false;
                w.text.toDouble(&number);
                labels += number;
            }
            QVERIFY2(w.page != 1 || w.text != QLatin1String("TIME"), "the plot on page 1");
        }
        QVERIFY2(labels >= 10, qPrintable(QString::number(labels)));
        const kvltest::PdfWord title = first(QStringLiteral("TIME"));
        QCOMPARE(title.page, 2);
        QVERIFY(title.yMin > from.yMax);
        // A page after the plot starts anew: its header only.
        QStringList third;
        for (const kvltest::PdfWord& w : words)
            if (w.page == 3)
                third << w.text;
        QVERIFY2(third.size() >= 2, qPrintable(third.join(' ')));
        QCOMPARE(third.mid(0, 2), (QStringList{"Page", "3"}));
        QVERIFY(!third.contains(QStringLiteral("TIME")));
    }

    // A plot in a window narrower than its frame prints whole on the page:
    // its caption, title and every X tick label, inside the page's width.
    void narrowPlotWindowPrintsOnThePage()
    {
        NewPlot();
        QCOMPARE(Plots().size(), 1);
        TPlotForm* plot = Plots().first();
        plot->resize(160, 340);
        script.clear();
        script.answer(W("narrow.pdf"));
        window->PrintSetup1->trigger();
        script.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            TPrintDlg& d = *window->PrintDlg;
            d.ExAllBtn->click();
            for (int i = 0; i < d.SrcList->count(); ++i)
                d.SrcList->item(i)->setSelected(
                    d.SrcList->item(i)->text().startsWith(QLatin1String("Plot ")));
            d.IncludeBtn->click();
            return QStringLiteral("OK");
        });
        window->Print1->trigger();
        QPageLayout layout;
        {
            QPrinter printer;
            layout = printer.pageLayout();
        }
        const double pageWidth = layout.fullRect(QPageLayout::Point).width();
        QStringList xLabels;
        bool title = false;
        for (const kvltest::PdfWord& w : kvltest::PdfWords(W("narrow.pdf"))) {
            QVERIFY2(w.xMin >= 0 && w.xMax <= pageWidth, qPrintable(w.text));
            if (w.text == QLatin1String("TIME"))
                title = true;
            bool number = false;
            const int v = w.text.toInt(&number);
            if (number && v % 5 == 0 && v <= 50 && !xLabels.contains(w.text))
                xLabels << w.text;
        }
        QVERIFY(title);
        for (const char* label : {"0", "10", "20", "30", "40", "50"})
            QVERIFY2(xLabels.contains(QLatin1String(label)), label);
    }

    // A scripted OK, which presses no button, does the dialogs' work with
    // the values they show: a script makes, changes and saves a plot.
    void scriptedOkMakesChangesAndSavesAPlot()
    {
        script.answer(QStringLiteral("OK"));
        emit window->Plot1->aboutToShow();
        window->NewPlot1->trigger();
        QCOMPARE(Plots().size(), 1);
        TPlotForm* plot = Plots().first();
        QCOMPARE(plot->PlotDef.LineCount, 1);
        QCOMPARE(plot->PlotDef.Lines[0].YLabel, QStringLiteral("TOUT"));
        QCOMPARE(double(plot->PlotDef.AxisMax[0]), 50.0);

        plot->PlotDef.ShowGrid = {1, 1};
        plot->PlotDef.MajorTicks = {7, 7};
        script.clear();
        script.answer(QStringLiteral("OK"));
        window->ModifyPlot1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(plot->PlotDef.ShowGrid[0], uint8_t(0));
        QCOMPARE(plot->PlotDef.MajorTicks[1], 5);

        script.answer(W("scripted.kvp"));
        window->Save1->trigger();
        QVERIFY(QFileInfo(W("scripted.kvp")).size() > 8488);

        // A box the dialog refuses is named in a message, since nobody sees
        // it selected: a maximum that is not above its minimum.
        plot->PlotDef.AxisMin[0] = 5;
        plot->PlotDef.AxisMax[0] = 5;
        plot->PlotDef.AxisFormat[0] = TRealFormat{true, 1};
        script.clear();
        script.answer(QStringLiteral("OK"));
        window->ModifyPlot1->trigger();
        QCOMPARE(script.records().size(), 2);
        QCOMPARE(script.records()[1].text,
                 QStringLiteral("Modify ") + plot->windowTitle() +
                     QStringLiteral(": \"5.0\" in X-Axis Maximum is not accepted."));

        // The messages of Plot Setup follow its line in the log.
        for (int i = 1; i < 50; ++i)
            plot->PlotDef.Lines[size_t(i)] = plot->PlotDef.Lines[0];
        plot->PlotDef.LineCount = 50;
        script.clear();
        script.answer(QStringLiteral("OK"));
        window->OverlayPlot1->trigger();
        QCOMPARE(script.records().size(), 2);
        QCOMPARE(script.records()[0].caption, QStringLiteral("Plot Setup"));
        QCOMPARE(script.records()[1].text,
                 QStringLiteral("The plot is full: it holds 50 lines, the most a plot can hold."));
        QCOMPARE(plot->PlotDef.LineCount, 50);
    }

    // Save As proposes a saved-plot name, never the data file the plot is
    // drawn from (saving over RUN.PLT would destroy the data).
    void saveAsProposesASavedPlotName()
    {
        NewPlot();
        script.clear();
        script.answer(W("as.kvp"));
        window->Saveas1->trigger();
        QCOMPARE(script.records().first().text, W("RUN.KVP"));
        QCOMPARE(Plots().first()->windowTitle(), W("as.kvp"));
        QVERIFY(QFile::exists(W("as.kvp")));
        QCOMPARE(kvltest::ReadFile(W("RUN.PLT")).left(4), QByteArray("TIME"));
        // A saved plot proposes its own name.
        script.clear();
        script.answer(QStringLiteral("Cancel"));
        window->Saveas1->trigger();
        QCOMPARE(script.records().first().text, W("as.kvp"));
    }

    void saveAsProposesARealNameForADeckOpenedUpperCased()
    {
        // A directory with small letters and a "."; the deck opened through
        // its upper-cased name.
        const QString deck = W("kvl.x/w/run.dck");
        QVERIFY(kvltest::WriteFile(deck, "END\r\n"));
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/EXAMPLE.PLT"), W("kvl.x/w/run.plt")));
        window->ReadaFile(UpperCaseStr(deck));
        NewPlot();
        script.clear();
        script.answer(QStringLiteral("Cancel"));
        window->Saveas1->trigger();
        // The proposal lies beside the deck, under the deck's own letters.
        const QString proposal = script.records().first().text;
        QVERIFY2(proposal.startsWith(W("kvl.x/w/run.")), qPrintable(proposal));
        // A saved plot there already is proposed under its own name.
        QVERIFY(kvltest::WriteFile(W("kvl.x/w/run.kvp"), "x"));
        script.clear();
        script.answer(QStringLiteral("Cancel"));
        window->Saveas1->trigger();
        QCOMPARE(script.records().first().text, W("kvl.x/w/run.kvp"));
    }
};

QTEST_MAIN(PlotMenuTest)
#include "plotmenu_qtest.moc"
