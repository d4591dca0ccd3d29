#include "shell/plots/logic/AutoScale.h"

#include "shell/logic/Lib1.h"

#include <cmath>
#include <cstdint>

namespace kvl {

namespace {

// Beyond this a quotient no longer fits the 64-bit whole numbers the
// rounding works in.
constexpr long double WholeLimit = 9.0e18L;

int64_t Nearest(long double x)
{
    return int64_t(std::nearbyint(x));
}

int ChooseTicks(long double minimum, long double maximum, long double step)
{
    long double q = (maximum - minimum) / step;
    for (int i = 0; q > 0 && q < 10 && i < 64; ++i)
        q *= 10;
    for (int n = 9; n >= 3; --n)
        if (std::fabs(static_cast<long double>(Nearest(q / n)) * n - q) < 1e-6L)
            return n;
    return 5;
}

void TrimEmptyIntervals(TAxisScale& s, long double dataMin, long double dataMax)
{
    // Every trim cuts an interval that holds no data, so the passes end; the
    // bound only guards against a range that rounding keeps from shrinking.
    for (int pass = 0; pass < 1000; ++pass) {
        bool changed = false;
        int n = s.Ticks;
        if (n == 5) {
            n = 10;
            s.Ticks = 10;
            changed = true;
        }
        const long double top = s.Minimum + (n - 1) * (s.Maximum - s.Minimum) / n;
        if (dataMax <= top) {
            n -= 1;
            if (n < 5)
                n *= 2;
            s.Maximum = top;
            s.Ticks = n;
            changed = true;
        }
        const long double bottom = s.Minimum + (s.Maximum - s.Minimum) / n;
        if (dataMin >= bottom) {
            n -= 1;
            s.Minimum = bottom;
            if (n < 5)
                n *= 2;
            s.Ticks = n;
            changed = true;
        }
        if (!changed)
            return;
    }
}

}  // namespace

TAxisScale ScaleMinMax(long double dataMin, long double dataMax)
{
    TAxisScale s;
    s.Minimum = dataMin;
    s.Maximum = dataMax;
    const long double range = dataMax - dataMin;
    // Data that are not finite have no range to scale (the data reader
    // takes none; a range from one would have the step loops run for ever).
    if (!std::isfinite(dataMin) || !std::isfinite(dataMax) || !std::isfinite(range))
        return s;
    if (range == 9.99e99L || range == 1e99L || std::fabs(range) < 1e-9L) {
        if (std::fabs(range) < 1e-9L) {
            s.Maximum += 0.5L;
            s.Minimum -= 0.5L;
        }
        return s;
    }
    if (!(range > 0))
        return s;
    const int c = int(std::trunc(DecimalLog(range)));
    long double step = PowerInt(c, 10.0L);
    if (step / 5 > range)
        step /= 5;
    else if (step / 2 > range)
        step /= 2;
    if (std::fabs(dataMin / step) > WholeLimit
        || std::fabs((dataMax + 0.99L * step) / step) > WholeLimit)
        return s;

    long double minimum = static_cast<long double>(int64_t(std::trunc(dataMin / step))) * step;
    long double maximum =
        static_cast<long double>(int64_t(std::trunc((dataMax + 0.99L * step) / step))) * step;
    // A step or two reaches the data; one that rounding swallows never would.
    for (int i = 0; i < 4 && minimum > dataMin; ++i)
        minimum -= step;
    for (int i = 0; i < 4 && maximum < dataMax; ++i)
        maximum += step;
    if (minimum > dataMin || maximum < dataMax)
        return s;
    s.Minimum = minimum;
    s.Maximum = maximum;
    s.Ticks = ChooseTicks(minimum, maximum, step);

    s.Decimals = 3;
    const int64_t r = Nearest(DecimalLog((maximum - minimum) / s.Ticks));
    if (std::abs(c) < 5)
        s.Decimals = r <= 0 ? int(1 - r) : 0;
    s.Scaled = true;
    TrimEmptyIntervals(s, dataMin, dataMax);
    return s;
}

}  // namespace kvl
