/*
 * Shows an enlarged view of the plotter's model and two dialogs that go with it. TZoomWindow draws
 * through ZoomPainter into an off-screen image on each paint and keeps the plot rectangle that the
 * painter reports in ZoomRect. The mouse handlers work from that last ZoomRect. A click in a band
 * beside an axis fills a TScaleAxisDlg from the model, and only OK writes its values back before a
 * repaint. Moving the mouse with Shift held computes a read-out and places an XOR cursor line, and
 * any key release clears both. TSelTimeDlg lists the model's time-frame lines and sizes itself to
 * them.
 */
#include "runner/ZoomWindow.h"

#include "platform/Dialogs.h"
#include "runner/Korval.h"
#include "runner/OnlineWindow.h"
#include "runner/PainterCanvas.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korval {

// ------------------------------------------------------------- TScaleAxisDlg

TScaleAxisDlg::TScaleAxisDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ScaleAxisDlg"));
    setWindowTitle(QStringLiteral("Scale Axis"));
    MinEdit = new QLineEdit(this);
    MinEdit->setObjectName(QStringLiteral("MinEdit"));
    MaxEdit = new QLineEdit(this);
    MaxEdit->setObjectName(QStringLiteral("MaxEdit"));
    DivEdit = new QSpinBox(this);
    DivEdit->setObjectName(QStringLiteral("DivEdit"));
    DivEdit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TScaleAxisDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Minimum"), this), 0, 0);
    grid->addWidget(MinEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum"), this), 1, 0);
    grid->addWidget(MaxEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number of divisions "), this), 2, 0);
    grid->addWidget(DivEdit, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 3, 0, 1, 2);
    MinEdit->setFocus();
}

void TScaleAxisDlg::FormActivate()
{
    // FormActivate must follow the setting of Min, Max and Divisions. Each bound gets its own
    // format from ChooseNumberFormat, so the two boxes may be laid out differently.
    DivEdit->setValue(Divisions);
    const double min = double(Min);
    const double max = double(Max);
    MinEdit->setText(QString::fromLatin1(FormatNumber(ChooseNumberFormat(4, min), min)));
    MaxEdit->setText(QString::fromLatin1(FormatNumber(ChooseNumberFormat(4, max), max)));
}

void TScaleAxisDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    MinEdit->setFocus();
}

void TScaleAxisDlg::OKBtnClick()
{
    // Both boxes are read before any return, so one click can beep twice and select two boxes.
    const std::optional<double> min = ReadDecimal(MinEdit->text());
    if (!min) {
        kvl::dialogs().beep(0);
        MinEdit->selectAll();
    }
    const std::optional<double> max = ReadDecimal(MaxEdit->text());
    if (!max) {
        kvl::dialogs().beep(0);
        MaxEdit->selectAll();
    }
    if (!min || !max)
        return;
    // A span beyond the largest number would label the axis "inf" and
    // "nan": refused like a box that holds no number.
    if (!std::isfinite(*max - *min)) {
        kvl::dialogs().beep(0);
        MaxEdit->selectAll();
        MaxEdit->setFocus();
        return;
    }
    // Fields change only after every check has passed, and Cancel leaves them as they were.
    Min = *min;
    Max = *max;
    Divisions = DivEdit->value();
    accept();
}

// --------------------------------------------------------------- TSelTimeDlg

TSelTimeDlg::TSelTimeDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SelTimeDlg"));
    setWindowTitle(QStringLiteral("Select time frame"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont bold = ListBox1->font();
    bold.setBold(true);
    ListBox1->setFont(bold);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts with the clicked item as the current row, because the click selects
    // it first.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // This is only a starting size; FormActivate sets minimums from the content and resizes.
    resize(206, 150);
}

namespace {

// Lines of the frame list shown at once; a longer list scrolls.
constexpr int ShownFrameLines = 20;
// Room in a window manager's title bar beside the caption: the window's
// icon and the manager's buttons.
constexpr int TitleBarRoom = 100;

}  // namespace

void TSelTimeDlg::FormActivate(const PlotModel& model)
{
    ListBox1->clear();
    for (const QByteArray& line : TimeFrameLines(model))
        ListBox1->addItem(QString::fromLatin1(line));
    ListBox1->setCurrentRow(0);
    // Sized to its content, not to the 206 x 150 of the form, which cut the
    // caption and showed seven lines: every line whole, up to twenty of them
    // at once, and the caption whole beside the title bar's buttons.
    const QFontMetrics lines(ListBox1->font());
    int widest = 0;
    for (int i = 0; i < ListBox1->count(); ++i)
        widest = std::max(widest, lines.horizontalAdvance(ListBox1->item(i)->text()));
    // Worked case: a widest line of 180, a frame of 1 per side, a scroll bar of 16 and an average
    // character of 7 give a width of 180+2+16+14 = 212; with 35 lines of height 18, rows clamp to
    // 20 and the height is 362.
    const int frame = 2 * ListBox1->frameWidth();
    // An empty list still reserves one row.
    const int rows = std::clamp(ListBox1->count(), 1, ShownFrameLines);
    const int rowHeight = std::max(ListBox1->sizeHintForRow(0), lines.height());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListBox1);
    ListBox1->setMinimumSize(widest + frame + scrollBar + 2 * lines.averageCharWidth(),
                             rows * rowHeight + frame);
    QFont caption = font();
    caption.setBold(true);
    setMinimumWidth(QFontMetrics(caption).horizontalAdvance(windowTitle()) + TitleBarRoom);
    // Grows or shrinks the dialog to the minimums just set on the list and the window.
    adjustSize();
}

// --------------------------------------------------------------- TZoomWindow

TZoomWindow::TZoomWindow(TOnlineWindow& plotter) : QWidget(nullptr), Plotter_(plotter)
{
    setObjectName(QStringLiteral("ZoomWindow"));
    setWindowTitle(QStringLiteral("ZoomWindow"));
    setGeometry(200, 99, 721, 478);
    setMouseTracking(true);
    // Each paintEvent covers the whole widget with the image, so Qt does not need to clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TZoomWindow::FormActivate()
{
    // Each showing restarts at the plotter's current time step and removes any cursor line and
    // read-out left from before.
    setWindowTitle(QStringLiteral("KORVAL: ") + Plotter_.DeckPath());
    ZoomStep = Plotter_.TimeStep();
    ZoomCursorX = -99999;
    Readout.reset();
}

void TZoomWindow::paintEvent(QPaintEvent*)
{
    // The image is at least 1 x 1, so a zero-sized widget still gets a valid image to paint into.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    PainterCanvas canvas(p);
    ZoomPainter painter(Plotter_.Model, canvas, ZoomStep, Plotter_.TimeStep(),
                        Plotter_.View.BlackBackground, Plotter_.View.LabelBackColor,
                        Plotter_.View.ThickLines);
    painter.Paint(width(), height());
    // The mouse handlers hit-test against this rectangle, so it reflects the most recent paint.
    ZoomRect = painter.ZoomRect;
    // The read-out goes into the image, while the cursor line is drawn afterwards on the widget
    // itself. Each paint therefore starts from a clean image, with no earlier line to erase.
    if (Readout)
        painter.DrawReadout(*Readout);
    p.end();
    QPainter w(this);
    w.drawImage(0, 0, image);
    if (ZoomCursorX != -99999) {
        // XOR with white inverts the pixels under the line, so it shows on both black and white
        // backgrounds.
        w.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        w.setPen(Qt::white);
        w.drawLine(ZoomCursorX, ZoomRect.top, ZoomCursorX, ZoomRect.bottom);
    }
}

void TZoomWindow::FormMouseDown(const QPoint& pos)
{
    const PlotBox& r = ZoomRect;
    const int x = pos.x();
    const int y = pos.y();
    PlotModel& m = Plotter_.Model;
    TPageInfo& info = m.PageInfo[m.CurPage];
    double* min = nullptr;
    double* max = nullptr;
    int* divisions = nullptr;
    int zone = 0;
    // Three 50-pixel bands lie outside the plot. For example, with left = 60, x from 10 to 59
    // within the plot's rows is zone 1, while x = 60 is inside the plot and matches no band.
    if (x >= r.left - 50 && x < r.left && y >= r.top && y < r.bottom)
        zone = 1;
    else if (x >= r.right && x < r.right + 50 && y >= r.top && y < r.bottom)
        zone = 2;
    else if (x >= r.left && x < r.right && y >= r.bottom && y < r.bottom + 50)
        zone = 3;
    if (zone == 0)
        return;
    // The time axis keeps its bounds in the model and its divisions in the page info. Zones 1 and
    // 2 index the current page's axis records directly.
    if (zone == 3) {
        min = &m.ZoomTimeMin;
        max = &m.ZoomTimeMax;
        divisions = &info.ZoomDivisions;
    } else {
        TAxisRec& ax = m.Pages[m.CurPage][zone];
        min = &ax.ZoomMin;
        max = &ax.ZoomMax;
        divisions = &ax.ZoomDivisions;
    }
    TScaleAxisDlg dialog(this);
    dialog.Min = *min;
    dialog.Max = *max;
    dialog.Divisions = *divisions;
    // The dialog is filled and sized before it is placed, because placement uses its width and
    // height.
    dialog.FormActivate();
    dialog.adjustSize();
    // Plot offsets are added to the window's top-left to give screen coordinates. For example,
    // left 60, right 660 and a dialog 200 wide put zone 3 at x = 60 + (600 - 200) / 2 = 260.
    const QPoint origin = geometry().topLeft();
    const int w = r.right - r.left;
    if (zone == 1)
        dialog.move(origin + QPoint(r.left + 10, r.top));
    else if (zone == 2)
        dialog.move(origin + QPoint(r.right - dialog.width(), r.top));
    else
        dialog.move(origin + QPoint(r.left + (w - dialog.width()) / 2, r.bottom - dialog.height()));
    // A cancelled dialog leaves the model untouched, but the window still repaints.
    if (kvl::dialogs().runModal(dialog) == kvl::Ok) {
        *min = double(dialog.Min);
        *max = double(dialog.Max);
        *divisions = dialog.Divisions;
    }
    update();
}

void TZoomWindow::FormMouseMove(const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    // Without Shift a move changes nothing, so any cursor line and read-out stay until a key is
    // released.
    if (!(modifiers & Qt::ShiftModifier))
        return;
    ZoomCursorX = pos.x();
    // ZoomPainter needs a canvas, so a 1 x 1 scratch image serves. Copying the last ZoomRect makes
    // x map to the same time that was drawn.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    PainterCanvas canvas(p);
    ZoomPainter painter(Plotter_.Model, canvas, ZoomStep, Plotter_.TimeStep(),
                        Plotter_.View.BlackBackground, Plotter_.View.LabelBackColor,
                        Plotter_.View.ThickLines);
    painter.ZoomRect = ZoomRect;
    Readout = painter.Readout(pos.x());
    update();
}

void TZoomWindow::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->position().toPoint());
}

void TZoomWindow::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove(event->position().toPoint(), event->modifiers());
}

void TZoomWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Any key release clears them, including letting go of Shift.
    ZoomCursorX = -99999;
    Readout.reset();
    update();
    QWidget::keyReleaseEvent(event);
}

// Closing only hides the window; the plotter shows it again for a new zoom.
void TZoomWindow::closeEvent(QCloseEvent* event)
{
    // The widget stays alive and keeps its state while hidden.
    event->accept();
    hide();
}

}  // namespace korval
