// Select Project and the help text viewer, driven for real.

#include "forms/IndexDlg.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <memory>

using namespace kvl;

class IndexDlgTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir;
    ScriptedDialogs script;
    std::unique_ptr<TKVLSHELLFORM> window;

    QString P(const QString& name) const { return programDir.filePath(name); }

    void MakeWindow(bool formik)
    {
        window.reset();
        window = kvltest::MakeMainWindow(programDir.path(), formik);
        QVERIFY(window);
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
        QVERIFY(kvltest::WriteFile(P("HOUSES.IDX"),
                                   "Houses\r\nof the valley\r\n2026\r\n"
                                   "Small house\r\nsmall.txt,small.bmp,small.hlp\r\n"
                                   "Gone\r\ngone.kvd\r\n"));
        QVERIFY(kvltest::WriteFile(P("small.txt"), "a text to open\r\n"));
        QVERIFY(kvltest::WriteFile(P("small.hlp"), "Walls.\r\n"));
    }

    void formikFirstOpenShowsTheProject()
    {
        MakeWindow(true);
        QVERIFY(window->IndexFilesFound);
        QStringList seen;
        script.answerWith([&seen](const ScriptedDialogs::Record&, QDialog* dialog) {
            auto* index = qobject_cast<TIndexDlg*>(dialog);
            if (!index)
                return QStringLiteral("Cancel");
            seen << index->Label1->text() << QString::number(index->theList->count());
            index->theList->setCurrentRow(0);
            index->OKBtn->click();
            return QString();
        });
        window->Open1->trigger();
        QCOMPARE(seen, QStringList({"Houses", "2"}));
        // Opening a plain text in FORMIK is allowed, with its warning.
        QCOMPARE(script.records().size(), 2);
        // The index file found at start-up is a bare name in the program
        // directory, which is the working directory: so is the entry.
        QCOMPARE(script.records().at(0).text, QStringLiteral("small.txt is not a FORMIK file."));
        QCOMPARE(script.records().at(1).caption, QStringLiteral("Select Project"));
        QCOMPARE(window->Children().size(), 1);
        QCOMPARE(window->Children().first()->FileName(), QStringLiteral("small.txt"));
        // The second Open shows the open dialog with the index files first.
        script.clear();
        script.answer(QStringLiteral("Cancel"));
        window->Open1->trigger();
        QCOMPARE(script.records().first().kind, QStringLiteral("open"));
        QCOMPARE(script.records().first().text, QStringLiteral("*.IDX"));
    }

    void entriesButtonsAndMissingFiles()
    {
        MakeWindow(false);
        QDir::setCurrent(programDir.path());
        TIndexDlg dialog(*window, window.get());
        dialog.IndexFile = P("HOUSES.IDX");
        dialog.FormActivate();
        // An entry named relatively opens with the index file's directory.
        dialog.theList->setCurrentRow(0);
        dialog.OKBtn->click();
        QCOMPARE(window->Children().size(), 1);
        QCOMPARE(window->Children().first()->FileName(), P("small.txt"));
        dialog.FormActivate();
        QVERIFY(!dialog.OKBtn->isEnabled());
        dialog.theList->setCurrentRow(0);
        QVERIFY(dialog.OKBtn->isEnabled());
        QVERIFY(dialog.HelpBtn->isEnabled());
        dialog.theList->setCurrentRow(1);
        QVERIFY(!dialog.OKBtn->isEnabled());
        QVERIFY(!dialog.HelpBtn->isEnabled());
        // A double click on a missing entry reports it and closes.
        dialog.theListDblClick();
        QCOMPARE(script.records().last().text, QStringLiteral("File gone.kvd was not found"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Chosen with the arrow keys, an entry opens with Enter, as the dialog's
    // default button OK opens it.
    void enterOpensTheChosenEntry()
    {
        MakeWindow(false);
        QDir::setCurrent(programDir.path());
        TIndexDlg dialog(*window, window.get());
        dialog.IndexFile = P("HOUSES.IDX");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        dialog.theList->setFocus();
        QTRY_VERIFY(dialog.theList->hasFocus());
        QTest::keyClick(dialog.theList, Qt::Key_End);
        QTest::keyClick(dialog.theList, Qt::Key_Up);
        QCOMPARE(dialog.theList->currentRow(), 0);
        QVERIFY(dialog.OKBtn->isEnabled());
        QTest::keyClick(dialog.theList, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(window->Children().size(), 1);
        QCOMPARE(window->Children().first()->FileName(), P("small.txt"));
    }

    // After its help viewer closes the dialog starts afresh: no entry
    // chosen, OK and Help disabled.
    void helpViewerClosedResetsTheDialog()
    {
        MakeWindow(false);
        QDir::setCurrent(programDir.path());
        TIndexDlg dialog(*window, window.get());
        dialog.IndexFile = P("HOUSES.IDX");
        dialog.FormActivate();
        dialog.theList->setCurrentRow(0);
        QVERIFY(dialog.HelpBtn->isEnabled());
        QString memo;
        script.answerWith([&memo](const ScriptedDialogs::Record&, QDialog* viewer) {
            memo = viewer->findChild<QPlainTextEdit*>("HelpMemo")->toPlainText();
            return QStringLiteral("OK");
        });
        dialog.HelpBtn->click();
        QCOMPARE(memo, QStringLiteral("Walls.  "));
        QCOMPARE(dialog.theList->currentRow(), -1);
        QCOMPARE(dialog.theList->count(), 2);
        QVERIFY(!dialog.OKBtn->isEnabled());
        QVERIFY(!dialog.HelpBtn->isEnabled());
        // Under a window manager the focus comes back to the list, which
        // then makes its first row current: that chooses nothing.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(dialog.theList, &back);
        QCOMPARE(dialog.theList->currentRow(), 0);
        QVERIFY(!dialog.OKBtn->isEnabled());
        QVERIFY(!dialog.HelpBtn->isEnabled());
        // An arrow key chooses, as a click does.
        QTest::keyClick(dialog.theList, Qt::Key_Down);
        QTest::keyClick(dialog.theList, Qt::Key_Up);
        QVERIFY(dialog.OKBtn->isEnabled());
    }

    // An entry in another directory opens as File > Open opens it: from its
    // own directory, where the form finds the picture it names.
    void anEntryElsewhereOpensFromItsOwnDirectory()
    {
        MakeWindow(false);
        QDir::setCurrent(programDir.path());
        QVERIFY(QDir().mkdir(P("far")));
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/FORMDEMO.BMP"), P("far/PIC.BMP")));
        QVERIFY(kvltest::WriteFile(P("far/FAR.KVD"), "*FORMIK\r\n*|<PICTURE>PIC.BMP CENTER\r\n"
                                                      "*|Height|m|ft|1|3.2808|0|99|2\r\n"
                                                      "H = 2.0\r\n"));
        QVERIFY(kvltest::WriteFile(P("FAR.IDX"), "Far\r\naway\r\n2026\r\nFar form\r\n"
                                                  + P("far/FAR.KVD").toUtf8() + "\r\n"));
        const auto answer = [&](const ScriptedDialogs::Record& record, QDialog* dialog) {
            if (record.kind == QLatin1String("open"))
                return P("FAR.IDX");
            if (auto* index = qobject_cast<TIndexDlg*>(dialog)) {
                index->theList->setCurrentRow(0);
                index->OKBtn->click();
            }
            return QString();
        };
        script.answerWith(answer);  // the open dialog
        script.answerWith(answer);  // Select Project
        window->Open1->trigger();
        const auto& records = script.records();
        QVERIFY2(std::none_of(records.begin(), records.end(),
                              [](const ScriptedDialogs::Record& r) {
                                  return r.kind == QLatin1String("message");
                              }),
                 qPrintable(records.isEmpty() ? QString() : records.last().text));
        QCOMPARE(window->Children().size(), 1);
        QCOMPARE(QDir::currentPath(), QFileInfo(P("far")).canonicalFilePath());
    }

    // An index that cannot be read is reported once each time the dialog is
    // shown, however often it is activated: closing the report activates it
    // again, which would otherwise report it again, and again.
    void anUnreadableIndexIsReportedOncePerShowing()
    {
        MakeWindow(false);
        QDir::setCurrent(programDir.path());
        const QString broken = P("BROKEN.IDX");
        QVERIFY(QDir().mkdir(broken));
        int shown = 0;
        const auto answer = [&](const ScriptedDialogs::Record& record, QDialog* dialog) {
            if (record.kind == QLatin1String("open"))
                return broken;
            if (!qobject_cast<TIndexDlg*>(dialog))
                return QStringLiteral("OK");
            ++shown;
            // The dialog comes back from other windows twice.
            for (int i = 0; i < 2; ++i) {
                QEvent activate(QEvent::WindowActivate);
                QCoreApplication::sendEvent(dialog, &activate);
            }
            return QStringLiteral("Cancel");
        };
        // Every box and dialog of both showings, whatever their order.
        for (int i = 0; i < 20; ++i)
            script.answerWith(answer);
        for (int showing = 1; showing <= 2; ++showing) {
            window->Open1->trigger();
            QCOMPARE(shown, showing);
            const auto& records = script.records();
            QCOMPARE(std::count_if(records.begin(), records.end(),
                                   [](const ScriptedDialogs::Record& r) {
                                       return r.text.contains(QStringLiteral("could not be read"));
                                   }),
                     showing);
        }
    }

    void helpViewerShowsTheTextOrItsSize()
    {
        MakeWindow(false);
        TAddHelpDlg viewer;
        viewer.Subject = QStringLiteral("Small house");
        viewer.HelpFile = P("small.hlp");
        viewer.SetupWindow();
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Help for Small house"));
        QCOMPARE(viewer.HelpMemo->toPlainText(), QStringLiteral("Walls.  "));
        QVERIFY(kvltest::WriteFile(P("big.hlp"), QByteArray(60001, 'x')));
        TAddHelpDlg big;
        big.HelpFile = P("big.hlp");
        big.SetupWindow();
        QCOMPARE(script.records().last().text,
                 QStringLiteral("This file contains 60001 characters.  The maximum is 60000"
                                " characters.  Sorry..."));
        QCOMPARE(big.HelpMemo->toPlainText(),
                 QStringLiteral("Help is not available for this subject"));
        // Exactly 60000 bytes: 240 lines of 248 characters and CR LF.
        QVERIFY(kvltest::WriteFile(P("exact.hlp"), (QByteArray(248, 'x') + "\r\n").repeated(240)));
        TAddHelpDlg exact;
        exact.HelpFile = P("exact.hlp");
        exact.SetupWindow();
        QCOMPARE(exact.HelpMemo->toPlainText().size(), 249 * 240);
    }
};

QTEST_MAIN(IndexDlgTest)
#include "indexdlg_qtest.moc"
