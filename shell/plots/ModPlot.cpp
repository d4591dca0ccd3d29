#include "shell/plots/ModPlot.h"

#include "shell/Lib1Widgets.h"
#include "shell/logic/Lib1.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"
#include "shell/plots/logic/PlotDef.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace kvl {

TModPlot::TModPlot(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Modify Plot"));
    const QStringList digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const auto named = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };
    const auto axisGroup = [&](const QString& title, const QString& a, QLineEdit*& label,
                               QComboBox*& style, QComboBox*& digitBox, QLineEdit*& min,
                               QLineEdit*& max, QRadioButton*& linear, QRadioButton*& log,
                               QLineEdit*& ticks, QCheckBox*& grid, const QString& gridName) {
        auto* group = new QGroupBox(title, this);
        auto* g = new QGridLayout(group);
        label = new QLineEdit(group);
        named(label, a + QStringLiteral("AxisLabel"));
        style = new QComboBox(group);
        style->addItems({QStringLiteral("E"), QStringLiteral("F")});
        named(style, a + QStringLiteral("Style"));
        digitBox = new QComboBox(group);
        digitBox->addItems(digits);
        named(digitBox, a + QStringLiteral("Digits"));
        min = new QLineEdit(group);
        named(min, QStringLiteral("Min") + a + QStringLiteral("V"));
        max = new QLineEdit(group);
        named(max, QStringLiteral("Max") + a + QStringLiteral("V"));
        linear = new QRadioButton(QStringLiteral("Linear"), group);
        named(linear, QStringLiteral("Linear") + a);
        log = new QRadioButton(QStringLiteral("Log"), group);
        named(log, QStringLiteral("Log") + a);
        ticks = new QLineEdit(QStringLiteral("5"), group);
        named(ticks, QStringLiteral("TicksV") + a);
        grid = new QCheckBox(QStringLiteral("Gridlines"), group);
        named(grid, gridName);
        g->addWidget(label, 0, 0, 1, 4);
        g->addWidget(new QLabel(QStringLiteral("Format"), group), 1, 0);
        g->addWidget(style, 1, 1);
        g->addWidget(digitBox, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Minimum"), group), 2, 0);
        g->addWidget(min, 2, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Maximum"), group), 3, 0);
        g->addWidget(max, 3, 1, 1, 2);
        g->addWidget(linear, 4, 0);
        g->addWidget(log, 4, 1);
        g->addWidget(new QLabel(QStringLiteral("No. of Ticks"), group), 5, 0);
        g->addWidget(ticks, 5, 1);
        g->addWidget(grid, 5, 2);
        return group;
    };
    auto* xGroup = axisGroup(QStringLiteral("X-Axis"), QStringLiteral("X"), XAxisLabel, XStyle,
                             XDigits, MinXV, MaxXV, LinearX, LogX, TicksVX, XGridlines,
                             QStringLiteral("XGridlines"));
    auto* yGroup = axisGroup(QStringLiteral("Y-Axis"), QStringLiteral("Y"), YAxisLabel, YStyle,
                             YDigits, MinYV, MaxYV, LinearY, LogY, TicksVY, YGridLines,
                             QStringLiteral("YGridLines"));

    PlotLineBox = new QComboBox(this);
    PlotLineBox->setObjectName(QStringLiteral("PlotLineBox"));
    PlotLineBox->setEditable(true);
    Delete = new QPushButton(QStringLiteral("Delete"), this);
    Delete->setObjectName(QStringLiteral("Delete"));
    PaintLine = new TPlotSwatch(
        [this](QPainter& p, const QRect& box) { PaintLineSwatch(p, box, LineStyle); }, this);
    PaintSymbol = new TPlotSwatch(
        [this](QPainter& p, const QRect& box) { PaintSymbolSwatch(p, box, Symbol); }, this);
    PaintColor = new TPlotSwatch(
        [this](QPainter& p, const QRect& box) { PaintColorSwatch(p, box, ColorIndex); }, this);
    SmoothingBox = new QCheckBox(QStringLiteral("Smoothing"), this);
    SmoothingBox->setObjectName(QStringLiteral("SmoothingBox"));
    LegendBox = new QCheckBox(QStringLiteral("Legend"), this);
    LegendBox->setObjectName(QStringLiteral("LegendBox"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* lines = new QGridLayout;
    lines->addWidget(new QLabel(QStringLiteral("Plot"), this), 0, 0);
    lines->addWidget(PlotLineBox, 0, 1, 1, 2);
    lines->addWidget(Delete, 0, 3);
    const auto picker = [&](const QString& label, TPlotSwatch* swatch, const char* name,
                            void (TModPlot::*up)(), void (TModPlot::*down)(), int row) {
        QToolButton* d = nullptr;
        QToolButton* u = AddPicker(lines, row, label, swatch, QString::fromLatin1(name), &d);
        connect(u, &QToolButton::clicked, this, up);
        connect(d, &QToolButton::clicked, this, down);
    };
    picker(QStringLiteral("Line"), PaintLine, "SpinLine", &TModPlot::SpinLineUpClick,
           &TModPlot::SpinLineDownClick, 1);
    picker(QStringLiteral("Symbol"), PaintSymbol, "SpinSymbol", &TModPlot::SpinSymbolUpClick,
           &TModPlot::SpinSymbolDownClick, 2);
    picker(QStringLiteral("Color"), PaintColor, "SpinColor", &TModPlot::SpinColorUpClick,
           &TModPlot::SpinColorDownClick, 3);
    lines->addWidget(SmoothingBox, 4, 0, 1, 2);
    lines->addWidget(LegendBox, 4, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QGridLayout(this);
    top->addWidget(xGroup, 0, 0);
    top->addWidget(yGroup, 0, 1);
    top->addLayout(lines, 1, 0);
    top->addLayout(buttons, 1, 1, Qt::AlignBottom);

    connect(PlotLineBox, &QComboBox::activated, this, [this] {
        PlotLineBoxClick();
        SetPlotLineInfo();
    });
    connect(Delete, &QPushButton::clicked, this, &TModPlot::DeleteClick);
    connect(OKBtn, &QPushButton::clicked, this, &TModPlot::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Button TModPlot::Run()
{
    FormActivate();
    return RunPlotDialog(*this, Done_, [this] { OKBtnClick(); });
}

bool TModPlot::event(QEvent* e)
{
    // Every activation refills the dialog from the plot, dropping edits not
    // yet confirmed.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TModPlot::FormActivate()
{
    if (!PlotForm)
        return;
    const TPlotDef& p = PlotForm->PlotDef;
    setWindowTitle(QStringLiteral("Modify ") + PlotForm->windowTitle());
    PlotLineBox->clear();
    const int count = std::clamp(p.LineCount, 0, MaxPlotLines);
    for (int i = 0; i < count; ++i) {
        const TPlotLine& l = p.Lines[size_t(i)];
        PlotLineBox->addItem(l.YLabel + QStringLiteral(" vs. ") + l.XLabel);
    }
    PlotLineBox->setCurrentIndex(count - 1);
    CurrentLine = count;
    XAxisLabel->setText(p.XTitle);
    YAxisLabel->setText(p.YTitle);
    (p.LogAxis[0] ? LogX : LinearX)->setChecked(true);
    (p.LogAxis[1] ? LogY : LinearY)->setChecked(true);
    MinXV->setText(FormatReal(p.AxisFormat[0], p.AxisMin[0]));
    MaxXV->setText(FormatReal(p.AxisFormat[0], p.AxisMax[0]));
    MinYV->setText(FormatReal(p.AxisFormat[1], p.AxisMin[1]));
    MaxYV->setText(FormatReal(p.AxisFormat[1], p.AxisMax[1]));
    XStyle->setCurrentIndex(p.AxisFormat[0].Fixed ? 1 : 0);
    YStyle->setCurrentIndex(p.AxisFormat[1].Fixed ? 1 : 0);
    XDigits->setCurrentIndex(std::clamp<int>(p.AxisFormat[0].Decimals, 0, 9));
    YDigits->setCurrentIndex(std::clamp<int>(p.AxisFormat[1].Decimals, 0, 9));
    SetPlotLineInfo();
}

void TModPlot::PlotLineBoxClick()
{
    CurrentLine = PlotLineBox->currentIndex() + 1;
}

void TModPlot::SetPlotLineInfo()
{
    if (PlotForm && CurrentLine >= 1 && CurrentLine <= PlotForm->PlotDef.LineCount) {
        const TPlotLine& l = PlotForm->PlotDef.Lines[size_t(CurrentLine - 1)];
        LineStyle = l.LineStyle;
        Symbol = l.Symbol;
        ColorIndex = l.ColorIndex;
    }
    PaintLine->update();
    PaintSymbol->update();
    PaintColor->update();
}

void TModPlot::OKBtnClick()
{
    if (!PlotForm || Done_)
        return;
    setResult(QDialog::Accepted);
    TPlotDef& p = PlotForm->PlotDef;
    const auto minima = p.AxisMin, maxima = p.AxisMax;
    const auto logs = p.LogAxis;
    p.ShowLegend = LegendBox->isChecked() ? 1 : 0;
    p.XTitle = XAxisLabel->text().left(30);
    p.YTitle = YAxisLabel->text().left(30);
    p.ShowGrid = {uint8_t(XGridlines->isChecked()), uint8_t(YGridLines->isChecked())};
    QLineEdit* boxes[2][2] = {{MinXV, MaxXV}, {MinYV, MaxYV}};
    bool limitsOk = true;
    for (size_t a = 0; a < 2 && limitsOk; ++a) {
        long double v = 0;
        CheckEditValue(boxes[a][0], v, limitsOk, ceAnyNumber, 0);
        if (!limitsOk)
            break;
        // The logarithm of a minimum at or below 0 does not exist.
        limitsOk = CheckLogMinimum(boxes[a][0], v, (a == 0 ? LogX : LogY)->isChecked());
        if (!limitsOk)
            break;
        p.AxisMin[a] = v;
        CheckEditValue(boxes[a][1], v, limitsOk, ceAboveLowBound, p.AxisMin[a]);
        if (limitsOk)
            p.AxisMax[a] = v;
    }
    QLineEdit* ticks[2] = {TicksVX, TicksVY};
    for (size_t a = 0; a < 2; ++a) {
        int n = 0;
        const TickBoxResult read = ReadTickBox(ticks[a], n);
        if (read == TickBoxResult::NotWhole) {
            Done_ = true;
            accept();
            return;
        }
        if (read == TickBoxResult::OutOfRange)
            limitsOk = false;
        else
            p.MajorTicks[a] = n;
    }
    p.LogAxis = {uint8_t(LogX->isChecked()), uint8_t(LogY->isChecked())};
    QComboBox* styles[2] = {XStyle, YStyle};
    QComboBox* digitBoxes[2] = {XDigits, YDigits};
    for (size_t a = 0; a < 2; ++a) {
        if (styles[a]->currentIndex() >= 0)
            p.AxisFormat[a].Fixed = styles[a]->currentText() == QLatin1String("F");
        p.AxisFormat[a].Decimals = int16_t(std::max(0, digitBoxes[a]->currentIndex()));
    }
    // A choice the box does not hold (text typed into it) changes no line.
    const int chosen = PlotLineBox->findText(PlotLineBox->currentText());
    if (chosen >= 0 && chosen == PlotLineBox->currentIndex() && chosen < p.LineCount) {
        CurrentLine = chosen + 1;
        TPlotLine& l = p.Lines[size_t(chosen)];
        l.LineStyle = LineStyle;
        l.Symbol = Symbol;
        l.ColorIndex = ColorIndex;
        l.Smooth = SmoothingBox->isChecked() ? 1 : 0;
    }
    // A refusal keeps what was written, but never an axis the plot could
    // not be drawn or saved with (a minimum above the old maximum, a log
    // axis from 0): that axis keeps its old limits and kind.
    for (size_t a = 0; a < 2; ++a) {
        if (!AxisLimitsValid(p.AxisMin[a], p.AxisMax[a], p.LogAxis[a] != 0)) {
            p.AxisMin[a] = minima[a];
            p.AxisMax[a] = maxima[a];
            p.LogAxis[a] = logs[a];
        }
    }
    if (limitsOk) {
        PlotForm->PlotChanged();
        Done_ = true;
        accept();
    } else {
        setResult(0);
    }
}

void TModPlot::DeleteClick()
{
    const int chosen = PlotLineBox->currentIndex();
    if (!PlotForm || chosen < 0 || chosen >= PlotForm->PlotDef.LineCount)
        return;
    TPlotDef& p = PlotForm->PlotDef;
    if (p.LineCount == 1) {
        // Released once the current event is over, without the question.
        QMetaObject::invokeMethod(PlotForm.data(), &TPlotForm::CloseWithoutQuery,
                                  Qt::QueuedConnection);
    } else {
        std::move(p.Lines.begin() + chosen + 1, p.Lines.begin() + p.LineCount,
                  p.Lines.begin() + chosen);
        --p.LineCount;
        PlotForm->PlotChanged();
    }
    Done_ = true;
    accept();
}

void TModPlot::SpinLineDownClick()
{
    LineStyle = StepPicker(LineStyle, 1, 4);
    PaintLine->update();
}

void TModPlot::SpinLineUpClick()
{
    LineStyle = StepPicker(LineStyle, -1, 4);
    PaintLine->update();
}

void TModPlot::SpinSymbolDownClick()
{
    Symbol = StepPicker(Symbol, 1, 16);
    PaintSymbol->update();
}

void TModPlot::SpinSymbolUpClick()
{
    Symbol = StepPicker(Symbol, -1, 16);
    PaintSymbol->update();
}

void TModPlot::SpinColorDownClick()
{
    ColorIndex = StepPicker(ColorIndex, 1, 16);
    PaintColor->update();
}

void TModPlot::SpinColorUpClick()
{
    ColorIndex = StepPicker(ColorIndex, -1, 16);
    PaintColor->update();
}

}  // namespace kvl
