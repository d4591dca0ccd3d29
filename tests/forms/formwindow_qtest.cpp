// The input-form window driven for real: forms are read into the window in
// the shell's main window, buttons are clicked, boxes are left, and every
// question is answered through the scripted dialog seam.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/Formik.h"
#include "platform/Dialogs.h"
#include "shell/Compilin.h"
#include "shell/SetupDlg.h"
#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "platform/TextFile.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Printu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PdfText.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/FormWindow.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <cmath>
#include <memory>

using namespace kvl;

namespace {

// Wraps the shared writer in QVERIFY, so a failed write marks the running test failed and returns
// only from this helper; the caller goes on and then fails on the missing or stale file.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(kvltest::WriteFile(path, bytes));
}

using kvltest::ReadFile;

// Lines joined with CR LF, as the forms are written.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    // Every line gets its own CR LF, the last one included, so a deck always ends in a line break;
    // an empty list gives empty bytes.
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

// Walks Items in file order and returns the first entry of the given kind; an empty label matches
// any label, so Find(form, fkLinkPicture) takes the first link picture. Returns null when nothing
// matches.
TFormEntry* Find(TFORMIKForm* form, int kind, const QString& label = QString())
{
    for (const auto& entry : form->Items) {
        if (entry->Item.Kind == kind && (label.isEmpty() || entry->Item.Label == label))
            return entry.get();
    }
    return nullptr;
}

using kvltest::Messages;
using kvltest::Box;
using kvltest::ButtonOf;
using kvltest::FormY;

// Where a control stands in the scroll box's visible area.
QRect InViewport(TFORMIKForm* form, const QWidget* w)
{
    // Maps the control's origin into the viewport and keeps its size, so the result can be tested
    // with the viewport's own rect() for "fully on screen".
    return QRect(w->mapTo(form->ScrollBox->viewport(), QPoint(0, 0)), w->size());
}

// The right end of a label's text: a heading's control runs on to the
// form's width.
int TextRight(const QLabel* label)
{
    // Measures with the label's own font metrics, so the result follows the font slot the label
    // was given and not the label's width.
    return label->x() + label->fontMetrics().horizontalAdvance(label->text());
}

}  // namespace

// Each private slot is one QtTest case, run in declaration order with init() before it; a slot
// ending in _data only feeds rows to the slot of the same name. The shell window and the scripted
// dialog record come from ShellFixture.
class FormWindowTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // Opens a form as the shell does: a new window, the reading, and on
    // success the window among the main window's children.
    TFORMIKForm* Open(const QString& fileName)
    {
        // The form is built against the shell window but joins it only after a good reading; on
        // failure it is deleted, so readingErrors can expect no child at all.
        auto* form = new TFORMIKForm(*window);
        if (!form->ReadDeck(fileName)) {
            delete form;
            return nullptr;
        }
        window->AddChild(form);
        return form;
    }

    // Opens a file through the shell's File > Open routing.
    TFORMIKForm* OpenInShell(const QString& fileName)
    {
        // QList::value(0) gives null on an empty list, so a failed open through the shell returns
        // null rather than failing on an index.
        window->ReadaFile(fileName);
        return kvltest::ChildrenOf<TFORMIKForm>(*window).value(0);
    }

    // Opens a form through the shell, for editing (tabs) or not.
    TFORMIKForm* OpenShellLines(const QByteArray& bytes, bool editing = false)
    {
        // Always writes A.KVD, so each call overwrites the last deck; the result is null when the
        // active child is not an input form.
        WriteFile(W("A.KVD"), bytes);
        window->ReadaFile(W("A.KVD"), editing);
        return qobject_cast<TFORMIKForm*>(window->ActiveChild());
    }

    // The default name T.KVD is what closeQuestion expects in its save question and backup file.
    TFORMIKForm* OpenLines(const QByteArray& bytes, const QString& name = "T.KVD")
    {
        WriteFile(W(name), bytes);
        return Open(W(name));
    }

    void CopyExampleSet()
    {
        // Copies the demo form together with the pictures and list file it is read with, so the
        // demo opens without a missing-file message.
        for (const char* name : {"FORMDEMO.KVD", "FORMDEMO.BMP", "FORMLINK.BMP", "MATERIAL.LIS"})
            CopyExample(QString::fromLatin1(name));
    }

    // A program for the application links: it appends its arguments to
    // out.txt in the working directory of the test.
    QString MakeLinkProgram()
    {
        // Each run appends one line to out.txt holding its arguments joined by spaces, so the
        // tests can tell which link ran and with what. The out.txt path is single-quoted inside
        // the script.
        const QString path = W("link.sh");
        WriteFile(path, "#!/bin/sh\necho \"$@\" >> '" + W("out.txt").toLocal8Bit() + "'\n");
        // setPermissions replaces the whole permission set; owner execute is what lets the shell
        // start the script.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    // The dialog script is installed once for the whole case and released after the last test.
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        // Unit system 1 makes forms read in their first units (C, m);
        // exampleFormReadInSecondaryUnits switches to 2 before opening.
        OptionSettings.UnitSystem = 1;
        // Emptying every link setting gives the case where a link's argument is itself the
        // command, which applicationLinks starts from.
        DirectorySettings.LinkApps.fill(QString());
        // The input-form personality: its run menu holds the unit-system
        // commands.
        QVERIFY(OpenWindow(true, QSize(1000, 700)));
        // Cleared after the window opens, so messages or beeps from opening it never count against
        // a test.
        script.clear();
    }

    void exampleFormShowsEveryKind();
    void boxesStandRightOfTheirLabels_data();
    void boxesStandRightOfTheirLabels();
    void windowIsWideEnoughForItsContent();
    void valueBoxHoldsItsLongestTextFromItsStart();
    void controlsDoNotOverlap();
    void unreadFormOpensAUsableSourceView();
    void groupsPrintFromTheirRows();
    void longFormPrintsItsRowsFarDown();
    void exampleFormReadInSecondaryUnits();
    void singleTextItemStartsAtTheTop();
    void rowsFollowTheItemAbove();
    void valueItemInBothUnitSystems();
    void listWithoutDisplayColumnTakesNoRow();
    void listFileWithoutTheValueSelectsFirstEntry();
    void secondReadingKeepsSlotsAndTabs();
    void valueColumnLinesUp();
    void emptyGroupTakesNoRoom();
    void checkBoxFollowsHiddenMark_data();
    void checkBoxFollowsHiddenMark();
    void invertedCheckBoxMovesRowsBelow();
    void manyGroupsKeepRowsInPlaceOnEveryPage();
    void formBesideAMaximizedWindowOpensNormal();
    void radioGroupFollowsMarkedButton();
    void hiddenButtonGroupComesBackHidden();
    void showGroupMovesOnlyOnChangeAndTakesCommands();
    void undefinedGroupIsReported();
    void readingErrors_data();
    void readingErrors();
    void valueCheckOnLeavingBox_data();
    void valueCheckOnLeavingBox();
    void leavingBadValueKeepsFocus();
    void fileBoxOpensDialog_data();
    void fileBoxOpensDialog();
    void applicationLinks();
    void linkPictureStartsItsArgument();
    void linkButtonPictures();
    void wheelScrollsHalfTheDistance();
    void closeQuestion();
    void activationDropsSelectionsAtOnce();
    void encodedFormsByExtensionOnly();
};

// Another window is opened first, so the form must still come to the front, sit at the origin and
// leave the Find command disabled.
void FormWindowTest::exampleFormShowsEveryKind()
{
    CopyExampleSet();
    WriteFile(W("OTHER.TXT"), "another window\r\n");
    window->ReadaFile(W("OTHER.TXT"));
    // Dropped here so that only what the form's reading records is compared below.
    script.clear();
    TFORMIKForm* form = OpenInShell(W("FORMDEMO.KVD"));
    QVERIFY(form);
    QVERIFY(!form->IsModified());
    QCOMPARE(Messages(script), QStringList());
    QVERIFY(!form->ReadFailed);
    QCOMPARE(window->ActiveChild(), form);
    QCOMPARE(form->Tag, int(FormWindow));
    QCOMPARE(form->windowTitle(), W("FORMDEMO.KVD"));
    QVERIFY(!window->Find1->isEnabled());
    QCOMPARE(form->pos(), QPoint(0, 0));
    QVERIFY(window->StatusWindow()->isHidden());
    // The status window is repainted at least twice during the reading and is hidden again once
    // the form is shown.
    QVERIFY(window->StatusWindow()->Repaints >= 2);

    QList<int> kinds;
    for (const auto& entry : form->Items)
        kinds.append(entry->Item.Kind);
    // The whole list of kinds in Items order, so any entry added, dropped or moved by the reader
    // fails here.
    QCOMPARE(kinds, (QList<int>{0, 4, 4, 0, 0, 1, 2, 2, 7, 5, 1, 5, 1, 6, 5, 1, 1, 5, 0, 0, 3, 8}));

    TFormEntry* title = Find(form, fkText, "Run title");
    QVERIFY(title && title->ValueBox);
    QCOMPARE(title->ValueBox->text(), QString("Two days of cooling"));
    QCOMPARE(title->ValueBox->Item->Kind, uint8_t(fkText));
    TFormEntry* start = Find(form, fkValue, "Start temperature");
    QCOMPARE(start->ValueBox->text(), QString("60.0"));
    QCOMPARE(start->UnitsCtl->text(), QString("C"));
    // The help number is read from the item behind the box, not from the entry.
    QCOMPARE(HelpNumberOf(*start->ValueBox->Item), 2);
    QVERIFY(start->LinkButton);
    QCOMPARE(start->LinkButton->Link->LinkNumber, 0);
    QCOMPARE(start->LinkButton->Link->Argument, QString("FORMDEMO.TXT"));
    QCOMPARE(start->LinkButton->toolTip(), QString("FORMDEMO.TXT"));
    TFormEntry* material = Find(form, fkList, "Store material");
    QCOMPARE(material->ListCombo->count(), 3);
    QCOMPARE(material->ListCombo->currentText(), QString("Water"));
    QCOMPARE(material->ListCombo->Item->CurrentValue, QString("Water"));
    TFormEntry* density = Find(form, fkList, "Density");
    // This list item gets a combo that stays hidden and a label left out of the layout, so it
    // takes no row.
    QVERIFY(density->ListCombo->isHidden());
    QVERIFY(!density->LabelCtl->InLayout);
    TFormEntry* listing = Find(form, fkFile, "Listing file");
    QCOMPARE(listing->FileBox->text(), QString("FORMDEMO.LST"));
    QCOMPARE(listing->FileBox->Item->UnitNumber, 6);
    QCOMPARE(form->Items[2]->PictureCtl->pixmap().size(), QSize(120, 40));
    TFormEntry* linkPicture = Find(form, fkLinkPicture);
    QCOMPARE(linkPicture->PictureCtl->Tag, 1);
    QCOMPARE(linkPicture->PictureCtl->Item->Argument, QString("FORMDEMO.TXT"));

    // The file's marks: the small store chosen, heat loss on.
    QVERIFY(!Box(form, "SMALL")->isHidden());
    QVERIFY(Box(form, "LARGE")->isHidden());
    QVERIFY(!Box(form, "LOSS")->isHidden());
    QVERIFY(Box(form, "NOLOSS")->isHidden());
    // The radio button and check box states follow the group marks read from the file, and setting
    // them on reading leaves the form unmodified.
    QVERIFY(ButtonOf<TGRadioButton>(form, "Small (1 m3)")->isChecked());
    auto* loss = ButtonOf<TGCheckBox>(form, "Heat loss to the air");
    QVERIFY(loss->isChecked());
    QVERIFY(!form->IsModified());

    // Both unit systems through the shell's commands.
    TFormEntry* volume = Find(form, fkValue, "Volume");
    QCOMPARE(volume->ValueBox->text(), QString("1.00"));
    // 60 C converts to 60 × 9/5 + 32 = 140 F, and 1 m3 to about 35.3147 ft3, shown with the two
    // decimals of 1.00.
    window->EngUnitsClick();
    QCOMPARE(start->ValueBox->text(), QString("140.0"));
    QCOMPARE(start->UnitsCtl->text(), QString("F"));
    QCOMPARE(volume->ValueBox->text(), QString("35.31"));
    QCOMPARE(volume->UnitsCtl->text(), QString("ft3"));
    // Switching back restores the first texts, 60.0 and m3.
    window->SIUnitsClick();
    QCOMPARE(start->ValueBox->text(), QString("60.0"));
    QCOMPARE(volume->UnitsCtl->text(), QString("m3"));

    // Turning heat loss off swaps the two groups; the rows below follow.
    Tmygroupbox* lossBox = Box(form, "LOSS");
    Tmygroupbox* noLossBox = Box(form, "NOLOSS");
    QLabel* files = Find(form, fkText, "Files")->LabelCtl;
    const int filesTop = FormY(files);
    // Clicked 8 pixels in from the left at half height, where the indicator stands, so the click
    // toggles the box.
    QTest::mouseClick(loss, Qt::LeftButton, {}, QPoint(8, loss->height() / 2));
    QVERIFY(!loss->isChecked());
    QVERIFY(lossBox->isHidden());
    QVERIFY(!noLossBox->isHidden());
    // The Files heading moves by the new group's height less the old one's; for heights 120 and 40
    // it rises by 80.
    QCOMPARE(FormY(files), filesTop - lossBox->height() + noLossBox->height());
    // A choice change sets ChoiceChanged and also counts as a change of the form.
    QVERIFY(form->Document.ChoiceChanged);
    QVERIFY(form->IsModified());

    // Choosing the other radio button swaps its group in, as the check box did.
    QTest::mouseClick(ButtonOf<TGRadioButton>(form, "Large (10 m3)"), Qt::LeftButton, {},
                      QPoint(8, 8));
    QVERIFY(Box(form, "LARGE") && !Box(form, "LARGE")->isHidden());
    QVERIFY(Box(form, "SMALL")->isHidden());
}

void FormWindowTest::exampleFormReadInSecondaryUnits()
{
    CopyExampleSet();
    // Set before reading, so the texts are converted as the form opens: 60 C shows as 140.0 F and
    // 20 C as 68.0 F.
    OptionSettings.UnitSystem = 2;
    TFORMIKForm* form = OpenInShell(W("FORMDEMO.KVD"));
    QVERIFY(form);
    TFormEntry* start = Find(form, fkValue, "Start temperature");
    QCOMPARE(start->ValueBox->text(), QString("140.0"));
    QCOMPARE(start->UnitsCtl->text(), QString("F"));
    QCOMPARE(Find(form, fkValue, "Loss coefficient")->ValueBox->text(), QString("28.4"));
    QCOMPARE(Find(form, fkValue, "Air temperature")->ValueBox->text(), QString("68.0"));
    // Back in the first units the loss coefficient returns to 15.0, the value the file holds.
    window->SIUnitsClick();
    QCOMPARE(start->ValueBox->text(), QString("60.0"));
    QCOMPARE(Find(form, fkValue, "Loss coefficient")->ValueBox->text(), QString("15.0"));
}

void FormWindowTest::singleTextItemStartsAtTheTop()
{
    TFORMIKForm* form = OpenLines(Lines({"*|<TAB0>16", "*|*Only a heading"}));
    QVERIFY(form);
    QCOMPARE(int(form->Items.size()), 1);
    QLabel* label = form->Items[0]->LabelCtl;
    QCOMPARE(FormY(label), 10);
    // A heading's left edge is two digit widths plus the tab value; with DigitWidth 8 and <TAB0>16
    // that is 32.
    QCOMPARE(label->x(), 2 * form->DigitWidth + 16);
    QCOMPARE(label->text(), QString("Only a heading"));
}

void FormWindowTest::rowsFollowTheItemAbove()
{
    TFORMIKForm* form = OpenLines(Lines({"*|*Title", "X = 1", "*|X|m|ft|0|1|0|10|0",
                                         "*|<PICTURE>\"A picture\" LEFT", "Y = 2",
                                         "*|Y|m|ft|0|1|0|10|0", "*|[G|Group", "Z = 3",
                                         "*|Z|m|ft|0|1|0|10|0", "W = 4", "*|W|m|ft|0|1|0|10|0",
                                         "*|]", "*|*After"}));
    QVERIFY(form);
    // The expected spacings come from the default font slots, so they hold whatever fonts the
    // platform supplies.
    const TFormSlots defaults = DefaultFormSlots();
    const int h1 = TFORMIKForm::GetHeight(TFORMIKForm::SlotFont(defaults, 1));
    const int h2 = TFORMIKForm::GetHeight(TFORMIKForm::SlotFont(defaults, 2));
    const int lh = form->LineHeight;
    const auto top = [form](int index) { return FormY(form->Items[size_t(index)]->LabelCtl); };

    QCOMPARE(top(0), 10);
    // A row below a text item starts 5/4 of slot 1's height lower; with h1 = 16 that is 20 pixels
    // below.
    QCOMPARE(top(1), 10 + h1 * 5 / 4);                    // value below a text item
    TmyImage* picture = form->Items[2]->PictureCtl;
    // A picture below a value item starts one and a half line heights lower; with lh = 20 that is
    // 30.
    QCOMPARE(FormY(picture), top(1) + lh + lh / 2);         // picture below a value item
    QCOMPARE(picture->x(), 5);
    // The picture's own item row is placed one line height above the picture's bottom, so the next
    // row measures from there.
    QCOMPARE(top(2), FormY(picture) + picture->height() - lh);
    QCOMPARE(top(3), top(2) + h2 * 5 / 4);                // value below a picture's marker
    Tmygroupbox* box = form->Items[4]->GroupBox;
    QCOMPARE(FormY(box), top(3) + lh + lh / 2);           // group below a value item
    QCOMPARE(box->x(), 2 * form->DigitWidth);
    // Rows inside the group, in its box, each at the box's bottom as it grew.
    QVERIFY(box->isAncestorOf(form->Items[5]->LabelCtl));
    // The expected tops show rows inside a group counted from the box's top: the first at 24, each
    // next one (h2 + 2) × 5/4 lower. With h2 = 14 that gives 24 and 44.
    QCOMPARE(top(5), 24);
    QCOMPARE(top(6), 24 + (h2 + 2) * 5 / 4);
    // The box ends 5 pixels below its last row; with h2 = 14 that is 24 + 40 + 5 = 69.
    QCOMPARE(box->height(), 24 + 2 * ((h2 + 2) * 5 / 4) + 5);
    // A text item below the group follows its last row.
    QCOMPARE(top(7), top(6) + h2 * 5 / 4 + FormY(box) + lh / 2);
}

void FormWindowTest::valueItemInBothUnitSystems()
{
    TFORMIKForm* form = OpenLines(
        Lines({"CONSTANTS 1", "HEIGHT = 2.5", "*|Height|m|ft|0|3.2808|0|100.0|7"}));
    QVERIFY(form);
    TFormEntry* height = Find(form, fkValue, "Height");
    QCOMPARE(height->ValueBox->text(), QString("2.5"));
    QCOMPARE(height->UnitsCtl->text(), QString("m"));
    QCOMPARE(HelpNumberOf(*height->ValueBox->Item), 7);
    QCOMPARE(height->ValueBox->Tag, ValueBoxTag);
    // Without the Source view a right click on a label shows nothing.
    QTest::mouseClick(height->LabelCtl, Qt::RightButton);
    QCOMPARE(form->Tag, int(FormWindow));
    QCOMPARE(script.records().size(), 0);
    window->EngUnitsClick();
    QCOMPARE(height->ValueBox->text(), QString("8.2"));
    QCOMPARE(height->UnitsCtl->text(), QString("ft"));
    // Converting does not count as a change of the form.
    QVERIFY(!form->IsModified());
}

void FormWindowTest::listWithoutDisplayColumnTakesNoRow()
{
    // The first line of the list file is its count; each following line is a name and its values,
    // split by commas.
    WriteFile(W("L.LIS"), Lines({"2", "Water, 4186, 1000", "Steel, 490, 7850"}));
    TFORMIKForm* with = OpenLines(Lines({"X = 1", "*|X|m|ft|0|1|0|10|0", "CP = 4186",
                                         "*|<Material|L.LIS|1|2|0", "RHO = 1000",
                                         "*|<Density|L.LIS|0|3|0", "Z = 1",
                                         "*|Z|m|ft|0|1|0|10|0"}),
                                  "WITH.KVD");
    QVERIFY(with);
    // Z's top in a form with the hidden Density item is compared with a form without it, which
    // shows the hidden item adds no height.
    const int zWith = FormY(Find(with, fkValue, "Z")->LabelCtl);
    TFormEntry* density = Find(with, fkList, "Density");
    QVERIFY(density->ListCombo->isHidden());
    QCOMPARE(density->LabelCtl->text(), QString());
    TFORMIKForm* without = OpenLines(Lines({"X = 1", "*|X|m|ft|0|1|0|10|0", "CP = 4186",
                                            "*|<Material|L.LIS|1|2|0", "Z = 1",
                                            "*|Z|m|ft|0|1|0|10|0"}),
                                     "WITHOUT.KVD");
    QVERIFY(without);
    QCOMPARE(zWith, FormY(Find(without, fkValue, "Z")->LabelCtl));
}

void FormWindowTest::listFileWithoutTheValueSelectsFirstEntry()
{
    WriteFile(W("L.LIS"), Lines({"2", "Water, 4186", "Steel, 490"}));
    // 999 matches no row of the list, so the combo falls back to its first entry while the item
    // keeps "not found" as its value.
    TFORMIKForm* form = OpenLines(Lines({"CP = 999", "*|<Material|L.LIS|1|2|0"}));
    QVERIFY(form);
    TFileInput* combo = Find(form, fkList, "Material")->ListCombo;
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->currentText(), QString("Water"));
    QCOMPARE(combo->Item->CurrentValue, QString("not found"));
    QCOMPARE(combo->Tag, ChoiceBoxTag);
}

void FormWindowTest::secondReadingKeepsSlotsAndTabs()
{
    WriteFile(W("FIRST.KVD"),
              Lines({"*|<FONT2> \"Courier New\" 9 BLUE", "*|<TAB2>300", "*|*First"}));
    WriteFile(W("SECOND.KVD"), Lines({"X = 1", "*|X|m|ft|0|1|0|10|0"}));
    auto* form = new TFORMIKForm(*window);
    QVERIFY(form->ReadDeck(W("FIRST.KVD")));
    window->AddChild(form);
    // The second reading replaces the items (one remains) but not the slots: X's label keeps
    // Courier 9 blue and its box stands at the tab, 300.
    QVERIFY(form->ReadDeck(W("SECOND.KVD")));
    QCOMPARE(int(form->Items.size()), 1);
    TFormEntry* x = form->Items[0].get();
    QCOMPARE(x->LabelCtl->font().pointSize(), 9);
    QCOMPARE(x->LabelCtl->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(x->ValueBox->x(), 300);
    QCOMPARE(form->windowTitle(), W("SECOND.KVD"));
}

void FormWindowTest::valueColumnLinesUp()
{
    TFORMIKForm* form = OpenLines(Lines({"*|[G|A group", "*|*Inside", "*|]", "A = 1",
                                         "*|A short one|m|ft|0|1|0|10|0", "B = 2",
                                         "*|A much longer label|kg/m3|lb/ft3|0|1|0|10|0"}));
    QVERIFY(form);
    QVERIFY(form->ContentWidth > 100);
    TFormEntry* a = Find(form, fkValue, "A short one");
    TFormEntry* b = Find(form, fkValue, "A much longer label");
    const int widest = std::max(a->UnitsWidth, b->UnitsWidth);
    // The units column stands two digit widths plus the widest units text left of the content's
    // right edge; boxes end one digit width before it. With ContentWidth 400, DigitWidth 8 and
    // widest 40: units at 344, boxes ending at 336.
    const int unitsLeft = form->ContentWidth - 2 * form->DigitWidth - widest;
    QCOMPARE(a->UnitsCtl->x(), unitsLeft);
    QCOMPARE(b->UnitsCtl->x(), unitsLeft);
    QCOMPARE(a->ValueBox->x() + a->ValueBox->width(), unitsLeft - form->DigitWidth);
    QCOMPARE(b->ValueBox->x() + b->ValueBox->width(), unitsLeft - form->DigitWidth);
}

void FormWindowTest::emptyGroupTakesNoRoom()
{
    // A group with no rows is hidden with height and FullHeight both 0, so it adds nothing to the
    // rows below.
    TFORMIKForm* form = OpenLines(Lines({"*|*Before", "*|[E|Empty", "*|]", "*|*After"}));
    QVERIFY(form);
    Tmygroupbox* box = Box(form, "E");
    QVERIFY(box->isHidden());
    QCOMPARE(box->height(), 0);
    QCOMPARE(box->FullHeight, 0);
}

void FormWindowTest::checkBoxFollowsHiddenMark_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("checked");
    // The mark is put in front of every line of the group, which makes the whole group hidden in
    // the file.
    QTest::newRow("group hidden in the file") << QByteArray("*|#") << false;
    QTest::newRow("group visible in the file") << QByteArray() << true;
}

void FormWindowTest::checkBoxFollowsHiddenMark()
{
    QFETCH(QByteArray, mark);
    QFETCH(bool, checked);
    QByteArray bytes = Lines({"*|{Opts|Options", "*|Details|DETAILS", "*|}"});
    // Only the group's lines get the mark; the check box block above is always read plain.
    for (const char* line : {"*|[DETAILS|Details", "X = 1", "*|X|m|ft|0|1|0|10|0", "*|]"})
        bytes += mark + line + "\r\n";
    TFORMIKForm* form = OpenLines(bytes);
    QVERIFY(form);
    QCOMPARE(ButtonOf<TGCheckBox>(form, "Details")->isChecked(), checked);
    QCOMPARE(Box(form, "DETAILS")->isHidden(), !checked);
    QVERIFY(!form->IsModified());
}

// A form of many groups: a check box near the top hides and shows its group,
// and every row below it moves by the group's height and back, however far
// down the form it stands. No control of the form has more than a few
// hundred siblings (it would then be compared with all of them whenever it
// is drawn), and none is cut off by a layer that holds it.
void FormWindowTest::manyGroupsKeepRowsInPlaceOnEveryPage()
{
    QByteArray bytes;
    // Each round adds a check box block, the group it shows, and one value row below the group, 80
    // times over.
    for (int g = 0; g < 80; ++g) {
        const QByteArray n = QByteArray::number(g);
        bytes += "*|{C" + n + "|Options " + n + "\r\n*|Show " + n + "|G" + n + "\r\n*|}\r\n";
        bytes += "*|[G" + n + "|Group " + n + "\r\nA" + n + " = 1\r\n*|Inside " + n
                 + "|m|ft|0|1|0|10|0\r\n*|]\r\n";
        bytes += "B" + n + " = 2\r\n*|Below " + n + "|kg|lb|0|1|0|10|0\r\n";
    }
    TFORMIKForm* form = OpenLines(bytes);
    QVERIFY(form);
    // Climbs the parents while they are named RowBand or FormPage and checks the control's origin
    // lies inside each; the first holder with another name ends the climb as a pass. Only the
    // origin is tested, not the whole rect.
    const auto inside = [](const QWidget* w) {
        for (const QWidget* holder = w->parentWidget(); holder; holder = holder->parentWidget()) {
            const QString name = holder->objectName();
            if (name != QLatin1String("RowBand") && name != QLatin1String("FormPage"))
                return true;
            if (!QRect(QPoint(0, 0), holder->size()).contains(w->mapTo(holder, QPoint(0, 0))))
                return false;
        }
        return true;
    };
    QList<TInput*> boxes;
    for (int g = 0; g < 80; ++g)
        boxes.append(Find(form, fkValue, QString("Below %1").arg(g))->ValueBox);
    const auto tops = [&boxes] {
        QList<int> list;
        for (const TInput* box : boxes)
            list.append(box->mapTo(box->window(), QPoint(0, 0)).y());
        return list;
    };
    QList<QWidget*> all = form->ScrollContent->findChildren<QWidget*>();
    all.append(form->ScrollContent);
    for (QWidget* w : all) {
        // The object name in the failure message tells which layer holds too many children.
        QVERIFY2(w->children().size() <= 256, qPrintable(w->objectName()));
        if (qobject_cast<TInput*>(w))
            QVERIFY(inside(w));
    }

    const QList<int> before = tops();
    auto* show = ButtonOf<TGCheckBox>(form, "Show 1");
    Tmygroupbox* group = Box(form, "G1");
    // The group's state before the click is read, not assumed, so the shift sign follows it: a
    // shown group hides and rows rise by its height.
    const bool shown = !group->isHidden();
    QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(8, show->height() / 2));
    QCOMPARE(group->isHidden(), shown);
    const int shift = shown ? -group->height() : group->height();
    const QList<int> after = tops();
    for (int g = 0; g < 80; ++g) {
        // Row "Below 0" stands above group 1 and must stay put; every later row shifts by the same
        // amount.
        QCOMPARE(after[g], before[g] + (g >= 1 ? shift : 0));
        QVERIFY(inside(boxes[g]));
    }
    QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(8, show->height() / 2));
    // A second click must bring back every top exactly, so nothing is lost in the two moves.
    QCOMPARE(tops(), before);
}

// A form opened while another window of the shell is maximized takes the
// normal state, with its own size, and comes to the front.
void FormWindowTest::formBesideAMaximizedWindowOpensNormal()
{
    TFORMIKForm* first = OpenLines(Lines({"X = 1", "*|X|m|ft|0|1|0|10|0"}), "ONE.KVD");
    QVERIFY(first);
    // The first form is maximized so that the second one opens while a sibling is maximized.
    first->showMaximized();
    QVERIFY(first->windowState() & Qt::WindowMaximized);
    WriteFile(W("TWO.KVD"), Lines({"Y = 2", "*|Y|m|ft|0|1|0|10|0"}));
    QVERIFY(window->ReadaFile(W("TWO.KVD")));
    auto* second = qobject_cast<TFORMIKForm*>(window->ActiveChild());
    QVERIFY(second && second != first);
    QVERIFY(!(second->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
    QVERIFY(second->isVisible());
    QCOMPARE(window->ActiveChild(), second);
    // A narrower width than the area shows the form kept its own size instead of filling the area.
    QVERIFY(second->width() < window->MdiArea()->viewport()->width());
}

void FormWindowTest::invertedCheckBoxMovesRowsBelow()
{
    TFORMIKForm* form = OpenLines(Lines({"*|{Opts|Options", "*|Simple|_ADVANCED", "*|}",
                                         "*|[ADVANCED|Advanced", "X = 1",
                                         "*|X|m|ft|0|1|0|10|0", "*|]", "*|*Below"}));
    QVERIFY(form);
    auto* simple = ButtonOf<TGCheckBox>(form, "Simple");
    Tmygroupbox* advanced = Box(form, "ADVANCED");
    // The leading underscore makes this check box unchecked while its group is shown; checking it
    // hides the group.
    QVERIFY(!simple->isChecked());
    QVERIFY(!advanced->isHidden());
    QLabel* below = Find(form, fkText, "Below")->LabelCtl;
    const int belowTop = FormY(below);
    const int range = form->ScrollContent->height();
    QTest::mouseClick(simple, Qt::LeftButton, {}, QPoint(8, simple->height() / 2));
    QVERIFY(simple->isChecked());
    QVERIFY(advanced->isHidden());
    QCOMPARE(FormY(below), belowTop - advanced->height());
    // The scrollable height shrinks by the same height as the rows below move.
    QCOMPARE(form->ScrollContent->height(), range - advanced->height());
}

void FormWindowTest::radioGroupFollowsMarkedButton()
{
    struct Case {
        const char* name;
        const char* metric;
        const char* imperial;
        const char* metMark;
        const char* impMark;
        bool metricChosen;
    };
    const Case cases[] = {
        {"metric marked", "*|Metric|MET|_IMP//checked", "*|Imperial|IMP|_MET", "", "*|#", true},
        {"imperial marked", "*|Metric|MET|_IMP", "*|Imperial|IMP|_MET//checked", "*|#", "",
         false},
    };
    for (const Case& c : cases) {
        QByteArray bytes = Lines({"*|(Units|Units"}) + c.metric + "\r\n" + c.imperial
                           + "\r\n*|)\r\n";
        for (const char* line : {"*|[MET|Metric", "X = 1", "*|X|m|ft|0|1|0|10|0", "*|]"})
            bytes += QByteArray(c.metMark) + line + "\r\n";
        for (const char* line : {"*|[IMP|Imperial", "Y = 1", "*|Y|m|ft|0|1|0|10|0", "*|]"})
            bytes += QByteArray(c.impMark) + line + "\r\n";
        // Spaces in the case name become underscores, giving each case its own deck file.
        TFORMIKForm* form = OpenLines(bytes, QString::fromLatin1(c.name).replace(' ', '_')
                                                 + ".KVD");
        QVERIFY2(form, c.name);
        auto* metric = ButtonOf<TGRadioButton>(form, "Metric");
        auto* imperial = ButtonOf<TGRadioButton>(form, "Imperial");
        QVERIFY2(metric->isChecked() == c.metricChosen, c.name);
        QVERIFY2(imperial->isChecked() == !c.metricChosen, c.name);
        QVERIFY2(Box(form, "MET")->isHidden() == !c.metricChosen, c.name);
        QVERIFY2(Box(form, "IMP")->isHidden() == c.metricChosen, c.name);
        // The cast gives both branches of the conditional one common type.
        QAbstractButton* other = c.metricChosen ? static_cast<QAbstractButton*>(imperial)
                                                : metric;
        // Clicking the button that is not chosen swaps which group is hidden and counts as a
        // change of the form.
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(8, other->height() / 2));
        QVERIFY2(Box(form, "MET")->isHidden() == c.metricChosen, c.name);
        QVERIFY2(Box(form, "IMP")->isHidden() == !c.metricChosen, c.name);
        QVERIFY2(form->IsModified(), c.name);
    }
}

void FormWindowTest::hiddenButtonGroupComesBackHidden()
{
    // The radio group and its button sit on hidden lines inside group MORE; Fast is marked
    // checked, so group FAST is shown while its buttons are hidden.
    TFORMIKForm* form = OpenLines(Lines({"*|{SHOW|Show", "*|More|MORE", "*|}",
                                         "*|#*|(MORE|More options", "*|#*|Fast|FAST//checked",
                                         "*|#*|)", "*|[FAST|Fast", "*|*Inside", "*|]"}));
    QVERIFY(form);
    auto* more = ButtonOf<TGCheckBox>(form, "More");
    QVERIFY(!more->isChecked());
    QVERIFY(Box(form, "MORE")->isHidden());
    QVERIFY(ButtonOf<TGRadioButton>(form, "Fast")->isChecked());
    QVERIFY(!Box(form, "FAST")->isHidden());
    // Showing MORE brings its hidden radio group back into view.
    QTest::mouseClick(more, Qt::LeftButton, {}, QPoint(8, more->height() / 2));
    QVERIFY(!Box(form, "MORE")->isHidden());
}

void FormWindowTest::showGroupMovesOnlyOnChangeAndTakesCommands()
{
    TFORMIKForm* form = OpenLines(Lines({"*|[G|Group", "*|<BEFORE> RUN.BAT", "*|<AFTER> A.BA",
                                         "X = 1", "*|X|m|ft|0|1|0|10|0", "*|]", "*|*Below"}));
    QVERIFY(form);
    QCOMPARE(form->Document.BeforeCommand, QString("RUN.BAT"));
    QCOMPARE(form->Document.AfterCommand, QString("A.BA"));
    Tmygroupbox* box = Box(form, "G");
    QLabel* below = Find(form, fkText, "Below")->LabelCtl;
    const int top = FormY(below);

    // The lower-case name finds group G; the group is shown already, so nothing moves.
    form->ShowGroup("g", true);   // visible already: nothing moves
    QCOMPARE(FormY(below), top);
    form->ShowGroup("G", false);
    QVERIFY(box->isHidden());
    QCOMPARE(FormY(below), top - box->height());
    QCOMPARE(form->Document.BeforeCommand, QString());
    QCOMPARE(form->Document.AfterCommand, QString("A.BA"));   // 4 characters: never the group's

    form->Document.BeforeCommand = "OTHER.BAT";
    // Hiding an already hidden group moves no row but still clears the before-command.
    form->ShowGroup("G", false);  // hidden already: nothing moves, commands still cleared
    QCOMPARE(FormY(below), top - box->height());
    QCOMPARE(form->Document.BeforeCommand, QString());

    form->ShowGroup("G", true);
    QCOMPARE(FormY(below), top);
    // Showing the group restores the before-command it set when read.
    QCOMPARE(form->Document.BeforeCommand, QString("RUN.BAT"));
    // An unknown group name changes nothing.
    form->ShowGroup("NONE", false);
    QCOMPARE(FormY(below), top);
}

void FormWindowTest::undefinedGroupIsReported()
{
    TFORMIKForm* form = OpenLines(Lines({"*|{O|Options", "*|Box|NOPE", "*|}", "*|*Text"}));
    QVERIFY(form);
    // The form still opens, but with ReadFailed set after one message and one beep.
    QCOMPARE(Messages(script), QStringList{"Group NOPE is not defined."});
    QCOMPARE(script.beeps(), 1);
    QVERIFY(form->ReadFailed);
}

void FormWindowTest::readingErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("beeps");
    // No bytes means no file is written, so the open fails; %1 is filled with the path.
    QTest::newRow("file missing") << QByteArray() << "Cannot open file %1." << 1;
    QTest::newRow("group in a group")
        << Lines({"*|[A|a", "*|[B|b", "*|]"}) << "Line 2.  Groups cannot be nested." << 1;
    QTest::newRow("close without group")
        << Lines({"*|*Text", "*|]"})
        << "Line 2.  Group close command encountered with no open group." << 1;
    // The only error here reported without a beep.
    QTest::newRow("group left open")
        << Lines({"*|[A|a", "X = 1", "*|X|m|ft|0|1|0|10|0"})
        << "This file is missing a group close command." << 0;
    QTest::newRow("list item taken for a tab setting")
        << Lines({"A = 1", "*|<Tabulated|L.LIS|1|1|0"})
        << "***Input Error***   *|<Tabulated|L.LIS|1|1|0" << 1;
    QTest::newRow("unknown colour")
        << Lines({"*|<COLOR1> PINK", "*|*Text"}) << "***Unrecognized color***   *|<COLOR1> PINK"
        << 1;
    QTest::newRow("picture file missing")
        << Lines({"*|<PICTURE>NOPE.BMP"}) << "Figure file NOPE.BMP was not found" << 1;
    QTest::newRow("picture text without its quote")
        << Lines({"*|<PICTURE>\"Open text"}) << "Missing quote character in Open text" << 1;
    QTest::newRow("list file missing")
        << Lines({"M = 1", "*|<Material|NOPE.LIS|1|2|0"}) << "NOPE.LIS was not found" << 1;
    QTest::newRow("number that cannot be read")
        << Lines({"X = 1", "*|X|m|ft|0|1|0|abc|1"})
        << "****Input Error****\rX = 1\r*|X|m|ft|0|1|0|abc|1" << 1;
}

void FormWindowTest::readingErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, beeps);
    // Only the missing-file row leaves BAD.KVD unwritten.
    if (!bytes.isEmpty())
        WriteFile(W("BAD.KVD"), bytes);
    TFORMIKForm* form = Open(W("BAD.KVD"));
    QVERIFY(!form);
    QVERIFY(window->Children().isEmpty());
    QCOMPARE(Messages(script), QStringList{message.arg(W("BAD.KVD"))});
    QCOMPARE(script.beeps(), beeps);
    // The status window shown during reading must be hidden again after a failure.
    QVERIFY(window->StatusWindow()->isHidden());

    // Through the shell: the window it made for the form is gone again.
    script.clear();
    // Opening through the shell must report the same message and leave no window behind either.
    QVERIFY(!OpenInShell(W("BAD.KVD")));
    QVERIFY(window->Children().isEmpty());
    QCOMPARE(Messages(script), QStringList{message.arg(W("BAD.KVD"))});
}

void FormWindowTest::valueCheckOnLeavingBox_data()
{
    QTest::addColumn<QString>("maxField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The bounds are 0 and the max field; 1e3 = 1000 is above 100.
    QTest::newRow("above the bounds") << "100" << "1e3" << "This parameter must be >= 0 and <= 100";
    // The bounds are printed in the format of the max field's text, so 100.00 also shows 0 as
    // 0.00.
    QTest::newRow("bounds in the box's format")
        << "100.00" << "-1" << "This parameter must be >= 0.00 and <= 100.00";
    // A trailing point and a value equal to a bound are both accepted without any message.
    QTest::newRow("point at the end") << "100" << "12." << "";
    QTest::newRow("equal to a bound") << "100" << "100" << "";
    QTest::newRow("empty") << "100" << "" << "The input field is empty";
    QTest::newRow("not a number") << "100" << "12a" << "Illegal character in input";
}

void FormWindowTest::valueCheckOnLeavingBox()
{
    QFETCH(QString, maxField);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TFORMIKForm* form =
        OpenLines("X = 50\r\n*|X|m|ft|0|1|0|" + maxField.toLatin1() + "|1\r\n");
    QVERIFY(form);
    TInput* box = form->Items[0]->ValueBox;
    box->setText(typed);
    // Exit returns true when the text is accepted and false when a message was shown.
    QCOMPARE(box->Exit(), message.isEmpty());
    QCOMPARE(Messages(script), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(script.beeps(), message.isEmpty() ? 0 : 1);
    // A rejected text is left fully selected, ready to be typed over.
    if (!message.isEmpty())
        QCOMPARE(box->selectedText(), typed);
}

void FormWindowTest::leavingBadValueKeepsFocus()
{
    TFORMIKForm* form = OpenLines(
        Lines({"X = 50", "*|X|m|ft|0|1|0|100|1", "Y = 5", "*|Y|m|ft|0|1|0|100|1"}));
    QVERIFY(form);
    // The shell window is made active so focus changes happen even on an offscreen platform.
    QApplication::setActiveWindow(window.get());
    TInput* x = form->Items[0]->ValueBox;
    TInput* y = form->Items[1]->ValueBox;
    x->setFocus();
    QTRY_VERIFY(x->hasFocus());
    x->selectAll();
    QTest::keyClicks(x, "500");
    // Moving the focus with a tab reason runs the check on X.
    y->setFocus(Qt::TabFocusReason);
    QCOMPARE(Messages(script), QStringList{"This parameter must be >= 0 and <= 100"});
    // After the message the focus goes back to X with 500 still selected.
    QTRY_VERIFY(x->hasFocus());
    QCOMPARE(x->selectedText(), QString("500"));
    // The rejected text still counts as a change of the form.
    QVERIFY(form->IsModified());
    // A good value leaves the box without a word.
    script.clear();
    x->selectAll();
    QTest::keyClicks(x, "75");
    y->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(y->hasFocus());
    QCOMPARE(Messages(script), QStringList());
}

void FormWindowTest::fileBoxOpensDialog_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QString>("filter");
    QTest::newRow("with extension") << QByteArray("WEATHER.DAT")
                                    << "Data Files|*.DAT|All Files|*.*";
    QTest::newRow("without extension") << QByteArray("WEATHER") << "Data Files|*|All Files|*.*";
}

void FormWindowTest::fileBoxOpensDialog()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QString, filter);
    // The ASSIGN line gives the file and unit 12; the item line gives the label and help number 3.
    TFORMIKForm* form = OpenLines("ASSIGN " + fileName + " 12\r\n*|?Weather|3\r\n");
    QVERIFY(form);
    TOpenFile* box = Find(form, fkFile, "Weather")->FileBox;
    QCOMPARE(box->Item->UnitNumber, 12);
    QCOMPARE(HelpNumberOf(*box->Item), 3);
    QCOMPARE(box->Tag, ChoiceBoxTag);
    const QString before = QDir::currentPath();

    // The answer is queued before the click, which opens the file dialog.
    script.answer("Cancel");
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().at(0).kind, QString("open"));
    QCOMPARE(script.records().at(0).filter, filter);
    QCOMPARE(box->Item->FileName, QString::fromLatin1(fileName));
    // After Cancel the name is unchanged, yet the item is Chosen and the form modified.
    QVERIFY(box->Item->Chosen);            // even a cancelled dialog counts as a change
    QVERIFY(form->IsModified());

    form->ClearModify();
    script.answer(W("NEW.DAT"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->Item->FileName, W("NEW.DAT"));
    QCOMPARE(box->text(), W("NEW.DAT"));
    QVERIFY(box->Item->Chosen);
    // Choosing a file in another place leaves the working directory as it was.
    QCOMPARE(QDir::currentPath(), before);
}

void FormWindowTest::applicationLinks()
{
    const QString program = MakeLinkProgram();
    const QString out = W("out.txt");
    TFORMIKForm* form = OpenLines("X = 1\r\n*|X|m|ft|0|1|0|10|0|APPLINK2|alpha beta\r\n"
                                  "Y = 1\r\n*|Y|m|ft|0|1|0|10|0|APPLINK2|"
                                  + program.toLatin1() + " gamma\r\n");
    QVERIFY(form);
    TAppButton* x = Find(form, fkValue, "X")->LinkButton;
    TAppButton* y = Find(form, fkValue, "Y")->LinkButton;
    // APPLINK2 gives link number 2, read from DirectorySettings.LinkApps[1], the setting one below
    // it.
    QCOMPARE(x->Link->LinkNumber, 2);
    QCOMPARE(x->Link->Argument, QString("alpha beta"));
    QCOMPARE(x->toolTip(), QString("alpha beta"));

    // An empty setting: the argument is the command.
    QTest::mouseClick(y, Qt::LeftButton);
    QCOMPARE(ReadFile(out), QByteArray("gamma\n"));

    // The setting's program starts with the argument.
    DirectorySettings.LinkApps[1] = program;
    QTest::mouseClick(x, Qt::LeftButton);
    // Now X starts the set program with its argument, appending "alpha beta".
    QCOMPARE(ReadFile(out), QByteArray("gamma\nalpha beta\n"));
    QCOMPARE(Messages(script), QStringList());

    // A missing program: No, or a cancelled search, starts nothing.
    const QString missing = W("gone/LINK.EXE");
    const QString question = "Application link " + missing
                             + " was not found.  Do you want to browse to locate this file?";
    DirectorySettings.LinkApps[1] = missing;
    // No, and then Yes followed by a cancelled file dialog, both start nothing and leave the
    // setting as it was.
    script.answer("No");
    QTest::mouseClick(x, Qt::LeftButton);
    script.answer("Yes");
    script.answer("Cancel");
    QTest::mouseClick(x, Qt::LeftButton);
    QCOMPARE(Messages(script), (QStringList{question, question}));
    // Each question comes with one beep.
    QCOMPARE(script.beeps(), 2);
    QCOMPARE(ReadFile(out), QByteArray("gamma\nalpha beta\n"));
    QCOMPARE(DirectorySettings.LinkApps[1], missing);

    // Yes and a program chosen: it becomes the link and starts.
    script.clear();
    script.answer("Yes");
    script.answer(program);
    QTest::mouseClick(x, Qt::LeftButton);
    // The second record is the file dialog, opened at the missing path with the application
    // filter.
    QCOMPARE(script.records().size(), 2);
    QCOMPARE(script.records().at(1).filter,
             QString("Applications (.EXE)|*.EXE|All files (*.*)|*.*"));
    QCOMPARE(script.records().at(1).text, missing);
    // The chosen program is stored as the link setting and is started at once with the argument.
    QCOMPARE(DirectorySettings.LinkApps[1], program);
    QCOMPARE(ReadFile(out), QByteArray("gamma\nalpha beta\nalpha beta\n"));
}

void FormWindowTest::linkPictureStartsItsArgument()
{
    const QString program = MakeLinkProgram();
    CopyExample("FORMLINK.BMP");
    TFORMIKForm* form = OpenLines("*|<PICTURE>FORMLINK.BMP LEFT\r\n"
                                  "*|<APPLINKX>FORMLINK.BMP LEFT " + program.toLatin1()
                                  + " delta\r\n*|<APPLINK3>FORMLINK.BMP " + program.toLatin1()
                                  + " epsilon RIGHT\r\n");
    QVERIFY(form);
    TmyImage* plain = form->Items[0]->PictureCtl;
    TmyImage* own = form->Items[1]->PictureCtl;
    TmyImage* third = form->Items[2]->PictureCtl;
    QCOMPARE(plain->Tag, 0);
    // APPLINKX gives the tag 99 and APPLINK3 the tag 3; the plain picture keeps 0.
    QCOMPARE(own->Tag, 99);
    QCOMPARE(third->Tag, 3);
    // RIGHT after the program and argument sets the alignment to 2.
    QCOMPARE(third->Item->PictureAlign, 2);
    QTest::mouseClick(plain, Qt::LeftButton);
    // A plain picture starts nothing when clicked.
    QCOMPARE(ReadFile(W("out.txt")), QByteArray());
    // The words after the picture's file are upper-cased; the program is
    // still found through the resolver.
    QTest::mouseClick(own, Qt::LeftButton);
    QTest::mouseClick(third, Qt::LeftButton);
    QCOMPARE(ReadFile(W("out.txt")), QByteArray("DELTA\nEPSILON\n"));
    QCOMPARE(Messages(script), QStringList());
}

void FormWindowTest::linkButtonPictures()
{
    CopyExample("FORMLINK.BMP");
    TFORMIKForm* form = OpenLines(Lines({"A = 1", "*|A|m|ft|0|1|0|10|0|APPLINK3|x",
                                         "B = 1", "*|B|m|ft|0|1|0|10|0|APPLINK\\FORMLINK.BMP|y",
                                         "C = 1", "*|C|m|ft|0|1|0|10|0|APPLINK\\NONE.BMP|z"}));
    QVERIFY(form);
    const auto image = [](QAbstractButton* button) {
        // Icons are turned into 16×16 RGB32 images, so images of different formats can be
        // compared.
        return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto glyph = [this](int index) {
        return window->SetupDlg->LinkGlyph(index).pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    QImage own(W("FORMLINK.BMP"));
    // APPLINK3 shows the setup dialog's glyph 3, and APPLINK with a bitmap path shows that bitmap.
    QCOMPARE(image(Find(form, fkValue, "A")->LinkButton), glyph(3));
    QCOMPARE(image(Find(form, fkValue, "B")->LinkButton),
             own.convertToFormat(QImage::Format_RGB32));
    // A bitmap that cannot be found falls back to glyph 0; the argument after it is still read.
    QCOMPARE(image(Find(form, fkValue, "C")->LinkButton), glyph(0));
    QCOMPARE(Find(form, fkValue, "B")->LinkButton->Link->Argument, QString("y"));
}

void FormWindowTest::wheelScrollsHalfTheDistance()
{
    QByteArray bytes;
    for (int i = 0; i < 80; ++i)
        bytes += "*|*Heading " + QByteArray::number(i) + "\r\n";
    TFORMIKForm* form = OpenLines(bytes);
    QVERIFY(form);
    QScrollBar* bar = form->ScrollBox->verticalScrollBar();
    // 80 headings make the form tall enough to scroll more than 200 pixels.
    QVERIFY(bar->maximum() > 200);
    QWidget* viewport = form->ScrollBox->viewport();
    const QPointF at(10, 10);
    // One notch down (angle -120) moves the bar to 60.
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    QCOMPARE(bar->value(), 60);
    // Two notches up would go below 0, so the bar stops at 0.
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    QCOMPARE(bar->value(), 0);
}

// The window coming to the front: boxes without the focus drop their
// selections there and then, the focused box keeps its own, and nothing is
// left waiting for later in any box.
void FormWindowTest::activationDropsSelectionsAtOnce()
{
    TFORMIKForm* form = OpenLines(
        Lines({"X = 50", "*|X|m|ft|0|1|0|100|1", "*|*Note|some text|0", "ASSIGN OUT.DAT 6",
               "*|?Output|0"}));
    QVERIFY(form);
    QApplication::setActiveWindow(window.get());
    TInput* x = Find(form, fkValue, "X")->ValueBox;
    TInput* note = Find(form, fkText, "Note")->ValueBox;
    TOpenFile* file = Find(form, fkFile, "Output")->FileBox;
    // Only the note box has the focus; the other two boxes have selections but no focus.
    note->setFocus();
    QTRY_VERIFY(note->hasFocus());
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{x, note, file})
        box->setSelection(0, 2);
    // The activation event is sent to each box directly, as the window coming to the front would
    // deliver it.
    QEvent activate(QEvent::WindowActivate);
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{x, note, file})
        QApplication::sendEvent(box, &activate);
    QVERIFY(!x->hasSelectedText());
    QVERIFY(!file->hasSelectedText());
    QCOMPARE(note->selectedText(), QString("so"));
    // Counts queued calls still waiting for a box; the filter returns false, so the events are
    // still delivered.
    struct LateCalls : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            Count += event->type() == QEvent::MetaCall;
            return false;
        }
    } late;
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{x, note, file}) {
        box->installEventFilter(&late);
        // Flushes each box's pending queued calls through the filter; a count above 0 means a box
        // left work for later.
        QCoreApplication::sendPostedEvents(box, QEvent::MetaCall);
        box->removeEventFilter(&late);
    }
    QCOMPARE(late.Count, 0);
}

void FormWindowTest::closeQuestion()
{
    const QByteArray bytes = Lines({"X = 1", "*|X|m|ft|0|1|0|10|0"});
    // QPointer turns null when the form is deleted, which shows the window really closed.
    QPointer<TFORMIKForm> form = OpenLines(bytes);
    QVERIFY(form);
    form->close();
    // An unchanged form closes without any question.
    QTRY_VERIFY(!form);
    QCOMPARE(script.records().size(), 0);

    form = OpenLines(bytes);
    QVERIFY(form);
    TInput* box = form->Items[0]->ValueBox;
    box->selectAll();
    QTest::keyClicks(box, "7");
    QVERIFY(form->IsModified());
    // Cancel on the save question leaves the window open and the file unchanged.
    script.answer("Cancel");
    form->close();
    QCOMPARE(Messages(script), QStringList{W("T.KVD") + " has been changed.  Save it?"});
    QCOMPARE(script.records().at(0).buttons, QString("Yes,No,Cancel"));
    QCOMPARE(script.beeps(), 0);
    QCoreApplication::processEvents();
    QVERIFY(form);

    // Yes on a form that cannot be written: the error, and the window stays.
    QVERIFY(QDir().mkpath(W("T.BAK/keep")));
    script.clear();
    script.answer("Yes");
    form->close();
    QCoreApplication::processEvents();
    QVERIFY(form);
    QCOMPARE(Messages(script).size(), 2);
    QVERIFY(Messages(script).at(1).contains("Could not erase"));
    QCOMPARE(ReadFile(W("T.KVD")), bytes);

    // Yes writes the form back and closes the window.
    QVERIFY(QDir(W("T.BAK")).removeRecursively());
    script.clear();
    script.answer("Yes");
    form->close();
    QTRY_VERIFY(!form);
    // Yes writes the value in the exponent format shown and moves the old text to T.BAK.
    QCOMPARE(ReadFile(W("T.KVD")), Lines({"X = 7.0000000000000E+00", "*|X|m|ft|0|1|0|10|0"}));
    QCOMPARE(ReadFile(W("T.BAK")), bytes);

    form = OpenLines(bytes);
    QVERIFY(form);
    form->Items[0]->ValueBox->setText("3");
    // QLineEdit::setText clears the modified flag, so it is set again to make the form count as
    // changed.
    form->Items[0]->ValueBox->setModified(true);
    script.clear();
    script.answer("No");
    form->close();
    QTRY_VERIFY(!form);
    // No closes the window without writing.
    QCOMPARE(ReadFile(W("T.KVD")), bytes);
}

void FormWindowTest::encodedFormsByExtensionOnly()
{
    // A plain form in a directory whose name holds ".KVX" stays plain.
    TFORMIKForm* plain = OpenLines(Lines({"*|*Plain heading"}), "forms.KVX/PLAIN.KVD");
    QVERIFY(plain);
    QCOMPARE(plain->Items[0]->LabelCtl->text(), QString("Plain heading"));

    QByteArray encoded;
    for (const char* line : {"*|*Encoded heading", "X = 2.5", "*|X|m|ft|0|1|0|10.0|0"}) {
        QByteArray bytes;
        // Each line is encoded and must fit in Latin-1 before being written; the .KVX extension
        // makes the reader decode it.
        QVERIFY(toLatin1Checked(EncodeLine(QString::fromLatin1(line), true), bytes));
        encoded += bytes + "\r\n";
    }
    TFORMIKForm* form = OpenLines(encoded, "E.KVX");
    QVERIFY(form);
    QCOMPARE(form->Items[0]->LabelCtl->text(), QString("Encoded heading"));
    QCOMPARE(Find(form, fkValue, "X")->ValueBox->text(), QString("2.5"));
}

void FormWindowTest::boxesStandRightOfTheirLabels_data()
{
    QTest::addColumn<QByteArray>("deck");
    // Three decks: short labels only; long labels beside a wide picture; and long labels with tab
    // settings of the form's own.
    QTest::newRow("only value items") << Lines(
        {"*FORMIK", "A = 1", "*|Alpha|m|ft|0|1|0|100|0", "B = 2", "*|Beta value|kg|lb|0|1|0|100|0"});
    QTest::newRow("long labels beside a wide picture") << Lines(
        {"*FORMIK", "*|<PICTURE> \"A picture wide enough to give the form a width\"",
         "A = 1", "*|A label that runs on much further than the value column would allow|m|ft|0|1|0|100|0",
         "ASSIGN out.dat 12", "*|?The file that the run writes its many results into|0",
         "*|*A heading with a long text before its value|value|0"});
    QTest::newRow("long labels with a value column of the form's own") << Lines(
        {"*FORMIK", "*|<TAB2 40", "A = 1", "*|A label longer than the column|m|ft|0|1|0|100|0",
         "ASSIGN out.dat 12", "*|?A file label longer than the column|0", "*|<TAB1 20",
         "*|*A heading longer than its column|value|0"});
}

void FormWindowTest::boxesStandRightOfTheirLabels()
{
    QFETCH(QByteArray, deck);
    // Opened through the shell, so the window gets its normal size in the main window.
    TFORMIKForm* form = OpenShellLines(deck);
    QVERIFY(form);
    const QRect viewport = form->ScrollBox->viewport()->rect();
    int boxes = 0;
    for (const auto& entry : form->Items) {
        // Only value and file boxes are checked; other entries are skipped.
        QWidget* box = entry->ValueBox ? static_cast<QWidget*>(entry->ValueBox)
                                       : entry->FileBox ? static_cast<QWidget*>(entry->FileBox)
                                                        : nullptr;
        if (!box)
            continue;
        ++boxes;
        // A box may not start before the end of its label's text.
        QVERIFY2(box->x() >= TextRight(entry->LabelCtl),
                 qPrintable(entry->Item.Label + " is covered by its box"));
        if (entry->UnitsCtl)
            QVERIFY(entry->UnitsCtl->x() >= box->x() + box->width());
        // Shown within the window.
        QVERIFY2(viewport.contains(InViewport(form, box)), qPrintable(entry->Item.Label));
    }
    // At least two boxes must have been checked, so an empty form cannot pass.
    QVERIFY(boxes >= 2);
}

// A value box holds the longest text its format gives within its bounds, and
// shows the start of its text after the focus has passed it.
void FormWindowTest::valueBoxHoldsItsLongestTextFromItsStart()
{
    TFORMIKForm* form = OpenShellLines(Lines({"*FORMIK", "E = 1000", "*|Energy|J|kWh|0|1|-1e5|1e5|0",
                                             "F = 2", "*|Fixed|m|ft|0|1|-99999|99999.000|0"}));
    QVERIFY(form);
    for (const auto& entry : form->Items) {
        TInput* box = entry->ValueBox;
        QVERIFY(box);
        // Energy's bounds give an exponent format, with 1000 shown as 1.0000E+03; Fixed's bounds
        // give three decimals. Each longest text has the sign and the full digit count of its
        // format.
        const QString longest = entry->Item.Label == QLatin1String("Energy")
                                    ? QStringLiteral("-8.8888E+88")
                                    : QStringLiteral("-88888.888");
        // The text within the frame and the margins of the box.
        const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
        // The box must hold that text plus a frame on each side and 4 pixels of margin.
        QVERIFY2(box->fontMetrics().horizontalAdvance(longest) + 2 * frame + 4 <= box->width(),
                 qPrintable(entry->Item.Label + ": " + QString::number(box->width())));
    }
    TInput* energy = form->Items.front()->ValueBox;
    QCOMPARE(energy->text(), QString("1.0000E+03"));
    energy->setFocus();
    QTRY_VERIFY(energy->hasFocus());
    QTest::keyClick(energy, Qt::Key_End);
    // After End and a tab out, the cursor is back at 0, so the box shows the start of its text.
    QTest::keyClick(energy, Qt::Key_Tab);
    QVERIFY(!energy->hasFocus());
    QCOMPARE(energy->cursorPosition(), 0);
}

// No control of the example form covers another, at the scale it runs at
// (the test also runs at QT_SCALE_FACTOR=2).
void FormWindowTest::controlsDoNotOverlap()
{
    CopyExampleSet();
    TFORMIKForm* form = OpenInShell(W("FORMDEMO.KVD"));
    QVERIFY(form);
    QList<QWidget*> controls;
    for (const auto& entry : form->Items) {
        for (QWidget* w : {static_cast<QWidget*>(entry->ValueBox),
                           static_cast<QWidget*>(entry->ListCombo),
                           static_cast<QWidget*>(entry->FileBox),
                           static_cast<QWidget*>(entry->UnitsCtl),
                           static_cast<QWidget*>(entry->LinkButton)}) {
            if (w && w->isVisibleTo(form))
                controls << w;
        }
        // Text-item labels are left out, since a heading's label runs on to the form's width.
        if (entry->LabelCtl && !entry->LabelCtl->text().isEmpty()
            && entry->LabelCtl->isVisibleTo(form) && entry->Item.Kind != fkText)
            controls << entry->LabelCtl;
    }
    // More than ten controls must be collected, so the check is not made over an almost empty
    // list.
    QVERIFY(controls.size() > 10);
    const auto rect = [form](const QWidget* w) {
        // All rects are mapped into ScrollContent, so controls in groups are compared in the same
        // coordinates.
        return QRect(w->mapTo(form->ScrollContent, QPoint(0, 0)), w->size());
    };
    // Every pair is tested once; the message gives both classes and their tops.
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(!rect(controls[i]).intersects(rect(controls[j])),
                     qPrintable(QString::fromLatin1(controls[i]->metaObject()->className())
                                + QStringLiteral(" at ") + QString::number(rect(controls[i]).y())
                                + QStringLiteral(" / ")
                                + QString::fromLatin1(controls[j]->metaObject()->className())
                                + QStringLiteral(" at ")
                                + QString::number(rect(controls[j]).y())));
        }
    }
}

void FormWindowTest::windowIsWideEnoughForItsContent()
{
    TFORMIKForm* form = OpenShellLines(Lines({"*FORMIK", "*|<PICTURE> \"A picture at the right\" RIGHT",
                                             "A = 1", "*|Alpha|m|ft|0|1|0|100|0"}));
    QVERIFY(form);
    TmyImage* picture = form->Items.front()->PictureCtl;
    QVERIFY(picture);
    // A picture aligned RIGHT must still lie inside the viewport, so the form is wide enough for
    // it.
    QVERIFY(form->ScrollBox->viewport()->rect().contains(InViewport(form, picture)));
    QVERIFY(form->width() <= window->MdiArea()->viewport()->width());
}

void FormWindowTest::unreadFormOpensAUsableSourceView()
{
    // Opened for editing, and with an unclosed group, the deck comes up in its source view.
    TFORMIKForm* form = OpenShellLines(Lines({"*FORMIK", "*|[G|Group", "X = 1", "*|X|||0|1|0|10|0"}),
                             true);
    QVERIFY(form);
    QCOMPARE(form->Tag, int(FormSourceWindow));
    QVERIFY(form->isVisible());
    const QSize area = window->MdiArea()->viewport()->size();
    // Width at least the area's width or 80 digit widths, whichever is less, and height at least
    // 3/4 of the area.
    QVERIFY2(form->width() >= std::min(area.width(), 80 * form->DigitWidth),
             qPrintable(QString::number(form->width())));
    QVERIFY2(form->height() >= area.height() * 3 / 4, qPrintable(QString::number(form->height())));
}

// Rows far down a long form are not shown yet when it opens; the print
// holds them all the same, in their groups.
void FormWindowTest::longFormPrintsItsRowsFarDown()
{
    QByteArray bytes = "*FORMIK\r\n";
    // 800 value rows put the closing group far below what the window shows when it opens.
    for (int i = 0; i < 800; ++i)
        bytes += "V" + QByteArray::number(i) + " = 1\r\n*|Value " + QByteArray::number(i)
                 + "|||0|1|0|10|0\r\n";
    bytes += "*|[G|Group far\r\nB = 2\r\n*|Inside far|||0|1|0|100|0\r\n*|]\r\n";
    TFORMIKForm* form = OpenShellLines(bytes);
    QVERIFY(form);
    QVERIFY(!Find(form, fkValue, "Inside far")->ValueBox->isVisible());
    kvltest::RecordingCanvas canvas(5000, 7000);
    TPrintJob job = kvltest::JobAt(canvas, 600, 300, 300, 60);
    // PrintForm is given 96 here, which sets the printed scale against the screen.
    form->PrintForm(job, 96);
    QStringList texts;
    for (const auto& t : canvas.Texts)
        texts << t.text;
    // The first and last rows, the far group's caption and the row inside it must all be printed.
    for (const char* text : {"Value 0", "Value 799", "Group far", "Inside far"})
        QVERIFY2(texts.contains(text), text);
}

void FormWindowTest::groupsPrintFromTheirRows()
{
    TFORMIKForm* form = OpenShellLines(
        Lines({"*FORMIK", "A = 1", "*|Alpha|||0|1|0|100|0", "*|{Opt|Options", "*|Show G|G",
                        "*|}", "*|(Mode|Mode", "*|Fast|G2//checked", "*|Slow|G3", "*|)",
                        "*|[G|Group G", "B = 2", "*|Beta|||0|1|0|100|0", "*|]", "*|[G2|Group 2",
                        "*|]", "*|[G3|Group 3", "*|]"}));
    QVERIFY(form);
    kvltest::RecordingCanvas canvas(5000, 7000);
    TPrintJob job = kvltest::JobAt(canvas, 600, 300, 300, 60);
    form->PrintForm(job, 96);

    // 600 / 96 gives a scale of 6.25 paper units per screen pixel.
    const long double scale = 600.0L / 96;
    auto textAt = [&](const QString& text) {
        for (const auto& t : canvas.Texts) {
            if (t.text == text)
                return t.x;
        }
        return INT_MIN;
    };
    // A group's row is its marker, 10 pixels left of the form.
    const TFormEntry* options = nullptr;
    for (const auto& entry : form->Items) {
        if (entry->Item.Kind == fkCheckGroup)
            options = entry.get();
    }
    QVERIFY(options && options->LabelCtl);
    QCOMPARE(options->LabelCtl->x(), -10);
    // -10 × 6.25 = -62.5; nearbyint rounds ties to even, giving -62, plus the job's left edge.
    const int X = int(std::nearbyint(-10 * scale)) + job.PrintLeft;
    QCOMPARE(textAt("Options"), X);
    QCOMPARE(textAt("Mode"), X);
    QCOMPARE(textAt("Group G"), X);
    // Check box and radio button at twice that position.
    const int s = int(std::nearbyint(5 * scale));
    const int r = int(std::nearbyint(4 * scale));
    const int q = int(std::nearbyint(2 * scale));
    bool square = false;
    bool circle = false;
    for (const auto& shape : canvas.Shapes) {
        // The check box's square is 2s + 1 = 63 wide and centred at twice X; the circle's left
        // edge is r left of twice X.
        if (shape.kind == QLatin1String("frame") && shape.rect.width() == 2 * s + 1)
            square = square || shape.rect.center().x() == 2 * X;
        if (shape.kind == QLatin1String("circle"))
            circle = circle || (shape.rect.left() == 2 * X - r);
    }
    QVERIFY(square);
    QVERIFY(circle);
    // Both captions land at 2X + 62: 2 × 31 for the check box, and 2 × 25 + 12 for the radio
    // button.
    QCOMPARE(textAt("Show G"), 2 * X + 2 * s);
    QCOMPARE(textAt("Fast"), 2 * X + 2 * r + q);
    // A value box prints at its own position.
    TInput* box = form->Items.front()->ValueBox;
    QCOMPARE(textAt("1"), int(std::nearbyint(box->x() * scale)) + job.PrintLeft);

    // On paper, through Print Setup answered with a PDF file: the caption
    // stands 10 screen pixels left of the form's left edge, the label at
    // its own position, and the check box and radio button captions line
    // up right of the caption.
    script.answer(W("form.pdf"));
    // Print Setup is answered with a PDF file name, and Print with OK, so the printout goes to
    // form.pdf.
    window->PrintSetup1->trigger();
    script.answer(QStringLiteral("OK"));
    window->Print1->trigger();
    const QList<kvltest::PdfWord> words = kvltest::PdfWords(W("form.pdf"));
    auto word = [&](const QString& text) {
        for (const kvltest::PdfWord& w : words) {
            if (w.text == text)
                return w;
        }
        return kvltest::PdfWord{};
    };
    const kvltest::PdfWord caption = word("Options"), label = word("Alpha");
    const kvltest::PdfWord check = word("Show"), radio = word("Fast");
    QVERIFY2(!caption.text.isEmpty() && !label.text.isEmpty(), qPrintable(kvltest::PdfText(W("form.pdf"))));
    // 72 points per 96 screen pixels makes one pixel 0.75 point.
    const double point = 72.0 / 96;   // one screen pixel on paper
    const TDescriptor* alpha = form->Items.front()->LabelCtl;
    // The label stands its x plus 10 pixels right of the caption, within 1.5 points.
    QVERIFY(std::abs(label.xMin - caption.xMin - (alpha->x() + 10) * point) < 1.5);
    QVERIFY(std::abs(check.xMin - radio.xMin) < 1.5);
    QVERIFY(check.xMin > caption.xMin);
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FormWindowTest)
#include "formwindow_qtest.moc"
