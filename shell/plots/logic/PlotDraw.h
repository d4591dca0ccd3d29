#pragma once

// Drawing of a plot against a small canvas, so that the geometry can be
// checked with a recording canvas and fixed font metrics, and painted on the
// screen through QPainter.

#include "shell/plots/logic/PlotDef.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstdint>

namespace kvl {

// The plot colour of an index (platform colour numbers, red in the low byte).
uint32_t PlotColor(int index);
long double PlotDecimalLog(long double x);
long double PlotPower(long double exponent, long double base);
// Round (halves to even) into an integer, NaN and values beyond the integer
// range guarded.
int PlotRound(long double x);

struct TPlotFont {
    int Size = 12;        // pixels
    bool Bold = false;
    bool Rotated = false; // text running upward
    bool operator==(const TPlotFont&) const = default;
};

enum class PlotPenStyle { Solid, Dotted };

class TPlotCanvas {
public:
    virtual ~TPlotCanvas() = default;
    virtual void SetPen(PlotPenStyle style, int width, uint32_t color) = 0;
    // Fill of polygons and ellipses; hollow = no fill.
    virtual void SetBrush(uint32_t color, bool hollow = false) = 0;
    virtual void Line(QPoint from, QPoint to) = 0;
    virtual void Polygon(const QVector<QPoint>& points) = 0;  // closed by the caller
    virtual void Ellipse(const QRect& box) = 0;
    virtual void FillRect(const QRect& rect, uint32_t color) = 0;
    virtual void SetFont(const TPlotFont& font) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    // Writes text with its top-left corner at (x, y) in the current font
    // (a rotated font turns it about that point), transparent background.
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // Limits drawing to rect (its right and bottom edges outside it), or
    // lifts the limit.
    virtual void ClipTo(const QRect& rect) = 0;
    virtual void ClipReset() = 0;
    // Whether rect meets the region being painted.
    virtual bool Visible(const QRect& rect) = 0;
};

struct TPlotFrame {
    int Left = 100;
    int Top = 20;
    int Right = 400;
    int Bottom = 225;
    QRect Area() const { return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)); }
};

struct TPlotExtents {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

struct TDrawResult {
    TPlotExtents Extents;
    int MaxLabelWidth = 0;
};

// Draws the whole plot on the canvas: for the first line the axes, ticks,
// labels and titles; for every line its data and the frame; the legend.
// On paper (printing) the legend has no box and the extents stay as the
// frame gives them.
TDrawResult DisplayPlot(const TPlotDef& plot, const TPlotFrame& frame, TPlotCanvas& canvas,
                        long double scale = 1.0L, bool printing = false);

// Where a plot goes on the page: the window's frame mapped from the screen
// extents at the print scale, to the right of twice the left margin and below
// the top margin, centred across the page and lowered by 20 scaled pixels
// for the caption; the caption's left edge centres it over the frame.
struct TPagePlacement {
    TPlotFrame Frame;
    int CaptionX = 0;
};
TPagePlacement PlacePlotOnPage(const TPlotFrame& frame, const TPlotExtents& extents,
                               long double scale, int pageWidth, int printLeft,
                               int printMargin, int captionWidth);

// The print scale: printer pixels per window pixel for a client area of the
// given size on a page of the given size.
long double PlotPrintScale(int pageWidth, int pageHeight, bool landscape, int clientWidth,
                           int clientHeight);
// The height the plot takes on paper at that scale.
int PlotPrintHeight(const TPlotFrame& frame, long double scale);
// The print scale made small enough that a plot plotWidth window pixels wide
// (its drawn extents) and plotHeight high (its frame and the room below it
// that PlotPrintHeight counts) fits the page inside the print margins,
// whatever the window's size.
long double FitPlotScale(long double scale, int plotWidth, int plotHeight, int pageWidth,
                         int pageHeight, int printLeft, int printMargin);
// The width of a thick line's pen at a drawing scale: never less than a thin
// line's.
int ThickWidth(long double scale);

// One plot symbol (1 to 15, larger numbers wrap) centred on (x, y).
void DrawSymbol(TPlotCanvas& canvas, int x, int y, int symbol, int colorIndex,
                long double scale = 1.0L);

// A tick of an axis: value, whether it carries a label, whether it is the last.
struct TPlotTick {
    long double Value = 0;
    bool Label = false;
    bool Last = false;
};
// Tick n (from 1) of an axis (0 X, 1 Y) after the previous tick's value.
TPlotTick NextTick(const TPlotDef& plot, int axis, int n, long double previous);
int ValueToPixel(const TPlotDef& plot, const TPlotFrame& frame, int axis, long double v);

// ValueToPixel for many values of one axis: what does not change from value
// to value is worked out once.
class TAxisPixels {
public:
    TAxisPixels(const TPlotDef& plot, const TPlotFrame& frame, int axis);
    int operator()(long double v) const;
    // Whether the axis has a place for the value: a logarithmic axis has
    // none for 0, a value below 0 or one that is not finite.
    bool Places(long double v) const { return !log_ || (v > 0 && std::isfinite(v)); }

private:
    int origin_ = 0;
    int span_ = 0;
    bool log_ = false;
    long double lo_ = 0;
    long double range_ = 1;
};

// Draws a polyline point by point. With merge (for a one-pixel solid pen)
// the points that follow each other in one pixel column are drawn as one
// vertical span from the lowest to the highest: the same pixels as their
// segments, drawn once, which a million points in a few hundred columns
// need.
class TPolylineSpans {
public:
    TPolylineSpans(TPlotCanvas& canvas, bool merge);
    void Add(QPoint p);
    // Ends the polyline here: the next point starts a new one.
    void Break();
    void Finish();

private:
    void FlushColumn();

    TPlotCanvas& Canvas_;
    bool Merge_;
    QPoint Last_;
    int Low_ = 0;
    int High_ = 0;
    int ColumnPoints_ = 0;  // points gathered in Last_'s column; 0 before the first
};

}  // namespace kvl
