#pragma once

// The item-help window: the help topic of an input-form item, from the help
// file beside the form.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace kvl {

class TFORMIKForm;

class THelpDlg : public QDialog {
    Q_OBJECT
public:
    explicit THelpDlg(QWidget* parent = nullptr);

    int HelpNumber = 0;     // the topic; 0 for an item without help
    QString FileName;       // the input-form file
    const TFORMIKForm* Form = nullptr;  // the form whose item asks for help

    // Caption from the item with this help number, and the topic's text.
    void FormActivate();
    void GetHelpText(int n);

    QPlainTextEdit* Info1 = nullptr;
    QPushButton* OKBtn = nullptr;
};

}  // namespace kvl
