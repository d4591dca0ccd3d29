#include "runner/PainterCanvas.h"

#include "platform/Fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace korval {

namespace {

// Text widths by font and text. A picture measures its labels again and
// again, most of them the same at every picture, and measuring a text costs
// about as much as drawing it; the fonts are those of plotFontOf, fixed for
// the program's life.
int measuredWidth(const QFont& f, PlotFont font, const QByteArray& text)
{
    static QHash<QByteArray, int> widths[3];
    QHash<QByteArray, int>& known = widths[int(font)];
    const auto found = known.constFind(text);
    if (found != known.cend())
        return *found;
    // A long run's time labels are new at every frame: the table is begun
    // again rather than left to grow.
    if (known.size() >= 4096)
        known.clear();
    const int width = QFontMetrics(f).horizontalAdvance(QString::fromLatin1(text));
    known.insert(text, width);
    return width;
}

}  // namespace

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

bool PainterCanvas::outsideBounds(const QRect& rect) const
{
    return bounds_ && !bounds_->intersects(rect);
}

void PainterCanvas::fillRect(const QRect& rect, const QColor& color)
{
    if (outsideBounds(rect))
        return;
    p_.fillRect(rect, color);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2, const CanvasPen& pen)
{
    // A pen's width reaches at most that far beside the line and past its
    // ends.
    const int reach = std::max(pen.width, 1) + 1;
    if (outsideBounds(QRect(QPoint(x1, y1), QPoint(x2, y2))
                          .normalized()
                          .adjusted(-reach, -reach, reach, reach)))
        return;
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

void PainterCanvas::lines(const std::vector<QLine>& lines, const CanvasPen& pen)
{
    // A solid pen of one pixel draws each line on its own, the same in one
    // call as in one call each, and a curve's lines come by the thousand. A
    // dotted pen's pattern, or a wider pen's outline, would run on from one
    // line to the next.
    if (pen.dotted || pen.width > 1 || lines.empty()) {
        PlotCanvas::lines(lines, pen);
        return;
    }
    if (pen_ != pen) {
        p_.setPen(QPen(pen.color, pen.width, Qt::SolidLine));
        pen_ = pen;
    }
    QImage* picture = pictureForVerticalLines();
    if (!picture) {
        p_.drawLines(lines.data(), int(lines.size()));
        return;
    }
    // A long frame has a vertical line per curve and pixel column, hundreds
    // of pixels long where a curve swings within the column. Such a line
    // covers its two ends and every pixel between: those pixels are set in
    // the picture's memory, within the clip, at a fraction of what tracing
    // the line costs the painter.
    const uint32_t colour = pen.color.rgb() | 0xff000000u;
    const QRegion shown = clip_ ? *clip_ & picture->rect() : QRegion(picture->rect());
    uchar* const bits = picture->bits();
    const qsizetype stride = picture->bytesPerLine();
    slanted_.clear();
    for (const QLine& l : lines) {
        if (l.x1() != l.x2()) {
            slanted_.push_back(l);
            continue;
        }
        const int x = l.x1();
        const int top = std::min(l.y1(), l.y2());
        const int bottom = std::max(l.y1(), l.y2());
        for (const QRect& part : shown) {
            if (x < part.left() || x > part.right())
                continue;
            const int from = std::max(top, part.top());
            const int to = std::min(bottom, part.bottom());
            for (int y = from; y <= to; ++y)
                reinterpret_cast<uint32_t*>(bits + y * stride)[x] = colour;
        }
    }
    if (!slanted_.empty())
        p_.drawLines(slanted_.data(), int(slanted_.size()));
}

QImage* PainterCanvas::pictureForVerticalLines() const
{
    // Only where a set pixel is a traced one: an opaque pen on a picture in
    // memory of 32-bit pixels, without smoothing or scaling. A printer
    // traces lines in its own resolution. A picture that shares its pixels
    // with a copy would be parted from them by the writing.
    QPaintDevice* device = p_.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* picture = static_cast<QImage*>(device);
    const QImage::Format format = picture->format();
    const bool wholePixels = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                             || format == QImage::Format_ARGB32_Premultiplied;
    if (!wholePixels || !picture->isDetached() || picture->devicePixelRatio() != 1.0
        || !p_.worldTransform().isIdentity() || p_.testRenderHint(QPainter::Antialiasing)
        || p_.opacity() != 1.0 || p_.compositionMode() != QPainter::CompositionMode_SourceOver
        || !pen_ || pen_->color.alpha() != 255)
        return nullptr;
    return picture;
}

void PainterCanvas::text(int x, int y, const QByteArray& text, PlotFont font,
                         const QColor& color, const QColor& back, bool rotated)
{
    const QFont& f = fonts_[int(font)];
    const QRect box(0, 0, measuredWidth(f, font, text), textHeight(font));
    // Text is the dearest drawing here; none is drawn where the bounds keep
    // nothing of its box, to which the drawing is clipped (a pixel more on
    // each side for the rounding of a turned box).
    if (bounds_) {
        const QRect placed = rotated ? QRect(x, y - box.width(), box.height(), box.width())
                                     : box.translated(x, y);
        if (outsideBounds(placed.adjusted(-1, -1, 1, 1)))
            return;
    }
    p_.setFont(f);
    p_.save();
    p_.translate(x, y);
    if (rotated)
        p_.rotate(-90);
    p_.fillRect(box, back);
    p_.setPen(color);
    p_.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(text));
    p_.restore();
    pen_.reset();
}

int PainterCanvas::textWidth(PlotFont font, const QByteArray& text)
{
    return measuredWidth(fonts_[int(font)], font, text);
}

int PainterCanvas::textHeight(PlotFont font)
{
    static int heights[3] = {-1, -1, -1};
    int& height = heights[int(font)];
    if (height < 0)
        height = QFontMetrics(fonts_[int(font)]).height();
    return height;
}

void PainterCanvas::setClip(const QRect* rect)
{
    if (bounds_)
        clip_ = rect ? *bounds_ & *rect : *bounds_;
    else if (rect)
        clip_ = QRegion(*rect);
    else
        clip_.reset();
    if (clip_)
        p_.setClipRegion(*clip_);
    else
        p_.setClipping(false);
}

}  // namespace korval
