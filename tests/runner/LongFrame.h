#pragma once

// A frame of many points for the plotter's drawing: four curves (three on
// the left axis, one on the right) with daily swings, some beyond their
// axis's range, in a client area of the given size.

#include "runner/logic/OnlineDraw.h"
#include "runner/logic/OnlinePlot.h"

#include <cmath>

namespace korval {

inline void FillLongFrame(PlotModel& m, PlotView& v, int points, int width, int height)
{
    m.FramePoints = points - 1;
    m.PointIdx = points;
    m.PageInfo[1].TimeMin = 0;
    m.PageInfo[1].TimeMax = 0.5 * (points - 1);
    m.PageInfo[1].Divisions = 5;
    auto axis = [&](int a, int count, double min, double max) {
        TAxisRec& ax = m.Pages[1][a];
        ax.Count = count;
        ax.Min = min;
        ax.Max = max;
        for (int i = 1; i <= count; ++i) {
            ax.Data[i].assign(size_t(points) + 3, 0.0);
            ax.Labels[i] = "T" + QByteArray::number(a) + QByteArray::number(i);
            ax.Visible[i] = true;
        }
    };
    axis(1, 3, 0, 30);
    axis(2, 1, 0, 100);
    for (int j = 1; j <= points; ++j) {
        const double t = 0.5 * (j - 1);
        const double day = std::sin(2 * 3.14159 * (t - 9) / 24);
        m.Pages[1][1].Data[1][j] = 12 + 8 * day;
        m.Pages[1][1].Data[2][j] = 20 + 12 * std::sin(2 * 3.14159 * t / 24);  // above 30 at times
        m.Pages[1][1].Data[3][j] = 5 + 10 * std::cos(2 * 3.14159 * t / 240);  // below 0 at times
        m.Pages[1][2].Data[1][j] = 50 + 40 * day * std::cos(t / 5000);
    }
    v.ClientWidth = width;
    v.ClientHeight = height;
    v.TabBarHeight = 1;
}

}  // namespace korval
