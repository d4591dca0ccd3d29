/*
 * A dialog that clears or fills a range of runs in one column of the session's current table. The
 * constructor builds the widgets and wiring; the first show fills the column list and run boxes
 * from the session; Apply and OK both go through FillTable, which checks the input, writes the
 * column's values and refreshes the grid. FillTable reports failure as true, and OK closes the
 * dialog only on a false result. The run range that FillTable clamps is stored back in the
 * session, so the next dialog starts from it.
 */
#include "shell/logic/Lib1.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvl {

TAlterValuesDlg::TAlterValuesDlg(TTableSession& tables, QWidget* parent)
    : QDialog(parent), Tables_(tables)
{
    setWindowTitle(QStringLiteral("Alter Table Values"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Each line edit gets an object name so it can be found by name.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    FirstRunV = edit("FirstRunV");
    LastRunV = edit("LastRunV");
    FirstValue = edit("FirstValue");
    IncorLast = edit("IncorLast");
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ClearValues = new QRadioButton(QStringLiteral("Clear Values"), this);
    ClearValues->setObjectName(QStringLiteral("ClearValues"));
    SetValues = new QRadioButton(QStringLiteral("Set Values"), this);
    SetValues->setObjectName(QStringLiteral("SetValues"));
    FirstValueL = new QLabel(QStringLiteral("First Value"), this);
    LastIncBox = new QLabel(QStringLiteral("Increment"), this);
    LastIncBox->setObjectName(QStringLiteral("LastIncBox"));
    // The sunken label acts as a button: a mouse press on it opens PopupMenu (see eventFilter),
    // and its caption names the current fill mode.
    LastIncBox->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PopupMenu = new QMenu(this);
    LastValue1 = PopupMenu->addAction(QStringLiteral("Last Value"));
    Increment1 = PopupMenu->addAction(QStringLiteral("Increment"));
    Multiplier1 = PopupMenu->addAction(QStringLiteral("Multiplier"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Apply"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setVisible(false);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("First Run"), this), 0, 0);
    form->addWidget(FirstRunV, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Last Run"), this), 1, 0);
    form->addWidget(LastRunV, 1, 1);
    form->addWidget(ClearValues, 2, 0);
    form->addWidget(SetValues, 2, 1);
    form->addWidget(FirstValueL, 3, 0);
    form->addWidget(FirstValue, 3, 1);
    form->addWidget(LastIncBox, 4, 0);
    form->addWidget(IncorLast, 4, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox);
    top->addLayout(form);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* b : {OKBtn, Button1, Cancel, HelpBtn})
        bottom->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);

    connect(ClearValues, &QRadioButton::clicked, this, &TAlterValuesDlg::ClearValuesClick);
    connect(SetValues, &QRadioButton::clicked, this, &TAlterValuesDlg::SetValuesClick);
    connect(LastValue1, &QAction::triggered, this, [this] { SetFillMode(fmLastValue); });
    connect(Increment1, &QAction::triggered, this, [this] { SetFillMode(fmIncrement); });
    connect(Multiplier1, &QAction::triggered, this, [this] { SetFillMode(fmMultiplier); });
    connect(OKBtn, &QPushButton::clicked, this, &TAlterValuesDlg::OKBtnClick);
    // Apply ignores FillTable's result, so a refused input leaves the dialog open with the bad box
    // selected.
    connect(Button1, &QPushButton::clicked, this, [this] { FillTable(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    LastIncBox->installEventFilter(this);

    // Increment is set here without calling SetFillMode, so it must match the label's initial
    // "Increment" caption.
    FillMode = fmIncrement;
    SetValues->setChecked(true);
}

void TAlterValuesDlg::showEvent(QShowEvent* event)
{
    // The list and run boxes are filled only on the first show; later shows keep whatever the user
    // left in them.
    if (!Activated_)
        FormActivate();
    QDialog::showEvent(event);
}

bool TAlterValuesDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so the press also reaches the label's normal handling.
    if (watched == LastIncBox && event->type() == QEvent::MouseButtonPress)
        PopupMenu->popup(LastIncBox->mapToGlobal(QPoint(0, 0)));
    return QDialog::eventFilter(watched, event);
}

void TAlterValuesDlg::FormActivate()
{
    Activated_ = true;
    ListBox->clear();
    if (Tables_.Table)
        for (const TTableColumn& c : Tables_.Table->Columns)
            ListBox->addItem(c.ParamName);
    // Selecting row 0 means FillTable has a valid column whenever the table has at least one.
    if (ListBox->count() > 0)
        ListBox->setCurrentRow(0);
    FirstRunV->setText(QString::number(Tables_.FirstRun));
    LastRunV->setText(QString::number(Tables_.LastRun));
    // Reapplies the radio choice so the value boxes' visibility matches it.
    if (ClearValues->isChecked())
        ClearValuesClick();
    else
        SetValuesClick();
}

void TAlterValuesDlg::ClearValuesClick()
{
    // Clearing needs no values, so the value boxes and the mode label are hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{FirstValueL, FirstValue, IncorLast,
                                                      LastIncBox})
        w->setVisible(false);
}

void TAlterValuesDlg::SetValuesClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{FirstValueL, FirstValue, IncorLast,
                                                      LastIncBox})
        w->setVisible(true);
}

void TAlterValuesDlg::SetFillMode(int mode)
{
    // The mode indexes this array directly, so only the three values used by the menu actions are
    // valid.
    static const char* const captions[] = {"Last Value", "Increment", "Multiplier"};
    FillMode = mode;
    LastIncBox->setText(QLatin1String(captions[mode]));
}

bool TAlterValuesDlg::Refuse(QLineEdit* box)
{
    box->selectAll();
    box->setFocus();
    ErrorBeep();
    // True means refused, matching FillTable's failure result.
    return true;
}

bool TAlterValuesDlg::FillTable()
{
    TTableForm* table = Tables_.Table;
    // With no table open there is nothing to fill, so both OK and Apply do nothing.
    if (!table)
        return true;
    bool ok = false;
    const int first = FirstRunV->text().trimmed().toInt(&ok);
    if (!ok)
        return Refuse(FirstRunV);
    // A first run below 1 becomes 1, e.g. "0" gives 1. The session is updated before the later
    // checks, so these values stay even if a later box is refused.
    Tables_.FirstRun = std::max(1, first);
    const int last = LastRunV->text().trimmed().toInt(&ok);
    if (!ok)
        return Refuse(LastRunV);
    // With first run 5 and 40 runs, a last run of 100 becomes 40 and a last run of 3 becomes 5.
    Tables_.LastRun = std::max(Tables_.FirstRun, std::min(last, table->Runs()));
    long double a = 0;
    long double b = 0;
    if (SetValues->isChecked()) {
        a = ParseRealInf(FirstValue->text(), ok);
        if (!ok)
            return Refuse(FirstValue);
        // The second box is read under the meaning chosen by the fill mode, such as a last value,
        // an increment or a multiplier.
        b = ParseRealInf(IncorLast->text(), ok);
        if (!ok)
            return Refuse(IncorLast);
    }
    // List rows start at 0 and table columns are looked up from 1, hence the +1.
    TTableColumn* column = table->FindColumn(ListBox->currentRow() + 1);
    if (ListBox->currentRow() < 0 || !column) {
        ErrorBeep();
        return true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ClearValues->isChecked()) {
        // Run r is stored at index r. The size check skips any runs past the end of the column's
        // values.
        for (int r = Tables_.FirstRun; r <= Tables_.LastRun && size_t(r) < column->Values.size(); ++r)
            column->Values[size_t(r)] = UndefinedValue;
    } else {
        SetParamValues(column->Values, Tables_.FirstRun, Tables_.LastRun, a, b, FillMode);
    }
    QApplication::restoreOverrideCursor();
    table->Modified = true;
    table->RefreshGrid();
    return false;
}

void TAlterValuesDlg::OKBtnClick()
{
    // Done_ makes sure the dialog is accepted only once, even if OK is triggered again before it
    // closes.
    if (Done_)
        return;
    if (!FillTable()) {
        Done_ = true;
        accept();
    }
}

}  // namespace kvl
