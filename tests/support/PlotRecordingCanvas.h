#pragma once

// The runner's drawing tests record what the plotter and the zoom window
// draw through their canvas, with fixed metrics: every character is 8
// pixels wide and 16 high.

#include "runner/logic/OnlineDraw.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>

namespace korval {

class RecordingCanvas final : public PlotCanvas {
public:
    struct Op {
        enum Kind { Fill, Line, Text };
        Kind kind = Fill;
        QRect rect;            // Fill
        // Line; Text at (x1, y1)
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        CanvasPen pen;
        QByteArray text;
        PlotFont font = PlotFont::Label;
        QColor color;
        bool rotated = false;
        bool clipped = false;  // drawn while a clip was set
        QRect clip;            // that clip
    };
    static constexpr int CharWidth = 8;
    static constexpr int TextHeight = 16;

    void fillRect(const QRect& rect, const QColor& color) override
    {
        Op op = made(Op::Fill);
        op.rect = rect;
        op.color = color;
        ops.append(op);
    }
    void line(int x1, int y1, int x2, int y2, const CanvasPen& pen) override
    {
        Op op = made(Op::Line);
        op.x1 = x1;
        op.y1 = y1;
        op.x2 = x2;
        op.y2 = y2;
        op.pen = pen;
        ops.append(op);
    }
    void text(int x, int y, const QByteArray& text, PlotFont font, const QColor& color,
              const QColor&, bool rotated) override
    {
        Op op = made(Op::Text);
        op.x1 = x;
        op.y1 = y;
        op.text = text;
        op.font = font;
        op.color = color;
        op.rotated = rotated;
        ops.append(op);
    }
    int textWidth(PlotFont, const QByteArray& text) override
    {
        return CharWidth * int(text.size());
    }
    int textHeight(PlotFont) override { return TextHeight; }
    void setClip(const QRect* rect) override
    {
        clipping = rect != nullptr;
        if (rect)
            clip = *rect;
    }

    QList<Op> ops;
    QRect clip;
    bool clipping = false;

private:
    Op made(Op::Kind kind) const
    {
        Op op;
        op.kind = kind;
        op.clipped = clipping;
        if (clipping)
            op.clip = clip;
        return op;
    }
};

}  // namespace korval
