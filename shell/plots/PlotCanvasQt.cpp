#include "shell/plots/PlotCanvasQt.h"

#include "platform/Fonts.h"
#include "shell/logic/Lib1.h"

#include <QPen>

namespace kvl {

TQtPlotCanvas::TQtPlotCanvas(QPainter& painter, const QRegion& region)
    : p_(painter), region_(region)
{
    p_.setBackgroundMode(Qt::TransparentMode);
}

QFont TQtPlotCanvas::PlotQFont(const TPlotFont& font)
{
    QFont f(InstalledFace(QStringLiteral("Arial")));
    f.setPixelSize(std::max(1, font.Size));
    f.setBold(font.Bold);
    return f;
}

void TQtPlotCanvas::SetPen(PlotPenStyle style, int width, uint32_t color)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    pen.setStyle(style == PlotPenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    p_.setPen(pen);
}

void TQtPlotCanvas::SetBrush(uint32_t color, bool hollow)
{
    p_.setBrush(hollow ? QBrush() : QBrush(ColorToQColor(color)));
}

void TQtPlotCanvas::Line(QPoint from, QPoint to)
{
    p_.drawLine(from, to);
}

void TQtPlotCanvas::Polygon(const QVector<QPoint>& points)
{
    p_.drawPolygon(points.constData(), int(points.size()));
}

void TQtPlotCanvas::Ellipse(const QRect& box)
{
    p_.drawEllipse(box);
}

void TQtPlotCanvas::FillRect(const QRect& rect, uint32_t color)
{
    p_.fillRect(rect, ColorToQColor(color));
}

void TQtPlotCanvas::SetFont(const TPlotFont& font)
{
    font_ = font;
    p_.setFont(PlotQFont(font));
}

int TQtPlotCanvas::TextWidth(const QString& text)
{
    return p_.fontMetrics().horizontalAdvance(text);
}

int TQtPlotCanvas::TextHeight(const QString& text)
{
    Q_UNUSED(text);
    return p_.fontMetrics().height();
}

void TQtPlotCanvas::TextOut(int x, int y, const QString& text)
{
    p_.save();
    p_.setPen(QPen(Qt::black));
    p_.translate(x, y);
    if (font_.Rotated)
        p_.rotate(-90);
    p_.drawText(0, p_.fontMetrics().ascent(), text);
    p_.restore();
}

void TQtPlotCanvas::ClipTo(const QRect& rect)
{
    p_.setClipRect(rect);
}

void TQtPlotCanvas::ClipReset()
{
    p_.setClipping(false);
}

bool TQtPlotCanvas::Visible(const QRect& rect)
{
    return region_.intersects(rect);
}

}  // namespace kvl
