/*
 * Implements the Modify Plot dialog, which edits the plot record of the window held in PlotForm.
 * The constructor builds two axis groups and the line pickers through TPlotPickers, then connects
 * the line box, Delete, OK and Cancel. FormActivate refills every box from the plot, both when Run
 * starts and on each window activation. OKBtnClick writes the boxes back into the record and
 * always repaints the plot window. DeleteClick removes the chosen line, or closes the plot when
 * that line is its only one. Done_ makes OK and Delete act at most once. CurrentLine (1-based) and
 * the pickers' LineStyle, Symbol and ColorIndex carry the chosen line between these steps.
 */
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kvl {

TModPlot::TModPlot(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Modify Plot"));
    // Builds one axis group: the label edit on row 0 across four columns, and the pickers' axis
    // boxes from row 1 with the styles offered as E then F; the label and gridlines boxes are
    // stored through the references into this dialog's members.
    const auto axisGroup = [&](const QString& title, char axis, QLineEdit*& label,
                               QCheckBox*& grid, const QString& gridName) {
        auto* group = new QGroupBox(title, this);
        auto* g = new QGridLayout(group);
        label = new QLineEdit(group);
        label->setObjectName(QLatin1Char(axis) + QStringLiteral("AxisLabel"));
        // The gridlines name is never empty here, so a checkbox always comes back.
        grid = AddAxisBoxes(g, 1, 0, axis, {QStringLiteral("E"), QStringLiteral("F")}, gridName);
        g->addWidget(label, 0, 0, 1, 4);
        return group;
    };
    auto* xGroup = axisGroup(QStringLiteral("X-Axis"), 'X', XAxisLabel, XGridlines,
                             QStringLiteral("XGridlines"));
    auto* yGroup = axisGroup(QStringLiteral("Y-Axis"), 'Y', YAxisLabel, YGridLines,
                             QStringLiteral("YGridLines"));

    PlotLineBox = new QComboBox(this);
    PlotLineBox->setObjectName(QStringLiteral("PlotLineBox"));
    // Editable, so text can be typed that matches no item; OK checks for that with findText.
    PlotLineBox->setEditable(true);
    Delete = new QPushButton(QStringLiteral("Delete"), this);
    Delete->setObjectName(QStringLiteral("Delete"));
    // Must come before the layout below: it creates the swatches, SmoothingBox and LegendBox that
    // AddLinePickers and row 4 place.
    MakeLineBoxes(this, QStringLiteral("Legend"));

    auto* lines = new QGridLayout;
    lines->addWidget(new QLabel(QStringLiteral("Plot"), this), 0, 0);
    lines->addWidget(PlotLineBox, 0, 1, 1, 2);
    lines->addWidget(Delete, 0, 3);
    // Line, Symbol and Color take rows 1 to 3, leaving row 4 for the smoothing and legend boxes.
    AddLinePickers(lines, 1, this);
    lines->addWidget(SmoothingBox, 4, 0, 1, 2);
    lines->addWidget(LegendBox, 4, 2, 1, 2);
    // LayOut creates OKBtn and CancelBtn, so their connections must follow it.
    LayOut(this, xGroup, yGroup, lines);

    // Only a user's choice fires activated; it moves CurrentLine and loads that line's look into
    // the pickers.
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
    // Refilled before showing, so the dialog opens on the plot as it stands now.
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
    // The QPointer is null once the plot window is gone; the boxes then keep what they hold.
    if (!PlotForm)
        return;
    const TPlotDef& p = PlotForm->PlotDef;
    setWindowTitle(QStringLiteral("Modify ") + PlotForm->windowTitle());
    PlotLineBox->clear();
    // The clamp keeps a bad LineCount from reading outside Lines; with 0 lines, index -1 below
    // leaves no selection and CurrentLine 0 means none.
    const int count = std::clamp(p.LineCount, 0, MaxPlotLines);
    for (int i = 0; i < count; ++i) {
        const TPlotLine& l = p.Lines[size_t(i)];
        PlotLineBox->addItem(l.YLabel + QStringLiteral(" vs. ") + l.XLabel);
    }
    // The last line is chosen: with 3 lines the box index is 2 and CurrentLine is 3.
    PlotLineBox->setCurrentIndex(count - 1);
    CurrentLine = count;
    XAxisLabel->setText(p.XTitle);
    YAxisLabel->setText(p.YTitle);
    // The limits in full: a box left as it is gives back what the plot holds.
    MinXV->setText(AxisLimitText(p.AxisFormat[0], p.AxisMin[0]));
    MaxXV->setText(AxisLimitText(p.AxisFormat[0], p.AxisMax[0]));
    MinYV->setText(AxisLimitText(p.AxisFormat[1], p.AxisMin[1]));
    MaxYV->setText(AxisLimitText(p.AxisFormat[1], p.AxisMax[1]));
    ShowAxisFormats(p);
    SetPlotLineInfo();
}

void TModPlot::PlotLineBoxClick()
{
    CurrentLine = PlotLineBox->currentIndex() + 1;
}

void TModPlot::SetPlotLineInfo()
{
    // With no valid line the pickers keep their values, but the swatches still repaint.
    if (PlotForm && CurrentLine >= 1 && CurrentLine <= PlotForm->PlotDef.LineCount) {
        const TPlotLine& l = PlotForm->PlotDef.Lines[size_t(CurrentLine - 1)];
        LineStyle = l.LineStyle;
        Symbol = l.Symbol;
        ColorIndex = l.ColorIndex;
    }
    RepaintSwatches();
}

void TModPlot::OKBtnClick()
{
    // Checked before anything is written, so a second OK after the dialog ended changes nothing.
    if (!PlotForm || Done_)
        return;
    // Accepted from the start; only the refusal path at the end resets it to 0.
    setResult(QDialog::Accepted);
    // Whatever OK leaves in the plot record, accepted or refused, the
    // window shows it (and so does the printout, which draws the record).
    struct Repaint {
        TPlotForm* form;
        ~Repaint() { form->PlotChanged(); }
    } repaint{PlotForm.data()};
    TPlotDef& p = PlotForm->PlotDef;
    // Old limits and scale kinds, restored below to any axis left undrawable.
    const auto minima = p.AxisMin;
    const auto maxima = p.AxisMax;
    const auto logs = p.LogAxis;
    p.ShowLegend = LegendBox->isChecked() ? 1 : 0;
    // Titles are cut to 30 characters.
    p.XTitle = XAxisLabel->text().left(30);
    p.YTitle = YAxisLabel->text().left(30);
    p.ShowGrid = {uint8_t(XGridlines->isChecked()), uint8_t(YGridLines->isChecked())};
    QLineEdit* boxes[2][2] = {{MinXV, MaxXV}, {MinYV, MaxYV}};
    bool limitsOk = true;
    // Stops at the first bad value: a bad X minimum leaves both X and Y limits unread and
    // unchanged.
    for (size_t a = 0; a < 2 && limitsOk; ++a) {
        long double v = 0;
        CheckEditValue(boxes[a][0], v, limitsOk, ceAnyNumber, 0);
        if (!limitsOk)
            break;
        // The logarithm of a minimum at or below 0 does not exist.
        limitsOk = CheckLogMinimum(boxes[a][0], v, (a == 0 ? LogX : LogY)->isChecked());
        if (!limitsOk)
            break;
        // The minimum is stored before the maximum is checked, so ceAboveLowBound compares with
        // the new minimum; a refused maximum leaves the new minimum with the old maximum, which
        // the check below catches.
        p.AxisMin[a] = v;
        CheckEditValue(boxes[a][1], v, limitsOk, ceAboveLowBound, p.AxisMin[a]);
        if (limitsOk)
            p.AxisMax[a] = v;
    }
    QLineEdit* ticks[2] = {TicksVX, TicksVY};
    for (size_t a = 0; a < 2; ++a) {
        int n = 0;
        const TickBoxResult read = ReadTickBox(ticks[a], n);
        // A tick text that is not a whole number ends the dialog as accepted at once: titles and
        // limits above are kept, the scale kinds, formats and line look below are not written, and
        // the repaint still runs.
        if (read == TickBoxResult::NotWhole) {
            Done_ = true;
            accept();
            return;
        }
        // Out of range counts as a refusal, but the remaining fields are still written.
        if (read == TickBoxResult::OutOfRange)
            limitsOk = false;
        else
            p.MajorTicks[a] = n;
    }
    p.LogAxis = {uint8_t(LogX->isChecked()), uint8_t(LogY->isChecked())};
    QComboBox* styles[2] = {XStyle, YStyle};
    QComboBox* digitBoxes[2] = {XDigits, YDigits};
    for (size_t a = 0; a < 2; ++a) {
        // No style selected leaves Fixed as it was; no digits selected gives 0 decimals.
        if (styles[a]->currentIndex() >= 0)
            p.AxisFormat[a].Fixed = styles[a]->currentText() == QLatin1String("F");
        p.AxisFormat[a].Decimals = int16_t(std::max(0, digitBoxes[a]->currentIndex()));
    }
    // A choice the box does not hold (text typed into it) changes no line.
    const int chosen = PlotLineBox->findText(PlotLineBox->currentText());
    // Typed text that names an item fails here unless that item is also the selected one, and a
    // line beyond LineCount is never touched.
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
    // A refusal keeps the dialog open with its result reset, and what was written stays in the
    // record.
    if (limitsOk) {
        Done_ = true;
        accept();
    } else {
        setResult(0);
    }
}

void TModPlot::DeleteClick()
{
    const int chosen = PlotLineBox->currentIndex();
    // Without a plot or a valid selection nothing happens and the dialog stays open.
    if (!PlotForm || chosen < 0 || chosen >= PlotForm->PlotDef.LineCount)
        return;
    TPlotDef& p = PlotForm->PlotDef;
    // Deleting the only line closes the plot instead of leaving it with none.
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
    // Set in both branches, so a later OK does nothing.
    Done_ = true;
    accept();
}

}  // namespace kvl
