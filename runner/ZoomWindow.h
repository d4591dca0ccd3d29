#pragma once

// The zoom window (a part of the frame in memory, enlarged), the Scale Axis
// dialog of the plotter's and the zoom window's axes, and the Select Time
// Frame dialog of the plotter's frame arrows.

#include "runner/logic/Zoomu.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace korval {

class TOnlineWindow;

class TScaleAxisDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TScaleAxisDlg(QWidget* parent = nullptr);

    // Shows Min, Max and Divisions in the boxes.
    void FormActivate();
    // Reads both boxes; a box that holds no number beeps and is selected,
    // and the dialog stays open.
    void OKBtnClick();

    long double Min = 0;
    long double Max = 0;
    int Divisions = 5;

    QLineEdit* MinEdit = nullptr;
    QLineEdit* MaxEdit = nullptr;
    QSpinBox* DivEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TSelTimeDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TSelTimeDlg(QWidget* parent = nullptr);
    // Fills the list with the frames the run has reached; the first selected.
    void FormActivate(const PlotModel& model);
    QListWidget* ListBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

class TZoomWindow final : public QWidget {
    Q_OBJECT
public:
    explicit TZoomWindow(TOnlineWindow& plotter);

    // Caption, step and no cursor line: on every showing by the plotter.
    void FormActivate();
    // The three axis zones around ZoomRect; a click opens the Scale Axis
    // dialog for that axis.
    void FormMouseDown(const QPoint& pos);
    // The cursor line and the values at its time, while Shift is held.
    void FormMouseMove(const QPoint& pos, Qt::KeyboardModifiers modifiers);

    PlotBox ZoomRect;
    long double ZoomStep = 0;
    int ZoomCursorX = -99999;
    // The read-out written over the legend, when one is shown.
    std::optional<QList<ZoomPainter::Line>> Readout;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TOnlineWindow& Plotter_;
};

}  // namespace korval
