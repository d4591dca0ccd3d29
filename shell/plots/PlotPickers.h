#pragma once

// The boxes that Plot Setup and Modify Plot share: each axis's format,
// limits, scale kind and tick count, the line style, symbol and colour
// pickers, and the OK and Cancel buttons under them. Each dialog places them
// in its own grids, so that it keeps its own layout around them.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;

namespace kvl {

struct TPlotDef;

// A 57 x 18 white picture box with a black frame, drawn by its owner.
class TPlotSwatch final : public QWidget {
    Q_OBJECT
public:
    explicit TPlotSwatch(std::function<void(QPainter&, const QRect&)> paint,
                         QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

// A plot dialog inherits these beside QDialog; the boxes are children of
// the dialog and live as long as it.
class TPlotPickers {
public:
    QComboBox* XStyle = nullptr;
    QComboBox* YStyle = nullptr;
    QComboBox* XDigits = nullptr;
    QComboBox* YDigits = nullptr;
    QLineEdit* MinXV = nullptr;
    QLineEdit* MaxXV = nullptr;
    QLineEdit* MinYV = nullptr;
    QLineEdit* MaxYV = nullptr;
    QRadioButton* LinearX = nullptr;
    QRadioButton* LogX = nullptr;
    QRadioButton* LinearY = nullptr;
    QRadioButton* LogY = nullptr;
    QLineEdit* TicksVX = nullptr;
    QLineEdit* TicksVY = nullptr;

    // The look of the line the pickers show: style 0 none, 1 thin, 2 thick,
    // 3 dashed; symbol 0 none, 1 to 15; colour 0 to 15.
    int LineStyle = 0;
    int Symbol = 0;
    int ColorIndex = 0;
    TPlotSwatch* PaintLine = nullptr;
    TPlotSwatch* PaintSymbol = nullptr;
    TPlotSwatch* PaintColor = nullptr;
    QCheckBox* SmoothingBox = nullptr;
    QCheckBox* LegendBox = nullptr;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The spin arrows: each steps its picker, wrapping around, and repaints it.
    void SpinLineDownClick();
    void SpinLineUpClick();
    void SpinSymbolDownClick();
    void SpinSymbolUpClick();
    void SpinColorDownClick();
    void SpinColorUpClick();

protected:
    ~TPlotPickers() = default;

    // Adds axis ('X' or 'Y') boxes to grid, whose widget holds them: from
    // (row, column) the rows Format (style, offered as styles, and
    // decimals), Minimum, Maximum, Linear/Log and No. of Ticks. With a
    // gridlinesName, a Gridlines box of that name follows the tick count and
    // is returned; otherwise the tick count takes its place.
    QCheckBox* AddAxisBoxes(QGridLayout* grid, int row, int column, char axis,
                            const QStringList& styles, const QString& gridlinesName = {});
    // Shows the scale kinds, formats and decimals of plot's axes.
    void ShowAxisFormats(const TPlotDef& plot);

    // Makes the three picture boxes and the Smoothing and legend boxes,
    // children of owner; the legend box has the caption legendCaption.
    void MakeLineBoxes(QWidget* owner, const QString& legendCaption);
    // Adds the Line, Symbol and Color rows from row: a label, the picture
    // box and its spin arrows, named "SpinLine", "SpinSymbol", "SpinColor"
    // with "Up" or "Down".
    void AddLinePickers(QGridLayout* grid, int row, QWidget* owner);
    void RepaintSwatches();

    // Makes OK (the default button) and Cancel, and lays the dialog out:
    // the axis groups side by side over the rows on the left and the buttons
    // at the bottom right.
    void LayOut(QDialog* dialog, QWidget* xGroup, QWidget* yGroup, QGridLayout* rows);
};

}  // namespace kvl
