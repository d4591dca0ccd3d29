#pragma once

// A canvas that records what is drawn, with fixed metrics: every character
// is 10 pixels wide and a line is twice the font's point size high.

#include "shell/logic/Printu.h"

#include <QList>
#include <QRect>
#include <QString>

namespace kvltest {

// Records each drawing call in Texts, Pictures or Shapes, stamped with the page current at the
// call, so a test can check what was printed on which page.
class RecordingCanvas final : public kvl::TCanvas {
public:
    // The font fields are copied when TextOut runs, so a later SetFont leaves entries already
    // recorded unchanged.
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
        : Width(width), Height(height), IsLandscape(landscape)
    {
    }
    QFont Font() const override { return CurrentFont; }
    void SetFont(const QFont& font) override { CurrentFont = font; }
    void TextOut(int x, int y, const QString& text) override
    {
        Texts.append({Page, x, y, text, CurrentFont.family(), CurrentFont.bold(),
                      CurrentFont.underline()});
    }
    // Ten pixels per UTF-16 unit of the QString: "abc" measures 30, and a character outside the
    // basic plane counts 20.
    int TextWidth(const QString& text) override { return 10 * int(text.size()); }
    int TextHeight(const QString&) override { return 2 * CurrentFont.pointSize(); }
    void StretchDraw(int x, int y, int width, int height, const QImage&) override
    {
        Pictures.append({Page, QRect(x, y, width, height)});
    }
    void FrameRect(int left, int top, int right, int bottom) override
    {
        // The rectangle is built from two corner points, so right and bottom are inclusive:
        // corners (0,0) and (9,9) give a width of 10.
        Shapes.append(
            {Page, QStringLiteral("frame"), QRect(QPoint(left, top), QPoint(right, bottom))});
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        // The endpoints are kept in the order given, as topLeft and bottomRight, without
        // normalising, so tests can read a line's direction back.
        Shapes.append({Page, QStringLiteral("line"), QRect(QPoint(x1, y1), QPoint(x2, y2))});
    }
    void Circle(int cx, int cy, int radius, bool filled) override
    {
        // Stored as the bounding square: centre (50,40) with radius 5 gives QRect(45,35,10,10).
        Shapes.append({Page, filled ? QStringLiteral("disc") : QStringLiteral("circle"),
                       QRect(cx - radius, cy - radius, 2 * radius, 2 * radius)});
    }
    int PageWidth() const override { return Width; }
    int PageHeight() const override { return Height; }
    bool Landscape() const override { return IsLandscape; }
    void NewPage() override { ++Page; }
    int PageNumber() const override { return Page; }

    struct Shape {
        int page;
        QString kind;
        QRect rect;
    };

    QList<Text> Texts;
    QList<Picture> Pictures;
    QList<Shape> Shapes;

private:
    int Width;
    int Height;
    bool IsLandscape;
    // Pages count from 1, and only NewPage advances the count.
    int Page = 1;
    QFont CurrentFont;
};

// A job on canvas standing where a window's printing starts: at left and
// top, lines lineHeight apart, at pixelsPerInch.
inline kvl::TPrintJob JobAt(kvl::TCanvas& canvas, int pixelsPerInch, int left, int top,
                            int lineHeight)
{
    // Only the fields set here change; the job's other state is whatever TPrintJob's constructor
    // gives it.
    kvl::TPrintJob job(canvas);
    job.PrintPixelsPerInch = pixelsPerInch;
    job.PrintLeft = left;
    job.PrintY = top;
    job.PrintLineHeight = lineHeight;
    return job;
}

}  // namespace kvltest
