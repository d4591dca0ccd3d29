#pragma once

// The axis range that Plot Setup proposes: the data range widened to whole
// steps, a tick count that divides it evenly, the decimals of the labels,
// and empty intervals at either end cut off.

namespace kvl {

struct TAxisScale {
    long double Minimum = 0.0L;
    long double Maximum = 0.0L;
    int Ticks = 5;
    int Decimals = 1;
    // False when the scaling ended early (a constant column, a special
    // range, no column, or values too far from zero for whole steps): then
    // only Minimum and Maximum are set, and Ticks and Decimals keep their
    // defaults.
    bool Scaled = false;
};

// The proposal for data from dataMin to dataMax.
TAxisScale ScaleMinMax(long double dataMin, long double dataMax);

}  // namespace kvl
