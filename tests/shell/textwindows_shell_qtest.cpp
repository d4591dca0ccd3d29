// The text window's saves through the main window's commands: a run of an
// untitled deck saves it under a name the user chooses, and Save As writes
// exactly the name chosen, never a file that is not a regular one.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/logic/Globals.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <sys/stat.h>

using namespace kvl;

class TextWindowsShellTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

    QString Log() const { return W(QStringLiteral("runner.log")); }

    // A new deck window with text typed into it, or nothing typed.
    TEditForm* NewDeck(const QString& typed)
    {
        window->New1->trigger();
        auto* deck = qobject_cast<TEditForm*>(window->ActiveChild());
        if (deck && !typed.isEmpty())
            deck->Editor->insertPlainText(typed);
        return deck;
    }

    QStringList Texts() const { return kvltest::Messages(script); }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
    }

    void calculateSavesAnUntitledDeckUnderAChosenName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");   // the save dialog's answer
        QTest::addColumn<bool>("ran");
        QTest::newRow("typed, a name chosen") << "SIMULATION 0 1 1" << "mine.dck" << true;
        QTest::newRow("nothing typed, a name chosen") << "" << "mine.dck" << true;
        QTest::newRow("save dialog cancelled") << "SIMULATION 0 1 1" << "Cancel" << false;
        QTest::newRow("a FIFO chosen") << "SIMULATION 0 1 1" << "pipe.dck" << false;
    }
    void calculateSavesAnUntitledDeckUnderAChosenName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(bool, ran);
        MakeWindow();
        // A runner that notes the deck it was given.
        QVERIFY(kvltest::WriteFile(W("engine/KORVAL.exe"),
                                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + Log().toLatin1() + "'\n",
                                   true));
        DirectorySettings.Directories[0] = W("engine");
        const bool fifo = chosen == QLatin1String("pipe.dck");
        if (fifo)
            QVERIFY(::mkfifo(QFile::encodeName(W(chosen)).constData(), 0600) == 0);
        TEditForm* deck = NewDeck(typed);
        QVERIFY(deck);
        const QString untitled = deck->FileName();
        script.answer(QStringLiteral("Yes"));
        script.answer(chosen == QLatin1String("Cancel") ? chosen : W(chosen));
        QVERIFY(ActivateWindow());
        QTest::keyClick(window.get(), Qt::Key_F8);

        // The question comes even for a deck with nothing typed: it has no
        // file to run. Yes always goes through the save dialog.
        QStringList texts = {"Do you wish to save file " + untitled + " before calling KORVAL?"};
        if (fifo)
            texts.append("Cannot save file \"" + W(chosen) + "\". " + W(chosen)
                         + " is not a regular file.");
        QCOMPARE(Texts(), texts);
        QCOMPARE(script.records().size(), texts.size() + 1);
        QCOMPARE(script.records()[1].kind, QStringLiteral("save"));
        QVERIFY(!QFile::exists(W(untitled)));
        QCOMPARE(QFile::exists(Log()), ran);
        if (!ran) {
            // Still the untitled deck it was, under its own name.
            QVERIFY(deck->Untitled());
            QCOMPARE(deck->FileName(), untitled);
            QCOMPARE(deck->IsModified(), !typed.isEmpty());
            return;
        }
        QCOMPARE(kvltest::ReadFile(Log()), W(chosen).toLatin1() + "\n");
        QCOMPARE(deck->FileName(), W(chosen));
        QVERIFY(!deck->IsModified());
        const QByteArray saved = typed.isEmpty() ? QByteArray() : typed.toLatin1() + "\r\n";
        QCOMPARE(kvltest::ReadFile(W(chosen)), saved);
        // Saved and unchanged, the deck runs again without a question.
        script.clear();
        QVERIFY(QFile::remove(Log()));
        QTest::keyClick(window.get(), Qt::Key_F8);
        QVERIFY(script.records().isEmpty());
        QVERIFY(QFile::exists(Log()));
    }

    // A name given for writing is the name written, whatever other spelling
    // lies beside it; reopened, the file shows the text and saves back.
    void saveAsWritesExactlyTheNameGiven()
    {
        MakeWindow();
        QVERIFY(kvltest::WriteFile(W("A.DCK"), "OTHER DECK\r\n"));
        TEditForm* deck = NewDeck(QStringLiteral("MY DECK"));
        QVERIFY(deck);
        script.answer(W("a.dck"));
        window->Saveas1->trigger();
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(deck->FileName(), W("a.dck"));
        QCOMPARE(deck->windowTitle(), W("a.dck"));
        QCOMPARE(kvltest::ReadFile(W("a.dck")), QByteArray("MY DECK\r\n"));
        QCOMPARE(kvltest::ReadFile(W("A.DCK")), QByteArray("OTHER DECK\r\n"));

        deck->CloseWithoutQuery();
        QVERIFY(window->ReadaFile(W("a.dck")));
        auto* reopened = qobject_cast<TEditForm*>(window->ActiveChild());
        QVERIFY(reopened);
        QCOMPARE(reopened->FileName(), W("a.dck"));
        QCOMPARE(reopened->Editor->toPlainText(), QStringLiteral("MY DECK"));
        reopened->Editor->appendPlainText(QStringLiteral("END"));
        window->Save1->trigger();
        QCOMPARE(kvltest::ReadFile(W("a.dck")), QByteArray("MY DECK\r\nEND\r\n"));
        QCOMPARE(kvltest::ReadFile(W("A.DCK")), QByteArray("OTHER DECK\r\n"));
    }

    // Save As onto a FIFO replaces nothing: the window says why, keeps its
    // name and its changes.
    void saveAsOntoAFifoIsRefused()
    {
        MakeWindow();
        const QString fifo = W("F.DCK");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY(kvltest::WriteFile(W("deck.dck"), "UNIT 1\r\n"));
        QVERIFY(window->ReadaFile(W("deck.dck")));
        auto* deck = qobject_cast<TEditForm*>(window->ActiveChild());
        QVERIFY(deck);
        deck->Editor->appendPlainText(QStringLiteral("UNIT 2"));
        script.answer(fifo);
        window->Saveas1->trigger();
        QCOMPARE(Texts(), QStringList({"Cannot save file \"" + fifo + "\". " + fifo
                                       + " is not a regular file."}));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(fifo).constData(), &info) == 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(deck->FileName(), W("deck.dck"));
        QCOMPARE(deck->windowTitle(), W("deck.dck"));
        QVERIFY(deck->IsModified());
        QCOMPARE(window->Opener->CurrentInputFile, W("deck.dck"));
        // The window's own file still takes its changes.
        script.clear();
        window->Save1->trigger();
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(kvltest::ReadFile(W("deck.dck")), QByteArray("UNIT 1\r\nUNIT 2\r\n"));
    }
};

QTEST_MAIN(TextWindowsShellTest)
#include "textwindows_shell_qtest.moc"
