#pragma once

// Modify Plot: edits an open plot window in place (titles, limits, scale
// kinds, ticks, gridlines, label formats, the legend, and the look of one
// line) and can delete a line. Made for one use by its opener.

#include "platform/Dialogs.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvl {

class TPlotForm;
class TPlotSwatch;

class TModPlot : public QDialog {
    Q_OBJECT
public:
    explicit TModPlot(QWidget* parent = nullptr);

    QPointer<TPlotForm> PlotForm;

    // Fills the dialog from the plot and shows it through the dialog seam.
    Button Run();

    // The current line, 1-based (0 when none).
    int CurrentLine = 0;
    int LineStyle = 0;
    int Symbol = 0;
    int ColorIndex = 0;

    void FormActivate();
    void SetPlotLineInfo();
    void PlotLineBoxClick();
    void OKBtnClick();
    void DeleteClick();
    void SpinLineDownClick();
    void SpinLineUpClick();
    void SpinSymbolDownClick();
    void SpinSymbolUpClick();
    void SpinColorDownClick();
    void SpinColorUpClick();

    QLineEdit* XAxisLabel = nullptr;
    QLineEdit* YAxisLabel = nullptr;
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
    QCheckBox* XGridlines = nullptr;
    QCheckBox* YGridLines = nullptr;
    QComboBox* PlotLineBox = nullptr;
    QPushButton* Delete = nullptr;
    TPlotSwatch* PaintLine = nullptr;
    TPlotSwatch* PaintSymbol = nullptr;
    TPlotSwatch* PaintColor = nullptr;
    QCheckBox* SmoothingBox = nullptr;
    QCheckBox* LegendBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    bool Done_ = false;  // OK or Delete has done its work
};

}  // namespace kvl
