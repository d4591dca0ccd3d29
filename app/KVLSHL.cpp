/*
 * The shell's main window builds its menu bar, binds the menu commands, follows the active child
 * window, keeps the recent-file list and guards its own closing. The constructor builds the menus,
 * then the window opener that needs the Windows menu's items, then the deck runner that needs the
 * opener. FormCreate must follow: it reads the settings, may switch to the FORMIK personality by
 * removing and inserting items, binds the remaining commands and loads the recent files into the
 * File menu. UpdateMenu sets most items' enabled state from a table of window kinds. FormDestroy
 * writes the recent files once, from closeEvent or the destructor.
 */
#include "app/KVLSHL.h"
#include "app/DeckRun.h"
#include "app/WindowOpener.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "shell/AboutBox.h"
#include "shell/Compilin.h"
#include "shell/PrintDlg.h"
#include "forms/CreateIDDlg.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"
#include "shell/plots/logic/PlotData.h"
#include "shell/SetupDlg.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SettingsFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace kvl {

namespace {

// File menu items of each personality before the recent files.
constexpr int ShellFileItems = 11;
// The shell's eleven items are New, Open, Save, Save as, a separator, Print, Print Setup, a
// separator, Setup, a separator and Exit. FORMIK removes New, Setup and the separator before Exit,
// which leaves eight. RecentFileItems and FixFileNameList count from these numbers, so adding or
// removing a File item means changing them too.
constexpr int FormikFileItems = 8;
// The width, in characters, up to which a recent file's name is shown whole.
constexpr int RecentNameColumns = 72;

// A default (empty) shortcut leaves the item with no key. The object name lets the item be found
// by name like the other menu items.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                 const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

QAction* AddSeparator(QMenu* menu, const char* name)
{
    QAction* item = menu->addSeparator();
    item->setObjectName(QLatin1String(name));
    return item;
}

// The menu and its action in the menu bar carry the same object name, so either can be looked up
// by it.
QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

// Inserts item into menu at position index (counted from 0), as the
// Windows platform's menu insertion does.
void InsertAt(QMenu* menu, int index, QAction* item)
{
    const QList<QAction*> items = menu->actions();
    // An index at or past the end appends the item, because insertAction before nullptr adds it
    // last. For example, in a menu of three items, index 5 puts the new item fourth.
    menu->insertAction(index < items.size() ? items.at(index) : nullptr, item);
}

// The extension as the menu rules compare it: upper-cased, its first four
// characters, the "." included.
QString MenuExtension(const QString& fileName)
{
    // Only the text after the last '/' is searched, so a dot in a directory name never counts. For
    // example, "/a.b/run.deckx" gives "run.deckx", then ".deckx", cut to ".dec" and upper-cased to
    // ".DEC". A name with no dot gives an empty string, which matches no rule.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return UpperCaseStr(name.mid(dot).left(4));
}

// A letter typed in an open menu chooses the item it marks. Qt counts the
// disabled and hidden items too, and two items marked with one letter only
// take turns being selected: "&Calculate" beside a disabled "&Compile Module"
// was never chosen by Alt+K, C. Here only the items the menu offers now
// count; when exactly one of them has the letter it is chosen, as a click
// chooses it. Other keys, and letters that several offered items share, go
// on to the menu.
class TMenuMnemonics final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so that a character typed on the keypad is treated like the
        // same character on the main keys.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Only a key that types exactly one character is handled, with no modifier, Alt or Shift.
        // Ctrl combinations, function keys and arrows go to the menu untouched.
        if (key->text().size() != 1
            || (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier
                && modifiers != Qt::ShiftModifier))
            return false;
        // The typed character is upper-cased because a letter's mnemonic key code is its
        // upper-case code. This way 'c', 'C' and Alt+C all match "&Calculate".
        const int typed = key->text().at(0).toUpper().unicode();
        QAction* chosen = nullptr;
        for (QAction* item : menu->actions()) {
            // An item with no '&' in its text has an empty mnemonic and is never chosen here.
            const QKeySequence mark = QKeySequence::mnemonic(item->text());
            if (item->isSeparator() || !item->isVisible() || !item->isEnabled()
                || mark.isEmpty() || mark[0].key() != typed)
                continue;
            // A second offered item with the same letter hands the key back to the menu, which
            // then cycles the selection as usual.
            if (chosen)
                return false;
            chosen = item;
        }
        if (!chosen)
            return false;
        // Through the menu's own Return, so that it closes and opens a
        // submenu as it does for a click.
        menu->setActiveAction(chosen);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
        return true;
    }
};

}  // namespace

TKVLSHELLFORM::TKVLSHELLFORM(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("KVLSHELLFORM"));
    setWindowTitle(QStringLiteral("KVLSHELL"));
    Area = new QMdiArea(this);
    Area->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(Area);
    // Only subwindows that are TChildForm are recorded. A null activation (no window active)
    // leaves Active as it was, and ActiveChild checks the area's children before using it.
    connect(Area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* child = qobject_cast<TChildForm*>(window)) {
            Active = child;
            UpdateMenu();
        }
    });
    // The menus must exist first: the opener keeps the Input, Output, Listing, Table and Diagram
    // items it enables.
    BuildMenus();
    Opener =
        new TWindowOpener(*this, Tables, {Input1, Output1, Listing1, Table1, Diagram1}, this);
    connect(Opener, &TWindowOpener::Opened, this, &TKVLSHELLFORM::RecordRecentFile);
    // The runner holds references to this window and the opener, so both must outlive it. It is
    // built last for that reason.
    Runs = std::make_unique<TDeckRun>(*this, *Opener);
}

// FormDestroy is guarded, so after closeEvent has already called it, this call writes nothing.
TKVLSHELLFORM::~TKVLSHELLFORM()
{
    FormDestroy();
}

void TKVLSHELLFORM::BuildMenus()
{
    QMenuBar* bar = menuBar();

    File1 = AddMenu(bar, "File1", QStringLiteral("&File"));
    New1 = AddItem(File1, "New1", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = AddItem(File1, "Open1", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    Save1 = AddItem(File1, "Save1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveas1 = AddItem(File1, "Saveas1", QStringLiteral("Save &as"));
    N5 = AddSeparator(File1, "N5");
    Print1 = AddItem(File1, "Print1", QStringLiteral("&Print"),
                     QKeySequence(Qt::CTRL | Qt::Key_P));
    PrintSetup1 = AddItem(File1, "PrintSetup1", QStringLiteral("Print Setup"));
    N6 = AddSeparator(File1, "N6");
    Setup1 = AddItem(File1, "Setup1", QStringLiteral("Se&tup"));
    N10 = AddSeparator(File1, "N10");
    Exit1 = AddItem(File1, "Exit1", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    Edit1 = AddMenu(bar, "Edit1", QStringLiteral("&Edit"));
    Undo1 = AddItem(Edit1, "Undo1", QStringLiteral("Undo"));
    Cut1 = AddItem(Edit1, "Cut1", QStringLiteral("Cut"));
    Copy1 = AddItem(Edit1, "Copy1", QStringLiteral("&Copy"));
    Paste1 = AddItem(Edit1, "Paste1", QStringLiteral("&Paste"));
    N2 = AddSeparator(Edit1, "N2");
    Find1 = AddItem(Edit1, "Find1", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Replace1 = AddItem(Edit1, "Replace1", QStringLiteral("&Replace"));
    SearchAgain1 = AddItem(Edit1, "SearchAgain1", QStringLiteral("Search &Again"),
                           QKeySequence(Qt::Key_F3));

    KORVAL1 = AddMenu(bar, "KORVAL1", QStringLiteral("&KORVAL"));
    Calculate1 = AddItem(KORVAL1, "Calculate1", QStringLiteral("&Calculate"),
                         QKeySequence(Qt::Key_F8));
    RunTable1 = AddItem(KORVAL1, "RunTable1", QStringLiteral("&Run Table"));
    N3 = AddSeparator(KORVAL1, "N3");
    CompileModule1 = AddItem(KORVAL1, "CompileModule1", QStringLiteral("&Compile Module"));
    RebuildKORVAL1 = AddItem(KORVAL1, "RebuildKORVAL1", QStringLiteral("&Rebuild KORVAL"));
    N4 = AddSeparator(KORVAL1, "N4");
    ExecuteCommand1 = AddItem(KORVAL1, "ExecuteCommand1", QStringLiteral("Execute User Command"));

    FORMIK1 = AddMenu(bar, "FORMIK1", QStringLiteral("F&ORMIK"));
    EditFORMIKfile1 = AddItem(FORMIK1, "EditFORMIKfile1", QStringLiteral("&Edit FORMIK file"));
    CreateDistributable1 = AddItem(FORMIK1, "CreateDistributable1",
                                   QStringLiteral("Create Distributable"));
    N9 = AddSeparator(FORMIK1, "N9");

    Parametrics1 = AddMenu(bar, "Parametrics1", QStringLiteral("&Parametrics"));
    NewTable1 = AddItem(Parametrics1, "NewTable1", QStringLiteral("&New Table"));
    AlterTable1 = AddItem(Parametrics1, "AlterTable1", QStringLiteral("&Alter Table"));
    InsertDeleteRuns1 = AddItem(Parametrics1, "InsertDeleteRuns1",
                                QStringLiteral("&Insert/Delete Runs"));
    InsertDeleteVars1 = AddItem(Parametrics1, "InsertDeleteVars1",
                                QStringLiteral("Insert/Delete Vars"));

    Utilities1 = AddMenu(bar, "Utilities1", QStringLiteral("&Utilities"));
    DORVIK1 = AddItem(Utilities1, "DORVIK1", QStringLiteral("DORVIK"));
    ZELMOR = AddItem(Utilities1, "ZELMOR", QStringLiteral("ZELMOR"));
    VORLIX1 = AddItem(Utilities1, "VORLIX1", QStringLiteral("VORLIX"));
    WAXEL1 = AddItem(Utilities1, "WAXEL1", QStringLiteral("WAXEL"));
    DEBUG1 = AddItem(Utilities1, "DEBUG1", QStringLiteral("SHEDRA"));

    Plot1 = AddMenu(bar, "Plot1", QStringLiteral("&Plot"));
    NewPlot1 = AddItem(Plot1, "NewPlot1", QStringLiteral("&New Plot"));
    OverlayPlot1 = AddItem(Plot1, "OverlayPlot1", QStringLiteral("&Overlay Plot"));
    ModifyPlot1 = AddItem(Plot1, "ModifyPlot1", QStringLiteral("&Modify Plot"));

    Windows1 = AddMenu(bar, "Windows1", QStringLiteral("&Windows"));
    Input1 = AddItem(Windows1, "Input1", QStringLiteral("Input"));
    Output1 = Windows1->addMenu(QStringLiteral("Output"));
    Output1->setObjectName(QStringLiteral("Output1"));
    Output1->menuAction()->setObjectName(QStringLiteral("Output1"));
    // The Output submenu starts with one disabled item, so the submenu is never empty.
    AddItem(Output1, "NameOut", QStringLiteral("Name.out"))->setEnabled(false);
    Listing1 = AddItem(Windows1, "Listing1", QStringLiteral("Listing"));
    Table1 = AddItem(Windows1, "Table1", QStringLiteral("Table"));
    Diagram1 = AddItem(Windows1, "Diagram1", QStringLiteral("Diagram"));
    // These stay disabled until a file of their kind is opened. ShowTableItem, for example,
    // enables Table and renames it.
    for (QAction* item : {Input1, Output1->menuAction(), Listing1, Table1, Diagram1})
        item->setEnabled(false);
    N1 = AddSeparator(Windows1, "N1");
    Tile1 = AddItem(Windows1, "Tile1", QStringLiteral("&Tile"));
    Cascade1 = AddItem(Windows1, "Cascade1", QStringLiteral("&Cascade"));

    Help1 = AddMenu(bar, "Help1", QStringLiteral("&Help"));
    KORVALIndex1 = AddItem(Help1, "KORVALIndex1", QStringLiteral("KVL&SHELL Index"));
    KORVALIndex2 = AddItem(Help1, "KORVALIndex2", QStringLiteral("&KORVAL Index"));
    KORVALErrorMessges1 = AddItem(Help1, "KORVALErrorMessges1",
                                  QStringLiteral("KORVAL &Error Messages"));
    N8 = AddSeparator(Help1, "N8");
    AboutKVLSHELL1 = AddItem(Help1, "AboutKVLSHELL1", QStringLiteral("&About KVLSHELL"));
    Website = AddItem(Help1, "Website", QStringLiteral("KORVAL Website"));

    // The commands that stand ready from the start; the others wait for the
    // settings (FormCreate binds them) and for the active window's kind.
    QList<QAction*> ready;
    // Each item bound here is added to ready, so the disabling pass at the end of this method
    // leaves it enabled.
    const auto bind = [this, &ready](QAction* item, void (TKVLSHELLFORM::*handler)()) {
        connect(item, &QAction::triggered, this, handler);
        ready.append(item);
    };
    bind(Exit1, &TKVLSHELLFORM::Exit1Click);
    bind(Print1, &TKVLSHELLFORM::Print1Click);
    bind(CreateDistributable1, &TKVLSHELLFORM::CreateDistributable1Click);
    bind(PrintSetup1, &TKVLSHELLFORM::PrintSetup1Click);
    bind(Setup1, &TKVLSHELLFORM::Setup1Click);
    bind(AboutKVLSHELL1, &TKVLSHELLFORM::AboutKVLSHELL1Click);
    bind(KORVALIndex1, &TKVLSHELLFORM::KORVALIndex1Click);
    bind(KORVALIndex2, &TKVLSHELLFORM::KORVALIndex2Click);
    bind(KORVALErrorMessges1, &TKVLSHELLFORM::KORVALErrorMessges1Click);

    // The filter is parented to this window. The Output submenu gets it too, because it is a menu
    // of its own.
    auto* mnemonics = new TMenuMnemonics(this);
    for (QMenu* menu : {File1, Edit1, KORVAL1, FORMIK1, Parametrics1, Utilities1, Plot1,
                        Windows1, Help1, Output1})
        menu->installEventFilter(mnemonics);

    // These run each time their menu is about to open, so captions, enabled states and the window
    // list reflect the moment the menu is shown.
    connect(Utilities1, &QMenu::aboutToShow, this, &TKVLSHELLFORM::Utilities1Click);
    connect(FORMIK1, &QMenu::aboutToShow, this, &TKVLSHELLFORM::FORMIK1Click);
    connect(Plot1, &QMenu::aboutToShow, this, &TKVLSHELLFORM::Plot1Click);
    connect(Windows1, &QMenu::aboutToShow, this, &TKVLSHELLFORM::RebuildWindowList);

    // The Output submenu's action is skipped here because it has a menu, and it was disabled
    // above. Items bound later in FormCreate with enable set are switched back on there. The rest
    // wait for UpdateMenu.
    for (QMenu* menu : {File1, Edit1, KORVAL1, FORMIK1, Parametrics1, Utilities1, Plot1,
                        Windows1, Help1}) {
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && !item->menu() && !ready.contains(item))
                item->setEnabled(false);
        }
    }
}

void TKVLSHELLFORM::Bind(QAction* item, void (TKVLSHELLFORM::*command)(), bool enable)
{
    // The FORMIK personality's own items are made only for it.
    if (!item)
        return;
    // Each Bind call adds another connection. Binding one item twice would run its handler twice
    // per click, so each Bind* method is called only once, from FormCreate.
    connect(item, &QAction::triggered, this, command);
    if (enable)
        item->setEnabled(true);
}

void TKVLSHELLFORM::BindFileCommands()
{
    Bind(Open1, &TKVLSHELLFORM::Open1Click, true);
    Bind(New1, &TKVLSHELLFORM::New1Click, true);
    Bind(Save1, &TKVLSHELLFORM::Save1Click);
    Bind(Saveas1, &TKVLSHELLFORM::Saveas1Click);
}

void TKVLSHELLFORM::BindEditCommands()
{
    Bind(Undo1, &TKVLSHELLFORM::Undo1Click);
    Bind(Cut1, &TKVLSHELLFORM::Cut1Click);
    Bind(Copy1, &TKVLSHELLFORM::Copy1Click);
    Bind(Paste1, &TKVLSHELLFORM::Paste1Click);
    Bind(Find1, &TKVLSHELLFORM::Find1Click);
    Bind(Replace1, &TKVLSHELLFORM::Replace1Click);
    Bind(SearchAgain1, &TKVLSHELLFORM::SearchAgain1Click);
}

void TKVLSHELLFORM::BindRunCommands()
{
    Bind(Calculate1, &TKVLSHELLFORM::Calculate1Click, true);
    Bind(RunTable1, &TKVLSHELLFORM::RunTable1Click);
    Bind(CompileModule1, &TKVLSHELLFORM::CompileModule1Click, true);
    Bind(RebuildKORVAL1, &TKVLSHELLFORM::RebuildKORVAL1Click, true);
    Bind(ExecuteCommand1, &TKVLSHELLFORM::ExecuteCommand1Click, true);
    // In the FORMIK personality, ExecuteCommand1 is removed from the menu but still exists, and
    // UserCommandItem takes its place with the same handler. In the shell personality,
    // UserCommandItem is null and Bind skips it.
    Bind(UserCommandItem, &TKVLSHELLFORM::ExecuteCommand1Click, true);
}

void TKVLSHELLFORM::BindFormikCommands()
{
    Bind(EditFORMIKfile1, &TKVLSHELLFORM::EditFORMIKfile1Click, true);
}

void TKVLSHELLFORM::BindTableCommands()
{
    Bind(NewTable1, &TKVLSHELLFORM::NewTable1Click);
    Bind(AlterTable1, &TKVLSHELLFORM::AlterTable1Click);
    Bind(InsertDeleteRuns1, &TKVLSHELLFORM::InsertDeleteRuns1Click);
    Bind(InsertDeleteVars1, &TKVLSHELLFORM::InsertDeleteVars1Click);
}

void TKVLSHELLFORM::BindUtilityCommands()
{
    Bind(DORVIK1, &TKVLSHELLFORM::DORVIK1Click, true);
    Bind(ZELMOR, &TKVLSHELLFORM::ZELMOR1Click, true);
    Bind(VORLIX1, &TKVLSHELLFORM::VORLIX1Click, true);
    Bind(WAXEL1, &TKVLSHELLFORM::WAXEL1Click, true);
    Bind(DEBUG1, &TKVLSHELLFORM::DEBUG1Click, true);
}

void TKVLSHELLFORM::BindPlotCommands()
{
    Bind(NewPlot1, &TKVLSHELLFORM::NewPlot1Click);
    Bind(OverlayPlot1, &TKVLSHELLFORM::OverlayPlot1Click);
    Bind(ModifyPlot1, &TKVLSHELLFORM::ModifyPlot1Click);
}

void TKVLSHELLFORM::BindWindowCommands()
{
    Bind(Input1, &TKVLSHELLFORM::Input1Click);
    Bind(Listing1, &TKVLSHELLFORM::Listing1Click);
    Bind(Table1, &TKVLSHELLFORM::Table1Click);
    Bind(Diagram1, &TKVLSHELLFORM::Diagram1Click);
    Bind(Tile1, &TKVLSHELLFORM::Tile1Click, true);
    Bind(Cascade1, &TKVLSHELLFORM::Cascade1Click, true);
}

void TKVLSHELLFORM::BindHelpCommands()
{
    Bind(Website, &TKVLSHELLFORM::WebSiteClick, true);
}

void TKVLSHELLFORM::SetItem(QAction* item, bool on)
{
    item->setEnabled(on);
}

// The menu's action in the bar is switched, so a disabled menu cannot be opened at all, while its
// items keep their own states.
void TKVLSHELLFORM::SetMenu(QMenu* menu, bool on)
{
    menu->menuAction()->setEnabled(on);
}

// When the settings cannot be read, Created stays false and FormDestroy writes no recent-file list
// at exit.
bool TKVLSHELLFORM::FormCreate()
{
    // The counters of untitled editors and new plots start with their
    // windows' units, at 0 for each program run.
    if (!TSetupDlg::ReadDFT())
        return false;
    Created = true;
    // This must come before the binding: it creates UserCommandItem, which BindRunCommands
    // connects. It must also come before LoadFileNameList, which counts on the File menu already
    // having lost its three items.
    if (FormikMode)
        ApplyFormikPersonality();
    else
        setWindowTitle(QStringLiteral("KVLSHELL"));
    BindFileCommands();
    BindEditCommands();
    BindRunCommands();
    BindFormikCommands();
    BindTableCommands();
    BindUtilityCommands();
    BindPlotCommands();
    BindWindowCommands();
    BindHelpCommands();
    // The list is rebuilt from the file each time, so stale entries are not kept.
    FileNameList.clear();
    LoadFileNameList();
    LastSearchFind = false;
    LastSearchReplace = false;
    UpdateMenu();
    // This leaves the current directory at the program directory.
    FindIndexFiles();
    return true;
}

// Dialogs are parented to this window and live as long as it does. Handlers that use them check
// for null, so menus work before this is called.
void TKVLSHELLFORM::CreateLongLivedDialogs()
{
    SetupDlg = new TSetupDlg(this);
    // The setup dialog calls this when the unit system changes, so open form views are converted
    // in place.
    SetupDlg->ConvertFormUnits = [this](int fromSystem, int toSystem) {
        ConvertFormViews(fromSystem, toSystem);
    };
    AboutBox = new TAboutBox(this);
    PrintDlg = new TPrintDlg(*this, this);
    CompilingDlg = new TCompiling(this);
    CreateIDDlg = new TCreateIDDlg(this);
    PlotSetup = new TPlotSetup(*this, this);
}

void TKVLSHELLFORM::ApplyFormikPersonality()
{
    QApplication::setApplicationName(QStringLiteral("FORMIK"));
    QApplication::setApplicationDisplayName(QStringLiteral("FORMIK"));
    setWindowTitle(QStringLiteral("FORMIK"));

    Help1->removeAction(KORVALIndex2);
    Help1->removeAction(KORVALErrorMessges1);
    KORVALIndex1->setText(QStringLiteral("FORMIK Help"));
    AboutKVLSHELL1->setText(QStringLiteral("About FORMIK"));

    // Positions 5, 3 and 1 of the main menu, in that order.
    QMenuBar* bar = menuBar();
    // The positions are removed from the highest down, so each removal leaves the lower positions
    // where they were. With the bar File, Edit, KORVAL, FORMIK, Parametrics, Utilities, Plot,
    // Windows, Help, this removes Utilities, then FORMIK, then Edit.
    for (int position : {5, 3, 1})
        bar->removeAction(bar->actions().at(position));

    for (QAction* item : {New1, Setup1, N10})
        File1->removeAction(item);

    for (QAction* item : {CompileModule1, RebuildKORVAL1, ExecuteCommand1, N3})
        KORVAL1->removeAction(item);
    PrimaryUnitsItem = new QAction(QStringLiteral("Primary Units"), this);
    PrimaryUnitsItem->setObjectName(QStringLiteral("PrimaryUnitsItem"));
    SecondaryUnitsItem = new QAction(QStringLiteral("Secondary Units"), this);
    SecondaryUnitsItem->setObjectName(QStringLiteral("SecondaryUnitsItem"));
    auto* unitsSeparator = new QAction(this);
    unitsSeparator->setSeparator(true);
    UserCommandItem = new QAction(QStringLiteral("User Command"), this);
    UserCommandItem->setObjectName(QStringLiteral("UserCommandItem"));
    // After the removals, the KORVAL menu holds Calculate, Run Table and N4. Each insertion lands
    // before the item at its index. The result is Calculate, Run Table, Primary Units, Secondary
    // Units, the separator, User Command, then N4 last.
    InsertAt(KORVAL1, 2, PrimaryUnitsItem);
    InsertAt(KORVAL1, 3, SecondaryUnitsItem);
    InsertAt(KORVAL1, 4, unitsSeparator);
    InsertAt(KORVAL1, 5, UserCommandItem);
    for (QAction* item : {PrimaryUnitsItem, SecondaryUnitsItem})
        item->setCheckable(true);
    // A unit system of 1 checks Primary. Any other value checks Secondary.
    PrimaryUnitsItem->setChecked(OptionSettings.UnitSystem == 1);
    SecondaryUnitsItem->setChecked(OptionSettings.UnitSystem != 1);
    connect(PrimaryUnitsItem, &QAction::triggered, this, &TKVLSHELLFORM::SIUnitsClick);
    connect(SecondaryUnitsItem, &QAction::triggered, this, &TKVLSHELLFORM::EngUnitsClick);

    auto* aboutSeparator = new QAction(this);
    aboutSeparator->setSeparator(true);
    AboutFORMIKItem = new QAction(QStringLiteral("About FORMIK"), this);
    AboutFORMIKItem->setObjectName(QStringLiteral("AboutFORMIKItem"));
    // The Windows menu has eight items here (Input to Cascade), so both insertions append. The
    // window list that RebuildWindowList adds comes after them.
    InsertAt(Windows1, 8, aboutSeparator);
    InsertAt(Windows1, 9, AboutFORMIKItem);
    connect(AboutFORMIKItem, &QAction::triggered, this, &TKVLSHELLFORM::AboutKVLSHELL1Click);
}

int TKVLSHELLFORM::FixedFileItems() const
{
    return FormikMode ? FormikFileItems : ShellFileItems;
}

// The recent files start after the fixed items and the separator that follows them. For example,
// in the shell, actions 0 to 10 are fixed, 11 is the separator, and 12 onward are the files.
QList<QAction*> TKVLSHELLFORM::RecentFileItems() const
{
    return File1->actions().mid(FixedFileItems() + 1);
}

void TKVLSHELLFORM::LoadFileNameList()
{
    const QString path = resolvePath(ProgramDir + QStringLiteral("/KVLSHELL.FNL"));
    if (!isFile(path))
        return;
    QStringList names;
    // An unreadable list leaves the menu with no recent section, because FixFileNameList is then
    // not called.
    if (!loadRecentFileList(path, names))
        return;
    // Entries written in other letters (upper-cased by an older version)
    // are shown and kept under the files' real names.
    for (const QString& name : std::as_const(names))
        FileNameList.append(resolvePath(name));
    FixFileNameList();
}

void TKVLSHELLFORM::FixFileNameList()
{
    const int fixed = FixedFileItems();
    // Everything after the fixed items and their separator is removed, so rebuilding never
    // duplicates entries.
    while (File1->actions().size() > fixed + 1) {
        QAction* last = File1->actions().constLast();
        File1->removeAction(last);
        // Only actions this window made are deleted. deleteLater lets an item whose own triggered
        // handler is running finish first.
        if (last->parent() == File1 || last->parent() == this)
            last->deleteLater();
    }
    // The separator is added only when it is missing. It is added even when the list is empty.
    if (File1->actions().size() == fixed)
        AddSeparator(File1, "RecentSeparator");
    const int count = int(FileNameList.size());
    // A long name is shown with its middle left out, so that the menu stays
    // a menu; the whole name stands in the status line and the tooltip.
    const QFontMetrics metrics(File1->font());
    // For example, if 'x' is 7 pixels wide, names wider than 504 pixels lose their middle.
    const int widest = metrics.horizontalAdvance(QLatin1Char('x')) * RecentNameColumns;
    File1->setToolTipsVisible(true);
    // The newest entry is kept last in FileNameList and shown first. With the list [a, b, c], the
    // menu reads "1. c", "2. b", "3. a", with data 2, 1 and 0.
    for (int i = 0; i < count; ++i) {
        const QString& name = FileNameList.at(count - 1 - i);
        auto* item = new QAction(QString::number(i + 1) + QStringLiteral(". ")
                                     + metrics.elidedText(name, Qt::ElideMiddle, widest),
                                 File1);
        item->setStatusTip(name);
        item->setToolTip(name);
        item->setData(count - 1 - i);  // the entry's index
        connect(item, &QAction::triggered, this, [this, item] { OpenFileItem(item); });
        File1->addAction(item);
    }
}

void TKVLSHELLFORM::FormDestroy()
{
    // A main window whose creation stopped (no settings) writes nothing.
    if (!Created || Destroyed)
        return;
    // The flag is set before writing, so the second caller (closeEvent, then the destructor)
    // returns at once.
    Destroyed = true;
    // An empty ProgramDir falls back to the root, so changeDirectory is never given an empty path.
    changeDirectory(resolvePath(ProgramDir.isEmpty() ? QStringLiteral("/") : ProgramDir));
    const QString path = resolvePath(ProgramDir + QStringLiteral("/KVLSHELL.FNL"));
    QString error;
    // A failed write is reported, and exit goes on.
    if (!saveRecentFileList(path, FileNameList, &error))
        ShowKindMessage(QStringLiteral("The recent-file list could not be written to ") + path
                            + QStringLiteral(": ") + error,
                        mkError, true);
}

void TKVLSHELLFORM::FindIndexFiles()
{
    const QString dir = resolvePath(ProgramDir.isEmpty() ? QStringLiteral("/") : ProgramDir);
    changeDirectory(dir);
    IndexFilesFound = false;
    // Hidden files count too. Unsorted order means the directory's own order.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().endsWith(QLatin1String(".IDX"), Qt::CaseInsensitive)) {
            IndexFilesFound = true;
            // Every match overwrites the last one. With several .IDX files, which name remains
            // depends on the directory's order. The match is case-insensitive, so ".idx" counts
            // too.
            LastIndexFile = entry.fileName();
        }
    }
}

QList<TChildForm*> TKVLSHELLFORM::Children() const
{
    QList<TChildForm*> list;
    // Creation order keeps the Windows menu numbering stable while the focus moves between
    // windows.
    for (QMdiSubWindow* window : Area->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* child = qobject_cast<TChildForm*>(window))
            list.append(child);
    }
    return list;
}

TChildForm* TKVLSHELLFORM::ActiveChild() const
{
    // This is null when no window was recorded, when the recorded one is gone, and whenever the
    // area holds no child.
    if (Active.isNull() || Children().isEmpty())
        return nullptr;
    return Active.data();
}

void TKVLSHELLFORM::AddChild(TChildForm* child)
{
    // Any change the child reports re-runs the menu rules, so items follow its file name and kind.
    connect(child, &TChildForm::Changed, this, &TKVLSHELLFORM::UpdateMenu);
    Area->addSubWindow(child);
    // Placed before it is shown: a text window then lays out its lines for
    // the size it shows them at, once.
    PlaceNewChild(Area, child);
    child->show();
    ActivateChild(child);
}

void TKVLSHELLFORM::ActivateChild(TChildForm* child)
{
    Area->setActiveSubWindow(child);
    child->raise();
    // The keyboard focus goes into the window too. Otherwise the main
    // window keeps its focus in the window that had it last (a companion
    // picture opened beside a form, say), and a window manager that gives
    // the main window the focus later makes that window the active one.
    if (!child->isAncestorOf(focusWidget()))
        child->setFocus(Qt::OtherFocusReason);
    // A window that is made active while the main window is hidden does not
    // report it; record it here so that the menus follow it at once.
    Active = child;
    UpdateMenu();
}

void TKVLSHELLFORM::ShowTableItem(const QString& tableFile)
{
    Table1->setText(QStringLiteral("Table ") + tableFile);
    Table1->setEnabled(true);
}

// This gives an empty icon until the setup dialog exists.
QIcon TKVLSHELLFORM::LinkGlyph(int index) const
{
    return SetupDlg ? SetupDlg->LinkGlyph(index) : QIcon();
}

void TKVLSHELLFORM::UpdateMenu()
{
    TChildForm* child = ActiveChild();
    // Without an active child, the Edit and Parametrics menus close entirely. The KORVAL menu
    // stays open, so Calculate and the other commands keep their last state.
    if (!child) {
        for (QAction* item : {RunTable1, Print1, OverlayPlot1, ModifyPlot1, Save1, Saveas1})
            item->setEnabled(false);
        SetMenu(Edit1, false);
        SetMenu(Parametrics1, false);
        return;
    }
    for (QAction* item : {Save1, Saveas1, Print1, RebuildKORVAL1})
        SetItem(item, true);
    SetMenu(Parametrics1, true);
    SetMenu(KORVAL1, true);
    SetMenu(Edit1, true);
    // These start off, so a kind whose row says Keep never inherits an enabled Compile Module or
    // plot item from the previous window.
    for (QAction* item : {OverlayPlot1, ModifyPlot1, CompileModule1})
        item->setEnabled(false);

    // One row per item: the state for each group of kinds; -1 leaves it.
    enum { Off = 0, On = 1, Keep = -1, ByExt = 2 };
    struct Row {
        QAction* item;
        int editors, form, viewers, plot, table, other;
    };
    // Each row gives the state per group of kinds. ByExt decides by the file's extension. Keep
    // leaves the item as the previous window left it.
    const Row rows[] = {
        {Find1, On, Off, On, Off, Off, Keep},
        {Replace1, On, Off, Off, Off, Off, Keep},
        {SearchAgain1, On, Off, On, Off, On, Keep},
        {Copy1, On, On, On, On, On, Keep},
        {Cut1, On, On, Off, Off, On, Keep},
        {Undo1, On, Off, Off, Off, Off, Keep},
        {Paste1, On, On, Off, Off, On, Keep},
        {Calculate1, ByExt, On, Off, Off, Off, Keep},
        {NewTable1, ByExt, On, Off, Off, Off, Keep},
        {RunTable1, Off, Off, Off, Off, On, Keep},
        {CompileModule1, ByExt, Off, Off, Off, Off, Off},
        {AlterTable1, Off, Off, Off, Keep, On, Keep},
        {InsertDeleteRuns1, Off, Off, Off, Keep, On, Keep},
        {InsertDeleteVars1, Off, Off, Off, Keep, On, Keep},
        {OverlayPlot1, Off, Off, Off, On, Off, Off},
        {ModifyPlot1, Off, Off, Off, On, Off, Off},
    };
    const int kind = child->Tag;
    const bool editor = kind == DeckWindow || kind == TextWindow;
    // Only deck and text windows are judged by extension. A form source window is handled by its
    // kind alone.
    const QString ext = editor ? MenuExtension(child->FileName()) : QString();
    for (const Row& row : rows) {
        int state;
        switch (kind) {
        case DeckWindow:
        case FormSourceWindow:
        case TextWindow: state = row.editors; break;
        case FormWindow: state = row.form; break;
        case ListingWindow:
        case OutputWindow: state = row.viewers; break;
        case PlotWindow: state = row.plot; break;
        case TableWindow: state = row.table; break;
        default: state = row.other; break;
        }
        // Worked cases: a deck window "run.dck" gives ".DCK", which turns Calculate and New Table
        // on and Compile Module off. A text window "m.for" gives ".FOR", which turns Compile
        // Module on and Calculate off. A form source window turns Calculate and New Table on and
        // Compile Module off.
        if (state == ByExt) {
            if (kind == FormSourceWindow)
                state = row.item == CompileModule1 ? Off : On;
            else if (row.item == CompileModule1)
                state = ext == QLatin1String(".FOR") ? On : Off;
            else
                state = ext == QLatin1String(".DCK") || ext == QLatin1String(".KVD")
                                || ext == QLatin1String(".DEK")
                            ? On
                            : Off;
        }
        if (state != Keep)
            SetItem(row.item, state == On);
    }
}

void TKVLSHELLFORM::RebuildWindowList()
{
    // The list from the last opening is removed first, so it is rebuilt each time the menu opens.
    for (QAction* item : WindowListItems) {
        Windows1->removeAction(item);
        item->deleteLater();
    }
    WindowListItems.clear();
    const QList<TChildForm*> list = Children();
    if (list.isEmpty())
        return;
    auto* separator = new QAction(Windows1);
    separator->setSeparator(true);
    Windows1->addAction(separator);
    WindowListItems.append(separator);
    int number = 0;
    for (TChildForm* child : list) {
        // Numbers start at 1 and follow creation order, matching Children().
        auto* item = new QAction(QString::number(++number) + QLatin1Char(' ')
                                     + child->windowTitle(),
                                 Windows1);
        item->setCheckable(true);
        item->setChecked(child == Area->activeSubWindow());
        // The guarded pointer makes a click on an entry whose window has since been deleted do
        // nothing.
        connect(item, &QAction::triggered, this, [this, child = QPointer<TChildForm>(child)] {
            if (child)
                ActivateChild(child);
        });
        Windows1->addAction(item);
        WindowListItems.append(item);
    }
}

void TKVLSHELLFORM::Exit1Click()
{
    // The same road as the window's close box.
    close();
}

bool TKVLSHELLFORM::RefuseToCloseWhileWaiting()
{
    // A run, a table series or a command around a run waits for its program
    // with the event loop running, and goes on with this window and its
    // children when the program ends: they may not be freed under it.
    const QStringList waits = waitingFor();
    if (waits.isEmpty())
        return false;
    // Only the last entry waitingFor reports is named in the message.
    ShowKindMessage(windowTitle() + QStringLiteral(" cannot close while it waits for ")
                        + waits.last()
                        + QStringLiteral(" to end. Close that program first, then exit."),
                    mkInformation, true);
    return true;
}

void TKVLSHELLFORM::closeEvent(QCloseEvent* event)
{
    if (RefuseToCloseWhileWaiting()) {
        event->ignore();
        return;
    }
    // Every child is asked its own close question before any closes: one
    // refusal ends the questions and keeps every window and the program.
    // (Closing each in turn would go on to the next window after a refusal,
    // and close the ones answered No while the program keeps running.)
    const QList<TChildForm*> list = Children();
    for (TChildForm* child : list) {
        if (!child->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
    // Each has answered: they close without asking again.
    for (TChildForm* child : list)
        delete child;
    // The children are gone. FormDestroy writes the recent files now, and the destructor's later
    // call returns at its guard.
    FormDestroy();
    event->accept();
}

void TKVLSHELLFORM::Print1Click()
{
    if (!PrintDlg)
        return;
    PrintDlg->FormActivate();
    // The print runs only on Ok. FormActivate first readies the dialog for the current window.
    if (dialogs().runModal(*PrintDlg) == Ok)
        PrintDlg->OKBtnClick();
}

void TKVLSHELLFORM::CreateDistributable1Click()
{
    if (!CreateIDDlg)
        return;
    CreateIDDlg->FormActivate();
    if (dialogs().runModal(*CreateIDDlg) == Ok)
        CreateIDDlg->OKBtnClick();
}

void TKVLSHELLFORM::PrintSetup1Click()
{
    dialogs().printerSetup();
}

void TKVLSHELLFORM::Setup1Click()
{
    // The dialog may decline to open. The menus are refreshed either way.
    if (!SetupDlg || !SetupDlg->FormActivate()) {
        UpdateMenu();
        return;
    }
    // On Ok, every child is repainted so that changed settings show. The menus are refreshed
    // afterwards in both cases.
    if (dialogs().runModal(*SetupDlg) == Ok) {
        for (TChildForm* child : Children())
            child->update();
    }
    UpdateMenu();
}

void TKVLSHELLFORM::AboutKVLSHELL1Click()
{
    if (AboutBox)
        dialogs().runModal(*AboutBox);
}

void TKVLSHELLFORM::ShowHelpFile(const QString& name)
{
    // The help viewer of this desktop stands in for the Windows help
    // program, which reported a missing file itself.
    const QString path = ProgramDir + QLatin1Char('/') + name;
    const QString resolved = resolvePath(path);
    // The message names the path as built from ProgramDir, not the resolved one.
    if (!isFile(resolved)) {
        ShowKindMessage(QStringLiteral("Cannot find the help file ") + path + QLatin1Char('.'),
                        mkError, true);
        return;
    }
    // The desktop's handler for the file type shows the file. There is no process to wait for.
    if (!openDocument(resolved))
        ShowKindMessage(QStringLiteral("No program is set up to show the help file ") + path
                            + QLatin1Char('.'),
                        mkError, true);
}

// The FORMIK personality renames this item "FORMIK Help" and shows its own file.
void TKVLSHELLFORM::KORVALIndex1Click()
{
    ShowHelpFile(FormikMode ? QStringLiteral("FORMIK.HLP") : QStringLiteral("KVLSHELL.HLP"));
}

void TKVLSHELLFORM::KORVALIndex2Click()
{
    ShowHelpFile(QStringLiteral("Typeindx.Hlp"));
}

void TKVLSHELLFORM::KORVALErrorMessges1Click()
{
    ShowHelpFile(QStringLiteral("Error.Hlp"));
}

// Only form views hold unit-dependent values. Other kinds of windows are left alone.
void TKVLSHELLFORM::ConvertFormViews(int fromSystem, int toSystem)
{
    for (TChildForm* child : Children()) {
        if (child->Tag == FormWindow) {
            child->ConvertUnits(fromSystem, toSystem);
            child->update();
        }
    }
}

void TKVLSHELLFORM::SetUnitSystem(int system)
{
    // The check mark follows the unit system; only a change converts the
    // form views. The setting is not stored by these commands.
    const int previous = OptionSettings.UnitSystem;
    PrimaryUnitsItem->setChecked(system == 1);
    SecondaryUnitsItem->setChecked(system == 2);
    // For example, with UnitSystem 1, choosing Secondary moves the check, stores 2 and converts
    // from 1 to 2. Choosing Primary again while it is 1 only resets the checks.
    if (previous == system)
        return;
    OptionSettings.UnitSystem = system;
    ConvertFormViews(previous, system);
}

void TKVLSHELLFORM::SIUnitsClick()
{
    SetUnitSystem(1);
}

void TKVLSHELLFORM::EngUnitsClick()
{
    SetUnitSystem(2);
}

// The caption is set each time the menu opens, so it follows UseMoltera after a setup change.
void TKVLSHELLFORM::Utilities1Click()
{
    DORVIK1->setText(UseMoltera ? QStringLiteral("MOLTERA") : QStringLiteral("DORVIK"));
}

// This is switched on each time the menu opens. Nothing here switches it off.
void TKVLSHELLFORM::FORMIK1Click()
{
    SetItem(CreateDistributable1, true);
}

void TKVLSHELLFORM::Plot1Click()
{
    // New Plot is offered only when PlotFilesPresent finds plot files for the opener's current
    // input file. UpdateMenu then sets the overlay and modify items for the active window.
    SetItem(NewPlot1, PlotFilesPresent(Opener->CurrentInputFile));
    UpdateMenu();
}

}  // namespace kvl
