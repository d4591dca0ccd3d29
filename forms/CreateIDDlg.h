#pragma once

// "Create FORMIK Distributable": packs input forms, the files they name,
// the support files and a settings file into one directory.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kvl {

// The destination directory with a trailing separator; kept between
// showings of the dialog.
extern QString DistributableDir;

class TCreateIDDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCreateIDDlg(QWidget* parent = nullptr);

    // Fills the entries from RIROZIVO.DFT when it exists.
    void FormActivate();
    void BrowseBtnClick();
    void theDirEditEnter();
    // Builds the distributable; false when the destination could not be
    // made (reported).
    bool OKBtnClick();

    QLineEdit* TitleEdit;
    QLineEdit* AuthorEdit;
    QLineEdit* theDirEdit;
    QPlainTextEdit* thelist;
    QPushButton* BrowseBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QCheckBox* EncodeCB;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kvl
