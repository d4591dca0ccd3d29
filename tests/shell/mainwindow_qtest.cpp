// The main window driven for real: menus of both personalities, the menu
// states of every window kind, the unit commands, the About box, the recent
// list file and the settings file check.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/AboutBox.h"
#include "shell/ChildForm.h"
#include "tests/support/ShellWindow.h"
#include "shell/logic/Globals.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include <memory>

using namespace kvl;

namespace {

// A child window of a given kind, standing in for the windows that later
// parts of the shell build.
class FakeChild : public TChildForm {
public:
    // The kind goes to TChildForm, and the main window reads it to set its menus. An empty file
    // name gives the title child.
    FakeChild(int kind, QString file, TChildHost& host)
        : TChildForm(kind, host), File(std::move(file))
    {
        setWidget(new QWidget);
        setWindowTitle(File.isEmpty() ? QStringLiteral("child") : File);
    }
    QString FileName() const override { return File; }
    // Records each (from, to) pair, so tests can count how often and in which direction units were
    // converted.
    void ConvertUnits(int fromSystem, int toSystem) override
    {
        Conversions.append(qMakePair(fromSystem, toSystem));
    }
    // The window's own close question: counted, and refused on demand.
    bool FormCloseQuery() override
    {
        ++Asked;
        return !RefuseClose;
    }
    // The commands the main window asks of the window, in order.
    bool SaveCommand() override
    {
        Calls.append(QStringLiteral("save"));
        return true;
    }
    // Returns the window's own file name, which the save dialog then receives as its proposed
    // text.
    QString SaveAsProposal(const QString&) const override { return File; }
    bool SaveAsReady() override
    {
        Calls.append(QStringLiteral("ready"));
        return true;
    }
    void SaveAs(const QString& name) override
    {
        Calls.append(QStringLiteral("save as ") + QFileInfo(name).fileName());
    }
    void EditUndo() override { Calls.append(QStringLiteral("undo")); }
    void EditCut() override { Calls.append(QStringLiteral("cut")); }
    void EditCopy() override { Calls.append(QStringLiteral("copy")); }
    void EditPaste() override { Calls.append(QStringLiteral("paste")); }
    void SearchAgain(bool lastFind, bool lastReplace) override
    {
        Calls.append(QStringLiteral("again %1 %2").arg(int(lastFind)).arg(int(lastReplace)));
    }
    QString File;
    QList<QPair<int, int>> Conversions;
    // When set, FormCloseQuery returns false and the main window's exit is held up.
    bool RefuseClose = false;
    int Asked = 0;
    QStringList Calls;
};

// Separators become "-", so a menu's whole layout compares as one list of captions.
QStringList Captions(const QList<QAction*>& items)
{
    QStringList list;
    for (QAction* item : items)
        list.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return list;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedDialogs script;
    QString originalCwd;

    // A main window made as start-up makes it, in the temporary program
    // directory holding the default settings file.
    std::unique_ptr<TKVLSHELLFORM> Make(bool formik)
    {
        // FormikMode and ProgramDir are globals the new window reads, so they are set before it is
        // built. If FormCreate fails, for example when the settings file is missing, the result is
        // null and the caller's QVERIFY stops the test.
        FormikMode = formik;
        ProgramDir = dir.path();
        auto window = std::make_unique<TKVLSHELLFORM>();
        if (!window->FormCreate())
            return nullptr;
        window->CreateLongLivedDialogs();
        window->show();
        return window;
    }

    QAction* Find(TKVLSHELLFORM& window, const char* name)
    {
        return window.findChild<QAction*>(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        // The working directory is saved because building a main window changes it to the program
        // directory, as indexFilesFound checks.
        originalCwd = QDir::currentPath();
        setDialogs(&script);
    }
    void cleanupTestCase()
    {
        setDialogs(nullptr);
        QDir::setCurrent(originalCwd);
    }
    void init()
    {
        script.clear();
        // Each test gets an empty program directory with a fresh default settings file, because
        // formikMenus overwrites its first bytes and the Setup test may store into it. The global
        // settings and the utility flag are reset because earlier tests changed them.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QVERIFY(QFile::copy(QStringLiteral(KVL_DIST_DIR "/KVLSHELL.DFT"),
                            dir.filePath(QStringLiteral("KVLSHELL.DFT"))));
        OptionSettings = TOptionSettings{};
        UseMoltera = false;
    }

    void shellMenus()
    {
        auto window = Make(false);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("KVLSHELL"));
        QCOMPARE(Captions(window->menuBar()->actions()),
                 QStringList({"&File", "&Edit", "&KORVAL", "F&ORMIK", "&Parametrics",
                              "&Utilities", "&Plot", "&Windows", "&Help"}));
        QCOMPARE(Captions(window->File1->actions()),
                 QStringList({"&New", "&Open", "&Save", "Save &as", "-", "&Print",
                              "Print Setup", "-", "Se&tup", "-", "E&xit"}));
        QCOMPARE(Captions(window->Edit1->actions()),
                 QStringList({"Undo", "Cut", "&Copy", "&Paste", "-", "&Find", "&Replace",
                              "Search &Again"}));
        QCOMPARE(Captions(window->KORVAL1->actions()),
                 QStringList({"&Calculate", "&Run Table", "-", "&Compile Module",
                              "&Rebuild KORVAL", "-", "Execute User Command"}));
        QCOMPARE(Captions(window->Windows1->actions()),
                 QStringList({"Input", "Output", "Listing", "Table", "Diagram", "-", "&Tile",
                              "&Cascade"}));
        QCOMPARE(Captions(window->Output1->actions()), QStringList({"Name.out"}));
        QCOMPARE(Captions(window->Help1->actions()),
                 QStringList({"KVL&SHELL Index", "&KORVAL Index", "KORVAL &Error Messages",
                              "-", "&About KVLSHELL", "KORVAL Website"}));
        QCOMPARE(Captions(window->Utilities1->actions()),
                 QStringList({"DORVIK", "ZELMOR", "VORLIX", "WAXEL", "SHEDRA"}));
        QCOMPARE(window->New1->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(window->Open1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(window->Save1->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(window->Print1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QCOMPARE(window->Exit1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(window->Find1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(window->SearchAgain1->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(window->Calculate1->shortcut(), QKeySequence(Qt::Key_F8));
        // With no child window, the window-list items and the Output submenu are disabled. This
        // personality has no unit items at all.
        for (QAction* item : {window->Input1, window->Output1->menuAction(), window->Listing1,
                              window->Table1, window->Diagram1})
            QVERIFY(!item->isEnabled());
        QVERIFY(!window->PrimaryUnitsItem);

        // The first Utilities item follows the installation setting.
        UseMoltera = true;
        // The caption is set when the menu is about to show, so emitting the signal stands in for
        // opening the menu.
        emit window->Utilities1->aboutToShow();
        QCOMPARE(window->DORVIK1->text(), QStringLiteral("MOLTERA"));
        UseMoltera = false;
        emit window->Utilities1->aboutToShow();
        QCOMPARE(window->DORVIK1->text(), QStringLiteral("DORVIK"));
    }

    void formikMenus_data()
    {
        QTest::addColumn<int>("unitSystem");
        QTest::newRow("primary") << 1;
        QTest::newRow("secondary") << 2;
    }
    void formikMenus()
    {
        QFETCH(int, unitSystem);
        QFile dft(dir.filePath(QStringLiteral("KVLSHELL.DFT")));
        QVERIFY(dft.open(QIODevice::ReadWrite));
        // The first four bytes of the settings file are overwritten with the unit number, low byte
        // first. The checked unit item must then follow that number.
        const char units[4] = {char(unitSystem), 0, 0, 0};
        QCOMPARE(dft.write(units, 4), qint64(4));
        dft.close();
        auto window = Make(true);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("FORMIK"));
        // This personality drops Edit and Utilities and adds unit items to its menus and an About
        // entry to the Windows menu.
        QCOMPARE(Captions(window->menuBar()->actions()),
                 QStringList({"&File", "&KORVAL", "&Parametrics", "&Plot", "&Windows",
                              "&Help"}));
        QCOMPARE(Captions(window->File1->actions()),
                 QStringList({"&Open", "&Save", "Save &as", "-", "&Print", "Print Setup", "-",
                              "E&xit"}));
        QCOMPARE(Captions(window->KORVAL1->actions()),
                 QStringList({"&Calculate", "&Run Table", "Primary Units", "Secondary Units",
                              "-", "User Command", "-"}));
        QCOMPARE(Captions(window->Windows1->actions()),
                 QStringList({"Input", "Output", "Listing", "Table", "Diagram", "-", "&Tile",
                              "&Cascade", "-", "About FORMIK"}));
        QCOMPARE(Captions(window->Help1->actions()),
                 QStringList({"FORMIK Help", "-", "About FORMIK", "KORVAL Website"}));
        QCOMPARE(window->PrimaryUnitsItem->isChecked(), unitSystem == 1);
        QCOMPARE(window->SecondaryUnitsItem->isChecked(), unitSystem == 2);
    }

    void unitCommandsConvertFormViewsOnce()
    {
        auto window = Make(true);
        QVERIFY(window);
        auto* form = new FakeChild(FormWindow, QStringLiteral("a.kvd"), *window);
        auto* source = new FakeChild(FormSourceWindow, QStringLiteral("b.kvd"), *window);
        auto* deck = new FakeChild(DeckWindow, QStringLiteral("c.dck"), *window);
        for (FakeChild* child : {form, source, deck})
            window->AddChild(child);
        // The global is set directly to secondary, so choosing secondary next matches the current
        // system and converts nothing.
        OptionSettings.UnitSystem = 2;
        window->SecondaryUnitsItem->trigger();  // already secondary: nothing
        QVERIFY(form->Conversions.isEmpty());
        // Switching to primary converts each form view once, from 2 to 1, and updates both the
        // global and the check marks. Source and deck windows are not converted.
        window->PrimaryUnitsItem->trigger();
        QCOMPARE(OptionSettings.UnitSystem, 1);
        QCOMPARE(form->Conversions, (QList<QPair<int, int>>{{2, 1}}));
        QVERIFY(source->Conversions.isEmpty());
        QVERIFY(deck->Conversions.isEmpty());
        QVERIFY(window->PrimaryUnitsItem->isChecked());
        QVERIFY(!window->SecondaryUnitsItem->isChecked());
        window->PrimaryUnitsItem->trigger();  // again: nothing
        QCOMPARE(form->Conversions.size(), 1);
        window->SecondaryUnitsItem->trigger();
        QCOMPARE(form->Conversions.last(), qMakePair(1, 2));
        QVERIFY(window->SecondaryUnitsItem->isChecked());
        QVERIFY(!window->PrimaryUnitsItem->isChecked());
    }

    void updateMenuByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        // Expected states in the order of the items checked below; '=' keeps
        // the state the item had before (all items start enabled here).
        QTest::addColumn<QString>("states");
        //                                                 FRSCcUPCNRMAIVOm
        QTest::newRow("deck .DCK") << 1000 << "x/run.dck" << "1111111110000000";
        QTest::newRow("deck .DEK") << 1000 << "RUN.DEK" << "1111111110000000";
        // Text named .FOR also enables Compile Module, the eleventh item. Text named .KVD enables
        // Calculate and New Table as a deck does, and other text gets only the editing items.
        QTest::newRow("text .FOR") << 7000 << "type1.for" << "1111111000100000";
        QTest::newRow("text .TXT") << 7000 << "notes.txt" << "1111111000000000";
        QTest::newRow("text .KVD") << 7000 << "form.kvd" << "1111111110000000";
        // A dot in a directory name is not taken as the extension, so this row gets plain text
        // states.
        QTest::newRow("dotted dir") << 7000 << "a.dck/notes" << "1111111000000000";
        // A form view disables Find, Replace, Search Again and Undo but keeps Copy, Cut and Paste.
        // Its source view gets the same states as a deck.
        QTest::newRow("form view") << 2000 << "f.kvd" << "0001101110000000";
        QTest::newRow("form source") << 2100 << "f.kvd" << "1111111110000000";
        QTest::newRow("listing") << 3000 << "r.lst" << "1011000000000000";
        QTest::newRow("output") << 6000 << "r.out" << "1011000000000000";
        // Plot and diagram rows leave the three table items alone. A diagram touches only Compile
        // Module and the two plot items, disabling all three.
        QTest::newRow("plot") << 4000 << "" << "00010000000===11";
        QTest::newRow("table") << 5000 << "" << "0011101001011100";
        QTest::newRow("diagram") << 8000 << "" << "==========0===00";
    }
    void updateMenuByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, states);
        auto window = Make(false);
        QVERIFY(window);
        TKVLSHELLFORM& w = *window;
        const QList<QAction*> items = {w.Find1,          w.Replace1,     w.SearchAgain1,
                                       w.Copy1,          w.Cut1,         w.Undo1,
                                       w.Paste1,         w.Calculate1,   w.NewTable1,
                                       w.RunTable1,      w.CompileModule1, w.AlterTable1,
                                       w.InsertDeleteRuns1, w.InsertDeleteVars1,
                                       w.OverlayPlot1,   w.ModifyPlot1};
        // A state string of the wrong length would check the wrong items, so its length is checked
        // first.
        QCOMPARE(states.size(), items.size());
        for (QAction* item : items)
            item->setEnabled(true);
        // Items a kind leaves alone ("=") keep the enabled state set here.
        w.AddChild(new FakeChild(kind, file, w));
        for (int i = 0; i < items.size(); ++i) {
            const QChar want = states.at(i);
            // Every item starts enabled, so "=" means the item is expected to be enabled.
            const bool expected = want == QLatin1Char('=') ? true : want == QLatin1Char('1');
            QVERIFY2(items.at(i)->isEnabled() == expected,
                     qPrintable(items.at(i)->objectName() + QStringLiteral(" for ") + file));
        }
        // Save and the Edit and Parametrics menus are enabled whatever the child's kind.
        QVERIFY(w.Save1->isEnabled());
        QVERIFY(w.Edit1->menuAction()->isEnabled());
        QVERIFY(w.Parametrics1->menuAction()->isEnabled());
    }

    void commandsGoToTheWindows()
    {
        auto window = Make(false);
        QVERIFY(window);
        TKVLSHELLFORM& w = *window;
        auto* other = new FakeChild(TableWindow, QStringLiteral("a.tbl"), w);
        auto* active = new FakeChild(DeckWindow, QStringLiteral("b.dck"), w);
        // The window added last becomes the active one, and the commands below reach it.
        w.AddChild(other);
        w.AddChild(active);
        // Save saves every window; the Edit commands and Save As act on the
        // active one, Search Again after the Find that came before it.
        w.Save1->trigger();
        // Find adds no call of its own to the window. It does make the following Search Again pass
        // lastFind true and lastReplace false.
        for (QAction* item : {w.Undo1, w.Cut1, w.Copy1, w.Paste1, w.Find1, w.SearchAgain1})
            item->trigger();
        // The next file dialog returns this path. Save As first asks the window SaveAsReady, then
        // passes the chosen name to SaveAs.
        script.answer(dir.filePath(QStringLiteral("c.dck")));
        w.Saveas1->trigger();
        QCOMPARE(other->Calls, QStringList{QStringLiteral("save")});
        QCOMPARE(active->Calls, (QStringList{"save", "undo", "cut", "copy", "paste", "again 1 0",
                                             "ready", "save as c.dck"}));
        // The save dialog was opened with the window's proposal, b.dck, as its text.
        const ScriptedDialogs::Record& record = script.records().last();
        QCOMPARE(record.kind, QStringLiteral("save"));
        QCOMPARE(record.text, QStringLiteral("b.dck"));
    }

    void updateMenuWithoutChildren()
    {
        auto window = Make(false);
        QVERIFY(window);
        TKVLSHELLFORM& w = *window;
        for (QAction* item : {w.Save1, w.Saveas1, w.Print1, w.RunTable1, w.OverlayPlot1,
                              w.ModifyPlot1, w.Calculate1, w.NewTable1, w.CompileModule1})
            item->setEnabled(true);
        w.UpdateMenu();
        for (QAction* item : {w.Save1, w.Saveas1, w.Print1, w.RunTable1, w.OverlayPlot1,
                              w.ModifyPlot1})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(!w.Edit1->menuAction()->isEnabled());
        QVERIFY(!w.Parametrics1->menuAction()->isEnabled());
        // Calculate, New Table and Compile Module keep their state.
        for (QAction* item : {w.Calculate1, w.NewTable1, w.CompileModule1})
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));

        // After the last child closes, the active child counts as absent.
        auto* child = new FakeChild(DeckWindow, QStringLiteral("a.dck"), w);
        w.AddChild(child);
        QVERIFY(w.Save1->isEnabled());
        child->close();
        // The close completes later in the event loop, so the test waits for the child list to
        // empty. UpdateMenu then finds no active child and disables Save.
        QTRY_VERIFY(w.Children().isEmpty());
        QVERIFY(!w.ActiveChild());
        w.UpdateMenu();
        QVERIFY(!w.Save1->isEnabled());
    }

    // A window that says it changed (an input form turned to its Source
    // view, say) has the menus follow its new kind at once.
    void menusFollowAChildThatChanged()
    {
        auto window = Make(false);
        QVERIFY(window);
        TKVLSHELLFORM& w = *window;
        auto* form = new FakeChild(FormWindow, QStringLiteral("f.kvd"), w);
        w.AddChild(form);
        QVERIFY(!w.Replace1->isEnabled());
        QVERIFY(!w.Undo1->isEnabled());
        form->Tag = FormSourceWindow;
        // Emitting Changed after the kind changes makes the main window update its menus at once,
        // in both directions.
        emit form->Changed();
        QVERIFY(w.Replace1->isEnabled());
        QVERIFY(w.Undo1->isEnabled());
        form->Tag = FormWindow;
        emit form->Changed();
        QVERIFY(!w.Replace1->isEnabled());
        QVERIFY(!w.Undo1->isEnabled());
    }

    void aboutBoxTexts_data()
    {
        QTest::addColumn<bool>("formik");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("shell") << false << "KVLSHELL" << "An Environment Program for KORVAL";
        QTest::newRow("formik") << true << "FORMIK" << "An Editor Program for KORVAL";
    }
    void aboutBoxTexts()
    {
        QFETCH(bool, formik);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        auto window = Make(formik);
        QVERIFY(window);
        QStringList seen;
        // The callback sees the dialog as it would be shown, copies the About box's texts, and
        // answers OK in place of a user.
        script.answerWith([&seen](const ScriptedDialogs::Record&, QDialog* dialog) {
            auto* box = qobject_cast<TAboutBox*>(dialog);
            if (box)
                seen << box->windowTitle() << box->ProductName->text()
                     << box->Comments->text() << box->Version->text();
            return QStringLiteral("OK");
        });
        (formik ? window->AboutFORMIKItem : window->AboutKVLSHELL1)->trigger();
        // The window title is the same in both personalities. Only the product and comment lines
        // differ.
        QCOMPARE(seen, QStringList({"About KVLSHELL", title, subtitle,
                                    "Version 3.076    05/21/03"}));
        // The script sees the box's own texts and its one button.
        const ScriptedDialogs::Record& record = script.records().last();
        // The recorded text joins the product, comment and version lines with newlines.
        QCOMPARE(record.text, title + "\n" + subtitle + "\nVersion 3.076    05/21/03");
        QCOMPARE(record.buttons, QStringLiteral("OK"));
        QCOMPARE(record.answer, QStringLiteral("OK"));
    }

    void aboutBoxCentredWithItsWholeCaption_data()
    {
        QTest::addColumn<bool>("formik");
        QTest::addColumn<QString>("caption");
        QTest::newRow("shell") << false << "About KVLSHELL";
        QTest::newRow("formik") << true << "About KVLSHELL \u2014 FORMIK";
    }
    void aboutBoxCentredWithItsWholeCaption()
    {
        // Start-up shows the box before the main window is maximised: it is
        // centred on the screen, not on the window, and its title bar holds
        // the whole caption, the program's name that the desktop adds included.
        QFETCH(bool, formik);
        QFETCH(QString, caption);
        // Sets the program name that forms part of the shown caption checked below.
        QApplication::setApplicationDisplayName(QStringLiteral("KVLSHELL"));
        auto window = Make(formik);
        QVERIFY(window);
        window->showNormal();
        // A small window in the screen's corner, so a box centred on the window would land far
        // from the screen's centre.
        window->setGeometry(0, 0, 320, 240);
        TAboutBox& box = *window->AboutBox;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.ShownCaption(), caption);
        // Diagnostic output only; nothing is checked here.
        qDebug() << box.width() << box.CaptionWidth() << box.frameGeometry() << box.geometry();
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // The box must be as wide as the caption in bold plus three title-bar heights.
        QVERIFY(box.width() >= QFontMetrics(bold).horizontalAdvance(caption) + 3 * titleBar);
        const QPoint off = box.geometry().center()
                           - box.screen()->availableGeometry().center();
        // The box counts as centred if its centre lies within two title-bar heights of the centre
        // of the available screen area.
        QVERIFY2(off.manhattanLength() <= 2 * titleBar,
                 qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        box.close();
    }

    void setupDoesItsWorkOnAScriptedAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stored");
        // Every answer, Cancel included, writes the run flags. Only Store also rewrites the
        // default settings file.
        QTest::newRow("OK") << "OK" << false;
        QTest::newRow("Cancel applies too") << "Cancel" << false;
        QTest::newRow("Store") << "Store" << true;
        QTest::newRow("no answer: OK") << "" << false;
    }
    void setupDoesItsWorkOnAScriptedAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, stored);
        auto window = Make(false);
        QVERIFY(window);
        const QString cnfg = dir.filePath(QStringLiteral("CNFGKV.KVL"));
        // Run flags with LF line ends and a lower-case y, to see how Setup rewrites them.
        const QByteArray flags("KORVAL\ny Status\nN Header\n");
        QFile file(cnfg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(flags);
        file.close();
        const QString dftPath = dir.filePath(QStringLiteral("KVLSHELL.DFT"));
        QFile dft(dftPath);
        QVERIFY(dft.open(QIODevice::ReadOnly));
        const QByteArray before = dft.readAll();
        dft.close();
        // A setting changed in memory only: Store writes it.
        Commands[2] = QStringLiteral("echo scripted");
        // With no scripted answer, the dialog takes OK.
        if (!answer.isEmpty())
            script.answer(answer);
        window->Setup1->trigger();
        const ScriptedDialogs::Record& record = script.records().last();
        QCOMPARE(record.caption, QStringLiteral("KVLSHELL Setup"));
        QCOMPARE(record.buttons, QStringLiteral("OK,Store,Cancel"));
        QCOMPARE(record.answer, answer.isEmpty() ? QStringLiteral("OK") : answer);
        // The run flags are written with the values shown, the old file kept.
        QFile bak(dir.filePath(QStringLiteral("CNFGKV.BAK")));
        QVERIFY(bak.open(QIODevice::ReadOnly));
        QCOMPARE(bak.readAll(), flags);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The flags come back with CRLF line ends, the y upper-cased, and five empty lines after
        // the three given ones.
        QCOMPARE(file.readAll(),
                 QByteArray("KORVAL\r\nY Status\r\nN Header\r\n\r\n\r\n\r\n\r\n\r\n"));
        QVERIFY(dft.open(QIODevice::ReadOnly));
        const QByteArray after = dft.readAll();
        // The settings file changes, and holds the new command, only when Store was chosen.
        QCOMPARE(after != before, stored);
        QCOMPARE(after.contains("echo scripted"), stored);
        // Commands is global, so the entry is cleared for the tests that follow.
        Commands[2].clear();
    }

    void recentListReadAndWritten()
    {
        QFile fnl(dir.filePath(QStringLiteral("KVLSHELL.FNL")));
        QVERIFY(fnl.open(QIODevice::WriteOnly));
        // Mixed CRLF and LF line ends and one non-ASCII byte.
        fnl.write("/d/OLD.DCK\r\n/d/mid.dck\n/d/caf\xe9.DCK\r\n");
        fnl.close();
        {
            auto window = Make(false);
            QVERIFY(window);
            // The menu lists the newest entry first, numbered from 1, so the file's last line
            // comes first. That item's data, 2, is its index in FileNameList.
            QCOMPARE(Captions(window->RecentFileItems()),
                     QStringList({"1. /d/caf\u00e9.DCK", "2. /d/mid.dck", "3. /d/OLD.DCK"}));
            QCOMPARE(window->RecentFileItems().first()->data().toInt(), 2);
            QCOMPARE(window->FileNameList.size(), 3);
            // Leaving the block destroys the window. It writes FileNameList back in list order
            // with CRLF ends, the added entry last and the non-ASCII byte unchanged.
            window->FileNameList.append(QStringLiteral("/d/new.dck"));
        }
        QVERIFY(fnl.open(QIODevice::ReadOnly));
        QCOMPARE(fnl.readAll(),
                 QByteArray("/d/OLD.DCK\r\n/d/mid.dck\r\n/d/caf\xe9.DCK\r\n/d/new.dck\r\n"));
    }

    void recentListMissingStartsEmptyAndIsWritten()
    {
        {
            auto window = Make(true);
            QVERIFY(window);
            QVERIFY(window->RecentFileItems().isEmpty());
            // With no list file, only the fixed File items are present. Destroying the window
            // still creates the file.
            QCOMPARE(window->File1->actions().size(), window->FixedFileItems());
        }
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("KVLSHELL.FNL"))));
    }

    void missingSettingsFileStops()
    {
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("KVLSHELL.DFT"))));
        ProgramDir = dir.path();
        FormikMode = false;
        {
            TKVLSHELLFORM window;
            // Without the default settings file, FormCreate returns false after one error message
            // with only OK and a single beep.
            QVERIFY(!window.FormCreate());
        }
        QCOMPARE(script.records().size(), 1);
        const auto& record = script.records().first();
        QCOMPARE(record.caption, QStringLiteral("Error"));
        QCOMPARE(record.text, QStringLiteral("Please copy the KVLSHELL.DFT file into the ")
                                  + dir.path() + QStringLiteral(" directory."));
        QCOMPARE(record.buttons, QStringLiteral("OK"));
        QCOMPARE(script.beeps(), 1);
        // A window that stopped at creation writes no recent list.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("KVLSHELL.FNL"))));
    }

    void indexFilesFound()
    {
        // The temporaries create empty index files. The extension matches in either letter case.
        QFile(dir.filePath(QStringLiteral("A.IDX"))).open(QIODevice::WriteOnly);
        QFile(dir.filePath(QStringLiteral("b.idx"))).open(QIODevice::WriteOnly);
        auto window = Make(true);
        QVERIFY(window);
        QVERIFY(window->IndexFilesFound);
        // Either file may be the last one found, because directory order is not fixed.
        QVERIFY(window->LastIndexFile == QLatin1String("A.IDX")
                || window->LastIndexFile == QLatin1String("b.idx"));
        // Building the window made the program directory the current one.
        QCOMPARE(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
        // A second window is built while the first still exists. Assigning the third destroys the
        // second, and the third finds no index files.
        auto other = Make(false);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("A.IDX"))));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("b.idx"))));
        other = Make(false);
        QVERIFY(!other->IndexFilesFound);
    }

    void missingHelpFileIsReported()
    {
        auto window = Make(false);
        QVERIFY(window);
        // Opening a help item whose file is absent gives one message naming the full path.
        window->KORVALIndex2->trigger();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().text,
                 QStringLiteral("Cannot find the help file ") + dir.path()
                     + QStringLiteral("/Typeindx.Hlp."));
    }

    void exitAsksEveryWindowBeforeClosingAny()
    {
        auto window = Make(false);
        QVERIFY(window);
        // Input form, plot, table and text windows, each with its own close
        // question; the second refuses.
        QList<QPointer<FakeChild>> list;
        // The windows are added in this order, and their close questions are asked in the same
        // order.
        for (int kind : {FormWindow, PlotWindow, TableWindow, TextWindow}) {
            auto* child = new FakeChild(kind, QStringLiteral("f%1").arg(kind), *window);
            window->AddChild(child);
            list.append(child);
        }
        // The first refusal ends the round. The first two windows were asked and the last two were
        // not, no window closed, and the main window stays visible.
        list.at(1)->RefuseClose = true;
        window->Exit1->trigger();
        QVERIFY(window->isVisible());
        QCOMPARE(window->Children().size(), 4);
        QList<int> asked;
        for (const auto& child : list)
            asked.append(child->Asked);
        QCOMPARE(asked, QList<int>({1, 1, 0, 0}));

        list.at(1)->RefuseClose = false;
        window->Exit1->trigger();
        // Closing completes in the event loop, so the test waits. Each QPointer turns null once
        // its child has been deleted.
        QTRY_VERIFY(!window->isVisible());
        // Every window answered once more, then all closed.
        QVERIFY(window->Children().isEmpty());
        for (const auto& child : list)
            QVERIFY(child.isNull());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_qtest.moc"
