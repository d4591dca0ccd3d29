// The input-form window opened for editing: its two views and the switch
// between them, the Source editor's commands, the checks the shell runs
// before saving and running, the keys between inputs, and forms written
// back and read again.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/HelpDlg.h"
#include "forms/Formik.h"
#include "platform/Dialogs.h"
#include "shell/FindDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SearchBuffer.h"
#include "forms/logic/FormFormat.h"
#include "platform/TextFile.h"
#include "platform/qt/ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "tests/support/FakeHost.h"
#include "tests/support/FormWindow.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <cmath>
#include <memory>

using namespace kvl;

namespace {

QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

using kvltest::Messages;
using kvltest::Retype;
using kvltest::FormY;

TFormEntry* Entry(TFORMIKForm* form, int kind, int nth = 0)
{
    for (const auto& entry : form->Items) {
        if (entry->Item.Kind == kind && nth-- == 0)
            return entry.get();
    }
    return nullptr;
}

// The 0-based lines of written that differ from original other than in the
// spelling of the same number after "=". A different line count gives -1.
QList<int> ChangedLines(const QByteArray& original, const QByteArray& written)
{
    const QList<QByteArray> a = original.split('\n');
    const QList<QByteArray> b = written.split('\n');
    if (a.size() != b.size())
        return {-1};
    QList<int> changed;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        // A heading without a value in a hidden group is written without
        // the hidden mark; it reads back as the same heading.
        if (a[i].startsWith("*|#*|*") && a[i].mid(3) == b[i])
            continue;
        const qsizetype ea = a[i].indexOf('=');
        const qsizetype eb = b[i].indexOf('=');
        bool okA = false;
        bool okB = false;
        const double x = ea < 0 ? 0 : a[i].mid(ea + 1).trimmed().toDouble(&okA);
        const double y = eb < 0 ? 0 : b[i].mid(eb + 1).trimmed().toDouble(&okB);
        const bool sameNumber = okA && okB && a[i].left(ea).trimmed() == b[i].left(eb).trimmed()
                                && std::abs(x - y) <= 1e-12 * std::max(1.0, std::abs(x));
        if (!sameNumber)
            changed.append(i);
    }
    return changed;
}

QByteArray LineOf(const QByteArray& bytes, int i)
{
    return bytes.split('\n').value(i).chopped(1);
}

// Two value items, the second in a group that a check box shows.
const QByteArray TwoValues = Lines({
    "* two values",
    "X = 1",
    "*|X|m|ft|0|3.2808|0|100|0",
    "*|{Opt|Options",
    "*|Show Y|GY",
    "*|}",
    "*|[GY|Y group",
    "Y = 2",
    "*|Y|m|ft|0|1|0|100|0",
    "*|]",
});

}  // namespace

class FormSourceTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    TFORMIKForm* Open(const QString& name, const QByteArray& bytes, bool editing)
    {
        if (!kvltest::WriteFile(W(name), bytes))
            return nullptr;
        auto* form = new TFORMIKForm(*window);
        window->AddChild(form);
        if (!form->ReadDeck(W(name))) {
            delete form;
            return nullptr;
        }
        if (editing)
            form->ShowSourceTabs(false);
        return form;
    }

    // The main window active with the form in front: the reading's status
    // window took the activation.
    void ActivateForm(TFORMIKForm* form)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != window.get())
                top->hide();
        }
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        window->MdiArea()->setActiveSubWindow(form);
        QCoreApplication::processEvents();
    }

    // Opens a form through the shell, for editing (tabs) or not.
    TFORMIKForm* OpenInShell(const QString& name, const QByteArray& bytes, bool editing)
    {
        if (!kvltest::WriteFile(W(name), bytes))
            return nullptr;
        window->ReadaFile(W(name), editing);
        return qobject_cast<TFORMIKForm*>(window->ActiveChild());
    }

    // Ctrl+S as the user presses it, in the active form.
    void CtrlS(TFORMIKForm* form)
    {
        window->MdiArea()->setActiveSubWindow(form);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        OptionSettings.UnitSystem = 1;
        QVERIFY(OpenWindow(true, QSize(1000, 700)));
        QVERIFY(ActivateWindow());
        script.clear();
    }
    void cleanup() { OptionSettings.UnitSystem = 1; }

    void tabsSwitchViewsThroughTempFile();
    void editedSourceRebuildsTheForm();
    void sourceSaveReadsTheFormAgain();
    void unreadableFormEditedInSource();
    void hiddenGroupWrittenAndReadBack();
    void secondaryUnitsWrittenInPrimary();
    void savedFormChangesOnlyChangedValues();
    void encodedFormEditedInPlainText();
    void radioMarkAndFollowerList();
    void labelRightClickSelectsItsLine();
    void itemHelpOnF1();
    void checkAssigns_data();
    void checkAssigns();
    void activeInputCheckedBeforeSave();
    void closingChecksNoValueOnEveryRoad_data();
    void closingChecksNoValueOnEveryRoad();
    void refusedValueKeepsTheFormView();
    void arrowAndPageKeys();
    void pageKeysOnALongForm();
    void keysReachTheRowsFarDown();
    void itemHelpOfAHugeFileShowsItsTopic();
    void damagedEncodedFormIsNeverWritten();
    void focusKeysKeepTheFocusInView_data();
    void focusKeysKeepTheFocusInView();
    void sourceColours();
    void findReplaceAndComment();
    void contextMenuOpensAtTheClick();
    void sourceViewSavesWhatTheFormChanged();
    void closeFromSourceWritesTheTextAsLeft();
    void unchangedValuesKeepTheirPrecision_data();
    void unchangedValuesKeepTheirPrecision();
    void strayValueLineStopsNothing();
    void unreadFormIsNotWrittenBack();
    void arrowKeysCrossGroupBoxes();
    void itemHelpReadsLfFilesBesideTheForm();
    void openedFormIsTheActiveWindow();
};

void FormSourceTest::tabsSwitchViewsThroughTempFile()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, true);
    QVERIFY(form);
    QCOMPARE(form->TabControl->count(), 2);
    QCOMPARE(form->TabControl->tabText(0), QString("FORMIK"));
    QCOMPARE(form->TabControl->tabText(1), QString("Source"));
    QCOMPARE(form->Tag, int(FormWindow));
    QVERIFY(!form->DCKChanged());

    // Unchanged: the Source text stays as read, at the remembered line.
    form->TabControl->setCurrentIndex(1);
    QVERIFY(form->SourceShown);
    QCOMPARE(form->Tag, int(FormSourceWindow));
    QVERIFY(form->Editor->isVisibleTo(form) && !form->ScrollBox->isVisibleTo(form));
    QCOMPARE(form->Editor->toPlainText().toLatin1() + "\n",
             QByteArray(TwoValues).replace("\r\n", "\n"));
    QVERIFY(!QFile::exists(W("~temp.kvd")));

    // A value changed in the form view shows in the Source text.
    form->TabControl->setCurrentIndex(0);
    QCOMPARE(form->Tag, int(FormWindow));
    Retype(Entry(form, fkValue)->ValueBox, "7");
    form->TabControl->setCurrentIndex(1);
    QCOMPARE(form->Editor->document()->findBlockByNumber(1).text(),
             QString("X = 7.0000000000000E+00"));
    QVERIFY(form->Document.ChoiceChanged && form->DCKChanged());
    QVERIFY(QFile::exists(W("~temp.kvd")));
    QCOMPARE(form->FileName(), W("A.KVD"));
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), TwoValues);
    QVERIFY(Messages(script).isEmpty());
}

void FormSourceTest::editedSourceRebuildsTheForm()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(1);
    QTextCursor cursor(form->Editor->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText("X = 42");
    form->TabControl->setCurrentIndex(0);
    QCOMPARE(Entry(form, fkValue)->ValueBox->text(), QString("42"));
    QCOMPARE(form->FileName(), W("A.KVD"));
    QCOMPARE(form->windowTitle(), W("A.KVD"));
    QVERIFY(form->DCKChanged());

    // The next save writes the edited text to the form's file.
    QVERIFY(form->WriteDeck(form->FileName()));
    QCOMPARE(kvltest::ReadFile(W("A.KVD")).split('\n').at(1), QByteArray("X = 42\r"));
    // The backup is the file as it was before this save.
    QCOMPARE(kvltest::ReadFile(W("A.BAK")), TwoValues);
    QVERIFY(!form->DCKChanged());
    // The Source text shows what was written.
    QCOMPARE(form->Editor->document()->findBlockByNumber(1).text(),
             QString("X = 42"));
}

void FormSourceTest::unreadableFormEditedInSource()
{
    // A group that is never closed: the reading fails, the Source view
    // still opens, and the mended text reads.
    QVERIFY(kvltest::WriteFile(W("A.KVD"), Lines({"*|[G|Group", "X = 1", "*|X|||0|1|0|10|0"})));
    auto* form = new TFORMIKForm(*window);
    window->AddChild(form);
    QVERIFY(!form->ReadDeck(W("A.KVD")));
    form->ShowSourceTabs(true);
    QVERIFY(form->isVisible());
    QCOMPARE(form->Tag, int(FormSourceWindow));
    form->Editor->appendPlainText("*|]");
    script.clear();
    QVERIFY(form->Save());
    QVERIFY(Messages(script).isEmpty());
    QVERIFY(Entry(form, fkValue));
    QVERIFY(!form->DCKChanged());
}

void FormSourceTest::sourceSaveReadsTheFormAgain()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(1);
    QVERIFY(form->Save());   // nothing modified: nothing written
    QVERIFY(!QFile::exists(W("A.BAK")));
    form->Editor->appendPlainText("Z = 3\n*|Z|m|ft|0|1|0|10|0");
    QVERIFY(form->Save());
    QVERIFY(!form->Editor->document()->isModified());
    QVERIFY(!form->DCKChanged());
    QVERIFY(kvltest::ReadFile(W("A.KVD")).endsWith("Z = 3\r\n*|Z|m|ft|0|1|0|10|0\r\n"));
    QVERIFY(Entry(form, fkValue, 2));
    QCOMPARE(form->Tag, int(FormSourceWindow));
    QVERIFY(form->Editor->isVisibleTo(form));
}

void FormSourceTest::hiddenGroupWrittenAndReadBack()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, false);
    QVERIFY(form);
    auto* box = form->ScrollContent->findChild<TGCheckBox*>();
    QVERIFY(box && box->isChecked());
    box->click();
    QVERIFY(form->DCKChanged());
    QVERIFY(form->WriteDeck(W("B.KVD")));
    QCOMPARE(form->FileName(), W("B.KVD"));
    QCOMPARE(kvltest::ReadFile(W("B.KVD")),
             Lines({"* two values", "X = 1", "*|X|m|ft|0|3.2808|0|100|0",
                    "*|{Opt|Options", "*|Show Y|GY", "*|}", "*|#*|[GY|Y group",
                    "*|#Y = 2", "*|#*|Y|m|ft|0|1|0|100|0", "*|#*|]"}));
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), TwoValues);

    TFORMIKForm* again = Open("C.KVD", kvltest::ReadFile(W("B.KVD")), false);
    QVERIFY(again);
    QVERIFY(!again->ScrollContent->findChild<TGCheckBox*>()->isChecked());
    QVERIFY(Entry(again, fkGroup)->GroupBox->isHidden());
}

void FormSourceTest::secondaryUnitsWrittenInPrimary()
{
    OptionSettings.UnitSystem = 2;
    TFORMIKForm* form = Open("A.KVD", TwoValues, false);
    QVERIFY(form);
    Retype(Entry(form, fkValue)->ValueBox, "10");
    QVERIFY(form->WriteDeck(W("A.KVD")));
    const QByteArray line = kvltest::ReadFile(W("A.KVD")).split('\n').at(1);
    bool ok = false;
    const double written = line.mid(4).trimmed().toDouble(&ok);
    QVERIFY(ok);
    QCOMPARE(written, 10 / 3.2808);
    QCOMPARE(kvltest::ReadFile(W("A.BAK")), TwoValues);
}

void FormSourceTest::savedFormChangesOnlyChangedValues()
{
    for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS"})
        CopyExample(QString::fromLatin1(name));
    auto* form = new TFORMIKForm(*window);
    window->AddChild(form);
    QVERIFY(form->ReadDeck(W("FORMDEMO.KVD")));
    QVERIFY(form->WriteDeck(W("SAVED.KVD")));
    const QList<QByteArray> first = kvltest::ReadFile(W("SAVED.KVD")).split('\n');
    delete form;

    form = new TFORMIKForm(*window);
    window->AddChild(form);
    QVERIFY(form->ReadDeck(W("SAVED.KVD")));
    Retype(Entry(form, fkValue)->ValueBox, "75");
    auto* combo = Entry(form, fkList)->ListCombo;
    QVERIFY(combo->count() > 1);
    combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
    QVERIFY(form->WriteDeck(W("SAVED.KVD")));
    const QList<QByteArray> second = kvltest::ReadFile(W("SAVED.KVD")).split('\n');
    QCOMPARE(second.size(), first.size());
    QStringList changed;
    for (int i = 0; i < first.size(); ++i) {
        if (first[i] != second[i])
            changed << QString::fromLatin1(second[i].trimmed());
    }
    // The value, the list's own line and the line that follows the list.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed[0], QString("TSTART = 7.5000000000000E+01"));
    QVERIFY(changed[1].startsWith("CP = "));
    QVERIFY(changed[2].startsWith("RHO = "));
    QVERIFY(Messages(script).isEmpty());
}

void FormSourceTest::encodedFormEditedInPlainText()
{
    QByteArray encoded;
    for (const char* line : {"X = 1", "*|X|m|ft|0|1|0|10|0"}) {
        QByteArray bytes;
        QVERIFY(toLatin1Checked(EncodeLine(QString::fromLatin1(line), true), bytes));
        encoded += bytes + "\r\n";
    }
    TFORMIKForm* form = Open("E.KVX", encoded, true);
    QVERIFY(form);
    QCOMPARE(form->Editor->document()->findBlockByNumber(0).text(), QString("X = 1"));
    Retype(Entry(form, fkValue)->ValueBox, "3");
    QVERIFY(form->WriteDeck(form->FileName()));
    QList<QByteArray> lines = kvltest::ReadFile(W("E.KVX")).split('\n');
    QCOMPARE(DecodeLine(QString::fromLatin1(lines[0].chopped(1)), true),
             QString("X = 3.0000000000000E+00"));
    QCOMPARE(form->Editor->document()->findBlockByNumber(0).text(),
             QString("X = 3.0000000000000E+00"));

    // Saved from the Source view, the file stays encoded and reads again.
    form->TabControl->setCurrentIndex(1);
    QTextCursor cursor(form->Editor->document()->findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText("X = 4");
    QVERIFY(form->Save());
    lines = kvltest::ReadFile(W("E.KVX")).split('\n');
    QCOMPARE(DecodeLine(QString::fromLatin1(lines[0].chopped(1)), true), QString("X = 4"));
    QCOMPARE(Entry(form, fkValue)->ValueBox->text(), QString("4"));
    QVERIFY(Messages(script).isEmpty());
}

void FormSourceTest::radioMarkAndFollowerList()
{
    // The follower's list file has the leader's name in other letters: a
    // different file here, which lacks the leader's value.
    QVERIFY(kvltest::WriteFile(W("mat.lis"), Lines({"2 materials", "Water, 4186", "Steel, 490"})));
    QVERIFY(kvltest::WriteFile(W("MAT.LIS"), Lines({"1 material", "Water, 4186, 1000"})));
    const QByteArray bytes = Lines({
        "CP = 4186", "*|<Material|mat.lis|1|2|0",
        "RHO = 1000", "*|<Density|MAT.LIS|0|3|0",
        "*|(Size|Store size", "*|Small|SMALL|_LARGE//checked", "*|Large|LARGE|_SMALL", "*|)",
        "*|[SMALL|Small", "*|]", "*|[LARGE|Large", "*|]",
    });
    TFORMIKForm* form = Open("A.KVD", bytes, false);
    QVERIFY(form);
    auto* large = form->ScrollContent->findChildren<TGRadioButton*>().at(1);
    QCOMPARE(large->text(), QString("Large"));
    large->click();
    Entry(form, fkList)->ListCombo->setCurrentIndex(1);
    QVERIFY(form->WriteDeck(W("A.KVD")));
    QCOMPARE(kvltest::ReadFile(W("A.KVD")),
             Lines({"CP = 490", "*|<Material|mat.lis|1|2|0", "RHO = not found",
                    "*|<Density|MAT.LIS|0|3|0", "*|(Size|Store size", "*|Small|SMALL|_LARGE",
                    "*|Large|LARGE|_SMALL//checked", "*|)", "*|#*|[SMALL|Small", "*|#*|]",
                    "*|[LARGE|Large", "*|]"}));
}

void FormSourceTest::labelRightClickSelectsItsLine()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, true);
    QVERIFY(form);
    TDescriptor* label = Entry(form, fkValue, 1)->LabelCtl;
    QTest::mouseClick(label, Qt::RightButton);
    QVERIFY(form->SourceShown);
    QCOMPARE(form->TabControl->currentIndex(), 1);
    QCOMPARE(form->Editor->textCursor().selectedText(), QString("Y = 2"));
}

void FormSourceTest::itemHelpOnF1()
{
    QVERIFY(kvltest::WriteFile(W("A.HLP"), ".TOPIC=3\r\nThe file of\r\nresults.\r\n"));
    TFORMIKForm* form = Open("A.KVD",
                             Lines({"*|*Title|text", "ASSIGN OUT.DAT 7", "*|?Output file|3"}),
                             false);
    QVERIFY(form);
    // A form opened later, with other items of the same help numbers, does
    // not lend its captions to the first one's help.
    QVERIFY(kvltest::WriteFile(W("B.KVD"),
                               Lines({"*|*Other title|text", "X = 1", "*|Other|m|ft|0|1|0|9|3"})));
    kvltest::FakeHost host;
    TFORMIKForm other(host);
    QVERIFY(other.ReadDeck(W("B.KVD")));
    QApplication::setActiveWindow(window.get());
    window->MdiArea()->setActiveSubWindow(form);
    QStringList shown;
    auto record = [&shown](const ScriptedDialogs::Record& r, QDialog* dialog) {
        shown << r.caption + " | " + dialog->findChild<QPlainTextEdit*>("Info1")->toPlainText();
        return QString("OK");
    };
    TOpenFile* file = Entry(form, fkFile)->FileBox;
    file->setFocus();
    QTRY_VERIFY(file->hasFocus());
    script.answerWith(record);
    QTest::keyClick(file, Qt::Key_F1);
    QLineEdit* text = Entry(form, fkText)->ValueBox;
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    script.answerWith(record);
    QTest::keyClick(text, Qt::Key_F1);
    QCOMPARE(shown, QStringList({"Output file | The file of results. ",
                                 "Title | Help is not available for this entry."}));
    QFile::remove(W("A.HLP"));
    script.answerWith(record);
    QTest::keyClick(text, Qt::Key_F1);
    QCOMPARE(shown.last(), "Title | File " + W("A.HLP") + " was not found.");
}

// A help file of a hundred megabytes with its topics at its start: a topic
// shows at once, read from the start of the file, which is never held
// whole; the last topic, which runs on to the end, is too long to show and
// the window says so.
void FormSourceTest::itemHelpOfAHugeFileShowsItsTopic()
{
    {
        QFile help(W("A.HLP"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write(".TOPIC=3\r\nThe file of\r\nresults.\r\n.TOPIC=4\r\nmore\r\n");
        // The rest is a hole: a sparse file, which costs no disk.
        QVERIFY(help.resize(105 * 1024 * 1024));
    }
    TFORMIKForm* form = Open("A.KVD",
                             Lines({"ASSIGN OUT.DAT 7", "*|?Output file|3", "ASSIGN IN.DAT 8",
                                    "*|?Input file|4"}),
                             false);
    QVERIFY(form);
    ActivateForm(form);
    const QStringList expected{
        "Output file | The file of results. ",
        "Input file | Help topic 4 is longer than 1000000 characters: it is not shown."};
    for (int i = 0; i < 2; ++i) {
        QString shown;
        script.answerWith([&shown](const ScriptedDialogs::Record& r, QDialog* dialog) {
            shown = r.caption + " | " + dialog->findChild<QPlainTextEdit*>("Info1")->toPlainText();
            return QString("OK");
        });
        TOpenFile* file = Entry(form, fkFile, i)->FileBox;
        file->setFocus();
        QTRY_VERIFY(file->hasFocus());
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(file, Qt::Key_F1);
        QCOMPARE(shown, expected[i]);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
}

// An encoded form that does not decode to text is no form: it is said so,
// no form view shows it, and its bytes stay as they are.
void FormSourceTest::damagedEncodedFormIsNeverWritten()
{
    QByteArray bytes;
    quint32 seed = 36;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += char(seed >> 16);
    }
    QVERIFY(kvltest::WriteFile(W("D.KVX"), bytes));
    window->ReadaFile(W("D.KVX"));
    QCOMPARE(Messages(script), QStringList({W("D.KVX") + " could not be read as a form: it is "
                                                         "not an encoded input form."}));
    QVERIFY(!qobject_cast<TFORMIKForm*>(window->ActiveChild()));
    QCOMPARE(kvltest::ReadFile(W("D.KVX")), bytes);

    // Opened for editing, its text can be looked at; the form view saves
    // nothing of it while the text is as read.
    script.clear();
    window->ReadaFile(W("D.KVX"), true);
    auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
    QVERIFY(form);
    form->TabControl->setCurrentIndex(0);
    script.clear();
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("D.KVX")), bytes);
    QVERIFY(!QFile::exists(W("D.BAK")));
}

void FormSourceTest::checkAssigns_data()
{
    QTest::addColumn<QByteArray>("assign");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("buttons");
    QTest::newRow("existing") << QByteArray("ASSIGN IN.DAT 5") << "" << true << "" << "";
    QTest::newRow("listing any case") << QByteArray("ASSIGN none.Lst 6") << "" << true << ""
                                      << "";
    QTest::newRow("missing, go on")
        << QByteArray("ASSIGN gone.dat 5") << "Yes" << true
        << "File gone.dat for Input data was not found. Continue anyway?" << "Yes,No";
    QTest::newRow("missing, stop") << QByteArray("ASSIGN gone.dat 5") << "No" << false
                                   << "File gone.dat for Input data was not found. Continue anyway?"
                                   << "Yes,No";
    QTest::newRow("blank") << QByteArray("ASSIGN \"\" 5") << "" << false
                           << "The name of the file for Input data is blank.  Calculations can "
                              "not proceed."
                           << "OK";
}

void FormSourceTest::checkAssigns()
{
    QFETCH(QByteArray, assign);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(QString, buttons);
    QVERIFY(kvltest::WriteFile(W("IN.DAT"), "1\r\n"));
    TFORMIKForm* form = Open("A.KVD", assign + "\r\n*|?Input data|0\r\n", false);
    QVERIFY(form);
    script.clear();
    if (!answer.isEmpty())
        script.answer(answer);
    QCOMPARE(form->CheckAssigns(), result);
    QCOMPARE(Messages(script), message.isEmpty() ? QStringList() : QStringList{message});
    if (!buttons.isEmpty())
        QCOMPARE(script.records().constLast().buttons, buttons);
}

void FormSourceTest::activeInputCheckedBeforeSave()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, false);
    QVERIFY(form);
    window->MdiArea()->setActiveSubWindow(form);
    const QByteArray before = kvltest::ReadFile(W("A.KVD"));
    TInput* box = Entry(form, fkValue)->ValueBox;
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // The value typed and not yet left is checked as the form is saved: a
    // refused one is said once and nothing is written.
    Retype(box, "500");
    script.clear();
    window->Save1->trigger();
    QCOMPARE(Messages(script).size(), 1);
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), before);
    Retype(box, "5");
    script.clear();
    window->Save1->trigger();
    QCOMPARE(Messages(script), QStringList());
    QCOMPARE(LineOf(kvltest::ReadFile(W("A.KVD")), 1), QByteArray("X = 5.0000000000000E+00"));
}

// Whichever road closes the form's window (the main window's close box,
// File > Exit, the form's own close box), the value being typed is checked
// no more once the close question is answered No: that question is the only
// one, and the window goes.
void FormSourceTest::closingChecksNoValueOnEveryRoad_data()
{
    QTest::addColumn<int>("road");
    QTest::newRow("main window close box") << 0;
    QTest::newRow("File Exit") << 1;
    QTest::newRow("form close box") << 2;
}

void FormSourceTest::closingChecksNoValueOnEveryRoad()
{
    QFETCH(int, road);
    QPointer<TFORMIKForm> form = Open("A.KVD", TwoValues, false);
    QVERIFY(form);
    window->MdiArea()->setActiveSubWindow(form);
    TInput* box = Entry(form, fkValue)->ValueBox;
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    Retype(box, "500");
    script.clear();
    script.answer(QStringLiteral("No"));
    if (road == 0)
        window->close();
    else if (road == 1)
        window->Exit1->trigger();
    else
        form->close();
    QTRY_VERIFY(!form);
    QCOMPARE(Messages(script), QStringList{W("A.KVD") + " has been changed.  Save it?"});
    QCOMPARE(window->isVisible(), road == 2);
}

// A value refused on leaving its box keeps the Source tab from showing a
// text without the form's changes: the form view stays, and the refusal is
// not told twice.
void FormSourceTest::refusedValueKeepsTheFormView()
{
    TFORMIKForm* form = Open("A.KVD", TwoValues, true);
    QVERIFY(form);
    TInput* box = Entry(form, fkValue)->ValueBox;
    box->setText("500");
    QVERIFY(!box->Exit());
    QCOMPARE(Messages(script).size(), 1);
    form->TabControl->setCurrentIndex(1);
    QCOMPARE(form->TabControl->currentIndex(), 0);
    QVERIFY(!form->SourceShown);
    QCOMPARE(form->Tag, int(FormWindow));
    QCOMPARE(Messages(script).size(), 1);
    // Mended, the value goes into the Source text.
    box->setText("5");
    QVERIFY(box->Exit());
    form->TabControl->setCurrentIndex(1);
    QVERIFY(form->SourceShown);
    QCOMPARE(form->Editor->document()->findBlockByNumber(1).text(),
             QString("X = 5.0000000000000E+00"));
}

void FormSourceTest::arrowAndPageKeys()
{
    TFORMIKForm* form = Open("A.KVD", Lines({"A = 1", "*|A|||0|1|0|10|0", "B = 2",
                                             "*|B|||0|1|0|10|0", "C = 3", "*|C|||0|1|0|10|0"}),
                             false);
    QVERIFY(form);
    window->MdiArea()->setActiveSubWindow(form);
    QLineEdit* a = Entry(form, fkValue, 0)->ValueBox;
    QLineEdit* b = Entry(form, fkValue, 1)->ValueBox;
    QLineEdit* c = Entry(form, fkValue, 2)->ValueBox;
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Down);
    QVERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Down);
    QVERIFY(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Down);   // no wrap to the top
    QVERIFY(c->hasFocus());
    QTest::keyClick(c, Qt::Key_PageDown);
    QVERIFY(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Home, Qt::ShiftModifier);
    QVERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Up);     // no wrap to the bottom
    QVERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_End, Qt::ShiftModifier);
    QVERIFY(c->hasFocus());
    QTest::keyClick(c, Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_PageDown);   // the whole form fits: the last input
    QVERIFY(c->hasFocus());
}

void FormSourceTest::pageKeysOnALongForm()
{
    QByteArray bytes;
    for (int i = 0; i < 60; ++i)
        bytes += "V" + QByteArray::number(i) + " = 1\r\n*|Value " + QByteArray::number(i)
                 + "|||0|1|0|10|0\r\n";
    TFORMIKForm* form = Open("A.KVD", bytes, false);
    QVERIFY(form);
    QList<QLineEdit*> boxes;
    for (int i = 0; i < 60; ++i)
        boxes << Entry(form, fkValue, i)->ValueBox;
    form->resize(form->width(), 300);
    ActivateForm(form);
    const int page = form->ScrollBox->viewport()->height();
    QVERIFY2(FormY(boxes.last()) > 2 * page,
             qPrintable(QString("%1 %2").arg(FormY(boxes.last())).arg(page)));
    boxes[0]->setFocus();
    QTRY_VERIFY(boxes[0]->hasFocus());

    // One page down: the last input within a client height of the first.
    QTest::keyClick(boxes[0], Qt::Key_PageDown);
    const int down = int(boxes.indexOf(qobject_cast<QLineEdit*>(QApplication::focusWidget())));
    QVERIFY(down > 1);
    QVERIFY(FormY(boxes[down]) <= FormY(boxes[0]) + page);
    QVERIFY(FormY(boxes[down + 1]) > FormY(boxes[0]) + page);

    // Back up: the highest input within a client height above.
    QTest::keyClick(boxes[down], Qt::Key_PageUp);
    const int up = int(boxes.indexOf(qobject_cast<QLineEdit*>(QApplication::focusWidget())));
    QVERIFY(up >= 0 && up < down);
    QVERIFY(FormY(boxes[up]) > std::max(0, FormY(boxes[down]) - page) || FormY(boxes[up]) == 0
            || up == 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY(boxes.last()->hasFocus());
    QTest::keyClick(boxes.last(), Qt::Key_PageDown);   // the last input stays
    QVERIFY(boxes.last()->hasFocus());
}

// A long form shows the rows near the screen when it opens and the others
// as they are reached: by the keys that step from the focused input, by
// the keys that go to its last input, and by scrolling.
void FormSourceTest::keysReachTheRowsFarDown()
{
    const int rows = 800;
    QByteArray bytes;
    for (int i = 0; i < rows; ++i)
        bytes += "V" + QByteArray::number(i) + " = 1\r\n*|Value " + QByteArray::number(i)
                 + "|||0|1|0|10|0\r\n";
    TFORMIKForm* form = Open("A.KVD", bytes, false);
    QVERIFY(form);
    QList<QLineEdit*> boxes;
    for (int i = 0; i < rows; ++i)
        boxes << Entry(form, fkValue, i)->ValueBox;
    ActivateForm(form);
    QVERIFY(boxes.first()->isVisible());
    QVERIFY(!boxes.last()->isVisible());

    // The last input shown and the next one, not shown yet.
    qsizetype edge = 0;
    while (edge + 1 < boxes.size() && boxes[edge + 1]->isVisible())
        ++edge;
    QVERIFY(edge + 1 < boxes.size());
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Down}) {
        boxes[edge]->setFocus();
        QTRY_VERIFY(boxes[edge]->hasFocus());
        QTest::keyClick(boxes[edge], key);
        QVERIFY2(boxes[edge + 1]->hasFocus(), qPrintable(QString::number(key)));
        QVERIFY(boxes[edge + 1]->isVisible());
        QTest::keyClick(boxes[edge + 1], Qt::Key_Up);
        QVERIFY(boxes[edge]->hasFocus());
    }

    // Scrolled to the end, the last rows show.
    QScrollBar* bar = form->ScrollBox->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(boxes.last()->isVisible());
    QVERIFY(boxes[rows / 2]->isHidden() || !boxes[rows / 2]->isVisible());
    bar->setValue(0);

    // Back at the top, the last input is one key away.
    boxes[0]->setFocus();
    QTRY_VERIFY(boxes[0]->hasFocus());
    QTest::keyClick(boxes[0], Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY(boxes.last()->hasFocus());
    QVERIFY(boxes.last()->isVisible());
    QVERIFY(boxes[rows / 2]->isVisible());
    QTest::keyClick(boxes.last(), Qt::Key_Home, Qt::ShiftModifier);
    QVERIFY(boxes[0]->hasFocus());
}

void FormSourceTest::focusKeysKeepTheFocusInView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Down 60 times from row 5") << 120 << 5 << int(Qt::Key_Down) << none << 60;
    QTest::newRow("Up 60 times from the last") << 120 << 119 << int(Qt::Key_Up) << none << 60;
    QTest::newRow("Tab 40 times") << 120 << 0 << int(Qt::Key_Tab) << none << 40;
    QTest::newRow("Shift+Tab 40 times") << 120 << 119 << int(Qt::Key_Backtab) << shift << 40;
    QTest::newRow("Page Down 3 times") << 120 << 0 << int(Qt::Key_PageDown) << none << 3;
    QTest::newRow("Page Up 3 times") << 120 << 119 << int(Qt::Key_PageUp) << none << 3;
    QTest::newRow("Ctrl+Page Down, 120 rows") << 120 << 0 << int(Qt::Key_PageDown) << ctrl << 1;
    QTest::newRow("Ctrl+Page Down, 2000 rows") << 2000 << 0 << int(Qt::Key_PageDown) << ctrl << 1;
    QTest::newRow("Ctrl+Page Up, 2000 rows") << 2000 << 1999 << int(Qt::Key_PageUp) << ctrl << 1;
    QTest::newRow("Shift+End, 2000 rows") << 2000 << 0 << int(Qt::Key_End) << shift << 1;
    QTest::newRow("Shift+Home, 2000 rows") << 2000 << 1999 << int(Qt::Key_Home) << shift << 1;
    QTest::newRow("Down 30 times, 2000 rows") << 2000 << 1500 << int(Qt::Key_Down) << none << 30;
}

// Whatever key moves the focus, the focused box and its label are wholly
// on the screen: what is typed next goes where the user sees it.
void FormSourceTest::focusKeysKeepTheFocusInView()
{
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    QByteArray bytes;
    for (int i = 0; i < rows; ++i)
        bytes += "V" + QByteArray::number(i) + " = 1\r\n*|Value " + QByteArray::number(i)
                 + "|||0|1|0|10|0\r\n";
    TFORMIKForm* form = Open("A.KVD", bytes, false);
    QVERIFY(form);
    ActivateForm(form);
    QLineEdit* first = Entry(form, fkValue, start)->ValueBox;
    // The start is reached as a user reaches it, by the keys that go to
    // the first or last input.
    const bool fromEnd = start > rows / 2;
    QTest::keyClick(form, fromEnd ? Qt::Key_End : Qt::Key_Home, Qt::ShiftModifier);
    QTRY_VERIFY(Entry(form, fkValue, fromEnd ? rows - 1 : 0)->ValueBox->hasFocus());
    if (start != 0 && start != rows - 1) {
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
    }
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
    auto* box = qobject_cast<TInput*>(QApplication::focusWidget());
    QVERIFY(box);
    QVERIFY(box != first);
    QWidget* viewport = form->ScrollBox->viewport();
    const TFormEntry* entry = nullptr;
    for (const auto& e : form->Items) {
        if (e->ValueBox == box)
            entry = e.get();
    }
    QVERIFY(entry);
    for (const QWidget* shown : {static_cast<const QWidget*>(box),
                                 static_cast<const QWidget*>(entry->LabelCtl)}) {
        const QRect onScreen(shown->mapTo(viewport, QPoint(0, 0)), shown->size());
        QVERIFY2(viewport->rect().contains(onScreen) && shown->isVisible(),
                 qPrintable(entry->Item.Label + QStringLiteral(" at ")
                            + QString::number(onScreen.y()) + QStringLiteral(" in ")
                            + QString::number(viewport->height())));
    }
    // What is typed goes to the box shown, and into its own line.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "5");
    QVERIFY(box->text().endsWith(QLatin1Char('5')));
}

void FormSourceTest::sourceColours()
{
    DirectorySettings.EditorColors = {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x000000u};
    DirectorySettings.EditorStyles = {0, 1, 2, 3};
    TFORMIKForm* form = Open("A.KVD", Lines({"*|*Heading", "*|#*|*Hidden", "** note",
                                             "constants 1", "EQUATIONS 2", "X = 1"}),
                             true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(1);
    QVERIFY(!form->Editor->document()->isModified());
    struct Want {
        QColor color;
        bool bold;
        bool italic;
        bool underline;
    };
    const Want wants[] = {
        {Qt::red, false, false, false},   {QColor(0, 255, 0), true, false, false},
        {Qt::blue, false, true, false},   {Qt::black, false, false, true},
        {Qt::black, true, false, false},  {Qt::black, false, false, false},
    };
    QTextBlock block = form->Editor->document()->begin();
    for (const Want& want : wants) {
        const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
        QVERIFY2(!ranges.isEmpty(), qPrintable(block.text()));
        const QTextCharFormat& f = ranges.first().format;
        QCOMPARE(f.foreground().color(), want.color);
        QCOMPARE(f.fontWeight() == QFont::Bold, want.bold);
        QCOMPARE(f.fontItalic(), want.italic);
        QCOMPARE(f.fontUnderline(), want.underline);
        block = block.next();
    }

    // A font size set while the Source view is open shows at its next paint.
    const int size = OptionSettings.EditorFontSize;
    OptionSettings.EditorFontSize = 17;
    form->Editor->viewport()->repaint();
    QCOMPARE(form->Editor->font().pointSize(), 17);
    OptionSettings.EditorFontSize = int16_t(size);
}

void FormSourceTest::findReplaceAndComment()
{
    TFORMIKForm* form = Open("A.KVD", Lines({"X = 1", "*|X|m|ft|0|1|0|10|0", "Y = 1"}), true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(1);
    form->Editor->FindDialog->SetFindText("= 1");
    form->Editor->FindDialog->SetOptions(frDown);
    form->Editor->Find();
    QCOMPARE(form->Editor->textCursor().selectedText(), QString("= 1"));
    QCOMPARE(form->Editor->ReplaceDialog->FindText(), QString("= 1"));
    form->Editor->FindDialog->SetFindText("absent");
    form->Editor->Find();
    QCOMPARE(script.beeps(), 1);

    form->Editor->ReplaceDialog->SetFindText("= 1");
    form->Editor->ReplaceDialog->ReplaceEdit->setText("= 5");
    form->Editor->moveCursor(QTextCursor::Start);
    form->Editor->Replace(true);
    QCOMPARE(form->Editor->toPlainText(), QString("X = 5\n*|X|m|ft|0|1|0|10|0\nY = 5"));

    // The comment toggle: the first line decides, the others follow.
    QTextCursor sel(form->Editor->document());
    sel.setPosition(0);
    sel.setPosition(form->Editor->document()->findBlockByNumber(2).position() + 1,
                    QTextCursor::KeepAnchor);
    form->Editor->setTextCursor(sel);
    form->Editor->PopupMenu1Popup();
    QCOMPARE(form->Editor->Comment1->text(), QString("Comment"));
    form->Editor->Comment1->trigger();
    QCOMPARE(form->Editor->toPlainText(), QString("*\\X = 5\n*\\*|X|m|ft|0|1|0|10|0\n*\\Y = 5"));
    QTextCursor middle(form->Editor->document()->findBlockByNumber(1));
    middle.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
    middle.removeSelectedText();
    form->Editor->setTextCursor(sel);
    form->Editor->PopupMenu1Popup();
    QCOMPARE(form->Editor->Comment1->text(), QString("Undo Comment"));
    form->Editor->Comment1->trigger();
    QCOMPARE(form->Editor->toPlainText(), QString("X = 5\n*|X|m|ft|0|1|0|10|0\nY = 5"));
}

void FormSourceTest::contextMenuOpensAtTheClick()
{
    TFORMIKForm* form = Open("A.KVD", Lines({"X = 1", "*|X|m|ft|0|1|0|10|0"}), true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(1);
    // The click comes in the text area's coordinates, inside the frame.
    const QPoint at(30, 20);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                            form->Editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form->Editor->viewport(), &click);
    QTRY_VERIFY(form->Editor->PopupMenu1->isVisible());
    QCOMPARE(form->Editor->PopupMenu1->pos(), form->Editor->viewport()->mapToGlobal(at));
    form->Editor->PopupMenu1->hide();
}

void FormSourceTest::sourceViewSavesWhatTheFormChanged()
{
    // Ctrl+S in the Source view writes the value changed in the form view.
    TFORMIKForm* form = OpenInShell("A.KVD", TwoValues, true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(0);
    Retype(Entry(form, fkValue)->ValueBox, "7");
    form->TabControl->setCurrentIndex(1);
    QCOMPARE(form->Editor->document()->findBlockByNumber(1).text(),
             QString("X = 7.0000000000000E+00"));
    QVERIFY(form->Editor->document()->isModified());
    CtrlS(form);
    const QByteArray saved = kvltest::ReadFile(W("A.KVD"));
    QCOMPARE(ChangedLines(TwoValues, saved), QList<int>({1}));
    QCOMPARE(LineOf(saved, 1), QByteArray("X = 7.0000000000000E+00"));
    QVERIFY(!form->DCKChanged());
    QVERIFY(form->close());
    QVERIFY(Messages(script).isEmpty());

    // Closed from the Source view instead, the change is asked about.
    QVERIFY(kvltest::WriteFile(W("B.KVD"), TwoValues));
    form = OpenInShell("B.KVD", TwoValues, true);
    form->TabControl->setCurrentIndex(0);
    Retype(Entry(form, fkValue)->ValueBox, "8");
    form->TabControl->setCurrentIndex(1);
    script.answer(QStringLiteral("Yes"));
    QVERIFY(form->close());
    QCOMPARE(Messages(script), QStringList({W("B.KVD") + " has been changed.  Save it?"}));
    const QByteArray closed = kvltest::ReadFile(W("B.KVD"));
    QCOMPARE(ChangedLines(TwoValues, closed), QList<int>({1}));
    QCOMPARE(LineOf(closed, 1), QByteArray("X = 8.0000000000000E+00"));
    QCOMPARE(kvltest::ReadFile(W("B.BAK")), TwoValues);
}

void FormSourceTest::closeFromSourceWritesTheTextAsLeft()
{
    TFORMIKForm* form = OpenInShell("A.KVD", TwoValues, true);
    QVERIFY(form);
    form->TabControl->setCurrentIndex(0);
    Retype(Entry(form, fkValue)->ValueBox, "7");
    form->TabControl->setCurrentIndex(1);
    // A line inserted above the items moves every item's line down.
    QTextCursor cursor(form->Editor->document()->findBlockByNumber(1));
    cursor.insertText("* inserted\n");
    const QByteArray text = form->Editor->toPlainText().toLatin1().replace("\n", "\r\n") + "\r\n";
    script.answer(QStringLiteral("Yes"));
    QVERIFY(form->close());
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), text);
    QCOMPARE(kvltest::ReadFile(W("A.BAK")), TwoValues);
    QCOMPARE(LineOf(text, 2), QByteArray("X = 7.0000000000000E+00"));
}

void FormSourceTest::unchangedValuesKeepTheirPrecision_data()
{
    QTest::addColumn<int>("unitSystem");
    QTest::addColumn<QList<int>>("switches");   // unit systems chosen in turn
    QTest::addColumn<QString>("typed");         // into WIDTH, in the units shown
    QTest::addColumn<QByteArray>("ratio");
    QTest::addColumn<QByteArray>("width");
    // Untouched values keep their lines as written.
    const QByteArray ratio = "RATIO = 2.55";
    const QByteArray width = "WIDTH=12";
    QTest::newRow("primary") << 1 << QList<int>() << QString() << ratio << width;
    QTest::newRow("secondary") << 2 << QList<int>() << QString() << ratio << width;
    QTest::newRow("to secondary and back") << 1 << QList<int>({2, 1}) << QString() << ratio
                                           << width;
    QTest::newRow("shown in secondary") << 1 << QList<int>({2}) << QString() << ratio << width;
    // A typed value is converted once, however the units change after it.
    QTest::newRow("typed in secondary, saved in primary")
        << 2 << QList<int>({1}) << QString("10") << ratio
        << QByteArray("WIDTH= 3.0480370641307E+00");
}

void FormSourceTest::unchangedValuesKeepTheirPrecision()
{
    QFETCH(int, unitSystem);
    QFETCH(QList<int>, switches);
    QFETCH(QString, typed);
    QFETCH(QByteArray, ratio);
    QFETCH(QByteArray, width);
    const QByteArray deck = Lines({"*FORMIK", "RATIO = 2.55", "*|Ratio|||0|1|0|10.0|0",
                                   "WIDTH=12", "*|Width|m|ft|0|3.2808|0|100.0|0"});
    OptionSettings.UnitSystem = unitSystem;
    TFORMIKForm* form = OpenInShell("A.KVD", deck, false);
    QVERIFY(form);
    QCOMPARE(Entry(form, fkValue)->ValueBox->text(), QString("2.5"));   // shown rounded
    if (!typed.isEmpty()) {
        Retype(Entry(form, fkValue, 1)->ValueBox, typed.toLatin1().constData());
        Entry(form, fkValue)->ValueBox->setFocus();
    }
    for (int system : switches) {
        form->ConvertUnits(OptionSettings.UnitSystem, system);
        OptionSettings.UnitSystem = system;
    }
    CtrlS(form);
    const QByteArray saved = kvltest::ReadFile(W("A.KVD"));
    QCOMPARE(LineOf(saved, 1), ratio);
    QCOMPARE(LineOf(saved, 3), width);
    QCOMPARE(ChangedLines(deck, saved), typed.isEmpty() ? QList<int>() : QList<int>({3}));
    QCOMPARE(kvltest::ReadFile(W("A.BAK")), deck);
    QVERIFY(Messages(script).isEmpty());
}

void FormSourceTest::strayValueLineStopsNothing()
{
    // A value markup line straight under a heading annotates the heading:
    // it has no statement of its own, and the items after it still do.
    const QByteArray deck = Lines({"*FORMIK", "*|*Heading", "*|Stray|m|ft|0|1|0|100|0", "A = 1",
                                   "*|A|m|ft|0|1|0|100|0", "ASSIGN out.dat 12",
                                   "*|?Output|0", "B = 2", "*|B|m|ft|0|1|0|100|0"});
    TFORMIKForm* form = OpenInShell("A.KVD", deck, false);
    QVERIFY(form);
    Retype(Entry(form, fkValue, 1)->ValueBox, "5");
    Retype(Entry(form, fkValue, 2)->ValueBox, "6");
    Entry(form, fkValue, 1)->ValueBox->setFocus();
    CtrlS(form);
    const QByteArray saved = kvltest::ReadFile(W("A.KVD"));
    QCOMPARE(ChangedLines(deck, saved), QList<int>({3, 7}));
    QCOMPARE(LineOf(saved, 1), QByteArray("*|*Heading"));
    QCOMPARE(LineOf(saved, 3), QByteArray("A = 5.0000000000000E+00"));
    QCOMPARE(LineOf(saved, 7), QByteArray("B = 6.0000000000000E+00"));
}

void FormSourceTest::unreadFormIsNotWrittenBack()
{
    // The unreadable maximum stops the reading above a hidden group.
    const QByteArray deck = Lines({"*FORMIK", "X = 1", "*|X|m|ft|0|1|0|abc|0", "*|#*|[G|Group",
                                   "*|#Y = 2", "*|#*|Y|m|ft|0|1|0|100|0", "*|#*|]"});
    TFORMIKForm* form = OpenInShell("A.KVD", deck, true);
    QVERIFY(form);
    QCOMPARE(form->Tag, int(FormSourceWindow));
    form->TabControl->setCurrentIndex(0);   // the form view
    QCOMPARE(form->Tag, int(FormWindow));
    script.clear();
    CtrlS(form);
    QCOMPARE(Messages(script),
             QStringList({W("A.KVD") + " could not be read as a form: only its Source text is "
                                       "saved."}));
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), deck);

    // The Source view stays editable and saves its text.
    form->TabControl->setCurrentIndex(1);
    QVERIFY(form->Editor->isVisibleTo(form) && !form->Editor->isReadOnly());
    form->Editor->appendPlainText("* mended");
    script.clear();
    CtrlS(form);
    QCOMPARE(kvltest::ReadFile(W("A.KVD")), deck + "* mended\r\n");
}

void FormSourceTest::arrowKeysCrossGroupBoxes()
{
    // Rows above the group lie lower on the form than the group's rows lie
    // within their box.
    const QByteArray deck = Lines(
        {"*FORMIK", "Z = 1", "*|Z|||0|1|0|100|0", "Y = 1", "*|Y|||0|1|0|100|0", "A = 1",
         "*|A|||0|1|0|100|0", "*|[G|Group", "B = 2", "*|B|||0|1|0|100|0", "C = 3",
         "*|C|||0|1|0|100|0", "*|]", "D = 4", "*|D|||0|1|0|100|0"});
    TFORMIKForm* form = OpenInShell("A.KVD", deck, false);
    QVERIFY(form);
    QList<TInput*> boxes;
    for (int i = 2; i < 6; ++i)
        boxes << Entry(form, fkValue, i)->ValueBox;
    boxes[0]->setFocus();
    for (int i = 1; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), boxes[i]);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // the last keeps the focus
    QCOMPARE(QApplication::focusWidget(), boxes[3]);
    for (int i = 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), boxes[i]);
    }
    // What is typed after Down lands in the box below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "9");
    QCOMPARE(boxes[1]->text(), QString("9"));
    QCOMPARE(boxes[0]->text(), QString("1"));
}

void FormSourceTest::itemHelpReadsLfFilesBesideTheForm()
{
    // A directory with a dot in its name, and a help file with LF ends.
    QVERIFY(QDir().mkpath(W("my.forms")));
    QVERIFY(kvltest::WriteFile(W("my.forms/HOUSE.HLP"),
                               ".TOPIC=7\nThe height\nof the house.\n.TOPIC=8\nother\n"));
    QVERIFY(kvltest::WriteFile(W("my.forms/HOUSE.KVD"),
                               Lines({"*FORMIK", "H = 1", "*|Height|m|ft|0|1|0|100|7"})));
    window->ReadaFile(W("my.forms/HOUSE.KVD"));
    TFORMIKForm* form = qobject_cast<TFORMIKForm*>(window->Children().value(0));
    QVERIFY(form);
    QString shown;
    script.answerWith([&](const ScriptedDialogs::Record&, QDialog* dialog) {
        shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Info1"))->toPlainText();
        return QStringLiteral("OK");
    });
    Entry(form, fkValue)->ValueBox->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(shown, QString("The height of the house. "));
}

void FormSourceTest::openedFormIsTheActiveWindow()
{
    // The form's picture opens beside it; the form is what the user works in.
    for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS"})
        CopyExample(QString::fromLatin1(name));
    const QByteArray original = kvltest::ReadFile(W("FORMDEMO.KVD"));
    for (bool editing : {false, true}) {
        // As at start-up, before the main window has been activated.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(window->ReadaFile(W("FORMDEMO.KVD"), editing));
        QVERIFY(ActivateWindow());
        QCOMPARE(window->Children().size(), 2);   // the diagram and the form
        auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
        QVERIFY(form);
        QCOMPARE(window->MdiArea()->activeSubWindow(), form);
    }

    script.answer(W("COPY.KVD"));
    window->Saveas1->trigger();
    const QByteArray copy = kvltest::ReadFile(W("COPY.KVD"));
    QVERIFY(copy.startsWith("*FORMIK"));
    QCOMPARE(ChangedLines(original, copy), QList<int>());
    QCOMPARE(kvltest::ReadFile(W("FORMDEMO.KVD")), original);
}

QTEST_MAIN(FormSourceTest)
#include "formsource_qtest.moc"
