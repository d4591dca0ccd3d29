#pragma once

// The dialogs of the parametric table: New Table (also Insert/Delete Vars),
// Alter Values and Insert or Delete Runs. A command shows one as
//     dlg.FormActivate();
//     if (dialogs().runModal(dlg) == Ok)
//         dlg.OKBtnClick();
// The OK button does the work itself, since a refused input keeps the dialog
// open; OKBtnClick then does nothing more. A scripted run, which answers OK
// without pressing the button, gets the work from that call.

#include <QDialog>
#include <QListWidget>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QAction;

namespace kvl {

class TChildHost;
struct TTableSession;

// A list whose items can be dropped on the other list of the dialog.
class TDropList : public QListWidget {
public:
    explicit TDropList(QWidget* parent = nullptr);
    std::function<void()> OnDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TNewTableDlg : public QDialog {
    Q_OBJECT
public:
    // host adds the windows the dialog makes; tables holds the table it
    // makes or changes.
    TNewTableDlg(TChildHost& host, TTableSession& tables, QWidget* parent = nullptr);

    QString DeckFile;
    bool EditVars = false;

    TDropList* SrcList = nullptr;
    TDropList* DstList = nullptr;
    QPushButton* IncludeBtn = nullptr;
    QPushButton* IncAllBtn = nullptr;
    QPushButton* ExcludeBtn = nullptr;
    QPushButton* ExAllBtn = nullptr;
    QLineEdit* Runs = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // New Table: offers the named constants of DeckConstants. Insert/Delete
    // Vars: when both lists are empty, the table's columns go to the table
    // list in column order and the deck's other constants to the file list.
    void FormActivate();
    void SetButtons();
    int GetFirstSelection(QListWidget* list) const;
    void MoveSelected(QListWidget* list, QListWidget* target);
    void SetItem(QListWidget* list, int index);
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillEditVarsLists();
    void NewTable();
    void RebuildColumns();
    TChildHost& Host_;
    TTableSession& Tables_;
    bool Activated_ = false;
    bool Done_ = false;
};

class TAlterValuesDlg : public QDialog {
    Q_OBJECT
public:
    // tables holds the table whose values it sets, and the run range.
    explicit TAlterValuesDlg(TTableSession& tables, QWidget* parent = nullptr);

    QLineEdit* FirstRunV = nullptr;
    QLineEdit* LastRunV = nullptr;
    QListWidget* ListBox = nullptr;
    QRadioButton* ClearValues = nullptr;
    QRadioButton* SetValues = nullptr;
    QLabel* FirstValueL = nullptr;
    QLineEdit* FirstValue = nullptr;
    QLineEdit* IncorLast = nullptr;
    QLabel* LastIncBox = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* LastValue1 = nullptr;
    QAction* Increment1 = nullptr;
    QAction* Multiplier1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* HelpBtn = nullptr;
    int FillMode = 1;

    void FormActivate();
    void ClearValuesClick();
    void SetValuesClick();
    void SetFillMode(int mode);
    // Applies the dialog to the table; true when an input was refused.
    bool FillTable();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Refuse(QLineEdit* box);
    bool Activated_ = false;
    TTableSession& Tables_;
    bool Done_ = false;
};

class TInsertRunsDlg : public QDialog {
    Q_OBJECT
public:
    // tables holds the table whose runs it inserts or deletes.
    explicit TInsertRunsDlg(TTableSession& tables, QWidget* parent = nullptr);

    QLineEdit* RowsEdit = nullptr;
    QRadioButton* InsertButton = nullptr;
    QRadioButton* DeleteButton = nullptr;
    QRadioButton* Attop = nullptr;
    QRadioButton* Atbottom = nullptr;
    QRadioButton* AfterRow = nullptr;
    QLineEdit* AfterRowEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    bool InsertRows = true;
    int Position = 0;   // 0 at top, 1 at bottom, 2 after row
    int AfterRowValue = 2;
    int RowsValue = 10;

    void FormActivate();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetPosition(int position);
    void Refuse(QLineEdit* box);
    bool Activated_ = false;
    TTableSession& Tables_;
    bool Done_ = false;
};

}  // namespace kvl
