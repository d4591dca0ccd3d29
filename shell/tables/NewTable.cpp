/*
 * Implements the dialog that picks which deck constants become table parameters, for a new table
 * or to change the parameters of the open one (EditVars). Two TDropList views hold the file's and
 * the table's parameters; the arrow buttons and drops between the lists move items, and each item
 * keeps the index of its DeckConstants entry so a press on it shows the unit and description. On
 * OK, NewTable builds a fresh table form from the table list, while RebuildColumns reorders the
 * open table's columns, keeping the values of those still listed and making new columns for the
 * rest.
 */
#include "shell/tables/NewTable.h"

#include "shell/ChildHost.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Lib1.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/DeckConst.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Each item carries the index of its entry in DeckConstants (-1: none).
constexpr int EntryRole = Qt::UserRole;

// Gives the DeckConstants entry stored in the item, or null for no item, a -1 index or one past
// the list's end.
const TConstantEntry* EntryOf(const QListWidgetItem* item)
{
    const int i = item ? item->data(EntryRole).toInt() : -1;
    if (!DeckConstants || i < 0 || i >= DeckConstants->size())
        return nullptr;
    return &(*DeckConstants)[i];
}

QListWidgetItem* NewItem(const QString& name, int entry)
{
    // entry is an index into DeckConstants, or -1 when the name matches none.
    auto* item = new QListWidgetItem(name);
    item->setData(EntryRole, entry);
    return item;
}

QPushButton* SpeedButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFixedWidth(32);
    return b;
}

}  // namespace

TDropList::TDropList(QWidget* parent) : QListWidget(parent)
{
    // Several items can be selected, dragged to the other list and dropped there.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

void TDropList::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag is accepted, whatever it carries.
    event->acceptProposedAction();
}

void TDropList::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void TDropList::dropEvent(QDropEvent* event)
{
    // The dialog moves the items itself; the view must not copy or remove any.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A drop back on its own list does nothing; from the other list, the owner's handler moves
    // that list's selected items.
    if (event->source() != this && OnDrop)
        OnDrop();
}

TNewTableDlg::TNewTableDlg(TChildHost& host, TTableSession& tables, QWidget* parent)
    : QDialog(parent), Host_(host), Tables_(tables)
{
    setWindowTitle(QStringLiteral("New Parametric Table"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The file list sorts itself, so items moved back land in name order.
    SrcList = new TDropList(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->setSortingEnabled(true);
    DstList = new TDropList(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    IncludeBtn = SpeedButton(QStringLiteral(">"), this);
    IncAllBtn = SpeedButton(QStringLiteral(">>"), this);
    ExcludeBtn = SpeedButton(QStringLiteral("<"), this);
    ExAllBtn = SpeedButton(QStringLiteral("<<"), this);
    IncludeBtn->setObjectName(QStringLiteral("IncludeBtn"));
    IncAllBtn->setObjectName(QStringLiteral("IncAllBtn"));
    ExcludeBtn->setObjectName(QStringLiteral("ExcludeBtn"));
    ExAllBtn->setObjectName(QStringLiteral("ExAllBtn"));
    // The run count of a new table, 10 unless changed.
    Runs = new QLineEdit(QStringLiteral("10"), this);
    Runs->setObjectName(QStringLiteral("Runs"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    // Made but never shown.
    HelpBtn->setVisible(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Parameters in File"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Parameters in Table"), this), 0, 2);
    grid->addWidget(SrcList, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(DstList, 1, 2);
    auto* runs = new QHBoxLayout;
    runs->addWidget(new QLabel(QStringLiteral("No. of Runs"), this));
    runs->addWidget(Runs);
    runs->addStretch();
    auto* info = new QVBoxLayout;
    info->addWidget(Label1);
    info->addWidget(Label2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(HelpBtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(runs);
    all->addLayout(info);
    all->addLayout(bottom);

    connect(IncludeBtn, &QPushButton::clicked, this, &TNewTableDlg::IncludeBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TNewTableDlg::ExcludeBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TNewTableDlg::IncAllBtnClick);
    connect(ExAllBtn, &QPushButton::clicked, this, &TNewTableDlg::ExcAllBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TNewTableDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A drop on the table list acts as ">" and a drop on the file list as "<", both moving the
    // selected items of the other list.
    DstList->OnDrop = [this] { IncludeBtnClick(); };
    SrcList->OnDrop = [this] { ExcludeBtnClick(); };
    // The filter watches presses on both lists' item areas to show the pressed constant's details.
    SrcList->viewport()->installEventFilter(this);
    DstList->viewport()->installEventFilter(this);
}

void TNewTableDlg::showEvent(QShowEvent* event)
{
    // FormActivate runs once, either called by the command before showing or here on the first
    // show.
    if (!Activated_)
        FormActivate();
    QDialog::showEvent(event);
}

bool TNewTableDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        QListWidget* list = watched == SrcList->viewport() ? SrcList
                            : watched == DstList->viewport() ? DstList
                                                             : nullptr;
        if (list) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // A press on empty space leaves the labels as they were; an item with no entry clears
            // them.
            if (QListWidgetItem* item = list->itemAt(me->position().toPoint())) {
                const TConstantEntry* e = EntryOf(item);
                Label1->setText(e ? e->UnitText : QString());
                Label2->setText(e ? e->Description : QString());
            }
        }
    }
    // The press still goes on to the list, so it selects as usual.
    return QDialog::eventFilter(watched, event);
}

void TNewTableDlg::FormActivate()
{
    Activated_ = true;
    // A new table starts from every constant that has a name, all on the file side.
    if (!EditVars) {
        SrcList->clear();
        DstList->clear();
        if (DeckConstants) {
            for (qsizetype i = 0; i < DeckConstants->size(); ++i)
                if (!(*DeckConstants)[i].Name.isEmpty())
                    SrcList->addItem(NewItem((*DeckConstants)[i].Name, int(i)));
        }
    } else if (SrcList->count() == 0 && DstList->count() == 0) {
        FillEditVarsLists();
    }
    SetButtons();
}

void TNewTableDlg::FillEditVarsLists()
{
    if (!Tables_.Table)
        return;
    // Column names hold at most 30 characters, so a constant matches a column by its first 30.
    auto entryNamed = [](const QString& name) {
        if (DeckConstants)
            for (qsizetype i = 0; i < DeckConstants->size(); ++i)
                if ((*DeckConstants)[i].Name.left(30) == name)
                    return int(i);
        return -1;
    };
    QStringList inTable;
    for (const TTableColumn& c : Tables_.Table->Columns) {
        // Columns go to the table list in their stored order, each tied to its constant when one
        // matches.
        DstList->addItem(NewItem(c.ParamName, entryNamed(c.ParamName)));
        inTable.append(c.ParamName);
    }
    if (DeckConstants)
        for (qsizetype i = 0; i < DeckConstants->size(); ++i) {
            const QString& name = (*DeckConstants)[i].Name;
            // A constant whose truncated name is already a column is left out of the file list.
            if (!name.isEmpty() && !inTable.contains(name.left(30)))
                SrcList->addItem(NewItem(name, int(i)));
        }
}

void TNewTableDlg::SetButtons()
{
    const bool src = SrcList->count() > 0;
    const bool dst = DstList->count() > 0;
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
    // OK needs at least one parameter in the table list.
    OKBtn->setEnabled(dst);
}

int TNewTableDlg::GetFirstSelection(QListWidget* list) const
{
    // Gives the index of the first selected item, or -1 when none is selected.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

void TNewTableDlg::MoveSelected(QListWidget* list, QListWidget* target)
{
    // Walking from the end keeps the indices still to be visited valid while items are taken out;
    // the moved items are appended to target in reverse of their order in list.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!list->item(i)->isSelected())
            continue;
        QListWidgetItem* item = list->takeItem(i);
        item->setSelected(false);
        target->addItem(item);
    }
}

void TNewTableDlg::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    if (list->count() > 0) {
        // The index is kept at most count - 2 and at least 0; for example with 5 items left, 4
        // becomes 3, and with 1 item it becomes 0.
        if (index > list->count() - 2)
            index = list->count() - 2;
        if (index < 0)
            index = 0;
        list->clearSelection();
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    SetButtons();
}

void TNewTableDlg::IncludeBtnClick()
{
    // The first selected position is taken before the move, so the selection lands near where the
    // moved items were.
    const int index = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, index);
    SetButtons();
}

void TNewTableDlg::ExcludeBtnClick()
{
    const int index = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, index);
    SetButtons();
}

void TNewTableDlg::IncAllBtnClick()
{
    while (SrcList->count() > 0)
        DstList->addItem(SrcList->takeItem(0));
    SetItem(SrcList, 0);
    SetButtons();
}

void TNewTableDlg::ExcAllBtnClick()
{
    while (DstList->count() > 0)
        SrcList->addItem(DstList->takeItem(0));
    SetItem(DstList, 0);
    SetButtons();
}

void TNewTableDlg::OKBtnClick()
{
    if (Done_)
        return;
    // EditVars changes the open table; otherwise a new table replaces it.
    if (EditVars)
        RebuildColumns();
    else
        NewTable();
}

void TNewTableDlg::NewTable()
{
    // The checks come before the old table is freed, so that a mistyped
    // run count never costs the open table.
    bool ok = false;
    const int runs = Runs->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowKindMessage(QStringLiteral("'%1' is not a valid integer value").arg(Runs->text()),
                        mkError, false);
        // A run count that is not an integer ends the dialog after the message; a count out of
        // range below keeps it open for retyping.
        reject();
        return;
    }
    if (runs < 1 || runs > MaxTableRuns) {
        ShowKindMessage(QStringLiteral("The number of runs must lie between 1 and %1.")
                            .arg(MaxTableRuns),
                        mkError, true);
        Runs->selectAll();
        Runs->setFocus();
        return;
    }
    // DstList may hold more than MaxTableParams names, since the lists do not limit it.
    if (DstList->count() > MaxTableParams) {
        ShowKindMessage(QStringLiteral("A table holds at most %1 parameters.")
                            .arg(MaxTableParams),
                        mkError, true);
        return;
    }
    // The open table goes only after its own close question: Cancel keeps
    // it, with its edits, and makes no new table.
    if (Tables_.Table) {
        if (!Tables_.Table->FormCloseQuery()) {
            reject();
            return;
        }
        // Freed only after its close question allowed it, so a cancelled question keeps the old
        // table.
        delete Tables_.Table.data();
    }
    std::vector<TTableColumn> columns;
    for (int i = 0; i < DstList->count(); ++i)
        columns.push_back(NewTableColumn(i + 1, DstList->item(i)->text(), runs));
    // Make resets the session's run range to 1 through runs.
    TTableForm* form = Tables_.Make(Host_, runs, DstList->count());
    Tables_.Table = form;
    form->Columns = std::move(columns);
    form->RefreshGrid();
    form->DeckFile = DeckFile;
    // The deck's table under the name it has on disk when there is one, so
    // that saving the new table asks before it replaces that file.
    const QString companion = CompanionFile(DeckFile, QStringLiteral(".TBL"));
    // Without a companion file the name is the deck name plus .TBL; either way cut to 255
    // characters.
    form->TableFile =
        (companion.isEmpty() ? DeckFile + QStringLiteral(".TBL") : companion).left(255);
    form->setWindowTitle(form->TableFile);
    Host_.AddChild(form);
    // The host lists the new table's file name, the same text as the window title.
    Host_.ShowTableItem(form->TableFile);
    Done_ = true;
    accept();
}

void TNewTableDlg::RebuildColumns()
{
    TTableForm* form = Tables_.Table;
    if (!form) {
        reject();
        return;
    }
    if (DstList->count() > MaxTableParams) {
        ShowKindMessage(QStringLiteral("A table holds at most %1 parameters.")
                            .arg(MaxTableParams),
                        mkError, true);
        return;
    }
    const int params = DstList->count();
    // Runs come from the open table, so new columns get as many values as the kept ones.
    const int runs = form->Runs();
    std::vector<TTableColumn>& old = form->Columns;
    for (TTableColumn& c : old)
        c.Remap = 0;
    // A parameter name is kept to 30 characters in its column, so a longer
    // constant name is compared as the column holds it.
    for (int i = 0; i < DstList->count(); ++i) {
        const QString name = DstList->item(i)->text().left(30);
        for (TTableColumn& c : old)
            if (c.ParamName == name) {
                // Remap holds the 1-based place the column takes; example: old A, B, C and list B,
                // D, A give B 1, A 3 and C 0.
                c.Remap = int16_t(i + 1);
                break;
            }
    }
    std::vector<TTableColumn> columns;
    for (int i = 0; i < DstList->count(); ++i) {
        auto kept = std::find_if(old.begin(), old.end(),
                                 [&](const TTableColumn& c) { return c.Remap == i + 1; });
        if (kept != old.end()) {
            // A kept column takes its values with it and is renumbered to its new place; in the
            // example D is new and gets column 2.
            TTableColumn c = std::move(*kept);
            c.Column = int16_t(i + 1);
            columns.push_back(std::move(c));
        } else {
            columns.push_back(NewTableColumn(i + 1, DstList->item(i)->text(), runs));
        }
    }
    form->Columns = std::move(columns);
    form->Modified = true;
    // The row count stays; one grid column more than parameters, for the run numbers.
    form->SetGridSize(form->RowCount(), params + 1);
    form->FormResize();
    Done_ = true;
    accept();
}

}  // namespace kvl
