#include "shell/logic/Printu.h"

#include "platform/Fonts.h"
#include "shell/logic/Globals.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace kvl {

std::function<QString()> PrintDateTime = [] {
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
};

namespace {

constexpr int PlotWindowKind = 4000;

}  // namespace

TPrintJob::TPrintJob(TCanvas& canvas)
    : Canvas(canvas), DateTime(PrintDateTime)
{
    PrintMargin = (canvas.Landscape() ? canvas.PageWidth() : canvas.PageHeight()) / 11;
    PrintPixelsPerInch = PrintMargin;
    PrintLeft = PrintMargin / 2;
}

// The header line of a page: left text at PrintLeft, the date and time
// ending half a left margin before the right edge.
void TPrintJob::DrawHeader(const QString& left)
{
    const int y = PrintMargin / 4;
    Canvas.TextOut(PrintLeft, y, left);
    const QString when = DateTime();
    Canvas.TextOut(Canvas.PageWidth() - PrintLeft / 2 - Canvas.TextWidth(when), y, when);
}

void TPrintJob::ForceNewPage()
{
    PrintY = Canvas.PageHeight() - PrintMargin + 1;
    PrintNextLine(PrintLineHeight);
}

void TPrintJob::PrintNextLine(int32_t dy)
{
    PrintY += dy;
    if (!Printing || PrintY <= Canvas.PageHeight() - PrintMargin)
        return;
    Canvas.NewPage();
    const QFont kept = Canvas.Font();
    Canvas.SetFont(FaceFont(QStringLiteral("Arial"), 10));
    DrawHeader(QStringLiteral("Page ") + QString::number(Canvas.PageNumber()));
    PrintY = PrintMargin + dy;
    // The window being printed goes on in its own font.
    Canvas.SetFont(kept);
}

void TPrintJob::Run(const QList<PrintItem>& items)
{
    if (items.isEmpty())
        return;
    Printing = true;

    Canvas.SetFont(FaceFont(QStringLiteral("Arial"), 9));
    DrawHeader(QStringLiteral("KVLSHELL Ver. ") + QLatin1String(VersionText));
    Canvas.SetFont(FaceFont(QStringLiteral("Arial"), 10));
    PrintLineHeight = Canvas.TextHeight(QStringLiteral("h")) + 1;
    PrintY = PrintMargin / 4 + 3 * PrintLineHeight;

    // Whether anything of the items stands on the current page.
    bool pageUsed = false;
    for (const PrintItem& item : items) {
        if (item.kind == PlotWindowKind) {
            // A plot never splits across pages, and what follows it starts
            // on a page of its own. It is placed from the page's top margin,
            // so it starts a page of its own too: below other windows'
            // lines it would be drawn over them.
            if (pageUsed || PrintY + item.plotHeight > Canvas.PageHeight() - PrintMargin)
                ForceNewPage();
            item.print(*this);
            ForceNewPage();
            pageUsed = false;
        } else {
            item.print(*this);
            PrintNextLine(2 * PrintLineHeight);
            pageUsed = true;
        }
    }
    Printing = false;
}

void TPrintJob::PrintTextLines(const QTextDocument& document)
{
    QFont font = Canvas.Font();
    font.setFamily(InstalledFace(QStringLiteral("MS LineDraw")));
    Canvas.SetFont(font);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Canvas.TextOut(PrintLeft, PrintY, block.text());
        PrintNextLine(PrintLineHeight);
    }
}

void TCanvas::StretchDrawVectors(int x, int y, int width, int height,
                                 const VectorPicture& picture)
{
    if (width <= 0 || height <= 0)
        return;
    if (QPainter* painter = Painter()) {
        painter->save();
        picture(*painter, QRectF(x, y, width, height));
        painter->restore();
        return;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture(painter, QRectF(0, 0, width, height));
    painter.end();
    StretchDraw(x, y, width, height, image);
}

// A picture keeps its size in inches: screen pixels at screenDpi become
// printer pixels at PrintPixelsPerInch. Draws it at the print position and
// moves on below it.
void TPrintJob::PrintScaled(const QSize& size, double screenDpi,
                            const std::function<void(int, int, int, int)>& draw)
{
    if (screenDpi <= 0)
        return;
    const double scale = PrintPixelsPerInch / screenDpi;
    const int width = int(std::lround(size.width() * scale));
    const int height = int(std::lround(size.height() * scale));
    draw(PrintLeft, PrintY, width, height);
    PrintNextLine(height);
}

void TPrintJob::PrintPicture(const QImage& picture, double screenDpi)
{
    PrintScaled(picture.size(), screenDpi, [&](int x, int y, int width, int height) {
        Canvas.StretchDraw(x, y, width, height, picture);
    });
}

void TPrintJob::PrintPicture(const QSize& size, const TCanvas::VectorPicture& picture,
                             double screenDpi)
{
    PrintScaled(size, screenDpi, [&](int x, int y, int width, int height) {
        Canvas.StretchDrawVectors(x, y, width, height, picture);
    });
}

QString PrintListName(const QString& caption)
{
    if (caption.contains(QLatin1String("Plot ")))
        return caption.section(QLatin1Char(':'), 0, 0);
    const qsizetype slash = std::max(caption.lastIndexOf(QLatin1Char('/')),
                                     caption.lastIndexOf(QLatin1Char('\\')));
    return caption.mid(slash + 1);
}

}  // namespace kvl
