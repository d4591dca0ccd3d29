// Plot Setup and the plot window, driven through their real controls with
// modal questions answered by the dialog seam.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"
#include "tests/support/FakeHost.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using kvl::ScriptedDialogs;
using kvl::TPlotForm;
using kvl::TPlotSetup;

namespace {

void ClickItem(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

void Click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class PlotsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;
    std::unique_ptr<TPlotSetup> setup_;

    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Runs Plot Setup for a new plot of the run deck; act fills the dialog
    // before OK is clicked.
    TPlotForm* NewPlot(const std::function<void(TPlotSetup&)>& act = {}, QString deck = {})
    {
        setup_->PlotFile = deck.isEmpty() ? path("RUN.DCK") : deck;
        setup_->Overlay = false;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            if (act)
                act(*setup_);
            Click(setup_->OKBtn);
            return QString();
        });
        setup_->MadePlot = nullptr;
        setup_->Run();
        return setup_->MadePlot;
    }

private slots:
    void initTestCase()
    {
        kvl::setDialogs(&dialogs_);
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/EXAMPLE.PLT"), path("RUN.PLT")));
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/EXAMPLE.O2"), path("RUN.O2")));
        QVERIFY(kvltest::WriteFile(path("RUN.DCK"), "END\r\n"));
        QVERIFY(kvltest::WriteFile(path("KORVAL.OUT"), "listing\r\n"));
        setup_ = std::make_unique<TPlotSetup>(host_);
    }
    void cleanupTestCase() { kvl::setDialogs(nullptr); }
    void init() { dialogs_.clear(); }

    void newPlotProposesScaledAxesAndMakesTheWindow()
    {
        QStringList files, xLabels;
        QString ticks;
        int digits = -1;
        const int before = kvl::PlotCount;
        std::unique_ptr<TPlotForm> plot(NewPlot([&](TPlotSetup& s) {
            for (int i = 0; i < s.PlotFileList->count(); ++i)
                files.append(s.PlotFileList->itemText(i));
            for (int i = 0; i < s.ListBoxX->count(); ++i)
                xLabels.append(s.ListBoxX->item(i)->text());
            ticks = s.TicksVX->text();
            digits = s.XDigits->currentIndex();
            QVERIFY(s.ListBoxY->item(1)->isSelected());
            QVERIFY(!s.LogX->isEnabled());
        }));
        QVERIFY(plot);
        QCOMPARE(files, (QStringList{"RUN.PLT", "RUN.O2"}));
        QCOMPARE(xLabels, (QStringList{"TIME", "TOUT", "QHEAT", "TTANK", "LOSS"}));
        // TIME runs 0 to 48: 0 to 50 in 10 intervals, no decimals.
        QCOMPARE(ticks, QStringLiteral("10"));
        QCOMPARE(digits, 0);
        QCOMPARE(kvl::PlotCount, before + 1);
        QCOMPARE(plot->windowTitle(), QStringLiteral("Plot %1: from RUN.PLT").arg(before + 1));
        QCOMPARE(plot->Tag, 4000);
        const kvl::TPlotDef& p = plot->PlotDef;
        QCOMPARE(p.LineCount, 1);
        QCOMPARE(p.XTitle, QStringLiteral("TIME "));
        QCOMPARE(p.YTitle, QStringLiteral("TOUT "));
        QCOMPARE(double(p.AxisMax[0]), 50.0);
        QCOMPARE(p.MajorTicks[0], 10);
        const kvl::TPlotLine& l = p.Lines[0];
        QCOMPARE(l.YLabel, QStringLiteral("TOUT"));
        QCOMPARE(l.FileRows, 97);
        QCOMPARE(l.PointCount, 97);
        QCOMPARE(l.XValues[1], 0.5);
        QCOMPARE(l.LineStyle, 1);
        // Closing the dialog gives back the file it was shown for.
        QCOMPARE(setup_->PlotFile, path("RUN.DCK"));
    }

    void severalColumnsGetConsecutiveSymbolsAndColours()
    {
        std::unique_ptr<TPlotForm> plot(NewPlot([](TPlotSetup& s) {
            for (int i = 0; i < 2; ++i)
                Click(s.findChild<QToolButton*>(QStringLiteral("SpinSymbolDown")));
            Click(s.findChild<QToolButton*>(QStringLiteral("SpinColorDown")));
            Click(s.findChild<QToolButton*>(QStringLiteral("SpinLineUp")));  // thin to none
            ClickItem(s.ListBoxY, 2);
            ClickItem(s.ListBoxY, 3);
            s.FromRowV->setText(QStringLiteral("5"));
            s.ToRowV->setText(QStringLiteral("3"));
        }));
        QVERIFY(plot);
        const kvl::TPlotDef& p = plot->PlotDef;
        QCOMPARE(p.LineCount, 3);
        for (int k = 0; k < 3; ++k) {
            const kvl::TPlotLine& l = p.Lines[size_t(k)];
            QCOMPARE(l.LineNumber, k + 1);
            QCOMPARE(l.YColumn, k + 1);
            QCOMPARE(l.Symbol, 2 + k);
            QCOMPARE(l.ColorIndex, 1 + k);
            QCOMPARE(l.LineStyle, 0);
            QCOMPARE(l.FirstRow, 5);
            QCOMPARE(l.LastRow, 97);
            QCOMPARE(l.PointCount, 93);
            QCOMPARE(l.XValues[0], 2.0);
        }
    }

    void overlayAddsLinesAndKeepsTheAxes()
    {
        std::unique_ptr<TPlotForm> plot(NewPlot());
        QVERIFY(plot);
        plot->PlotDef.AxisMin[1] = -5;
        plot->PlotDef.AxisMax[1] = 45;
        plot->PlotDef.AxisFormat[1] = kvl::TRealFormat{true, 1};
        setup_->PlotFile = path("RUN.PLT");
        setup_->Overlay = true;
        setup_->OverlayForm = plot.get();
        QString minY;
        bool axisEnabled = true;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            minY = setup_->MinYV->text();
            axisEnabled = setup_->MaxYV->isEnabled() || setup_->TicksVX->isEnabled();
            ClickItem(setup_->ListBoxY, 3);
            Click(setup_->OKBtn);
            return QString();
        });
        setup_->Run();
        QCOMPARE(minY, QStringLiteral("-5.0"));
        QVERIFY(!axisEnabled);
        const kvl::TPlotDef& p = plot->PlotDef;
        QCOMPARE(p.LineCount, 3);
        QCOMPARE(p.Lines[1].LineNumber, 2);
        QCOMPARE(p.Lines[2].LineNumber, 3);
        QCOMPARE(p.Lines[2].YLabel, QStringLiteral("TTANK"));
        QCOMPARE(double(p.AxisMax[1]), 45.0);
        QCOMPARE(p.XTitle, QStringLiteral("TIME "));
        QCOMPARE(setup_->MadePlot.data(), plot.get());
        setup_->Overlay = false;
    }

    // Too many lines for one plot: the message names how many Y columns fit,
    // and says that a plot already holding 50 lines is full.
    void tooManyLinesNamesWhatFits()
    {
        std::unique_ptr<TPlotForm> plot(NewPlot());
        QVERIFY(plot);
        const struct {
            int lines;
            const char* message;
        } cases[] = {
            {47, "A plot holds at most 50 lines; choose at most 3 Y columns."},
            {49, "A plot holds at most 50 lines; choose at most 1 Y column."},
            {50, "The plot is full: it holds 50 lines, the most a plot can hold."},
        };
        for (const auto& c : cases) {
            dialogs_.clear();
            kvl::TPlotDef& p = plot->PlotDef;
            for (int i = p.LineCount; i < c.lines; ++i)
                p.Lines[size_t(i)] = p.Lines[0];
            p.LineCount = c.lines;
            setup_->PlotFile = path("RUN.PLT");
            setup_->Overlay = true;
            setup_->OverlayForm = plot.get();
            bool stayed = false;
            dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
                for (int row = 2; row <= 4; ++row)
                    ClickItem(setup_->ListBoxY, row);  // with TOUT, four columns
                setup_->setResult(0);
                Click(setup_->OKBtn);
                stayed = setup_->result() == 0;
                Click(setup_->CancelBtn);
                return QString();
            });
            setup_->Run();
            QVERIFY(stayed);
            QCOMPARE(dialogs_.records().first().text, QString::fromLatin1(c.message));
            QCOMPARE(plot->PlotDef.LineCount, c.lines);
        }
        setup_->Overlay = false;
    }

    void refusedBoxesKeepTheDialogOpen()
    {
        const struct {
            const char* name;
            const char* box;
            const char* text;
            int beeps;
        } cases[] = {
            {"maximum not above minimum", "MaxXV", "-1", 1},
            {"minimum not a number", "MinYV", "abc", 1},
            {"To Row not a whole number", "ToRowV", "1.5", 0},
            {"no tick intervals", "TicksVX", "0", 1},
            {"more tick intervals than a plot draws", "TicksVY", "1001", 1},
        };
        for (const auto& c : cases) {
            dialogs_.clear();
            const int before = kvl::PlotCount;
            bool stayed = false;
            setup_->PlotFile = path("RUN.DCK");
            dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
                setup_->findChild<QLineEdit*>(QString::fromLatin1(c.box))
                    ->setText(QString::fromLatin1(c.text));
                setup_->setResult(0);
                Click(setup_->OKBtn);
                stayed = setup_->result() == 0;
                Click(setup_->CancelBtn);
                return QString();
            });
            setup_->MadePlot = nullptr;
            QCOMPARE(setup_->Run(), kvl::Cancel);
            QVERIFY2(stayed, c.name);
            QVERIFY2(!setup_->MadePlot, c.name);
            QCOMPARE(dialogs_.beeps(), c.beeps);
            // The number is taken even by an OK that a box refuses.
            QCOMPARE(kvl::PlotCount, before + 1);
        }
    }

    // Choosing another data file rescales the X boxes as well as the Y boxes.
    void otherDataFileRescalesBothAxes()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("other")));
        QByteArray nine = "TIME Y\r\n", hundred = "TIME Y\r\n";
        for (int i = 0; i <= 10; ++i) {
            nine += QByteArray::number(0.9 * i) + " " + QByteArray::number(i) + "\r\n";
            hundred += QByteArray::number(10 * i) + " " + QByteArray::number(i) + "\r\n";
        }
        QVERIFY(kvltest::WriteFile(path("other/A.PLT"), nine));
        QVERIFY(kvltest::WriteFile(path("other/B.O1"), hundred));
        setup_->PlotFile = path("other/A.DCK");
        setup_->Overlay = false;
        QString firstMax, maxX, maxY;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            firstMax = setup_->MaxXV->text();
            setup_->PlotFileList->setCurrentIndex(1);
            emit setup_->PlotFileList->activated(1);
            maxX = setup_->MaxXV->text();
            maxY = setup_->MaxYV->text();
            Click(setup_->OKBtn);
            return QString();
        });
        setup_->MadePlot = nullptr;
        setup_->Run();
        std::unique_ptr<TPlotForm> plot(setup_->MadePlot.data());
        QVERIFY(plot);
        QCOMPARE(firstMax, QStringLiteral("9.0"));
        QCOMPARE(maxX, QStringLiteral("100"));
        QCOMPARE(maxY, QStringLiteral("10"));
        QCOMPARE(double(plot->PlotDef.AxisMax[0]), 100.0);
        QCOMPARE(plot->windowTitle().section(QLatin1Char(' '), 2), QStringLiteral("from B.O1"));
    }

    // A data file without two columns of numbers, or one too large for
    // memory, is named in a message with what it lacks; Plot Setup does not
    // open on made-up numbers (the axis boxes used to show -1e60 in 60
    // digits): not at all when no other file is listed, with empty lists and
    // boxes and OK disabled when another can be chosen.
    void dataFilesWithoutTwoColumnsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("memoryLimit");
        QTest::addColumn<QString>("lack");
        QTest::newRow("one column") << QByteArray("TIME\r\nh\r\n0\r\n1\r\n") << qint64(0)
                                    << "File %1 holds only one column of numbers; a plot needs two.";
        QTest::newRow("empty") << QByteArray() << qint64(0)
                               << "File %1 holds no columns of numbers; a plot needs two.";
        QTest::newRow("too large") << QByteArray("TIME Y\r\n0 1\r\n1 2\r\n2 3\r\n")
                                   << qint64(2 * 2 * 8) << "%1 is too large to be read into memory.";
    }
    void dataFilesWithoutTwoColumnsAreNamed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, memoryLimit);
        QFETCH(QString, lack);
        QTemporaryDir lone;
        QVERIFY(kvltest::WriteFile(lone.filePath("A.PLT"), bytes));
        setup_->MemoryLimit = memoryLimit;
        setup_->PlotFile = lone.filePath("A.DCK");
        setup_->Overlay = false;
        setup_->MadePlot = nullptr;
        QCOMPARE(setup_->Run(), kvl::Cancel);
        QCOMPARE(kvltest::Messages(dialogs_), QStringList({lack.arg(lone.filePath("A.PLT"))}));
        QCOMPARE(dialogs_.records().size(), 1);   // the dialog itself was not shown
        QVERIFY(!setup_->MadePlot);

        // With another file to choose the dialog opens on nothing.
        dialogs_.clear();
        QVERIFY(kvltest::WriteFile(lone.filePath("B.O1"), "TIME Q\r\n0 5\r\n1 7\r\n"));
        QStringList shown;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            TPlotSetup& s = *setup_;
            shown << QString::number(s.ListBoxX->count()) << QString::number(s.ListBoxY->count())
                  << s.MinXV->text() << s.MaxXV->text() << s.MinYV->text() << s.MaxYV->text()
                  << QString::number(s.OKBtn->isEnabled());
            return QStringLiteral("Cancel");
        });
        setup_->Run();
        setup_->MemoryLimit = 0;
        QCOMPARE(shown, QStringList({"0", "0", "", "", "", "", "0"}));
        QCOMPARE(kvltest::Messages(dialogs_).size(), 1);
    }

    // Very large data: the proposed limits are written so that the box
    // holds them whole and OK stores them as proposed (a column reaching
    // 1e300 used to give a maximum of 1.1e254, its fixed-point text cut at
    // 255 characters); a typed text longer than a box can hold is not taken.
    void hugeLimitsKeepTheirSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("up to 1e300") << QByteArray("TIME Y\r\n0 0\r\n1 1e300\r\n");
        QTest::newRow("from -1e308 to 1e308")
            << QByteArray("TIME Y\r\n0 -1e308\r\n1 1e308\r\n");
    }
    void hugeLimitsKeepTheirSize()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir huge;
        QVERIFY(kvltest::WriteFile(huge.filePath("A.PLT"), bytes));
        kvl::TAxisScale proposal;
        QString minText, maxText;
        int maxLength = 0;
        std::unique_ptr<TPlotForm> plot(NewPlot(
            [&](TPlotSetup& s) {
                proposal = s.ScaleMinMax(2);
                minText = s.MinYV->text();
                maxText = s.MaxYV->text();
                maxLength = s.MaxYV->maxLength();
            },
            huge.filePath("A.DCK")));
        QVERIFY(plot);
        QVERIFY2(maxText.size() <= 30, qPrintable(maxText));
        QVERIFY2(minText.size() <= 30, qPrintable(minText));
        QVERIFY(proposal.Maximum >= 1e300L);
        QCOMPARE(double(plot->PlotDef.AxisMax[1]), double(proposal.Maximum));
        QCOMPARE(double(plot->PlotDef.AxisMin[1]), double(proposal.Minimum));
        QCOMPARE(maxLength, 255);
        // An overlay shows the plot's limits, in exponent form.
        setup_->PlotFile = huge.filePath("A.PLT");
        setup_->Overlay = true;
        setup_->OverlayForm = plot.get();
        QString overlaid;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            overlaid = setup_->MaxYV->text();
            return QStringLiteral("Cancel");
        });
        setup_->Run();
        setup_->Overlay = false;
        QVERIFY2(overlaid.size() <= 30 && overlaid.contains(QLatin1Char('E')), qPrintable(overlaid));
    }

    // Items chosen with the keyboard update the axis boxes and OK exactly as
    // clicks do: what the keys leave equals what a click on the same
    // selection gives. Down and Space used to leave OK and the Y boxes as
    // they were.
    void keyboardSelectionUpdatesTheBoxes_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("selected");
        QTest::newRow("Y: Down, Space") << "Y" << "Down Space" << "1 2";
        QTest::newRow("Y: Space") << "Y" << "Space" << "";
        QTest::newRow("Y: Down, Down, Space, Up, Space") << "Y" << "Down Down Space Up Space"
                                                         << "1 2 3";
        QTest::newRow("Y: Shift+Down") << "Y" << "Shift+Down" << "1";
        QTest::newRow("Y: Ctrl+A") << "Y" << "Ctrl+A" << "0 1 2 3 4";
        QTest::newRow("X: Down, Down") << "X" << "Down Down" << "2";
    }
    void keyboardSelectionUpdatesTheBoxes()
    {
        QFETCH(QString, list);
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        QStringList afterKeys, afterClick;
        QString chosen;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            TPlotSetup& s = *setup_;
            s.show();
            s.activateWindow();
            if (!QTest::qWaitForWindowActive(&s))
                return QStringLiteral("Cancel");
            QListWidget* box = list == "Y" ? s.ListBoxY : s.ListBoxX;
            box->setFocus();
            const auto state = [&] {
                return QStringList{s.MinXV->text(), s.MaxXV->text(), s.TicksVX->text(),
                                   s.MinYV->text(), s.MaxYV->text(), s.TicksVY->text(),
                                   QString::number(s.OKBtn->isEnabled())};
            };
            const QStringList before = state();
            for (const QString& key : keys.split(' ')) {
                const QKeySequence k(key);
                QTest::keyClick(box, k[0].key(), k[0].keyboardModifiers());
            }
            afterKeys = state();
            QStringList rows;
            for (int i = 0; i < box->count(); ++i)
                if (box->item(i)->isSelected())
                    rows << QString::number(i);
            chosen = rows.join(' ');
            if (list == "Y")
                s.ListBoxYClick();
            else
                s.ListBoxXClick();
            afterClick = state();
            if (afterClick == before && chosen != (list == "Y" ? "1" : "0"))
                afterClick << "the selection changed but the boxes did not";
            s.hide();
            return QStringLiteral("Cancel");
        });
        setup_->PlotFile = path("RUN.DCK");
        setup_->Overlay = false;
        setup_->Run();
        QCOMPARE(chosen, selected);
        QCOMPARE(afterKeys, afterClick);
    }

    // Fields that are not finite numbers count as 0 and the first is named
    // once; the axes are scaled from the numbers, so OK takes them as shown.
    // A FIFO among the data files is not listed, and nothing waits on it.
    void dataFieldsThatAreNotNumbers()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("odd")));
        QVERIFY(kvltest::WriteFile(path("odd/A.PLT"),
                                   "TIME Y\r\n0 1\r\n1 inf\r\n2 nan\r\n3 1e500\r\n4 4\r\n"));
        QCOMPARE(mkfifo(QFile::encodeName(path("odd/B.PLT")).constData(), 0600), 0);
        setup_->PlotFile = path("odd/A.DCK");
        setup_->Overlay = false;
        QStringList files;
        QString maxY;
        dialogs_.answer(QStringLiteral("OK"));   // the message, as the file is read
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            for (int i = 0; i < setup_->PlotFileList->count(); ++i)
                files.append(setup_->PlotFileList->itemText(i));
            maxY = setup_->MaxYV->text();
            Click(setup_->OKBtn);
            return QString();
        });
        setup_->MadePlot = nullptr;
        setup_->Run();
        std::unique_ptr<TPlotForm> plot(setup_->MadePlot.data());
        QVERIFY(plot);
        QCOMPARE(files, QStringList({"A.PLT"}));
        QStringList messages;
        for (const auto& r : dialogs_.records())
            if (r.kind == QLatin1String("message"))
                messages.append(r.text);
        QCOMPARE(messages, QStringList({"The value \"inf\" in row 2, column 2 of file "
                                        + path("odd/A.PLT") + " is not a number; it counts as 0."}));
        QCOMPARE(maxY, QStringLiteral("4.0"));
        QCOMPARE(plot->PlotDef.Lines[0].YValues, (std::vector<double>{1, 0, 0, 0, 4}));
        QCOMPARE(double(plot->PlotDef.AxisMax[1]), 4.0);
    }

    void frameMovesAndResizesWithTheMouse()
    {
        TPlotForm form(host_);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* s = form.Surface();
        // The plot area is painted white on the grey client area.
        const QImage picture = s->grab().toImage();
        QCOMPARE(picture.pixelColor(250, 120), QColor(Qt::white));
        QVERIFY(picture.pixelColor(20, 300) != QColor(Qt::white));
        // A press inside the frame moves it.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(200, 100));
        QVERIFY(form.Moving);
        QTest::mouseMove(s, QPoint(230, 110));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(230, 110));
        QVERIFY(!form.Moving);
        QCOMPARE(form.Frame.Left, 130);
        QCOMPARE(form.Frame.Top, 30);
        QCOMPARE(form.Frame.Right, 430);
        QCOMPARE(form.Frame.Bottom, 235);
        // The size square around the bottom-right corner resizes, even from
        // inside the frame; the new corner is taken as it is.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(425, 230));
        QVERIFY(form.Sizing);
        QTest::mouseMove(s, QPoint(300, 200));
        QTest::mouseMove(s, QPoint(60, 10));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(form.Frame.Left, 130);
        QCOMPARE(form.Frame.Right, 60);
        QCOMPARE(form.Frame.Bottom, 10);
        // A press outside frame and square does nothing.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(480, 300));
        QVERIFY(!form.Moving && !form.Sizing);
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(480, 300));
    }

    // Data beyond the axis limits are clipped and do not stretch the scroll
    // range: an axis 0 to 1 with data to 9 once gave 2850 pixels of canvas.
    void scrollRangeFollowsOnlyWhatIsDrawn()
    {
        TPlotForm form(host_);
        kvl::TPlotDef& p = form.PlotDef;
        p.LineCount = 1;
        p.AxisMin = {0, 0};
        p.AxisMax = {1, 1};
        kvl::TPlotLine& l = p.Lines[0];
        l.LineStyle = 1;
        l.Symbol = 1;
        l.PointCount = 10;
        for (int i = 0; i < 10; ++i) {
            l.XValues.push_back(i);
            l.YValues.push_back(-i);
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.DisplayPlot();
        QVERIFY(form.Extents.Right < 450);
        QVERIFY(form.Extents.Bottom < 300);
        QTRY_VERIFY(form.Surface()->minimumWidth() > 0);
        QVERIFY(form.Surface()->minimumWidth() < 500);
        QVERIFY(form.Surface()->minimumHeight() < 350);
    }

    void doubleClickOpensModifyPlotAndLeavesTheFrame()
    {
        TPlotForm form(host_);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setWindowTitle(QStringLiteral("Plot 9: from RUN.PLT"));
        dialogs_.answer(QStringLiteral("Cancel"));
        QTest::mouseDClick(form.Surface(), Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(dialogs_.records().size(), 1);
        QCOMPARE(dialogs_.records()[0].kind, QStringLiteral("modal"));
        QCOMPARE(dialogs_.records()[0].caption, QStringLiteral("Modify Plot 9: from RUN.PLT"));
        QVERIFY(!form.Moving && !form.SkipNextPress);
        QCOMPARE(form.Frame.Left, 100);
        QCOMPARE(form.Frame.Bottom, 225);
    }

    void saveAndReopen()
    {
        std::unique_ptr<TPlotForm> plot(NewPlot());
        QVERIFY(plot);
        const QString file = path("A.KVP");
        QVERIFY(plot->Save(file));
        QCOMPARE(plot->FileName(), file);
        QCOMPARE(QFileInfo(file).size(), qint64(8488 + 156 + 16 * 97));
        TPlotForm reopened(host_);
        QVERIFY(reopened.Open(file));
        QCOMPARE(reopened.windowTitle(), plot->windowTitle());
        QCOMPARE(reopened.FileName(), file);
        QCOMPARE(reopened.PlotDef.Lines[0].YValues, plot->PlotDef.Lines[0].YValues);
        QVERIFY(reopened.Save(path("B.KVP")));
        QCOMPARE(kvltest::ReadFile(path("B.KVP")), kvltest::ReadFile(file));

        // Saved under another spelling of a name that is there: a new file
        // of exactly that name, the other one untouched.
        const QByteArray first = kvltest::ReadFile(file);
        plot->PlotDef.XTitle = QStringLiteral("other");
        QVERIFY(plot->Save(path("a.kvp")));
        QCOMPARE(kvltest::ReadFile(file), first);
        QVERIFY(kvltest::ReadFile(path("a.kvp")) != first);
        TPlotForm small(host_);
        QVERIFY(small.Open(path("a.kvp")));
        QCOMPARE(small.PlotDef.XTitle, QStringLiteral("other"));
        QVERIFY(plot->Save(file));

        // A damaged file is refused with a message and leaves the window new.
        QFile::resize(path("B.KVP"), 9000);
        TPlotForm bad(host_);
        QVERIFY(!bad.Open(path("B.KVP")));
        QVERIFY(bad.FileName().isEmpty());
        QCOMPARE(bad.windowTitle(), QStringLiteral("PlotForm"));
        QCOMPARE(dialogs_.records().last().text,
                 path("B.KVP") + QStringLiteral(" is not a saved plot, or it is damaged."));
        // A save that cannot be written is reported and keeps the old name.
        QVERIFY(!plot->Save(path("NODIR/C.KVP")));
        QCOMPARE(plot->FileName(), file);
        // A title the file cannot hold is refused, never replaced.
        plot->PlotDef.YTitle = QStringLiteral("T \u2103");
        QVERIFY(!plot->Save(path("C.KVP")));
        QVERIFY(!QFileInfo::exists(path("C.KVP")));
    }

    // A saved plot whose counts would make the drawing run away is refused
    // on opening with the invalid-plot message; no window is left half made.
    void hostileSavedPlotIsRefused()
    {
        std::unique_ptr<TPlotForm> plot(NewPlot());
        QVERIFY(plot);
        const QString file = path("HOSTILE.KVP");
        QVERIFY(plot->Save(file));
        const struct {
            const char* name;
            int offset;
            QByteArray bytes;
        } cases[] = {
            {"minor ticks 2147483647", 628, QByteArray("\xff\xff\xff\x7f", 4)},
            {"major ticks 0", 640, QByteArray(4, '\0')},
            {"last row beyond the rows", 8488 + 4, QByteArray("\x05\0\0\0", 4)},
        };
        const QByteArray good = kvltest::ReadFile(file);
        for (const auto& c : cases) {
            dialogs_.clear();
            QByteArray bytes = good;
            bytes.replace(c.offset, 4, c.bytes);
            QVERIFY(kvltest::WriteFile(file, bytes));
            TPlotForm opened(host_);
            QVERIFY2(!opened.Open(file), c.name);
            QCOMPARE(opened.windowTitle(), QStringLiteral("PlotForm"));
            QCOMPARE(dialogs_.records().size(), 1);
            QCOMPARE(dialogs_.records().last().text,
                     file + QStringLiteral(" is not a saved plot, or it is damaged."));
        }
    }

    void closeQuestion()
    {
        const QString question = QStringLiteral(" has been changed.  Save it?");
        TPlotForm* unnamed = NewPlot();
        QVERIFY(unnamed);
        QPointer<TPlotForm> guard(unnamed);
        // Cancel keeps it open.
        dialogs_.answer(QStringLiteral("Cancel"));
        QVERIFY(!unnamed->close());
        QCOMPARE(dialogs_.records().last().text, QStringLiteral("This plot") + question);
        QCOMPARE(dialogs_.records().last().buttons, QStringLiteral("Yes,No,Cancel"));
        dialogs_.answer(QStringLiteral("No"));
        QVERIFY(unnamed->close());
        QTRY_VERIFY(!guard);

        // Yes on an unnamed plot goes through the main window's Save As for
        // this plot; a Save As that saves nothing keeps the plot open.
        QTemporaryDir programDir;
        QVERIFY(kvltest::FreshProgramDir(programDir.path()));
        auto window = kvltest::MakeMainWindow(programDir.path(), false);
        QVERIFY(window);
        setup_ = std::make_unique<TPlotSetup>(*window);
        TPlotForm* hosted = NewPlot();
        setup_ = std::make_unique<TPlotSetup>(host_);
        QVERIFY(hosted);
        QPointer<TPlotForm> hostedGuard(hosted);
        dialogs_.clear();
        dialogs_.answer(QStringLiteral("Yes"));
        dialogs_.answer(QStringLiteral("Cancel"));
        QVERIFY(!hosted->close());
        QCOMPARE(dialogs_.records().size(), 2);
        QCOMPARE(dialogs_.records().last().kind, QStringLiteral("save"));
        dialogs_.answer(QStringLiteral("Yes"));
        dialogs_.answer(path("D.KVP"));
        QVERIFY(hosted->close());
        QTRY_VERIFY(!hostedGuard);
        QVERIFY(QFileInfo::exists(path("D.KVP")));
        window.reset();

        // A named plot is asked about by name, also when nothing changed,
        // and Yes saves it again; No closes without saving.
        auto* named = new TPlotForm(host_);
        QVERIFY(named->Open(path("D.KVP")));
        named->PlotDef.XTitle = QStringLiteral("changed");
        dialogs_.answer(QStringLiteral("Yes"));
        QVERIFY(named->close());
        QCOMPARE(dialogs_.records().last().text, path("D.KVP") + question);
        TPlotForm check(host_);
        QVERIFY(check.Open(path("D.KVP")));
        QCOMPARE(check.PlotDef.XTitle, QStringLiteral("changed"));
        auto* again = new TPlotForm(host_);
        QVERIFY(again->Open(path("D.KVP")));
        again->PlotDef.XTitle = QStringLiteral("lost");
        dialogs_.answer(QStringLiteral("No"));
        QVERIFY(again->close());
        QVERIFY(check.Open(path("D.KVP")));
        QCOMPARE(check.PlotDef.XTitle, QStringLiteral("changed"));
    }
};

QTEST_MAIN(PlotsTest)
#include "plots_qtest.moc"
