#pragma once

// The plot canvas on a QPainter: what the plotter, the zoom window and the
// exported picture draw with.

#include "runner/logic/OnlineDraw.h"

#include <QFont>
#include <QRegion>

#include <optional>
#include <vector>

class QImage;
class QPainter;

namespace korval {

class PainterCanvas final : public PlotCanvas {
public:
    // With bounds, nothing is drawn outside them, whatever clip the drawing
    // sets; what lies wholly outside is not drawn at all.
    explicit PainterCanvas(QPainter& painter, const QRegion* bounds = nullptr);
    void fillRect(const QRect& rect, const QColor& color) override;
    void line(int x1, int y1, int x2, int y2, const CanvasPen& pen) override;
    void lines(const std::vector<QLine>& lines, const CanvasPen& pen) override;
    void text(int x, int y, const QByteArray& text, PlotFont font, const QColor& color,
              const QColor& back, bool rotated) override;
    int textWidth(PlotFont font, const QByteArray& text) override;
    int textHeight(PlotFont font) override;
    void setClip(const QRect* rect) override;

    // The plotter's fonts, given by character height in pixels.
    static QFont plotFontOf(PlotFont font);

private:
    // Nothing of what covers rect stands within the bounds: it is not drawn
    // at all, the same as drawn and clipped away, at a fraction of the cost.
    bool outsideBounds(const QRect& rect) const;
    // The picture whose pixels vertical lines of a one-pixel pen may be
    // set in directly, the same pixels as traced; null where they may not.
    QImage* pictureForVerticalLines() const;

    QPainter& p_;
    const QRegion* bounds_;
    // The pen last set: a run's queued segments come by the hundred in
    // one pen.
    std::optional<CanvasPen> pen_;
    // The clip that setClip last gave the painter; none when unclipped.
    std::optional<QRegion> clip_;
    QFont fonts_[3];
    // The lines of a call that are not vertical, kept for the next call.
    std::vector<QLine> slanted_;
};

}  // namespace korval
