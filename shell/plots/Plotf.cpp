/*
 * Shows a plot as a child window. A scroll area holds a TPlotSurface that passes paint and mouse
 * events on to the form. The form draws PlotDef inside Frame into a cached image and redraws the
 * data only after DisplayPlot or PlotChanged, or when the surface outgrows the image. Dragging
 * inside the plot moves Frame, dragging its bottom-right box resizes it, and a double click opens
 * Modify Plot. The form prints the plot scaled to the page, saves and opens PlotDef with its
 * caption, and asks to save before closing.
 */
#include "shell/plots/Plotf.h"

#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/ChildHost.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Printu.h"
#include "shell/logic/Lib1.h"
#include "shell/plots/ModPlot.h"
#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/PlotSetup.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace kvl {

TPlotSurface::TPlotSurface(TPlotForm* form) : QWidget(nullptr), form_(form)
{
    // Tracking sends moves without a pressed button too, so FormMouseMove can set the hover
    // cursors.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The image behind the plot is filled with this same colour.
    pal.setColor(QPalette::Window, QColor(Qt::lightGray));
    setPalette(pal);
}

void TPlotSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    form_->PaintOn(painter, event->region());
}

void TPlotSurface::mousePressEvent(QMouseEvent* event)
{
    form_->FormMouseDown(event->position().toPoint());
}

void TPlotSurface::mouseMoveEvent(QMouseEvent* event)
{
    form_->FormMouseMove(event->position().toPoint());
}

void TPlotSurface::mouseReleaseEvent(QMouseEvent* event)
{
    form_->FormMouseUp(event->position().toPoint());
}

void TPlotSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives here; it starts no drag.
    form_->FormDblClick();
    // FormDblClick sets SkipNextPress, so this press only clears that flag again.
    form_->FormMouseDown(event->position().toPoint());
}

TPlotForm::TPlotForm(TChildHost& host, QWidget* parent) : TChildForm(PlotWindow, host, parent)
{
    // MakePlot overwrites this copy for a plot it makes, and Open overwrites it from the file.
    PlotDef = PlotTemplate;
    setWindowTitle(QStringLiteral("PlotForm"));
    auto* scroll = new QScrollArea;
    Surface_ = new TPlotSurface(this);
    // setWidget gives the surface its parent. With widgetResizable it fills the view, and the
    // minimum size set in PaintOn is what makes it scroll.
    scroll->setWidget(Surface_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setWidget(scroll);
    resize(500, 340);
    UpdateAreas();
}

void TPlotForm::UpdateAreas()
{
    PlotArea = QRect(QPoint(Frame.Left, Frame.Top), QPoint(Frame.Right, Frame.Bottom));
    // A 21 x 21 square centred on the frame's bottom-right corner: Right 400 and Bottom 300 give
    // 390 to 410 and 290 to 310.
    SizeBox = QRect(QPoint(Frame.Right - 10, Frame.Bottom - 10),
                    QPoint(Frame.Right + 10, Frame.Bottom + 10));
}

void TPlotForm::PaintOn(QPainter& painter, const QRegion& region)
{
    UpdateAreas();
    // The finished plot is kept in a picture: exposing, scrolling or dragging
    // over it shows the picture again, and only a change of the plot (or a
    // surface grown beyond the picture) draws the data again.
    const qreal ratio = Surface_->devicePixelRatioF();
    // What the picture must hold: the surface, and the plot as last drawn
    // (before the first drawing, the frame with room for its labels).
    const auto holds = [&] {
        // Besides the surface itself, the picture allows 50 pixels past the last drawn extents, or
        // 256 x 128 past the frame.
        return Surface_->size()
            .expandedTo(QSize(Extents.Right + 50, Extents.Bottom + 50))
            .expandedTo(QSize(Frame.Right + 256, Frame.Bottom + 128));
    };
    const auto fits = [&] {
        const QSize needed = holds();
        // A change of device pixel ratio counts as not fitting, so a move to another screen draws
        // again.
        return Backing_.devicePixelRatio() == ratio
               && Backing_.width() >= std::ceil(needed.width() * ratio)
               && Backing_.height() >= std::ceil(needed.height() * ratio);
    };
    // A first drawing may find the plot reaching beyond the picture it was
    // given; the second, sized by what the first found, holds it.
    for (int pass = 0; pass < 2 && (!BackingValid_ || !fits()); ++pass) {
        // The size is rounded up to multiples of 256 on each side: 530 x 300 becomes 768 x 512.
        const QSize needed = holds();
        // Grown in steps, so that widening the window does not redraw on
        // every pixel of the drag.
        const QSize size((needed.width() + 255) / 256 * 256, (needed.height() + 255) / 256 * 256);
        // The image is sized in device pixels, and the ratio set on it lets the painter work in
        // surface pixels.
        Backing_ = QImage(size * ratio, QImage::Format_RGB32);
        Backing_.setDevicePixelRatio(ratio);
        Backing_.fill(Surface_->palette().color(QPalette::Window));
        QPainter picture(&Backing_);
        // The whole image is exposed to the canvas so that everything is drawn, not just the
        // damaged region.
        TQtPlotCanvas canvas(picture, QRegion(QRect(QPoint(0, 0), size)));
        const TDrawResult result = kvl::DisplayPlot(PlotDef, Frame, canvas);
        Extents = result.Extents;
        MaxLabelWidth = result.MaxLabelWidth;
        BackingValid_ = true;
        ++Renders;
    }
    // Each damaged rectangle is copied from the image, with the source scaled to device pixels.
    for (const QRect& r : region)
        painter.drawImage(r, Backing_, QRectF(r.topLeft() * ratio, r.size() * ratio));
    if (Moving || Sizing) {
        // The drag outline is an overlay over the painted plot.
        painter.setClipping(false);
        // XOR with white inverts the pixels under the outline, so it shows on any colour.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygon({DragRect.topLeft(), DragRect.bottomLeft(),
                                       DragRect.bottomRight(), DragRect.topRight(),
                                       DragRect.topLeft()}));
    }
    // The scroll range follows what the plot drew.
    const QSize wanted(Extents.Right + 50, Extents.Bottom + 50);
    // The new minimum size is set after this paint returns rather than during it.
    if (Surface_->minimumSize() != wanted)
        QMetaObject::invokeMethod(
            Surface_, [s = Surface_, wanted] { s->setMinimumSize(wanted); },
            Qt::QueuedConnection);
}

// repaint draws at once, while PlotChanged only schedules an update.
void TPlotForm::DisplayPlot()
{
    BackingValid_ = false;
    Surface_->repaint();
}

void TPlotForm::PlotChanged()
{
    BackingValid_ = false;
    Surface_->update();
}

// QPicture records the painting commands, which gives the screen-scale extents without drawing
// into any image.
TPlotExtents TPlotForm::ScreenExtents() const
{
    // The extents of a screen paint, recorded without pixels.
    QPicture screen;
    QPainter measure(&screen);
    TQtPlotCanvas measured(measure, QRegion(Frame.Area()));
    return kvl::DisplayPlot(PlotDef, Frame, measured).Extents;
}

// PlotPrintScale scales the client area to the page. FitPlotScale then caps it using the plot's
// drawn width and the frame's height plus 100.
long double TPlotForm::PrintScale(const TPrintJob& job) const
{
    const TCanvas& canvas = job.Canvas;
    const QSize client = widget() ? widget()->size() : size();
    const long double scale = PlotPrintScale(canvas.PageWidth(), canvas.PageHeight(),
                                             canvas.Landscape(), client.width(), client.height());
    // The window's width alone would blow a narrow window's plot up beyond
    // the page: the scale never exceeds what puts the whole plot on it.
    const TPlotExtents extents = ScreenExtents();
    return FitPlotScale(scale, extents.Right - extents.Left,
                        std::abs(Frame.Bottom - Frame.Top) + 100, canvas.PageWidth(),
                        canvas.PageHeight(), job.PrintLeft, job.PrintMargin);
}

int TPlotForm::PrintHeight(const TPrintJob& job)
{
    return PlotPrintHeight(Frame, PrintScale(job));
}

void TPlotForm::Print(TPrintJob& job)
{
    TCanvas& page = job.Canvas;
    const long double s = PrintScale(job);
    // The page takes the plot as the screen shows it.
    const TPlotExtents extents = ScreenExtents();

    // The font is 12 points times the scale, rounded.
    page.SetFont(TQtPlotCanvas::PlotQFont({PlotRound(12 * s), false, false}));
    const QString caption = windowTitle();
    const TPagePlacement placed = PlacePlotOnPage(Frame, extents, s, page.PageWidth(),
                                                  job.PrintLeft, job.PrintMargin,
                                                  page.TextWidth(caption));
    // The caption goes first, placed by PlacePlotOnPage, and the plot starts a line lower.
    page.TextOut(placed.CaptionX, job.PrintY, caption);
    job.PrintNextLine(job.PrintLineHeight);
    // A canvas without a painter gets the caption only.
    if (QPainter* painter = page.Painter()) {
        const QRect whole(0, 0, page.PageWidth(), page.PageHeight());
        painter->save();
        painter->setClipRect(whole);
        TQtPlotCanvas canvas(*painter, QRegion(whole));
        kvl::DisplayPlot(PlotDef, placed.Frame, canvas, s, true);
        painter->restore();
    }
}

void TPlotForm::FormMouseDown(QPoint position)
{
    // Set by FormDblClick for the second press of a double click.
    if (SkipNextPress) {
        SkipNextPress = false;
        return;
    }
    UpdateAreas();
    // The size box overlaps the plot area's corner, so it is checked first: a press there resizes.
    if (SizeBox.contains(position)) {
        Sizing = true;
        Surface_->setCursor(Qt::SizeFDiagCursor);
    } else if (PlotArea.contains(position)) {
        Moving = true;
        Surface_->setCursor(Qt::SizeAllCursor);
    } else {
        return;
    }
    DragAnchor = position;
    DragRect = PlotArea;
    Surface_->update();
}

void TPlotForm::FormMouseMove(QPoint position)
{
    if (Moving) {
        Surface_->setCursor(Qt::ClosedHandCursor);
        // The anchor moves with the pointer, so each move shifts by its own distance.
        DragRect.translate(position - DragAnchor);
        DragAnchor = position;
        Surface_->update();
    } else if (Sizing) {
        Surface_->setCursor(Qt::SizeFDiagCursor);
        // Only the right and bottom edges follow the pointer; the top-left corner stays fixed.
        DragRect.setRight(position.x());
        DragRect.setBottom(position.y());
        DragAnchor = position;
        Surface_->update();
    } else if (SizeBox.contains(position)) {
        Surface_->setCursor(Qt::SizeAllCursor);
    } else if (PlotArea.contains(position)) {
        Surface_->setCursor(Qt::CrossCursor);
    } else {
        Surface_->setCursor(Qt::ArrowCursor);
    }
}

// PlotArea was built from the frame's corners, so DragRect's edges give corner coordinates back,
// shifted by the drag.
void TPlotForm::FormMouseUp(QPoint position)
{
    Q_UNUSED(position);
    // For resizing, DragAnchor is the last pointer position. Without any move it is the press
    // point, so a click in the size box shifts the corner by up to 10 pixels.
    if (Moving) {
        Frame.Left = DragRect.left();
        Frame.Top = DragRect.top();
        Frame.Right = DragRect.right();
        Frame.Bottom = DragRect.bottom();
    } else if (Sizing) {
        // Taken as it is, even left of or above the top-left corner.
        Frame.Right = DragAnchor.x();
        Frame.Bottom = DragAnchor.y();
    } else {
        return;
    }
    Moving = false;
    Sizing = false;
    UpdateAreas();
    Surface_->setCursor(Qt::ArrowCursor);
    DisplayPlot();
}

// Modify Plot runs modally on this form.
void TPlotForm::FormDblClick()
{
    SkipNextPress = true;
    TModPlot dialog(this);
    dialog.PlotForm = this;
    dialog.Run();
}

namespace {

// Whether every text the saved plot holds fits its one-byte characters.
bool Latin1Texts(const QString& caption, const TPlotDef& plot)
{
    // Checks the caption, both titles and each line's labels and units, up to LineCount clamped to
    // 0 to MaxPlotLines; it returns false at the first text that toLatin1Checked rejects.
    QByteArray bytes;
    QStringList texts{caption, plot.XTitle, plot.YTitle};
    for (int i = 0; i < std::clamp(plot.LineCount, 0, MaxPlotLines); ++i) {
        const TPlotLine& l = plot.Lines[size_t(i)];
        texts << l.XLabel << l.YLabel << l.XUnits << l.YUnits;
    }
    for (const QString& text : texts)
        if (!toLatin1Checked(text, bytes))
            return false;
    return true;
}

}  // namespace

// Tries, in order: the name this plot was saved or opened under, then a name beside its data file
// (its own or the fallback), then "*.KVP".
QString TPlotForm::ProposedSaveName(const QString& fallbackDataFile) const
{
    if (!FileName_.isEmpty())
        return FileName_;
    const QString data = DataFile.isEmpty() ? fallbackDataFile : DataFile;
    if (data.isEmpty())
        return QStringLiteral("*.KVP");
    // Under the real name of a saved plot that is there already.
    const QString beside = CompanionFile(data, QStringLiteral(".KVP"));
    // With no companion, the data path gets ".KVP" appended: "run.plt" becomes "run.plt.KVP".
    return beside.isEmpty() ? resolvePath(data + QStringLiteral(".KVP")) : beside;
}

bool TPlotForm::Save(const QString& fileName)
{
    QString error;
    // Checked before writing, so a refused plot writes nothing.
    if (!Latin1Texts(windowTitle(), PlotDef)) {
        ShowKindMessage(QStringLiteral("Cannot save file \"") + fileName +
                            QStringLiteral("\". A title holds a character that a saved plot "
                                           "cannot hold."),
                        mkError, false);
        return false;
    }
    if (!saveFileAtomically(fileName, EncodeSavedPlot(windowTitle(), PlotDef), &error)) {
        ShowKindMessage(QStringLiteral("Cannot save file \"") + fileName + QStringLiteral("\". ") +
                            error,
                        mkError, false);
        return false;
    }
    // The name is kept only after the write succeeds.
    FileName_ = fileName;
    return true;
}

bool TPlotForm::Open(const QString& fileName)
{
    QFile file(resolvePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowKindMessage(QStringLiteral("Cannot open file \"") + fileName + QStringLiteral("\". ") +
                            file.errorString(),
                        mkError, true);
        return false;
    }
    QString caption;
    // The caption read replaces the window title only after the decode succeeds.
    switch (DecodeSavedPlot(file.readAll(), caption, PlotDef)) {
    case PlotReadResult::Ok:
        break;
    case PlotReadResult::NoMemory:
        ShowKindMessage(QStringLiteral("Insufficient memory available for opening the plot"),
                        mkWarningOkCancel, true);
        return false;
    case PlotReadResult::BadFile:
        ShowKindMessage(fileName + QStringLiteral(" is not a saved plot, or it is damaged."),
                        mkError, true);
        return false;
    }
    setWindowTitle(caption);
    FileName_ = fileName;
    DisplayPlot();
    return true;
}

// True lets the window close. No closes it without saving, Yes closes only after a successful
// save, and any other answer keeps it open.
bool TPlotForm::FormCloseQuery()
{
    const QString name = FileName_.isEmpty() ? QStringLiteral("This plot") : FileName_;
    const Button answer = ShowKindMessage(name + QStringLiteral(" has been changed.  Save it?"),
                                          mkWarningYesNoCancel, false);
    if (answer == No)
        return true;
    if (answer != Yes)
        return false;
    if (!FileName_.isEmpty())
        return Save(FileName_);
    // Save As through the host; a successful save sets FileName_.
    Host().SaveChildAs(*this);
    // A Save As that was cancelled or failed keeps the plot open rather than
    // losing it.
    return !FileName_.isEmpty();
}

// The flag stays set, so no later close of this window asks either.
void TPlotForm::CloseWithoutQuery()
{
    SkipCloseQuery_ = true;
    close();
}

// Ignoring the event keeps the window open.
void TPlotForm::closeEvent(QCloseEvent* event)
{
    if (!SkipCloseQuery_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    TChildForm::closeEvent(event);
}

bool TPlotForm::SaveCommand()
{
    if (!FileName().isEmpty())
        return Save(FileName());
    // Without a name, the user is asked for one, with an overwrite prompt, starting in the current
    // directory.
    FileDialogRequest request;
    request.caption = QStringLiteral("Saving window ") + windowTitle();
    request.filter = QLatin1String(SaveDialogFilter);
    request.fileName = QStringLiteral("*.KVP");
    request.initialDir = currentDirectory();
    request.overwritePrompt = true;
    const FileDialogResult chosen = Host().AskSaveName(request);
    if (!chosen)
        return false;
    // The caption is the saved plot's first record.
    setWindowTitle(chosen.fileName);
    return Save(chosen.fileName);
}

QString TPlotForm::SaveAsProposal(const QString& plotDataFile) const
{
    return ProposedSaveName(plotDataFile);
}

// The title is set first, because Save writes the window title as the saved caption.
void TPlotForm::SaveAs(const QString& name)
{
    setWindowTitle(name);
    Save(name);
}

}  // namespace kvl
