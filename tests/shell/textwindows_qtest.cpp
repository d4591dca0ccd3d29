// The text editor and viewer windows driven for real: names and kinds, the
// byte-exact round trip of a deck, failed saves, the close question, the
// comment toggle and context menu, find and replace through the dialogs,
// the viewer and the editor font from the settings.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"
#include "shell/Viewer.h"
#include "shell/logic/Globals.h"
#include "shell/logic/SearchBuffer.h"
#include "tests/support/FakeHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kvl;

namespace {

// Gives a marker in place of the bytes of a file that cannot be opened, so a missing file never
// compares equal to an expected empty byte array, as the rows for an empty file expect.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A failed QVERIFY or QCOMPARE here returns from this helper only: the test is still marked
// failed, but the caller goes on with whatever the file then holds.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // WriteOnly truncates an existing file, so shorter bytes fully replace longer ones; the file
    // is closed when it goes out of scope, so the bytes are on disk once the helper returns.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// With position before anchor the selection runs backwards, as the comment rows with anchor 7 and
// position 1 use; equal values just place the caret with nothing selected.
void Select(QPlainTextEdit* edit, int anchor, int position)
{
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Replaces the text of one line, as typing over it would.
void ReplaceLine(QPlainTextEdit* edit, int line, const QString& text)
{
    const QTextBlock block = edit->document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

// The inode, modification time and mode read here are what the helpers below and the FIFO and
// directory checks compare.
struct stat StatOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Sets the modification time of path to the given one.
bool SetModified(const QString& path, const timespec& when)
{
    // The first entry is the access time, left as it is by UTIME_OMIT; only the second, the
    // modification time, is set. With flag 0 a symbolic link is followed.
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// What another program does to a file a window has open, leaving it the
// size it was where it can: the changes a window must notice, and none.
void ChangeBehindTheWindow(const QString& how, const QString& path, const QByteArray& theirs)
{
    // Taken before any change, so the branches below can reuse the file's first inode and
    // modification time.
    const struct stat before = StatOf(path);
    // Writing theirs twice changes the size (twelve bytes over six in the shared-deck test) on the
    // same inode: the plainest change a window must notice.
    if (how == QLatin1String("rewritten in place")) {
        WriteBytes(path, theirs + theirs);
    } else if (how == QLatin1String("renamed over, same size and time")) {
        // Another program's atomic save: a new file put in its place.
        const QString temporary = path + QStringLiteral(".new");
        // The new file holds theirs, as many bytes as the old one, and gets the old modification
        // time, so only the changed inode tells the two apart.
        WriteBytes(temporary, theirs);
        QVERIFY(SetModified(temporary, before.st_mtim));
        QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                         QFile::encodeName(path).constData()) == 0);
        // If the file system gave the old inode back, this case would test nothing, so that is
        // checked here.
        QVERIFY(StatOf(path).st_ino != before.st_ino);
    } else if (how == QLatin1String("same size, a nanosecond later")) {
        // WriteBytes keeps the inode and the size but sets the time to now; SetModified then puts
        // it exactly one nanosecond after the old time. The carry turns, for example, 999999999 ns
        // into 0 ns of the next second.
        WriteBytes(path, theirs);
        timespec later = before.st_mtim;
        if (++later.tv_nsec == 1000000000) {
            later.tv_nsec = 0;
            ++later.tv_sec;
        }
        QVERIFY(SetModified(path, later));
        QCOMPARE(StatOf(path).st_ino, before.st_ino);
    } else if (how == QLatin1String("deleted")) {
        // With the file gone the window's save writes a new one without asking, as the "deleted"
        // row expects.
        QVERIFY(QFile::remove(path));
    }
}

}  // namespace

// One area holds the windows of every test, the scripted dialogs record each message and beep and
// give the answers queued for them, and one temporary directory holds every test's files for the
// whole run.
class TextWindowsTest : public QObject {
    Q_OBJECT
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;

    // Installed for the whole run by initTestCase and emptied before each test by init, so counts
    // of records and beeps start from zero in every test.
    ScriptedDialogs script;
    // Made in initTestCase and deleted in cleanupTestCase; each window a test makes is added to
    // it.
    QMdiArea* area = nullptr;
    // Shared by all tests and rows, so files such as adir and afifo made by one row are still
    // there for the next.
    QTemporaryDir dir;
    // The global settings as they were at the start; init puts them back, so the font values set
    // by one test do not reach the others.
    TOptionSettings savedOptions;

    // A name with a slash reaches into a subdirectory of the temporary directory, as "d.dck/plain"
    // does.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Each window is added to the shared area and shown, as a window the user opens would be;
    // CloseAll and cleanupTestCase close or delete what is left.
    TEditForm* NewEditor()
    {
        auto* form = new TEditForm(host_);
        area->addSubWindow(form);
        form->show();
        return form;
    }

    // A failed Open leaves no window behind; its error message stays in the script for the test to
    // check.
    TEditForm* OpenEditor(const QString& path)
    {
        TEditForm* form = NewEditor();
        if (!form->Open(path)) {
            form->CloseWithoutQuery();
            return nullptr;
        }
        return form;
    }

    // Closes every window left by a test without questions.
    void CloseAll()
    {
        // Editors are closed without the save question, so a window a test left modified neither
        // uses up a queued answer nor adds a record; other windows, such as viewers, just close.
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (auto* editor = qobject_cast<TEditForm*>(window))
                editor->CloseWithoutQuery();
            else
                window->close();
        }
        // Closing queues the windows' deletion; running the deferred deletes here makes sure they
        // are gone before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // From here on every message, question and beep goes to the script instead of a real
        // dialog, until cleanupTestCase sets it back to null.
        setDialogs(&script);
        savedOptions = OptionSettings;
        // A shown area of fixed size gives the windows room to lay out, as in the running program.
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
    }

    void cleanupTestCase()
    {
        CloseAll();
        // Deleting the area also deletes any windows still in it; the dialogs are unset only after
        // that, so a window that speaks while it closes still reaches the script.
        delete area;
        setDialogs(nullptr);
    }

    void init()
    {
        script.clear();
        // Restores the settings copied in initTestCase, whatever the last test set.
        OptionSettings = savedOptions;
    }

    void cleanup() { CloseAll(); }

    // First test of the run: the counter has given no number yet.
    void untitledWindowsAreNumberedInTheRun()
    {
        // The untitled counter counts for the whole run, and QtTest runs the slots in the order
        // they are declared, so any test placed before this one that makes an untitled window
        // would shift the expected numbers.
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            TEditForm* form = NewEditor();
            // An untitled window is a deck window, and its title is its file name.
            QCOMPARE(form->Tag, int(DeckWindow));
            QVERIFY(form->Untitled());
            QCOMPARE(form->windowTitle(), form->FileName());
            names.append(form->FileName());
        }
        QCOMPARE(names, QStringList({"NoName1.DCK", "NoName2.DCK", "NoName3.DCK"}));
    }

    // The kind is chosen from the extension, its case ignored: one that begins with ".dck" still
    // gives a deck window, and a dot in a directory name is not an extension.
    void kindFollowsExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("small .dek") << "model.dek" << int(DeckWindow);
        QTest::newRow(".DCK") << "MODEL.DCK" << int(DeckWindow);
        QTest::newRow("first four characters") << "model.dcks" << int(DeckWindow);
        QTest::newRow(".TXT") << "notes.TXT" << int(TextWindow);
        QTest::newRow(".FOR") << "type99.for" << int(TextWindow);
        QTest::newRow("dot only in directory") << "d.dck/plain" << int(TextWindow);
    }

    void kindFollowsExtension()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        const QString path = Path(name);
        // Makes the parent directory first, needed for the row whose name is "d.dck/plain".
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        WriteBytes(path, "LINE\r\n");
        TEditForm* form = OpenEditor(path);
        QVERIFY(form);
        QCOMPARE(form->Tag, kind);
        QCOMPARE(form->FileName(), path);
        QCOMPARE(form->windowTitle(), path);
        QVERIFY(!form->Untitled());
        // A freshly opened file holds nothing to save.
        QVERIFY(!form->IsModified());
    }

    void openEditSaveKeepsBytes_data()
    {
        // A line of 0 or more is the number, from 0, of the line replaced by the text in the unit
        // string below.
        QTest::addColumn<QByteArray>("input");
        // -1: nothing edited, so nothing is written; -2: the window's
        // modified flag set with the text as read, which writes nothing
        // either.
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray fixture = ReadBytes(QStringLiteral(KVL_TEST_DATA "/text/latin.dck"));
        QByteArray edited = fixture;
        // Only the fixture's second line changes (the line the edited rows replace), so any other
        // changed byte in the saved file is a fault of the save.
        edited.replace("UNIT 1 TYPE 14\tGAIN", "UNIT 1 TYPE 15\tGAIN");
        QTest::newRow("Latin-1 deck, one line edited") << fixture << 1 << edited;
        QTest::newRow("Latin-1 deck unedited") << fixture << -1 << fixture;
        // Rows marked -2 show that text typed and taken back writes the bytes as read, LF line
        // ends included.
        QTest::newRow("LF lines, typed and taken back") << QByteArray("A\nB\n") << -2
                                                        << QByteArray("A\nB\n");
        QTest::newRow("last line without end") << QByteArray("A\r\nB") << -2
                                               << QByteArray("A\r\nB");
        // A lone CR is no line end: "A\rB" is one line, and it must come back as it was read.
        QTest::newRow("CR inside a line") << QByteArray("A\rB\r\nC\r\n") << -1
                                          << QByteArray("A\rB\r\nC\r\n");
        // Three kinds of line end in one file: CR LF after a CR, a bare LF, and a last line made
        // of one CR without an end.
        QTest::newRow("CR just before a line end") << QByteArray("A\r\r\nB\n\r") << -2
                                                   << QByteArray("A\r\r\nB\n\r");
        QTest::newRow("empty file") << QByteArray() << -1 << QByteArray();
        QTest::newRow("blank last line") << QByteArray("A\r\n\r\n") << -1
                                         << QByteArray("A\r\n\r\n");
        // One empty line is written back with its line end, not as an empty file.
        QTest::newRow("one empty line") << QByteArray("\r\n") << -1 << QByteArray("\r\n");
        QTest::newRow("one empty LF line") << QByteArray("\n") << -2 << QByteArray("\n");
        QTest::newRow("LF lines, nothing edited") << QByteArray("A\nB\n") << -1
                                                  << QByteArray("A\nB\n");
        // An edited text is written with CR LF throughout.
        const QByteArray unit = "UNIT 1 TYPE 15\tGAIN";
        QTest::newRow("LF lines, one edited") << QByteArray("A\nB\n") << 1
                                              << "A\r\n" + unit + "\r\n";
        // Once edited, a last line without an end gains one: "A\r\nB" becomes the unit line,
        // "\r\n", "B\r\n".
        QTest::newRow("last line without end, one edited") << QByteArray("A\r\nB") << 0
                                                           << unit + "\r\nB\r\n";
        QTest::newRow("CR just before a line end, one edited")
            << QByteArray("A\r\r\nB\n\r") << 1 << "A\r\r\n" + unit + "\r\n\r\r\n";
        // The file's one line end closes its only line: the edit gives that line's new text and
        // one line end, with no empty line after it.
        QTest::newRow("one empty LF line, edited") << QByteArray("\n") << 0 << unit + "\r\n";
        QTest::newRow("no line at all") << QByteArray() << -1 << QByteArray();
        // The 253 bytes from 1 to 255 without CR and LF, so every byte a line can hold is read and
        // written back.
        QByteArray everyByte;
        for (int c = 1; c < 256; ++c)
            if (c != '\r' && c != '\n')
                everyByte += char(c);
        QTest::newRow("long lines of every byte, a CR inside")
            << everyByte + "\r" + everyByte + "\r\n" + everyByte.left(17) + "\r\n" << -1
            << everyByte + "\r" + everyByte + "\r\n" + everyByte.left(17) + "\r\n";
        // The length is given because the literal holds a NUL that would end a C string; the
        // literal is split so the hex escape does not take the C as a further hex digit.
        QTest::newRow("NUL and non-breaking blank")
            << QByteArray("A\0B\xa0" "C\r\n", 7) << -1 << QByteArray("A\0B\xa0" "C\r\n", 7);
    }

    void openEditSaveKeepsBytes()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, line);
        QFETCH(QByteArray, expected);
        const QString path = Path(QStringLiteral("roundtrip.dck"));
        WriteBytes(path, input);
        TEditForm* form = OpenEditor(path);
        QVERIFY(form);
        // Loading a file is no edit that undo could take back to an empty window.
        QVERIFY(!form->Editor->document()->isUndoAvailable());
        if (line >= 0) {
            ReplaceLine(form->Editor, line, QStringLiteral("UNIT 1 TYPE 15\tGAIN"));
            QVERIFY(form->IsModified());
        } else if (line == -2) {
            form->Editor->moveCursor(QTextCursor::End);
            form->Editor->insertPlainText(QStringLiteral("x"));
            form->Editor->textCursor().deletePreviousChar();
            QVERIFY(form->IsModified());
        }
        // Rows with nothing edited save too; the file must then still hold exactly the bytes it
        // started with.
        QVERIFY(form->Save());
        QVERIFY(!form->IsModified());
        QCOMPARE(ReadBytes(path), expected);
        QVERIFY(script.records().isEmpty());
    }

    void onlyAReadCarriageReturnIsWrittenBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("replaced") << "replaced";
    }
    // A CR read from the file is shown as a symbol, and only that one is written back as a CR; the
    // same symbol put in by the user is a character the file cannot hold, however it got there.
    void onlyAReadCarriageReturnIsWrittenBack()
    {
        QFETCH(QString, how);
        const QString path = Path(QStringLiteral("cr.dck"));
        const QByteArray bytes("A\rB\r\nC\r\n");
        WriteBytes(path, bytes);
        TEditForm* form = OpenEditor(path);
        QVERIFY(form);
        // The window shows a read lone CR as this character, as the first line's text checked next
        // shows.
        const QString symbol(QChar(char16_t(0x240D)));
        QCOMPARE(form->Editor->document()->firstBlock().text(), "A" + symbol + "B");
        // The user's own symbol goes in just after the one read for the CR.
        Select(form->Editor, 2, 2);
        if (how == QLatin1String("typed")) {
            // A key press of no known key but with text inserts that text, as typing the symbol
            // would.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, symbol);
            QApplication::sendEvent(form->Editor, &press);
        } else if (how == QLatin1String("pasted")) {
            QGuiApplication::clipboard()->setText("x" + symbol);
            form->Editor->paste();
            // Emptied again so the clipboard does not carry into later tests, such as the context
            // menu's, which expect Paste off on an empty clipboard.
            QGuiApplication::clipboard()->clear();
        } else {
            // Replace All turns the B after the read CR into the symbol, leaving two symbols side
            // by side.
            form->Editor->ReplaceDialog->SetFindText(QStringLiteral("B"));
            form->Editor->ReplaceDialog->ReplaceEdit->setText(symbol);
            form->Editor->ReplaceDialog->ReplaceAllButton->click();
        }
        QVERIFY(form->IsModified());
        // Whatever the way, the first line now holds two of these symbols, only one of them read
        // from the file.
        QVERIFY(form->Editor->document()->firstBlock().text().count(symbol) == 2);
        // Refused at Save like any character a text file cannot hold.
        QVERIFY(!form->Save());
        QCOMPARE(script.records().size(), 1);
        // Lines in this message count from 1: the bad symbol is on the file's first line.
        QVERIFY(script.records().first().text.contains("Line 1 holds a character"));
        // The refused save leaves the file as it was and the window still modified.
        QCOMPARE(ReadBytes(path), bytes);
        QVERIFY(form->IsModified());
        // Undone, with a letter typed beside the read CR: that CR comes back.
        form->Editor->undo();
        Select(form->Editor, 2, 2);
        // Typing Z at position 2 gives "A", the read CR, "ZB", which is written as "A\rZB\r\n".
        QTest::keyClicks(form->Editor, QStringLiteral("Z"));
        QVERIFY(form->Save());
        QCOMPARE(ReadBytes(path), QByteArray("A\rZB\r\nC\r\n"));
    }

    void longLineStaysWhole()
    {
        TEditForm* form = OpenEditor(QStringLiteral(KVL_TEST_DATA "/text/latin.dck"));
        QVERIFY(form);
        const QTextDocument* document = form->Editor->document();
        // The fixture holds five lines; its 300-character line is not split into several lines.
        QCOMPARE(document->blockCount(), 5);
        QCOMPARE(document->findBlockByNumber(3).text().size(), 300);
        // Each of the line's bytes becomes the character of the same code, as Latin-1 reading
        // does, so a line of 128 bytes from 0x80 to 0xFF gives 128 characters from U+0080 to
        // U+00FF.
        const QString high = document->findBlockByNumber(2).text();
        QCOMPARE(high.size(), 128);
        QCOMPARE(high.front().unicode(), char16_t(0x80));
        QCOMPARE(high.back().unicode(), char16_t(0xFF));
    }

    void unreadableFileIsReported()
    {
        const QString path = Path(QStringLiteral("missing.dck"));
        auto* form = NewEditor();
        // A failed Open reports once, as an Error whose text begins with the quoted path; the
        // window itself stays until cleanup closes it.
        QVERIFY(!form->Open(path));
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records()[0].caption, QStringLiteral("Error"));
        QVERIFY(script.records()[0].text.startsWith("Cannot open file \"" + path + "\"."));
    }

    void failedSaveKeepsOldFileAndModified_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("typed");
        // Four ways a save can fail: no directory to write into, a directory or a FIFO at the
        // path, and a typed character Latin-1 cannot hold, over an existing file.
        QTest::newRow("directory missing") << QStringLiteral("nodir/deck.dck") << "UNIT";
        QTest::newRow("target is a directory") << QStringLiteral("adir") << "UNIT";
        QTest::newRow("target is a FIFO") << QStringLiteral("afifo") << "UNIT";
        QTest::newRow("character beyond Latin-1") << QStringLiteral("old.dck")
                                                  << QString(QChar(0x20AC));
    }

    void failedSaveKeepsOldFileAndModified()
    {
        QFETCH(QString, target);
        QFETCH(QString, typed);
        // The directory and the FIFO are made once and are still there for later rows, since every
        // row shares the temporary directory; mkpath succeeds on an existing directory, and the
        // FIFO is only made when it is missing.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("adir")));
        const QString fifo = Path(QStringLiteral("afifo"));
        QVERIFY(QFile::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString path = Path(target);
        // Written again on each row so every row can check that old.dck was left as it was.
        WriteBytes(Path(QStringLiteral("old.dck")), "OLD\r\n");
        TEditForm* form = NewEditor();
        // Gives the new window a path without opening it, so Save goes straight to that path.
        form->SetFileName(path);
        QVERIFY(!form->Untitled());
        form->Editor->insertPlainText(typed);
        QVERIFY(form->IsModified());

        QVERIFY(!form->Save());
        QVERIFY(form->IsModified());
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records()[0].caption, QStringLiteral("Error"));
        QVERIFY2(script.records()[0].text.startsWith("Cannot save file \"" + path + "\". "),
                 qPrintable(script.records()[0].text));
        // The prefix "Cannot save file \"\". " is 21 characters, so the text must be longer than
        // 21 plus the path: at least one character of the reason follows.
        QVERIFY(script.records()[0].text.size() > QString("Cannot save file \"\". ").size() +
                                                      path.size());
        QCOMPARE(ReadBytes(Path(QStringLiteral("old.dck"))), QByteArray("OLD\r\n"));
        // A failed save into a missing directory does not make that directory.
        QVERIFY(!QFile::exists(Path(QStringLiteral("nodir"))));
        // Neither a FIFO nor a directory is replaced, and the window says so.
        QVERIFY(S_ISFIFO(StatOf(fifo).st_mode));
        QVERIFY(S_ISDIR(StatOf(Path(QStringLiteral("adir"))).st_mode));
        if (target == QLatin1String("afifo") || target == QLatin1String("adir"))
            QCOMPARE(script.records()[0].text,
                     "Cannot save file \"" + path + "\". " + path + " is not a regular file.");
    }

    // Three kinds of change ask before saving, Yes saving over them and No keeping them; an
    // unchanged file and a deleted one are saved without asking, which is why their answer stays
    // empty.
    void changedOnDiskAsksBeforeSaving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        for (const char* how : {"rewritten in place", "renamed over, same size and time",
                                "same size, a nanosecond later"}) {
            QTest::addRow("%s, Yes", how) << how << "Yes" << true << true;
            QTest::addRow("%s, No", how) << how << "No" << true << false;
        }
        QTest::newRow("unchanged") << "unchanged" << "" << false << true;
        QTest::newRow("deleted") << "deleted" << "" << false << true;
    }

    void changedOnDiskAsksBeforeSaving()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        const QString path = Path(QStringLiteral("shared.dck"));
        // Six bytes, as many as the file written below, so the rename and nanosecond cases change
        // neither the size nor, for the rename, the time.
        const QByteArray theirs("BBBB\r\n");
        WriteBytes(path, "AAAA\r\n");
        TEditForm* form = OpenEditor(path);
        QVERIFY(form);
        // The window is edited before the file changes behind it, so it has text to save.
        ReplaceLine(form->Editor, 0, QStringLiteral("MINE"));
        ChangeBehindTheWindow(how, path, theirs);
        // Whatever the other program left; on No the file must still hold exactly this.
        const QByteArray onDiskBefore = ReadBytes(path);

        // Queued for the one question asked; on rows that ask nothing it is never used.
        script.answer(answer);
        QCOMPARE(form->Save(), saved);
        const QStringList question = {
            path + " was changed by another program since it was opened. Save over it?"};
        QStringList texts;
        for (const auto& record : script.records())
            texts.append(record.text);
        QCOMPARE(texts, asked ? question : QStringList());
        if (asked)
            QCOMPARE(script.records()[0].buttons, QStringLiteral("Yes,No"));
        // The window stays modified just when it did not save.
        QCOMPARE(form->IsModified(), !saved);
        QCOMPARE(ReadBytes(path), saved ? QByteArray("MINE\r\n") : onDiskBefore);

        // The window's own save is no change by another: the next save
        // asks nothing. Declined, the window still holds its text to save.
        script.clear();
        // After No the file still differs from what the window read, so the next save asks again;
        // Yes writes the window's text.
        if (!saved) {
            script.answer(QStringLiteral("Yes"));
            QVERIFY(form->Save());
            QCOMPARE(script.records().size(), 1);
            script.clear();
        }
        ReplaceLine(form->Editor, 0, QStringLiteral("MINE AGAIN"));
        // After the window's own save the file is as the window wrote it, so this save asks
        // nothing.
        QVERIFY(form->Save());
        QVERIFY(script.records().isEmpty());

        // Reopened, the file shows what was saved and saves back unchanged.
        form->CloseWithoutQuery();
        TEditForm* again = OpenEditor(path);
        QVERIFY(again);
        // The file's last CR LF ends the line; it adds no empty line to the text.
        QCOMPARE(again->Editor->toPlainText(), QStringLiteral("MINE AGAIN"));
        // Saving the reopened file with nothing edited writes the same bytes, again without a
        // question.
        QVERIFY(again->Save());
        QCOMPARE(ReadBytes(path), QByteArray("MINE AGAIN\r\n"));
        QVERIFY(script.records().isEmpty());
    }

    // A deck reached through a link: the link stays, the file it leads to
    // takes the text, and the window's own saves never count as changes.
    void savingThroughALinkKeepsItAndAsksNothing()
    {
        const QString target = Path(QStringLiteral("real.dck"));
        const QString link = Path(QStringLiteral("link.dck"));
        WriteBytes(target, "OLD\r\n");
        // QFile::link fails when the link name already exists, so it is removed first.
        QFile::remove(link);
        QVERIFY(QFile::link(target, link));
        TEditForm* form = OpenEditor(link);
        QVERIFY(form);
        for (const QString& text : {QStringLiteral("FIRST"), QStringLiteral("SECOND")}) {
            ReplaceLine(form->Editor, 0, text);
            QVERIFY(form->Save());
            // The save writes the file the link leads to and leaves the link itself a symbolic
            // link.
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(ReadBytes(target), text.toLatin1() + "\r\n");
        }
        QVERIFY(script.records().isEmpty());
        // A change made to the file behind the link is one.
        WriteBytes(target, "THEIR LINE\r\n");
        ReplaceLine(form->Editor, 0, QStringLiteral("THIRD"));
        script.answer(QStringLiteral("No"));
        QVERIFY(!form->Save());
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(ReadBytes(target), QByteArray("THEIR LINE\r\n"));
    }

    // Two shells on one deck: each window notices the other's save.
    void twoWindowsOnOneFileNoticeEachOther()
    {
        const QString path = Path(QStringLiteral("both.dck"));
        WriteBytes(path, "SIMULATION 0 1 1\r\n");
        TEditForm* first = OpenEditor(path);
        TEditForm* second = OpenEditor(path);
        QVERIFY(first && second);
        ReplaceLine(first->Editor, 0, QStringLiteral("FIRST"));
        ReplaceLine(second->Editor, 0, QStringLiteral("SECOND"));
        // The first window saves over the file as it read it, so nothing is asked.
        QVERIFY(first->Save());
        QVERIFY(script.records().isEmpty());

        script.answer(QStringLiteral("No"));
        // The first window's save changed the file after the second read it, so the second window
        // is asked.
        QVERIFY(!second->Save());
        QCOMPARE(script.records().size(), 1);
        QVERIFY(script.records()[0].text.startsWith(path + " was changed by another program"));
        QVERIFY(second->IsModified());
        QCOMPARE(ReadBytes(path), QByteArray("FIRST\r\n"));

        script.answer(QStringLiteral("Yes"));
        QVERIFY(second->Save());
        QCOMPARE(ReadBytes(path), QByteArray("SECOND\r\n"));
        // Now the first window's file has changed behind it.
        ReplaceLine(first->Editor, 0, QStringLiteral("FIRST AGAIN"));
        script.answer(QStringLiteral("No"));
        QVERIFY(!first->Save());
        // The second window's two questions and this one make three records.
        QCOMPARE(script.records().size(), 3);
        QCOMPARE(ReadBytes(path), QByteArray("SECOND\r\n"));

        TEditForm* reopened = OpenEditor(path);
        QVERIFY(reopened);
        // The reopened window shows what the second window wrote last, the first window's later No
        // having written nothing.
        QCOMPARE(reopened->Editor->toPlainText(), QStringLiteral("SECOND"));
    }

    // The bytes of every kind of character, wherever it falls among the
    // characters that Save converts sixteen at a time.
    void saveConvertsEveryCharacterWherever()
    {
        // The 253 characters from U+0001 to U+00FF without CR and LF, with the one byte each
        // should be written as.
        QString latin;
        QByteArray latinBytes;
        for (int c = 1; c < 256; ++c) {
            if (c == '\r' || c == '\n')
                continue;
            latin += QChar(char16_t(c));
            latinBytes += char(c);
        }
        // A line separator inside a line is written as a line end, CR LF, taking two bytes for one
        // character.
        const QString lineBreak(QChar::LineSeparator);
        TEditForm* form = NewEditor();
        // Padding of 0 to 17 characters moves the same characters to every place within a group of
        // sixteen and past it.
        for (int shift = 0; shift <= 17; ++shift) {
            const QString pad(shift, QLatin1Char('p'));
            const QByteArray padBytes(shift, 'p');
            // A line break typed inside a line is a line end; so many that
            // the bytes outgrow what Save set aside for them.
            QString inside = pad;
            QByteArray insideBytes = padBytes;
            for (int i = 0; i < 40; ++i) {
                inside += lineBreak + QStringLiteral("ab");
                insideBytes += "\r\nab";
            }
            // A text set in the window has no read line ends, so every line, even the empty one
            // after the last line feed, is written with CR LF.
            form->Editor->setPlainText(pad + latin + QLatin1Char('\n') + inside + QLatin1Char('\n'));
            QByteArray bytes;
            int badLine = 0;
            QVERIFY(form->Editor->FileBytes(false, bytes, badLine));
            QCOMPARE(bytes, padBytes + latinBytes + "\r\n" + insideBytes + "\r\n\r\n");

            // A character beyond Latin-1 after them is refused on its line,
            // the line breaks inside lines counted.
            form->Editor->setPlainText(pad + latin + QLatin1Char('\n') + inside +
                                       QLatin1Char('\n') + pad + QChar(0x20AC));
            QVERIFY(!form->Editor->FileBytes(false, bytes, badLine));
            QCOMPARE(badLine, 43);
        }
    }

    // Search Again goes from hit to hit through a long deck, both ways, and
    // Replace All changes every hit in it.
    void searchAgainWalksThroughALongDeck()
    {
        QStringList lines;
        for (int i = 0; i < 30000; ++i)
            lines.append(QStringLiteral("UNIT %1 TYPE %2").arg(i).arg(i % 97));
        // Hits near the start, on two lines one after the other, and on the very last line.
        const QList<int> needles = {3, 2500, 2501, 29999};
        for (const int i : needles)
            lines[i] += QStringLiteral(" needle");
        TEditForm* form = NewEditor();
        form->Editor->setPlainText(lines.join(QLatin1Char('\n')));
        TFindDialog* dialog = form->Editor->FindDialog;
        dialog->SetFindText(QStringLiteral("NEEDLE"));
        // Match case is not set, so "NEEDLE" finds the lower-case word; whole word keeps it from
        // matching inside longer words.
        dialog->SetOptions(frDown | frWholeWord);
        for (const int line : needles) {
            form->SearchAgain(true, false);
            QCOMPARE(form->Editor->textCursor().blockNumber(), line);
            QCOMPARE(form->Editor->textCursor().selectedText(), QStringLiteral("needle"));
        }
        // After the last hit a search down finds nothing and beeps.
        form->SearchAgain(true, false);
        QCOMPARE(script.beeps(), 1);
        // Without frDown the search goes up from the selected last hit back through the others:
        // 2501, then 2500, then 3.
        dialog->SetOptions(0);
        for (int k = int(needles.size()) - 2; k >= 0; --k) {
            form->SearchAgain(true, false);
            QCOMPARE(form->Editor->textCursor().blockNumber(), needles[k]);
        }

        // Replace All starts at the caret, so the caret goes to the start to reach every hit.
        Select(form->Editor, 0, 0);
        form->Editor->ReplaceDialog->SetFindText(QStringLiteral("type"));
        form->Editor->ReplaceDialog->ReplaceEdit->setText(QStringLiteral("KIND"));
        form->Editor->Replace(true);
        QCOMPARE(form->Editor->toPlainText(),
                 lines.join(QLatin1Char('\n')).replace(QStringLiteral("TYPE"), QStringLiteral("KIND")));
        // A single undo restores the whole text: Replace All is one step to undo.
        form->Editor->undo();
        QCOMPARE(form->Editor->toPlainText(), lines.join(QLatin1Char('\n')));
    }

    void closeQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("Yes saves and closes") << "Yes" << false << true << QByteArray("NEW\r\n");
        QTest::newRow("No closes unsaved") << "No" << false << true << QByteArray("OLD\r\n");
        QTest::newRow("Cancel keeps it") << "Cancel" << false << false << QByteArray("OLD\r\n");
        // A Yes whose save fails keeps the window open and the old file as it was.
        QTest::newRow("Yes with failed save keeps it")
            << "Yes" << true << false << QByteArray("OLD\r\n");
    }

    void closeQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closes);
        QFETCH(QByteArray, onDisk);
        const QString path = Path(QStringLiteral("close.dck"));
        WriteBytes(path, "OLD\r\n");
        // A guarded pointer turns null once the window is deleted, which tells whether the close
        // went through.
        QPointer<TEditForm> form = OpenEditor(path);
        QVERIFY(form);
        ReplaceLine(form->Editor, 0, QStringLiteral("NEW"));
        // A path in a missing directory makes the save after Yes fail.
        if (saveFails)
            form->SetFileName(Path(QStringLiteral("nodir/close.dck")));
        const QString name = form->FileName();

        script.answer(answer);
        form->close();
        // Runs the deletion queued by the close, so the guarded pointer can show the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!script.records().isEmpty());
        const ScriptedDialogs::Record question = script.records()[0];
        QCOMPARE(question.caption, QStringLiteral("Warning"));
        // The text has two blanks before "Save it?", and it names the window's current file name.
        QCOMPARE(question.text, name + QStringLiteral(" has been changed.  Save it?"));
        QCOMPARE(question.buttons, QStringLiteral("Yes,No,Cancel"));
        QCOMPARE(script.beeps(), 0);
        QCOMPARE(form.isNull(), closes);
        QCOMPARE(ReadBytes(path), onDisk);
    }

    void unmodifiedEditorClosesWithoutQuestion()
    {
        QPointer<TEditForm> form = NewEditor();
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(script.records().isEmpty());
    }

    // Comment marks are the two characters "*\" at the start of a line. Every line the selection
    // touches counts, even one it reaches only at its start: 0 to 4 in "A\nB\nC\nD" ends at the
    // start of "C", so three lines are marked. The first line decides: marked, every marked line
    // loses its mark; unmarked, every line gets one, even one already marked.
    void commentToggle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines ending at third's start mark three")
            << "A\nB\nC\nD" << 0 << 4 << "Comment" << "*\\A\n*\\B\n*\\C\nD";
        QTest::newRow("backwards selection inside lines")
            << "AA\nBB\nCC" << 7 << 1 << "Comment" << "*\\AA\n*\\BB\n*\\CC";
        QTest::newRow("commented first line uncomments")
            << "*\\A\n*\\B\nC" << 1 << 5 << "Undo Comment" << "A\nB\nC";
        QTest::newRow("uncomment leaves unmarked lines")
            << "*\\A\nB\n*\\C" << 0 << 8 << "Undo Comment" << "A\nB\nC";
        QTest::newRow("unmarked first line marks every line")
            << "A\n*\\B" << 0 << 5 << "Comment" << "*\\A\n*\\*\\B";
        QTest::newRow("selection up to the end") << "A\nB" << 2 << 3 << "Comment" << "A\n*\\B";
        QTest::newRow("nothing selected") << "A\nB" << 2 << 2 << "Comment" << "A\nB";
    }

    void commentToggle()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        TEditForm* form = NewEditor();
        form->Editor->setPlainText(text);
        Select(form->Editor, anchor, position);
        // Sets the comment item's caption and enabled state as opening the context menu does.
        form->Editor->PopupMenu1Popup();
        QCOMPARE(form->Editor->Comment1->text(), caption);
        // The item is enabled only with a selection.
        QCOMPARE(form->Editor->Comment1->isEnabled(), anchor != position);
        form->Editor->Comment1->trigger();
        QCOMPARE(form->Editor->toPlainText(), expected);
        // Undo is tried only when the toggle changed the text.
        if (expected != text) {
            // The whole toggle is one step to undo.
            form->Editor->undo();
            QCOMPARE(form->Editor->toPlainText(), text);
        }
    }

    void contextMenuFollowsState()
    {
        TEditForm* form = NewEditor();
        // With an empty window and an empty clipboard only Select All has anything to act on.
        QGuiApplication::clipboard()->clear();
        form->Editor->PopupMenu1Popup();
        TDeckEditor* editor = form->Editor;
        for (QAction* item :
             {editor->Undo1, editor->Cut1, editor->Copy1, editor->Paste1, editor->Comment1})
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        QVERIFY(form->Editor->SelectAll1->isEnabled());

        QTest::keyClicks(form->Editor, QStringLiteral("UNIT 1"));
        form->Editor->SelectAll1->trigger();
        form->Editor->PopupMenu1Popup();
        for (QAction* item : {editor->Undo1, editor->Cut1, editor->Copy1, editor->Comment1})
            QVERIFY2(item->isEnabled(), qPrintable(item->text()));
        // Nothing is on the clipboard yet, so Paste stays off while the others have the selected
        // text to act on.
        QVERIFY(!form->Editor->Paste1->isEnabled());
        form->Editor->Copy1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("UNIT 1"));
        // Paste is enabled only when the menu state is set again after the copy.
        form->Editor->PopupMenu1Popup();
        QVERIFY(form->Editor->Paste1->isEnabled());

        // Cut empties the window, and two pastes give the copied text twice.
        form->Editor->Cut1->trigger();
        QVERIFY(form->Editor->toPlainText().isEmpty());
        form->Editor->Paste1->trigger();
        form->Editor->Paste1->trigger();
        QCOMPARE(form->Editor->toPlainText(), QStringLiteral("UNIT 1UNIT 1"));
        QGuiApplication::clipboard()->clear();
    }

    // In the deck "UNITS 1\nTYPE_UNIT 2\nunit 3" the line "TYPE_UNIT 2" starts at 8, so its UNIT
    // is at 13, and "unit" on the last line is at 20. A whole-word search skips UNITS at 0 but
    // finds the UNIT after the underscore. Offsets past 65535 and a find text cut to 255
    // characters are tried too.
    void findThroughDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("hit");       // -1: none (a beep)
        QTest::addColumn<int>("length");
        const QString deck = QStringLiteral("UNITS 1\nTYPE_UNIT 2\nunit 3");
        QTest::newRow("case ignored") << deck << 0 << 0 << "Unit" << false << false << false
                                      << 0 << 4;
        QTest::newRow("match case") << deck << 0 << 0 << "unit" << true << false << false
                                    << 20 << 4;
        QTest::newRow("whole word skips UNITS, stops after _")
            << deck << 0 << 0 << "UNIT" << false << true << false << 13 << 4;
        QTest::newRow("from a selected hit to the next") << deck << 13 << 17 << "UNIT" << false
                                                       << false << false << 20 << 4;
        QTest::newRow("up from the end") << deck << 26 << 26 << "unit" << false << false << true
                                         << 20 << 4;
        QTest::newRow("up finds the very start") << deck << 8 << 8 << "UNITS" << false << false
                                                 << true << 0 << 5;
        QTest::newRow("down finds the very end") << deck << 0 << 0 << "t 3" << false << false
                                                 << false << 23 << 3;
        QTest::newRow("whole word at the very start") << "foo foo" << 0 << 0 << "foo" << false
                                                      << true << false << 0 << 3;
        QTest::newRow("no hit") << deck << 3 << 3 << "XYZ" << false << false << false << -1 << 0;
        QTest::newRow("up from the start finds nothing")
            << deck << 0 << 0 << "UNIT" << false << false << true << -1 << 0;
        const QString big = QString(70000, QLatin1Char('x')) + QStringLiteral("\nUNIT end");
        QTest::newRow("beyond 65535 characters") << big << 0 << 0 << "unit" << false << true
                                                 << false << 70001 << 4;
        QTest::newRow("find text cut at 255") << "a " + QString(255, QLatin1Char('y')) << 0 << 0
                                              << QString(300, QLatin1Char('y')) << false << false
                                              << false << 2 << 255;
    }

    void findThroughDialog()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, find);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, up);
        QFETCH(int, hit);
        QFETCH(int, length);
        TEditForm* form = NewEditor();
        form->Editor->setPlainText(text);
        Select(form->Editor, selStart, selEnd);
        TFindDialog* dialog = form->Editor->FindDialog;
        dialog->show();
        // Sets the dialog's own controls, found by their object names, as the user would set them.
        dialog->findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(find);
        dialog->findChild<QCheckBox*>(QStringLiteral("MatchCase"))->setChecked(matchCase);
        dialog->findChild<QCheckBox*>(QStringLiteral("WholeWord"))->setChecked(wholeWord);
        dialog->findChild<QRadioButton*>(up ? QStringLiteral("Up") : QStringLiteral("Down"))
            ->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();

        const QTextCursor cursor = form->Editor->textCursor();
        // With no hit the selection stays as it was.
        if (hit < 0) {
            QCOMPARE(script.beeps(), 1);
            QCOMPARE(cursor.anchor(), selStart);
            QCOMPARE(cursor.position(), selEnd);
        } else {
            QCOMPARE(script.beeps(), 0);
            QCOMPARE(cursor.anchor(), hit);
            QCOMPARE(cursor.position(), hit + length);
        }
        // The find text is cut to 255 characters and shared by the find and replace dialogs.
        const QString used = find.left(255);
        QCOMPARE(form->Editor->FindDialog->FindText(), used);
        QCOMPARE(form->Editor->ReplaceDialog->FindText(), used);
        QVERIFY(script.records().isEmpty());
    }

    void replaceThroughDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("beeps");
        // UNIT starts at 0, 7 and 14. A replace changes the selected hit, or with none selected
        // the next one, then selects the following hit; after the last hit the caret stays just
        // past the new text, 15 in the last-hit row.
        const QString deck = QStringLiteral("UNIT 1\nUNIT 2\nUNIT 3");
        QTest::newRow("replace from caret selects next") << deck << 0 << 0 << "UNIT" << "TYPE"
            << false << false << false << "TYPE 1\nUNIT 2\nUNIT 3" << 7 << 11 << 0;
        QTest::newRow("replace the selected hit") << deck << 7 << 11 << "unit" << "TYPE"
            << false << false << false << "UNIT 1\nTYPE 2\nUNIT 3" << 14 << 18 << 0;
        QTest::newRow("replace a hit selected at the start") << deck << 0 << 4 << "UNIT"
            << "TYPE" << false << false << false << "TYPE 1\nUNIT 2\nUNIT 3" << 7 << 11 << 0;
        QTest::newRow("replace the last hit") << deck << 14 << 18 << "UNIT" << "T" << false
            << false << false << "UNIT 1\nUNIT 2\nT 3" << 15 << 15 << 0;
        QTest::newRow("replace without hit beeps") << deck << 0 << 0 << "TYPE" << "X" << false
            << false << false << deck << 0 << 0 << 1;
        // Replace All makes one pass from the caret on and never searches the new text: "A A A"
        // gives "AA AA AA", not more, with the caret at its end, 8.
        QTest::newRow("replace all, one pass") << "A A A" << 0 << 0 << "A" << "AA" << true
            << false << false << "AA AA AA" << 8 << 8 << 0;
        // Only hits after the caret change: from 3 in "A B A B" just the A at 4 becomes C, and the
        // caret ends after it, at 5.
        QTest::newRow("replace all from the caret on") << "A B A B" << 3 << 3 << "A" << "C"
            << true << false << false << "A B C B" << 5 << 5 << 0;
        QTest::newRow("replace all whole words") << " UNIT UNITS TYPE_UNIT" << 0 << 0 << "unit"
            << "X" << true << false << true << " X UNITS TYPE_X" << 15 << 15 << 0;
        QTest::newRow("replace all whole words from the top") << "foo foo" << 0 << 0 << "foo"
            << "bar" << true << false << true << "bar bar" << 7 << 7 << 0;
        QTest::newRow("replace all match case") << "Unit UNIT unit" << 0 << 0 << "UNIT" << "X"
            << true << true << false << "Unit X unit" << 6 << 6 << 0;
        // Replace All with no hit neither beeps nor moves the caret.
        QTest::newRow("replace all without hit") << deck << 2 << 2 << "TYPE" << "X" << true
            << false << false << deck << 2 << 2 << 0;
    }

    void replaceThroughDialog()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(bool, all);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expected);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(int, beeps);
        TEditForm* form = NewEditor();
        form->Editor->setPlainText(text);
        Select(form->Editor, selStart, selEnd);
        TReplaceDialog* dialog = form->Editor->ReplaceDialog;
        dialog->show();
        dialog->findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(find);
        dialog->findChild<QLineEdit*>(QStringLiteral("ReplaceText"))->setText(with);
        dialog->findChild<QCheckBox*>(QStringLiteral("MatchCase"))->setChecked(matchCase);
        dialog->findChild<QCheckBox*>(QStringLiteral("WholeWord"))->setChecked(wholeWord);
        dialog->findChild<QPushButton*>(all ? QStringLiteral("ReplaceAll")
                                            : QStringLiteral("ReplaceButton"))->click();

        QCOMPARE(form->Editor->toPlainText(), expected);
        QCOMPARE(form->Editor->textCursor().anchor(), anchor);
        QCOMPARE(form->Editor->textCursor().position(), position);
        QCOMPARE(script.beeps(), beeps);
        // The window is modified only when a replace changed the text.
        QCOMPARE(form->IsModified(), expected != text);
    }

    void replaceDialogFindsForwardsAndSharesText()
    {
        TEditForm* form = NewEditor();
        form->Editor->setPlainText(QStringLiteral("UNIT 1\nUNIT 2"));
        Select(form->Editor, 7, 11);
        form->Editor->ReplaceDialog->SetFindText(QStringLiteral("UNIT"));
        // From the selected last UNIT there is no hit further on, and the replace dialog searches
        // forwards only, so it beeps.
        form->Editor->ReplaceDialog->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();
        // The replace dialog offers no direction: it searches forwards only.
        QCOMPARE(script.beeps(), 1);
        Select(form->Editor, 0, 0);
        form->Editor->ReplaceDialog->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();
        QCOMPARE(form->Editor->textCursor().anchor(), 0);
        // A search from the replace dialog passes its find text on to the find dialog.
        QCOMPARE(form->Editor->FindDialog->FindText(), QStringLiteral("UNIT"));
        // Search Again repeats with the dialog's text and options.
        form->Editor->Find();
        QCOMPARE(form->Editor->textCursor().anchor(), 7);
        form->Editor->ReplaceDialog->ReplaceEdit->setText(QStringLiteral("T"));
        // Replaces the hit selected by the search before it, at 7.
        form->Editor->Replace(false);
        QCOMPARE(form->Editor->toPlainText(), QStringLiteral("UNIT 1\nT 2"));
    }

    void viewerIsReadOnlyAndFinds()
    {
        auto* view = new TViewForm(host_);
        area->addSubWindow(view);
        view->show();
        // A new viewer is a listing window until SetKind gives it another kind.
        QCOMPARE(view->Tag, int(ListingWindow));
        const QString path = QStringLiteral(KVL_TEST_DATA "/text/latin.dck");
        QVERIFY(view->LoadFile(path));
        QCOMPARE(view->FileName(), path);
        QCOMPARE(view->windowTitle(), path);
        view->SetKind(OutputWindow);
        QCOMPARE(view->Tag, int(OutputWindow));

        const QString before = view->Viewer->toPlainText();
        QCOMPARE(before.split('\n').value(1), QStringLiteral("UNIT 1 TYPE 14\tGAIN"));
        view->Viewer->setFocus();
        // Typed keys and Return leave the viewer's text as it was.
        QTest::keyClicks(view->Viewer, QStringLiteral("zz"));
        QTest::keyClick(view->Viewer, Qt::Key_Return);
        QCOMPARE(view->Viewer->toPlainText(), before);

        TFindDialog* dialog = view->FindDialog;
        // The viewer's find dialog searches down by default and hides the whole-word choice.
        QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("Down"))->isChecked());
        QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("WholeWord"))->isHidden());
        dialog->SetFindText(QStringLiteral("type 14"));
        dialog->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();
        // With match case off, "type 14" finds "TYPE 14", seven characters from its start.
        const int hit = int(before.indexOf(QStringLiteral("TYPE 14")));
        QCOMPARE(view->Viewer->textCursor().anchor(), hit);
        QCOMPARE(view->Viewer->textCursor().position(), hit + 7);
        // The deck holds that text once, so the next search beeps and keeps the selection.
        dialog->findChild<QPushButton*>(QStringLiteral("FindNext"))->click();
        QCOMPARE(script.beeps(), 1);
        QCOMPARE(view->Viewer->textCursor().anchor(), hit);
    }

    void viewerReportsUnreadableFile()
    {
        auto* view = new TViewForm(host_);
        area->addSubWindow(view);
        const QString path = Path(QStringLiteral("gone.LST"));
        // An unreadable file is reported once, with its path in the text.
        QVERIFY(!view->LoadFile(path));
        QCOMPARE(script.records().size(), 1);
        QVERIFY(script.records()[0].text.contains(path));
    }

    // A FIFO where a text file is expected is refused, never waited on.
    void aFifoIsNeverRead()
    {
        const QString fifo = Path(QStringLiteral("pipe.O1"));
        QVERIFY(QFile::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        auto* view = new TViewForm(host_);
        area->addSubWindow(view);
        QVERIFY(!view->LoadFile(fifo));
        TEditForm* form = NewEditor();
        QVERIFY(!form->Open(fifo));
        // The viewer and the editor each refuse it with the same message.
        QCOMPARE(script.records().size(), 2);
        for (const auto& record : script.records())
            QCOMPARE(record.text, fifo + " is not a regular file.");
    }

    void fontFollowsSettings()
    {
        OptionSettings.EditorFontIndex = 4;
        OptionSettings.EditorFontSize = 14;
        TEditForm* form = NewEditor();
        auto* view = new TViewForm(host_);
        area->addSubWindow(view);
        view->show();
        // Both the editor and the viewer take the face and the size from the settings.
        for (QPlainTextEdit* edit :
             {static_cast<QPlainTextEdit*>(form->Editor), view->Viewer}) {
            // "Times New Roman" through the font table.
            QCOMPARE(edit->font().family(), QStringLiteral("Liberation Serif"));
            QCOMPARE(edit->font().pointSize(), 14);
        }
        // A change in the settings reaches the windows when they are painted.
        OptionSettings.EditorFontIndex = 0;
        OptionSettings.EditorFontSize = 9;
        form->update();
        view->update();
        for (QPlainTextEdit* edit :
             {static_cast<QPlainTextEdit*>(form->Editor), view->Viewer}) {
            // The new font is applied when a window is painted, so the check retries until the
            // paint has run.
            QTRY_COMPARE(edit->font().family(), QStringLiteral("Liberation Sans"));
            QCOMPARE(edit->font().pointSize(), 9);
        }
        // Letter case of the face name makes no difference.
        QFont font = form->Editor->font();
        font.setFamily(QStringLiteral("LIBERATION SANS"));
        form->Editor->setFont(font);
        form->ApplyEditorFont();
        QCOMPARE(form->Editor->font().family(), QStringLiteral("LIBERATION SANS"));
    }
};

// Makes the application object the widgets need and runs the slots of TextWindowsTest in the order
// they are declared.
QTEST_MAIN(TextWindowsTest)
#include "textwindows_qtest.moc"
