#pragma once

// Modify Plot: edits an open plot window in place (titles, limits, scale
// kinds, ticks, gridlines, label formats, the legend, and the look of one
// line) and can delete a line. Made for one use by its opener.

#include "platform/Dialogs.h"
#include "shell/plots/PlotPickers.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvl {

class TPlotForm;

class TModPlot : public QDialog, public TPlotPickers {
    Q_OBJECT
public:
    explicit TModPlot(QWidget* parent = nullptr);

    QPointer<TPlotForm> PlotForm;

    // Fills the dialog from the plot and shows it through the dialog seam.
    Button Run();

    // The current line, 1-based (0 when none).
    int CurrentLine = 0;

    void FormActivate();
    void SetPlotLineInfo();
    void PlotLineBoxClick();
    void OKBtnClick();
    void DeleteClick();

    QLineEdit* XAxisLabel = nullptr;
    QLineEdit* YAxisLabel = nullptr;
    QCheckBox* XGridlines = nullptr;
    QCheckBox* YGridLines = nullptr;
    QComboBox* PlotLineBox = nullptr;
    QPushButton* Delete = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    bool Done_ = false;  // OK or Delete has done its work
};

}  // namespace kvl
