#pragma once

#include <QDialog>

class QLabel;

namespace kvl {

// The About box: the program's name, what it is for, and its version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Comments;
    QLabel* Version;

    // The caption as the desktop shows it in the title bar, and the width
    // the box needs for it there.
    QString ShownCaption() const;
    int CaptionWidth() const;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace kvl
