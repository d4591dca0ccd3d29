#pragma once

// "Select Windows to Print": which child windows to print, in which order,
// and the print job on the printer.

#include <QDialog>
#include <QHash>
#include <QPointer>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kvl {

class TCanvas;
class TChildForm;
class TChildHost;

class TPrintDlg : public QDialog {
    Q_OBJECT
public:
    // host offers the windows to print.
    explicit TPrintDlg(TChildHost& host, QWidget* parent = nullptr);

    // Fills the lists: the active child to print, the others to choose from.
    void FormActivate();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    // The chosen windows, in print order (closed ones left out).
    QList<TChildForm*> Chosen() const;
    // The print job on a canvas; OKBtnClick runs it on the printer.
    void PrintTo(TCanvas& canvas);
    void OKBtnClick();

    QListWidget* SrcList;
    QListWidget* DstList;
    QPushButton* IncludeBtn;
    QPushButton* IncAllBtn;
    QPushButton* ExcludeBtn;
    QPushButton* ExAllBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    TChildHost& Host;
    QHash<QListWidgetItem*, QPointer<TChildForm>> Windows;
    void MoveSelected(QListWidget* from, QListWidget* to);
    void MoveAll(QListWidget* from, QListWidget* to);
    void UpdateButtons();
};

}  // namespace kvl
