#pragma once

// How the online plotter draws its model: number formats, colours, the plot
// area, the time and value axes, titles, legends, the simulated-time line
// and the curves. Everything goes through a small canvas, so that the window
// paints it with QPainter and tests record it with fixed font metrics.

#include "runner/logic/OnlinePlot.h"

#include <QByteArray>
#include <QColor>
#include <QLine>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace korval {

struct TNumFormat {
    bool Fixed = true;
    int Digits = 2;
    bool operator==(const TNumFormat&) const = default;
};

// Fixed with 2 decimals for 0; fixed with s - ln|v| / 2.3025 decimals (cut
// towards zero, at least 0) within 1e-6..1e6; exponent with 4 decimals else.
TNumFormat ChooseNumberFormat(int significant, double v);
// Exponent with 2 decimals beyond 1e-4..1e4; else fixed, decimals from the
// label step t (or v when t is 0).
TNumFormat ChooseAxisFormat(double t, double v);
// Fixed: Digits decimals. Exponent: d.dddE+dd with at least two exponent
// digits. No leading blanks; a magnitude of exactly 1e99 is "inf" / "-inf".
QByteArray FormatNumber(TNumFormat format, double v);
// "Simulation Time =" + the time in 7 places with 2 decimals + " [hr]".
QByteArray SimulationTimeText(double t);

// Labels along a time axis, from the left: a label is drawn only when it
// stands at least gap pixels right of the last one drawn (lastRight, the
// last pixel of that label, starts at -999), so that no two labels run
// together however many divisions the axis has. True when the label at
// left, width pixels wide, is to be drawn; lastRight then moves to its end.
bool TakeLabelPlace(int& lastRight, int left, int width, int gap);

// The runner's colour table; any other index gives def.
QColor PaletteColor(int index, QColor def = QColor(0, 0, 0));
// Colour of the k-th curve of a page (1..20).
QColor CurveColor(int k);

inline constexpr int PlotMarginSide = 100;
inline constexpr int PlotMarginTop = 100;
inline constexpr int PlotMarginBottom = 70;
inline constexpr int TickLengthX = 3;
inline constexpr int MinorTicksX = 4;
inline constexpr int TickLengthY = 2;
inline constexpr int MinorTicksY = 4;
inline constexpr int AxisZoneMargin = 20;

enum class PlotFont { AxisTitle, Time, Label };

struct CanvasPen {
    QColor color;
    int width = 1;
    bool dotted = false;
    QColor gap;  // a dotted pen's gaps are filled with this colour when valid
    bool operator==(const CanvasPen&) const = default;
};

class PlotCanvas {
public:
    virtual ~PlotCanvas() = default;
    virtual void fillRect(const QRect& rect, const QColor& color) = 0;
    virtual void line(int x1, int y1, int x2, int y2, const CanvasPen& pen) = 0;
    // Each of the lines in one pen, as line() draws it.
    virtual void lines(const std::vector<QLine>& lines, const CanvasPen& pen)
    {
        for (const QLine& l : lines)
            line(l.x1(), l.y1(), l.x2(), l.y2(), pen);
    }
    // Text with its top-left corner at (x, y) on an opaque background; a
    // rotated text reads upwards from (x, y).
    virtual void text(int x, int y, const QByteArray& text, PlotFont font, const QColor& color,
                      const QColor& back, bool rotated = false) = 0;
    virtual int textWidth(PlotFont font, const QByteArray& text) = 0;
    virtual int textHeight(PlotFont font) = 0;
    // Clip to rect; nullptr removes the clip.
    virtual void setClip(const QRect* rect) = 0;
};

// Where texts stand that later texts replace (the time line, legend entries
// and the values written over them): the box of the text last written at
// each place. Text output on the Windows platform painted a background box
// as wide as its text only, and its blanks were wide enough to cover what
// stood there before; ours are not, so a shorter text also clears the rest
// of the box it replaces.
class TextPlaces {
public:
    // Writes text at (x, y) on back, hiding what the text last written there
    // left beyond it.
    void write(PlotCanvas& canvas, int x, int y, const QByteArray& text, PlotFont font,
               const QColor& color, const QColor& back);
    // The canvas was cleared: no text stands anywhere.
    void clear() { boxes_.clear(); }

private:
    std::map<std::pair<int, int>, QSize> boxes_;
};

// The plot area in Windows rectangle terms: right and bottom are the
// first pixel outside.
struct PlotBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// What the run has computed since the screen was last refreshed: the new
// segments of the shown page's curves and the time of the time line. They
// are drawn into the window's picture in one go when the screen is about to
// be refreshed, not one at a time. Segments that stay within one pixel
// column are joined into one vertical line, which covers the same pixels:
// a run of many steps to a pixel then costs a few lines per column.
struct PendingDrawing {
    struct Column {
        bool open = false;
        int x = 0;
        int yMin = 0;
        int yMax = 0;
        int lastY = 0;
    };
    // By curve number k (1..20) of the shown page.
    std::array<std::vector<QLine>, 21> lines;
    std::array<Column, 21> columns;
    bool time = false;
    double simTime = 0;
    bool anything = false;

    void clear();
    // The segment (x1, y1)-(x2, y2) of curve k, which continues the last one
    // added for k when it starts where that one ended.
    void addSegment(int k, int x1, int y1, int x2, int y2);
    // Ends the open column of curve k: its next segment does not continue.
    void breakCurve(int k);
};

// Drawing state of the plotter window.
struct PlotView {
    int ClientWidth = 800;
    int ClientHeight = 600;
    int TabBarHeight = 0;
    bool BlackBackground = true;
    bool ThickLines = false;
    QColor LabelBackColor = QColor(240, 240, 240);

    PlotBox PlotRect;
    int PlotWidth = 0;
    int PlotHeight = 0;
    PlotBox LeftAxisZone;
    PlotBox RightAxisZone;
    std::vector<int> PointX;  // 1-based
    int DrawnWidth = 0;
    int LeftLabelWidth = 25;
    int RightLabelWidth = 25;
    int ValuePoint = 1;
    bool LegendShown = false;
    PendingDrawing Pending;
    TextPlaces Texts;
    // The point that the run queued last and its coordinates, by curve
    // number k: the next point's segments start there. Every layout, which
    // any change of size, page or axis goes through, forgets it.
    int QueuedPoint = 0;
    int QueuedX = 0;
    struct QueuedCurve {
        int y = 0;
        // y is left to find when the point lay within the column's values.
        bool yLater = false;
        // The values placed in the column at QueuedX since the curve's
        // last break: their pixels are drawn or queued.
        bool column = false;
        double low = 0;
        double high = 0;
    };
    std::array<QueuedCurve, 21> Queued{};

    CanvasPen CurvePen(int k) const { return {CurveColor(k), ThickLines ? 2 : 1, false, QColor()}; }
    CanvasPen AxisPen() const { return {BlackBackground ? Qt::white : Qt::black, 1, false, QColor()}; }
    // Dots in the background's own colour with gaps in the label colour,
    // so that the grid shows in the label colour.
    CanvasPen GridPen() const
    {
        return {BlackBackground ? Qt::black : Qt::white, 1, true, LabelBackColor};
    }
};

// Time of point index (1-based) of the viewed frame.
double PointTime(const PlotModel& model, long double timeStep, int index);

class PlotPainter {
public:
    PlotPainter(PlotModel& model, PlotView& view, PlotCanvas& canvas, long double timeStep)
        : Model_(model), View_(view), Canvas_(canvas), TimeStep_(timeStep)
    {
    }

    // Places the plot area and the axis zones for the client size.
    void Layout();
    // The whole window: plot area, axes, labels, time line and curves.
    void Paint(double simTime, bool shiftDown);
    void DrawAxeX();
    void DrawAxeY(int a);
    void DrawLabels(int index, bool legends, bool titles, bool shiftDown);
    void DrawTime(int index, double t);
    void DrawCurves();
    // Draws what was queued since the last flush (the segments clipped to
    // the plot, the time line, the legends' values while Shift is held) and
    // returns what changed (empty when nothing did): the curves' new part,
    // the time line and the legends apart, so that the screen takes only
    // those and not the whole window between them.
    QRegion FlushPending(bool shiftDown);
    // x of point j of the viewed frame.
    int PointXOf(int j) const;
    int ValueY(const TAxisRec& axis, double v) const;

private:
    PlotModel& Model_;
    PlotView& View_;
    PlotCanvas& Canvas_;
    long double TimeStep_;
};

// x of point j of the viewed frame, y of value v on an axis.
int PointXOf(const PlotModel& model, const PlotView& view, int j);
int ValueYOf(const PlotView& view, const TAxisRec& axis, double v);
// The run's new point PointIdx: its x, and the segment to it of each visible
// curve of the shown page whose new value lies within its axis, queued in
// view.Pending for PlotPainter::FlushPending.
void QueueNewPoint(const PlotModel& model, PlotView& view);
// The time line's new time, queued likewise.
void QueueTime(PlotView& view, double simTime);

// The first stored point whose x is at or right of x, or PointIdx.
int PointAtOrRightOf(const PlotModel& model, const PlotView& view, int x);

}  // namespace korval
