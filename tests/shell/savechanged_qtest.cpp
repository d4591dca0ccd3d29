// Saves write only what changed: a text window whose text is the one it read
// or last wrote leaves its file alone on every road that saves, and a
// question whose Yes would throw away another program's change defaults
// to No.

#include "platform/AtomicSave.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/logic/Globals.h"

#include <QAction>
#include <QFile>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <optional>

#include <sys/time.h>

using namespace kvl;

namespace {

// Files nobody here wrote: a shell script with LF line ends, a binary opened
// by mistake, and a deck with CR LF.
const QByteArray Script = "#!/bin/sh\necho ran\n";
const QByteArray Binary = QByteArray("\x7f" "ELF\x00\x01\n\xff\r\n\x80\nend", 16);
const QByteArray Deck = "SIMULATION 0 1 1\r\nEND\r\n";

// Sets a file's modification time well in the past, so that any write shows.
bool MakeOld(const QString& path)
{
    const timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

}  // namespace

class SaveChangedTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

    // Writes a file, dates it back and opens it in a window of its own.
    TEditForm* Open(const QString& name, const QByteArray& bytes)
    {
        if (!kvltest::WriteFile(W(name), bytes, name.endsWith(QLatin1String(".sh")))
            || !MakeOld(W(name)) || !window->ReadaFile(W(name)))
            return nullptr;
        return qobject_cast<TEditForm*>(window->ActiveChild());
    }

    // Types a character and takes it back with Backspace: modified, yet the
    // text is the one read.
    static void TypeAndTakeBack(TEditForm* form)
    {
        form->Editor->moveCursor(QTextCursor::End);
        QTest::keyClick(form->Editor, Qt::Key_X);
        QTest::keyClick(form->Editor, Qt::Key_Backspace);
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
    }

    // Each road that saves, with windows whose text is as read: no file is
    // written, each keeps its bytes and its stamp (the file itself and its
    // modification time).
    void unchangedTextIsNotWritten_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("takenBack");  // typed and taken back, or untouched
        QTest::newRow("File > Save, untouched") << "save" << false;
        QTest::newRow("File > Save, typed and taken back") << "save" << true;
        QTest::newRow("close question, Yes") << "close" << true;
        QTest::newRow("Exit question, Yes") << "exit" << true;
        QTest::newRow("Calculate's question, Yes") << "calculate" << true;
    }
    void unchangedTextIsNotWritten()
    {
        QFETCH(QString, road);
        QFETCH(bool, takenBack);
        MakeWindow();
        QVERIFY(kvltest::WriteFile(W("engine/KORVAL.exe"), "#!/bin/sh\n", true));
        DirectorySettings.Directories[0] = W("engine");
        const QList<TEditForm*> forms = {Open(QStringLiteral("run.sh"), Script),
                                         Open(QStringLiteral("blob.bin"), Binary),
                                         Open(QStringLiteral("heat.dck"), Deck)};
        QVERIFY(!forms.contains(nullptr));
        TEditForm* deck = forms.last();
        const QStringList names = {W("run.sh"), W("blob.bin"), W("heat.dck")};
        QList<std::optional<TDiskStamp>> stamps;
        for (const QString& name : names)
            stamps.append(DiskStampOf(name));
        // Each window holds the text it read, modified or untouched.
        for (TEditForm* form : forms) {
            if (takenBack)
                TypeAndTakeBack(form);
            QCOMPARE(form->IsModified(), takenBack);
        }

        for (int k = 0; k < forms.size(); ++k)
            script.answer(QStringLiteral("Yes"));
        int questions = 0;
        if (road == QLatin1String("save")) {
            window->Save1->trigger();
        } else if (road == QLatin1String("close")) {
            for (TEditForm* form : forms)
                form->close();
            questions = 3;
        } else if (road == QLatin1String("exit")) {
            window->Exit1->trigger();
            questions = 3;
        } else {
            window->ActivateChild(deck);
            window->Calculate1->trigger();
            questions = 1;
        }
        // The question was asked where the road asks one.
        QCOMPARE(kvltest::Messages(script).size(), questions);
        QCOMPARE(kvltest::ReadFile(W("run.sh")), Script);
        QCOMPARE(kvltest::ReadFile(W("blob.bin")), Binary);
        QCOMPARE(kvltest::ReadFile(W("heat.dck")), Deck);
        for (int k = 0; k < names.size(); ++k)
            QVERIFY2(DiskStampOf(names.at(k)) == stamps.at(k), qPrintable(names.at(k)));
        if (road == QLatin1String("save") || road == QLatin1String("calculate"))
            QVERIFY(!deck->IsModified());
    }

    // A window that changed is written as before, CR LF, and reopens as
    // saved; saved again unchanged it is left alone.
    void changedTextIsWrittenAndReopens()
    {
        MakeWindow();
        TEditForm* script_ = Open(QStringLiteral("run.sh"), Script);
        QVERIFY(script_);
        script_->Editor->moveCursor(QTextCursor::End);
        script_->Editor->insertPlainText(QStringLiteral("\nexit 0"));
        window->Save1->trigger();
        const QByteArray written = "#!/bin/sh\r\necho ran\r\nexit 0\r\n";
        QCOMPARE(kvltest::ReadFile(W("run.sh")), written);
        QVERIFY(!script_->IsModified());
        script_->close();
        QVERIFY(MakeOld(W("run.sh")));
        TEditForm* again = Open(QStringLiteral("run.sh"), written);
        QVERIFY(again);
        QCOMPARE(again->Editor->toPlainText(), QStringLiteral("#!/bin/sh\necho ran\nexit 0"));
        const std::optional<TDiskStamp> stamp = DiskStampOf(W("run.sh"));
        window->Save1->trigger();
        QCOMPARE(kvltest::ReadFile(W("run.sh")), written);
        QVERIFY(DiskStampOf(W("run.sh")) == stamp);
        QVERIFY(script.records().isEmpty());
    }

    // "Save over it?" after another program changed the file: Enter (the
    // default button, which answers when the script has none) keeps the
    // other program's change.
    void theOtherProgramsChangeIsKeptByDefault()
    {
        MakeWindow();
        TEditForm* deck = Open(QStringLiteral("heat.dck"), Deck);
        QVERIFY(deck);
        deck->Editor->insertPlainText(QStringLiteral("* mine\n"));
        QVERIFY(kvltest::WriteFile(W("heat.dck"), "theirs\r\n"));
        window->Save1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().text,
                 W("heat.dck")
                     + " was changed by another program since it was opened. Save over it?");
        QCOMPARE(script.records().first().buttons, QStringLiteral("Yes,No"));
        QCOMPARE(script.records().first().answer, QStringLiteral("No"));
        QCOMPARE(kvltest::ReadFile(W("heat.dck")), QByteArray("theirs\r\n"));
        QVERIFY(deck->IsModified());
    }
};

QTEST_MAIN(SaveChangedTest)
#include "savechanged_qtest.moc"
