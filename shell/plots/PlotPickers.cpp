/*
 * Builds and drives the widgets that plot dialogs share: per-axis format, limit, scale and tick
 * boxes, the Line, Symbol and Color swatches with their spin arrows, and the OK and Cancel row.
 * Each swatch paints through a lambda that reads LineStyle, Symbol or ColorIndex when it is
 * painted, so changing a value and repainting is all a picker needs. The spin buttons step those
 * values with wraparound and repaint their swatch. MakeLineBoxes must run before AddLinePickers,
 * and LayOut creates OKBtn and CancelBtn, so connections to them come after it.
 */
#include "shell/plots/PlotPickers.h"

#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"
#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/logic/PlotDef.h"
#include "shell/plots/logic/PlotDraw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kvl {

TPlotSwatch::TPlotSwatch(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint))
{
    setFixedSize(57, 18);
}

void TPlotSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A rectangle outlined with a one-pixel pen covers one pixel more each way than its size, so
    // the box is one smaller to keep the frame inside the widget.
    const QRect box(0, 0, width() - 1, height() - 1);
    p.fillRect(rect(), Qt::white);
    // Painted before the frame, so the frame always lies on top.
    paint_(p, box);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

namespace {

void PaintNone(QPainter& p)
{
    p.setPen(Qt::black);
    p.setFont(TQtPlotCanvas::PlotQFont({12, false, false}));
    // The ascent puts the top of the text 2 pixels below the box's top.
    p.drawText(5, 2 + p.fontMetrics().ascent(), QStringLiteral("None"));
}

void PaintLineSwatch(QPainter& p, const QRect& box, int style)
{
    if (style == 0) {
        PaintNone(p);
        return;
    }
    const int y = box.center().y();
    // Style 3 is dashed: 5-pixel dashes every 10 pixels; in the 57-wide swatch they start at x 5,
    // 15, 25, 35 and 45.
    if (style == 3) {
        p.setPen(QPen(Qt::black, 1));
        for (int x = box.left() + 5; x <= box.right() - 5; x += 10)
            p.drawLine(x, y, x + 5, y);
    } else {
        // Styles 1 and 2 are solid, with the pen as wide as the style number.
        p.setPen(QPen(Qt::black, style));
        p.drawLine(box.left() + 5, y, box.right() - 5, y);
    }
}

void PaintSymbolSwatch(QPainter& p, const QRect& box, int symbol)
{
    if (symbol == 0) {
        PaintNone(p);
        return;
    }
    // Drawn through the plot canvas, so the swatch shows the symbol as the plot draws it.
    TQtPlotCanvas canvas(p, QRegion(box));
    DrawSymbol(canvas, box.center().x(), box.center().y(), symbol, 0);
}

void PaintColorSwatch(QPainter& p, const QRect& box, int colorIndex)
{
    p.fillRect(box, ColorToQColor(PlotColor(colorIndex)));
}

// Steps a picker's value by delta, wrapping within 0 to count - 1.
void Step(int& value, int delta, int count, TPlotSwatch* swatch)
{
    // The second modulo keeps a negative sum in range: value 0, delta -1, count 4 gives (-1 % 4 +
    // 4) % 4 = 3.
    value = ((value + delta) % count + count) % count;
    swatch->update();
}

}  // namespace

QCheckBox* TPlotPickers::AddAxisBoxes(QGridLayout* grid, int row, int column, char axis,
                                      const QStringList& styles, const QString& gridlinesName)
{
    // Only 'X' selects the X members; any other letter fills the Y ones.
    const bool x = axis == 'X';
    const QString a = QString(QLatin1Char(axis));
    // The grid must already be set on a widget: that widget parents the new boxes.
    QWidget* group = grid->parentWidget();
    const auto named = [&](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };
    // References into the members, so each new widget lands in its axis's member.
    QComboBox*& style = x ? XStyle : YStyle;
    QComboBox*& digits = x ? XDigits : YDigits;
    QLineEdit*& min = x ? MinXV : MinYV;
    QLineEdit*& max = x ? MaxXV : MaxYV;
    QRadioButton*& linear = x ? LinearX : LinearY;
    QRadioButton*& log = x ? LogX : LogY;
    QLineEdit*& ticks = x ? TicksVX : TicksVY;

    style = new QComboBox(group);
    style->addItems(styles);
    named(style, a + QStringLiteral("Style"));
    digits = new QComboBox(group);
    // The item index equals the number of decimals.
    digits->addItems({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    named(digits, a + QStringLiteral("Digits"));
    min = new QLineEdit(group);
    named(min, QStringLiteral("Min") + a + QStringLiteral("V"));
    max = new QLineEdit(group);
    named(max, QStringLiteral("Max") + a + QStringLiteral("V"));
    // A limit is read as a short string: a longer text would be cut before
    // it is read, and give another number than the box shows.
    min->setMaxLength(ShortStringCapacity);
    max->setMaxLength(ShortStringCapacity);
    linear = new QRadioButton(QStringLiteral("Linear"), group);
    named(linear, QStringLiteral("Linear") + a);
    log = new QRadioButton(QStringLiteral("Log"), group);
    named(log, QStringLiteral("Log") + a);
    ticks = new QLineEdit(QStringLiteral("5"), group);
    named(ticks, QStringLiteral("TicksV") + a);
    QCheckBox* gridlines = nullptr;
    // An empty name gives no checkbox: the ticks box then spans two columns and null is returned.
    if (!gridlinesName.isEmpty()) {
        gridlines = new QCheckBox(QStringLiteral("Gridlines"), group);
        named(gridlines, gridlinesName);
    }

    const int c = column;
    // Rows from row: format, minimum, maximum, linear or log, then ticks.
    grid->addWidget(new QLabel(QStringLiteral("Format"), group), row, c);
    grid->addWidget(style, row, c + 1);
    grid->addWidget(digits, row, c + 2);
    grid->addWidget(new QLabel(QStringLiteral("Minimum"), group), row + 1, c);
    grid->addWidget(min, row + 1, c + 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Maximum"), group), row + 2, c);
    grid->addWidget(max, row + 2, c + 1, 1, 2);
    grid->addWidget(linear, row + 3, c);
    grid->addWidget(log, row + 3, c + 1);
    grid->addWidget(new QLabel(QStringLiteral("No. of Ticks"), group), row + 4, c);
    if (gridlines) {
        grid->addWidget(ticks, row + 4, c + 1);
        grid->addWidget(gridlines, row + 4, c + 2);
    } else {
        grid->addWidget(ticks, row + 4, c + 1, 1, 2);
    }
    return gridlines;
}

void TPlotPickers::ShowAxisFormats(const TPlotDef& p)
{
    (p.LogAxis[0] ? LogX : LinearX)->setChecked(true);
    (p.LogAxis[1] ? LogY : LinearY)->setChecked(true);
    QComboBox* styles[2] = {XStyle, YStyle};
    QComboBox* digits[2] = {XDigits, YDigits};
    // A style missing from a dialog's list leaves that box with no selection, which OK reads as
    // keeping Fixed unchanged.
    for (size_t a = 0; a < 2; ++a) {
        // The dialogs offer the styles in their own order.
        styles[a]->setCurrentIndex(
            styles[a]->findText(p.AxisFormat[a].Fixed ? QStringLiteral("F") : QStringLiteral("E")));
        // Clamped to the digits box range, so 12 decimals show as 9.
        digits[a]->setCurrentIndex(std::clamp<int>(p.AxisFormat[a].Decimals, 0, 9));
    }
}

void TPlotPickers::MakeLineBoxes(QWidget* owner, const QString& legendCaption)
{
    // The lambdas capture this and read the value at paint time.
    PaintLine = new TPlotSwatch(
        [this](QPainter& p, const QRect& box) { PaintLineSwatch(p, box, LineStyle); }, owner);
    PaintSymbol = new TPlotSwatch(
        [this](QPainter& p, const QRect& box) { PaintSymbolSwatch(p, box, Symbol); }, owner);
    PaintColor = new TPlotSwatch(
        [this](QPainter& p, const QRect& box) { PaintColorSwatch(p, box, ColorIndex); }, owner);
    PaintLine->setObjectName(QStringLiteral("PaintLine"));
    PaintSymbol->setObjectName(QStringLiteral("PaintSymbol"));
    PaintColor->setObjectName(QStringLiteral("PaintColor"));
    SmoothingBox = new QCheckBox(QStringLiteral("Smoothing"), owner);
    SmoothingBox->setObjectName(QStringLiteral("SmoothingBox"));
    LegendBox = new QCheckBox(legendCaption, owner);
    LegendBox->setObjectName(QStringLiteral("LegendBox"));
}

void TPlotPickers::AddLinePickers(QGridLayout* grid, int row, QWidget* owner)
{
    const auto picker = [&](const QString& label, TPlotSwatch* swatch, const QString& spinName,
                            void (TPlotPickers::*up)(), void (TPlotPickers::*down)(), int r) {
        grid->addWidget(new QLabel(label), r, 0);
        grid->addWidget(swatch, r, 1);
        auto* spin = new QVBoxLayout;
        spin->setSpacing(0);
        const auto arrow = [&](Qt::ArrowType type, const QString& name,
                               void (TPlotPickers::*click)()) {
            auto* button = new QToolButton;
            button->setArrowType(type);
            button->setObjectName(spinName + name);
            button->setFixedSize(16, 9);
            // Connected with owner as context, so the connection ends when the owner is destroyed.
            QObject::connect(button, &QToolButton::clicked, owner,
                             [this, click] { (this->*click)(); });
            spin->addWidget(button);
        };
        arrow(Qt::UpArrow, QStringLiteral("Up"), up);
        arrow(Qt::DownArrow, QStringLiteral("Down"), down);
        grid->addLayout(spin, r, 2);
    };
    // Up steps back and Down forward: LineStyle 0 and Up gives 3.
    picker(QStringLiteral("Line"), PaintLine, QStringLiteral("SpinLine"),
           &TPlotPickers::SpinLineUpClick, &TPlotPickers::SpinLineDownClick, row);
    picker(QStringLiteral("Symbol"), PaintSymbol, QStringLiteral("SpinSymbol"),
           &TPlotPickers::SpinSymbolUpClick, &TPlotPickers::SpinSymbolDownClick, row + 1);
    picker(QStringLiteral("Color"), PaintColor, QStringLiteral("SpinColor"),
           &TPlotPickers::SpinColorUpClick, &TPlotPickers::SpinColorDownClick, row + 2);
}

// Needed after the values are set from code, which repaints nothing by itself.
void TPlotPickers::RepaintSwatches()
{
    PaintLine->update();
    PaintSymbol->update();
    PaintColor->update();
}

void TPlotPickers::SpinLineDownClick()
{
    // Four line styles, and below sixteen symbols and sixteen colors, each wrapping at its ends.
    Step(LineStyle, 1, 4, PaintLine);
}

void TPlotPickers::SpinLineUpClick()
{
    Step(LineStyle, -1, 4, PaintLine);
}

void TPlotPickers::SpinSymbolDownClick()
{
    Step(Symbol, 1, 16, PaintSymbol);
}

void TPlotPickers::SpinSymbolUpClick()
{
    Step(Symbol, -1, 16, PaintSymbol);
}

void TPlotPickers::SpinColorDownClick()
{
    Step(ColorIndex, 1, 16, PaintColor);
}

void TPlotPickers::SpinColorUpClick()
{
    Step(ColorIndex, -1, 16, PaintColor);
}

void TPlotPickers::LayOut(QDialog* dialog, QWidget* xGroup, QWidget* yGroup, QGridLayout* rows)
{
    OKBtn = new QPushButton(QStringLiteral("OK"), dialog);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Enter presses OK.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), dialog);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QGridLayout(dialog);
    // The axis groups sit side by side, the line rows under the X group, and the buttons at the
    // bottom under the Y group.
    top->addWidget(xGroup, 0, 0);
    top->addWidget(yGroup, 0, 1);
    top->addLayout(rows, 1, 0);
    top->addLayout(buttons, 1, 1, Qt::AlignBottom);
}

}  // namespace kvl
