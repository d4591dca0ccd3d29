/*
 * Qt Test suite that drives the parametric-table windows and dialogs through their own widgets and
 * checks grid texts, modified flags, recorded messages and written files. Before each test, init
 * installs a ScriptedDialogs seam, so message boxes and modal dialogs are recorded and answered by
 * script instead of blocking, and copies house.dck into a fresh temporary directory. The helpers
 * build a table through the New Table dialog, flatten its grid to one string, set a column's
 * values and select cells, all in 1-based run and column numbers. Each test leaves its window in
 * the shared TTableSession, and cleanup deletes that window and removes the seam.
 */
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/tables/logic/DeckConst.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"
#include "shell/logic/Printu.h"
#include "tests/support/FakeHost.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/TestFiles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using kvl::ScriptedDialogs;

namespace {

// Collects the item texts of a list widget in row order, so one QCOMPARE can check a whole list
// against a QStringList.
QStringList Items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

}  // namespace

// QtTest runs each private slot below as a test function, with init before it and cleanup after
// it; for a slot with a _data partner, this happens once per data row.
class TablesTest : public QObject {
    Q_OBJECT

private:
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;
    // The table window and run range the table dialogs share.
    kvl::TTableSession tables_;
    // Records every dialog shown with its caption, text and buttons, and counts beeps. It answers
    // with the texts given to answer, or through the callback given to answerWith.
    ScriptedDialogs seam;
    // A new directory for each test. It holds the deck copy and every table and run file the tests
    // write, so no test sees another's files.
    std::unique_ptr<QTemporaryDir> dir;
    // Path of the deck copy. Tables made from it take its base name, as in house.TBL and
    // house.TMP.
    QString deck;

    // A new table through the New Table dialog: the named constants in this
    // order, runs runs.
    kvl::TTableForm* NewTable(const QStringList& names, int runs = 3)
    {
        // The constants must be read before FormActivate, which fills SrcList with them.
        kvl::ReadDeckConstants(deck);
        kvl::TNewTableDlg dlg(host_, tables_);
        dlg.DeckFile = deck;
        dlg.FormActivate();
        for (const QString& name : names) {
            // Each name must match the list text exactly, including the trailing space, as in "A
            // ".
            dlg.SrcList->findItems(name, Qt::MatchExactly).first()->setSelected(true);
            dlg.IncludeBtn->click();
        }
        // The run count goes in as text because the dialog parses the Runs field when OK is
        // pressed.
        dlg.Runs->setText(QString::number(runs));
        dlg.OKBtn->click();
        // OK can leave no table, for example after a bad run count. The window is shown so that
        // geometry tests can measure its laid-out size.
        if (tables_.Table)
            tables_.Table->show();
        return tables_.Table;
    }
    // The shown texts of runs 1.. of every column, "|" between columns, ";" between runs.
    static QString Texts(const kvl::TTableForm* t)
    {
        QString out;
        // Row 0 is the header row and column 0 is the run column, so both loops start at 1. Two
        // empty columns of three runs give "Enter value|Enter value;" three times.
        for (int r = 1; r < t->RowCount(); ++r) {
            for (int c = 1; c < t->ColCount(); ++c)
                out += t->GetS(c, r) + (c + 1 < t->ColCount() ? "|" : "");
            out += ";";
        }
        return out;
    }
    static void SetValues(kvl::TTableForm* t, int column, std::vector<long double> values)
    {
        // Values[0] belongs to the header row, so a zero is put in front: {1, 2, 3} becomes {0, 1,
        // 2, 3}, and run r reads Values[r].
        values.insert(values.begin(), 0.0L);
        t->FindColumn(column)->Values = values;
        t->RefreshGrid();
    }
    static void Select(kvl::TTableForm* t, int c0, int r0, int c1, int r1)
    {
        // The model has no header row or run column, so table run r and column c are model row r -
        // 1 and column c - 1. The current index is the top-left corner, which is where a paste
        // starts.
        QAbstractItemModel* m = t->Grid->model();
        t->Grid->setCurrentIndex(m->index(r0 - 1, c0 - 1));
        t->Grid->selectionModel()->select(
            QItemSelection(m->index(r0 - 1, c0 - 1), m->index(r1 - 1, c1 - 1)),
            QItemSelectionModel::ClearAndSelect);
    }

private slots:
    void init()
    {
        seam.clear();
        kvl::setDialogs(&seam);
        dir = std::make_unique<QTemporaryDir>();
        deck = dir->filePath(QStringLiteral("house.dck"));
        // The tests work on a copy so that renaming the deck, deleting it or replacing it with a
        // FIFO leaves the test data untouched.
        QFile::copy(QStringLiteral(KVL_TEST_DATA "/house.dck"), deck);
    }
    void cleanup()
    {
        // tables_.Table is a QPointer. If the test already deleted the window, data() is null, and
        // deleting null does nothing.
        delete tables_.Table.data();
        kvl::setDialogs(nullptr);
    }

    void newTableDialogMovesConstants()
    {
        kvl::ReadDeckConstants(deck);
        kvl::TNewTableDlg dlg(host_, tables_);
        dlg.DeckFile = deck;
        dlg.FormActivate();
        // The constant names keep their trailing spaces. OK and Exclude stay disabled while the
        // destination list is empty.
        QCOMPARE(Items(dlg.SrcList), QStringList({"A ", "B ", "C "}));
        QVERIFY(!dlg.OKBtn->isEnabled());
        QVERIFY(!dlg.ExcludeBtn->isEnabled());
        dlg.SrcList->selectAll();
        dlg.IncludeBtn->click();
        // Including a selection adds the items in reverse order, C B A. IncAllBtn keeps deck
        // order, as checked below.
        QCOMPARE(Items(dlg.DstList), QStringList({"C ", "B ", "A "}));
        QVERIFY(dlg.OKBtn->isEnabled());
        QVERIFY(!dlg.IncludeBtn->isEnabled());
        dlg.ExAllBtn->click();
        QCOMPARE(Items(dlg.SrcList), QStringList({"A ", "B ", "C "}));
        dlg.IncAllBtn->click();
        QCOMPARE(Items(dlg.DstList), QStringList({"A ", "B ", "C "}));
        // the information lines follow the item under the mouse
        dlg.show();
        QListWidgetItem* a = dlg.DstList->item(0);
        QTest::mouseClick(dlg.DstList->viewport(), Qt::LeftButton, {},
                          dlg.DstList->visualItemRect(a).center());
        // The two labels show the unit and description of the item clicked, here A.
        QCOMPARE(dlg.Label1->text(), QStringLiteral("[ft2]"));
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Area of collector"));
        // one selected item of three: the next one is selected
        dlg.DstList->clearSelection();
        dlg.DstList->item(0)->setSelected(true);
        // Excluding A from A B C leaves one item selected, the one that followed it.
        dlg.ExcludeBtn->click();
        QCOMPARE(Items(dlg.DstList), QStringList({"B ", "C "}));
        QCOMPARE(dlg.DstList->selectedItems().size(), 1);
    }

    void newTableCreatesWindow()
    {
        kvl::ReadDeckConstants(deck);
        kvl::TNewTableDlg dlg(host_, tables_);
        dlg.DeckFile = deck;
        dlg.FormActivate();
        // The callback acts as the user while runModal shows dlg. It selects the first two
        // constants, includes them and presses OK itself.
        seam.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
            auto* nt = static_cast<kvl::TNewTableDlg*>(d);
            nt->SrcList->item(0)->setSelected(true);
            nt->SrcList->item(1)->setSelected(true);
            nt->IncludeBtn->click();
            nt->OKBtn->click();
            return QString();
        });
        QCOMPARE(kvl::dialogs().runModal(dlg), kvl::Ok);
        QCOMPARE(seam.records().last().caption, QStringLiteral("New Parametric Table"));
        QVERIFY(tables_.Table);
        // Ten runs (the dialog's default) plus the header row give 11 rows. Two parameters plus
        // the run column give 3 columns.
        QCOMPARE(tables_.Table->RowCount(), 11);
        QCOMPARE(tables_.Table->ColCount(), 3);
        QCOMPARE(tables_.Table->Tag, 5000);
        // The table file is named after the deck, with .TBL, in the deck's directory, and its path
        // is the window title.
        QCOMPARE(tables_.Table->TableFile, dir->filePath(QStringLiteral("house.TBL")));
        QCOMPARE(tables_.Table->windowTitle(), tables_.Table->TableFile);
        // Including the selection reversed A B, so B heads column 1.
        QCOMPARE(tables_.Table->GetS(1, 0), QStringLiteral("B "));
        // Model row 9 is run 10. An empty cell shows "Enter value".
        QCOMPARE(tables_.Table->Grid->model()->index(9, 1).data().toString(),
                 QStringLiteral("Enter value"));
        QVERIFY(tables_.Table->IsModified());
        QCOMPARE(tables_.LastRun, 10);

        // a run count that is not a number keeps the open table
        QPointer<kvl::TTableForm> old = tables_.Table;
        kvl::TNewTableDlg bad(host_, tables_);
        bad.DeckFile = deck;
        bad.FormActivate();
        bad.IncAllBtn->click();
        bad.Runs->setText(QStringLiteral("x"));
        bad.OKBtn->click();
        // The bad count is refused with a message, the dialog is rejected, and the open window
        // stays the session's table.
        QCOMPARE(bad.result(), int(QDialog::Rejected));
        QCOMPARE(seam.records().last().text, QStringLiteral("'x' is not a valid integer value"));
        QVERIFY(old && tables_.Table == old);
    }

    void windowFitsWholeCells()
    {
        // run column 45 + 1, header row 30 + 1, cells 90 x 20 + 1
        kvl::TTableForm* t = NewTable({"A ", "B "}, 10);
        // 46 for the run column plus two cells of 91 gives 228 wide. 31 for the header plus ten
        // runs of 21 gives 241 high. QTRY waits for the layout, which happens in the event loop.
        QTRY_COMPARE(t->widget()->size(), QSize(46 + 2 * 91, 31 + 10 * 21));
        // Deleting the window nulls the session's QPointer, so NewTable makes a fresh one.
        delete t;
        t = NewTable({"A "}, 100);
        // whole rows, and room beside the one column for the vertical scroll bar
        QTRY_VERIFY(t->widget()->height() < 31 + 100 * 21);
        const QSize client = t->widget()->size();
        // The height below the header is a whole number of 21-pixel rows, so no run is cut off.
        QCOMPARE((client.height() - 31) % 21, 0);
        // The width is the run column, one cell and the scroll bar's width.
        QCOMPARE(client.width(), 46 + 91 + t->Grid->verticalScrollBar()->sizeHint().width());
    }

    void editingCells()
    {
        kvl::TTableForm* t = NewTable({"A "});
        // A new table starts modified (checked in newTableCreatesWindow), so the flag is cleared
        // first.
        t->Modified = false;
        QAbstractItemModel* m = t->Grid->model();
        struct Case {
            QString typed;
            QString shown;
            bool modified;
        };
        // Surrounding spaces are ignored in typed text. INF and other non-numbers leave the cell
        // and the flag unchanged. Empty text blanks the cell, which then shows " " and counts as a
        // change.
        const Case cases[] = {
            {"  2.5 ", "2.500", true},
            {"INF", "2.500", false},   // typing is not pasting: no INF word
            {"abc", "2.500", false},
            {"", " ", true},
        };
        for (const Case& c : cases) {
            // Reset for each case, so each case's flag shows only its own edit.
            t->Modified = false;
            t->Grid->setCurrentIndex(m->index(0, 0));
            // Opens the delegate's line editor on run 1. findChild then finds it inside the grid.
            t->Grid->edit(m->index(0, 0));
            auto* editor = t->Grid->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(c.typed);
            QTest::keyClick(editor, Qt::Key_Return);
            // the delegate commits the editor's text from the event loop
            QTRY_VERIFY(!t->Grid->findChild<QLineEdit*>()
                        || !t->Grid->findChild<QLineEdit*>()->isVisible());
            QCOMPARE(t->GetS(1, 1), c.shown);
            QCOMPARE(t->Modified, c.modified);
            QCOMPARE(t->Grid->currentIndex().row(), 1);   // Enter moved one run down
        }
        // After the last case, run 1 holds BlankValue, the value behind the " " text.
        QCOMPARE(t->FindColumn(1)->Values[1], kvl::BlankValue);
        // a press on the header row beeps
        QTest::mouseClick(t->Grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(20, 10));
        QCOMPARE(seam.beeps(), 1);
    }

    void pasteFillsFromCurrentCell_data()
    {
        // Each row gives the clipboard text, the run where the paste starts in column 1, the
        // expected Texts result, and the expected message (empty for none).
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("message");
        const QString E = QStringLiteral("Enter value");
        // Tabs split fields and CRLF splits lines. Cells the paste does not reach stay "Enter
        // value".
        QTest::newRow("two lines") << "1\t2\r\n3\t4" << 1
                                   << "1.0000|2.000;3.000|4.000;" + E + "|" + E + ";" << "";
        // A field beyond the last column is dropped. A short line leaves its remaining cells as
        // they were.
        QTest::newRow("extra fields lost") << "1\t2\t9\n3" << 1
                                           << "1.0000|2.000;3.000|" + E + ";" + E + "|" + E + ";"
                                           << "";
        QTest::newRow("rows beyond the last run dropped") << "1\n2\n3\n4" << 2
                                                          << E + "|" + E + ";1.0000|" + E
                                                                 + ";2.000|" + E + ";"
                                                          << "";
        // Pasting, unlike typing, takes the INF words: "inf" stores a blank, shown " ", and "-INF"
        // shows as "-inf".
        QTest::newRow("INF words") << "inf\t-INF" << 1
                                   << " |-inf;" + E + "|" + E + ";" + E + "|" + E + ";" << "";
        // The field "1" is stored. "x" stops the paste with a message that counts rows and columns
        // within the clipboard text, together with one beep.
        QTest::newRow("bad number") << "1\tx" << 1
                                    << "1.0000|" + E + ";" + E + "|" + E + ";" + E + "|" + E + ";"
                                    << "Bad number in row 1 column 2";
    }
    void pasteFillsFromCurrentCell()
    {
        QFETCH(QString, clip);
        QFETCH(int, row);
        QFETCH(QString, texts);
        QFETCH(QString, message);
        kvl::TTableForm* t = NewTable({"A ", "B "});
        t->Modified = false;
        Select(t, 1, row, 1, row);
        QApplication::clipboard()->setText(clip);
        t->Paste();
        QCOMPARE(Texts(t), texts);
        QVERIFY(t->Modified);   // every paste here stores a value
        if (message.isEmpty()) {
            // A paste with no message shows no dialog of any kind.
            QVERIFY(seam.records().isEmpty());
        } else {
            QCOMPARE(seam.records().size(), 1);
            QCOMPARE(seam.records().last().text, message);
            QCOMPARE(seam.beeps(), 1);
        }
    }

    void copyAndClearSelection()
    {
        kvl::TTableForm* t = NewTable({"A ", "B "});
        // Run 2 of column 1 is blank (shown " "), not empty.
        SetValues(t, 1, {1, kvl::BlankValue, 3});
        SetValues(t, 2, {4, 5, 6});
        t->Modified = false;
        // Selects columns 1 to 2 of runs 2 to 3.
        Select(t, 1, 2, 2, 3);
        t->CopytoClip();
        // Tabs separate columns and CRLF separates runs, with no line break after the last run.
        // The blank copies as " ".
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" \t5.000\r\n3.000\t6.000"));
        // Clear empties the selected cells, so they show "Enter value", not the blank " ". Run 1
        // stays as it was.
        t->Clear();
        QCOMPARE(Texts(t), QStringLiteral("1.0000|4.000;Enter value|Enter value;"
                                          "Enter value|Enter value;"));
        QVERIFY(t->Modified);
        // copying alone changes nothing
        t->Modified = false;
        t->CopytoClip();
        QVERIFY(!t->Modified);
    }

    void alterValues_data()
    {
        // Each row gives the first and last run texts, the first value, the second value, and the
        // mode: 0 for last value, 1 for increment, 2 for multiplier. It then gives the expected
        // Texts and the expected LastRun.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<int>("lastRun");
        // Runs 1 to 5 go from 10 to 50 in equal steps of (50 - 10) / 4 = 10.
        QTest::newRow("last value") << "1" << "5" << "10" << "50" << 0
                                    << "10.00;20.00;30.00;40.00;50.00;" << 5;
        // Each run doubles the previous one: 1, 2, 4, 8, 16.
        QTest::newRow("multiplier") << "1" << "5" << "1" << "2" << 2
                                    << "1.0000;2.000;4.000;8.000;16.00;" << 5;
        // Only run 3 gets the first value 7, and the second value goes unused. LastRun becomes 3,
        // the last run filled.
        QTest::newRow("one run") << "3" << "3" << "7" << "99" << 0
                                 << "Enter value;Enter value;7.000;Enter value;Enter value;"
                                 << 3;
        // Runs 0 to 99 are cut to the table's runs 1 to 5, filled from 1 in steps of 1.
        QTest::newRow("range cut") << "0" << "99" << "1" << "1" << 1
                                   << "1.0000;2.000;3.000;4.000;5.000;" << 5;
        // An INF first value fills blanks, so runs 4 and 5 show " ".
        QTest::newRow("INF is blank") << "4" << "5" << "INF" << "0" << 1
                                      << "Enter value;Enter value;Enter value; ; ;" << 5;
    }
    void alterValues()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, mode);
        QFETCH(QString, texts);
        QFETCH(int, lastRun);
        kvl::TTableForm* t = NewTable({"A "}, 5);
        t->Modified = false;
        kvl::TAlterValuesDlg dlg(tables_);
        dlg.FormActivate();
        // The list shows the table's columns, and the last run field starts at the table's run
        // count.
        QCOMPARE(Items(dlg.ListBox), QStringList({"A "}));
        QCOMPARE(dlg.LastRunV->text(), QStringLiteral("5"));
        dlg.FirstRunV->setText(first);
        dlg.LastRunV->setText(last);
        dlg.FirstValue->setText(a);
        dlg.IncorLast->setText(b);
        (mode == 0 ? dlg.LastValue1 : mode == 1 ? dlg.Increment1 : dlg.Multiplier1)->trigger();
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Texts(t), texts);
        QCOMPARE(tables_.LastRun, lastRun);
        QVERIFY(t->Modified);
    }

    void alterValuesClearsAndRefuses()
    {
        kvl::TTableForm* t = NewTable({"A ", "B "}, 3);
        SetValues(t, 2, {1, 2, 3});
        kvl::TAlterValuesDlg dlg(tables_);
        dlg.show();
        // Row 1 of the list is column B.
        dlg.ListBox->setCurrentRow(1);
        // Clear mode hides the value fields. Only runs 2 to 3 of B are cleared, so B's run 1 and
        // all of column A stay as they were.
        dlg.ClearValues->click();
        QVERIFY(!dlg.FirstValue->isVisible());
        dlg.FirstRunV->setText(QStringLiteral("2"));
        dlg.LastRunV->setText(QStringLiteral("3"));
        dlg.Button1->click();   // Apply keeps the dialog open
        QVERIFY(dlg.isVisible());
        QCOMPARE(Texts(t), QStringLiteral("Enter value|1.0000;Enter value|Enter value;"
                                          "Enter value|Enter value;"));
        dlg.SetValues->click();
        QVERIFY(dlg.FirstValue->isVisible());
        // the panel offers the meaning of the second value
        QTest::mousePress(dlg.LastIncBox, Qt::LeftButton);
        QTRY_VERIFY(dlg.PopupMenu->isVisible());
        dlg.PopupMenu->hide();
        dlg.Multiplier1->trigger();
        QCOMPARE(dlg.LastIncBox->text(), QStringLiteral("Multiplier"));
        QCOMPARE(dlg.FillMode, 2);
        dlg.FirstValue->setText(QStringLiteral("abc"));
        // A bad first value keeps the dialog open with one beep and no message box. The text is
        // selected, ready to be typed over.
        dlg.OKBtn->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(seam.beeps(), 1);
        QCOMPARE(dlg.FirstValue->selectedText(), QStringLiteral("abc"));
        QVERIFY(seam.records().isEmpty());
    }

    void insertAndDeleteRuns_data()
    {
        // Each row gives the run count, insert or delete, where to act ("top", "bottom" or the run
        // to act after), the row count, and the expected Texts.
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("texts");
        const QString E = QStringLiteral("Enter value");
        // Inserting 2 after run 1 of 3 gives empty runs 2 and 3. The old runs 2 and 3 move to runs
        // 4 and 5.
        QTest::newRow("insert after 1") << 3 << true << "1" << "2"
                                        << "1.0000;" + E + ";" + E + ";2.000;3.000;";
        // Deleting 2 after run 1 of 5 removes runs 2 and 3.
        QTest::newRow("delete after 1") << 5 << false << "1" << "2" << "1.0000;4.000;5.000;";
        QTest::newRow("insert at top") << 2 << true << "top" << "1" << E + ";1.0000;2.000;";
        // Deleting 2 at the bottom of 3 runs leaves only run 1.
        QTest::newRow("delete at bottom") << 3 << false << "bottom" << "2" << "1.0000;";
        // runs p + 1 to p + k as far as they exist, and no others
        QTest::newRow("delete 3 after 4 of 5") << 5 << false << "4" << "3"
                                               << "1.0000;2.000;3.000;4.000;";
        // There is no run after run 3, so nothing is removed, yet the table is still marked
        // modified, as checked below.
        QTest::newRow("delete after the last run") << 3 << false << "3" << "2"
                                                   << "1.0000;2.000;3.000;";
        // Only runs 2 and 3 exist after run 1, so only they are deleted.
        QTest::newRow("delete 5 after 1 of 3") << 3 << false << "1" << "5" << "1.0000;";
    }
    void insertAndDeleteRuns()
    {
        QFETCH(int, runs);
        QFETCH(bool, insert);
        QFETCH(QString, where);
        QFETCH(QString, rows);
        QFETCH(QString, texts);
        kvl::TTableForm* t = NewTable({"A "}, runs);
        // Run r holds r, so the texts show where each old run moved.
        std::vector<long double> v;
        for (int i = 1; i <= runs; ++i)
            v.push_back(i);
        SetValues(t, 1, v);
        t->Modified = false;
        kvl::TInsertRunsDlg dlg(tables_);
        dlg.FormActivate();
        // The dialog starts on Insert, At top and 10 rows, and the after-run field stays disabled
        // until AfterRow is chosen.
        QVERIFY(dlg.InsertButton->isChecked() && dlg.Attop->isChecked());
        QCOMPARE(dlg.RowsEdit->text(), QStringLiteral("10"));
        QVERIFY(!dlg.AfterRowEdit->isEnabled());
        (insert ? dlg.InsertButton : dlg.DeleteButton)->click();
        if (where == "top") {
            dlg.Attop->click();
        } else if (where == "bottom") {
            dlg.Atbottom->click();
        } else {
            dlg.AfterRow->click();
            QVERIFY(dlg.AfterRowEdit->isEnabled());
            dlg.AfterRowEdit->setText(where);
        }
        dlg.RowsEdit->setText(rows);
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Texts(t), texts);
        // LastRun follows the table's new run count.
        QCOMPARE(tables_.LastRun, t->Runs());
        QVERIFY(t->Modified);
    }

    // The commands show a dialog and call OKBtnClick after an OK answer: the
    // work is done once whether the OK button or a script answered.
    void commandRouteDoesWorkOnce()
    {
        kvl::TTableForm* t = NewTable({"A "}, 3);
        // Does what a menu command does: activates the dialog, runs it modally, and calls
        // OKBtnClick only on an Ok result. The generic parameter lets the same lambda serve both
        // dialog types.
        auto command = [](QDialog& dlg, auto& typed) {
            typed.FormActivate();
            if (kvl::dialogs().runModal(dlg) == kvl::Ok)
                typed.OKBtnClick();
        };
        kvl::TInsertRunsDlg pressed(tables_);
        seam.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
            static_cast<kvl::TInsertRunsDlg*>(d)->OKBtn->click();
            return QString();
        });
        // Here the OK button is clicked inside the modal run. The default 10 runs are inserted
        // once, 3 to 13, not twice.
        command(pressed, pressed);
        QCOMPARE(t->Runs(), 13);
        kvl::TInsertRunsDlg scripted(tables_);
        // This time the script answers OK without a click, so OKBtnClick alone does the insert: 13
        // to 23.
        seam.answer(QStringLiteral("OK"));
        command(scripted, scripted);
        QCOMPARE(t->Runs(), 23);

        kvl::ReadDeckConstants(deck);
        kvl::TNewTableDlg table(host_, tables_);
        table.DeckFile = deck;
        // The callback includes every constant and answers OK, so New Table replaces the current,
        // modified table.
        seam.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
            static_cast<kvl::TNewTableDlg*>(d)->IncAllBtn->click();
            return QStringLiteral("OK");
        });
        // This second answer goes to the save question about the old table.
        seam.answer(QStringLiteral("No"));   // the changed table is not saved
        const QPointer<kvl::TTableForm> old = t;
        command(table, table);
        // The old window is gone. The new one has three parameters plus the run column and the
        // default 10 runs.
        QVERIFY(tables_.Table && !old);
        QCOMPARE(tables_.Table->ColCount(), 4);
        QCOMPARE(tables_.Table->Runs(), 10);
    }

    void insertRunsRefusesAndCloses()
    {
        kvl::TTableForm* t = NewTable({"A "}, 3);
        kvl::TInsertRunsDlg dlg(tables_);
        dlg.show();
        // A run count that is not a number keeps the dialog open with the text selected.
        dlg.RowsEdit->setText(QStringLiteral("two"));
        dlg.OKBtn->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.RowsEdit->selectedText(), QStringLiteral("two"));
        // deleting every run closes the table after its question
        kvl::TInsertRunsDlg del(tables_);
        del.FormActivate();
        del.DeleteButton->click();
        del.RowsEdit->setText(QStringLiteral("3"));
        // No means the table closes unsaved once every run is deleted.
        seam.answer(QStringLiteral("No"));
        del.OKBtn->click();
        QCOMPARE(seam.records().last().text, t->TableFile + " has been changed.  Save it?");
        // The window goes away through the event loop, so QTRY waits for the session pointer to
        // turn null.
        QTRY_VERIFY(!tables_.Table);
    }

    // A count below 1 is refused with a message whichever way it goes: -3
    // rows to insert used to delete three, -2 rows to delete to insert two.
    void insertRunsRefusesCountsBelowOne_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("rows");
        QTest::newRow("insert -3") << true << "-3";
        QTest::newRow("delete -2") << false << "-2";
        QTest::newRow("insert 0") << true << "0";
        QTest::newRow("delete 0") << false << "0";
    }
    void insertRunsRefusesCountsBelowOne()
    {
        QFETCH(bool, insert);
        QFETCH(QString, rows);
        kvl::TTableForm* t = NewTable({"A "}, 5);
        SetValues(t, 1, {1, 2, 3, 4, 5});
        // Cleared so the test can show that a refused count leaves the flag unset.
        t->Modified = false;
        const QString before = Texts(t);
        kvl::TInsertRunsDlg dlg(tables_);
        dlg.show();
        (insert ? dlg.InsertButton : dlg.DeleteButton)->click();
        dlg.RowsEdit->setText(rows);
        dlg.OKBtn->click();
        QVERIFY(dlg.isVisible());
        // The refused count is selected for retyping, with exactly one message. The values and the
        // 5 runs are unchanged.
        QCOMPARE(dlg.RowsEdit->selectedText(), rows);
        QCOMPARE(seam.records().size(), 1);
        QCOMPARE(seam.records().first().text,
                 QStringLiteral("The number of rows must be at least 1."));
        QCOMPARE(Texts(t), before);
        QCOMPARE(t->Runs(), 5);
        QVERIFY(!t->Modified);
    }

    void insertDeleteVarsKeepsValues()
    {
        kvl::TTableForm* t = NewTable({"A ", "B "}, 2);
        SetValues(t, 1, {1, 2});
        SetValues(t, 2, {3, 4});
        t->Modified = false;
        kvl::TNewTableDlg dlg(host_, tables_);
        // With EditVars the dialog edits the open table: DstList holds its columns and SrcList the
        // remaining constants.
        dlg.EditVars = true;
        dlg.FormActivate();
        QCOMPARE(Items(dlg.DstList), QStringList({"A ", "B "}));
        QCOMPARE(Items(dlg.SrcList), QStringList({"C "}));
        dlg.DstList->item(0)->setSelected(true);
        // Excludes A and includes C, so the table's columns become B and C.
        dlg.ExcludeBtn->click();
        dlg.SrcList->clearSelection();
        dlg.SrcList->findItems("C ", Qt::MatchExactly).first()->setSelected(true);
        dlg.IncludeBtn->click();
        dlg.OKBtn->click();
        // The same window stays. B keeps its values 3 and 4 and moves to column 1, and the new
        // column C is empty.
        QCOMPARE(tables_.Table.data(), t);
        QCOMPARE(t->ColCount(), 3);
        QCOMPARE(t->GetS(1, 0), QStringLiteral("B "));
        QCOMPARE(t->GetS(2, 0), QStringLiteral("C "));
        QCOMPARE(Texts(t), QStringLiteral("3.000|Enter value;4.000|Enter value;"));
        QVERIFY(t->Modified);
    }

    void saveAndReopen()
    {
        kvl::TTableForm* t = NewTable({"A ", "B "}, 3);
        // A value, a blank and a large negative value, all of which must come back from the file.
        SetValues(t, 1, {1.5L, kvl::BlankValue, -1e99L});
        const QString file = dir->filePath(QStringLiteral("saved.tbl"));
        QVERIFY(t->SaveTable(file));
        // A successful save clears the modified flag.
        QVERIFY(!t->IsModified());
        QCOMPARE(QFileInfo(file).size(), qint64(866));
        const QString texts = Texts(t);
        delete t;
        // Deleting the window clears the session's pointer.
        QVERIFY(!tables_.Table);

        struct Case {
            QString deckMove;   // where the deck goes before reading
            QString message;
        };
        const Case cases[] = {
            {"", ""},
            // moved beside the table: found through the table's own name
            {"saved.dck", ""},
            {"elsewhere.dck", "File " + dir->filePath("saved.dck")
                                  + " which is used by this table was not found."},
        };
        for (const Case& c : cases) {
            if (!c.deckMove.isEmpty()) {
                // After the second case the deck sits at saved.dck, so the third rename moves it
                // from there.
                const QString from = QFile::exists(deck) ? deck : dir->filePath("saved.dck");
                QVERIFY(QFile::rename(from, dir->filePath(c.deckMove)));
            }
            seam.clear();
            // Each case reads the file into a new window registered as the session's table.
            auto* r = tables_.Make(host_, 5, 3);
            tables_.Table = r;
            QVERIFY(r->ReadTable(file));
            QCOMPARE(Texts(r), texts);
            // One header row plus the file's 3 runs.
            QCOMPARE(r->RowCount(), 4);
            QCOMPARE(r->windowTitle(), file);
            QVERIFY(!r->IsModified());
            if (c.message.isEmpty()) {
                QVERIFY(seam.records().isEmpty());
                // With the deck found, its constants are loaded and no message appears.
                QVERIFY(kvl::DeckConstants);
            } else {
                // The deck is neither at its stored path nor beside the table under the table's
                // name, and the message names the second path.
                QCOMPARE(seam.records().last().text, c.message);
            }
            delete r;
        }
    }

    // A table whose deck is now a FIFO opens without waiting on it, and the
    // message names it as what it is.
    void tableDeckThatIsNotARegularFileIsNeverRead()
    {
        kvl::TTableForm* t = NewTable({"A "}, 1);
        const QString file = dir->filePath(QStringLiteral("piped.tbl"));
        QVERIFY(t->SaveTable(file));
        delete t;
        QVERIFY(QFile::remove(deck));
        // Replaces the deck with a FIFO, which would block a reader opening it.
        QCOMPARE(mkfifo(QFile::encodeName(deck).constData(), 0600), 0);
        seam.clear();
        auto* r = tables_.Make(host_, 5, 3);
        tables_.Table = r;
        // The table itself still loads with its one run, and the message names the deck as not a
        // regular file.
        QVERIFY(r->ReadTable(file));
        QCOMPARE(seam.records().last().text, deck + " is not a regular file.");
        QCOMPARE(r->Runs(), 1);
        delete r;
    }

    void failedSaveKeepsOldFile()
    {
        kvl::TTableForm* t = NewTable({"A "}, 1);
        const QString file = dir->filePath(QStringLiteral("kept.tbl"));
        QVERIFY(kvltest::WriteFile(file, "old"));
        // With this deck name SaveTable fails. The test then checks the return value, the flag,
        // the old file and the message.
        t->DeckFile = dir->filePath(QString::fromUtf8("\u0394.dck"));
        QVERIFY(!t->SaveTable(file));
        QVERIFY(t->IsModified());
        // The failed save leaves the earlier file's content in place.
        QCOMPARE(kvltest::ReadFile(file), QByteArray("old"));
        QVERIFY(seam.records().last().text.startsWith("Cannot save table file \"" + file));
        // a directory that does not exist
        t->DeckFile = deck;
        // A path in a missing directory also fails, and the table stays modified.
        QVERIFY(!t->SaveTable(dir->filePath(QStringLiteral("no/such/dir/x.tbl"))));
        QVERIFY(t->IsModified());
    }

    void badTableFileRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 300 bytes that do not form a table file.
        QTest::newRow("garbage") << QByteArray(300, '\x7f');
        // a good table of 1 run and 2 parameters, then damaged
        kvl::TTableFile t;
        t.DeckFile = deck;
        t.ColCount = 3;
        t.RowCount = 2;
        t.RunFiles = {QString(), QString()};
        // Both columns claim column number 1.
        t.Columns = {kvl::NewTableColumn(1, "A ", 1), kvl::NewTableColumn(1, "B ", 1)};
        QTest::newRow("a column number twice") << kvl::EncodeTableFile(t);
        // Column 3 lies beyond ColCount 3, whose columns are 0 to 2.
        t.Columns[1].Column = 3;
        QTest::newRow("a column number beyond the columns") << kvl::EncodeTableFile(t);
        // Restores the valid number so that the next case differs only by one extra byte.
        t.Columns[1].Column = 2;
        QTest::newRow("longer than its counts give") << kvl::EncodeTableFile(t) + "x";
    }
    void badTableFileRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString file = dir->filePath(QStringLiteral("bad.tbl"));
        QVERIFY(kvltest::WriteFile(file, bytes));
        // A bare window on the stack. A refused read must leave it for its destructor to clean up.
        kvl::TTableForm t(host_, 0, 0);
        QVERIFY(!t.ReadTable(file));
        // Every damaged case gets the same message.
        QCOMPARE(seam.records().last().text,
                 "File " + file + " is not a valid table file.");
    }

    void closeQuestion()
    {
        kvl::TTableForm* t = NewTable({"A "}, 1);
        SetValues(t, 1, {2});
        // Cancel keeps the window open, so close returns false.
        seam.answer(QStringLiteral("Cancel"));
        QVERIFY(!t->close());
        QCOMPARE(seam.records().last().text, t->TableFile + " has been changed.  Save it?");
        QCOMPARE(seam.records().last().buttons, QStringLiteral("Yes,No,Cancel"));
        QVERIFY(tables_.Table);
        seam.answer(QStringLiteral("Yes"));
        // Yes saves the table, then the window closes.
        QVERIFY(t->close());
        QTRY_VERIFY(!tables_.Table);
        QCOMPARE(QFileInfo(dir->filePath("house.TBL")).size(), qint64(276 + 2 * 97 + 60 + 20 + 2));
    }

    // A value's text is never cut short by the cell: a number too long for
    // it shows in exponent notation; copying keeps the full text.
    void cellTextsFitTheirCells()
    {
        kvl::TTableForm* t = NewTable({"A "}, 4);
        SetValues(t, 1, {1e20L, -123456789012345.0L, 123456, 0.0001L});
        // Values too long for the cell show in exponent form with three decimals. Values that fit
        // show as they are, such as 123456.
        const QStringList shown{"1.000E+20", "-1.235E+14", "123456", "1.000E-04"};
        const QFontMetrics fm(t->Grid->font());
        const int margin =
            t->Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t->Grid) + 1;
        for (int r = 1; r <= 4; ++r) {
            const QModelIndex i = t->Grid->model()->index(r - 1, 0);
            const QString text = i.data(Qt::DisplayRole).toString();
            QCOMPARE(text, shown[r - 1]);
            // The text plus both margins must be narrower than the cell, so nothing is cut off.
            QVERIFY(fm.horizontalAdvance(text) + 2 * margin < t->Grid->visualRect(i).width());
        }
        // GetS gives the full text, not the shortened display.
        QCOMPARE(t->GetS(1, 1), QStringLiteral("100000000000000000000"));
        // the editor starts with the full text
        QCOMPARE(t->Grid->model()->index(0, 0).data(Qt::EditRole).toString(),
                 QStringLiteral("100000000000000000000"));
    }

    // Printing: the caption bold and underlined, then each block of columns
    // that fits the page width, header bold and centred, runs right-aligned.
    void printsInBlocksThatFitThePage()
    {
        kvl::TTableForm* t = NewTable({"A ", "B ", "C "}, 2);
        SetValues(t, 1, {1, 22});
        SetValues(t, 2, {333, 4});
        SetValues(t, 3, {5, 6});
        // The long name makes B's header wider than its data.
        t->FindColumn(2)->ParamName = QStringLiteral("LONGNAME");
        // 10 pixels a character. A: all-width and data-width 60 ("1.0000"),
        // 75 on paper; B: all-width 80 (its name), data-width 50, 100 on
        // paper; C: 50, 62 on paper. Margins 2 x 50 + 75 + 100 fit in 300,
        // with C they do not: C starts a second block.
        kvltest::RecordingCanvas canvas(300, 1100);
        // A print job drawing on the recording canvas, 300 wide and 1100 high, with the left edge,
        // margin, line height and start line set explicitly.
        kvl::TPrintJob job(canvas);
        job.Printing = true;
        job.PrintMargin = 100;
        job.PrintLeft = 50;
        job.PrintLineHeight = 20;
        job.PrintY = 100;
        canvas.SetFont(QFont(QStringLiteral("Arial"), 10));
        t->Print(job);
        struct Expected {
            int x, y;
            QString text;
            bool bold;
        };
        // The caption is at the left edge on the start line, and each later line is 20 lower.
        // Headers are centred in their widths: A at 70, LONGNAME at 125. Numbers are
        // right-aligned: "1.0000" at 50, "22.00" at 60. C's block starts on a new line after the
        // first block's runs.
        const Expected expected[] = {
            {50, 100, t->TableFile, true},
            {70, 120, "A ", true}, {125, 120, "LONGNAME", true},
            {50, 140, "1.0000", false}, {140, 140, "333.0", false},
            {60, 160, "22.00", false}, {140, 160, "4.000", false},
            {65, 180, "C ", true},
            {50, 200, "5.000", false}, {50, 220, "6.000", false},
        };
        QCOMPARE(canvas.Texts.size(), int(std::size(expected)));
        for (int i = 0; i < canvas.Texts.size(); ++i) {
            const auto& got = canvas.Texts[i];
            QCOMPARE(got.text, expected[i].text);
            QCOMPARE(QPoint(got.x, got.y), QPoint(expected[i].x, expected[i].y));
            QCOMPARE(got.bold, expected[i].bold);
            // Only the caption is underlined.
            QCOMPARE(got.underline, i == 0);
        }
        // The canvas font is left not bold, and PrintY stays on the last line printed.
        QVERIFY(!canvas.Font().bold());
        QCOMPARE(job.PrintY, 220);
    }

    void writeTableDeck()
    {
        kvl::TTableForm* t = NewTable({"A ", "B "}, 2);
        SetValues(t, 1, {1.5L, 250});
        // Run 2 of column B is undefined, so no deck can be written for that run.
        SetValues(t, 2, {3, kvl::UndefinedValue});
        // WriteTableDeck gives no files and names the column and run in a message, without a beep.
        QVERIFY(t->WriteTableDeck().isEmpty());
        QCOMPARE(seam.records().last().text,
                 QStringLiteral("Parameter in the col #2, run #2 isn't defined"));
        QCOMPARE(seam.beeps(), 0);
        SetValues(t, 2, {3, 4});
        // One deck per run, beside the original: house.TMP for run 1 and house1.TMP for run 2,
        // also stored in RunFiles.
        const QStringList files = t->WriteTableDeck().Names;
        QCOMPARE(files, QStringList({dir->filePath("house.TMP"), dir->filePath("house1.TMP")}));
        QCOMPARE(t->RunFiles.mid(0, 2), files);
        const QByteArray run2 = kvltest::ReadFile(files[1]);
        // Table parameters are written in exponent form with CRLF line ends. C, not a table
        // column, keeps its deck line, and the listing file is named after the run's deck.
        QVERIFY(run2.contains("A=2.5000E+02\r\n"));
        QVERIFY(run2.contains("B=4.0000E+00\r\n"));
        QVERIFY(run2.contains("C = 3\r\n"));
        QVERIFY(run2.contains("ASSIGN HOUSE1.LST 6\r\n"));
    }
};

// Makes main, which creates the QApplication and runs every test slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TablesTest)
#include "tables_qtest.moc"
