// Input forms through the main window's commands: Save, Save As, Calculate
// and Edit FORMIK file.

#include "forms/Formik.h"
#include "forms/IndexDlg.h"
#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Printu.h"

#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/PrintDlg.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

using namespace kvl;

class FormShellTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // The active child as a form, or nullptr when none is active or the active child is no form.
    TFORMIKForm* Form() const { return qobject_cast<TFORMIKForm*>(window->ActiveChild()); }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        // Every example file is copied into the work directory for each test, so a test that
        // writes the demo form never changes the shared examples.
        const QDir examples(QStringLiteral(KVL_SOURCE_DIR "/examples"));
        for (const QString& name : examples.entryList(QDir::Files))
            QVERIFY(QFile::copy(examples.filePath(name), W(name)));
        QVERIFY(OpenWindow());
    }

    void formNamesThatAreNotUtf8OpenOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("command line") << "command";
        QTest::newRow("File > Open") << "open";
        QTest::newRow("recent list") << "recent";
        QTest::newRow("Select Project") << "project";
    }

    // A form named by bytes that are not UTF-8 opens as a deck of such a
    // name does, on every road that names it.
    void formNamesThatAreNotUtf8OpenOnEveryRoad()
    {
        QFETCH(QString, road);
        // The bare name is decoded from raw bytes, so the form's path holds bytes that are not
        // UTF-8.
        const QString bare = decodeFileName("form\xe9x.KVD");
        const QString name = W(bare);
        QVERIFY(saveFileAtomically(name, "*FORMIK\r\nA = 1\r\n*|A|m|ft|0|1|0|10|0\r\n"));
        if (road == QLatin1String("command")) {
            QVERIFY(window->OpenCommandLineFile(name, work.path()));
        } else if (road == QLatin1String("open")) {
            script.answer(name);
            window->Open1->trigger();
        } else if (road == QLatin1String("recent")) {
            // Opened once, closed, and opened again from the list.
            window->ReadaFile(name);
            QVERIFY(Form());
            QVERIFY(Form()->close());
            QVERIFY(!Form());
            // Closing the form puts its name on the recent list, and the last item is triggered.
            QVERIFY(!window->RecentFileItems().isEmpty());
            window->RecentFileItems().last()->trigger();
        } else {
            // The index file names the form by its bytes, in Latin-1.
            QVERIFY(kvltest::WriteFile(W("P.IDX"), "Forms\r\n\r\n\r\nOdd name\r\nform\xe9x.KVD\r\n"));
            // The Open dialog is answered with the index file, and the index dialog is then driven
            // by the callback below.
            script.answer(W("P.IDX"));
            // Inside the index dialog the first row is chosen and OK clicked; the empty return
            // gives no further answer, and any other dialog gets Cancel.
            script.answerWith([](const ScriptedDialogs::Record&, QDialog* dialog) {
                auto* index = qobject_cast<TIndexDlg*>(dialog);
                if (!index)
                    return QStringLiteral("Cancel");
                index->theList->setCurrentRow(0);
                index->OKBtn->click();
                return QString();
            });
            window->Open1->trigger();
        }
        QVERIFY(Form());
        QCOMPARE(Form()->FileName(), name);
        // On every road the form reads its one markup line, under the same path as written.
        QCOMPARE(Form()->Items.size(), size_t(1));
        QCOMPARE(kvltest::Messages(script), QStringList());
    }

    void saveWritesTheFormBack()
    {
        window->ReadaFile(W("FORMDEMO.KVD"));
        QVERIFY(Form());
        QCOMPARE(Form()->Tag, int(FormWindow));
        QVERIFY(window->Save1->isEnabled());
        QVERIFY(window->Calculate1->isEnabled());
        window->Save1->trigger();
        // Saved under its own name, with a backup of what was there.
        QVERIFY(QFile::exists(W("FORMDEMO.BAK")));
        QVERIFY(script.records().isEmpty());
    }

    void formViewPrintsItsItems()
    {
        window->ReadaFile(W("FORMDEMO.KVD"));
        TFORMIKForm* form = Form();
        QVERIFY(form);
        window->PrintDlg->FormActivate();
        // With the form active, the print dialog chooses it alone.
        QCOMPARE(window->PrintDlg->Chosen(), QList<TChildForm*>({form}));
        kvltest::RecordingCanvas canvas(1100, 2200);
        window->PrintDlg->PrintTo(canvas);
        QStringList texts;
        for (const auto& text : canvas.Texts)
            texts << text.text;
        for (const char* shown : {"Run title", "Start temperature", "Store material",
                                  "Store size", "Small (1 m3)", "Large (10 m3)", "Volume"})
            QVERIFY2(texts.contains(QLatin1String(shown)), shown);
        // The hidden group of the large store prints nothing: one Volume.
        QCOMPARE(texts.count(QStringLiteral("Volume")), 1);
        int frames = 0;
        int circles = 0;
        int discs = 0;
        for (const auto& shape : canvas.Shapes) {
            frames += shape.kind == QLatin1String("frame");
            circles += shape.kind == QLatin1String("circle");
            discs += shape.kind == QLatin1String("disc");
        }
        QVERIFY(frames >= 3);     // value boxes and the options check box
        QCOMPARE(circles, 2);     // the two radio buttons
        QCOMPARE(discs, 1);       // the chosen one
        // Pictures print centred between the print margins.
        QVERIFY(!canvas.Pictures.isEmpty());
        const int printLeft = kvl::TPrintJob(canvas).PrintLeft;
        for (const auto& picture : canvas.Pictures) {
            // Here the free width takes one and a half times the left margin from the page width;
            // for a left margin of 100 and a picture of 400 the free width is 550, so the
            // picture's left edge must be 375, within one unit.
            const int free = 1100 - (3 * printLeft) / 2 - picture.rect.width();
            QVERIFY(std::abs(picture.rect.left() - (free / 2 + printLeft)) <= 1);
        }
    }

    void saveAsWritesTheFormUnderTheNewName()
    {
        window->ReadaFile(W("FORMDEMO.KVD"));
        script.answer(W("copy.kvd"));
        window->Saveas1->trigger();
        QVERIFY(QFile::exists(W("copy.kvd")));
        QCOMPARE(Form()->FileName(), W("copy.kvd"));
        // Save As also makes the new name the current input file for the run commands.
        QCOMPARE(window->Opener->CurrentInputFile, W("copy.kvd"));
    }

    void calculateRunsTheForm()
    {
        const QString log = W("runner.log");
        // A shell script named as the engine writes its first argument to the log, so the test
        // sees the path Calculate passes.
        QVERIFY(kvltest::WriteFile(W("engine/KORVAL.exe"),
                                   "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + log.toLatin1() + "'\n",
                                   true));
        // The first directory entry points the run at the script.
        DirectorySettings.Directories[0] = W("engine");
        window->ReadaFile(W("FORMDEMO.KVD"));
        window->Calculate1->trigger();
        QCOMPARE(QString::fromLatin1(kvltest::ReadFile(log)).trimmed(), W("FORMDEMO.KVD"));
    }

    void editFormikFileOpensTheSourceView()
    {
        script.answer(W("FORMDEMO.KVD"));
        window->EditFORMIKfile1->trigger();
        // The form, and its diagram picture FORMDEMO.BMP.
        const QList<TFORMIKForm*> forms = kvltest::ChildrenOf<TFORMIKForm>(*window);
        // Edit FORMIK file opens the picture too, so the last form child is taken and made active.
        TFORMIKForm* form = forms.isEmpty() ? nullptr : forms.last();
        QVERIFY(form);
        window->MdiArea()->setActiveSubWindow(form);
        QCOMPARE(form->Tag, int(FormSourceWindow));
        QCOMPARE(form->TabControl->count(), 2);
        QVERIFY(form->Editor->toPlainText().contains(QStringLiteral("*FORMIK")));
        // The Source view prints its text.
        window->PrintDlg->FormActivate();
        QCOMPARE(window->PrintDlg->Chosen(), QList<TChildForm*>({form}));
        kvltest::RecordingCanvas canvas(1100, 2200);
        window->PrintDlg->PrintTo(canvas);
        QVERIFY(std::any_of(canvas.Texts.begin(), canvas.Texts.end(),
                            [](const auto& t) { return t.text == QLatin1String("*FORMIK"); }));
        // Save As of the unchanged Source writes the named file all the same.
        script.clear();
        script.answer(W("source copy.kvd"));
        window->Saveas1->trigger();
        // Save As writes the text even though the Source view was not changed, and the new name
        // becomes the current input file.
        QCOMPARE(kvltest::ReadFile(W("source copy.kvd")).isEmpty(), false);
        QCOMPARE(window->Opener->CurrentInputFile, W("source copy.kvd"));
        // A file that is not an input form is not opened for editing.
        QVERIFY(kvltest::WriteFile(W("plain.txt"), "text\r\n"));
        script.clear();
        script.answer(W("plain.txt"));
        window->EditFORMIKfile1->trigger();
        for (TChildForm* child : window->Children())
            QVERIFY(!qobject_cast<TFORMIKForm*>(child));
    }
};

QTEST_MAIN(FormShellTest)
#include "formshell_qtest.moc"
