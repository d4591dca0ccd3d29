#include "runner/logic/OnlineDraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korval {

TNumFormat ChooseNumberFormat(int significant, double v)
{
    if (v == 0)
        return {true, 2};
    const double a = std::fabs(v);
    if (a >= 0.000001 && a <= 1000000) {
        // 2.3025 rather than ln 10: a power of ten gets one decimal fewer.
        const double d = std::trunc(significant - std::log(a) / 2.3025);
        return {true, d < 0 ? 0 : int(d)};
    }
    return {false, 4};
}

TNumFormat ChooseAxisFormat(double t, double v)
{
    const double a = std::fabs(v);
    if (a > 10000 || a < 0.0001)
        return {false, 2};
    const double e = t != 0 ? std::fabs(t) : a;
    int digits = 3;
    if (e > 100)
        digits = 0;
    else if (e > 10)
        digits = 1;
    else if (e > 1)
        digits = 2;
    else if (e <= 0.1)
        digits = 4;
    return {true, digits};
}

QByteArray FormatNumber(TNumFormat format, double v)
{
    // The engine's mark for an unbounded value.
    if (std::fabs(v) == 1e99 || std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    if (std::isnan(v))
        return "nan";
    char buf[400];
    const int digits = format.Digits < 0 ? 0 : (format.Digits > 30 ? 30 : format.Digits);
    if (format.Fixed) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
        return QByteArray(buf, int(r.ptr - buf));
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits);
    QByteArray text(buf, int(r.ptr - buf));
    const int e = text.indexOf('e');
    QByteArray exponent = text.mid(e + 2);
    while (exponent.size() < 2)
        exponent.prepend('0');
    return text.left(e) + 'E' + text[e + 1] + exponent;
}

QByteArray SimulationTimeText(double t)
{
    return "Simulation Time =" + FormatNumber({true, 2}, t).rightJustified(7, ' ') + " [hr]";
}

QColor PaletteColor(int index, QColor def)
{
    static const QColor table[] = {
        {0, 0, 0},     {0, 0, 255},    {255, 0, 0},    {73, 182, 101}, {255, 0, 255},
        {172, 63, 0},  {255, 152, 0},  {0, 0, 138},    {190, 90, 65},  {0, 175, 255},
        {100, 100, 100}, {255, 155, 255}, {255, 200, 170}};
    if (index < 0 || index > 12)
        return def;
    return table[index];
}

QColor CurveColor(int k)
{
    static const QColor table[] = {
        {255, 0, 0},   {0, 0, 255},     {255, 0, 255},   {255, 152, 0},   {0, 255, 0},
        {0, 175, 255}, {255, 155, 255}, {172, 63, 0},    {0, 0, 138},     {255, 200, 170},
        {0, 255, 255}, {0, 0, 255},     {128, 128, 128}, {255, 0, 255},   {0, 128, 0},
        {0, 255, 0},   {128, 0, 0},     {128, 128, 0},   {128, 0, 128},   {0, 128, 128}};
    if (k < 1 || k > 20)
        return QColor(0, 0, 0);
    return table[k - 1];
}

bool TakeLabelPlace(int& lastRight, int left, int width, int gap)
{
    if (lastRight != -999 && left <= lastRight + gap)
        return false;
    lastRight = left + width - 1;
    return true;
}

// ----------------------------------------------------------------- TextPlaces

void TextPlaces::write(PlotCanvas& canvas, int x, int y, const QByteArray& text, PlotFont font,
                       const QColor& color, const QColor& back)
{
    const QSize box(canvas.textWidth(font, text), canvas.textHeight(font));
    QSize& last = boxes_[{x, y}];
    if (last.width() > box.width() || last.height() > box.height())
        canvas.fillRect(QRect(QPoint(x, y), last), back);
    canvas.text(x, y, text, font, color, back);
    last = box;
}

// ------------------------------------------------------------- PendingDrawing

void PendingDrawing::clear()
{
    for (std::vector<QLine>& l : lines)
        l.clear();
    columns = {};
    time = false;
    anything = false;
}

void PendingDrawing::addSegment(int k, int x1, int y1, int x2, int y2)
{
    anything = true;
    Column& c = columns[size_t(k)];
    if (x1 == x2 && c.open && c.x == x1 && c.lastY == y1) {
        c.yMin = std::min(c.yMin, y2);
        c.yMax = std::max(c.yMax, y2);
        c.lastY = y2;
        return;
    }
    breakCurve(k);
    if (x1 == x2) {
        c = {true, x1, std::min(y1, y2), std::max(y1, y2), y2};
        return;
    }
    lines[size_t(k)].push_back(QLine(x1, y1, x2, y2));
    // The line ends on (x2, y2); the next segments in that column grow from it.
    c = {true, x2, y2, y2, y2};
}

void PendingDrawing::breakCurve(int k)
{
    Column& c = columns[size_t(k)];
    if (!c.open)
        return;
    c.open = false;
    std::vector<QLine>& l = lines[size_t(k)];
    // A column that only holds the end of the line before it is drawn already.
    if (c.yMin == c.yMax && !l.empty() && l.back().p2() == QPoint(c.x, c.yMin))
        return;
    l.push_back(QLine(c.x, c.yMin, c.x, c.yMax));
}

// ---------------------------------------------------------------- PlotPainter

namespace {

int roundInt(double v)
{
    return RoundEven(v);
}

// A coordinate far outside the window is held where int arithmetic stays
// sound; the clip takes it away anyway.
int clampCoordinate(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e6, 1e6)));
}

// Divisions of an axis as many pixels long as drawn: at most one a pixel,
// whatever the engine or the Scale Axis dialog gave; below 1 gives 0 (the
// axis then has no labels, ticks or grid).
int ShownDivisions(int divisions, int pixels)
{
    if (divisions < 1)
        return 0;
    return std::min(divisions, std::max(pixels, 1));
}

double frameDuration(const PlotModel& m, long double timeStep)
{
    return double(m.FramePoints * timeStep);
}

}  // namespace

double PointTime(const PlotModel& m, long double timeStep, int index)
{
    const double fd = frameDuration(m, timeStep);
    const double start = (m.ViewFrame - 1) * fd + m.PageInfo[m.CurPage].TimeMin;
    if (m.FramePoints <= 0)
        return start;
    return start + (index - 1) * fd / m.FramePoints;
}

void PlotPainter::Layout()
{
    PlotBox& r = View_.PlotRect;
    r.left = PlotMarginSide;
    r.right = View_.ClientWidth - PlotMarginSide;
    r.top = 10 + PlotMarginTop;
    r.bottom = View_.ClientHeight + 10 - PlotMarginBottom - View_.TabBarHeight;
    View_.PlotWidth = r.right - r.left;
    View_.PlotHeight = r.bottom - r.top;
    View_.LeftAxisZone = {0, r.top - AxisZoneMargin, r.left, r.bottom + AxisZoneMargin};
    View_.RightAxisZone = {r.right + 1, r.top - AxisZoneMargin, r.right + 100,
                        r.bottom + AxisZoneMargin};
    View_.PointX.resize(size_t(Model_.FramePoints) + 3, r.left);
    View_.PointX[1] = r.left;
    View_.QueuedPoint = 0;
}

int PointXOf(const PlotModel& m, const PlotView& v, int j)
{
    const int fp = m.FramePoints > 0 ? m.FramePoints : 1;
    return v.PlotRect.left + clampCoordinate(double(j - 1) / fp * v.PlotWidth);
}

int ValueYOf(const PlotView& v, const TAxisRec& axis, double value)
{
    // Every step of a run places a value on each curve. Within a double's
    // range, double arithmetic comes within a millionth of a pixel of the
    // long double below, so where the place lies farther than that from a
    // pixel's edge, both give the same pixel, at a fraction of the cost.
    constexpr double Far = 1e300;
    constexpr double Edge = 1e-6;
    if (std::fabs(value) < Far && std::fabs(axis.Min) < Far && std::fabs(axis.Max) < Far
        && axis.Max != axis.Min) {
        const double place = (value - axis.Min) / (axis.Max - axis.Min) * v.PlotHeight;
        const double fraction = place - std::floor(place);
        if (std::fabs(place) < 1e5 && fraction > Edge && fraction < 1 - Edge)
            return v.PlotRect.bottom - int(place);
    }
    // In long double: the span of two limits of opposite sign, and a value's
    // distance from the lower one, may lie beyond a double's range.
    const long double range = static_cast<long double>(axis.Max) - axis.Min;
    // An axis without a scale draws its curves on the bottom edge.
    if (range == 0)
        return v.PlotRect.bottom;
    return v.PlotRect.bottom
           - clampCoordinate(
               double((static_cast<long double>(value) - axis.Min) / range * v.PlotHeight));
}

int PlotPainter::PointXOf(int j) const
{
    return korval::PointXOf(Model_, View_, j);
}

int PlotPainter::ValueY(const TAxisRec& axis, double v) const
{
    return ValueYOf(View_, axis, v);
}

void PlotPainter::Paint(double simTime, bool shiftDown)
{
    Layout();
    // Everything is drawn anew from the model.
    View_.Pending.clear();
    View_.Texts.clear();
    const PlotBox& r = View_.PlotRect;
    Canvas_.fillRect(QRect(0, 0, View_.ClientWidth, View_.ClientHeight), View_.LabelBackColor);
    const QRect plot(r.left, r.top, View_.PlotWidth, View_.PlotHeight);
    Canvas_.fillRect(plot, View_.BlackBackground ? Qt::black : Qt::white);
    const CanvasPen frame{Qt::black, 1, false, QColor()};
    Canvas_.line(r.left, r.top, r.right - 1, r.top, frame);
    Canvas_.line(r.right - 1, r.top, r.right - 1, r.bottom - 1, frame);
    Canvas_.line(r.right - 1, r.bottom - 1, r.left, r.bottom - 1, frame);
    Canvas_.line(r.left, r.bottom - 1, r.left, r.top, frame);
    DrawAxeX();
    DrawAxeY(1);
    DrawAxeY(2);
    DrawLabels(Model_.PointIdx, true, true, shiftDown);
    DrawTime(0, simTime);
    Canvas_.setClip(&plot);
    DrawCurves();
    Canvas_.setClip(nullptr);
}

void PlotPainter::DrawAxeX()
{
    const PlotBox& r = View_.PlotRect;
    const TPageInfo& info = Model_.PageInfo[Model_.CurPage];
    const int div = ShownDivisions(info.Divisions, View_.PlotWidth);
    if (div < 1)
        return;  // no spacing without a division
    const CanvasPen axis = View_.AxisPen();
    for (int d = 1; d <= div * MinorTicksX; ++d) {
        if (d % MinorTicksX == 0)
            continue;
        const int x = r.left + roundInt(double(d) * View_.PlotWidth / div / MinorTicksX);
        Canvas_.line(x, r.bottom - 1, x, r.bottom - TickLengthX, axis);
    }
    const double fd = frameDuration(Model_, TimeStep_);
    const TNumFormat format = ChooseAxisFormat(fd / div, Model_.ViewFrame * fd + info.TimeMin);
    int lastRight = -999;
    const int gap = Canvas_.textWidth(PlotFont::Label, " ");
    for (int i = 0; i <= div; ++i) {
        const int x = r.left + roundInt(double(i) * View_.PlotWidth / div);
        const QByteArray label =
            FormatNumber(format, (Model_.ViewFrame - 1) * fd + info.TimeMin + i * fd / div);
        const int w = Canvas_.textWidth(PlotFont::Label, label);
        const int left = x - w / 2;
        if (TakeLabelPlace(lastRight, left, w, gap))
            Canvas_.text(left, r.bottom + 5, label, PlotFont::Label, Qt::black, View_.LabelBackColor);
        if (i > 0 && i < div)
            Canvas_.line(x, r.top, x, r.bottom - 1, View_.GridPen());
    }
}

void PlotPainter::DrawAxeY(int a)
{
    const PlotBox& r = View_.PlotRect;
    const TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
    const int div = ShownDivisions(ax.Divisions, View_.PlotHeight);
    if (div < 1)
        return;
    const CanvasPen axis = View_.AxisPen();
    for (int f = 1; f <= div * MinorTicksY; ++f) {
        if (f % MinorTicksY == 0)
            continue;
        const int y = r.top + roundInt(double(f) * View_.PlotHeight / div / MinorTicksY);
        if (a == 1)
            Canvas_.line(r.left, y, r.left + TickLengthY, y, axis);
        else
            Canvas_.line(r.right - 2, y, r.right - 2 - TickLengthY, y, axis);
    }
    // In long double, as the curves are placed: a span beyond a double's
    // range gives no infinite labels.
    const long double span = static_cast<long double>(ax.Max) - ax.Min;
    const TNumFormat format = ChooseAxisFormat(double(span / div), ax.Max);
    int& widest = a == 1 ? View_.LeftLabelWidth : View_.RightLabelWidth;
    for (int q = 0; q <= div; ++q) {
        const int y = r.bottom - roundInt(double(q) * View_.PlotHeight / div);
        const QByteArray label = FormatNumber(format, double(ax.Min + span * q / div));
        const int w = Canvas_.textWidth(PlotFont::Label, label);
        const int x = a == 1 ? r.left - 5 - w : r.right + 4;
        Canvas_.text(x, y - 10, label, PlotFont::Label, Qt::black, View_.LabelBackColor);
        widest = std::max(widest, w);
        if (a == 1 && q > 0 && q < div)
            Canvas_.line(r.left, y, r.right - 1, y, View_.GridPen());
    }
}

void PlotPainter::DrawLabels(int index, bool legends, bool titles, bool shiftDown)
{
    const PlotBox& r = View_.PlotRect;
    const TPageInfo& info = Model_.PageInfo[Model_.CurPage];
    View_.ValuePoint = index;
    if (!shiftDown && !View_.LegendShown)
        legends = true;
    if (titles) {
        const int lw = Canvas_.textWidth(PlotFont::AxisTitle, info.LeftTitle);
        Canvas_.text(r.left - View_.LeftLabelWidth - 30, r.bottom - (View_.PlotHeight - lw) / 2,
                info.LeftTitle, PlotFont::AxisTitle, Qt::black, View_.LabelBackColor, true);
        const int rw = Canvas_.textWidth(PlotFont::AxisTitle, info.RightTitle);
        Canvas_.text(r.right + View_.RightLabelWidth + 10, r.bottom - (View_.PlotHeight - rw) / 2,
                info.RightTitle, PlotFont::AxisTitle, Qt::black, View_.LabelBackColor, true);
    }
    int k = 0;
    for (int a = 1; a <= 2; ++a) {
        TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
        const int baseX = a == 1 ? r.left : r.right - 300;
        View_.Texts.write(Canvas_, baseX, 0, a == 1 ? info.LeftTitle : info.RightTitle, PlotFont::Label,
                       Qt::black, View_.LabelBackColor);
        const QByteArray valueTail(a == 1 ? 12 : 15, ' ');
        for (int i = 1; i <= ax.Count; ++i) {
            ++k;
            const int x = baseX + (i > 5 ? 150 : 0);
            const int y = 20 + 16 * ((i - 1) % 5);
            const QColor color = ax.Visible[i] ? CurveColor(k) : PaletteColor(10);
            // An entry of the first column ends where the second begins: its
            // blanks would cover the line marker of entry i + 5.
            const bool narrowed = i <= 5 && ax.Count > 5;
            const QRect room(x + 20, y, 130, Canvas_.textHeight(PlotFont::Label));
            if (narrowed)
                Canvas_.setClip(&room);
            if (shiftDown) {
                View_.LegendShown = false;
                const double value =
                    index >= 1 && index < int(ax.Data[i].size()) ? ax.Data[i][index] : 0.0;
                const QByteArray text =
                    FormatNumber(ChooseNumberFormat(4, value), value) + valueTail;
                View_.Texts.write(Canvas_, x + 20, y, text, PlotFont::Label, color, View_.LabelBackColor);
            } else if (legends) {
                View_.LegendShown = true;
                Canvas_.line(x, y + 8, x + 15, y + 8, View_.CurvePen(k));
                const QByteArray text = ax.Labels[i] + QByteArray(13, ' ');
                View_.Texts.write(Canvas_, x + 20, y, text, PlotFont::Label, color, View_.LabelBackColor);
                const int right = x + Canvas_.textWidth(PlotFont::Label, text);
                ax.LegendRects[i] =
                    QRect(QPoint(x, y), QPoint(narrowed ? std::min(right, x + 149) : right, y + 19));
            }
            if (narrowed)
                Canvas_.setClip(nullptr);
        }
    }
}

void PlotPainter::DrawTime(int index, double t)
{
    const PlotBox& r = View_.PlotRect;
    const double time = index > 0 ? PointTime(Model_, TimeStep_, index) : t;
    View_.Texts.write(Canvas_, roundInt((r.left + r.right) / 2.0) - 100, r.bottom + 25,
                   SimulationTimeText(time), PlotFont::Time, PaletteColor(2), View_.LabelBackColor);
}

void PlotPainter::DrawCurves()
{
    for (int j = 2; j <= Model_.PointIdx; ++j)
        View_.PointX[j] = PointXOf(j);
    View_.DrawnWidth = View_.PointX[Model_.PointIdx] - View_.PlotRect.left;
    int k = 0;
    for (int a = 1; a <= 2; ++a) {
        const TAxisRec& ax = Model_.Pages[Model_.CurPage][a];
        for (int i = 1; i <= ax.Count; ++i) {
            ++k;
            if (!ax.Visible[i])
                continue;
            // A long frame has many points to a pixel column: the segments
            // within one column are joined into one vertical line, as the
            // run joins its new segments, which covers the same pixels.
            const FrameValues& d = ax.Data[i];
            PendingDrawing joined;
            int y1 = ValueY(ax, d[1]);
            for (int j = 2; j <= Model_.PointIdx; ++j) {
                const int y2 = ValueY(ax, d[j]);
                // A value that is no number breaks the curve: no line runs
                // to or from it.
                if (d[j - 1] > ax.Max || !std::isfinite(d[j - 1]) || !std::isfinite(d[j]))
                    joined.breakCurve(k);
                else
                    joined.addSegment(k, View_.PointX[size_t(j - 1)], y1, View_.PointX[size_t(j)], y2);
                y1 = y2;
            }
            joined.breakCurve(k);
            Canvas_.lines(joined.lines[size_t(k)], View_.CurvePen(k));
        }
    }
}

void QueueNewPoint(const PlotModel& m, PlotView& v)
{
    const int j = m.PointIdx;
    v.ValuePoint = j;
    if (j < 2 || j >= int(v.PointX.size()))
        return;
    // The last point queued is this one's start: its coordinates are known.
    const bool known = v.QueuedPoint == j - 1;
    const int x1 = known ? v.QueuedX : PointXOf(m, v, j - 1);
    const int x2 = PointXOf(m, v, j);
    v.PointX[j] = x2;
    v.DrawnWidth = x2 - v.PlotRect.left;
    PendingDrawing& pending = v.Pending;
    int k = 0;
    for (int a = 1; a <= 2; ++a) {
        const TAxisRec& ax = m.Pages[m.CurPage][a];
        for (int i = 1; i <= ax.Count; ++i) {
            ++k;
            PlotView::QueuedCurve& q = v.Queued[size_t(k)];
            if (!known)
                q = PlotView::QueuedCurve();
            const double value = ax.Data[i][j];
            // A long frame has many steps to a pixel column. A value between
            // two already placed in the column lies between their pixels, as
            // a value's pixel never runs against its order: the column's
            // line covers it, and its pixel is only needed to start the
            // segment that leaves the column.
            if (x1 == x2 && q.column && value >= q.low && value <= q.high) {
                q.yLater = true;
                continue;
            }
            const double previous = ax.Data[i][j - 1];
            // Within the column the last pixel placed starts the segment as
            // well as the last point's would: both lie on the column's line,
            // which the segment then goes on from.
            const bool placeLast = !known || (q.yLater && x1 != x2);
            const int y1 = placeLast ? ValueYOf(v, ax, previous) : q.y;
            const int y2 = ValueYOf(v, ax, value);
            q.y = y2;
            q.yLater = false;
            if (!ax.Visible[i] || !(value >= ax.Min && value <= ax.Max)
                || !std::isfinite(previous)) {
                pending.breakCurve(k);
                q.column = false;
                continue;
            }
            pending.addSegment(k, x1, y1, x2, y2);
            if (x1 == x2 && q.column) {
                q.low = std::min(q.low, value);
                q.high = std::max(q.high, value);
            } else {
                q.column = true;
                q.low = q.high = value;
            }
        }
    }
    v.QueuedPoint = j;
    v.QueuedX = x2;
}

void QueueTime(PlotView& v, double simTime)
{
    v.Pending.time = true;
    v.Pending.simTime = simTime;
    v.Pending.anything = true;
}

QRegion PlotPainter::FlushPending(bool shiftDown)
{
    PendingDrawing& pending = View_.Pending;
    if (!pending.anything)
        return QRegion();
    const PlotBox& r = View_.PlotRect;
    const QRect plot(r.left, r.top, View_.PlotWidth, View_.PlotHeight);
    QRect changed;
    Canvas_.setClip(&plot);
    for (int k = 1; k < int(pending.lines.size()); ++k) {
        pending.breakCurve(k);
        const std::vector<QLine>& lines = pending.lines[size_t(k)];
        Canvas_.lines(lines, View_.CurvePen(k));
        for (const QLine& l : lines)
            changed |= QRect(l.p1(), l.p2()).normalized().adjusted(-2, -2, 2, 2);
    }
    Canvas_.setClip(nullptr);
    QRegion region(changed & plot);
    if (pending.time) {
        DrawTime(0, pending.simTime);
        region += QRect(0, r.bottom + 25, View_.ClientWidth, Canvas_.textHeight(PlotFont::Time));
    }
    if (shiftDown || !View_.LegendShown) {
        DrawLabels(View_.ValuePoint, false, false, shiftDown);
        region += QRect(0, 0, View_.ClientWidth, std::max(r.top, 20 + 16 * 5));
    }
    pending.clear();
    return region;
}

int PointAtOrRightOf(const PlotModel& model, const PlotView& view, int x)
{
    for (int j = 1; j <= model.PointIdx && j < int(view.PointX.size()); ++j)
        if (view.PointX[j] >= x)
            return j;
    return model.PointIdx;
}

}  // namespace korval
