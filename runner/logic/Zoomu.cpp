/*
 * Turns a rubber band drawn over the online plot into zoom ranges stored in the PlotModel, and
 * draws those ranges in the zoom window. SelectZoom writes ZoomFirstPoint, ZoomLastPoint,
 * ZoomTimeMin, ZoomTimeMax and each axis's ZoomMin and ZoomMax. ZoomPainter reads them back
 * through TimeX, ValueY and PointTime, so a selection must come before any painting. Paint sets
 * ZoomRect and clears the text places, and Readout and DrawReadout depend on both, so they only
 * make sense after a Paint. Curves are counted across both axes, hidden ones included, so the
 * legend, the curves and the read-out give each curve the same colour.
 */
#include "runner/logic/Zoomu.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korval {

namespace {

int truncCoordinate(double v)
{
    if (std::isnan(v))
        return 0;
    // NaN becomes 0, and the clamp to ±1e6 keeps the conversion to int in range, even for infinite
    // values.
    return int(std::trunc(std::clamp(v, -1e6, 1e6)));
}

int roundCoordinate(double v)
{
    if (std::isnan(v))
        return 0;
    return RoundEven(std::clamp(v, -1e6, 1e6));
}

}  // namespace

bool SelectZoom(PlotModel& m, const PlotView& v, long double timeStep, int bandLeft, int bandTop,
                int bandRight, int bandBottom)
{
    const PlotBox& r = v.PlotRect;
    // When no stored point reaches bandLeft, first stays at PointIdx and the selection holds one
    // point, so it is refused.
    int first = m.PointIdx;
    for (int j = 1; j <= m.PointIdx && j < int(v.PointX.size()); ++j)
        if (v.PointX[j] >= bandLeft) {
            first = j;
            break;
        }
    int last = first;
    // last starts at first, so a band right of every point still gives last >= first.
    for (int j = m.PointIdx; j >= first && j >= 1; --j)
        if (j < int(v.PointX.size()) && v.PointX[j] <= bandRight) {
            last = j;
            break;
        }
    m.ZoomFirstPoint = first;
    m.ZoomLastPoint = last;
    // fd is one frame's duration; frameStart is the time of the viewed frame's left edge.
    const double fd = double(m.FramePoints * timeStep);
    const double frameStart = (m.ViewFrame - 1) * fd + m.PageInfo[m.CurPage].TimeMin;
    // A plot size of zero or less is taken as 1 pixel, so the divisions below never divide by
    // zero.
    const double width = v.PlotWidth > 0 ? v.PlotWidth : 1;
    const double height = v.PlotHeight > 0 ? v.PlotHeight : 1;
    m.ZoomTimeMin = frameStart + fd / width * (v.PointX[first] - r.left);
    m.ZoomTimeMax = frameStart + fd / width * (v.PointX[last] - r.left);
    for (int a = 1; a <= 2; ++a) {
        TAxisRec& ax = m.Pages[m.CurPage][a];
        // The distance is measured upward from the plot's bottom. With Min 0, Max 100, height 200,
        // r.bottom 300, band bottom 250 and top 150, this gives ZoomMin 25 and ZoomMax 75.
        ax.ZoomMin = ax.Min + (ax.Max - ax.Min) / height * std::max(0, r.bottom - bandBottom);
        ax.ZoomMax =
            ax.Min + (ax.Max - ax.Min) / height * std::min(v.PlotHeight, r.bottom - bandTop);
    }
    return last - first >= 3;
}

QByteArray FormatTimeValue(int decimals, double x)
{
    return FormatNumber({true, decimals}, x);
}

QList<QByteArray> TimeFrameLines(const PlotModel& m)
{
    const TPageInfo& info = m.PageInfo[m.CurPage];
    const double d = (info.TimeMax - info.TimeMin) / (m.FrameCount > 0 ? m.FrameCount : 1);
    QList<QByteArray> lines;
    for (int i = 1; i <= m.RunFrame; ++i) {
        const double a = info.TimeMin + (i - 1) * d;
        lines.append("Time: " + FormatTimeValue(1, a) + " to " + FormatTimeValue(1, a + d));
    }
    return lines;
}

std::optional<double> ReadDecimal(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars accepts no leading '+', so it is skipped here.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // "inf" and "nan" are no numbers to the dialog: the box shows "inf" for
    // the engine's 1e99 mark, and OK must not take it back as infinity.
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------- ZoomPainter

PlotBox ZoomPainter::ZoomRectFor(int clientWidth, int clientHeight)
{
    // A 400×300 client gives the box 130,50 to 330,250. A client narrower than 200 pixels gives a
    // right edge left of the left one.
    return {130, 50, clientWidth - 70, clientHeight - 50};
}

int ZoomPainter::TimeX(double t) const
{
    const double span = Model_.ZoomTimeMax - Model_.ZoomTimeMin;
    // A zero time span puts every time on the left edge instead of dividing by zero.
    if (span == 0)
        return ZoomRect.left;
    // The time is mapped linearly onto the plot's width. With ZoomTimeMin 2, ZoomTimeMax 4 and the
    // edges at 130 and 330, t 3 lands at 230.
    return ZoomRect.left
           + roundCoordinate((t - Model_.ZoomTimeMin) / span * (ZoomRect.right - ZoomRect.left));
}

int ZoomPainter::ValueY(const TAxisRec& axis, double v) const
{
    const long double span = static_cast<long double>(axis.ZoomMax) - axis.ZoomMin;
    if (span == 0)
        return ZoomRect.bottom;
    // Screen y grows downward, so the value's height is subtracted from the bottom. The height is
    // truncated, not rounded, and computed in long double so that a range beyond a double's limits
    // stays finite.
    return ZoomRect.bottom
           - truncCoordinate(double((static_cast<long double>(v) - axis.ZoomMin) / span
                                    * (ZoomRect.bottom - ZoomRect.top)));
}

double ZoomPainter::PointTime(int j) const
{
    // The time of stored point j of the viewed frame, counted from the page's TimeMin in steps of
    // ZoomStep_.
    return double(Model_.PageInfo[Model_.CurPage].TimeMin
                  + (Model_.ViewFrame - 1) * Model_.FramePoints * TimeStep_ + (j - 1) * ZoomStep_);
}

void ZoomPainter::Paint(int clientWidth, int clientHeight)
{
    // Set first: every drawing method below reads ZoomRect.
    ZoomRect = ZoomRectFor(clientWidth, clientHeight);
    Texts_.clear();
    const PlotBox& r = ZoomRect;
    Canvas_.fillRect(QRect(0, 0, clientWidth, clientHeight), LabelBack_);
    const QRect plot(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The frame is drawn one pixel inside the right and bottom edges, so it stays within the
    // filled plot.
    Canvas_.fillRect(plot, Black_ ? Qt::black : Qt::white);
    const CanvasPen frame{Qt::black, 1, false, QColor()};
    Canvas_.line(r.left, r.top, r.right - 1, r.top, frame);
    Canvas_.line(r.right - 1, r.top, r.right - 1, r.bottom - 1, frame);
    Canvas_.line(r.right - 1, r.bottom - 1, r.left, r.bottom - 1, frame);
    Canvas_.line(r.left, r.bottom - 1, r.left, r.top, frame);
    DrawAxeX();
    DrawAxeY(1);
    DrawAxeY(2);
    // Only the curves are clipped to the plot, so a segment past the zoom range never crosses the
    // axis labels.
    Canvas_.setClip(&plot);
    DrawCurves();
    Canvas_.setClip(nullptr);
}

void ZoomPainter::DrawAxeX()
{
    const PlotBox& r = ZoomRect;
    const TPageInfo& info = Model_.PageInfo[Model_.CurPage];
    const CanvasPen grid{Black_ ? Qt::black : Qt::white, 1, true, LabelBack_};
    const int w = r.right - r.left;
    // At most one division a pixel, whatever the dialog was given.
    const int n = info.ZoomDivisions < 1 ? 0 : std::min(info.ZoomDivisions, std::max(w, 1));
    if (n >= 1) {
        const double span = Model_.ZoomTimeMax - Model_.ZoomTimeMin;
        const TNumFormat format = ChooseAxisFormat(
            info.Divisions != 0 ? span / info.Divisions : 0, Model_.ZoomTimeMax);
        int lastRight = -999;
        const int gap = Canvas_.textWidth(PlotFont::Label, " ");
        for (int i = 0; i <= n; ++i) {
            const int x = r.left + RoundEven(double(i) * w / n);
            const QByteArray label = FormatNumber(format, Model_.ZoomTimeMin + span * i / n);
            const int width = Canvas_.textWidth(PlotFont::Label, label);
            // Each label is centred on its tick and drawn only when TakeLabelPlace grants it room
            // after lastRight, with one blank's width as the gap.
            if (TakeLabelPlace(lastRight, x - width / 2, width, gap))
                Canvas_.text(x - width / 2, r.bottom + 5, label, PlotFont::Label, Qt::black,
                             LabelBack_);
            // The two end ticks lie on the frame, so only the inner ones get grid lines.
            if (i > 0 && i < n)
                Canvas_.line(x, r.top, x, r.bottom - 1, grid);
        }
    }
    // The legend, within the strip left of the plot; the axis labels are
    // drawn after it and stand over it.
    const QRect strip = LegendStrip();
    Canvas_.setClip(&strip);
    Texts_.write(Canvas_, 1, 1, "<--Axis", PlotFont::Label, Qt::black, LabelBack_);
    int y = 20;
    int k = 0;
    for (int a = 1; a <= 2; ++a) {
        if (a == 2) {
            Texts_.write(Canvas_, 1, y, "Axis-->", PlotFont::Label, Qt::black, LabelBack_);
            y += 15;
        }
        const TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
        for (int i = 1; i <= ax.Count; ++i) {
            // k is counted before the visibility test, so a hidden curve still uses up its colour
            // number.
            ++k;
            if (!ax.Visible[i])
                continue;
            Texts_.write(Canvas_, 1, y, ax.Labels[i], PlotFont::Label, CurveColor(k), LabelBack_);
            y += 15;
        }
    }
    Canvas_.setClip(nullptr);
}

QRect ZoomPainter::LegendStrip() const
{
    // The strip spans the client height (ZoomRect.bottom + 50). The max calls keep its size from
    // going negative when the client is tiny.
    return QRect(0, 0, std::max(ZoomRect.left, 0), std::max(ZoomRect.bottom + 50, 0));
}

void ZoomPainter::DrawAxeY(int a, bool gridLines)
{
    const PlotBox& r = ZoomRect;
    const TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
    const int n = ax.ZoomDivisions < 1
                      ? 0
                      : std::min(ax.ZoomDivisions, std::max(ZoomRect.bottom - ZoomRect.top, 1));
    if (n < 1)
        return;  // no labels or grid lines without divisions
    const CanvasPen grid{Black_ ? Qt::black : Qt::white, 1, true, LabelBack_};
    // In long double, as the curves are placed: a span beyond a double's
    // range gives no infinite labels.
    const long double span = static_cast<long double>(ax.ZoomMax) - ax.ZoomMin;
    const TNumFormat format =
        ChooseAxisFormat(ax.Divisions != 0 ? double(span / ax.Divisions) : 0, ax.ZoomMax);
    const int h = r.bottom - r.top;
    for (int i = 0; i <= n; ++i) {
        const int y = r.bottom - RoundEven(double(i) * h / n);
        const QByteArray label = FormatNumber(format, double(ax.ZoomMin + span * i / n));
        // Left-axis labels are right-aligned 4 pixels left of the plot; right-axis labels start 4
        // pixels right of it.
        const int x = a == 1 ? r.left - 4 - Canvas_.textWidth(PlotFont::Label, label) : r.right + 4;
        Canvas_.text(x, y - 10, label, PlotFont::Label, Qt::black, LabelBack_);
        // Grid lines come only from the left axis, so each row is drawn once.
        if (gridLines && a == 1 && i > 0 && i < n)
            Canvas_.line(r.left, y, r.right - 1, y, grid);
    }
}

void ZoomPainter::DrawCurves()
{
    int k = 0;
    for (int a = 1; a <= 2; ++a) {
        const TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
        for (int i = 1; i <= ax.Count; ++i) {
            ++k;
            if (!ax.Visible[i])
                continue;
            const CanvasPen pen{CurveColor(k), Thick_ ? 2 : 1, false, QColor()};
            // Each step draws the segment from point j-1 to point j.
            for (int j = 2; j <= Model_.PointIdx && j < int(ax.Data[i].size()); ++j) {
                const double t = PointTime(j);
                // A segment whose end lies at or after ZoomTimeMin is drawn, so the curve reaches
                // the left edge.
                if (t < Model_.ZoomTimeMin)
                    continue;
                // Points up to one step past ZoomTimeMax are still drawn, so the curve reaches the
                // right edge before the clip cuts it.
                if (t > Model_.ZoomTimeMax + double(ZoomStep_))
                    break;
                // A value that is no number breaks the curve.
                if (!std::isfinite(ax.Data[i][j - 1]) || !std::isfinite(ax.Data[i][j]))
                    continue;
                Canvas_.line(TimeX(PointTime(j - 1)), ValueY(ax, ax.Data[i][j - 1]), TimeX(t),
                        ValueY(ax, ax.Data[i][j]), pen);
            }
        }
    }
}

void ZoomPainter::DrawReadout(const QList<Line>& lines)
{
    // Written over the legend only: never into the plot, and the left
    // axis's labels are put back over it.
    const QRect strip = LegendStrip();
    Canvas_.setClip(&strip);
    int y = 20;
    for (const Line& line : lines) {
        Texts_.write(Canvas_, 1, y, line.text, PlotFont::Label, line.color, LabelBack_);
        y += 15;
    }
    Canvas_.setClip(nullptr);
    // The left axis's labels stand in the strip. They are redrawn without grid lines, which would
    // otherwise be drawn over the curves.
    DrawAxeY(1, false);
}

std::optional<QList<ZoomPainter::Line>> ZoomPainter::Readout(int x) const
{
    const PlotBox& r = ZoomRect;
    const int w = r.right - r.left;
    if (w <= 0 || ZoomStep_ <= 0)
        return std::nullopt;
    const int cx = std::clamp(x, r.left, r.right);
    const double t = Model_.ZoomTimeMin + double(cx - r.left) / w * (Model_.ZoomTimeMax - Model_.ZoomTimeMin);
    const double step = double(ZoomStep_);
    // t is rounded down to a multiple of the step. With step 0.5, t 1.2 and TimeMin 0 in frame 1,
    // tq is 1.0, s is 3 and idx is 3.
    const double tq = std::trunc(t / step) * step;
    // The stored point at tq, counted within the viewed frame, so that every
    // point of the frame (its last two included) is found.
    const long long s =
        RoundEven((tq - Model_.PageInfo[Model_.CurPage].TimeMin) / step) + 1LL;
    const long long idx = s - (long long)(Model_.ViewFrame - 1) * Model_.FramePoints;
    if (idx < 1 || idx > Model_.PointIdx)
        return std::nullopt;
    // At the frame's last point, next equals idx, so the value is that point's own.
    const int next = int(std::min<long long>(idx + 1, Model_.PointIdx));
    QList<Line> lines;
    TNumFormat last{true, 3};
    int k = 0;
    bool axisLine = false;
    for (int a = 1; a <= 2; ++a) {
        const TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
        for (int i = 1; i <= ax.Count; ++i) {
            ++k;
            if (!ax.Visible[i])
                continue;
            if (a == 2 && !axisLine) {
                lines.append({"Axis-->", Qt::black});
                axisLine = true;
            }
            const FrameValues& d = ax.Data[i];
            // Linear interpolation toward the next point. In the example above the fraction is
            // 0.4, so the value is d[3] + 0.4 * (d[4] - d[3]).
            const double value = d[idx] + (t - tq) / step * (d[next] - d[idx]);
            last = ChooseNumberFormat(4, value);
            lines.append({FormatNumber(last, value) + "   ", CurveColor(k)});
        }
    }
    lines.append({"time", Qt::black});
    // The time takes the fixed or floating notation of the last value shown, with 3 decimals. It
    // defaults to fixed when no curve is visible.
    lines.append({FormatNumber({last.Fixed, 3}, t) + "   ", Qt::black});
    return lines;
}

}  // namespace korval
