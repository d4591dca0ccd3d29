// Parametric tables through the main window: New Table, saving and
// reopening, and Run Table with a stand-in runner that records its runs.

#include "forms/FormControls.h"
#include "forms/Formik.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/Compilin.h"
#include "shell/EditorU.h"
#include "shell/PrintDlg.h"
#include "shell/logic/Globals.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/DeckConst.h"
#include "shell/tables/logic/TableData.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PdfText.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

using namespace kvl;

class TableMenuTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // New Table for the active deck with constants A and B and two runs.
    void NewTable()
    {
        script.answerWith([](const ScriptedDialogs::Record&, QDialog* dialog) {
            auto* dlg = qobject_cast<TNewTableDlg*>(dialog);
            for (const char* name : {"A ", "B "}) {
                dlg->SrcList->findItems(QLatin1String(name), Qt::MatchExactly)
                    .first()
                    ->setSelected(true);
                dlg->IncludeBtn->click();
            }
            dlg->Runs->setText(QStringLiteral("2"));
            dlg->OKBtn->click();
            return QString();
        });
        window->NewTable1->trigger();
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/house.dck"), W("house.dck")));
        QVERIFY(OpenWindow());
        window->ReadaFile(W("house.dck"));
    }

    // Changing the runs of a table is refused while an input form holds an
    // input error (here a reading that failed, its Source view kept): no
    // column changes then; with the form closed the runs change.
    void insertRunsIsRefusedWhileAFormHoldsAnInputError()
    {
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        QPointer<TTableForm> table(kvltest::TableOf(*window));
        const int runs = table->Runs();
        QVERIFY(kvltest::WriteFile(W("bad.kvd"), "*FORMIK\r\nA = 1.5\r\n*|]\r\n"));
        // Opened for editing beside the table, as File > Open does: the
        // Source view keeps the window of a form that could not be read.
        script.clear();
        QPointer<TFORMIKForm> form = new TFORMIKForm(*window);
        window->AddChild(form);
        QVERIFY(!form->ReadDeck(W("bad.kvd")));
        form->SetFileName(W("bad.kvd"));
        form->ShowSourceTabs(true);
        QVERIFY(form->ReadFailed);
        const auto insertTenRuns = [&] {
            window->ActivateChild(table);
            script.answer(QStringLiteral("OK"));   // 10 runs at the top
            window->InsertDeleteRuns1->trigger();
        };

        insertTenRuns();
        QCOMPARE(script.records().last().text, QStringLiteral("Error #100"));
        QCOMPARE(table->Runs(), runs);

        form->close();
        QTRY_VERIFY(!form);
        insertTenRuns();
        QCOMPARE(table->Runs(), runs + 10);
    }

    void newTableSaveReopenAndRun()
    {
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        QCOMPARE(kvltest::TableOf(*window)->Runs(), 2);
        QVERIFY(window->Table1->isEnabled());
        window->MdiArea()->setActiveSubWindow(kvltest::TableOf(*window));
        QVERIFY(window->RunTable1->isEnabled());
        QVERIFY(window->AlterTable1->isEnabled());
        kvltest::TableOf(*window)->SetEditText(1, 1, QStringLiteral("10"));
        kvltest::TableOf(*window)->SetEditText(1, 2, QStringLiteral("20"));
        kvltest::TableOf(*window)->SetEditText(2, 1, QStringLiteral("5"));
        kvltest::TableOf(*window)->SetEditText(2, 2, QStringLiteral("6"));

        // Save writes the table beside the deck.
        const QString tableFile = kvltest::TableOf(*window)->TableFile;
        window->Save1->trigger();
        QVERIFY(QFileInfo(tableFile).size() > 0);

        // Run Table: one run of the runner per row, each with "/N", and the
        // run decks gone afterwards.
        const QString log = W("runs.log");
        QVERIFY(kvltest::WriteFile(W("engine/KORVAL.exe"),
                                   "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> '"
                                       + log.toLatin1() + "'\n",
                                   true));
        DirectorySettings.Directories[0] = W("engine");
        script.clear();
        window->RunTable1->trigger();
        const QStringList runs = QString::fromLatin1(kvltest::ReadFile(log))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(runs.size(), 2);
        for (const QString& run : runs) {
            QVERIFY(run.endsWith(QStringLiteral("|/N")));
            QVERIFY(!QFile::exists(run.section(QLatin1Char('|'), 0, 0)));
        }
        QVERIFY(runs.at(0) != runs.at(1));

        // Opening the table file again shows it in the table window.
        delete kvltest::TableOf(*window);
        window->ReadaFile(tableFile);
        QVERIFY(kvltest::TableOf(*window));
        QCOMPARE(kvltest::TableOf(*window)->Runs(), 2);
        QCOMPARE(kvltest::TableOf(*window)->GetS(1, 2).toDouble(), 20.0);
    }

    // A table file of 2 parameters and 3 runs for the given deck, with its
    // client area stored as width x height.
    QString WriteTable(const QString& name, const QString& deck, int width, int height)
    {
        TTableFile t;
        t.DeckFile = deck;
        t.ColCount = 3;
        t.RowCount = 4;
        t.Right = int16_t(width);
        t.Bottom = int16_t(height);
        for (int c = 1; c <= 2; ++c) {
            t.Columns.push_back(NewTableColumn(c, c == 1 ? "A " : "B ", 3));
            t.Columns.back().Values = {0, 1.0L * c, 2.0L * c, 3.0L * c};
        }
        for (int r = 0; r < 4; ++r)
            t.RunFiles.append(QString());
        const QString file = W(name);
        return kvltest::WriteFile(file, EncodeTableFile(t)) ? file : QString();
    }
    // A runner that records each run deck it is given, one line each.
    void RecordingRunner()
    {
        QVERIFY(kvltest::WriteFile(W("engine/KORVAL.exe"),
                                   "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> '"
                                       + W("runs.log").toLatin1() + "'\n",
                                   true));
        DirectorySettings.Directories[0] = W("engine");
    }
    QStringList TmpFiles() const
    {
        return QDir(work.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.TMP")},
                                           QDir::Files);
    }

    // Run Table never writes over the table's deck nor a file it did not
    // write: the series is refused with a message naming the file.
    void runTableNeverWritesOverOthersFiles_data()
    {
        QTest::addColumn<QString>("deck");
        QTest::addColumn<QString>("foreign");
        QTest::addColumn<QString>("message");
        QTest::newRow("deck named like run deck 1")
            << "MODEL.TMP" << "" << "The run decks of this table would be written over its deck ";
        QTest::newRow("a file of the user's") << "house.dck" << "house1.TMP" << "The run deck ";
    }
    void runTableNeverWritesOverOthersFiles()
    {
        QFETCH(QString, deck);
        QFETCH(QString, foreign);
        QFETCH(QString, message);
        const QByteArray deckText = kvltest::ReadFile(W("house.dck"));
        if (deck != "house.dck")
            QVERIFY(kvltest::WriteFile(W(deck), deckText));
        if (!foreign.isEmpty())
            QVERIFY(kvltest::WriteFile(W(foreign), "the user's own"));
        window->ReadaFile(WriteTable("model.tbl", W(deck), 228, 94));
        QVERIFY(kvltest::TableOf(*window));
        RecordingRunner();
        script.clear();
        window->RunTable1->trigger();
        QVERIFY(!QFile::exists(W("runs.log")));
        QCOMPARE(script.records().size(), 1);
        QVERIFY2(script.records().first().text.startsWith(message),
                 qPrintable(script.records().first().text));
        QCOMPARE(kvltest::ReadFile(W(deck)), deckText);
        if (!foreign.isEmpty()) {
            QVERIFY(script.records().first().text.contains(W(foreign)));
            QCOMPARE(kvltest::ReadFile(W(foreign)), QByteArray("the user's own"));
        }
        QCOMPARE(TmpFiles().size(), 1);   // the deck or the user's file, no run deck
    }

    // A series that cannot go on leaves the shell as it was before it, less
    // its run decks, and reports only then.
    void seriesThatCannotGoOnTidiesUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("runner does not start") << "runner";
        QTest::newRow("directory chooser cancelled") << "chooser";
    }
    void seriesThatCannotGoOnTidiesUp()
    {
        QFETCH(QString, how);
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 2; ++c)
                kvltest::TableOf(*window)->SetEditText(c, r, QString::number(r * c));
        if (how == "runner") {
            // there, but not a program
            QVERIFY(kvltest::WriteFile(W("engine/KORVAL.exe"), "not a program", false));
            DirectorySettings.Directories[0] = W("engine");
        } else {
            DirectorySettings.Directories[0] = W("no-engine");
        }
        const QString before = QDir::currentPath();
        script.clear();
        bool tidyAtReport = false;
        if (how == "runner") {
            script.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
                tidyAtReport = TmpFiles().isEmpty() && !window->StatusWindow()->isVisible()
                               && QDir::currentPath() == before;
                return QStringLiteral("OK");
            });
        } else {
            script.answer(QString());   // the directory chooser: cancelled
        }
        window->RunTable1->trigger();
        QVERIFY(TmpFiles().isEmpty());
        QVERIFY(!window->StatusWindow()->isVisible());
        QCOMPARE(QDir::currentPath(), before);
        if (how == "runner") {
            QCOMPARE(script.records().size(), 1);
            QVERIFY(script.records().first().text.contains("KORVAL.exe"));
            QVERIFY(tidyAtReport);
        } else {
            QCOMPARE(script.records().size(), 1);
            QCOMPARE(script.records().first().kind, QStringLiteral("directory"));
        }
        // the next series runs
        RecordingRunner();
        window->RunTable1->trigger();
        QCOMPARE(QString::fromLatin1(kvltest::ReadFile(W("runs.log"))).count('\n'), 2);
    }

    // The status window counts the runs while their decks are written,
    // before any run starts: here the runner is missing, and when its
    // directory is asked for every deck has been counted.
    void statusCountsWhileDecksAreWritten()
    {
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 2; ++c)
                kvltest::TableOf(*window)->SetEditText(c, r, QString::number(r * c));
        DirectorySettings.Directories[0] = W("no-engine");
        // every look at the clock a second later: every count repaints
        uint32_t now = 0;
        setTickSource([&now] { return now += 1000; });
        const int repaints = window->StatusWindow()->Repaints;
        QString shown;
        bool visible = false;
        script.clear();
        script.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            shown = window->StatusWindow()->Label1->text() + window->StatusWindow()->LineL->text();
            visible = window->StatusWindow()->isVisible();
            return QString();   // cancelled
        });
        window->RunTable1->trigger();
        setTickSource({});
        QCOMPARE(script.records().first().kind, QStringLiteral("directory"));
        QVERIFY(visible);
        QCOMPARE(shown, QStringLiteral("KORVAL Run 2"));
        QCOMPARE(window->StatusWindow()->Repaints - repaints, 2);
        QVERIFY(!window->StatusWindow()->isVisible());
        QVERIFY(TmpFiles().isEmpty());
    }

    // A changed deck window is offered for saving before the series: Cancel
    // runs nothing, No runs the deck as it is on disk, Yes saves it first.
    void runTableAsksToSaveTheChangedDeck_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel") << "Cancel" << 0 << false;
        QTest::newRow("no") << "No" << 2 << false;
        QTest::newRow("yes") << "Yes" << 2 << true;
    }
    void runTableAsksToSaveTheChangedDeck()
    {
        QFETCH(QString, answer);
        QFETCH(int, runs);
        QFETCH(bool, saved);
        TEditForm* deck = kvltest::ChildrenOf<TEditForm>(*window).value(0);
        QVERIFY(deck);
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 2; ++c)
                kvltest::TableOf(*window)->SetEditText(c, r, QString::number(r * c));
        const QByteArray onDisk = kvltest::ReadFile(W("house.dck"));
        deck->Editor->appendPlainText(QStringLiteral("* changed"));
        RecordingRunner();
        script.clear();
        script.answer(answer);
        window->RunTable1->trigger();
        QVERIFY(!script.records().isEmpty());
        QCOMPARE(script.records().first().text, "Do you wish to save file " + W("house.dck")
                                                    + " before running the table?");
        QCOMPARE(script.records().first().buttons, QStringLiteral("Yes,No,Cancel"));
        QCOMPARE(QString::fromLatin1(kvltest::ReadFile(W("runs.log"))).count('\n'), runs);
        QCOMPARE(kvltest::ReadFile(W("house.dck")).contains("* changed"), saved);
        if (!saved)
            QCOMPARE(kvltest::ReadFile(W("house.dck")), onDisk);
        QCOMPARE(deck->IsModified(), !saved);
        QVERIFY(TmpFiles().isEmpty());
    }

    // Every edit through the menus marks the table changed, so that leaving
    // the program asks to save it.
    void editsAreOfferedForSavingOnExit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("cut") << "cut";
        QTest::newRow("paste") << "paste";
        QTest::newRow("alter values") << "alter";
        QTest::newRow("insert runs") << "runs";
        QTest::newRow("insert vars") << "vars";
    }
    void editsAreOfferedForSavingOnExit()
    {
        QFETCH(QString, edit);
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        kvltest::TableOf(*window)->SetEditText(1, 1, QStringLiteral("7"));
        window->MdiArea()->setActiveSubWindow(kvltest::TableOf(*window));
        window->Save1->trigger();
        QVERIFY(!kvltest::TableOf(*window)->IsModified());
        const QString tableFile = kvltest::TableOf(*window)->TableFile;
        const QByteArray saved = kvltest::ReadFile(tableFile);
        QAbstractItemModel* m = kvltest::TableOf(*window)->Grid->model();
        kvltest::TableOf(*window)->Grid->setCurrentIndex(m->index(0, 0));
        kvltest::TableOf(*window)->Grid->selectionModel()->select(m->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect);
        script.clear();
        if (edit == "cut") {
            window->Cut1->trigger();
        } else if (edit == "paste") {
            QApplication::clipboard()->setText(QStringLiteral("8"));
            window->Paste1->trigger();
        } else if (edit == "alter") {
            script.answerWith([](const ScriptedDialogs::Record&, QDialog* dialog) {
                auto* dlg = qobject_cast<TAlterValuesDlg*>(dialog);
                dlg->FirstValue->setText(QStringLiteral("1"));
                dlg->IncorLast->setText(QStringLiteral("1"));
                return QStringLiteral("OK");
            });
            window->AlterTable1->trigger();
        } else if (edit == "runs") {
            script.answer(QStringLiteral("OK"));   // 10 runs at the top
            window->InsertDeleteRuns1->trigger();
        } else {
            ReadDeckConstants(W("house.dck"));
            script.answerWith([](const ScriptedDialogs::Record&, QDialog* dialog) {
                auto* dlg = qobject_cast<TNewTableDlg*>(dialog);
                dlg->DstList->item(0)->setSelected(true);
                dlg->ExcludeBtn->click();
                return QStringLiteral("OK");
            });
            window->InsertDeleteVars1->trigger();
        }
        QVERIFY(kvltest::TableOf(*window)->IsModified());
        script.answer(QStringLiteral("Yes"));
        window->Exit1->trigger();
        QCOMPARE(script.records().last().text,
                 tableFile + QStringLiteral(" has been changed.  Save it?"));
        QVERIFY(kvltest::ReadFile(tableFile) != saved);
        window.reset();
    }

    // New Table while a changed table is open asks that table first.
    void newTableAsksTheOpenTableFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Yes saves") << "Yes";
        QTest::newRow("No discards") << "No";
        QTest::newRow("Cancel keeps it") << "Cancel";
    }
    void newTableAsksTheOpenTableFirst()
    {
        QFETCH(QString, answer);
        NewTable();
        QPointer<TTableForm> old = kvltest::TableOf(*window);
        old->SetEditText(1, 1, QStringLiteral("42"));
        const QString tableFile = old->TableFile;
        QVERIFY(!QFile::exists(tableFile));
        window->MdiArea()->setActiveSubWindow(window->Children().first());
        script.clear();
        script.answerWith([](const ScriptedDialogs::Record&, QDialog* dialog) {
            auto* dlg = qobject_cast<TNewTableDlg*>(dialog);
            dlg->IncAllBtn->click();
            dlg->OKBtn->click();
            return QString();
        });
        script.answer(answer);
        window->NewTable1->trigger();
        QCOMPARE(script.records().size(), 2);   // the dialog, and within it the question
        QCOMPARE(script.records().first().text,
                 tableFile + QStringLiteral(" has been changed.  Save it?"));
        if (answer == "Cancel") {
            QVERIFY(old && kvltest::TableOf(*window) == old);
            QCOMPARE(old->GetS(1, 1), QStringLiteral("42.00"));
            QVERIFY(old->IsModified());
        } else {
            QTRY_VERIFY(!old);
            QVERIFY(kvltest::TableOf(*window));
            QCOMPARE(kvltest::TableOf(*window)->ColCount(), 4);
        }
        QCOMPARE(QFile::exists(tableFile), answer == "Yes");
    }

    // A table window shows the area stored with it, or for a new table the
    // area its cells need, in whole cells; saving keeps that area.
    void tableWindowsShowTheirCells()
    {
        const QString file = WriteTable("stored.tbl", W("house.dck"), 228, 94);
        window->ReadaFile(file);
        QVERIFY(kvltest::TableOf(*window));
        QTRY_COMPARE(kvltest::TableOf(*window)->widget()->size(), QSize(228, 94));
        window->MdiArea()->setActiveSubWindow(kvltest::TableOf(*window));
        window->Save1->trigger();
        TTableFile back;
        QVERIFY(DecodeTableFile(kvltest::ReadFile(file), back));
        QCOMPARE(QSize(back.Right - back.Left, back.Bottom - back.Top), QSize(228, 94));

        // a new table of two runs: the run column and two cells wide, the
        // header and both runs high
        window->MdiArea()->setActiveSubWindow(window->Children().first());
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        QTRY_COMPARE(kvltest::TableOf(*window)->widget()->size(), QSize(46 + 2 * 91, 31 + 2 * 21));
    }

    // File > Print offers the table window.
    void printDialogOffersTheTable()
    {
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        window->MdiArea()->setActiveSubWindow(kvltest::TableOf(*window));
        window->PrintDlg->FormActivate();
        QCOMPARE(window->PrintDlg->DstList->count(), 1);
        QCOMPARE(window->PrintDlg->DstList->item(0)->text(), QStringLiteral("house.TBL"));
    }

    // A table printed to a PDF file: every value once, the columns in blocks
    // one below the other, each block's runs in order.
    void printedTableHoldsEveryValueInBlocks()
    {
        TTableFile t;
        t.DeckFile = W("house.dck");
        t.ColCount = 13;
        t.RowCount = 4;
        for (int c = 1; c <= 12; ++c) {
            // long names, so that a page width holds only a few columns
            t.Columns.push_back(NewTableColumn(
                c, QStringLiteral("PARAMETER_NUMBER_%1").arg(c, 2, 10, QLatin1Char('0')), 3));
            for (int r = 1; r <= 3; ++r)
                t.Columns.back().Values[r] = 1000.0L * c + r;   // shows as c, then 00r
        }
        for (int r = 0; r < 4; ++r)
            t.RunFiles.append(QString());
        QVERIFY(kvltest::WriteFile(W("print.tbl"), EncodeTableFile(t)));
        window->ReadaFile(W("print.tbl"));
        QVERIFY(kvltest::TableOf(*window));
        window->MdiArea()->setActiveSubWindow(kvltest::TableOf(*window));
        script.answer(W("table.pdf"));
        window->Print1->trigger();

        // the values' words by printed line: (page, top) -> the values
        QMap<QPair<int, int>, QList<QPair<double, int>>> lines;
        QMap<int, int> seen;
        for (const kvltest::PdfWord& w : kvltest::PdfWords(W("table.pdf"))) {
            bool ok = false;
            const int v = w.text.toInt(&ok);
            if (!ok || v < 1001 || v > 12003)
                continue;
            ++seen[v];
            lines[{w.page, int(std::lround(w.yMin))}].append({w.xMin, v});
        }
        QCOMPARE(seen.size(), 36);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QCOMPARE(it.value(), 1);
        // runs 1, 2, 3 of one block of columns, then the next block
        int next = 1;
        int blocks = 0;
        QList<int> runs;
        QList<int> block;
        for (auto line : std::as_const(lines)) {
            std::sort(line.begin(), line.end());
            QList<int> columns;
            for (const auto& [x, v] : line)
                columns.append(v / 1000);
            const int run = line.first().second % 1000;
            for (const auto& [x, v] : line)
                QCOMPARE(v % 1000, run);
            if (run == 1) {
                QCOMPARE(columns.first(), next);
                for (int i = 1; i < columns.size(); ++i)
                    QCOMPARE(columns[i], columns[i - 1] + 1);
                block = columns;
                next = columns.last() + 1;
                ++blocks;
            } else {
                QCOMPARE(columns, block);
                QCOMPARE(run, runs.last() + 1);
            }
            runs.append(run);
        }
        QCOMPARE(next, 13);
        QVERIFY(blocks > 1);
    }

    // A new table never replaces a table file it did not read or write
    // without the overwrite question, whichever spelling the file has; once
    // it has written the file, saving again asks nothing.
    void newTableAsksBeforeReplacingAFileBesideTheDeck_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Save, No keeps the file") << "house.TBL" << "save" << "No";
        QTest::newRow("Save, Yes replaces it") << "house.TBL" << "save" << "Yes";
        QTest::newRow("other letters, Save, No") << "HOUSE.tbl" << "save" << "No";
        QTest::newRow("close question, No keeps the file") << "house.TBL" << "close" << "No";
    }
    void newTableAsksBeforeReplacingAFileBesideTheDeck()
    {
        QFETCH(QString, existing);
        QFETCH(QString, how);
        QFETCH(QString, answer);
        const QByteArray old = "a table of the user's own";
        QVERIFY(kvltest::WriteFile(W(existing), old));
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        QCOMPARE(kvltest::TableOf(*window)->TableFile, W(existing));
        window->MdiArea()->setActiveSubWindow(kvltest::TableOf(*window));
        script.clear();
        if (how == "save") {
            script.answer(answer);
            window->Save1->trigger();
        } else {
            script.answer(QStringLiteral("Yes"));   // save it
            script.answer(answer);                  // over the file there?
            kvltest::TableOf(*window)->close();
        }
        const QString question = W(existing) + " already exists.\nDo you want to replace it?";
        QCOMPARE(kvltest::Messages(script).last(), question);
        const QStringList names = QDir(work.path()).entryList({"*.tbl", "*.TBL", "*.Tbl"});
        QCOMPARE(names, QStringList({existing}));   // no second spelling made
        if (answer == "No") {
            QCOMPARE(kvltest::ReadFile(W(existing)), old);
            QVERIFY(kvltest::TableOf(*window) && kvltest::TableOf(*window)->IsModified());
            return;
        }
        QVERIFY(kvltest::ReadFile(W(existing)) != old);
        QVERIFY(!kvltest::TableOf(*window)->IsModified());
        // its own file now: saved again without a question
        kvltest::TableOf(*window)->SetEditText(1, 1, QStringLiteral("3"));
        script.clear();
        window->Save1->trigger();
        QVERIFY(kvltest::Messages(script).isEmpty());
        QVERIFY(!kvltest::TableOf(*window)->IsModified());
    }

    // A new table stands 24 pixels right of and below the window active
    // before it, inside the main window's area; a column's whole name shows
    // in its header's tooltip.
    void newTableStandsBesideTheLastWindow_data()
    {
        QTest::addColumn<bool>("nearTheCorner");
        QTest::newRow("deck at the top left") << false;
        QTest::newRow("deck near the bottom right") << true;
    }
    void newTableStandsBesideTheLastWindow()
    {
        QFETCH(bool, nearTheCorner);
        QMdiSubWindow* deck = window->MdiArea()->activeSubWindow();
        QVERIFY(deck);
        const QSize room = window->MdiArea()->viewport()->size();
        deck->move(nearTheCorner ? QPoint(room.width() - 60, room.height() - 60) : QPoint(0, 0));
        NewTable();
        QVERIFY(kvltest::TableOf(*window));
        QTRY_VERIFY(kvltest::TableOf(*window)->isVisible());
        const QRect placed = kvltest::TableOf(*window)->geometry();
        QVERIFY2(QRect(QPoint(0, 0), room).contains(placed),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(placed.x()).arg(placed.y()).arg(placed.width())
                                .arg(placed.height()).arg(room.width()).arg(room.height())));
        if (!nearTheCorner)
            QCOMPARE(placed.topLeft(), deck->pos() + QPoint(24, 24));

        kvltest::TableOf(*window)->FindColumn(1)->ParamName = QStringLiteral("COLLECTOR_AREA_TOTAL");
        kvltest::TableOf(*window)->RefreshGrid();
        QHeaderView* header = kvltest::TableOf(*window)->Grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(0) + 5, 5);
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("COLLECTOR_AREA_TOTAL"));
        QToolTip::hideText();
    }

    void deckWithoutConstants()
    {
        QVERIFY(kvltest::WriteFile(W("plain.dck"), "SIMULATION 0 1 1\r\nEND\r\n"));
        window->ReadaFile(W("plain.dck"));
        window->NewTable1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().text,
                 QStringLiteral("File ") + W("plain.dck")
                     + QStringLiteral(" does not have any KORVAL Constant statements."));
        QCOMPARE(script.beeps(), 0);
        QVERIFY(!kvltest::TableOf(*window));
    }
};

QTEST_MAIN(TableMenuTest)
#include "tablemenu_qtest.moc"
