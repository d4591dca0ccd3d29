// Runs from the shell and outside programs, with stand-in programs that
// record how they were started, and one run of the real runner and engine.

#include "app/DeckRun.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/Compilin.h"
#include "shell/EditorU.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

using namespace kvl;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    // A failed write is reported through QVERIFY, which leaves only this helper; the calling test
    // goes on.
    QVERIFY(kvltest::WriteFile(path, bytes, executable));
}

QStringList ReadLines(const QString& path)
{
    // A file that cannot be opened, such as a log not yet written, gives an empty list; the
    // polling checks wait on that.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so bytes that are not UTF-8 come back unchanged;
    // empty lines are dropped.
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A program that writes its working directory and arguments, one a line,
// to log, and leaves a listing and an output beside the deck it was given.
QByteArray Recorder(const QString& log)
{
    // The first log line is $PWD, written with '>' so that each start replaces the last log; each
    // argument follows on a line of its own, which keeps spaces inside an argument. ${1%%.*} cuts
    // the first argument at its first dot, so /w/heat run.dck gives /w/heat run.LST and /w/heat
    // run.O1.
    return "#!/bin/sh\n"
           "printf '%s\\n' \"$PWD\" > '" + log.toLatin1() + "'\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.toLatin1() + "'; done\n"
           "if [ -n \"$1\" ]; then base=\"${1%%.*}\"; echo list > \"$base.LST\";"
           " echo out > \"$base.O1\"; fi\n";
}

}  // namespace

class RunsTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // Every recorder writes to this one log in the work directory.
    QString Log() const { return work.filePath(QStringLiteral("started.log")); }

    // Writes a two-line deck to path, opens it, and returns the active child as an editor, or null
    // if the active child is not one.
    TEditForm* OpenDeck(const QString& path)
    {
        WriteFile(path, "SIMULATION 0 1 1\r\nEND\r\n");
        window->ReadaFile(path);
        return qobject_cast<TEditForm*>(window->ActiveChild());
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        // Commands and UseMoltera are globals the tests change, so they are reset before each
        // test.
        for (QString& command : Commands)
            command.clear();
        UseMoltera = false;
    }

    void calculatePassesTheDeckAsOneArgument()
    {
        MakeWindow();
        // Both the engine directory and the deck path hold spaces: a command line split at spaces
        // would hand the runner more than one argument.
        const QString engine = W("engine dir");
        WriteFile(engine + "/KORVAL.exe", Recorder(Log()), true);
        DirectorySettings.Directories[0] = engine;
        TEditForm* deck = OpenDeck(W("my decks/heat run.dck"));
        QVERIFY(deck);
        QDir::setCurrent(work.path());
        window->Calculate1->trigger();
        QVERIFY(script.records().isEmpty());  // unchanged: no question
        const QStringList lines = ReadLines(Log());
        // mid(1) skips the $PWD line, so what remains is exactly the runner's arguments.
        QCOMPARE(lines.mid(1), QStringList({W("my decks/heat run.dck")}));
        // The runner starts in the shell's working directory, which is kept.
        QCOMPARE(QDir(lines.value(0)).canonicalPath(), QDir(work.path()).canonicalPath());
        QCOMPARE(QDir::current().canonicalPath(), QDir(work.path()).canonicalPath());
        // The run's listing and output are offered.
        QCOMPARE(window->Listing1->text(),
                 QStringLiteral("Listing ") + W("my decks/heat run.LST"));
        // The listing menu item is enabled once the LST file written by the recorder is there.
        QVERIFY(window->Listing1->isEnabled());
        // The recorder left one output file, so the Output menu offers a single item, named
        // without its directory.
        QCOMPARE(window->Output1->actions().size(), 1);
        QCOMPARE(window->Output1->actions().first()->text(), QStringLiteral("heat run.O1"));
    }

    // A deck whose directory's name is not UTF-8 reaches the runner as the
    // bytes of its name; a runner in such a directory is found and started.
    void calculatePassesTheBytesOfADeckNameThatIsNotUtf8()
    {
        MakeWindow();
        // The directory is made from raw bytes with mkdir and fopen, bypassing QString, so its
        // name holds a byte that is not valid UTF-8; decodeFileName gives the QString form the
        // shell is handed.
        const QByteArray dir = encodeFileName(work.path()) + "/caf\xe9";
        QCOMPARE(::mkdir(dir.constData(), 0700), 0);
        std::FILE* runner = std::fopen((dir + "/KORVAL.exe").constData(), "wb");
        QVERIFY(runner);
        std::fputs(Recorder(Log()).constData(), runner);
        std::fclose(runner);
        QCOMPARE(::chmod((dir + "/KORVAL.exe").constData(), 0700), 0);
        DirectorySettings.Directories[0] = decodeFileName(dir);
        std::FILE* deck = std::fopen((dir + "/run.dck").constData(), "wb");
        QVERIFY(deck);
        std::fputs("SIMULATION 0 1 1\r\nEND\r\n", deck);
        std::fclose(deck);
        QVERIFY(window->ReadaFile(decodeFileName(dir + "/run.dck")));
        window->Calculate1->trigger();
        QVERIFY(script.records().isEmpty());
        // The log is read as Latin-1, so the comparison checks the exact bytes the runner
        // received.
        QCOMPARE(ReadLines(Log()).mid(1), QStringList({QString::fromLatin1(dir + "/run.dck")}));
    }

    void calculatePassesTheRealNameOfADeckOpenedUpperCased()
    {
        MakeWindow();
        const QString engine = W("engine");
        WriteFile(engine + "/KORVAL.exe", Recorder(Log()), true);
        DirectorySettings.Directories[0] = engine;
        const QString real = W("kvl.x/w/run.dck");
        WriteFile(real, "SIMULATION 0 1 1\r\nEND\r\n");
        // The deck is opened by an upper-cased path; the runner must still be given the path with
        // its case as it stands on disk.
        QVERIFY(window->ReadaFile(UpperCaseStr(real)));
        window->Calculate1->trigger();
        QCOMPARE(ReadLines(Log()).mid(1), QStringList({real}));
    }

    void calculateAsksToSaveFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("ran");
        // Yes saves and then runs, No runs the unsaved file, and Cancel does neither.
        QTest::newRow("yes") << "Yes" << true << true;
        QTest::newRow("no") << "No" << false << true;
        QTest::newRow("cancel") << "Cancel" << false << false;
    }
    void calculateAsksToSaveFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, ran);
        MakeWindow();
        WriteFile(W("engine/KORVAL.exe"), Recorder(Log()), true);
        DirectorySettings.Directories[0] = W("engine");
        TEditForm* deck = OpenDeck(W("deck.dck"));
        deck->Editor->moveCursor(QTextCursor::End);
        // The inserted text marks the deck as modified, which makes Calculate ask about saving
        // first.
        deck->Editor->insertPlainText(QStringLiteral("\nEDITED"));
        script.answer(answer);
        window->Calculate1->trigger();
        // Exactly one question with Yes, No and Cancel, and one beep.
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().text,
                 QStringLiteral("Do you wish to save file ") + W("deck.dck")
                     + QStringLiteral(" before calling KORVAL?"));
        QCOMPARE(script.records().first().buttons, QStringLiteral("Yes,No,Cancel"));
        QCOMPARE(script.beeps(), 1);
        QFile file(W("deck.dck"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file on disk holds the edit only after Yes; the log exists only if the runner was
        // started.
        QCOMPARE(file.readAll().contains("EDITED"), saved);
        QCOMPARE(QFile::exists(Log()), ran);
    }

    void calculateDoesNotRunADeckThatCouldNotBeSaved()
    {
        MakeWindow();
        WriteFile(W("engine/KORVAL.exe"), Recorder(Log()), true);
        DirectorySettings.Directories[0] = W("engine");
        TEditForm* deck = OpenDeck(W("deck.dck"));
        deck->Editor->insertPlainText(QStringLiteral("EDITED "));
        // The deck's file has become a directory: the save must fail.
        QVERIFY(QFile::remove(W("deck.dck")));
        QVERIFY(QDir().mkpath(W("deck.dck")));
        script.answer(QStringLiteral("Yes"));
        window->Calculate1->trigger();
        QVERIFY(script.records().size() >= 2);  // the question, then the failure
        // After a failed save the runner is not started and the deck stays modified.
        QVERIFY(!QFile::exists(Log()));
        QVERIFY(deck->IsModified());
    }

    void calculateAsksForAMissingRunner_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void calculateAsksForAMissingRunner()
    {
        QFETCH(bool, choose);
        MakeWindow();
        WriteFile(W("runner/KORVAL.exe"), Recorder(Log()), true);
        // The engine directory setting names a directory that does not exist, so Calculate asks
        // for one; answering "runner" points it at the recorder.
        DirectorySettings.Directories[0] = W("nowhere");
        OpenDeck(W("deck.dck"));
        script.answer(choose ? W("runner") : QStringLiteral("Cancel"));
        window->Calculate1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().kind, QStringLiteral("directory"));
        // The setting changes only by the user's choice: the program
        // directory, looked in for want of the engine directory, is not
        // written into it.
        QCOMPARE(DirectorySettings.Directories[0], choose ? W("runner") : W("nowhere"));
        // The recorder is started only when a directory was chosen.
        QCOMPARE(QFile::exists(Log()), choose);
    }

    void calculateWithoutADeckDoesNothing()
    {
        MakeWindow();
        WriteFile(W("engine/KORVAL.exe"), Recorder(Log()), true);
        DirectorySettings.Directories[0] = W("engine");
        // Commands[0] names the recorder, so a start by Compile Module would leave a log behind.
        Commands[0] = W("engine/KORVAL.exe");
        // Calculate and Compile Module with no window open, then Calculate with a plain text file
        // active: none of them may show a dialog or start a program.
        window->Calculate1Click();
        window->CompileModule1Click();
        WriteFile(W("notes.txt"), "text\r\n");
        window->ReadaFile(W("notes.txt"));
        window->Calculate1Click();
        QVERIFY(script.records().isEmpty());
        QVERIFY(!QFile::exists(Log()));
    }

    void closingIsRefusedWhileTheShellWaits_data()
    {
        QTest::addColumn<bool>("exitCommand");
        QTest::addColumn<bool>("command");
        QTest::newRow("File > Exit during a run") << true << false;
        QTest::newRow("close box during a run") << false << false;
        QTest::newRow("File > Exit during a command") << true << true;
    }
    void closingIsRefusedWhileTheShellWaits()
    {
        // The run goes on with the window and its children when the runner
        // ends: closing under the wait freed them, and the shell crashed.
        QFETCH(bool, exitCommand);
        QFETCH(bool, command);
        MakeWindow();
        const QString fifo = W("release");
        // The runner blocks reading this FIFO until the test writes a line to it, which holds the
        // shell in its wait for as long as the test needs.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        WriteFile(W("engine/KORVAL.exe"),
                  "#!/bin/sh\nread line < '" + fifo.toLocal8Bit() + "'\n"
                  "base=\"${1%%.*}\"; echo list > \"$base.LST\"\n",
                  true);
        DirectorySettings.Directories[0] = W("engine");
        QVERIFY(OpenDeck(W("heat.dck")));
        QStringList waitsSeen;
        bool shownDuringWait = false;
        int childrenDuringWait = 0;
        // The timer fires from the event loop that keeps running while the shell waits, so this
        // lambda runs during the wait: it records what is waited for, tries to close, notes
        // whether the window and its one child survived, then releases the runner.
        QTimer::singleShot(0, window.get(), [&] {
            waitsSeen = waitingFor();
            if (exitCommand)
                window->Exit1->trigger();
            else
                window->close();
            shownDuringWait = window->isVisible();
            childrenDuringWait = int(window->Children().size());
            // Lets the runner end.
            QFile release(fifo);
            if (release.open(QIODevice::WriteOnly))
                release.write("\n");
        });
        // A command around a run (a form's before-run command, an
        // application link) is named as it was written.
        const QString runner = command ? W("engine/KORVAL.exe") + " " + W("heat.dck")
                                       : W("engine/KORVAL.exe") + " \"" + W("heat.dck") + "\"";
        if (command)
            QVERIFY(window->RunProgramOK(runner));
        else
            window->Calculate1->trigger();
        // Exactly one wait was seen, named as built above.
        QCOMPARE(waitsSeen, QStringList({runner}));
        QVERIFY(shownDuringWait);
        QCOMPARE(childrenDuringWait, 1);
        QCOMPARE(kvltest::Messages(script),
                 QStringList({"KVLSHELL cannot close while it waits for " + runner
                              + " to end. Close that program first, then exit."}));
        // The run ended as any other: its listing is offered.
        QCOMPARE(window->Listing1->isEnabled(), !command);
        // Once the runner is gone nothing is waited for, so the Exit below is allowed and frees
        // every child.
        QVERIFY(waitingFor().isEmpty());
        // Once nothing runs, the shell closes.
        window->Exit1->trigger();
        QVERIFY(!window->isVisible());
        QVERIFY(window->Children().isEmpty());
    }

    void anUntitledDeckRunsOnlyOnceSaved_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("staleFile");
        QTest::addColumn<bool>("ran");
        // The untitled deck runs only after Yes and a save under a new name; No and Cancel leave
        // it unrun, whether or not a file of the untitled name exists.
        QTest::newRow("no") << "No" << false << false;
        QTest::newRow("no, stale NoName file") << "No" << true << false;
        QTest::newRow("cancel, stale NoName file") << "Cancel" << true << false;
        QTest::newRow("yes, stale NoName file") << "Yes" << true << true;
    }
    void anUntitledDeckRunsOnlyOnceSaved()
    {
        QFETCH(QString, answer);
        QFETCH(bool, staleFile);
        QFETCH(bool, ran);
        MakeWindow();
        WriteFile(W("engine/KORVAL.exe"), Recorder(Log()), true);
        DirectorySettings.Directories[0] = W("engine");
        window->New1->trigger();
        auto* deck = qobject_cast<TEditForm*>(window->ActiveChild());
        QVERIFY(deck);
        const QString untitled = deck->FileName();
        // noName is the file of the untitled name under W; it is written only in the rows marked
        // stale.
        const QString noName = W(untitled);
        if (staleFile)
            WriteFile(noName, "STALE\r\n");
        deck->Editor->insertPlainText(QStringLiteral("SIMULATION 0 1 1"));
        // Two answers are queued: the first for the save question, the second for the save dialog
        // that Yes opens; after No or Cancel the second stays unused.
        script.answer(answer);
        // The save dialog, when Yes asks it, gets a name of the user's.
        script.answer(W("mine.dck"));
        // F8 starts the run through the keyboard, so the window must be active to receive the key.
        QVERIFY(ActivateWindow());
        QTest::keyClick(window.get(), Qt::Key_F8);
        QVERIFY(!script.records().isEmpty());
        QCOMPARE(script.records().first().text,
                 "Do you wish to save file " + untitled + " before calling KORVAL?");
        QCOMPARE(QFile::exists(Log()), ran);
        // The runner is given the name chosen in the save dialog, never the untitled one.
        if (ran)
            QCOMPARE(ReadLines(Log()).mid(1), QStringList({W("mine.dck")}));
        // A stale file of the untitled name is never run nor replaced.
        if (staleFile)
            QCOMPARE(kvltest::ReadFile(noName), QByteArray("STALE\r\n"));
    }

    void runProgramOkStartFailures()
    {
        MakeWindow();
        // A program path that does not exist is refused with a message naming the path.
        QVERIFY(!window->RunProgramOK(W("missing/PROG.EXE")));
        QCOMPARE(script.records().last().text,
                 QStringLiteral("File ") + W("missing/PROG.EXE") + QStringLiteral(" was not found."));
        WriteFile(W("plain.exe"), "not a program");
        // This RunProgramOK takes the program, its arguments and the text to name in messages; a
        // file that is not executable is reported as Error 5 with that text.
        QVERIFY(!RunProgramOK(W("plain.exe"), {}, W("plain.exe") + " x"));
        QCOMPARE(script.records().last().text,
                 QStringLiteral("Error 5 encountered while trying to call ") + W("plain.exe")
                     + " x");
        // A program is waited for: its record is there when the call returns.
        WriteFile(W("prog"), Recorder(Log()), true);
        // The command line is split with quotes honoured: the quoted program path, then "a b" as
        // one argument, then c.
        QVERIFY(window->RunProgramOK(QLatin1Char('"') + W("prog") + "\" \"a b\" c"));
        QCOMPARE(ReadLines(Log()).mid(1), QStringList({"a b", "c"}));
    }

    void aRunnerEndedByASignalIsReported()
    {
        // A runner that crashes (its engine took it down) has no normal
        // end: the message names the deck and the signal.
        MakeWindow();
        // The runner sends itself SIGSEGV, so it ends by a signal rather than by exiting.
        WriteFile(W("engine/KORVAL.exe"), "#!/bin/sh\nkill -SEGV $$\n", true);
        DirectorySettings.Directories[0] = W("engine");
        TEditForm* deck = OpenDeck(W("heat.dck"));
        QVERIFY(deck);
        window->Calculate1->trigger();
        QCOMPARE(script.records().size(), 1);
        // The message names the command as waited for, the signal's number and its name, under the
        // caption Error.
        QCOMPARE(script.records().last().text,
                 W("engine/KORVAL.exe") + " \"" + W("heat.dck")
                     + "\" was ended by signal 11 (Segmentation fault) before it finished.");
        QCOMPARE(script.records().last().caption, QStringLiteral("Error"));

        // A program that ends by itself passes, whatever its exit code.
        WriteFile(W("fails"), "#!/bin/sh\nexit 3\n", true);
        script.clear();
        // An exit code of 3 is a normal end: no message, and the call succeeds.
        QVERIFY(window->RunProgramOK(W("fails")));
        QVERIFY(script.records().isEmpty());
    }

    void utilitiesStartFromTheirDirectories_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("directory");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("moltera");
        // Columns: the action's object name, the index into Directories, the program file looked
        // for there, and the name used in the failure message; UseMoltera switches DORVIK1 to
        // MOLTERA.exe.
        QTest::newRow("dorvik") << "DORVIK1" << 1 << "DORVIK40.exe" << "DORVIK" << false;
        QTest::newRow("moltera") << "DORVIK1" << 1 << "MOLTERA.exe" << "MOLTERA" << true;
        QTest::newRow("zelmor") << "ZELMOR" << 2 << "ZELMOR.exe" << "ZELMOR" << false;
        QTest::newRow("vorlix") << "VORLIX1" << 3 << "VORLIX.exe" << "VORLIX" << false;
        QTest::newRow("waxel") << "WAXEL1" << 4 << "WAXEL.exe" << "WAXEL" << false;
        QTest::newRow("shedra") << "DEBUG1" << 5 << "SHEDRA.exe" << "TABRIX" << false;
    }
    void utilitiesStartFromTheirDirectories()
    {
        QFETCH(QString, item);
        QFETCH(int, directory);
        QFETCH(QString, program);
        QFETCH(QString, name);
        QFETCH(bool, moltera);
        MakeWindow();
        UseMoltera = moltera;
        QAction* action = window->findChild<QAction*>(item);
        QVERIFY(action);
        const QString dir = W("utility dir");
        QDir().mkpath(dir);
        // The setting is given a trailing separator, which the start must accept.
        DirectorySettings.Directories[directory] = dir + QLatin1Char('/');

        // Not there yet: the start fails with the program's name.
        action->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().text,
                 QStringLiteral("Error 2 encountered while trying to call ") + name);
        QCOMPARE(QDir::current().canonicalPath(), QDir(work.path()).canonicalPath());

        WriteFile(dir + QLatin1Char('/') + program, Recorder(Log()), true);
        script.clear();
        action->trigger();
        QVERIFY(script.records().isEmpty());
        // The log is polled because it need not exist when trigger returns; its first line, the
        // program's $PWD, must be the utility directory.
        QTRY_VERIFY(!ReadLines(Log()).isEmpty());
        QCOMPARE(QDir(ReadLines(Log()).first()).canonicalPath(), QDir(dir).canonicalPath());
        QCOMPARE(QDir::current().canonicalPath(), QDir(work.path()).canonicalPath());
    }

    // The shell goes back to its working directory after a run or a utility,
    // also when the directory's name is not UTF-8.
    void theWorkingDirectoryIsKeptWhateverItsName()
    {
        MakeWindow();
        // home is built from bytes that are not valid UTF-8, and the shell is moved into it before
        // each start.
        const QString home = decodeFileName(encodeFileName(work.path()) + "/caf\xe9 dir");
        QCOMPARE(::mkdir(encodeFileName(home).constData(), 0700), 0);
        QVERIFY(changeDirectory(home));

        const QString utilityDir = W("utility dir");
        WriteFile(utilityDir + "/ZELMOR.exe", Recorder(Log()), true);
        DirectorySettings.Directories[2] = utilityDir;
        window->ZELMOR->trigger();
        QTRY_VERIFY(!ReadLines(Log()).isEmpty());
        // After the utility starts, the shell's current directory is home again.
        QCOMPARE(currentDirectory(), home);

        const QString engine = W("engine");
        WriteFile(engine + "/KORVAL.exe", Recorder(Log()), true);
        DirectorySettings.Directories[0] = engine;
        QVERIFY(OpenDeck(W("decks/run.dck")));
        // The shell is put back in home before the run, so the check below sees only what
        // Calculate does.
        QVERIFY(changeDirectory(home));
        window->Calculate1->trigger();
        QVERIFY(script.records().isEmpty());
        QCOMPARE(ReadLines(Log()).mid(1), QStringList({W("decks/run.dck")}));
        QCOMPARE(currentDirectory(), home);
    }

    void utilityDirectoryChosenWhenMissing()
    {
        MakeWindow();
        DirectorySettings.Directories[2] = W("gone");
        // Cancel in the directory dialog leaves the setting as it was and starts nothing.
        script.answer(QStringLiteral("Cancel"));
        window->ZELMOR->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().kind, QStringLiteral("directory"));
        QCOMPARE(DirectorySettings.Directories[2], W("gone"));
        WriteFile(W("zel/ZELMOR.exe"), Recorder(Log()), true);
        script.answer(W("zel"));
        window->ZELMOR->trigger();
        // A chosen directory is stored in the setting, and the utility is then started from it.
        QCOMPARE(DirectorySettings.Directories[2], W("zel"));
        QTRY_VERIFY(QFile::exists(Log()));
    }

    void commandsAndTheirFailures()
    {
        MakeWindow();
        // With Commands[1] empty the rebuild fails with Error 2 and an empty command text.
        window->RebuildKORVAL1->trigger();
        QCOMPARE(script.records().last().text,
                 QStringLiteral("Error 2 encountered while trying to execute "));
        WriteFile(W("build tool"), Recorder(Log()), true);
        // The quoted tool path is one program even though it holds a space; "all" is its only
        // argument.
        Commands[1] = QLatin1Char('"') + W("build tool") + QStringLiteral("\" all");
        script.clear();
        window->RebuildKORVAL1->trigger();
        QVERIFY(script.records().isEmpty());
        QTRY_COMPARE(ReadLines(Log()).mid(1), QStringList({"all"}));

        // Compile Module gives the source file as one argument.
        QFile::remove(Log());
        WriteFile(W("src dir/type1.for"), "      END\r\n");
        window->ReadaFile(W("src dir/type1.for"));
        // Compile Module adds the active source file after the command's own arguments, as one
        // argument despite the space in its directory.
        Commands[0] = QLatin1Char('"') + W("build tool") + QStringLiteral("\" -c");
        window->CompileModule1->trigger();
        QTRY_COMPARE(ReadLines(Log()).mid(1), QStringList({"-c", W("src dir/type1.for")}));
        // A compile command that names no program fails with Error 2 naming the source file.
        Commands[0] = W("no compiler");
        window->CompileModule1->trigger();
        QCOMPARE(script.records().last().text,
                 QStringLiteral("Error 2 encountered while trying to compile ")
                     + W("src dir/type1.for"));
    }

    void formikUserCommandIsAskedAndKept()
    {
        MakeWindow(true);
        WriteFile(W("tool"), Recorder(Log()), true);
        Commands[2] = QStringLiteral("old");
        // The answer to the User Command input replaces Commands[2] and is run at once.
        script.answer(W("tool") + QStringLiteral(" x"));
        window->UserCommandItem->trigger();
        QCOMPARE(script.records().first().kind, QStringLiteral("input"));
        QCOMPARE(script.records().first().caption, QStringLiteral("User Command"));
        QCOMPARE(Commands[2], W("tool") + QStringLiteral(" x"));
        QTRY_COMPARE(ReadLines(Log()).mid(1), QStringList({"x"}));
        script.clear();
        script.answer(QStringLiteral("Cancel"));
        // Cancel keeps the stored command and runs nothing.
        window->UserCommandItem->trigger();
        QCOMPARE(Commands[2], W("tool") + QStringLiteral(" x"));
    }

    void statusWindowRedrawsAtMostEvery100ms()
    {
        uint32_t now = 5000;
        // A fake tick source gives the status window a time in ms that the test sets, starting at
        // 5000.
        setTickSource([&now] { return now; });
        TCompiling status;
        status.show();
        status.Update(7);  // right after showing: at once
        QCOMPARE(status.Repaints, 1);
        QCOMPARE(status.Label1->text(), QStringLiteral("Reading line "));
        QCOMPARE(status.LineL->text(), QStringLiteral("7"));
        // 50 ms after the last redraw is too soon: the count and the shown number stay as they
        // were.
        now += 50;
        status.Update(8);  // too soon
        QCOMPARE(status.Repaints, 1);
        QCOMPARE(status.LineL->text(), QStringLiteral("7"));
        // At 101 ms the window redraws; a negative value means a run, shown as "KORVAL Run " with
        // its absolute value, 3.
        now += 51;
        status.Update(-3);
        QCOMPARE(status.Repaints, 2);
        QCOMPARE(status.Label1->text(), QStringLiteral("KORVAL Run "));
        QCOMPARE(status.LineL->text(), QStringLiteral("3"));
        now += 200;
        // Zero shows "Loading... " and hides the number.
        status.Update(0);
        QCOMPARE(status.Label1->text(), QStringLiteral("Loading... "));
        QVERIFY(status.LineL->isHidden());
        // An empty tick source restores the default clock for later tests.
        setTickSource({});
    }

    void exampleDeckRunsThroughTheRealRunner()
    {
        // The distribution copied aside, so the runner finds its engine,
        // its settings file and its error texts beside itself.
        const QString dist = W("dist");
        QVERIFY(kvltest::CopyDistribution(dist));
        // Without the runner in the copied distribution the test is skipped, not failed.
        if (!QFile::exists(dist + QStringLiteral("/KORVAL.exe")))
            QSKIP("the runner is not in the distribution directory");
        // Line 2 of the run flags hides the progress window and lets the run
        // end without waiting for Continue.
        {
            QFile flags(dist + QStringLiteral("/CNFGKV.KVL"));
            QVERIFY(flags.open(QIODevice::ReadOnly));
            // The file is split into lines and the first byte of the second line is set to 'N',
            // then the file is written back whole.
            QList<QByteArray> lines = flags.readAll().split('\n');
            flags.close();
            QVERIFY(lines.size() > 2);
            lines[1][0] = 'N';
            QVERIFY(flags.open(QIODevice::WriteOnly | QIODevice::Truncate));
            flags.write(lines.join('\n'));
        }
        QFile example(QStringLiteral(KVL_SOURCE_DIR "/examples/EXAMPLE.DCK"));
        QVERIFY(example.copy(W("EXAMPLE.DCK")));
        // The runner's own boxes go to a log instead of the screen.
        qputenv("KVL_DIALOG_LOG", W("runner.log").toLocal8Bit());
        MakeWindow();
        DirectorySettings.Directories[0] = dist;
        window->ReadaFile(W("EXAMPLE.DCK"));
        window->Calculate1->trigger();
        qunsetenv("KVL_DIALOG_LOG");
        // On failure the runner's dialog log is shown, so the reason the listing is missing can be
        // read.
        QVERIFY2(window->Listing1->isEnabled(), qPrintable(ReadLines(W("runner.log")).join("\n")));
        QCOMPARE(window->Listing1->text(), QStringLiteral("Listing ") + W("EXAMPLE.LST"));
        QStringList outputs;
        for (QAction* item : window->Output1->actions())
            outputs << item->text();
        // The outputs are sorted because the order of the menu items is not what is checked here.
        outputs.sort();
        QCOMPARE(outputs, QStringList({"EXAMPLE.O2", "EXAMPLE.OUT"}));
        QCOMPARE(window->Opener->PlotDataFile, W("EXAMPLE.PLT"));
        window->Listing1->trigger();
        // Choosing the listing opens it in a window of the listing kind.
        QCOMPARE(window->ActiveChild()->Tag, int(ListingWindow));
    }
};

QTEST_MAIN(RunsTest)
#include "runs_qtest.moc"
