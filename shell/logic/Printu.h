#pragma once

// The print job that every window's printing shares: its state, the page
// break, and the job itself, drawn on a canvas so that its geometry can be
// checked without a printer.

#include <QFont>
#include <QList>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;
class QRectF;
class QTextDocument;

namespace kvl {

// Where printing draws: the printer's canvas in the program, a recording one
// in tests. Positions are in printer pixels.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual QFont Font() const = 0;
    virtual void SetFont(const QFont& font) = 0;
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    virtual void StretchDraw(int x, int y, int width, int height, const QImage& picture) = 0;
    // A picture that draws itself (a metafile) into a rectangle: as vectors
    // on the canvas's painter, else into an image of the rectangle's size
    // that is stretched.
    using VectorPicture = std::function<void(QPainter&, const QRectF&)>;
    void StretchDrawVectors(int x, int y, int width, int height, const VectorPicture& picture);
    // A black frame of one pixel, a black line, and a circle (filled black,
    // or only its outline).
    virtual void FrameRect(int left, int top, int right, int bottom) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Circle(int cx, int cy, int radius, bool filled) = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual bool Landscape() const = 0;
    virtual void NewPage() = 0;
    virtual int PageNumber() const = 0;   // 1 for the first page
    // The painter behind the canvas, for windows that draw with routines of
    // their own (plots); nullptr where there is none.
    virtual QPainter* Painter() { return nullptr; }
};

// The date and time of page headers that every new job takes; tests fix it.
extern std::function<QString()> PrintDateTime;

class TPrintJob;

// One window to print: its kind, and what prints it. A plot also gives
// the height it takes on paper.
struct PrintItem {
    int kind = 0;
    std::function<void(TPrintJob&)> print;
    int plotHeight = 0;
};

// One print job: the canvas it draws on and where printing stands, in
// printer pixels. It is made where a job starts and handed to each window's
// Print, which draws at PrintLeft and PrintY and moves on with PrintNextLine.
class TPrintJob {
public:
    // A job on canvas, its margins taken from the page (an eleventh of a
    // landscape page's width, else of its height); nothing is drawn until
    // Run.
    explicit TPrintJob(TCanvas& canvas);

    TCanvas& Canvas;
    bool Printing = false;
    int32_t PrintMargin = 0;
    int32_t PrintPixelsPerInch = 0;
    int32_t PrintLeft = 0;
    int32_t PrintLineHeight = 0;
    int32_t PrintY = 0;
    // The date and time of the page headers.
    std::function<QString()> DateTime;

    // The whole job: header, then each item in order, with the page breaks
    // of each kind. Nothing happens without items.
    void Run(const QList<PrintItem>& items);

    // Advances PrintY by dy; while the job runs, starts a new page with its
    // header when PrintY passes the bottom margin.
    void PrintNextLine(int32_t dy);

    // Prints the lines of a text in "MS LineDraw" (the size stays as the
    // job set it), one PrintLineHeight apart.
    void PrintTextLines(const QTextDocument& document);

    // Prints a picture at its size in inches: screenDpi is the screen's
    // pixels per inch, against the printer's PrintPixelsPerInch.
    void PrintPicture(const QImage& picture, double screenDpi);
    // The same for a picture of the given size on the screen that draws
    // itself.
    void PrintPicture(const QSize& size, const TCanvas::VectorPicture& picture, double screenDpi);

private:
    void DrawHeader(const QString& left);
    void ForceNewPage();
    void PrintScaled(const QSize& size, double screenDpi,
                     const std::function<void(int, int, int, int)>& draw);
};

// The name a window has in the print lists: the caption before its first
// ":" for plots ("Plot " in it), otherwise after its last separator.
QString PrintListName(const QString& caption);

}  // namespace kvl
