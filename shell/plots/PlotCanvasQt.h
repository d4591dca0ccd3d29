#pragma once

// The plot canvas on a QPainter: the screen (and later the printer).

#include "shell/plots/logic/PlotDraw.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

namespace kvl {

class TQtPlotCanvas final : public TPlotCanvas {
public:
    // region: the part of the target that needs painting.
    TQtPlotCanvas(QPainter& painter, const QRegion& region);

    void SetPen(PlotPenStyle style, int width, uint32_t color) override;
    void SetBrush(uint32_t color, bool hollow) override;
    void Line(QPoint from, QPoint to) override;
    void Polygon(const QVector<QPoint>& points) override;
    void Ellipse(const QRect& box) override;
    void FillRect(const QRect& rect, uint32_t color) override;
    void SetFont(const TPlotFont& font) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void TextOut(int x, int y, const QString& text) override;
    void ClipTo(const QRect& rect) override;
    void ClipReset() override;
    bool Visible(const QRect& rect) override;

    // The face of the plot fonts at a pixel size.
    static QFont PlotQFont(const TPlotFont& font);

private:
    QPainter& Painter_;
    QRegion Region_;
    TPlotFont Font_;
};

}  // namespace kvl
