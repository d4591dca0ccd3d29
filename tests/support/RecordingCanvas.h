#pragma once

// A canvas that records what is drawn, with fixed metrics: every character
// is 10 pixels wide and a line is twice the font's point size high.

#include "shell/logic/Printu.h"

#include <QList>
#include <QRect>
#include <QString>

namespace kvltest {

class RecordingCanvas final : public kvl::TCanvas {
public:
    struct Text {
        int page;
        int x;
        int y;
        QString text;
        QString family;
        bool bold = false;
        bool underline = false;
    };
    struct Picture {
        int page;
        QRect rect;
    };

    RecordingCanvas(int width, int height, bool landscape = false)
        : width_(width), height_(height), landscape_(landscape)
    {
    }
    QFont Font() const override { return font_; }
    void SetFont(const QFont& font) override { font_ = font; }
    void TextOut(int x, int y, const QString& text) override
    {
        texts.append({page_, x, y, text, font_.family(), font_.bold(), font_.underline()});
    }
    int TextWidth(const QString& text) override { return 10 * int(text.size()); }
    int TextHeight(const QString&) override { return 2 * font_.pointSize(); }
    void StretchDraw(int x, int y, int width, int height, const QImage&) override
    {
        pictures.append({page_, QRect(x, y, width, height)});
    }
    void FrameRect(int left, int top, int right, int bottom) override
    {
        shapes.append({page_, QStringLiteral("frame"), QRect(QPoint(left, top), QPoint(right, bottom))});
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        shapes.append({page_, QStringLiteral("line"), QRect(QPoint(x1, y1), QPoint(x2, y2))});
    }
    void Circle(int cx, int cy, int radius, bool filled) override
    {
        shapes.append({page_, filled ? QStringLiteral("disc") : QStringLiteral("circle"),
                       QRect(cx - radius, cy - radius, 2 * radius, 2 * radius)});
    }
    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    bool Landscape() const override { return landscape_; }
    void NewPage() override { ++page_; }
    int PageNumber() const override { return page_; }

    struct Shape {
        int page;
        QString kind;
        QRect rect;
    };

    QList<Text> texts;
    QList<Picture> pictures;
    QList<Shape> shapes;

private:
    int width_;
    int height_;
    bool landscape_;
    int page_ = 1;
    QFont font_;
};

}  // namespace kvltest
