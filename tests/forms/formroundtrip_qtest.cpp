// Forms written and read again, the way an engineer fills them in: change,
// save, close, reopen, compare the bytes on disk and what the form shows,
// and save again. Values that are no numbers, comments after values, long
// lines, every line end, every kind of group, markup lines that share a
// statement, refused values on every road to the disk, and files that
// another program changed underneath the form.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/Formik.h"
#include "forms/IndexDlg.h"
#include "forms/logic/Distributable.h"
#include "platform/AtomicSave.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Printu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include "tests/support/RecordingCanvas.h"
#include "tests/support/FormWindow.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <sys/stat.h>

using namespace kvl;

namespace {

// Joins the given lines with CRLF after each one, the last included, so a deck built here always
// ends in "\r\n" and an empty list gives empty bytes; expected files are built the same way, so
// byte comparisons also check the line ends the writer produces.
QByteArray Lines(std::initializer_list<QByteArray> lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

using kvltest::Messages;
using kvltest::Box;
using kvltest::ButtonOf;
using kvltest::Retype;

// Returns the first entry whose label matches exactly, or nullptr; the tests dereference the
// result at once, so a misspelt label stops the test with a crash rather than a failed check.
TFormEntry* Entry(TFORMIKForm* form, const QString& label)
{
    for (const auto& entry : form->Items) {
        if (entry->Item.Label == label)
            return entry.get();
    }
    return nullptr;
}

// An equations line of 523 characters.
QByteArray LongLine()
{
    // The line grows by four bytes per " + 1" until it is at least 519 bytes long, and the last
    // term is " + 2", so the line ends in a term unlike the others.
    QByteArray line = "LONG = 1";
    while (line.size() < 519)
        line += " + 1";
    return line + " + 2";
}

}  // namespace

class FormRoundTripTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // Opens through the main window as the user would and takes the active child; the cast gives
    // nullptr when the read failed and no form became active, which the tests check with QVERIFY.
    TFORMIKForm* Reopen(const QString& name)
    {
        window->ReadaFile(W(name));
        return qobject_cast<TFORMIKForm*>(window->ActiveChild());
    }

    // Writes the deck bytes unchanged, so CR-only, LF-only and missing final line ends reach the
    // reader as given; a failed write returns nullptr, like a failed open.
    TFORMIKForm* OpenNew(const QString& name, const QByteArray& bytes)
    {
        if (!kvltest::WriteFile(W(name), bytes))
            return nullptr;
        return Reopen(name);
    }

    // Ctrl+S as the user presses it, in the active form.
    void CtrlS(TFORMIKForm* form)
    {
        // The form is made the active subwindow first, so the shortcut acts on this form even when
        // another child was active.
        window->MdiArea()->setActiveSubWindow(form);
        // The key goes to whichever widget holds the focus, as a real key press does, so a box
        // still being edited is left the way it is for a user; with no focus the form itself gets
        // the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    }

    // Closes a saved form: no question is asked.
    void CloseSaved(TFORMIKForm* form)
    {
        // Any question or message shown while closing would be recorded, so an empty record after
        // close() shows the form held nothing unsaved.
        script.clear();
        QVERIFY(form->close());
        QCOMPARE(script.records().size(), 0);
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        // The unit system is set before the window opens, so every test starts reading values in
        // the same system.
        OptionSettings.UnitSystem = 1;
        QVERIFY(OpenWindow(true, QSize(1000, 700)));
        // Keys and the focus need the window active, as the user has it.
        QVERIFY(ActivateWindow());
        script.clear();
    }
    // A save fault injected by one test is cleared here, so it never reaches a later test.
    void cleanup() { injectSaveFault(SaveStep::None); }

    void valuesKeepTheirTextAndLines();
    void groupStatesSurvive();
    void everyLineEndReads();
    void markupLinesShareTheirStatement();
    void twoBoxesOfOneStatementShowOneValue();
    void typedValueGoesToTheDiskAndComesBack();
    void sourceViewSavesWithABackup();
    void refusedValueIsNeverWritten_data();
    void refusedValueIsNeverWritten();
    void fileChangedUnderneathIsNotOverwritten();
    void distributableOfTheExamplesOpens();
    void keysStepByRows();
    void layoutShowsEveryTextWhole();
    void printedValueNeverRunsIntoItsUnits();
    void selectProjectLeavesTheFormActive();
    void picturesAndListsThatAreNoFiles_data();
    void picturesAndListsThatAreNoFiles();
};

void FormRoundTripTest::valuesKeepTheirTextAndLines()
{
    // The deck covers a value with a trailing "!" comment and wide spacing, an expression rather
    // than a number, a tab after "=", an untouched value and an equations line of several hundred
    // characters.
    const QByteArray deck = Lines({
        "*FORMIK",
        "TSTART = 60   ! start temperature, C",
        "*|Start temperature|C|F|17.7777777778|1.8|-40|150.0|2",
        "EXPR = 2*3",
        "*|Expression|||0|1|0|100|0",
        "TABBED =\t5",
        "*|Tabbed|||0|1|0|100|0",
        "OTHER = 1",
        "*|Other|||0|1|0|100|0",
        "EQUATIONS 1",
        LongLine(),
    });
    TFORMIKForm* form = OpenNew("A.KVD", deck);
    QVERIFY(form);
    QCOMPARE(Messages(script), QStringList());
    // The value box shows the number formatted by its markup, not the file's text, while the
    // expression in the next check keeps its text as written.
    QCOMPARE(Entry(form, "Start temperature")->ValueBox->text(), QString("60.0"));
    QCOMPARE(Entry(form, "Expression")->ValueBox->text(), QString("2*3"));
    QCOMPARE(Entry(form, "Tabbed")->ValueBox->text(), QString("5"));

    // A box typed in and restored counts as untouched; leaving the
    // expression alone passes its check.
    Retype(Entry(form, "Start temperature")->ValueBox, "1");
    Retype(Entry(form, "Start temperature")->ValueBox, "60.0");
    // Only this box really changes, so the first save must rewrite only the OTHER line and keep
    // every other byte, the long line included.
    Retype(Entry(form, "Other")->ValueBox, "2");
    // The focus is left on the expression box, so the save starts while that box still holds its
    // unchanged text.
    Entry(form, "Expression")->ValueBox->setFocus();
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList());
    QByteArray expected = deck;
    // A changed value is written as one digit, thirteen decimals and a two-digit exponent; the
    // rest of the line, the line end included, stays as read.
    expected.replace("OTHER = 1", "OTHER = 2.0000000000000E+00");
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), expected);
    // The backup holds the bytes from before this save, not the new ones.
    QCOMPARE(kvltest::ReadFile(W("A.BAK")), deck);
    CloseSaved(form);

    form = Reopen("A.KVD");
    QVERIFY(form);
    QCOMPARE(Entry(form, "Expression")->ValueBox->text(), QString("2*3"));
    QCOMPARE(Entry(form, "Other")->ValueBox->text(), QString("2"));
    // A new value replaces only the value: the comment stays.
    Retype(Entry(form, "Start temperature")->ValueBox, "70");
    Retype(Entry(form, "Expression")->ValueBox, "6");
    CtrlS(form);
    // The new number takes the place of "60" only; the spaces and the comment after it stay where
    // they were.
    expected.replace("TSTART = 60   !", "TSTART = 7.0000000000000E+01   !");
    expected.replace("EXPR = 2*3", "EXPR = 6.0000000000000E+00");
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), expected);
    CloseSaved(form);

    form = Reopen("A.KVD");
    QVERIFY(form);
    QCOMPARE(Entry(form, "Start temperature")->ValueBox->text(), QString("70.0"));
    // A form just read counts as unchanged, and the save that follows must give the same bytes
    // again.
    QVERIFY(!form->IsModified());
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), expected);
    QCOMPARE(Messages(script), QStringList());
}

void FormRoundTripTest::groupStatesSurvive()
{
    // The deck has a check box whose "_" target is hidden while checked, a plain group, a check
    // box showing a radio group, and a radio group with a "//checked" choice; lines starting "*|#"
    // belong to hidden groups.
    const QByteArray deck = Lines({
        "*|{C1|Loss",
        "*|Heat loss|_NOLOSS|LOSS",
        "*|}",
        "*|[LOSS|Loss",
        "UA = 15",
        "*|UA|||0|1|0|100|0",
        "*|]",
        "*|#*|[NOLOSS|No loss",
        "*|#UA = 0",
        "*|#*|*Insulated",
        "*|#*|]",
        "*|{C2|Extras",
        "*|Show choice|RG",
        "*|}",
        "*|(RG|Choice",
        "*|One|G1|_G2//checked",
        "*|Two|G2|_G1",
        "*|)",
        "*|[G1|G one",
        "*|*One",
        "*|]",
        "*|#*|[G2|G two",
        "*|#*|*Two",
        "*|#*|]",
    });
    TFORMIKForm* form = OpenNew("G.KVD", deck);
    QVERIFY(form);
    auto* loss = ButtonOf<TGCheckBox>(form, "Heat loss");
    auto* extras = ButtonOf<TGCheckBox>(form, "Show choice");
    // The shown state on opening comes from the "*|#" prefixes and the "//checked" mark in the
    // file.
    QVERIFY(loss->isChecked());
    QVERIFY(!Box(form, "LOSS")->isHidden());
    QVERIFY(Box(form, "NOLOSS")->isHidden());
    QVERIFY(extras->isChecked());
    QVERIFY(ButtonOf<TGRadioButton>(form, "One")->isChecked());
    QVERIFY(Box(form, "G2")->isHidden());

    // Every kind of group changed: a "_" group shown, a plain one hidden, a
    // radio group hidden with its choice moved.
    loss->click();
    ButtonOf<TGRadioButton>(form, "Two")->click();
    extras->click();
    QVERIFY(Box(form, "RG")->isHidden());
    CtrlS(form);
    // In the saved text each hidden group's lines gain the "*|#" prefix and each shown group's
    // lines lose it, and "//checked" moves from the One line to the Two line; the "*|*One" and
    // "*|*Two" lines come out without the prefix.
    const QByteArray saved = Lines({
        "*|{C1|Loss",
        "*|Heat loss|_NOLOSS|LOSS",
        "*|}",
        "*|#*|[LOSS|Loss",
        "*|#UA = 15",
        "*|#*|UA|||0|1|0|100|0",
        "*|#*|]",
        "*|[NOLOSS|No loss",
        "UA = 0",
        "*|*Insulated",
        "*|]",
        "*|{C2|Extras",
        "*|Show choice|RG",
        "*|}",
        "*|#*|(RG|Choice",
        "*|#*|One|G1|_G2",
        "*|#*|Two|G2|_G1//checked",
        "*|#*|)",
        "*|#*|[G1|G one",
        "*|*One",
        "*|#*|]",
        "*|[G2|G two",
        "*|*Two",
        "*|]",
    });
    QCOMPARE(kvltest::ReadFile(W("G.KVD")), saved);
    CloseSaved(form);

    form = Reopen("G.KVD");
    QVERIFY(form);
    QCOMPARE(Messages(script), QStringList());
    QVERIFY(!ButtonOf<TGCheckBox>(form, "Heat loss")->isChecked());
    QVERIFY(Box(form, "LOSS")->isHidden());
    QVERIFY(!Box(form, "NOLOSS")->isHidden());
    QVERIFY(!ButtonOf<TGCheckBox>(form, "Show choice")->isChecked());
    QVERIFY(Box(form, "RG")->isHidden());
    QVERIFY(ButtonOf<TGRadioButton>(form, "Two")->isChecked());
    QVERIFY(Box(form, "G1")->isHidden());
    QVERIFY(!Box(form, "G2")->isHidden());
    // The reopened form shows every changed state and counts as unchanged, so saving it again must
    // give the same bytes.
    QVERIFY(!form->IsModified());
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("G.KVD")), saved);
}

void FormRoundTripTest::everyLineEndReads()
{
    // CR-only line ends, then an LF, and no line end at all after the last line.
    const QByteArray deck = "*FORMIK\rX = 1\r*|X|||0|1|0|100|0\rY = 2\n*|Y|||0|1|0|100|0";
    TFORMIKForm* form = OpenNew("CR.KVD", deck);
    QVERIFY(form);
    QCOMPARE(Messages(script), QStringList());
    QCOMPARE(Entry(form, "X")->ValueBox->text(), QString("1"));
    QCOMPARE(Entry(form, "Y")->ValueBox->text(), QString("2"));
    Retype(Entry(form, "X")->ValueBox, "3");
    CtrlS(form);
    // The save writes CRLF after every line, including the lines that were not changed and the
    // last line, which had none.
    const QByteArray saved = Lines({"*FORMIK", "X = 3.0000000000000E+00", "*|X|||0|1|0|100|0",
                                    "Y = 2", "*|Y|||0|1|0|100|0"});
    QCOMPARE(kvltest::ReadFile(W("CR.KVD")), saved);
    // The first backup keeps the mixed line ends exactly as they were on the disk.
    QCOMPARE(kvltest::ReadFile(W("CR.BAK")), deck);
    CloseSaved(form);
    form = Reopen("CR.KVD");
    QVERIFY(form);
    QCOMPARE(Entry(form, "X")->ValueBox->text(), QString("3"));
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("CR.KVD")), saved);
    // After a save of an unchanged form the backup equals the saved bytes, since the file it
    // copies was already in the new form.
    QCOMPARE(kvltest::ReadFile(W("CR.BAK")), saved);
}

void FormRoundTripTest::markupLinesShareTheirStatement()
{
    // Two markup lines follow the one SPEED statement, and a text field line follows them; "Again"
    // shows the value of SPEED.
    const QByteArray deck = Lines({"SPEED = 12", "*|Speed|m/s|km/h|0|3.6|0|50|0",
                                   "*|Again|m/s|km/h|0|3.6|0|50|0", "*|*Title|old|3"});
    TFORMIKForm* form = OpenNew("S.KVD", deck);
    QVERIFY(form);
    QCOMPARE(Entry(form, "Again")->ValueBox->text(), QString("12"));
    // The box of the second markup line changes SPEED, which the saved first line shows.
    Retype(Entry(form, "Again")->ValueBox, "20");
    // A "|" in a text would end its field: it is refused, once.
    Retype(Entry(form, "Title")->ValueBox, "a|b");
    CtrlS(form);
    // One refused text stops the whole save with a single message, and the file keeps every byte,
    // the good change to Again included.
    QCOMPARE(Messages(script),
             QStringList{"The character \"|\" cannot be used in a text field."});
    QCOMPARE(kvltest::ReadFile(W("S.KVD")), deck);
    script.clear();
    Retype(Entry(form, "Title")->ValueBox, "a b");
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList());
    // The text field is written into its own markup line with its last field kept.
    const QByteArray saved = Lines({"SPEED = 2.0000000000000E+01", "*|Speed|m/s|km/h|0|3.6|0|50|0",
                                    "*|Again|m/s|km/h|0|3.6|0|50|0", "*|*Title|a b|3"});
    QCOMPARE(kvltest::ReadFile(W("S.KVD")), saved);
    CloseSaved(form);
    form = Reopen("S.KVD");
    QVERIFY(form);
    QCOMPARE(Messages(script), QStringList());
    QCOMPARE(Entry(form, "Speed")->ValueBox->text(), QString("20"));
    QCOMPARE(Entry(form, "Title")->ValueBox->text(), QString("a b"));
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("S.KVD")), saved);
}

// Two markup lines after one statement are two boxes of one value: typing in
// either changes it, the other box follows at once, and the file gets the
// value typed last.
void FormRoundTripTest::twoBoxesOfOneStatementShowOneValue()
{
    // Both markup lines describe the one statement A; the second differs in its last but two
    // field, and its box shows two decimals where the first shows none.
    const QByteArray deck = Lines({"A = 1", "*|First|m|ft|0|3.2808|0|50|0",
                                   "*|Second|m|ft|0|3.2808|0|50.00|0"});
    TFORMIKForm* form = OpenNew("T.KVD", deck);
    QVERIFY(form);
    TInput* first = Entry(form, "First")->ValueBox;
    TInput* second = Entry(form, "Second")->ValueBox;
    QCOMPARE(second->text(), QString("1.00"));
    // Typing in either box updates the other at once, before any save.
    Retype(first, "3");
    QCOMPARE(second->text(), QString("3.00"));
    Retype(second, "4");
    QCOMPARE(first->text(), QString("4"));
    // In the other unit system both show the one value, converted.
    window->EngUnitsClick();
    QCOMPARE(first->text(), QString("13"));
    QCOMPARE(second->text(), QString("13.12"));
    // The system is set back before the save, and the file holds the last typed value, 4.
    window->SIUnitsClick();
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList());
    const QByteArray saved = Lines({"A = 4.0000000000000E+00", "*|First|m|ft|0|3.2808|0|50|0",
                                    "*|Second|m|ft|0|3.2808|0|50.00|0"});
    QCOMPARE(kvltest::ReadFile(W("T.KVD")), saved);
    CloseSaved(form);
    form = Reopen("T.KVD");
    QVERIFY(form);
    QCOMPARE(Entry(form, "First")->ValueBox->text(), QString("4"));
    QCOMPARE(Entry(form, "Second")->ValueBox->text(), QString("4.00"));
    // Typed back to the value as read, neither box counts as changed.
    Retype(Entry(form, "Second")->ValueBox, "5");
    // Typing 5 in one box and then the value as read in the other leaves both boxes showing the
    // value as read, and the form unchanged, so the next save writes the same bytes.
    Retype(Entry(form, "First")->ValueBox, "4");
    QCOMPARE(Entry(form, "Second")->ValueBox->text(), QString("4.00"));
    QVERIFY(!form->DCKChanged());
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("T.KVD")), saved);
}

// The journey of a typed value: keys into the box, Ctrl+S through the main
// window, the bytes on the disk, the form read again, saved again.
void FormRoundTripTest::typedValueGoesToTheDiskAndComesBack()
{
    // The ASSIGN line with its "?" markup line is a file box; the test checks that rewriting the
    // value above it leaves both lines as they were.
    const QByteArray deck = Lines({"*FORMIK", "TAIR = 20   ! air", "*|Air temperature|C|F|0|1|-40|150.0|6",
                                   "ASSIGN out.dat 7", "*|?Output|0"});
    TFORMIKForm* form = OpenNew("J.KVD", deck);
    QVERIFY(form);
    TInput* box = Entry(form, "Air temperature")->ValueBox;
    Retype(box, "21.5");
    // The typed value marks the form as changed, and the save at the next step clears that.
    QVERIFY(form->DCKChanged());
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList());
    const QByteArray saved = Lines({"*FORMIK", "TAIR = 2.1500000000000E+01   ! air",
                                    "*|Air temperature|C|F|0|1|-40|150.0|6", "ASSIGN out.dat 7",
                                    "*|?Output|0"});
    QCOMPARE(kvltest::ReadFile(W("J.KVD")), saved);
    QCOMPARE(kvltest::ReadFile(W("J.BAK")), deck);
    QVERIFY(!form->DCKChanged());
    CloseSaved(form);
    form = Reopen("J.KVD");
    QVERIFY(form);
    QCOMPARE(Entry(form, "Air temperature")->ValueBox->text(), QString("21.5"));
    QVERIFY(!form->DCKChanged());
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("J.KVD")), saved);
    QCOMPARE(Messages(script), QStringList());
}

// The Source view saves its text through the form's writer: the file as it
// was goes to its backup first, and the form is read again from the text.
void FormRoundTripTest::sourceViewSavesWithABackup()
{
    // The same kind of deck is opened in its Source view by the second argument of ReadaFile.
    const QByteArray deck = Lines({"*FORMIK", "A = 1", "*|A|m|ft|0|1|0|10|0"});
    QVERIFY(kvltest::WriteFile(W("S.KVD"), deck));
    window->ReadaFile(W("S.KVD"), true);
    auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
    QVERIFY(form);
    QCOMPARE(form->Tag, int(FormSourceWindow));
    // Block 1 is the second line, "A = 1"; the cursor starts at its beginning and selects to its
    // end, so the insertion replaces the whole line.
    QTextCursor cursor(form->Editor->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("A = 2"));
    QVERIFY(form->DCKChanged());
    // Focus goes to the editor so Ctrl+S starts from the Source view, as when the user types
    // there.
    form->Editor->setFocus();
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList());
    const QByteArray saved = Lines({"*FORMIK", "A = 2", "*|A|m|ft|0|1|0|10|0"});
    QCOMPARE(kvltest::ReadFile(W("S.KVD")), saved);
    QCOMPARE(kvltest::ReadFile(W("S.BAK")), deck);
    QVERIFY(!form->DCKChanged());
    // The form view, tab 0, shows the value from the saved text, so the form was read again after
    // the save.
    form->TabControl->setCurrentIndex(0);
    QCOMPARE(Entry(form, "A")->ValueBox->text(), QString("2"));
}

void FormRoundTripTest::refusedValueIsNeverWritten_data()
{
    // Each row names one road on which a value may leave for the disk.
    QTest::addColumn<QString>("road");
    QTest::newRow("Save") << "save";
    QTest::newRow("Save As") << "saveas";
    QTest::newRow("close question") << "close";
    QTest::newRow("Exit question") << "exit";
    QTest::newRow("before a run") << "run";
    QTest::newRow("Source view") << "source";
}

void FormRoundTripTest::refusedValueIsNeverWritten()
{
    QFETCH(QString, road);
    // 500 lies outside the -40 to 150 range of the air temperature markup, so every road must
    // refuse it; the second value gives the run road a box to move the focus to.
    const QByteArray deck = Lines({"TAIR = 20", "*|Air temperature|C|F|0|1|-40|150.0|6",
                                   "UA = 15", "*|Loss|W/K|W/K|0|1|0|1000.0|5"});
    QVERIFY(kvltest::WriteFile(W("R.KVD"), deck));
    // Only the source road opens in the Source view; the form view is then chosen for every road
    // so the value can be typed.
    window->ReadaFile(W("R.KVD"), road == "source");
    auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
    QVERIFY(form);
    form->TabControl->setCurrentIndex(0);
    Retype(Entry(form, "Air temperature")->ValueBox, "500");
    script.clear();
    if (road == "save") {
        CtrlS(form);
    } else if (road == "saveas") {
        // Save As is answered with a new name; the refused value must stop the save before that
        // file appears.
        script.answer(W("OTHER.KVD"));
        window->Saveas1Click();
    } else if (road == "close") {
        // The close question is answered Yes, to save; the refusal then keeps the form open, so
        // close() returns false.
        script.answer(QStringLiteral("Yes"));
        QVERIFY(!form->close());
    } else if (road == "exit") {
        script.answer(QStringLiteral("Yes"));
        // The same for the main window: the question on exit is answered Yes and the refusal keeps
        // the window open.
        QVERIFY(!window->close());
    } else if (road == "source") {
        // The Source view would not hold the value: the form view stays.
        form->TabControl->setCurrentIndex(1);
        QCOMPARE(form->TabControl->currentIndex(), 0);
        QVERIFY(!form->Editor->toPlainText().contains(QStringLiteral("500")));
    } else {
        // Leaving the box refuses the value; the save before the run
        // refuses it again without a second box.
        Entry(form, "Loss")->ValueBox->setFocus(Qt::OtherFocusReason);
        // SaveBeforeRun returns false, so no run would start with a refused value.
        QVERIFY(!form->SaveBeforeRun(W("R.KVD")));
    }
    // The filter keeps only the range message, so other questions on a road, such as the close
    // question, do not count; exactly one range message shows each road refuses once.
    QCOMPARE(Messages(script).filter(QStringLiteral("This parameter")),
             QStringList{"This parameter must be >= -40.0 and <= 150.0"});
    QCOMPARE(kvltest::ReadFile(W("R.KVD")), deck);
    // No road wrote anything: the deck keeps its bytes, no Save As file and no backup exist, the
    // form still counts as changed and the focus is back in the refused box.
    QVERIFY(!QFile::exists(W("OTHER.KVD")));
    QVERIFY(!QFile::exists(W("R.BAK")));
    QVERIFY(form->IsModified());
    QCOMPARE(QApplication::focusWidget(), Entry(form, "Air temperature")->ValueBox);

    // Mended, the form is written.
    script.clear();
    Retype(Entry(form, "Air temperature")->ValueBox, "25");
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList());
    // Only the first line is compared: "TAIR = " is 7 bytes and the number 19, which makes the 26
    // taken by left().
    QCOMPARE(kvltest::ReadFile(W("R.KVD")).left(26), QByteArray("TAIR = 2.5000000000000E+01"));
}

void FormRoundTripTest::fileChangedUnderneathIsNotOverwritten()
{
    const QByteArray deck = Lines({"X = 1", "*|X|||0|1|0|100|0"});
    // The message names the full path of the file.
    const QString changedText =
        W("A.KVD") + " was changed by another program since it was opened. Use Save As to "
                     "keep your entries.";
    TFORMIKForm* form = OpenNew("A.KVD", deck);
    QVERIFY(form);
    Retype(Entry(form, "X")->ValueBox, "5");
    // Another program inserts a line above the value.
    const QByteArray other = Lines({"* inserted", "X = 1", "*|X|||0|1|0|100|0"});
    QVERIFY(kvltest::WriteFile(W("A.KVD"), other));
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList{changedText});
    // The refused save leaves the other program's bytes and makes no backup, and the form keeps
    // its changes.
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), other);
    QVERIFY(!QFile::exists(W("A.BAK")));
    QVERIFY(form->IsModified());

    // Save As works from the form, even when its file is gone.
    QVERIFY(QFile::remove(W("A.KVD")));
    script.clear();
    CtrlS(form);
    QCOMPARE(Messages(script), QStringList{changedText});
    script.clear();
    script.answer(W("B.KVD"));
    window->Saveas1Click();
    QCOMPARE(Messages(script), QStringList());
    const QByteArray saved = Lines({"X = 5.0000000000000E+00", "*|X|||0|1|0|100|0"});
    QCOMPARE(kvltest::ReadFile(W("B.KVD")), saved);
    // Save As makes the new name the form's file and counts the form as saved.
    QCOMPARE(form->FileName(), W("B.KVD"));
    QVERIFY(!form->IsModified());

    // A save that fails names the file and the reason.
    Retype(Entry(form, "X")->ValueBox, "6");
    script.clear();
    // The flush step of the next save fails; the message starts with the file name and " could not
    // be written: ", and the file keeps its previous bytes.
    injectSaveFault(SaveStep::Flush, 1);
    CtrlS(form);
    QCOMPARE(Messages(script).size(), 1);
    QVERIFY2(Messages(script)[0].startsWith(W("B.KVD") + " could not be written: "),
             qPrintable(Messages(script)[0]));
    QCOMPARE(kvltest::ReadFile(W("B.KVD")), saved);
    QVERIFY(form->IsModified());
    // This second save succeeds: CloseSaved sees no question, and the reopened form shows 6.
    CtrlS(form);
    CloseSaved(form);
    form = Reopen("B.KVD");
    QVERIFY(form);
    QCOMPARE(Entry(form, "X")->ValueBox->text(), QString("6"));
}

void FormRoundTripTest::distributableOfTheExamplesOpens()
{
    // The example files are copied into src and the distributable is made in a separate dist
    // directory, so the copy cannot use the source files by accident.
    QVERIFY(QDir().mkpath(W("src")));
    QVERIFY(QDir().mkpath(W("dist")));
    for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS",
                             "FORMDEMO.TXT"}) {
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/") + QLatin1String(name),
                            W("src/") + QLatin1String(name)));
    }
    // The names in the form count from the current directory.
    QDir::setCurrent(W("src"));
    CopyFormFileToDistributable(QStringLiteral("FORMDEMO.KVD"), W("dist/"));
    QVERIFY(QFile::exists(W("dist/FORMLINK.BMP")));
    QVERIFY(QFile::exists(W("dist/FORMDEMO.BMP")));
    QVERIFY(QFile::exists(W("dist/MATERIAL.LIS")));
    // Only names change: every line names its file as the copy has it.
    const QList<QByteArray> source = kvltest::ReadFile(W("src/FORMDEMO.KVD")).split('\n');
    const QList<QByteArray> copied = kvltest::ReadFile(W("dist/FORMDEMO.KVD")).split('\n');
    QCOMPARE(copied.size(), source.size());
    for (int i = 0; i < source.size(); ++i) {
        // Lines with "PICTURE>" in any letter case may name their picture differently in the copy;
        // every other line must match byte for byte.
        if (!source[i].toUpper().contains("PICTURE>"))
            QCOMPARE(copied[i], source[i]);
    }
    script.clear();
    // dist is made current so that the copy's file names resolve only inside dist, and the copy
    // must open without any message.
    QDir::setCurrent(W("dist"));
    TFORMIKForm* form = Reopen("dist/FORMDEMO.KVD");
    QVERIFY(form);
    QCOMPARE(Messages(script), QStringList());
}

void FormRoundTripTest::keysStepByRows()
{
    // An empty L.BMP is made for the first markup line to name, so that entry's link button has a
    // file.
    QVERIFY(kvltest::WriteFile(W("L.BMP"), QByteArray()));
    TFORMIKForm* form = OpenNew(
        "K.KVD", Lines({"A = 1", "*|A|m|ft|0|1|0|100|0|APPLINK\\L.BMP|cmd", "B = 2",
                        "*|B|m|ft|0|1|0|100|0|APPLINK2|arg", "ASSIGN out.dat 7", "*|?Out|0"}));
    QVERIFY(form);
    TInput* a = Entry(form, "A")->ValueBox;
    TInput* b = Entry(form, "B")->ValueBox;
    TOpenFile* out = Entry(form, "Out")->FileBox;
    // Nothing focused in the form: Page Down focuses its first input.
    window->MdiArea()->setActiveSubWindow(form);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // isAncestorOf gives false for a null widget, so this holds both when nothing has focus and
    // when the focus is outside the form.
    QVERIFY(!form->ScrollContent->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(form, Qt::Key_PageDown);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a));
    // Down passes the link buttons by and goes row by row; typing lands in
    // the box the arrow reached.
    QTest::keyClick(a, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
    QTest::keyClick(b, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(out));
    QTest::keyClick(out, Qt::Key_Down);   // the last row: the focus stays
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(out));
    // A file box takes no typing: its name comes from the file dialog.
    QTest::keyClicks(out, "typed.dat");
    QCOMPARE(out->text(), QString("out.dat"));
    QVERIFY(!form->IsModified());
    QTest::keyClick(out, Qt::Key_Up);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
    QTest::keyClicks(b, "5");
    // Going up to B selected its text, so the typed "5" replaced "2" instead of adding to it, and
    // A keeps its value.
    QCOMPARE(b->text(), QString("5"));   // the box reached has its text selected
    QCOMPARE(a->text(), QString("1"));
}

void FormRoundTripTest::layoutShowsEveryTextWhole()
{
    for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS"}) {
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/") + QLatin1String(name),
                            W(QLatin1String(name))));
    }
    window->ReadaFile(W("FORMDEMO.KVD"), true);
    auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
    QVERIFY(form);
    form->TabControl->setCurrentIndex(0);
    // Gives a widget's rectangle in ScrollContent coordinates, so widgets inside and outside group
    // boxes can be compared.
    const auto rect = [form](const QWidget* w) {
        return QRect(w->mapTo(form->ScrollContent, QPoint(0, 0)), w->size());
    };
    const auto check = [&] {
        // Only entries with a units label are checked; each label must be wide enough for both
        // unit texts, not hit any visible link button, and leave its value box with the cursor at
        // the start.
        for (const auto& entry : form->Items) {
            if (!entry->UnitsCtl)
                continue;
            const QLabel* units = entry->UnitsCtl;
            const QFontMetrics metrics(units->font());
            // Never cut, in either system; never covered by a link button.
            QVERIFY2(units->width() >= metrics.horizontalAdvance(entry->Item.Units1)
                         && units->width() >= metrics.horizontalAdvance(entry->Item.Units2),
                     qPrintable(entry->Item.Label));
            for (const auto& other : form->Items) {
                if (other->LinkButton && other->LinkButton->isVisibleTo(form))
                    QVERIFY(!rect(other->LinkButton).intersects(rect(units)));
            }
            // A long number shows its start.
            QCOMPARE(entry->ValueBox->cursorPosition(), 0);
        }
    };
    check();
    window->EngUnitsClick();
    check();
    window->SIUnitsClick();
    // Value boxes line up inside and outside groups.
    const QRect start = rect(Entry(form, "Start temperature")->ValueBox);
    const QRect loss = rect(Entry(form, "Loss coefficient")->ValueBox);
    QCOMPARE(loss.right(), start.right());
    // The file box holds its whole name.
    const TOpenFile* listing = Entry(form, "Listing file")->FileBox;
    QVERIFY(listing->width() > listing->fontMetrics().horizontalAdvance(listing->text()));
    // The background is the form's colour beside and below the content too.
    QVERIFY(form->ScrollBox->viewport()->autoFillBackground());
    QCOMPARE(form->ScrollBox->viewport()->palette().color(QPalette::Window), QColor(Qt::white));

    // Switching from an edited Source view back to the form keeps the width.
    const int width = form->width();
    // The width is compared over two rounds, each editing the Source view and coming back.
    for (int round = 0; round < 2; ++round) {
        form->TabControl->setCurrentIndex(1);
        form->Editor->appendPlainText(QStringLiteral("** note"));
        form->TabControl->setCurrentIndex(0);
        QCOMPARE(form->width(), width);
    }
}

void FormRoundTripTest::printedValueNeverRunsIntoItsUnits()
{
    TFORMIKForm* form = OpenNew(
        "U.KVD", Lines({"X = 1.5E300", "*|Big|Btu/h/F|W/K|0|1|0|1E301|0"}));
    QVERIFY(form);
    // A printer font wider than the screen's: the value outgrows its box.
    kvltest::RecordingCanvas canvas(5000, 7000);
    TPrintJob job = kvltest::JobAt(canvas, 96, 50, 50, 20);
    form->PrintForm(job, 96);
    // The value's printed width is greater than the on-screen gap between the box and the units,
    // so the check below would fail if the units stayed at their screen position.
    QVERIFY(canvas.TextWidth(Entry(form, "Big")->ValueBox->text())
            > Entry(form, "Big")->UnitsCtl->x() - Entry(form, "Big")->ValueBox->x());
    // The last shape drawn is taken as the value box frame.
    const auto* frame = canvas.Shapes.isEmpty() ? nullptr : &canvas.Shapes.constLast();
    QVERIFY(frame && frame->kind == QStringLiteral("frame"));
    int unitsX = -1;
    for (const auto& t : canvas.Texts) {
        if (t.text == QStringLiteral("Btu/h/F"))
            unitsX = t.x;
    }
    // unitsX stays -1 if the units text was never printed, which fails this check.
    QVERIFY(unitsX > frame->rect.right());
}

void FormRoundTripTest::selectProjectLeavesTheFormActive()
{
    for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS"}) {
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/") + QLatin1String(name),
                            W(QLatin1String(name))));
    }
    // An index file whose last line names the demo form.
    QVERIFY(kvltest::WriteFile(W("P.IDX"), Lines({"One", "Two", "Three", "Demo",
                                                  "FORMDEMO.KVD"})));
    QDir::setCurrent(work.path());
    TIndexDlg dialog(*window, window.get());
    dialog.IndexFile = W("P.IDX");
    dialog.FormActivate();
    // The first row is chosen and OK opens the form; the form must end up as the active subwindow
    // without any message.
    dialog.theList->setCurrentRow(0);
    dialog.OKBtn->click();
    auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
    QVERIFY(form);
    QCOMPARE(window->MdiArea()->activeSubWindow(), static_cast<QMdiSubWindow*>(form));
    QCOMPARE(Messages(script), QStringList());
}

void FormRoundTripTest::picturesAndListsThatAreNoFiles_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::newRow("picture") << QByteArray("*|<PICTURE>PIPE.BMP") << "PIPE.BMP";
    QTest::newRow("list file") << QByteArray("*|<Material|PIPE.LIS|1|2|0") << "PIPE.LIS";
    QTest::newRow("directory") << QByteArray("*|<PICTURE>DIR.BMP") << "DIR.BMP";
}

void FormRoundTripTest::picturesAndListsThatAreNoFiles()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    // A FIFO would make a reader wait for a writer that never comes.
    QVERIFY(mkfifo(QFile::encodeName(W("PIPE.BMP")).constData(), 0600) == 0);
    QVERIFY(mkfifo(QFile::encodeName(W("PIPE.LIS")).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(W("DIR.BMP")));
    QDir::setCurrent(work.path());
    TFORMIKForm* form = OpenNew("P.KVD", Lines({"MAT = 1", line}));
    // Opening refuses any name that is not a regular file and says so, with the name as written in
    // the form.
    QVERIFY(!form);
    QCOMPARE(Messages(script), QStringList{name + " is not a regular file."});
}

QTEST_MAIN(FormRoundTripTest)
#include "formroundtrip_qtest.moc"
