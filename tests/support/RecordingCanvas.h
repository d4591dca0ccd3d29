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
        texts.append({page_, x, y, text, font_.family()});
    }
    int TextWidth(const QString& text) override { return 10 * int(text.size()); }
    int TextHeight(const QString&) override { return 2 * font_.pointSize(); }
    void StretchDraw(int x, int y, int width, int height, const QImage&) override
    {
        pictures.append({page_, QRect(x, y, width, height)});
    }
    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    bool Landscape() const override { return landscape_; }
    void NewPage() override { ++page_; }
    int PageNumber() const override { return page_; }

    QList<Text> texts;
    QList<Picture> pictures;

private:
    int width_;
    int height_;
    bool landscape_;
    int page_ = 1;
    QFont font_;
};

}  // namespace kvltest
