#pragma once

// The plot record: a plot's axes and its lines, and the saved plot file
// (.KVP) that holds it. The record keeps every reserved and padding byte it
// was read with, so that a plot saved again comes back byte for byte.

#include "shell/logic/Lib1.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kvl {

inline constexpr int MaxPlotLines = 50;
inline constexpr int PlotLineSize = 156;
inline constexpr int PlotDefSize = 8232;
inline constexpr int PlotCaptionSize = 256;
inline constexpr int PlotHeaderSize = PlotCaptionSize + PlotDefSize;  // 8488

// What a plot may hold, as Plot Setup and Modify Plot accept it: the drawing
// loops run over these counts, so a saved plot outside them is refused.
inline constexpr int MinMajorTicks = 1;
inline constexpr int MaxMajorTicks = 1000;
inline constexpr int MaxMinorTicks = 100;  // from 0
inline constexpr int MaxAxisDecimals = 9;  // from 0
inline constexpr int MaxLineStyle = 3;     // from 0: none, thin, thick, dashed
inline constexpr int MaxPlotSymbol = 15;   // from 0: none
inline constexpr int MaxColorIndex = 15;   // from 0

struct TPlotLine {
    int32_t PointCount = 0;
    int32_t FileRows = 0;
    int32_t LineNumber = 0;
    int32_t XColumn = 0;
    int32_t YColumn = 0;
    // At most 20 characters each:
    QString XLabel;
    QString YLabel;
    QString XUnits;
    QString YUnits;
    int32_t FirstRow = 0;
    int32_t LastRow = 0;
    int32_t LineStyle = 0;  // 0 none, 1 thin, 2 thick, 3 dashed
    int32_t Symbol = 0;     // 0 none, 1 to 15
    int32_t ColorIndex = 0;
    uint8_t Smooth = 0;
    // Bytes of no meaning, kept as read: offset 8, the two value pointers,
    // offset 137 to 139 and the tail at 140.
    int32_t Reserved8 = 0;
    std::array<char, 8> PointerBytes{};
    std::array<char, 3> Reserved137{};
    std::array<char, 16> Reserved140{};
    // The line's values; point i (0-based) is data row FirstRow + i.
    std::vector<double> XValues;
    std::vector<double> YValues;
};

struct TPlotDef {
    int32_t LineCount = 0;
    // At most 30 characters each:
    QString XTitle;
    QString YTitle;
    // Axis arrays: index 0 is the X axis, 1 the Y axis.
    std::array<long double, 2> AxisMin{0.0L, 0.0L};
    std::array<long double, 2> AxisMax{1.0L, 1.0L};
    std::array<uint8_t, 2> ShowGrid{0, 0};
    std::array<int32_t, 2> MinorTicks{1, 1};
    std::array<int32_t, 2> MajorTicks{5, 5};
    std::array<uint8_t, 2> LogAxis{0, 0};
    std::array<TRealFormat, 2> AxisFormat{};
    uint8_t ShowLegend = 0;
    std::array<TPlotLine, MaxPlotLines> Lines{};
    // Bytes of no meaning, kept as read.
    QByteArray Reserved4 = QByteArray(256, '\0');
    std::array<char, 6> Padding322{};
    std::array<char, 2> Padding370{};
    std::array<char, 2> FormatPadding{};
    char Padding399 = 0;
    QByteArray Reserved8200 = QByteArray(32, '\0');
};

// The saved plot file: caption, record, then each line in use with its values.
QByteArray EncodeSavedPlot(const QString& caption, const TPlotDef& plot);

enum class PlotReadResult { Ok, BadFile, NoMemory };

// Reads a saved plot file. On BadFile (a count or limit out of range (see
// PlotDrawable), a line whose point count does not match its rows, a file
// that ends early) plot and
// caption are left untouched; NoMemory means a value array could not be
// allocated.
PlotReadResult DecodeSavedPlot(const QByteArray& bytes, QString& caption, TPlotDef& plot);

// Whether an axis can be drawn from these limits: both zero or normal
// numbers (not infinite, NaN or denormal), the minimum below the maximum,
// and above 0 on a logarithmic axis.
bool AxisLimitsValid(long double min, long double max, bool log);
// The text of a stored axis limit in an edit box: in the axis's label format
// when that gives the value back, else with as many more decimals as it
// takes (in exponent notation when fixed-point cannot), so that a box left
// as it is reads back the limit the plot holds.
QString AxisLimitText(TRealFormat format, long double value);
// A value in an axis format, as tick labels and proposed limits show it;
// where fixed-point would write more than MaxFixedDigits digits before the
// point (a text that runs off the window and past what a box holds), the
// exponent form with the format's decimals.
inline constexpr int MaxFixedDigits = 12;
bool FixedTooLong(TRealFormat format, long double value);
QString LimitText(TRealFormat format, long double value);
bool MajorTicksValid(long long ticks);

// Whether every count and limit the drawing uses lies within what the
// dialogs accept (see above), and every line in use keeps
// 1 <= FirstRow <= LastRow <= FileRows and a line style, symbol and colour
// that the pickers offer.
bool PlotDrawable(const TPlotDef& plot);

}  // namespace kvl
