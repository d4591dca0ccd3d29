#pragma once

// TForm1: the plain window behind the runner's start-up, so that the open
// dialog and any start-up box stand in front of something of the runner.

#include <QWidget>

namespace korval {

class TForm1 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormDeactivate();
};

}  // namespace korval
