/*
 * Implements the dialog that inserts or deletes runs (grid rows) of the open parametric table. The
 * radio buttons and the two edit boxes are filled from InsertRows, Position, AfterRowValue and
 * RowsValue when the dialog is first shown, and clicks on the radio buttons write InsertRows and
 * Position back. OKBtnClick reads the boxes, turns the choice into a signed count and a position,
 * and shifts every column's values by ShiftRuns before resizing the grid. A refused input keeps
 * the dialog open, and Done_ makes any later OKBtnClick a no-op once the work is done.
 */
#include "shell/ChildHost.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kvl {

TInsertRunsDlg::TInsertRunsDlg(TTableSession& tables, QWidget* parent)
    : QDialog(parent), Tables_(tables)
{
    setWindowTitle(QStringLiteral("Insert or Delete Table Runs"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    RowsEdit = new QLineEdit(this);
    RowsEdit->setObjectName(QStringLiteral("RowsEdit"));
    AfterRowEdit = new QLineEdit(this);
    AfterRowEdit->setObjectName(QStringLiteral("AfterRowEdit"));
    auto* what = new QWidget(this);
    auto* where = new QWidget(this);
    auto radio = [](const char* text, const char* name, QWidget* group) {
        auto* r = new QRadioButton(QLatin1String(text), group);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    InsertButton = radio("Insert Rows", "InsertButton", what);
    DeleteButton = radio("Delete Rows", "DeleteButton", what);
    Attop = radio("At top", "Attop", where);
    Atbottom = radio("At bottom", "Atbottom", where);
    AfterRow = radio("After row", "AfterRow", where);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* whatLayout = new QVBoxLayout(what);
    whatLayout->addWidget(InsertButton);
    whatLayout->addWidget(DeleteButton);
    auto* whereLayout = new QGridLayout(where);
    whereLayout->addWidget(Attop, 0, 0);
    whereLayout->addWidget(Atbottom, 1, 0);
    whereLayout->addWidget(AfterRow, 2, 0);
    whereLayout->addWidget(AfterRowEdit, 2, 1);
    auto* rows = new QHBoxLayout;
    rows->addWidget(new QLabel(QStringLiteral("No. of Rows"), this));
    rows->addWidget(RowsEdit);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(rows);
    all->addWidget(what);
    all->addWidget(where);
    all->addLayout(bottom);

    // Radio clicks update the public fields, so FormActivate on a later showing restores the last
    // choice.
    connect(InsertButton, &QRadioButton::clicked, this, [this] { InsertRows = true; });
    connect(DeleteButton, &QRadioButton::clicked, this, [this] { InsertRows = false; });
    connect(Attop, &QRadioButton::clicked, this, [this] { SetPosition(0); });
    connect(Atbottom, &QRadioButton::clicked, this, [this] { SetPosition(1); });
    connect(AfterRow, &QRadioButton::clicked, this, [this] { SetPosition(2); });
    connect(OKBtn, &QPushButton::clicked, this, &TInsertRunsDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TInsertRunsDlg::showEvent(QShowEvent* event)
{
    // FormActivate may already have been called before the dialog is shown; the flag keeps a
    // second call from overwriting the boxes.
    if (!Activated_)
        FormActivate();
    QDialog::showEvent(event);
}

void TInsertRunsDlg::FormActivate()
{
    Activated_ = true;
    (InsertRows ? InsertButton : DeleteButton)->setChecked(true);
    (Position == 0 ? Attop : Position == 1 ? Atbottom : AfterRow)->setChecked(true);
    AfterRowEdit->setText(QString::number(AfterRowValue));
    RowsEdit->setText(QString::number(RowsValue));
    // The after-row box is usable only when "After row" is the chosen position.
    AfterRowEdit->setEnabled(Position == 2);
}

void TInsertRunsDlg::SetPosition(int position)
{
    Position = position;
    AfterRowEdit->setEnabled(position == 2);
}

void TInsertRunsDlg::Refuse(QLineEdit* box)
{
    // Leaves the dialog open with its result reset, and puts focus and selection on the box so it
    // can be retyped.
    setResult(0);
    box->setFocus();
    box->selectAll();
}

void TInsertRunsDlg::OKBtnClick()
{
    // Set after the table has been changed or closed, so a second call from the command after the
    // modal run does nothing.
    if (Done_)
        return;
    TTableForm* form = Tables_.Table;
    if (!form) {
        reject();
        return;
    }
    const int runs = form->Runs();
    bool ok = false;
    int n = RowsEdit->text().trimmed().toInt(&ok);
    if (!ok)
        return Refuse(RowsEdit);
    // The direction is the radio buttons' alone: a negative count would
    // turn Insert Rows into a deletion and Delete Rows into an insertion.
    if (n < 1) {
        ShowKindMessage(QStringLiteral("The number of rows must be at least 1."), mkError, false);
        return Refuse(RowsEdit);
    }
    const bool deleting = !InsertButton->isChecked();
    // The count becomes negative for a deletion, the sign that ShiftRuns receives.
    if (deleting)
        n = -n;
    // At top, p stays 0.
    int p = 0;
    if (Atbottom->isChecked()) {
        p = runs;
    } else if (AfterRow->isChecked()) {
        p = AfterRowEdit->text().trimmed().toInt(&ok);
        // Runs exist only from 1 to the run count.
        if (!ok || p < 0 || p > runs)
            return Refuse(AfterRowEdit);
    }
    if (deleting && n < 0) {
        // Deleting k runs after row p removes runs p + 1 to p + k, as far as
        // they exist, and no others; at the bottom they are the last k.
        const int k = std::min(-n, runs);
        if (Atbottom->isChecked())
            p = runs - k;
        // Example: 10 runs, delete 3 after row 8: k = 3, n = -min(3, 2) = -2, removing runs 9 and
        // 10; delete 4 at bottom: p = 6, n = -4.
        n = -std::min(k, runs - p);
    }
    // Deleting as many runs as the table has leaves no runs, so the table window is closed
    // instead.
    if (n <= -runs) {
        Done_ = true;
        accept();
        form->close();
        return;
    }
    // The new run count must not exceed MaxTableRuns.
    if (runs + n > MaxTableRuns)
        return Refuse(RowsEdit);
    Done_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int total = runs + n;
    Tables_.LastRun = total;
    int inputError = 0;
    // The highest input error code among the host's child windows decides whether the change goes
    // ahead.
    for (const TChildForm* child : form->Host().Children())
        inputError = std::max(inputError, child->InputErrorCode());
    if (inputError != 0) {
        QApplication::restoreOverrideCursor();
        ShowKindMessage(ErrorNumberText(inputError), mkError, true);
        accept();
        return;
    }
    for (TTableColumn& c : form->Columns)
        c.Values = ShiftRuns(c.Values, p, n);
    // One grid row more than the runs, for the header row.
    form->SetGridSize(total + 1, form->ColCount());
    form->Modified = true;
    QApplication::restoreOverrideCursor();
    form->FormResize();
    accept();
}

}  // namespace kvl
