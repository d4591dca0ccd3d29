/*
 * Carries out the plot drawing calls of TPlotCanvas on a QPainter it borrows. Pens, brushes,
 * shapes, clipping and text go straight to that painter, while Visible answers from the region
 * that needs painting. SetFont keeps the plot font so TextOut knows whether to turn the text. The
 * painter must outlive the canvas.
 */
#include "shell/plots/PlotCanvasQt.h"

#include "platform/Fonts.h"
#include "shell/logic/Lib1.h"

#include <QPen>

namespace kvl {

TQtPlotCanvas::TQtPlotCanvas(QPainter& painter, const QRegion& region)
    : Painter_(painter), Region_(region)
{
    // Dotted lines and text then leave their gaps unfilled.
    Painter_.setBackgroundMode(Qt::TransparentMode);
}

QFont TQtPlotCanvas::PlotQFont(const TPlotFont& font)
{
    QFont f(InstalledFace(QStringLiteral("Arial")));
    // At least one pixel, since a zero or negative pixel size is refused by QFont.
    f.setPixelSize(std::max(1, font.Size));
    f.setBold(font.Bold);
    return f;
}

void TQtPlotCanvas::SetPen(PlotPenStyle style, int width, uint32_t color)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    // Every style but Dotted draws solid.
    pen.setStyle(style == PlotPenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    Painter_.setPen(pen);
}

void TQtPlotCanvas::SetBrush(uint32_t color, bool hollow)
{
    // An empty QBrush fills nothing, so a hollow shape shows only its outline.
    Painter_.setBrush(hollow ? QBrush() : QBrush(ColorToQColor(color)));
}

void TQtPlotCanvas::Line(QPoint from, QPoint to)
{
    Painter_.drawLine(from, to);
}

void TQtPlotCanvas::Polygon(const QVector<QPoint>& points)
{
    Painter_.drawPolygon(points.constData(), int(points.size()));
}

void TQtPlotCanvas::Ellipse(const QRect& box)
{
    Painter_.drawEllipse(box);
}

void TQtPlotCanvas::FillRect(const QRect& rect, uint32_t color)
{
    Painter_.fillRect(rect, ColorToQColor(color));
}

void TQtPlotCanvas::SetFont(const TPlotFont& font)
{
    Font_ = font;
    Painter_.setFont(PlotQFont(font));
}

int TQtPlotCanvas::TextWidth(const QString& text)
{
    return Painter_.fontMetrics().horizontalAdvance(text);
}

int TQtPlotCanvas::TextHeight(const QString& text)
{
    Q_UNUSED(text);
    // One height for the whole font, whatever the text.
    return Painter_.fontMetrics().height();
}

void TQtPlotCanvas::TextOut(int x, int y, const QString& text)
{
    // Saved and restored, so the move, turn and black pen do not reach later drawing and the pen
    // from SetPen comes back.
    Painter_.save();
    Painter_.setPen(QPen(Qt::black));
    Painter_.translate(x, y);
    if (Font_.Rotated)
        Painter_.rotate(-90);
    // Drawn at the ascent, so (x, y) is the text's top-left corner rather than its baseline.
    Painter_.drawText(0, Painter_.fontMetrics().ascent(), text);
    Painter_.restore();
}

void TQtPlotCanvas::ClipTo(const QRect& rect)
{
    Painter_.setClipRect(rect);
}

void TQtPlotCanvas::ClipReset()
{
    Painter_.setClipping(false);
}

bool TQtPlotCanvas::Visible(const QRect& rect)
{
    return Region_.intersects(rect);
}

}  // namespace kvl
