#pragma once

// The plot window: one frame with a common X and Y axis and up to 50 lines,
// moved and resized with the mouse, saved to and opened from a saved plot
// file (.KVP).

#include "shell/ChildForm.h"
#include "shell/plots/logic/PlotDef.h"
#include "shell/plots/logic/PlotDraw.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace kvl {

class TPlotForm;

// The window's client area: it paints the plot and takes the mouse.
class TPlotSurface final : public QWidget {
    Q_OBJECT
public:
    explicit TPlotSurface(TPlotForm* form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TPlotForm* form_;
};

class TPlotForm : public TChildForm {  // kind 4000
    Q_OBJECT
public:
    explicit TPlotForm(TChildHost& host, QWidget* parent = nullptr);

    // Reads a saved plot into this new window; false after a clear message,
    // with the window as it was (the caller then closes it).
    bool Open(const QString& fileName);
    // Writes the saved plot file; false after a clear message, the old file
    // whole.
    bool Save(const QString& fileName);
    QString FileName() const override { return FileName_; }
    // The data file Plot Setup made the plot from (empty for an opened one).
    QString DataFile;
    // The name Save As proposes: the plot's own file, else the data file's
    // base name (the plot's own, else fallbackDataFile) with ".KVP", never
    // the data file itself, which a plot saved over would destroy.
    QString ProposedSaveName(const QString& fallbackDataFile) const;
    // The close question is asked whether or not the plot changed, so a
    // plot always counts as holding something to save.
    bool IsModified() const override { return true; }
    // File > Save: under the plot's own file; a new plot asks host for a
    // name first. Save As proposes ProposedSaveName.
    bool SaveCommand() override;
    QString SaveAsProposal(const QString& plotDataFile) const override;
    void SaveAs(const QString& name) override;
    bool FormCloseQuery() override;
    // Closes without the question (the last line deleted, the windows of a
    // run disposed of).
    void CloseWithoutQuery();

    // Repaints the plot at once.
    void DisplayPlot();
    // The plot record or frame changed: the next paint draws it anew.
    void PlotChanged();

    // Printing: the caption above the plot, the plot scaled to the page's
    // width and centred on it, from the top margin of the print job's page.
    bool CanPrint() const override { return true; }
    int PrintHeight(const TPrintJob& job) override;
    void Print(TPrintJob& job) override;

    // Mouse handling of the client area, in client coordinates.
    void FormMouseDown(QPoint position);
    void FormMouseMove(QPoint position);
    void FormMouseUp(QPoint position);
    // Opens Modify Plot for this plot; a press that belongs to the double
    // click starts no drag.
    void FormDblClick();

    TPlotSurface* Surface() const { return Surface_; }

    TPlotDef PlotDef;
    TPlotFrame Frame;
    QRect PlotArea;   // the frame's rectangle, made at every paint
    QRect SizeBox;    // 20 x 20 around the frame's bottom-right corner
    bool Moving = false;
    bool Sizing = false;
    bool SkipNextPress = false;
    QRect DragRect;
    QPoint DragAnchor;
    TPlotExtents Extents;
    int MaxLabelWidth = 0;

    // Paints the plot into painter (the surface's paint and tests).
    void PaintOn(class QPainter& painter, const class QRegion& region);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateAreas();
    long double PrintScale(const TPrintJob& job) const;
    TPlotExtents ScreenExtents() const;

    TPlotSurface* Surface_ = nullptr;
    QImage Backing_;
    bool BackingValid_ = false;

public:
    int Renders = 0;  // times the plot was drawn into its picture (tests count them)

private:
    QString FileName_;
    bool SkipCloseQuery_ = false;
};

}  // namespace kvl
