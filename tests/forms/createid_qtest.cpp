// The distributable dialog, driven through the main window's command.

#include "forms/CreateIDDlg.h"
#include "forms/Formik.h"
#include "platform/AtomicSave.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/SettingsFiles.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

using namespace kvl;

// Drives the distributable dialog through the main window's command, with every modal dialog
// answered from a queue in the order shown. Each test starts from a fresh shell holding one form,
// the data file it assigns and a program file, so a build has something to copy from each source.
class CreateIdTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private slots:
    // The scripted dialogs stay installed for the whole class; each test only queues answers on
    // script or clears its records.
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    // Runs before every test. The form assigns out.dat on unit 12, so a correct build must copy
    // that data file beside the form. The current directory is set to the forms directory, so
    // relative names resolve there unless a test changes it.
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(OpenWindow());
        QVERIFY(kvltest::WriteFile(W("forms/a.kvd"), "*FORMIK\r\nASSIGN out.dat 12\r\n"));
        QVERIFY(kvltest::WriteFile(W("forms/out.dat"), "data\r\n"));
        QVERIFY(kvltest::WriteFile(programDir.filePath(QStringLiteral("FORMIK.EXE")), "shell"));
        QDir::setCurrent(W("forms"));
    }

    void buildsIntoANewDirectory()
    {
        const QString dest = W("dist");   // typed without a trailing separator
        // The first dialog shown is the create-distributable dialog. The lambda fills it as a user
        // would and accepts with OK. The list text "a.kvd\n\n" splits into three entries, a.kvd
        // and two empty ones, and all three are saved, as the count 3 in RIROZIVO.DFT shows.
        script.answerWith([&](const ScriptedDialogs::Record&, QDialog* dialog) {
            auto* dlg = qobject_cast<TCreateIDDlg*>(dialog);
            dlg->TitleEdit->setText(QStringLiteral("Houses"));
            dlg->theDirEdit->setText(dest);
            dlg->thelist->setPlainText(W("forms/a.kvd") + QStringLiteral("\n\n"));
            return QStringLiteral("OK");
        });
        // This answers the second dialog, the question whether to make the missing directory,
        // which is why records().at(1) is compared below.
        script.answer(QStringLiteral("Yes"));  // create the directory
        window->CreateDistributable1->trigger();
        // The question adds a separator to the typed path, so "dist" is shown as "dist/".
        QCOMPARE(script.records().at(1).text,
                 QStringLiteral("Directory ") + dest
                     + QStringLiteral("/ does not exist.  Create new directory?"));
        QCOMPARE(kvltest::ReadFile(dest + QStringLiteral("/a.kvd")),
                 QByteArray("*FORMIK\r\nASSIGN out.dat 12\r\n"));
        QCOMPARE(kvltest::ReadFile(dest + QStringLiteral("/out.dat")), QByteArray("data\r\n"));
        QCOMPARE(kvltest::ReadFile(dest + QStringLiteral("/FORMIK.EXE")), QByteArray("shell"));
        // The settings there name that directory as the engine's, and the
        // running shell now uses it too.
        TDftSettings written;
        // The settings written into the destination must load as a whole file, not merely exist.
        QCOMPARE(loadDftFile(dest + QStringLiteral("/KVLSHELL.DFT"), written),
                 DftLoadResult::Loaded);
        // Directories[0] holds the engine directory, both in the written file and in the live
        // settings, and each keeps the trailing separator added to the typed path.
        QCOMPARE(written.Directories.Directories[0], dest + QLatin1Char('/'));
        QCOMPARE(DirectorySettings.Directories[0], dest + QLatin1Char('/'));
        // The entries are kept as typed, and come back next time.
        QCOMPARE(kvltest::ReadFile(programDir.filePath(QStringLiteral("RIROZIVO.DFT"))),
                 ("Houses\r\n\r\n" + dest + "\r\n0\r\n3\r\n" + W("forms/a.kvd") + "\r\n\r\n\r\n")
                     .toLatin1());
        // After the title is cleared, FormActivate must bring back the saved title, which proves
        // the entries are read from RIROZIVO.DFT and not kept in the widget.
        window->CreateIDDlg->TitleEdit->clear();
        window->CreateIDDlg->FormActivate();
        QCOMPARE(window->CreateIDDlg->TitleEdit->text(), QStringLiteral("Houses"));
    }

    // Built straight after start-up, when the shell works in its program
    // directory: every name a form holds counts from the form's directory,
    // and each form of the distributable then opens there without a word.
    // A form whose name is not UTF-8 is listed, kept and copied as well.
    void builtRightAfterStartUpOpensEachForm()
    {
        // From here the current directory is the program directory, not the forms directory that
        // init set.
        QDir::setCurrent(programDir.path());
        QVERIFY(QDir().mkpath(W("src")));
        for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS",
                                 "FORMDEMO.TXT"}) {
            // KVL_SOURCE_DIR must expand to a string literal, because it is joined to the
            // following literal at compile time.
            QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/") + QLatin1String(name),
                                W("src/") + QLatin1String(name)));
        }
        // The picture lies one level down, so the odd form's name pics/PIC1.BMP resolves only when
        // counted from src.
        QVERIFY(QDir().mkpath(W("src/pics")));
        QVERIFY(QFile::copy(W("src/FORMDEMO.BMP"), W("src/pics/PIC1.BMP")));
        QVERIFY(kvltest::WriteFile(W("src/in.dat"), "1 2 3\r\n"));
        // The name holds a byte that is not valid UTF-8 by itself. decodeFileName gives the
        // QString under which the file is saved, listed and copied.
        const QString odd = W("src/") + decodeFileName("form\xe9x.KVD");
        QVERIFY(saveFileAtomically(odd, "*FORMIK\r\n*|<PICTURE>pics/PIC1.BMP LEFT\r\n"
                                        "ASSIGN in.dat 5\r\n*|?Input|0\r\n"));
        const QStringList forms{W("src/FORMDEMO.KVD"), odd};
        script.answerWith([&](const ScriptedDialogs::Record&, QDialog* dialog) {
            auto* dlg = qobject_cast<TCreateIDDlg*>(dialog);
            dlg->theDirEdit->setText(W("dist"));
            dlg->thelist->setPlainText(forms.join(QLatin1Char('\n')));
            return QStringLiteral("OK");
        });
        script.answer(QStringLiteral("Yes"));  // create the directory
        window->CreateDistributable1->trigger();
        // Every file named by either form, including the picture from the pics subdirectory, must
        // land directly in dist.
        for (const char* copied : {"FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS", "PIC1.BMP",
                                   "in.dat"})
            QVERIFY2(QFile::exists(W("dist/") + QLatin1String(copied)), copied);
        // The list keeps the name as it is on the disk.
        TCreateIDDlg* dlg = window->CreateIDDlg;
        // The list is cleared and reloaded through FormActivate. Comparing it with forms checks
        // that the odd name comes back unchanged after being saved and read.
        dlg->thelist->clear();
        dlg->FormActivate();
        QCOMPARE(dlg->thelist->toPlainText().split(QLatin1Char('\n')), forms);

        for (const QString& name : {QStringLiteral("FORMDEMO.KVD"), decodeFileName("form\xe9x.KVD")}) {
            // The records are cleared for each form, so Messages sees only what opening this one
            // form shows, and that must be nothing.
            script.clear();
            QVERIFY(changeDirectory(W("dist")));
            window->ReadaFile(W("dist/") + name);
            auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
            QVERIFY2(form && form->FileName() == W("dist/") + name, qPrintable(name));
            QCOMPARE(kvltest::Messages(script), QStringList());
        }
    }

    void anEmptyDestinationIsRefused()
    {
        const QByteArray dft = kvltest::ReadFile(programDir.filePath(QStringLiteral("KVLSHELL.DFT")));
        const QString engineDir = DirectorySettings.Directories[0];
        // Both an empty entry and one of only spaces are refused.
        for (const char* typed : {"", "   "}) {
            script.clear();
            script.answerWith([&](const ScriptedDialogs::Record&, QDialog* dialog) {
                auto* dlg = qobject_cast<TCreateIDDlg*>(dialog);
                dlg->theDirEdit->setText(QLatin1String(typed));
                dlg->thelist->setPlainText(W("forms/a.kvd"));
                return QStringLiteral("OK");
            });
            window->CreateDistributable1->trigger();
            // Exactly two dialogs must appear, the distributable dialog and the refusal. No
            // question about creating a directory follows.
            QCOMPARE(script.records().size(), 2);
            QCOMPARE(script.records().at(1).text,
                     QStringLiteral("The Destination Directory is empty.  Please enter the "
                                    "directory for the distributable."));
            // Nothing copied, the program's own settings untouched.
            QCOMPARE(kvltest::ReadFile(programDir.filePath(QStringLiteral("KVLSHELL.DFT"))), dft);
            QCOMPARE(DirectorySettings.Directories[0], engineDir);
            // The current directory is forms and the settings live in the program directory.
            // Neither one receives a form, the program or a settings file.
            QVERIFY(!QFile::exists(programDir.filePath(QStringLiteral("a.kvd"))));
            QVERIFY(!QFile::exists(W("forms/FORMIK.EXE")));
            QVERIFY(!QFile::exists(W("forms/KVLSHELL.DFT")));
        }
    }

    void aDirectoryThatCannotBeMadeEndsTheBuild()
    {
        // The destination has three missing parents. After Yes, making it fails, and the build
        // ends before any entries are saved.
        const QString dest = W("no/such/parent/dist");
        script.answerWith([&](const ScriptedDialogs::Record&, QDialog* dialog) {
            qobject_cast<TCreateIDDlg*>(dialog)->theDirEdit->setText(dest);
            return QStringLiteral("OK");
        });
        script.answer(QStringLiteral("Yes"));
        window->CreateDistributable1->trigger();
        QCOMPARE(script.records().last().text,
                 QStringLiteral("Cannot create directory ") + dest + QLatin1Char('/'));
        QVERIFY(!QFile::exists(programDir.filePath(QStringLiteral("RIROZIVO.DFT"))));
    }
};

// Generates main for this class. The moc include that follows is required because this Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(CreateIdTest)
#include "createid_qtest.moc"
