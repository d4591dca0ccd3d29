#include "runner/PainterCanvas.h"

#include "platform/Fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace korval {

QFont PainterCanvas::plotFontOf(PlotFont font)
{
    QFont f(kvl::InstalledFace(QStringLiteral("MS LineDraw")));
    f.setPixelSize(font == PlotFont::Label ? 14 : 16);
    f.setBold(font != PlotFont::Label);
    return f;
}

PainterCanvas::PainterCanvas(QPainter& painter, const QRegion* bounds)
    : p_(painter), bounds_(bounds)
{
    setClip(nullptr);
    for (PlotFont f : {PlotFont::AxisTitle, PlotFont::Time, PlotFont::Label})
        fonts_[int(f)] = plotFontOf(f);
}

void PainterCanvas::fillRect(const QRect& rect, const QColor& color)
{
    p_.fillRect(rect, color);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2, const CanvasPen& pen)
{
    if (pen_ != pen) {
        p_.setPen(QPen(pen.color, pen.width, pen.dotted ? Qt::DotLine : Qt::SolidLine));
        pen_ = pen;
    }
    if (pen.dotted && pen.gap.isValid()) {
        p_.setBackgroundMode(Qt::OpaqueMode);
        p_.setBackground(pen.gap);
        p_.drawLine(x1, y1, x2, y2);
        p_.setBackgroundMode(Qt::TransparentMode);
        return;
    }
    p_.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::text(int x, int y, const QByteArray& text, PlotFont font,
                         const QColor& color, const QColor& back, bool rotated)
{
    const QFont& f = fonts_[int(font)];
    p_.setFont(f);
    const QFontMetrics fm(f);
    const QString s = QString::fromLatin1(text);
    const QRect box(0, 0, fm.horizontalAdvance(s), fm.height());
    p_.save();
    p_.translate(x, y);
    if (rotated)
        p_.rotate(-90);
    p_.fillRect(box, back);
    p_.setPen(color);
    p_.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
    p_.restore();
    pen_.reset();
}

int PainterCanvas::textWidth(PlotFont font, const QByteArray& text)
{
    return QFontMetrics(fonts_[int(font)]).horizontalAdvance(QString::fromLatin1(text));
}

int PainterCanvas::textHeight(PlotFont font)
{
    return QFontMetrics(fonts_[int(font)]).height();
}

void PainterCanvas::setClip(const QRect* rect)
{
    if (bounds_)
        p_.setClipRegion(rect ? *bounds_ & *rect : *bounds_);
    else if (rect)
        p_.setClipRect(*rect);
    else
        p_.setClipping(false);
}

}  // namespace korval
