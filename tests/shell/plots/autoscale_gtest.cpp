// Axis auto-scaling: range, tick count, decimals and trimming.

#include "shell/plots/logic/AutoScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kvl;

// Each row gives a data range and the scale expected from it: the range widens to whole steps, so
// 3 to 17 becomes 2 to 18 with 8 ticks, each of width (18 - 2) / 8 = 2.
TEST(ScaleMinMax, ProposesRangeTicksAndDecimals)
{
    const struct {
        long double lo, hi;
        long double min, max;
        int ticks, decimals;
    } cases[] = {
        {0, 7.3L, 0, 8, 8, 1},
        {0, 100, 0, 100, 10, 0},
        {3, 17, 2, 18, 8, 0},
        {-7.3L, -0.2L, -8, 0, 8, 1},
        {0, 20.05L, 0, 22.5L, 9, 0},
        {12, 13, 12, 13, 10, 2},
        {0, 0.03L, 0, 0.03L, 6, 3},
        {0, 20, 0, 20, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << double(c.lo) << " to " << double(c.hi));
        const TAxisScale s = ScaleMinMax(c.lo, c.hi);
        EXPECT_TRUE(s.Scaled);
        // The long double results are compared as doubles within 1e-12, so rounding in the step
        // arithmetic does not fail the check.
        EXPECT_NEAR(double(s.Minimum), double(c.min), 1e-12);
        EXPECT_NEAR(double(s.Maximum), double(c.max), 1e-12);
        EXPECT_EQ(s.Ticks, c.ticks);
        EXPECT_EQ(s.Decimals, c.decimals);
    }
}

// On these inputs the scale is left unscaled, with only the range set: a constant 4 is widened by
// half a unit each side to 3.5 to 4.5, while the others come back exactly as given, including the
// reversed range.
TEST(ScaleMinMax, EarlyEndsSetOnlyTheRange)
{
    const struct {
        const char* name;
        long double lo, hi, min, max;
    } cases[] = {
        {"constant column", 4, 4, 3.5L, 4.5L},
        {"no column selected", 1e60L, -1e60L, 1e60L, -1e60L},
        {"range 1e99", 0, 1e99L, 0, 1e99L},
        {"too far from zero for whole steps", 1e30L, 1e30L + 1e11L, 1e30L, 1e30L + 1e11L},
        // data that are not finite: nothing to scale, and no endless step loop
        {"infinite maximum", 0, INFINITY, 0, INFINITY},
        {"infinite minimum", -INFINITY, 5, -INFINITY, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAxisScale s = ScaleMinMax(c.lo, c.hi);
        EXPECT_FALSE(s.Scaled);
        EXPECT_EQ(s.Minimum, c.min);
        EXPECT_EQ(s.Maximum, c.max);
    }
}

// Whatever the data, the scaling ends at once: a NaN, the widest finite
// range, and ranges at the edge of whole steps.
TEST(ScaleMinMax, EndsOnAnyInput)
{
    // The largest finite double, so -big to big is the widest finite range a double can hold.
    const long double big = std::numeric_limits<double>::max();
    const struct {
        long double lo, hi;
    } cases[] = {
        {NAN, 1},
        {0, NAN},
        {-big, big},
        {-1e308L, 1e308L},
        {9.2e18L, 9.2e18L + 1},
        {-9.2e18L - 1, -9.2e18L},
        {std::numeric_limits<double>::denorm_min(), 2 * std::numeric_limits<double>::denorm_min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << double(c.lo) << " to " << double(c.hi));
        const TAxisScale s = ScaleMinMax(c.lo, c.hi);
        // The bounds are checked only when scaling succeeded: the scale must enclose the data and
        // have at least three ticks. Otherwise the case only asks that the call returns.
        if (s.Scaled) {
            EXPECT_LE(s.Minimum, c.lo);
            EXPECT_GE(s.Maximum, c.hi);
            EXPECT_GE(s.Ticks, 3);
        }
    }
}
