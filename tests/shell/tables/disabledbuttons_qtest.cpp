// Every dialog whose buttons can be disabled, answered through the dialog
// seam with its disabled button: the button is not pressed, the answer is
// logged as refused and nothing is made. The state counts as it stands when
// the answer is given, after the dialog's activation (and after a test's
// handler has changed the dialog).

#include "forms/IndexDlg.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/PrintDlg.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"

#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

using namespace kvl;

namespace {

const QString kRefused = QStringLiteral("OK refused: the button is disabled");

}  // namespace

class DisabledButtonsTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // What the roads may make: tables, plots, printed pages, opened files.
    QString Made() const
    {
        QStringList made;
        if (kvltest::TableOf(*window))
            made << QStringLiteral("table window");
        const QStringList files =
            QDir(work.path()).entryList({"*.TBL", "*.tbl", "*.pdf"}, QDir::Files);
        made << files;
        for (TChildForm* child : window->Children())
            if (!child->windowTitle().endsWith(QLatin1String("house.dck")))
                made << child->windowTitle();
        return made.join(QLatin1String(", "));
    }

    // Runs one road; the caption of the dialog refused.
    QString Run(const QString& road)
    {
        if (road == QLatin1String("New Table with no parameter")) {
            window->NewTable1->trigger();
            return QStringLiteral("New Parametric Table");
        }
        if (road.startsWith(QLatin1String("Insert/Delete Vars"))) {
            window->NewTable1->trigger();   // the first answer makes the table
            kvltest::TableOf(*window)->Modified = false;
            window->InsertDeleteVars1->trigger();
            return QStringLiteral("New Parametric Table");
        }
        if (road.startsWith(QLatin1String("Plot Setup"))) {
            emit window->Plot1->aboutToShow();
            window->NewPlot1->trigger();
            return QStringLiteral("Plot Setup");
        }
        if (road.startsWith(QLatin1String("Print"))) {
            window->Print1->trigger();
            return QStringLiteral("Select Windows to Print");
        }
        window->Open1->trigger();   // the open dialog names the index file
        return QStringLiteral("Select Project");
    }

    // The answers of a road for the in-process seam.
    void Answer(const QString& road)
    {
        if (road.startsWith(QLatin1String("Insert/Delete Vars"))) {
            script.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
                auto* dlg = qobject_cast<TNewTableDlg*>(d);
                dlg->IncAllBtn->click();
                return QStringLiteral("OK");
            });
            // Every column left out: OK is disabled by the time of the answer.
            script.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
                qobject_cast<TNewTableDlg*>(d)->ExAllBtn->click();
                return QStringLiteral("OK");
            });
        } else if (road == QLatin1String("Plot Setup with no Y column chosen")) {
            QFile::remove(W(QStringLiteral("house.plt")));   // the output file alone
            script.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
                auto* dlg = qobject_cast<TPlotSetup*>(d);
                QListWidget* y = dlg->ListBoxY;
                const QRect r = y->visualItemRect(y->selectedItems().first());
                QTest::mouseClick(y->viewport(), Qt::LeftButton, {}, r.center());
                return QStringLiteral("OK");
            });
        } else if (road.startsWith(QLatin1String("Print"))) {
            script.answerWith([this](const ScriptedDialogs::Record&, QDialog* d) {
                qobject_cast<TPrintDlg*>(d)->ExAllBtn->click();
                return W(QStringLiteral("out.pdf"));
            });
        } else {
            if (road.startsWith(QLatin1String("Select Project")))
                script.answer(W(QStringLiteral("HOUSES.IDX")));
            script.answer(QStringLiteral("OK"));
        }
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/house.dck"), W("house.dck")));
        // A plot-data file of one column, listed first, and an output of two.
        QVERIFY(kvltest::WriteFile(W("house.plt"), "TIME\r\nh\r\n0\r\n1\r\n"));
        QVERIFY(kvltest::WriteFile(W("house.o1"), "TIME Q\r\nh W\r\n0 5\r\n1 7\r\n"));
        QVERIFY(kvltest::WriteFile(W("HOUSES.IDX"),
                                   "Houses\r\nof the valley\r\n2026\r\n"
                                   "Small house\r\nsmall.txt\r\n"));
        QVERIFY(kvltest::WriteFile(W("small.txt"), "a text to open\r\n"));
        QVERIFY(OpenWindow());
        window->ReadaFile(W("house.dck"));
    }
    void cleanup()
    {
        kvl::setDialogs(&script);
        if (window)
            delete kvltest::TableOf(*window);
    }

    void disabledButtonsAreNotPressed_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("fromFiles");
        // The file seam answers from a file: only the states that the
        // dialog's own activation leaves.
        for (const char* road : {"New Table with no parameter",
                                 "Plot Setup on a file without two columns",
                                 "Select Project with no entry chosen"}) {
            QTest::addRow("%s, in process", road) << QString::fromLatin1(road) << false;
            QTest::addRow("%s, from files", road) << QString::fromLatin1(road) << true;
        }
        for (const char* road : {"Insert/Delete Vars with every parameter left out",
                                 "Plot Setup with no Y column chosen",
                                 "Print with no window chosen, to a PDF file"})
            QTest::addRow("%s, in process", road) << QString::fromLatin1(road) << false;
    }
    void disabledButtonsAreNotPressed()
    {
        QFETCH(QString, road);
        QFETCH(bool, fromFiles);
        const QString log = W(QStringLiteral("dialogs.log"));
        const QString answers = W(QStringLiteral("answers.txt"));
        FileScriptDialogs files(log, answers);
        QByteArray answerLines = "OK\nOK\nOK\n";
        if (road.startsWith(QLatin1String("Select Project")))
            answerLines.prepend(QFile::encodeName(W(QStringLiteral("HOUSES.IDX"))) + "\n");
        QVERIFY(kvltest::WriteFile(answers, answerLines));
        if (fromFiles)
            kvl::setDialogs(&files);
        else
            Answer(road);
        const QString caption = Run(road);
        QStringList lines = QString::fromUtf8(kvltest::ReadFile(log)).split(QLatin1Char('\n'),
                                                                           Qt::SkipEmptyParts);
        if (!fromFiles) {
            for (const auto& r : script.records())
                lines << dialogLogLine(r.caption, r.text, r.buttons, r.answer);
        }
        const QString refusal = caption + QStringLiteral(" |  | OK,Cancel | ") + kRefused;
        QVERIFY2(lines.contains(refusal), qPrintable(lines.join(QLatin1Char('\n'))));
        if (road.startsWith(QLatin1String("Insert/Delete Vars"))) {
            QVERIFY(kvltest::TableOf(*window));
            QCOMPARE(kvltest::TableOf(*window)->ColCount(), 4);   // the columns are kept
            QVERIFY(!kvltest::TableOf(*window)->Modified);
        } else {
            QCOMPARE(Made(), QString());
        }
    }
};

QTEST_MAIN(DisabledButtonsTest)
#include "disabledbuttons_qtest.moc"
