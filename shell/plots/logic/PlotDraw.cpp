/*
 * Draws a plot record onto a TPlotCanvas and places it on a printed page. DisplayPlot runs one
 * Painter, which fills the frame white, draws each line in use (the axes, tick labels and titles
 * together with the first line), then the legend, and returns the extents the drawing covered
 * along with the widest Y tick label. TAxisPixels turns axis values into pixel coordinates,
 * NextTick steps from one tick value to the next, and TPolylineSpans joins the points of a data
 * line while merging points that share a pixel column. The free functions after it compute print
 * scales, pen widths and where the frame lands on the page.
 */
#include "shell/plots/logic/PlotDraw.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace kvl {

namespace {

constexpr uint32_t ColorTable[16] = {
    0x000000, 0xFF0000, 0x0000FF, 0x008000, 0x800080, 0x000080, 0x00FFFF, 0x00FF00,
    0x008080, 0xFFFF00, 0x808080, 0xFF00FF, 0x800000, 0x808000, 0xC0C0C0, 0x00FFFF,
};
constexpr int AxisColor = 0;
constexpr int GridColor = 9;
constexpr int SlotSize = 12;
constexpr int PixelLimit = 32600;
constexpr uint32_t White = 0xFFFFFF;

// Every computed length, position or count becomes an integer through
// here: NaN gives 0, and nothing beyond the integer range is converted.
int ToInt(long double v)
{
    constexpr long double Limit = 1 << 30;
    if (std::isnan(v))
        return 0;
    return int(std::clamp<long double>(v, -Limit, Limit));
}

int Round(long double x)
{
    return ToInt(std::nearbyint(x));
}

int Trunc(long double x)
{
    return ToInt(std::trunc(x));
}

static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended type");

// nearbyint in the default rounding mode (halves to even), without the library
// call, which saves and restores the floating-point environment every time:
// that cost most of the drawing of a million points. From 2^63 up the step of
// a long double is 1, so adding 2^63 rounds to a whole number as nearbyint
// does, and subtracting it again is exact.
long double RoundHalfEven(long double x)
{
    constexpr long double Shift = 0x1p63L;
    if (!(std::fabs(x) < 0x1p62L))
        return x;  // NaN, infinities and values far beyond any pixel
    return x >= 0 ? (x + Shift) - Shift : (x - Shift) + Shift;
}

int Decades(const TPlotDef& plot, int axis)
{
    // The number of decades an axis spans, rounded; for example, limits 1 and 10000 give 4. Limits
    // whose logarithm is not finite give 0.
    const long double d =
        PlotDecimalLog(plot.AxisMax[size_t(axis)]) - PlotDecimalLog(plot.AxisMin[size_t(axis)]);
    return std::isfinite(d) ? Round(d) : 0;
}

// The drawing of one paint: the drawing routines share this
// state.
class Painter {
public:
    // Both axis mappings are computed once per paint, because every data point goes through them.
    Painter(const TPlotDef& plot, const TPlotFrame& frame, TPlotCanvas& canvas, long double s,
            bool printing)
        : Plot_(plot), Frame_(frame), Canvas_(canvas), Scale_(s), Printing_(printing),
          XPixels_(plot, frame, 0), YPixels_(plot, frame, 1)
    {
    }

    TDrawResult Run()
    {
        // Extents start as the frame rectangle; drawing outside it widens them through Widen.
        Extents_ = {Frame_.Left, Frame_.Top, Frame_.Right, Frame_.Bottom};
        Canvas_.FillRect(Frame_.Area(), White);
        const int count = std::clamp(Plot_.LineCount, 0, MaxPlotLines);
        for (int line = 1; line <= count; ++line)
            DrawPlotLine(line);
        if (Plot_.ShowLegend)
            DrawLegend(count);
        return {Extents_, MaxLabelWidth_};
    }

private:
    int Scaled(long double v) const { return Round(v * Scale_); }

    // Truncated scale minus one, at least 1: scale 1 gives 1, scale 4.5 gives 3.
    int PenBase() const { return std::max(1, Trunc(Scale_) - 1); }

    // Pen kinds: 2 is dotted at the base width, 3 is solid at ThickWidth, 6 is a one-pixel solid
    // pen for grid lines, and any other kind is solid at the base width.
    void SetPlotPen(int kind, int colorIndex)
    {
        const int base = PenBase();
        switch (kind) {
        case 2:
            Canvas_.SetPen(PlotPenStyle::Dotted, base, PlotColor(colorIndex));
            break;
        case 3:
            Canvas_.SetPen(PlotPenStyle::Solid, ThickWidth(Scale_), PlotColor(colorIndex));
            break;
        case 6:
            Canvas_.SetPen(PlotPenStyle::Solid, 1, PlotColor(colorIndex));
            break;
        default:
            Canvas_.SetPen(PlotPenStyle::Solid, base, PlotColor(colorIndex));
        }
    }
    void SetLineStylePen(int style, int colorIndex)
    {
        // Maps the stored line style to a pen kind: style 2 (thick) gives kind 3, style 3 (dashed)
        // gives the dotted kind 2, and any other style gives kind 1.
        SetPlotPen(style == 2 ? 3 : style == 3 ? 2 : 1, colorIndex);
    }
    void SetPlotColorIndex(int index)
    {
        // CurrentColor_ is what grid drawing and DrawPlotLine restore the pen to after switching
        // pens.
        CurrentColor_ = index;
        SetPlotPen(1, index);
    }

    void Widen(int x, int y)
    {
        // When printing, the extents stay the frame rectangle; only the screen drawing reports how
        // far text and lines reach.
        if (Printing_)
            return;
        Extents_.Left = std::min(Extents_.Left, x);
        Extents_.Right = std::max(Extents_.Right, x);
        Extents_.Top = std::min(Extents_.Top, y);
        Extents_.Bottom = std::max(Extents_.Bottom, y);
    }
    void MoveTo(int x, int y)
    {
        Pen_ = {x, y};
        Widen(x, y);
    }
    void LineTo(int x, int y)
    {
        Canvas_.Line(Pen_, {x, y});
        MoveTo(x, y);
    }

    void Font(int size, bool bold, bool rotated = false)
    {
        Canvas_.SetFont({Scaled(size), bold, rotated});
    }
    void Align(int h, int v)
    {
        AlignH_ = h;
        AlignV_ = v;
    }
    void TextOut(int x, int y, const QString& text)
    {
        // The width is padded by 4 pixels. Horizontal alignment 1 is left, 2 centre and 3 right;
        // vertical alignment 1 is top, 2 middle and 3 bottom. For example, a 40-pixel-wide text
        // centred at x = 200 gives w = 44 and a left edge at 178.
        const int w = Canvas_.TextWidth(text) + 4;
        const int h = Canvas_.TextHeight(text);
        const int left = AlignH_ == 2 ? x - w / 2 : AlignH_ == 3 ? x - w : x;
        const int top = AlignV_ == 2 ? y - h / 2 : AlignV_ == 3 ? y - h : y;
        Canvas_.TextOut(left, top, text);
        Widen(left, top);
        Widen(left + w, top + h);
    }

    void DrawPlotLine(int line)
    {
        // Each line's drawing starts the extents again from the frame.
        Extents_ = {Frame_.Left, Frame_.Top, Frame_.Right, Frame_.Bottom};
        SetPlotColorIndex(0);
        if (line == 1) {
            DrawXAxis();
            DrawYAxis();
            DrawTitles();
        }
        const TPlotLine& l = Plot_.Lines[size_t(line - 1)];
        // Data, symbols and frame are drawn only where the frame area is visible; the frame is
        // drawn after the data, so it lies over any line that runs along the edges.
        if (Canvas_.Visible(Frame_.Area())) {
            DrawLineData(l);
            SetPlotPen(1, CurrentColor_);
            if (l.Symbol > 0)
                DrawLineSymbols(l);
            DrawFrame();
        }
        SetPlotColorIndex(0);
    }

    void DrawXAxis()
    {
        Font(SlotSize, false);
        Align(1, 3);
        // An x of -1000 makes the first label's overlap test fail (Last_.x() > 0 is false), so the
        // first tick label is always drawn.
        Last_ = {-1000, 0};
        int previous = Frame_.Left;
        // Tick labels sit below the frame by one and a half text heights of the current font.
        const int offset = Round(1.5L * Canvas_.TextHeight(QStringLiteral("TEST")));
        const int major = Scaled(4);
        TPlotTick tick;
        // The loop ends at the tick that NextTick marks as last, or after MaxTicks ticks.
        for (int n = 1; n <= MaxTicks && !tick.Last; ++n) {
            tick = NextTick(Plot_, 0, n, tick.Value);
            const int x = ValueToPixel(Plot_, Frame_, 0, tick.Value);
            if (tick.Label)
                DrawTickLabel(0, x, Frame_.Bottom + offset, Label(0, tick.Value));
            // Without a grid, short major ticks are drawn inward from both the bottom and the top
            // edge; with one, a one-pixel grid line is drawn only for ticks strictly inside the
            // frame, so no grid line covers the frame edges.
            if (!Plot_.ShowGrid[0]) {
                MoveTo(x, Frame_.Bottom);
                LineTo(x, Frame_.Bottom - major);
                MoveTo(x, Frame_.Top);
                LineTo(x, Frame_.Top + major);
            } else if (x > Frame_.Left && x < Frame_.Right) {
                SetPlotPen(6, GridColor);
                MoveTo(x, Frame_.Top);
                LineTo(x, Frame_.Bottom - 1);
                SetPlotPen(1, CurrentColor_);
            }
            DrawMinorTicks(0, previous, x);
            previous = x;
        }
    }

    void DrawYAxis()
    {
        // A y of -100 lets the first Y label pass the 10-pixel spacing test below.
        Last_ = {0, -100};
        int previous = Frame_.Bottom;
        const int major = Scaled(4);
        TPlotTick tick;
        for (int n = 1; n <= MaxTicks && !tick.Last; ++n) {
            tick = NextTick(Plot_, 1, n, tick.Value);
            const int y = ValueToPixel(Plot_, Frame_, 1, tick.Value);
            if (tick.Label) {
                Font(SlotSize, false);
                Align(1, 2);
                const int x = Frame_.Left - Scaled(3);
                MoveTo(x, y);
                // A Y label is drawn only when it lies more than 10 pixels from the last one
                // drawn, so crowded ticks keep their marks but not all of their labels.
                if (std::abs(y - Last_.y()) > 10) {
                    Last_ = Pen_;
                    DrawTickLabel(1, x, Round(y - Scale_), Label(1, tick.Value));
                }
            }
            if (!Plot_.ShowGrid[1]) {
                MoveTo(Frame_.Left, y);
                LineTo(Frame_.Left + major, y);
                MoveTo(Frame_.Right, y);
                LineTo(Frame_.Right - major, y);
            } else if (y > Frame_.Top && y < Frame_.Bottom) {
                SetPlotPen(6, GridColor);
                MoveTo(Frame_.Right - 1, y);
                LineTo(Frame_.Left + 1, y);
                SetPlotPen(1, CurrentColor_);
            }
            DrawMinorTicks(1, previous, y);
            previous = y;
        }
    }

    QString Label(int axis, long double value) const
    {
        return LimitText(Plot_.AxisFormat[size_t(axis)], value);
    }

    void DrawMinorTicks(int axis, int a, int b)
    {
        const int64_t n = Plot_.MinorTicks[size_t(axis)];
        // A logarithmic axis gets no minor ticks, and neither does a count of 0.
        if (n <= 0 || Plot_.LogAxis[size_t(axis)])
            return;
        SetPlotPen(1, AxisColor);
        const int length = Scaled(3);
        // More ticks than pixels between two major ticks mark every pixel
        // there: drawing just those keeps any count from stalling a paint.
        // (Two major ticks a pixel or less apart get them all on a.)
        const int64_t span = std::abs(int64_t(b) - a);
        // For example, 4 minor ticks over 100 pixels give parts = 5 and ticks at a fifth, two
        // fifths, three fifths and four fifths; 100 minor ticks over 30 pixels give parts = 30,
        // one tick per pixel.
        const int64_t parts = std::min(n + 1, std::max<int64_t>(span, 2));
        for (int64_t i = 1; i < parts; ++i) {
            const int p = int(a + i * (int64_t(b) - a) / parts);
            if (axis == 0) {
                MoveTo(p, Frame_.Bottom);
                LineTo(p, Frame_.Bottom - length);
                MoveTo(p, Frame_.Top);
                LineTo(p, Frame_.Top + length);
            } else {
                MoveTo(Frame_.Left, p);
                LineTo(Frame_.Left + length, p);
                MoveTo(Frame_.Right, p);
                LineTo(Frame_.Right - length, p);
            }
        }
    }

    void DrawTickLabel(int axis, int x, int y, const QString& text)
    {
        // Texts without an 'E' are drawn as they stand; an exponent form is redrawn as a mantissa,
        // a times sign, 10 and a raised exponent.
        const qsizetype e = text.indexOf(QLatin1Char('E'));
        if (e < 0) {
            const int w = Canvas_.TextWidth(text);
            bool skip = false;
            if (axis == 0) {
                Align(2, 3);
                // An X label is skipped when its centre lies left of where the previous label's
                // pen stopped, which is the previous tick's x plus its width.
                skip = Last_.x() > 0 && x < Last_.x();
            } else {
                Align(3, 2);
                // The widest Y label sets how far left DrawTitles puts the Y title.
                MaxLabelWidth_ = std::max(MaxLabelWidth_, w);
            }
            MoveTo(x, y);
            if (!skip)
                TextOut(x, y, text);
            MoveTo(x + w, y);
            if (!skip)
                Last_ = Pen_;
            return;
        }
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        bool times = true;
        // A mantissa of exactly 1 or -1 drops the digit and the times sign: "1E+05" becomes 10
        // with exponent 5, and "-1E+05" becomes "-10" with exponent 5.
        if (mantissa == QStringLiteral("1") || mantissa == QStringLiteral("-1")) {
            mantissa.chop(1);
            times = false;
        }
        // Exponent clean-up: "+03" becomes "3", "-05" becomes "-5", and "+12" becomes "12"; only
        // one leading zero is removed.
        if (exponent.startsWith(QStringLiteral("+0")))
            exponent = exponent.mid(2);
        else if (exponent.startsWith(QStringLiteral("-0")))
            exponent = QStringLiteral("-") + exponent.mid(2);
        else if (exponent.startsWith(QLatin1Char('+')))
            exponent = exponent.mid(1);
        // The smaller font for the times sign and the exponent: with SlotSize 12 this is 10.
        const int small = SlotSize > 15 ? SlotSize * 2 / 3 : SlotSize - 2;
        const QString ten = QStringLiteral("10");
        const QString x10 = QStringLiteral("x");
        const int wm = Canvas_.TextWidth(mantissa);
        const int wx = times ? Canvas_.TextWidth(x10) : 0;
        const int wt = Canvas_.TextWidth(ten);
        const int w = wm + wx + wt + Canvas_.TextWidth(exponent);
        const int h10 = Canvas_.TextHeight(ten);
        bool skip = false;
        Align(1, axis == 0 ? 3 : 2);
        if (axis == 0) {
            x -= w / 2;
            // The whole composite X label is skipped when it would start less than half its width
            // to the right of the previous label's end.
            skip = Last_.x() > 0 && x - Last_.x() < w / 2;
        } else {
            x -= w;
        }
        if (skip)
            return;
        int pos = x;
        if (!mantissa.isEmpty()) {
            MoveTo(pos, y);
            TextOut(pos, y, mantissa);
            pos += wm;
        }
        if (times) {
            Font(small, false);
            // The times sign is raised by a tenth of the height of "10" in the small font.
            const int raise = Canvas_.TextHeight(ten) / 10;
            MoveTo(pos, y - raise);
            TextOut(pos, y - raise, x10);
            Font(SlotSize, false);
            pos += wx;
        }
        MoveTo(pos, y);
        TextOut(pos, y, ten);
        pos += wt;
        Font(small, false);
        // The exponent is set above the baseline by three eighths of the height of "10" measured
        // in the full-size font, corrected by the rounded scale.
        const int ey = y + Round(Scale_) - 3 * h10 / 8;
        MoveTo(pos, ey);
        TextOut(pos, ey, exponent);
        if (axis == 1)
            MaxLabelWidth_ = std::max(MaxLabelWidth_, w);
        Font(SlotSize, false);
        Last_ = Pen_;
    }

    void DrawTitles()
    {
        Font(SlotSize + 2, true);
        Align(1, 1);
        // The X title is centred under the frame, two heights of "9" below the bottom edge, which
        // is below the tick labels.
        const int wx = Canvas_.TextWidth(Plot_.XTitle);
        TextOut((Frame_.Left + Frame_.Right - wx) / 2, Frame_.Bottom + 2 * Canvas_.TextHeight(QStringLiteral("9")),
                Plot_.XTitle);
        Font(SlotSize + 2, true, true);
        const int wy = Canvas_.TextWidth(Plot_.YTitle);
        // The rotated Y title is placed left of the widest Y tick label by a scaled 30, with its
        // length centred on the frame's height.
        const int x = Frame_.Left - MaxLabelWidth_ - Scaled(30);
        const int y = (Frame_.Bottom + Frame_.Top + wy) / 2;
        Canvas_.TextOut(x, y, Plot_.YTitle);
        // The extents treat the rotated title as running upward from (x, y) over its width, with
        // its text height as its horizontal size.
        Widen(x, y - wy);
        Widen(x + Canvas_.TextHeight(Plot_.YTitle), y);
    }

    static double Value(const std::vector<double>& v, int i)
    {
        // An index past the end of an array reads as 0.
        return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
    }
    QPoint Pixel(const TPlotLine& l, int i) const
    {
        return {XPixels_(Value(l.XValues, i)), YPixels_(Value(l.YValues, i))};
    }
    // A point that a logarithmic axis cannot place is left out, on the
    // screen and on paper alike; the line breaks there.
    bool Placed(const TPlotLine& l, int i) const
    {
        return XPixels_.Places(Value(l.XValues, i)) && YPixels_.Places(Value(l.YValues, i));
    }

    void DrawLineData(const TPlotLine& l)
    {
        if (l.LineStyle == 0)
            return;
        SetLineStylePen(l.LineStyle, l.ColorIndex);
        CurrentColor_ = l.ColorIndex;
        Canvas_.ClipTo(Frame_.Area());
        // The clip keeps the data inside the frame, which the extents hold
        // already: points beyond the axis limits must not widen them.
        // Each point's pixel is computed once. A thin solid line draws the
        // points that share a pixel column as one span (the same pixels).
        TPolylineSpans polyline(Canvas_, l.LineStyle == 1 && PenBase() == 1);
        for (int i = 0; i < l.PointCount; ++i) {
            if (Placed(l, i))
                polyline.Add(Pixel(l, i));
            else
                polyline.Break();
        }
        polyline.Finish();
        Canvas_.ClipReset();
    }

    void DrawLineSymbols(const TPlotLine& l)
    {
        Canvas_.ClipTo(Frame_.Area());
        for (int i = 0; i < l.PointCount; ++i) {
            if (!Placed(l, i))
                continue;
            const QPoint a = Pixel(l, i);
            DrawSymbol(Canvas_, a.x(), a.y(), l.Symbol, l.ColorIndex, Scale_);
        }
        Canvas_.ClipReset();
    }

    void DrawFrame()
    {
        // Two L-shaped paths from the bottom-left corner, one along the bottom and right edges,
        // the other along the left and top edges.
        SetPlotPen(1, AxisColor);
        MoveTo(Frame_.Left, Frame_.Bottom);
        LineTo(Frame_.Right, Frame_.Bottom);
        LineTo(Frame_.Right, Frame_.Top);
        MoveTo(Frame_.Left, Frame_.Bottom);
        LineTo(Frame_.Left, Frame_.Top);
        LineTo(Frame_.Right, Frame_.Top);
    }

    void DrawLegend(int count)
    {
        Font(SlotSize, true);
        // With CurrentColor_ at -1, pens restored to the current colour use PlotColor's value for
        // an index outside the table.
        CurrentColor_ = -1;
        int w = 0;
        for (int j = 0; j < count; ++j)
            w = std::max(w, Canvas_.TextWidth(Plot_.Lines[size_t(j)].YLabel));
        if (!Printing_) {
            // The box is drawn only on screen: it reaches from 10 to 45 + w pixels right of the
            // frame, and is 20 pixels high for each line.
            const QRect box(QPoint(Frame_.Right + 10, Frame_.Top),
                            QPoint(Frame_.Right + 45 + w, Frame_.Top + 20 * count));
            Canvas_.FillRect(box, White);
            SetPlotPen(1, AxisColor);
            Canvas_.SetBrush(White, true);
            Canvas_.Polygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(),
                        box.topLeft()});
        }
        // Starting 20 above the top and adding a scaled 20 per entry puts the first entry at the
        // frame top when the scale is 1.
        int y = Frame_.Top - 20;
        int column = 0;
        const int step = Scaled(20);
        for (int j = 0; j < count; ++j) {
            const TPlotLine& l = Plot_.Lines[size_t(j)];
            y += step;
            // When the next entry would pass the frame bottom, the entries go on in a new column,
            // a scaled 55 further right, from the top again.
            if (Frame_.Bottom < y + step) {
                y = Frame_.Top;
                ++column;
            }
            const int x = Frame_.Right + Scaled(55 * column + 20);
            SetPlotPen(1, l.ColorIndex);
            DrawSymbol(Canvas_, x, y + Scaled(6), l.Symbol, l.ColorIndex, Scale_);
            SetLineStylePen(l.LineStyle, l.ColorIndex);
            if (l.LineStyle != 0) {
                MoveTo(x - Scaled(6), y + Scaled(6));
                LineTo(x + Scaled(6), y + Scaled(6));
            }
            Align(1, 1);
            TextOut(x + Scaled(15), y, l.YLabel);
        }
        Widen(Pen_.x(), Pen_.y());
    }

    static constexpr int MaxTicks = 10000;

    const TPlotDef& Plot_;
    const TPlotFrame& Frame_;
    TPlotCanvas& Canvas_;
    long double Scale_;
    bool Printing_;
    TAxisPixels XPixels_;
    TAxisPixels YPixels_;
    TPlotExtents Extents_;
    int MaxLabelWidth_ = 0;
    int CurrentColor_ = 0;
    int AlignH_ = 1;
    int AlignV_ = 1;
    QPoint Pen_;
    QPoint Last_;
};

}  // namespace

uint32_t PlotColor(int index)
{
    // Indices outside 0 to 15 give 0.
    return index >= 0 && index < 16 ? ColorTable[index] : 0x000000;
}

long double PlotDecimalLog(long double x)
{
    // The base-10 logarithm through std::log; a value of 0 gives minus infinity and a negative
    // value gives NaN, which callers detect with isfinite.
    return std::log(x) / 2.3025851L;
}

long double PlotPower(long double exponent, long double base)
{
    // A base of 0 or below gives 0 instead of a pow result.
    return base > 0 ? std::pow(base, exponent) : 0.0L;
}

TAxisPixels::TAxisPixels(const TPlotDef& plot, const TPlotFrame& frame, int axis)
{
    const size_t a = size_t(axis);
    origin_ = axis == 0 ? frame.Left : frame.Bottom;
    // For the Y axis the span is Top - Bottom, so values above the minimum move from Bottom toward
    // Top.
    span_ = axis == 0 ? frame.Right - frame.Left : frame.Top - frame.Bottom;
    log_ = plot.LogAxis[a] != 0;
    const long double lo = plot.AxisMin[a];
    const long double hi = plot.AxisMax[a];
    // On a logarithmic axis the lower end and the range are stored as logarithms, and each value
    // is taken as a logarithm before it is scaled.
    if (log_) {
        lo_ = PlotDecimalLog(lo);
        range_ = PlotDecimalLog(hi) - lo_;
    } else {
        lo_ = lo;
        range_ = hi - lo;
    }
}

int TAxisPixels::operator()(long double v) const
{
    // For example, frame Left 100 and Right 500 with limits 0 and 10 map 2.5 to t = 0.25 and pixel
    // 200; on a Y axis with Bottom 400 and Top 100, the value 5 maps to 250.
    const long double t = ((log_ ? PlotDecimalLog(v) : v) - lo_) / range_;
    const long double pixel = origin_ + RoundHalfEven(t * span_);
    // A value without a position (a zero range, a logarithm of a value not
    // above 0) lands on the lower limit rather than on an undefined integer.
    if (std::isnan(pixel))
        return -PixelLimit;
    // Infinite pixels and pixels far outside the frame are clamped to plus or minus PixelLimit.
    return int(std::clamp<long double>(pixel, -PixelLimit, PixelLimit));
}

int ValueToPixel(const TPlotDef& plot, const TPlotFrame& frame, int axis, long double v)
{
    return TAxisPixels(plot, frame, axis)(v);
}

TPolylineSpans::TPolylineSpans(TPlotCanvas& canvas, bool merge) : Canvas_(canvas), Merge_(merge) {}

void TPolylineSpans::Add(QPoint p)
{
    // The first point after construction or a Break only becomes the start; no segment is drawn to
    // it.
    if (ColumnPoints_ == 0) {
        Last_ = p;
        Low_ = High_ = p.y();
        ColumnPoints_ = 1;
        return;
    }
    // For example, the points (10,5), (10,9), (10,2), (11,4) draw one vertical line at x = 10 from
    // 2 to 9, then a segment from (10,2) to (11,4).
    if (Merge_ && p.x() == Last_.x()) {
        // The segments between points of one column cover the column from
        // the lowest to the highest of them.
        Low_ = std::min(Low_, p.y());
        High_ = std::max(High_, p.y());
        Last_ = p;
        ++ColumnPoints_;
        return;
    }
    // The column's span is drawn before the segment that leaves it, and the new point starts a
    // column of its own.
    FlushColumn();
    Canvas_.Line(Last_, p);
    Last_ = p;
    Low_ = High_ = p.y();
    ColumnPoints_ = 1;
}

void TPolylineSpans::Finish()
{
    FlushColumn();
}

void TPolylineSpans::Break()
{
    FlushColumn();
    // Setting the count to 0 after the flush makes the next point a fresh start rather than the
    // end of a segment.
    ColumnPoints_ = 0;
}

void TPolylineSpans::FlushColumn()
{
    if (ColumnPoints_ > 1)
        Canvas_.Line({Last_.x(), Low_}, {Last_.x(), High_});
    // Dropping the count to 1 keeps a flushed column from being drawn again when the next flush
    // comes.
    if (ColumnPoints_ > 0)
        ColumnPoints_ = 1;
}

TPlotTick NextTick(const TPlotDef& plot, int axis, int n, long double previous)
{
    const size_t a = size_t(axis);
    const long double lo = plot.AxisMin[a];
    const long double hi = plot.AxisMax[a];
    TPlotTick t;
    t.Label = true;
    // The first tick is always the axis minimum, and it carries a label.
    if (n == 1) {
        t.Value = lo;
    } else if (!plot.LogAxis[a]) {
        // Weighed between the limits, not added to the tick before: the
        // sums' rounding would otherwise put a tick near 1e289 where 0 lies
        // between limits of opposite sign, and the ends are the limits.
        const long double f = static_cast<long double>(n - 1) / std::abs(plot.MajorTicks[a]);
        // For example, limits 0 and 10 with 5 major ticks give f = 0.2 at n = 2 and the value 2;
        // at n = 6, f = 1 gives 10, which the end check below marks as the last tick.
        t.Value = lo * (1 - f) + hi * f;
    } else if (!std::isfinite(PlotDecimalLog(previous))) {
        // A value without a logarithm (0 or below) has no next tick.
        t.Value = hi;
        t.Last = true;
        return t;
    } else {
        // Splits the previous tick into a power of ten and a mantissa. For example, 0.5 gives e =
        // 0 and m = 0.5, which becomes e = -1 and m = 5.
        int e = Trunc(PlotDecimalLog(previous));
        long double m = previous / PlotPower(e, 10);
        if (m < 1) {
            --e;
            m *= 10;
        }
        // A logarithm that comes out just under a whole number, such as just under 3 for 1000,
        // gives m close to 10; this moves it to e = 3 and m = 1.
        if (m >= 9.9999999L) {
            ++e;
            m /= 10;
        }
        // Since k and steps always rise together, a wide axis (more than 3 decades) can only find
        // k = 10 and so steps a whole decade at a time; a narrow axis steps to the next whole
        // mantissa.
        const bool wide = std::abs(Decades(plot, axis)) > 3;
        int k = 0;
        int steps = 0;
        bool found = false;
        do {
            ++k;
            ++steps;
            // The 1.001 factor keeps a mantissa sitting at a whole number from finding itself
            // again: after the tick at 3, the next tick is 4, not 3.
            if (k > m * 1.001L && (!wide || steps == 1 || steps == 10)) {
                found = true;
                m = k;
            }
        } while (!found && k < 10);
        t.Value = found ? PlotPower(e, 10) * m : previous * 10;
        // Only decade ticks (k = 10) carry labels on a logarithmic axis; ticks such as 2 × 10^e to
        // 9 × 10^e are marks only.
        t.Label = found && k == 10;
    }
    // A step too small to move the value (or no value at all) ends the axis
    // instead of looping for ever.
    if (!(t.Value < hi) || (n > 1 && !(t.Value > previous))) {
        t.Value = hi;
        t.Last = true;
    }
    return t;
}

void DrawSymbol(TPlotCanvas& canvas, int x, int y, int symbol, int colorIndex, long double scale)
{
    // Symbols have a radius of three pixels times the scale, rounded: 3 at scale 1 and 8 at scale
    // 2.5.
    const int r = Round(3 * scale);
    // Above 15 the numbers start again from 1 (16 is 1, 30 is 15).
    if (symbol > 15)
        symbol = (symbol - 1) % 15 + 1;
    if (symbol <= 0)
        return;
    canvas.SetPen(PlotPenStyle::Solid, std::max(1, Trunc(scale) - 1),
                  PlotColor(colorIndex));
    if (symbol == 15) {
        canvas.Line({x - r, y - r}, {x + r, y + r});
        canvas.Line({x + r, y - r}, {x - r, y + r});
        return;
    }
    // Symbols 8 to 14 are filled with the line colour, and 1 to 7 are drawn with a white fill;
    // both sets use the same seven shapes, so 8 is shape 1 filled.
    canvas.SetBrush(symbol >= 8 ? PlotColor(colorIndex) : White);
    const int shape = (symbol - 1) % 7 + 1;
    QVector<QPoint> c;
    switch (shape) {
    case 1:
        canvas.Ellipse(QRect(QPoint(x - r, y - r), QPoint(x + r, y + r)));
        return;
    case 2:
        c = {{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}};
        break;
    case 3:
        c = {{x, y - r}, {x - r, y + r}, {x + r, y + r}};
        break;
    case 4:
        c = {{x - r, y + r}, {x + r, y - r}, {x + r, y + r}, {x - r, y - r}};
        break;
    case 5:
        c = {{x, y + r}, {x - r, y - r}, {x + r, y - r}};
        break;
    case 6:
        c = {{x - r, y - r}, {x + r, y + r}, {x - r, y + r}, {x + r, y - r}};
        break;
    default:
        c = {{x, y + r}, {x - r, y}, {x, y - r}, {x + r, y}};
    }
    // The first corner is appended again, so every polygon closes on its starting point.
    c.append(c.first());
    canvas.Polygon(c);
}

TDrawResult DisplayPlot(const TPlotDef& plot, const TPlotFrame& frame, TPlotCanvas& canvas,
                        long double scale, bool printing)
{
    // A fresh Painter each call: no drawing state carries over from one paint to the next.
    return Painter(plot, frame, canvas, scale, printing).Run();
}

int PlotRound(long double x)
{
    return Round(x);
}

TPagePlacement PlacePlotOnPage(const TPlotFrame& frame, const TPlotExtents& extents,
                               long double scale, int pageWidth, int printLeft,
                               int printMargin, int captionWidth)
{
    // Maps a screen coordinate to the page: its distance from the extents' left or top edge, times
    // the scale, plus twice the left print margin or the top margin.
    const auto x = [&](int v) {
        return Trunc((v - extents.Left) * scale) + 2 * printLeft;
    };
    const auto y = [&](int v) {
        return Trunc((v - extents.Top) * scale) + printMargin;
    };
    // For example, page width 1000, printLeft 50, extents 400 wide and scale 2 give shift = (1000
    // - 100 - 800) / 2 = 50.
    const int shift =
        Trunc((pageWidth - 2 * printLeft - Round((extents.Right - extents.Left) * scale)) / 2.0L);
    // The frame also moves down by a scaled 20, on top of the top margin.
    const int down = Round(20 * scale);
    TPagePlacement placed;
    placed.Frame.Left = x(frame.Left) + shift;
    placed.Frame.Right = x(frame.Right) + shift;
    placed.Frame.Top = y(frame.Top) + down;
    placed.Frame.Bottom = y(frame.Bottom) + down;
    placed.CaptionX =
        placed.Frame.Left + (placed.Frame.Right - placed.Frame.Left - captionWidth) / 2;
    return placed;
}

long double PlotPrintScale(int pageWidth, int pageHeight, bool landscape, int clientWidth,
                           int clientHeight)
{
    // Client sizes are taken as at least 1, so an empty window does not divide by zero.
    const long double w = std::max(1, clientWidth), h = std::max(1, clientHeight);
    // For example, in portrait a page 2400 wide and 3300 high with a client 600 wide gives (2400 -
    // 300) / 600 = 3.5.
    if (!landscape)
        return (pageWidth - pageHeight / 11) / w;
    const int m = pageWidth / 11;
    return std::min((pageHeight - m) / h, (pageWidth - m) / w);
}

int ThickWidth(long double scale)
{
    // Twice the scale, at most 5 pixels; where the cap would leave a thick
    // line no thicker than a thin one (fine printers), twice a thin one.
    const int base = std::max(1, Trunc(scale) - 1);
    const int thick = std::min(5, Trunc(2 * scale));
    // For example, scale 1 gives base 1 and thick 2; scale 4 gives base 3 and thick 5; scale 7
    // gives base 6, thick stays at 5, and the result is 12.
    return thick > base ? thick : 2 * base;
}

long double FitPlotScale(long double scale, int plotWidth, int plotHeight, int pageWidth,
                         int pageHeight, int printLeft, int printMargin)
{
    // The plot is centred across the page with twice the left margin as its
    // least left edge, and takes its height and the margins top and bottom.
    const int roomWidth = pageWidth - 4 * std::max(0, printLeft);
    const int roomHeight = pageHeight - 2 * std::max(0, printMargin);
    // The scale only shrinks to fit; a plot size or room of 0 or below leaves that direction out
    // of the fit.
    if (plotWidth > 0 && roomWidth > 0)
        scale = std::min(scale, static_cast<long double>(roomWidth) / plotWidth);
    if (plotHeight > 0 && roomHeight > 0)
        scale = std::min(scale, static_cast<long double>(roomHeight) / plotHeight);
    return scale;
}

int PlotPrintHeight(const TPlotFrame& frame, long double scale)
{
    // The frame's height plus 100 units, times the scale, rounded.
    return Round((frame.Bottom - frame.Top + 100) * scale);
}

}  // namespace kvl
