#pragma once

// TDoneYN: the question at the end of a run in the online plotter, whether to
// leave the plotter. Its caption is set by the caller.

#include <QDialog>

class QLabel;
class QPushButton;

namespace korval {

class TDoneYN final : public QDialog {
    Q_OBJECT
public:
    explicit TDoneYN(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // Yes
    QPushButton* BitBtn2 = nullptr;  // No
    QLabel* VerNo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
};

}  // namespace korval
