#pragma once

// Plot Setup: lists the column data files beside a deck, reads the chosen
// one, and makes a plot window with one line per chosen Y column, or adds
// such lines to an open plot (overlay). The dialog lives for the whole run.

#include "shell/plots/PlotPickers.h"
#include "shell/plots/Plotf.h"
#include "shell/plots/logic/AutoScale.h"
#include "shell/plots/logic/PlotData.h"

#include "platform/Dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace kvl {

// Plots made so far (the number in each new plot's caption), and the working
// record every plot window's record is copied from.
extern int PlotCount;
extern TPlotDef PlotTemplate;

// Reads a "No. of Ticks" box of Plot Setup or Modify Plot. NotWhole: the
// text is not a whole number and the conversion message was shown;
// OutOfRange: a count the drawing cannot use, refused with a message and the
// box selected.
enum class TickBoxResult { Ok, NotWhole, OutOfRange };
TickBoxResult ReadTickBox(QLineEdit* box, int& ticks);

// Refuses a minimum at or below 0 for a logarithmic axis with a message, the
// box selected; true when the minimum can be used.
bool CheckLogMinimum(QLineEdit* box, long double minimum, bool log);

// Shows a plot dialog through the dialog seam. Its OK button does the work
// itself, since a refused box keeps the dialog open, and sets done; a
// scripted OK, which presses no button, gets the work from okClick here, with
// the values the dialog shows. A box refused then has nobody to see it
// selected, so a message names it. Returns Ok when the work was done.
Button RunPlotDialog(QDialog& dialog, bool& done, const std::function<void()>& okClick);

class TPlotSetup : public QDialog, public TPlotPickers {
    Q_OBJECT
public:
    // host adds the windows the dialog makes.
    explicit TPlotSetup(TChildHost& host, QWidget* parent = nullptr);

    // Set by the Plot menu's commands before Run.
    QString PlotFile;
    bool Overlay = false;
    QPointer<TPlotForm> OverlayForm;

    // Activates the dialog, shows it through the dialog seam and closes it;
    // on OK it has made the plot window (added to the main window) or added
    // the lines to OverlayForm. Returns the button that closed it. When the
    // file read at activation is refused (see ReadPlt) and the list offers
    // no other file, the dialog is not shown at all.
    Button Run();

    // The plot window the last OK made or added lines to.
    QPointer<TPlotForm> MadePlot;

    // Bytes of column data a file may take; 0: a quarter of the machine's
    // memory (tests set a small limit).
    qint64 MemoryLimit = 0;

    QString StartPlotFile;
    TPlotData Data;  // HasLabels, HasUnits, Rows, Columns, Labels, Units, ColMin/Max, ColData

    void FormActivate();
    void FormClose();
    // Reads PlotFile into Data. A file that is too large, or that does not
    // hold two columns of numbers, is refused with a message naming it and
    // leaves Data empty (nothing to list, no axis proposed); false then.
    bool ReadPlt();
    void SetXList();
    void SetYList();
    void SetRows();
    void PlotFileListChange();
    void ListBoxXClick();
    void ListBoxYClick();
    void MinMax(int axis);
    TAxisScale ScaleMinMax(int axis) const;
    void OKBtnClick();
    void CancelBtnClick();

    QListWidget* ListBoxX = nullptr;
    QListWidget* ListBoxY = nullptr;
    QComboBox* PlotFileList = nullptr;
    QLineEdit* FromRowV = nullptr;
    QLineEdit* ToRowV = nullptr;

private:
    void FillPlotFileList();
    QString DataPath() const;
    void MakePlot();
    bool CheckAxes();
    // Fills the line's values from the columns read; uses counts the lines
    // still to take each column (the last takes a whole column itself).
    void CopyLineData(TPlotLine& line, std::vector<int>& uses);
    bool AxisHasData(int axis) const;

    TChildHost& Host_;
    QString ListDir_;  // the directory the file list shows
    bool Done_ = false;  // this showing made its plot or added its lines
};

}  // namespace kvl
