#pragma once

// The zoom window's logic: the zoom selection from a rubber band, its
// drawing and Shift read-out, the Select Time Frame list and the Scale Axis
// dialog's numbers.

#include "runner/logic/OnlineDraw.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace korval {

// A rubber band over the plot (left, top, right, bottom in client
// coordinates) becomes the zoom selection of the current page: points,
// times and both axes' zoom ranges. False when it covers fewer than four
// stored points (last - first < 3), too few to zoom.
bool SelectZoom(PlotModel& model, const PlotView& view, long double timeStep, int bandLeft,
                int bandTop, int bandRight, int bandBottom);

// x written with the given decimals in fixed notation, no leading blanks.
QByteArray FormatTimeValue(int decimals, double x);
// The lines of the Select Time Frame dialog: frames 1..RunFrame, the run's
// span shared evenly among the frames.
QList<QByteArray> TimeFrameLines(const PlotModel& model);

// A number as the Scale Axis dialog reads it: the whole text (blanks around
// it aside) in C notation; nothing otherwise.
std::optional<double> ReadDecimal(const QString& text);

// What the zoom window draws of the current page.
class ZoomPainter {
public:
    ZoomPainter(PlotModel& model, PlotCanvas& canvas, long double zoomStep,
                long double timeStep, bool blackBackground, QColor labelBackColor,
                bool thickLines)
        : Model_(model), Canvas_(canvas), ZoomStep_(zoomStep), TimeStep_(timeStep),
          Black_(blackBackground), LabelBack_(labelBackColor), Thick_(thickLines)
    {
    }
    // The plot rectangle of a client area: left 130, top 50, right w - 70,
    // bottom h - 50.
    static PlotBox ZoomRectFor(int clientWidth, int clientHeight);
    void Paint(int clientWidth, int clientHeight);
    void DrawAxeX();
    // A value axis: its labels and, for the left axis, its grid lines
    // unless only the labels are asked for.
    void DrawAxeY(int a, bool gridLines = true);
    void DrawCurves();

    struct Line {
        QByteArray text;
        QColor color;
    };
    // The Shift read-out at client x: the lines written over the legend from
    // y 20, 15 apart; nothing when no stored point lies at that time.
    std::optional<QList<Line>> Readout(int x) const;
    // Writes the read-out's lines over the legend that Paint drew.
    void DrawReadout(const QList<Line>& lines);

    PlotBox ZoomRect;

private:
    int TimeX(double t) const;
    // The strip left of the plot where the legend and the read-out stand.
    QRect LegendStrip() const;
    int ValueY(const TAxisRec& axis, double v) const;
    double PointTime(int j) const;

    PlotModel& Model_;
    PlotCanvas& Canvas_;
    long double ZoomStep_;
    long double TimeStep_;
    bool Black_;
    QColor LabelBack_;
    bool Thick_;
    TextPlaces Texts_;
};

}  // namespace korval
