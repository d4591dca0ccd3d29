// Parametric tables through the main window: New Table, saving and
// reopening, and Run Table with a stand-in runner that records its runs.

#include "platform/Dialogs.h"
#include "shell/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

using namespace kvl;

class TableMenuTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir;
    QTemporaryDir work;
    ScriptedDialogs script;
    std::unique_ptr<TKVLSHELLFORM> window;

    QString W(const QString& name) const { return work.filePath(name); }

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
    void initTestCase() { setDialogs(&script); }
    void cleanupTestCase()
    {
        window.reset();
        setDialogs(nullptr);
    }
    void init()
    {
        window.reset();
        script.clear();
        QVERIFY(kvltest::FreshProgramDir(programDir.path()));
        QDir(work.path()).removeRecursively();
        QDir().mkpath(work.path());
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/house.dck"), W("house.dck")));
        window = kvltest::MakeMainWindow(programDir.path(), false, work.path());
        QVERIFY(window);
        window->ReadaFile(W("house.dck"));
    }

    void newTableSaveReopenAndRun()
    {
        NewTable();
        QVERIFY(TableForm);
        QCOMPARE(TableForm->Runs(), 2);
        QVERIFY(window->Table1->isEnabled());
        window->mdiArea()->setActiveSubWindow(TableForm);
        QVERIFY(window->RunTable1->isEnabled());
        QVERIFY(window->AlterTable1->isEnabled());
        TableForm->SetEditText(1, 1, QStringLiteral("10"));
        TableForm->SetEditText(1, 2, QStringLiteral("20"));
        TableForm->SetEditText(2, 1, QStringLiteral("5"));
        TableForm->SetEditText(2, 2, QStringLiteral("6"));

        // Save writes the table beside the deck.
        const QString tableFile = TableForm->TableFile;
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
        delete TableForm.data();
        window->ReadaFile(tableFile);
        QVERIFY(TableForm);
        QCOMPARE(TableForm->Runs(), 2);
        QCOMPARE(TableForm->GetS(1, 2).toDouble(), 20.0);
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
        QVERIFY(!TableForm);
    }
};

QTEST_MAIN(TableMenuTest)
#include "tablemenu_qtest.moc"
