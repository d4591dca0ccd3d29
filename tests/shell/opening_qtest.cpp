// Opening, saving and the edit commands, driven through the real main window
// with the dialogs answered by the scripted seam.

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/qt/ScriptedDialogs.h"
#include "forms/IndexDlg.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"
#include "shell/Viewer.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kvl;

namespace {

// Wraps the shared file writer in QVERIFY so that a failed write marks the running test as failed.
// QVERIFY returns only from this helper, so the calling test goes on after the failure is
// recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(kvltest::WriteFile(path, bytes));
}

using kvltest::ReadFile;

// Keeps the texts in the order the actions are given. A comparison against a literal list
// therefore also checks the menu order, unless the caller sorts first, as the output-menu check
// does.
QStringList Titles(const QList<QAction*>& items)
{
    QStringList list;
    for (QAction* item : items)
        list.append(item->text());
    return list;
}

}  // namespace

// Each private slot is run by QtTest as one test, in declaration order, with init() before each.
// The main window, the scripted dialog log, the work directory and the program directory used
// below are reached through the shell fixture base rather than declared here.
class OpeningTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // Filters the main window's children by Tag and keeps the order Children() gives. So first()
    // and value(0) name the earliest child of that kind in that order.
    QList<TChildForm*> OfKind(int kind) const
    {
        QList<TChildForm*> list;
        for (TChildForm* child : window->Children()) {
            if (child->Tag == kind)
                list.append(child);
        }
        return list;
    }

    // QList::value returns a null pointer when the index is out of range. A caller that asks for a
    // missing editor gets null instead of a crash, and QVERIFY(Editor()) checks that an editor
    // exists.
    TEditForm* Editor(int index = 0) const
    {
        return kvltest::ChildrenOf<TEditForm>(*window).value(index);
    }

    // Appends at the end, so the file's text stays in front. For example, "notes" plus "more" is
    // saved as "notesmore\r\n". The check that the editor now counts as modified is what makes the
    // later save and close questions appear.
    void Modify(TEditForm* editor, const QString& text)
    {
        editor->Editor->moveCursor(QTextCursor::End);
        editor->Editor->insertPlainText(text);
        QVERIFY(editor->IsModified());
    }

private slots:
    // The script is installed once for the whole class and released after the last slot, so every
    // dialog in every test is answered from it instead of waiting for a user.
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    // Runs before every test. RUN.DCK gets companions that share its base name, in both letter
    // cases and with several extensions (RUN.LST, RUN.PLT, RUN.O1, run.out). other.dck and
    // notes.txt are unrelated files for the tests that open a second file.
    void init()
    {
        QVERIFY(FreshStart());
        // The fixtures end their lines in CRLF. Later checks expect the editor to show the text
        // without CR and without a final line break, and saved files to come back with CRLF.
        WriteFile(W("RUN.DCK"), "SIMULATION 0 1 0.1\r\nEND\r\n");
        WriteFile(W("RUN.LST"), "listing\r\n");
        WriteFile(W("RUN.PLT"), "TIME X\r\n0 1\r\n");
        WriteFile(W("RUN.O1"), "first output\r\n");
        WriteFile(W("run.out"), "second output\r\n");
        WriteFile(W("other.dck"), "OTHER\r\n");
        WriteFile(W("notes.txt"), "notes\r\n");
        // Resets the global options so that a setting changed by one test cannot change the
        // routing or the dialogs of the next.
        OptionSettings = TOptionSettings{};
    }

    // The one scripted answer fills the File > Open dialog. Everything else here (companion menu
    // items, plot data, outputs, the working directory) must follow from that single choice
    // without any further dialog.
    void openDeckOffersItsCompanions()
    {
        MakeWindow();
        script.answer(W("RUN.DCK"));
        window->Open1->trigger();
        // Exactly one record, of kind "open": opening a deck with all its companions present
        // raises no message box.
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().kind, QStringLiteral("open"));
        QCOMPARE(OfKind(DeckWindow).size(), 1);
        QCOMPARE(window->Opener->CurrentInputFile, W("RUN.DCK"));
        QCOMPARE(window->Input1->text(), QStringLiteral("Input ") + W("RUN.DCK"));
        QVERIFY(window->Input1->isEnabled());
        QCOMPARE(window->Listing1->text(), QStringLiteral("Listing ") + W("RUN.LST"));
        QVERIFY(window->Listing1->isEnabled());
        QCOMPARE(window->Opener->PlotDataFile, W("RUN.PLT"));
        QVERIFY(window->Output1->menuAction()->isEnabled());
        // Sorted because only the set is checked. Both RUN.O1 and run.out are offered as outputs
        // of RUN.DCK, although their extensions differ and run.out has a lower-case base name.
        QStringList outputs = Titles(window->Output1->actions());
        outputs.sort();
        QCOMPARE(outputs, QStringList({"RUN.O1", "run.out"}));
        // The open dialog made the file's directory the working directory.
        QCOMPARE(QDir::current().canonicalPath(), QDir(work.path()).canonicalPath());

        // The Windows menu opens the listing and an output.
        window->Listing1->trigger();
        QCOMPARE(OfKind(ListingWindow).size(), 1);
        // The action text, here a bare file name, becomes the output window's title. That title is
        // used at the end of the test to find the reopened window.
        QAction* out = window->Output1->actions().first();
        const QString outName = out->text();
        out->trigger();
        QCOMPARE(OfKind(OutputWindow).size(), 1);
        QCOMPARE(OfKind(OutputWindow).first()->windowTitle(), outName);
        // Chosen again, the output's window comes to the front: one window
        // per output file.
        window->Listing1->trigger();
        // Triggering Listing again while its window exists makes that window the active child. The
        // output action then brings the existing output window back to the front instead of adding
        // a second one.
        QCOMPARE(window->ActiveChild()->Tag, int(ListingWindow));
        out->trigger();
        QCOMPARE(OfKind(OutputWindow).size(), 1);
        QCOMPARE(window->ActiveChild(), OfKind(OutputWindow).first());

        // Opening the deck again replaces the deck window and the listing,
        // and reopens the output window that was open.
        window->ReadaFile(W("RUN.DCK"));
        // Calling ReadaFile skips the open dialog. The deck and listing windows are replaced, the
        // listing being closed rather than reopened, while the output window that was open comes
        // back under the same title.
        QCOMPARE(OfKind(DeckWindow).size(), 1);
        QCOMPARE(OfKind(ListingWindow).size(), 0);
        QCOMPARE(OfKind(OutputWindow).size(), 1);
        QCOMPARE(OfKind(OutputWindow).first()->windowTitle(), outName);
    }

    // Each row gives a file name, its first line, and the Tag the opened window must carry.
    // Extensions are matched in either case (DCK and dek). A name with no extension routes like
    // .txt. A .txt whose first line is "*formik" routes like a .kvd, but "*FORMIK " with a
    // trailing blank does not.
    void routingByExtensionAndFirstLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");   // 0: reported, nothing opened
        // 1000 is the value saveAsChangesTheKind also expects for a .DCK target, so these rows and
        // that test must change together.
        QTest::newRow("deck") << "a.DCK" << QByteArray("x\r\n") << 1000;
        QTest::newRow("dek small") << "b.dek" << QByteArray("x\r\n") << 1000;
        QTest::newRow("text") << "c.txt" << QByteArray("x\r\n") << 7000;
        QTest::newRow("fortran") << "d.for" << QByteArray("x\r\n") << 7000;
        QTest::newRow("listing") << "e.lst" << QByteArray("x\r\n") << 3000;
        QTest::newRow("plot data") << "f.PLT" << QByteArray("x\r\n") << 3000;
        QTest::newRow("no extension") << "g" << QByteArray("x\r\n") << 7000;
        QTest::newRow("formik line") << "h.txt" << QByteArray("*formik\r\n") << 2000;
        QTest::newRow("formik blank") << "i.txt" << QByteArray("*FORMIK \r\n") << 7000;
        QTest::newRow("input form") << "j.kvd" << QByteArray("x\r\n") << 2000;
    }
    // For a routed file, the test expects exactly one child with the row's Tag, the path as the
    // newest entry of FileNameList, and no dialog or message at all.
    void routingByExtensionAndFirstLine()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        MakeWindow();
        WriteFile(W(name), content);
        window->ReadaFile(W(name));
        // A kind of 0 means the file must be refused with one message that starts with the path
        // followed by " is ". Nothing may open, and the path must stay out of the recent list.
        if (kind == 0) {
            QVERIFY(window->Children().isEmpty());
            QCOMPARE(script.records().size(), 1);
            QVERIFY(script.records().first().text.startsWith(W(name) + QStringLiteral(" is ")));
            QVERIFY(!window->FileNameList.contains(W(name)));
        } else {
            QCOMPARE(window->Children().size(), 1);
            QCOMPARE(window->Children().first()->Tag, kind);
            QCOMPARE(window->FileNameList.last(), W(name));
            QVERIFY(script.records().isEmpty());
        }
    }

    // A bitmap named after the deck's base name (RUN.bmp beside RUN.DCK) is found and shown when
    // the deck is read. The 30 by 20 size lets the Save As copy be checked after the round trip.
    void diagramPictureOfADeck()
    {
        MakeWindow();
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture's extension is in lower case while the deck's is upper case, so the lookup
        // must find it across letter case.
        QVERIFY(picture.save(W("RUN.bmp"), "BMP"));
        window->ReadaFile(W("RUN.DCK"));
        // The Diagram menu item names the picture file and stays enabled. After the window is
        // closed, that item alone reopens the picture.
        QCOMPARE(OfKind(DiagramWindow).size(), 1);
        QCOMPARE(window->Diagram1->text(), QStringLiteral("Diagram ") + W("RUN.bmp"));
        QVERIFY(window->Diagram1->isEnabled());
        // Closed by the user, it comes back from the Windows menu.
        delete OfKind(DiagramWindow).first();
        window->Diagram1->trigger();
        QCOMPARE(OfKind(DiagramWindow).size(), 1);
        // Save As writes the picture under the chosen name.
        window->MdiArea()->setActiveSubWindow(OfKind(DiagramWindow).first());
        script.answer(W("copy.bmp"));
        window->Saveas1->trigger();
        QImage copy;
        QVERIFY(copy.load(W("copy.bmp"), "BMP"));
        QCOMPARE(copy.size(), QSize(30, 20));
        QCOMPARE(window->Opener->CurrentInputFile, W("RUN.DCK"));

        // A picture that cannot be read is reported, a bitmap or a metafile.
        script.clear();
        // A file with a .bmp name but bitmap-less content gives one message. No diagram window is
        // left, not even the one opened from RUN.bmp, and the Diagram item becomes disabled.
        WriteFile(W("bad.bmp"), "not a bitmap");
        window->ReadaFile(W("bad.bmp"));
        QCOMPARE(OfKind(DiagramWindow).size(), 0);
        QCOMPARE(script.records().size(), 1);
        QVERIFY(!window->Diagram1->isEnabled());
        // A .wmf name that cannot be read gets the same "could not be read" wording as a bad
        // bitmap.
        WriteFile(W("meta.wmf"), "meta");
        window->ReadaFile(W("meta.wmf"));
        QCOMPARE(script.records().last().text,
                 QStringLiteral("The picture ") + W("meta.wmf")
                     + QStringLiteral(" could not be read."));
        QCOMPARE(OfKind(DiagramWindow).size(), 0);
    }

    // One row per way of opening a file, so the focus rule is checked on each of them.
    void openedFileStaysActiveWhenTheMainWindowTakesTheFocus_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"command line", "File > Open", "recent list", "Select Project"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    // The three checks at the end differ: the active child, the MDI area's active subwindow, and
    // the top of the stacking order. They could disagree if the picture window were raised after
    // the form.
    void openedFileStaysActiveWhenTheMainWindowTakesTheFocus()
    {
        // A form with its picture beside it, in a folder of its own. While
        // it opens another window holds the focus (the About box, the open
        // dialog); then the main window takes it, as a window manager gives
        // it. The form must stay the active window: the picture window
        // took over, and Save As wrote the bitmap under the form's name.
        QFETCH(QString, road);
        // The working directory is set to the work folder before the forms folder is made, so each
        // road starts from the same directory whatever the previous test left.
        QDir::setCurrent(work.path());
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("forms")));
        // The example form and the pictures and lists it uses are copied from the source tree, so
        // the form can only find them beside itself in forms/.
        for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS",
                                 "FORMDEMO.TXT"})
            QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/") + name,
                                W(QStringLiteral("forms/") + name)));
        const QString form = W("forms/FORMDEMO.KVD");
        // The index file's last line names the form. The Select Project road relies on this when
        // it picks the first entry of the index dialog.
        WriteFile(W("forms/DEMO.IDX"), "Demo\r\nforms\r\n2026\r\nDemo form\r\nFORMDEMO.KVD\r\n");
        // For the recent-list road, KVLSHELL.FNL must hold the form's path before the window is
        // created, because the list is read when the window starts.
        if (road == QLatin1String("recent list"))
            WriteFile(programDir.filePath(QStringLiteral("KVLSHELL.FNL")),
                      (form + "\r\n").toLatin1());
        // After the window opens, the working directory is set back to the work folder, so that
        // only the opening itself can move it into forms/.
        QVERIFY(OpenWindow(true));
        QDir::setCurrent(work.path());

        // A separate top-level window takes the focus first and the test waits until it is really
        // active. The open then happens while the main window is in the background, as it is under
        // the About box or a dialog.
        QWidget holder;
        holder.resize(200, 100);
        holder.show();
        holder.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&holder));
        // Each branch opens the same form by a different route. The checks after the branches are
        // shared.
        if (road == QLatin1String("command line")) {
            QVERIFY(window->OpenCommandLineFile(form, work.path()));
        } else if (road == QLatin1String("File > Open")) {
            script.answer(form);
            window->Open1->trigger();
        } else if (road == QLatin1String("recent list")) {
            window->RecentFileItems().first()->trigger();
        } else {
            // Select Project: the open dialog receives the index file. The callback then handles
            // the index dialog by selecting row 0 and clicking OK itself, and answers any other
            // dialog with Cancel.
            script.answer(W("forms/DEMO.IDX"));
            // The callback returns an empty answer after it has clicked OK itself, so the scripted
            // seam takes the dialog as handled.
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
        // Closing the holder and activating the main window reproduces a window manager handing
        // the focus back. The form must still be active after this, not the picture window opened
        // beside it.
        holder.close();
        QVERIFY(ActivateWindow());

        // The form found its pictures and lists beside it, from any road.
        QCOMPARE(kvltest::Messages(script), QStringList());
        // On every road the working directory becomes the form's own folder, which is how the form
        // found its pictures and lists without a message.
        QCOMPARE(QDir::current().canonicalPath(), QDir(W("forms")).canonicalPath());
        QCOMPARE(OfKind(DiagramWindow).size(), 1);
        TChildForm* formWindow = OfKind(FormWindow).value(0);
        QVERIFY(formWindow);
        // The active child, the MDI area's active subwindow and the top of StackingOrder (its last
        // entry, the topmost) must all be the form window.
        QCOMPARE(window->ActiveChild(), formWindow);
        QCOMPARE(window->MdiArea()->activeSubWindow(), formWindow);
        QCOMPARE(window->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), formWindow);
    }

    // Only the step between windows is checked, not the first window's position, so the cascade
    // rule holds wherever the first child lands.
    void newWindowsCascadeFromTheLast()
    {
        // The picture of a deck opens before its editor; each window stands a
        // title bar further down and right than the one opened before it.
        MakeWindow();
        // Resized so that four cascaded windows fit without being pushed back inside the area.
        window->resize(1200, 900);
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(W("RUN.bmp"), "BMP"));
        window->ReadaFile(W("RUN.DCK"));
        window->ReadaFile(W("notes.txt"));
        window->Listing1->trigger();
        const QList<TChildForm*> list = window->Children();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0]->Tag, int(DiagramWindow));
        // The step is the style's title-bar height for this subwindow. Each following window must
        // sit exactly one step right and one step down from the one before it. For example, with a
        // 20-pixel title bar, windows at (0,0), (20,20), (40,40) and (60,60). The picture widget
        // must be 302 by 202 for a 300 by 200 picture, two pixels more each way.
        const int step = list[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                       list[0]);
        // Children() order is opening order: the picture first, then the deck editor, the notes
        // and the listing.
        for (int i = 1; i < list.size(); ++i)
            QCOMPARE(list[i]->pos(), list[i - 1]->pos() + QPoint(step, step));
        // The picture window shows the whole picture.
        QCOMPARE(list[0]->widget()->size(), QSize(302, 202));
    }

    // Six roads: the three that open a file by name and the three Windows-menu or Output items
    // that reopen a deck's files.
    void openingRoadsShowTheWaitCursorWhileTheyRead_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"command line", "File > Open", "recent list", "Windows > Input",
                                 "Windows > Listing", "Output"})
            QTest::newRow(road) << road;
    }
    // The watch records a value only when a child window is shown, so each road must show at least
    // one window for the test to mean anything.
    void openingRoadsShowTheWaitCursorWhileTheyRead()
    {
        // A window appears while its file is still being read into it: at
        // that moment, on every road, the wait cursor stands, and it is gone
        // once the road has ended.
        QFETCH(QString, road);
        // The recent list holds RUN.DCK before the window starts, for the recent-list road.
        WriteFile(programDir.filePath(QStringLiteral("KVLSHELL.FNL")),
                  (W("RUN.DCK") + "\r\n").toLatin1());
        MakeWindow();
        // The Windows and Output roads need the deck already open so their menu items are set. For
        // the Input road the deck's editor is then deleted, so triggering Input has a window to
        // reopen.
        if (road.startsWith(QLatin1String("Windows")) || road == QLatin1String("Output")) {
            QVERIFY(window->ReadaFile(W("RUN.DCK")));
            if (road == QLatin1String("Windows > Input"))
                delete Editor();
        }
        // An application-wide filter sees the Show event of every child window. It records whether
        // the override cursor at that moment is the wait cursor.
        struct ShowWatch : QObject {
            QList<bool> waiting;
            bool eventFilter(QObject* object, QEvent* event) override
            {
                // Only TChildForm shows are recorded, so dialogs and other widgets shown on the
                // way do not count.
                if (event->type() == QEvent::Show && qobject_cast<TChildForm*>(object)) {
                    const QCursor* cursor = QApplication::overrideCursor();
                    waiting.append(cursor && cursor->shape() == Qt::WaitCursor);
                }
                // Returning false lets every event through unchanged, so the watch does not alter
                // what it measures.
                return false;
            }
        } watch;
        // Installed only now, so the windows opened by the setup above are not counted.
        qApp->installEventFilter(&watch);
        if (road == QLatin1String("command line")) {
            QVERIFY(window->OpenCommandLineFile(QStringLiteral("RUN.DCK"), work.path()));
        } else if (road == QLatin1String("File > Open")) {
            script.answer(W("RUN.DCK"));
            window->Open1->trigger();
        } else if (road == QLatin1String("recent list")) {
            window->RecentFileItems().first()->trigger();
        } else if (road == QLatin1String("Windows > Input")) {
            window->Input1->trigger();
        } else if (road == QLatin1String("Windows > Listing")) {
            window->Listing1->trigger();
        } else {
            window->Output1->actions().first()->trigger();
        }
        // Removed before the checks, so windows shown later cannot add entries.
        qApp->removeEventFilter(&watch);
        QCOMPARE(kvltest::Messages(script), QStringList());
        // Every recorded show must have seen the wait cursor. Afterwards no override cursor may
        // remain, so each road must restore the cursor as often as it set it.
        QVERIFY(!watch.waiting.isEmpty());
        QCOMPARE(watch.waiting, QList<bool>(watch.waiting.size(), true));
        // QApplication keeps a stack of override cursors, so a single restore missing on any road
        // would fail here.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Each of the four name-taking roads is tried with a FIFO (F.DCK) and with a directory
    // (D.DCK). A FIFO is also tried as a deck's picture and as the file behind Windows > Input.
    void namesThatAreNoRegularFilesAreRefusedOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("name");
        // qPrintable of a temporary is enough here, because newRow copies the name before the
        // temporary goes away.
        for (const char* road : {"open", "command line", "File > Open", "recent list"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(road) + " FIFO")) << road << "F.DCK";
            QTest::newRow(qPrintable(QString::fromLatin1(road) + " directory"))
                << road << "D.DCK";
        }
        // RUN.BMP is the picture name for RUN.DCK, so only the picture lookup meets the FIFO.
        QTest::newRow("deck's picture FIFO") << "picture" << "RUN.BMP";
        QTest::newRow("Windows > Input FIFO") << "input" << "F.DCK";
    }
    // The checks expect the same message and exactly one beep on every road.
    void namesThatAreNoRegularFilesAreRefusedOnEveryRoad()
    {
        // Reading a FIFO waits for a writer: the shell froze on F.DCK.
        QFETCH(QString, road);
        QFETCH(QString, name);
        const QString path = W(name);
        // The path is removed first, so that mkdir and mkfifo start from an empty name. mkfifo
        // fails with an error when the name already exists.
        QFile::remove(path);
        // A name beginning with D becomes a directory; every other name becomes a FIFO with
        // owner-only access.
        if (name.startsWith(QLatin1Char('D')))
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The recent list must hold the special file before the window starts.
        if (road == QLatin1String("recent list"))
            WriteFile(programDir.filePath(QStringLiteral("KVLSHELL.FNL")),
                      (path + "\r\n").toLatin1());
        MakeWindow();
        // Called directly, ReadaFile must report failure.
        if (road == QLatin1String("open")) {
            QVERIFY(!window->ReadaFile(path));
        } else if (road == QLatin1String("command line")) {
            // OpenCommandLineFile still returns true here, because the refusal is reported through
            // the message instead of through the return value.
            QVERIFY(window->OpenCommandLineFile(name, work.path()));
        } else if (road == QLatin1String("File > Open")) {
            script.answer(path);
            window->Open1->trigger();
        } else if (road == QLatin1String("recent list")) {
            // The entry names something that exists, so it stays in the recent list. Only a
            // missing file is dropped, as recentListSurvivesARestart checks.
            window->RecentFileItems().first()->trigger();
            // It is there: it stays in the list.
            QCOMPARE(window->FileNameList, QStringList({path}));
        } else if (road == QLatin1String("input")) {
            // The deck was opened and its window closed; then a FIFO took
            // its place.
            QVERIFY(QFile::remove(path));
            // A real deck is opened first so that Input names this path. Its window is then
            // closed, and the file is replaced by a FIFO under the same name.
            WriteFile(path, "DECK\r\n");
            QVERIFY(window->ReadaFile(path));
            delete Editor();
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            window->Input1->trigger();
        } else {
            // The deck itself still opens (true); only its FIFO picture is refused.
            QVERIFY(window->ReadaFile(W("RUN.DCK")));
        }
        // The first message must read exactly "<path> is not a regular file." and come with
        // exactly one beep.
        QCOMPARE(kvltest::Messages(script).value(0), path + " is not a regular file.");
        // One beep, not one per attempt, so a road may not test the same name twice and complain
        // twice.
        QCOMPARE(script.beeps(), 1);
        const QList<TChildForm*> opened = window->Children();
        for (TChildForm* child : opened)
            QVERIFY(child->FileName() != path && child->windowTitle() != path);
    }

    // Each row gives a name and whether KVLSHELL.FNL can keep it across a restart. Only the row
    // with a line feed cannot.
    void namesOfEveryKindOpenFromTheCommandLineAndTheRecentList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("backslash") << "back\\slash.dck" << true;
        // The raw bytes go through the shell's own decodeFileName, so encodeFileName must return
        // exactly these bytes for the file to be found on disk.
        QTest::newRow("not UTF-8") << decodeFileName("bad\xff\xfe.dck") << true;
        QTest::newRow("beyond Latin-1")
            << QString::fromUtf8("\xce\x94\xce\xad\xce\xbb\xcf\x84\xce\xb1.dck") << true;
        QTest::newRow("line feed") << "two\nlines.dck" << false;
    }
    // The file is opened from the command line with "/" as the directory, so the absolute path
    // alone must lead to it.
    void namesOfEveryKindOpenFromTheCommandLineAndTheRecentList()
    {
        // Every name on disk opens as it is. KVLSHELL.FNL keeps each, but a
        // name holding a line feed, which a line of the file cannot hold.
        QFETCH(QString, name);
        QFETCH(bool, kept);
        const QString path = W(name);
        // The file is created through POSIX open with the encoded bytes, so its name on disk is
        // exactly those bytes and does not depend on QFile's own name encoding.
        const QByteArray bytes = encodeFileName(path);
        // No file may exist under a directory named back. The backslash row then only works if the
        // backslash is kept as a plain character of the name.
        QVERIFY(!QFile::exists(W("back/slash.dck")));
        {
            // QFile takes over the descriptor with AutoCloseHandle and closes it when the block
            // ends. The text is written out before the shell reads the file.
            QFile file;
            const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            file.write("SIMULATION 0 1 1\r\nEND\r\n");
        }
        MakeWindow();
        // The path is absolute, so the "/" directory argument must not be put in front of it.
        QVERIFY(window->OpenCommandLineFile(path, QStringLiteral("/")));
        QCOMPARE(kvltest::Messages(script), QStringList());
        TEditForm* editor = Editor();
        QVERIFY(editor);
        QCOMPARE(editor->FileName(), path);
        // The CRLF lines show as plain lines with no line break after END.
        QCOMPARE(editor->Editor->toPlainText(), QStringLiteral("SIMULATION 0 1 1\nEND"));
        // Opening moved the working directory to the file's folder, which is the work folder here.
        QCOMPARE(QDir::current().canonicalPath(), QDir(work.path()).canonicalPath());

        // After a restart the recent list offers it, and it opens from there.
        window.reset();
        // Resetting the window wrote the recent list; the new window reads it back.
        MakeWindow();
        // A name holding a line feed would be split across two lines of the file, so it is not
        // kept. That row ends here.
        QCOMPARE(window->FileNameList, kept ? QStringList({path}) : QStringList());
        // Without an entry there is nothing to trigger, so the test stops after checking the empty
        // list.
        if (!kept)
            return;
        window->RecentFileItems().first()->trigger();
        QCOMPARE(kvltest::Messages(script), QStringList());
        QVERIFY(Editor());
        QCOMPARE(Editor()->FileName(), path);
    }

    // The dot in the directory a.b must not be taken as the start of an extension.
    void dottedDirectoryFindsNoCompanions()
    {
        MakeWindow();
        WriteFile(W("a.b/deck.dck"), "x\r\n");
        WriteFile(W("a.lst"), "wrong listing\r\n");
        WriteFile(W("a.b/deck.lst"), "listing\r\n");
        // If it were, the listing would be looked up as a.lst in the parent folder. That file is
        // written with "wrong listing" so such a mistake would show.
        window->ReadaFile(W("a.b/deck.dck"));
        // The listing found is deck.lst beside the deck.
        QCOMPARE(window->Listing1->text(), QStringLiteral("Listing ") + W("a.b/deck.lst"));
    }

    void upperCasedNamesAreKeptUnderTheRealNames()
    {
        // A directory with small letters and a ".": the upper-cased path
        // names nothing on this file system.
        const QString real = W("kvl.x/w/run.dck");
        WriteFile(real, "SIMULATION 0 1 0.1\r\nEND\r\n");
        WriteFile(W("kvl.x/w/run.lst"), "listing\r\n");
        WriteFile(W("kvl.x/w/run.plt"), "TIME X\r\n0 1\r\n");
        WriteFile(W("kvl.x/w/run.o1"), "output\r\n");
        // A recent-file list written upper-cased by an older version.
        WriteFile(programDir.filePath(QStringLiteral("KVLSHELL.FNL")),
                  (UpperCaseStr(W("notes.txt")) + "\r\n").toLatin1());
        // The upper-cased entry read from KVLSHELL.FNL is shown under the real name of notes.txt,
        // with the "1. " numbering of the recent menu.
        MakeWindow();
        QCOMPARE(Titles(window->RecentFileItems()), QStringList({"1. " + W("notes.txt")}));

        // Reading by the upper-cased path opens the real file. From then on the editor's file
        // name, its title, the input file, the menu texts and the companions all carry the real
        // spelling.
        QVERIFY(window->ReadaFile(UpperCaseStr(real)));
        TEditForm* editor = Editor();
        QVERIFY(editor);
        QCOMPARE(editor->FileName(), real);
        QCOMPARE(editor->windowTitle(), real);
        QCOMPARE(window->Opener->CurrentInputFile, real);
        QCOMPARE(window->Input1->text(), QStringLiteral("Input ") + real);
        // aboutToShow is emitted by hand so that the Windows menu rebuilds its list. Its entries
        // are numbered "1 " without a dot, unlike the recent menu.
        emit window->Windows1->aboutToShow();
        QVERIFY(Titles(window->Windows1->actions()).contains(QStringLiteral("1 ") + real));
        QCOMPARE(window->Listing1->text(), QStringLiteral("Listing ") + W("kvl.x/w/run.lst"));
        QCOMPARE(window->Opener->PlotDataFile, W("kvl.x/w/run.plt"));
        // Only run.o1 exists in this folder, so the Output menu has exactly that one entry, in the
        // real letter case.
        QCOMPARE(Titles(window->Output1->actions()), QStringList({"run.o1"}));
        window->Listing1->trigger();
        QCOMPARE(OfKind(ListingWindow).first()->windowTitle(), W("kvl.x/w/run.lst"));
        // The recent menu lists the newest entry first, so the deck is number 1 and notes.txt is
        // number 2.
        QCOMPARE(Titles(window->RecentFileItems()),
                 QStringList({"1. " + real, "2. " + W("notes.txt")}));

        // The save question names the real file.
        window->MdiArea()->setActiveSubWindow(editor);
        // The editor is modified so that Calculate has a reason to ask about saving. Cancel keeps
        // anything from being written.
        Modify(editor, QStringLiteral("* changed"));
        script.answer(QStringLiteral("Cancel"));
        window->Calculate1->trigger();
        QCOMPARE(script.records().first().text,
                 QStringLiteral("Do you wish to save file ") + real
                     + QStringLiteral(" before calling KORVAL?"));
        // The document is marked unmodified so that destroying the window asks no question the
        // script has not prepared.
        editor->Editor->document()->setModified(false);
        window.reset();
        // KVLSHELL.FNL is written oldest first with CRLF endings, using the real names only.
        QCOMPARE(ReadFile(programDir.filePath(QStringLiteral("KVLSHELL.FNL"))),
                 (W("notes.txt") + "\r\n" + real + "\r\n").toLatin1());
    }

    // Checks the area a new window gets: 80 columns of '0' plus the cursor width, and 25 line
    // spacings. For example, an 8-pixel digit and a 1-pixel cursor need a viewport 641 pixels
    // wide.
    void textWindowsOpenCascadedAtAUsableSize()
    {
        MakeWindow();
        // Large enough that 80 by 25 fits for every window, so failing these checks means the
        // window was sized too small.
        window->resize(1400, 1000);
        window->ReadaFile(W("RUN.DCK"));
        window->ReadaFile(W("notes.txt"));
        window->ReadaFile(W("RUN.LST"));
        const QList<TChildForm*> list = window->Children();
        QCOMPARE(list.size(), 3);
        const QSize room = window->MdiArea()->viewport()->size();
        // Each window's widget must be a QPlainTextEdit: deck, text and listing windows all show
        // plain text here.
        for (TChildForm* child : list) {
            auto* edit = qobject_cast<QPlainTextEdit*>(child->widget());
            QVERIFY(edit);
            const QFontMetrics metrics(edit->font());
            // 80 columns and 25 lines of its font fit without scrolling.
            QVERIFY2(edit->viewport()->width() >= 80 * metrics.horizontalAdvance(QLatin1Char('0'))
                                                     + edit->cursorWidth(),
                     qPrintable(child->windowTitle()));
            // The second check is on height and the third keeps the whole frame inside the MDI
            // viewport.
            QVERIFY2(edit->viewport()->height() >= 25 * metrics.lineSpacing(),
                     qPrintable(child->windowTitle()));
            QVERIFY(QRect(QPoint(0, 0), room).contains(child->geometry()));
        }
        // Each new window a title bar further down and right.
        QVERIFY(list[1]->pos().x() > list[0]->pos().x());
        // Only strict growth is checked here, not the exact title-bar step that
        // newWindowsCascadeFromTheLast checks.
        QVERIFY(list[1]->pos().y() > list[0]->pos().y());
        QVERIFY(list[2]->pos().y() > list[1]->pos().y());

        // In a small main window the windows stay within the MDI area.
        window->resize(500, 400);
        // In a 500 by 400 main window, 80 by 25 may not fit. Only containment in the viewport is
        // required then, not the size.
        window->ReadaFile(W("other.dck"));
        const QSize small = window->MdiArea()->viewport()->size();
        QVERIFY(QRect(QPoint(0, 0), small).contains(window->Children().last()->geometry()));
    }

    // FileNameList is kept oldest first while the menu shows newest first. The checks below depend
    // on both orders.
    void recentListSurvivesARestart()
    {
        MakeWindow();
        window->ReadaFile(W("RUN.DCK"));
        window->ReadaFile(W("notes.txt"));
        // run.dck does not exist as its own file in this folder, yet it opens RUN.DCK and leaves a
        // single entry. Opening it again does not move RUN.DCK.
        window->ReadaFile(W("run.dck"));  // the same file in other letters: one entry
        QCOMPARE(window->FileNameList, QStringList({W("notes.txt"), W("RUN.DCK")}));
        // Menu order is the reverse of FileNameList.
        QCOMPARE(Titles(window->RecentFileItems()),
                 QStringList({"1. " + W("RUN.DCK"), "2. " + W("notes.txt")}));
        // Destroying the window writes the list.
        window.reset();
        QCOMPARE(ReadFile(programDir.filePath(QStringLiteral("KVLSHELL.FNL"))),
                 (W("notes.txt") + "\r\n" + W("RUN.DCK") + "\r\n").toLatin1());

        MakeWindow();
        // A restart reads the same two entries back in the same order.
        QCOMPARE(window->FileNameList, QStringList({W("notes.txt"), W("RUN.DCK")}));
        // Choosing an entry opens it and makes it the newest.
        window->RecentFileItems().at(1)->trigger();
        // Entry 2 of the menu is the older file, notes.txt. Opening it makes it the last of
        // FileNameList and so number 1 of the menu.
        QCOMPARE(OfKind(TextWindow).size(), 1);
        QCOMPARE(window->FileNameList.last(), W("notes.txt"));
        // An entry whose file is gone is reported and dropped.
        QVERIFY(QFile::remove(W("RUN.DCK")));
        // After the reorder, entry 2 of the menu is RUN.DCK, which was just deleted.
        script.clear();
        window->RecentFileItems().at(1)->trigger();
        QCOMPARE(script.records().size(), 1);
        // A missing file is reported once, with OK and Cancel buttons, and its entry is removed.
        QCOMPARE(script.records().first().text, W("RUN.DCK") + " no longer exists");
        QCOMPARE(script.records().first().buttons, QStringLiteral("OK,Cancel"));
        QCOMPARE(window->FileNameList, QStringList({W("notes.txt")}));
    }

    // Each row gives the answer to the save question, whether the open dialog follows, and whether
    // the deck is written.
    void openAsksDeckWindowsFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << "Yes" << true << true;
        QTest::newRow("no") << "No" << true << false;
        QTest::newRow("cancel") << "Cancel" << false << false;
    }
    // Open asks about a modified deck before its own dialog. Yes and No go on to the dialog and
    // close the output windows first. Cancel stops at once and leaves them open.
    void openAsksDeckWindowsFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, dialogShown);
        QFETCH(bool, saved);
        MakeWindow();
        window->ReadaFile(W("RUN.DCK"));
        Modify(Editor(), QStringLiteral("* changed"));
        // Two output windows are open; Open closes them before its dialog.
        for (QAction* out : window->Output1->actions())
            out->trigger();
        // Both outputs of RUN.DCK (RUN.O1 and run.out) are open before Open is chosen.
        QCOMPARE(OfKind(OutputWindow).size(), 2);
        script.answer(answer);
        // The second answer is only taken when the open dialog appears, which is why dialogShown
        // rows have two records.
        script.answer(QStringLiteral("Cancel"));  // the open dialog, if shown
        window->Open1->trigger();
        QCOMPARE(script.records().first().text,
                 W("RUN.DCK") + QStringLiteral(" has been changed.  Save it?"));
        QCOMPARE(script.records().first().buttons, QStringLiteral("Yes,No,Cancel"));
        // With Cancel, the one record is the question itself. Otherwise the dialog adds a second
        // record.
        QCOMPARE(script.records().size(), dialogShown ? 2 : 1);
        QCOMPARE(ReadFile(W("RUN.DCK")).contains("* changed"), saved);
        // The deck window survives every answer, because the open dialog itself was cancelled.
        QCOMPARE(OfKind(DeckWindow).size(), 1);  // the window stays
        QCOMPARE(OfKind(OutputWindow).size(), dialogShown ? 0 : 2);
    }

    // ReadaFile of another deck must ask before replacing a modified deck window, and returns
    // false when the answer is Cancel.
    void openingADeckAsksBeforeReplacingUnsavedWork()
    {
        MakeWindow();
        window->ReadaFile(W("RUN.DCK"));
        Modify(Editor(), QStringLiteral("* keep me"));
        script.answer(QStringLiteral("Cancel"));
        // Cancel keeps the old deck's name and its unsaved edit, and ReadaFile reports false.
        QVERIFY(!window->ReadaFile(W("other.dck")));
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(Editor()->FileName(), W("RUN.DCK"));
        QVERIFY(Editor()->IsModified());
        // An unmodified deck window is replaced without a question.
        script.clear();
        // Yes saves RUN.DCK, with its edit, before other.dck replaces it.
        script.answer(QStringLiteral("Yes"));
        QVERIFY(window->ReadaFile(W("other.dck")));
        QVERIFY(ReadFile(W("RUN.DCK")).contains("* keep me"));
        // other.dck is unmodified, so reopening RUN.DCK asks nothing. The record count stays at
        // the one question asked for the Yes step.
        QVERIFY(window->ReadaFile(W("RUN.DCK")));
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(OfKind(DeckWindow).size(), 1);
    }

    // Reading the file that is already open in a modified window, either directly or through the
    // Open dialog.
    void openingAnOpenFileReplacesItsWindow_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("viaOpen");
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("yes") << "Yes" << false;
        QTest::newRow("no") << "No" << false;
        QTest::newRow("cancel, through Open") << "Cancel" << true;
        QTest::newRow("yes, through Open") << "Yes" << true;
    }
    // Cancel keeps the edited window and ReadaFile returns false. Yes writes the edit, then
    // reloads. No reloads the file from disk without the edit.
    void openingAnOpenFileReplacesItsWindow()
    {
        QFETCH(QString, answer);
        QFETCH(bool, viaOpen);
        MakeWindow();
        QVERIFY(window->ReadaFile(W("notes.txt")));
        Modify(Editor(), QStringLiteral("* first"));
        // Through Open, the dialog comes first and names the same file; then the question follows,
        // so two records.
        if (viaOpen) {
            script.answer(W("notes.txt"));
            script.answer(answer);
            window->Open1->trigger();
        } else {
            script.answer(answer);
            // ReadaFile's result is false only when the answer is Cancel.
            QCOMPARE(window->ReadaFile(W("notes.txt")), answer != QLatin1String("Cancel"));
        }
        const auto& records = script.records();
        QCOMPARE(records.last().text, W("notes.txt") + QStringLiteral(" has been changed.  Save it?"));
        // The question is always the last record, whichever road was used.
        QCOMPARE(records.size(), viaOpen ? 2 : 1);
        // One window on the file, never two with diverging edits.
        QCOMPARE(OfKind(TextWindow).size(), 1);
        const bool cancelled = answer == QLatin1String("Cancel");
        QCOMPARE(Editor()->IsModified(), cancelled);
        // The edit survives in the window unless the answer was No. It reaches the disk only with
        // Yes.
        QCOMPARE(Editor()->Editor->toPlainText().contains("* first"),
                 answer != QLatin1String("No"));
        QCOMPARE(ReadFile(W("notes.txt")).contains("* first"), answer == QLatin1String("Yes"));
    }

    // Names that fail in different ways: a missing file of several kinds, and a deck name that is
    // a directory.
    void failedOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing deck") << "gone.dck";
        QTest::newRow("deck that is a directory") << "dir.dck";
        QTest::newRow("missing text") << "gone.txt";
        QTest::newRow("missing input form") << "gone.kvd";
        QTest::newRow("missing table") << "gone.tbl";
    }
    // A modified deck is set up, the visible state is recorded, and a failing read is then checked
    // to leave all of it as it was.
    void failedOpenChangesNothing()
    {
        QFETCH(QString, name);
        MakeWindow();
        QVERIFY(window->ReadaFile(W("RUN.DCK")));
        Modify(Editor(), QStringLiteral("* unsaved"));
        // Made for every row. The other rows never name dir.dck, so it only matters for its own
        // row.
        QVERIFY(QDir().mkpath(W("dir.dck")));
        const QStringList recent = window->FileNameList;
        const QString input = window->Input1->text();
        const int windows = int(window->Children().size());
        // Must return false with exactly one message, and the message must contain the failing
        // path.
        QVERIFY(!window->ReadaFile(W(name)));
        // One error box naming the file, and nothing else changed.
        QCOMPARE(script.records().size(), 1);
        QVERIFY(script.records().first().text.contains(W(name)));
        // The recent list, the Input item, the input file, the window count, the deck's name, its
        // edit and the Listing item are all unchanged.
        QCOMPARE(window->FileNameList, recent);
        QCOMPARE(window->Input1->text(), input);
        QCOMPARE(window->Opener->CurrentInputFile, W("RUN.DCK"));
        QCOMPARE(int(window->Children().size()), windows);
        QCOMPARE(Editor()->FileName(), W("RUN.DCK"));
        QVERIFY(Editor()->IsModified());
        QVERIFY(window->Listing1->isEnabled());
    }

    // An .IDX file in the program directory makes the first Open proposal "*.IDX" with filter
    // entry 4. The record's text is the proposed filter.
    void openDialogProposalsWithIndexFiles()
    {
        // The index file is placed before the window is created, so the first Open already sees
        // it.
        WriteFile(programDir.filePath(QStringLiteral("P.IDX")), "x\r\n");
        MakeWindow();
        script.answer(W("RUN.DCK"));
        window->Open1->trigger();
        // The first proposal is "*.IDX" with entry 4.
        QCOMPARE(script.records().first().text, QStringLiteral("*.IDX"));
        QCOMPARE(window->OpenDialogFilterIndex, 4);
        // After a deck, the proposal follows its extension.
        script.clear();
        // Cancel here only checks the next proposal. Nothing is opened.
        script.answer(QStringLiteral("Cancel"));
        window->Open1->trigger();
        // After a deck was opened, the proposal follows its extension: "*.DCK" with filter entry
        // 1.
        QCOMPARE(script.records().first().text, QStringLiteral("*.DCK"));
        QCOMPARE(window->OpenDialogFilterIndex, 1);
    }

    // Save writes every modified editor. An untitled deck is written under its own name without a
    // dialog, as long as no file of that name exists.
    void saveWritesEveryEditorAndUntitledDecks()
    {
        MakeWindow();
        window->ReadaFile(W("notes.txt"));
        Modify(Editor(), QStringLiteral("more"));
        window->New1->trigger();
        // Editor(1) is the window that New just created; Editor(0) is notes.txt.
        TEditForm* untitled = Editor(1);
        QVERIFY(untitled->Untitled());
        const QString untitledName = untitled->FileName();
        Modify(untitled, QStringLiteral("NEW DECK"));
        window->Save1->trigger();
        QVERIFY(script.records().isEmpty());
        // The edit was appended to the end, and the saved file ends in CRLF.
        QCOMPARE(ReadFile(W("notes.txt")), QByteArray("notesmore\r\n"));
        // The untitled name is relative, so it is resolved in the work folder.
        QCOMPARE(ReadFile(W(untitledName)), QByteArray("NEW DECK\r\n"));
        QVERIFY(!Editor()->IsModified());

        // A second untitled window whose name is taken by a file on disk
        // asks where to save.
        window->New1->trigger();
        TEditForm* second = Editor(2);
        // A file already stands under the second untitled name. Save must then ask for a name
        // instead of writing over it.
        WriteFile(W(second->FileName()), "somebody else's\r\n");
        Modify(second, QStringLiteral("MINE"));
        // The one save dialog is answered with mine.dck, and the window takes that name.
        script.answer(W("mine.dck"));
        window->Save1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().kind, QStringLiteral("save"));
        // The window's new file name points at mine.dck, which holds the typed text.
        QCOMPARE(ReadFile(W(QFileInfo(second->FileName()).fileName())),
                 QByteArray("MINE\r\n"));
        QCOMPARE(second->FileName(), W("mine.dck"));
    }

    // A target with a .DCK name gets Tag 1000. .KVD and .TXT targets both keep 7000 here.
    void saveAsChangesTheKind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::newRow("as deck") << "X.DCK" << 1000;
        QTest::newRow("as form") << "X.KVD" << 7000;
        QTest::newRow("as text") << "X.TXT" << 7000;
    }
    // Save As moves the window to the chosen name and kind. It also makes the target the current
    // input file even for the non-deck targets.
    void saveAsChangesTheKind()
    {
        QFETCH(QString, target);
        QFETCH(int, kind);
        MakeWindow();
        window->ReadaFile(W("notes.txt"));
        QCOMPARE(Editor()->Tag, TextWindow);
        script.answer(W(target));
        window->Saveas1->trigger();
        // Tag is compared with the row's value right after Save As, so the change of kind happens
        // at save time, not on reopening.
        QCOMPARE(Editor()->Tag, kind);
        QCOMPARE(Editor()->FileName(), W(target));
        QCOMPARE(ReadFile(W(target)), QByteArray("notes\r\n"));
        QCOMPARE(window->Opener->CurrentInputFile, W(target));
        QCOMPARE(window->Input1->text(), QStringLiteral("Input ") + W(target));
    }

    // File names differ by case here, so a.dck and A.DCK are two files and no overwrite question
    // is asked.
    void saveAsWritesExactlyTheNameTyped()
    {
        // A.DCK lies there; the user types a.dck: another file, so no
        // question, and A.DCK keeps its text.
        WriteFile(W("A.DCK"), "OLD DECK\r\n");
        MakeWindow();
        window->ReadaFile(W("notes.txt"));
        // The one record is the Save As dialog itself.
        script.answer(W("a.dck"));
        window->Saveas1->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(Editor()->windowTitle(), W("a.dck"));
        QCOMPARE(ReadFile(W("a.dck")), QByteArray("notes\r\n"));
        QCOMPARE(ReadFile(W("A.DCK")), QByteArray("OLD DECK\r\n"));
        // Reopened, the new file shows what was saved, and saves again.
        window.reset();
        // After a restart, the saved name reads back and a plain Save writes it again under the
        // same spelling.
        MakeWindow();
        QVERIFY(window->ReadaFile(W("a.dck")));
        QCOMPARE(Editor()->Editor->toPlainText(), QStringLiteral("notes"));
        Modify(Editor(), QStringLiteral(" again"));
        window->Save1->trigger();
        QCOMPARE(ReadFile(W("a.dck")), QByteArray("notes again\r\n"));
        // A.DCK is left as it was after both saves.
        QCOMPARE(ReadFile(W("A.DCK")), QByteArray("OLD DECK\r\n"));
    }

    // Each row names the window that is saved, the target name, and whether Save As must refuse
    // because another window holds that file.
    void saveAsOntoAFileOpenInAnotherWindowIsRefused_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("text onto the deck") << "notes.txt" << "RUN.DCK" << true;
        QTest::newRow("text onto the listing") << "notes.txt" << "RUN.LST" << true;
        QTest::newRow("picture onto the deck") << "RUN.bmp" << "RUN.DCK" << true;
        // run.dck is not the name of any open window, so it is not refused even though RUN.DCK is
        // open.
        QTest::newRow("text onto another spelling") << "notes.txt" << "run.dck" << false;
        QTest::newRow("text onto its own file") << "notes.txt" << "notes.txt" << false;
    }
    // Opens the deck with its picture and its listing, and for the text rows also notes.txt. The
    // window to save is then chosen by its bare file name.
    void saveAsOntoAFileOpenInAnotherWindowIsRefused()
    {
        QFETCH(QString, saved);
        QFETCH(QString, target);
        QFETCH(bool, refused);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(W("RUN.bmp"), "BMP"));
        MakeWindow();
        window->ReadaFile(W("RUN.DCK"));  // with its picture
        window->Listing1->trigger();
        if (saved == QLatin1String("notes.txt"))
            window->ReadaFile(W("notes.txt"));
        // The last child whose file name matches is taken. Only the picture row can match RUN.bmp.
        TChildForm* child = nullptr;
        for (TChildForm* c : window->Children()) {
            if (QFileInfo(c->FileName()).fileName() == saved)
                child = c;
        }
        QVERIFY(child);
        window->MdiArea()->setActiveSubWindow(child);
        // The target's bytes before the save are kept, so a refused Save As can be checked to have
        // written nothing.
        const QByteArray before = ReadFile(W(target));
        const QString title = child->windowTitle();
        script.answer(W(target));
        window->Saveas1->trigger();
        // A refusal gives one message naming the target. The target's bytes, the window's title
        // and the input file all stay as they were.
        if (refused) {
            QCOMPARE(kvltest::Messages(script),
                     QStringList({W(target) + " is open in another window."}));
            QCOMPARE(ReadFile(W(target)), before);
            QCOMPARE(child->windowTitle(), title);
            QCOMPARE(window->Opener->CurrentInputFile, W("RUN.DCK"));
        } else {
            // No message, and the window now names the target.
            QCOMPARE(kvltest::Messages(script), QStringList());
            QCOMPARE(child->FileName(), W(target));
        }
    }

    // Save As on a listing shows its dialog, but no file appears under the chosen name.
    void saveAsOfAListingWritesNothing()
    {
        MakeWindow();
        window->ReadaFile(W("RUN.LST"));
        QCOMPARE(OfKind(ListingWindow).size(), 1);
        script.answer(W("copy.lst"));
        // The dialog record is the only one, so no error message accompanies the refusal to write.
        window->Saveas1->trigger();
        QCOMPARE(script.records().size(), 1);
        QVERIFY(!QFile::exists(W("copy.lst")));
    }

    // Replace on a listing does nothing and leaves both flags clear. Find sets only the find flag.
    // Replace in a text editor sets only the replace flag.
    void searchFlagsFollowTheWindowKind()
    {
        MakeWindow();
        window->ReadaFile(W("RUN.LST"));
        // Both flags start clear in a new window, which is what the first check relies on.
        window->Replace1->trigger();  // a listing: nothing, flags unchanged
        QVERIFY(!window->LastSearchFind && !window->LastSearchReplace);
        window->Find1->trigger();
        QVERIFY(window->LastSearchFind && !window->LastSearchReplace);
        window->ReadaFile(W("notes.txt"));
        window->Replace1->trigger();
        QVERIFY(!window->LastSearchFind && window->LastSearchReplace);
        // Search Again repeats the replace with the editor's own dialog.
        TEditForm* editor = Editor();
        // The replace dialog is filled directly and the cursor moved to the start. Search Again
        // must then use this dialog's find and replace texts.
        editor->Editor->ReplaceDialog->SetFindText(QStringLiteral("notes"));
        editor->Editor->ReplaceDialog->ReplaceEdit->setText(QStringLiteral("NOTES"));
        editor->Editor->moveCursor(QTextCursor::Start);
        window->SearchAgain1->trigger();
        // "notes" became "NOTES", so Search Again repeated the replace and not a plain find.
        QCOMPARE(editor->Editor->toPlainText(), QStringLiteral("NOTES"));
    }

    // The answers end with a Cancel at the first or the second question.
    void exitStopsAtTheFirstRefusal_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("cancel on the first") << QStringList{"Cancel"};
        QTest::newRow("no, then cancel") << QStringList{"No", "Cancel"};
    }
    // Three modified editors: the deck, an untitled deck and notes.txt. Exit asks about each in
    // turn and stops at the first Cancel, closing nothing.
    void exitStopsAtTheFirstRefusal()
    {
        QFETCH(QStringList, answers);
        MakeWindow();
        window->ReadaFile(W("RUN.DCK"));
        Modify(Editor(0), QStringLiteral("* deck"));
        // New adds the untitled editor as Editor(1), between the deck and notes.txt.
        window->New1->trigger();
        Modify(Editor(1), QStringLiteral("untitled"));
        window->ReadaFile(W("notes.txt"));
        Modify(Editor(2), QStringLiteral("* notes"));
        // Only as many answers as the row lists are queued. A further question would find no
        // prepared answer.
        for (const QString& answer : answers)
            script.answer(answer);
        window->Exit1->trigger();
        // No question after the refusal, and no window closed.
        QCOMPARE(script.records().size(), answers.size());
        // The window is still visible with all three children modified.
        QVERIFY(window->isVisible());
        QCOMPARE(window->Children().size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(Editor(i)->IsModified());

        // Every window answered No: the program ends and writes nothing.
        script.clear();
        // Three answers of No let Exit ask all three questions and close every window without
        // writing anything.
        for (int i = 0; i < 3; ++i)
            script.answer(QStringLiteral("No"));
        window->Exit1->trigger();
        QCOMPARE(script.records().size(), 3);
        QVERIFY(!window->isVisible());
        QVERIFY(window->Children().isEmpty());
        // No means discard: the deck's edit never reaches the file.
        QVERIFY(!ReadFile(W("RUN.DCK")).contains("* deck"));
    }

    // The same close question is reached from Exit and from Open.
    void closeQuestionNeverOverwritesAnUntitledName_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::newRow("exit") << true;
        QTest::newRow("open") << false;
    }
    // An untitled window whose name already exists on disk. Answering Yes to the close question
    // must open a save dialog and not write over that file. Cancelling that dialog keeps
    // everything open and modified.
    void closeQuestionNeverOverwritesAnUntitledName()
    {
        QFETCH(bool, exit);
        MakeWindow();
        window->New1->trigger();
        TEditForm* editor = Editor();
        // The untitled name is relative, so it is resolved in the work folder before the file is
        // written there.
        const QString untitled = W(editor->FileName());
        WriteFile(untitled, "precious\r\n");
        Modify(editor, QStringLiteral("typed"));
        QAction* command = exit ? window->Exit1 : window->Open1;
        // Two answers: Yes to the close question, then Cancel to the save dialog that follows.
        script.answer(QStringLiteral("Yes"));      // the close question
        script.answer(QStringLiteral("Cancel"));   // the save dialog it asks
        command->trigger();
        // The second record is the save dialog, not a direct write.
        QCOMPARE(script.records().size(), 2);
        QCOMPARE(script.records().at(1).kind, QStringLiteral("save"));
        QCOMPARE(ReadFile(untitled), QByteArray("precious\r\n"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->Children().size(), 1);
        QVERIFY(editor->IsModified());

        // A name chosen there takes the text; the existing file stays.
        script.clear();
        // Yes and mine.dck send the typed text to the new name.
        script.answer(QStringLiteral("Yes"));
        script.answer(W("mine.dck"));
        // The third answer is taken only by Open's dialog. Exit has ended the program by then, so
        // the window is hidden only for the Exit row.
        script.answer(QStringLiteral("Cancel"));   // the open dialog
        command->trigger();
        QCOMPARE(ReadFile(W("mine.dck")), QByteArray("typed\r\n"));
        QCOMPARE(ReadFile(untitled), QByteArray("precious\r\n"));
        // For Exit the window is gone. For Open the dialog was cancelled and the window remains.
        QCOMPARE(window->isVisible(), !exit);
    }

    // For both the Find and the Replace dialog: after one search and a close, reopening must
    // select the old text. Typing then replaces it rather than adding to it.
    void reopenedSearchDialogsSelectTheirText()
    {
        MakeWindow();
        window->ReadaFile(W("RUN.DCK"));
        TEditForm* editor = Editor();
        QVERIFY(editor);
        // Find: type, search, close; reopened, typing replaces the old text.
        for (QAction* command : {window->Find1, window->Replace1}) {
            // The replace dialog is viewed as a TFindDialog so that both dialogs run through the
            // same steps.
            TFindDialog* dialog = command == window->Find1
                                      ? editor->Editor->FindDialog
                                      : static_cast<TFindDialog*>(editor->Editor->ReplaceDialog);
            // The command opens its own dialog of the active editor.
            command->trigger();
            QVERIFY(dialog->isVisible());
            // keyClicks types into the field as a user would, so selection and cursor position
            // matter.
            QTest::keyClicks(dialog->FindEdit, QStringLiteral("END"));
            QCOMPARE(dialog->FindText(), QStringLiteral("END"));
            dialog->FindNextButton->click();
            dialog->CancelButton->click();
            QVERIFY(!dialog->isVisible());
            command->trigger();
            // If the old text were not selected, the field would read "ENDabc" instead of "abc".
            QTest::keyClicks(dialog->FindEdit, QStringLiteral("abc"));
            QCOMPARE(dialog->FindText(), QStringLiteral("abc"));
            dialog->CancelButton->click();
        }
    }

    // Only checks that Tile followed by Cascade keeps both windows; their positions are not
    // checked.
    void tileAndCascade()
    {
        MakeWindow();
        window->ReadaFile(W("notes.txt"));
        window->ReadaFile(W("RUN.DCK"));
        window->Tile1->trigger();
        window->Cascade1->trigger();
        QCOMPARE(window->Children().size(), 2);
    }
};

// QTEST_MAIN creates the application object and runs every test slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OpeningTest)
#include "opening_qtest.moc"
