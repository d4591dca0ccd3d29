#pragma once

// "Select Project": the entries of a project index file with their pictures
// and help texts, and the viewer of a plain help text.

#include "forms/logic/IndexFile.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kvl {

class TChildHost;

class TIndexDlg : public QDialog {
    Q_OBJECT
public:
    // host opens the entry chosen.
    explicit TIndexDlg(TChildHost& host, QWidget* parent = nullptr);

    QString IndexFile;   // set before the dialog is shown

    // Reads the index into the dialog unless an entry is being opened.
    void FormActivate();
    void theListClick();
    void OKBtnClick();
    void theListDblClick();
    void HelpBtnClick();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* theList;
    QLabel* Image1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    QList<TIndexEntry> Entries;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    int ChosenRow() const;
    const TIndexEntry* Chosen() const;
    TChildHost& Host_;
    bool Busy = false;
    // An index that cannot be read is reported once while the dialog is
    // shown: closing the report activates the dialog again, which reads the
    // index again.
    bool ReadFailureShown = false;
};

class TAddHelpDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAddHelpDlg(QWidget* parent = nullptr);

    QString HelpFile;
    QString Subject;
    bool HandedToHelpSystem = false;   // the desktop's viewer took the file

    void SetupWindow();
    void CopyBClick();

    QPlainTextEdit* HelpMemo;
    QPushButton* OKBtn;
    QPushButton* CopyB;
};

}  // namespace kvl
