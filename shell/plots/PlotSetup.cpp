/*
 * Runs the Plot Setup dialog from start to finish. Run calls FormActivate, which lists the plot
 * files in PlotFile's directory, reads the first one into Data and proposes axis boxes from its
 * column minima and maxima. It then shows the dialog through RunPlotDialog and ends with
 * FormClose. On OK, OKBtnClick checks the axis and tick boxes into the shared PlotTemplate; for an
 * overlay it skips them and keeps the open plot's axes. MakePlot then builds one TPlotLine per
 * selected Y column and hands the record to a new or the overlay TPlotForm. Column data is held in
 * Data only until a plot takes it or Cancel drops it.
 */
#include "shell/plots/PlotSetup.h"

#include "shell/ChildHost.h"
#include "shell/Lib1Widgets.h"
#include "shell/logic/Lib1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kvl {

// Raised in OKBtnClick for each fresh plot; MakePlot puts it in the new window's caption.
int PlotCount = 0;
// OKBtnClick writes its axis fields and MakePlot its LineCount; a fresh plot's record starts as a
// copy of it.
TPlotDef PlotTemplate;

namespace {

// A whole number as the platform's integer conversion reads it.
bool WholeNumber(const QString& text, int& value)
{
    // The text is trimmed first, so " 12 " reads as 12; on failure value is the 0 that toInt
    // gives.
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// The selection left here is what RunPlotDialog looks for to name the refused box.
void Refuse(QLineEdit* box, const QString& message)
{
    ShowKindMessage(message, mkError, true);
    box->setFocus();
    box->selectAll();
}

}  // namespace

// A text that is not whole is only reported: the box is not selected, unlike an out-of-range
// count.
TickBoxResult ReadTickBox(QLineEdit* box, int& ticks)
{
    if (!WholeNumber(box->text(), ticks)) {
        ShowKindMessage(QStringLiteral("'") + box->text() +
                            QStringLiteral("' is not a valid integer value"),
                        mkError, false);
        return TickBoxResult::NotWhole;
    }
    // MajorTicksValid sets the range, shown as MinMajorTicks to MaxMajorTicks in the message.
    if (!MajorTicksValid(ticks)) {
        Refuse(box, QStringLiteral("The number of ticks must lie between %1 and %2.")
                        .arg(MinMajorTicks)
                        .arg(MaxMajorTicks));
        return TickBoxResult::OutOfRange;
    }
    return TickBoxResult::Ok;
}

// A linear axis always passes; a log axis passes only above 0, so a minimum of 0 is refused and
// one of 0.5 is kept.
bool CheckLogMinimum(QLineEdit* box, long double minimum, bool log)
{
    if (!log || minimum > 0)
        return true;
    Refuse(box, QStringLiteral("A logarithmic axis needs a minimum above 0."));
    return false;
}

namespace {

// The name of a box as the dialogs label it.
QString BoxName(const QLineEdit* box)
{
    // Looks the object name up in a fixed table; a name not in it is returned as it stands.
    const QString name = box->objectName();
    static const std::pair<const char*, const char*> names[] = {
        {"MinXV", "X-Axis Minimum"},        {"MaxXV", "X-Axis Maximum"},
        {"MinYV", "Y-Axis Minimum"},        {"MaxYV", "Y-Axis Maximum"},
        {"TicksVX", "X-Axis No. of Ticks"}, {"TicksVY", "Y-Axis No. of Ticks"},
        {"FromRowV", "From Row"},           {"ToRowV", "To Row"},
    };
    for (const auto& [object, label] : names)
        if (name == QLatin1String(object))
            return QLatin1String(label);
    return name;
}

}  // namespace

Button RunPlotDialog(QDialog& dialog, bool& done, const std::function<void()>& okClick)
{
    // Cleared first, so that only this showing's OK can set it.
    done = false;
    // Any close other than Ok, including Cancel and reject, ends here without calling okClick.
    if (dialogs().runModal(dialog) != Ok)
        return Cancel;
    // The OK button already did the work during the showing, so okClick must not run a second
    // time.
    if (done)
        return Ok;
    // A 0 left after okClick then means that okClick refused a box or cancelled, not a result left
    // over from the showing.
    dialog.setResult(0);
    okClick();
    if (done)
        return Ok;
    // NotWhole tick counts go through CancelBtnClick, whose reject also leaves the result at 0;
    // the tick box is not selected then, so only the conversion message already shown reports it.
    if (dialog.result() == 0) {
        // Refused: the box it refused is the one selected.
        for (const QLineEdit* box : dialog.findChildren<QLineEdit*>()) {
            // The first box with selected text is named. A refused box that is empty has no text
            // to select, so no box is named.
            if (box->hasSelectedText()) {
                ShowKindMessage(dialog.windowTitle() + QStringLiteral(": \"") + box->text() +
                                    QStringLiteral("\" in ") + BoxName(box) +
                                    QStringLiteral(" is not accepted."),
                                mkError, false);
                break;
            }
        }
    }
    return Cancel;
}

TPlotSetup::TPlotSetup(TChildHost& host, QWidget* parent) : QDialog(parent), Host_(host)
{
    setWindowTitle(QStringLiteral("Plot Setup"));
    // Object names let BoxName and findChildren-based scripting find the boxes.
    const auto edit = [this](const char* name, const QString& text = QString()) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    // Each axis group holds its column list at the left, spanning six rows, with the axis boxes to
    // its right from column 1. The styles offered are "F" and "E"; OKBtnClick treats "F" as
    // fixed-point.
    const auto axisGroup = [&](const QString& title, QListWidget*& list, char axis) {
        auto* group = new QGroupBox(title, this);
        auto* grid = new QGridLayout(group);
        list = new QListWidget(group);
        list->setObjectName(QStringLiteral("ListBox") + QLatin1Char(axis));
        AddAxisBoxes(grid, 0, 1, axis, {QStringLiteral("F"), QStringLiteral("E")});
        grid->addWidget(list, 0, 0, 6, 1);
        return group;
    };
    auto* xGroup = axisGroup(QStringLiteral("X-Axis"), ListBoxX, 'X');
    auto* yGroup = axisGroup(QStringLiteral("Y-Axis"), ListBoxY, 'Y');
    // X stays single-choice while Y allows many columns, one line each.
    ListBoxY->setSelectionMode(QAbstractItemView::MultiSelection);

    PlotFileList = combo("PlotFileList", {});
    FromRowV = edit("FromRowV", QStringLiteral("1"));
    ToRowV = edit("ToRowV", QStringLiteral("20"));
    LineStyle = 1;  // a new plot's lines start thin
    MakeLineBoxes(this, QStringLiteral("LegendBox"));

    // Row 0 holds the file list, row 1 the row range, rows 2 to 4 the three line pickers, and row
    // 5 the two check boxes.
    auto* rows = new QGridLayout;
    rows->addWidget(PlotFileList, 0, 0, 1, 4);
    rows->addWidget(new QLabel(QStringLiteral("From Row"), this), 1, 0);
    rows->addWidget(FromRowV, 1, 1);
    rows->addWidget(new QLabel(QStringLiteral("To Row"), this), 1, 2);
    rows->addWidget(ToRowV, 1, 3);
    AddLinePickers(rows, 2, this);
    rows->addWidget(SmoothingBox, 5, 0, 1, 2);
    rows->addWidget(LegendBox, 5, 2, 1, 2);
    LayOut(this, xGroup, yGroup, rows);

    // activated fires only on a user's choice, not on setCurrentIndex, so FillPlotFileList calls
    // PlotFileListChange itself.
    connect(PlotFileList, &QComboBox::activated, this, [this] { PlotFileListChange(); });
    // Keys choose items as clicks do (Down, Space, Shift+Down, Ctrl+A): the
    // boxes and OK follow the selection whichever way it changed.
    connect(ListBoxX, &QListWidget::itemClicked, this, [this] { ListBoxXClick(); });
    // currentRowChanged also fires on setCurrentRow from code, such as the setCurrentRow calls in
    // SetXList and FormActivate, so the X limits follow those too.
    connect(ListBoxX, &QListWidget::currentRowChanged, this, [this] { ListBoxXClick(); });
    // itemSelectionChanged fires for selections made in code as well, so OK's enabled state always
    // matches the Y selection.
    connect(ListBoxY, &QListWidget::itemSelectionChanged, this, [this] { ListBoxYClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &TPlotSetup::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPlotSetup::CancelBtnClick);
}

Button TPlotSetup::Run()
{
    FormActivate();
    // Columns below 2 means ReadPlt refused the file and left Data empty.
    if (Data.Columns < 2 && PlotFileList->count() <= 1) {
        // Nothing else to choose: the dialog would open on numbers made up.
        FormClose();
        return Cancel;
    }
    // A scripted OK runs OKBtnClick here with the boxes as FormActivate filled them.
    const Button answer = RunPlotDialog(*this, Done_, [this] { OKBtnClick(); });
    FormClose();
    return answer;
}

// For example, ListDir_ "/data" and PlotFile "a.plt" give "/data/a.plt".
QString TPlotSetup::DataPath() const
{
    // The list holds bare names of the listed directory.
    if (QFileInfo(PlotFile).isAbsolute() || ListDir_.isEmpty())
        return PlotFile;
    return QDir(ListDir_).filePath(PlotFile);
}

void TPlotSetup::FillPlotFileList()
{
    PlotFileList->clear();
    // A bare file name has the path ".", which becomes the absolute current directory.
    const QString dir = QFileInfo(PlotFile).path();
    ListDir_ = QFileInfo(dir).absoluteFilePath();
    PlotFileList->addItems(ListPlotFiles(ListDir_));
    // The list opens on its first entry whatever PlotFile named, and PlotFileListChange makes that
    // entry the PlotFile. With an empty list the current text is empty, so ReadPlt clears Data.
    PlotFileList->setCurrentIndex(0);
    PlotFileListChange();
}

void TPlotSetup::PlotFileListChange()
{
    PlotFile = PlotFileList->currentText();
    // The order matters: the lists are built from Data, and MinMax reads the lists' current
    // choices.
    ReadPlt();
    SetXList();
    // The X boxes follow the new file as the Y boxes do: kept from the old
    // file, they would show a part of the new data or none of it.
    ListBoxXClick();
    // SetYList calls ListBoxYClick, which proposes the Y limits.
    SetYList();
    SetRows();
}

bool TPlotSetup::ReadPlt()
{
    // No file: Data is emptied without a message.
    if (PlotFile.isEmpty()) {
        Data = TPlotData();
        return false;
    }
    const QString path = DataPath();
    Data = ReadPlotData(path, MemoryLimit);
    QString refusal = Data.Error;
    // A read error takes precedence; otherwise 0 columns and 1 column get their own wording.
    if (refusal.isEmpty() && Data.Columns < 2)
        refusal = QStringLiteral("File ") + path
                  + (Data.Columns == 0 ? QStringLiteral(" holds no columns of numbers")
                                       : QStringLiteral(" holds only one column of numbers"))
                  + QStringLiteral("; a plot needs two.");
    if (!refusal.isEmpty()) {
        Data = TPlotData();
        ShowKindMessage(refusal, mkError, true);
        return false;
    }
    // A warning is shown, but the data read is kept.
    if (!Data.Warning.isEmpty())
        ShowKindMessage(Data.Warning, mkInformation, true);
    return true;
}

// The first column becomes X, so a new plot starts as column 0 against column 1.
void TPlotSetup::SetXList()
{
    ListBoxX->clear();
    ListBoxX->addItems(Data.Labels);
    if (ListBoxX->count() > 0)
        ListBoxX->setCurrentRow(0);
}

void TPlotSetup::SetYList()
{
    ListBoxY->clear();
    ListBoxY->addItems(Data.Labels);
    // Column 1 is selected and made current without NoUpdate replacing the selection. With fewer
    // than two columns nothing is selected, and OK stays disabled.
    if (ListBoxY->count() >= 2) {
        ListBoxY->item(1)->setSelected(true);
        ListBoxY->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    }
    ListBoxYClick();
}

// An emptied Data gives To Row "0".
void TPlotSetup::SetRows()
{
    FromRowV->setText(QStringLiteral("1"));
    ToRowV->setText(QString::number(Data.Rows));
}

void TPlotSetup::ListBoxXClick()
{
    MinMax(1);
}

// With no Y column selected, OK is disabled and the Y boxes keep their text.
void TPlotSetup::ListBoxYClick()
{
    const bool any = !ListBoxY->selectedItems().isEmpty();
    OKBtn->setEnabled(any);
    if (any)
        MinMax(2);
}

// X takes the current column's range. Y takes the union of the selected columns: for example [0,
// 5] and [-2, 4] give -2 to 5.
TAxisScale TPlotSetup::ScaleMinMax(int axis) const
{
    // Out-of-range start values let the first column replace them. If no column is chosen they
    // stay inverted, so MinMax checks AxisHasData before calling this.
    long double lo = 1e60L;
    long double hi = -1e60L;
    if (axis == 1) {
        const int x = ListBoxX->currentRow();
        if (x >= 0 && x < Data.Columns) {
            lo = Data.ColMin[size_t(x)];
            hi = Data.ColMax[size_t(x)];
        }
    } else {
        // Rows beyond Data.Columns have no ColMin or ColMax and are skipped.
        for (int i = 0; i < ListBoxY->count() && i < Data.Columns; ++i) {
            if (!ListBoxY->item(i)->isSelected())
                continue;
            lo = std::min<long double>(lo, Data.ColMin[size_t(i)]);
            hi = std::max<long double>(hi, Data.ColMax[size_t(i)]);
        }
    }
    return kvl::ScaleMinMax(lo, hi);
}

// Makes the same column choices as ScaleMinMax, without computing the range.
bool TPlotSetup::AxisHasData(int axis) const
{
    if (axis == 1) {
        const int x = ListBoxX->currentRow();
        return x >= 0 && x < Data.Columns;
    }
    for (int i = 0; i < ListBoxY->count() && i < Data.Columns; ++i)
        if (ListBoxY->item(i)->isSelected())
            return true;
    return false;
}

void TPlotSetup::MinMax(int axis)
{
    QLineEdit* min = axis == 1 ? MinXV : MinYV;
    QLineEdit* max = axis == 1 ? MaxXV : MaxYV;
    // An overlay shows the open plot's limits even when no column is chosen.
    if (!(Overlay && OverlayForm) && !AxisHasData(axis)) {
        // No column to scale: no range is proposed (the scaling's start
        // values would show as 60-digit numbers).
        min->clear();
        max->clear();
        return;
    }
    if (Overlay && OverlayForm) {
        const TPlotDef& p = OverlayForm->PlotDef;
        // Axis 1 (X) maps to index 0 of the plot's arrays and axis 2 (Y) to index 1.
        const size_t a = size_t(axis - 1);
        min->setText(LimitText(p.AxisFormat[a], p.AxisMin[a]));
        max->setText(LimitText(p.AxisFormat[a], p.AxisMax[a]));
        return;
    }
    QComboBox* digits = axis == 1 ? XDigits : YDigits;
    const TAxisScale s = ScaleMinMax(axis);
    // A scaling that ended early proposes no tick count or decimals: the
    // boxes keep theirs.
    if (s.Scaled) {
        // Decimals outside 0 to 9 are pinned: 12 selects index 9.
        digits->setCurrentIndex(std::clamp(s.Decimals, 0, 9));
        (axis == 1 ? TicksVX : TicksVY)->setText(QString::number(s.Ticks));
    }
    // Read back from the box, so that when scaling ended early the user's own choice of decimals
    // formats the limits.
    const int d = digits->currentIndex();
    // A limit whose fixed-point text would be too long for the box is
    // proposed in exponent form, with the digits that give it back.
    const auto proposed = [d](long double v) {
        TRealFormat format;
        ChooseRealFormat(format, d + 1, v);
        return FixedTooLong(format, v) ? AxisLimitText(format, v) : FormatReal(format, v);
    };
    min->setText(proposed(s.Minimum));
    max->setText(proposed(s.Maximum));
}

void TPlotSetup::FormActivate()
{
    // Kept so FormClose can undo the file the list chose during this showing.
    StartPlotFile = PlotFile;
    // The QPointer is null once the overlay window is gone; the dialog then makes a fresh plot.
    if (Overlay && !OverlayForm)
        Overlay = false;
    FillPlotFileList();
    const bool fresh = !Overlay;
    // For an overlay these boxes are disabled, because OKBtnClick reads them only for a fresh
    // plot.
    for (QWidget* w : std::initializer_list<QWidget*>{MinXV, MaxXV, MinYV, MaxYV, TicksVX,
                                                      TicksVY, XStyle, YStyle, XDigits, YDigits,
                                                      LinearX, LinearY})
        w->setEnabled(fresh);
    // A fresh plot resets the line look to thin with no symbol and colour 0, uses 5 ticks a side
    // and a linear scale. The Log buttons are disabled here.
    if (fresh) {
        LineStyle = 1;
        Symbol = 0;
        ColorIndex = 0;
        SmoothingBox->setChecked(false);
        TicksVX->setText(QStringLiteral("5"));
        TicksVY->setText(QStringLiteral("5"));
        XStyle->setCurrentIndex(0);
        YStyle->setCurrentIndex(0);
        if (ListBoxX->count() > 0)
            ListBoxX->setCurrentRow(0);
        if (ListBoxY->count() > 1)
            ListBoxY->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        MinMax(1);
        MinMax(2);
        LinearX->setChecked(true);
        LinearY->setChecked(true);
        LogX->setEnabled(false);
        LogY->setEnabled(false);
    } else {
        const TPlotDef& p = OverlayForm->PlotDef;
        if (p.LineCount > 0) {
            // The plot's last line, clamped to MaxPlotLines, sets the current rows. With NoUpdate
            // the Y selection itself is unchanged.
            const TPlotLine& l = p.Lines[size_t(std::min(p.LineCount, MaxPlotLines) - 1)];
            if (l.XColumn >= 0 && l.XColumn < ListBoxX->count())
                ListBoxX->setCurrentRow(l.XColumn);
            if (l.YColumn >= 0 && l.YColumn < ListBoxY->count())
                ListBoxY->setCurrentRow(l.YColumn, QItemSelectionModel::NoUpdate);
        }
        ShowAxisFormats(p);
        LogX->setEnabled(false);
        LogY->setEnabled(false);
        MinMax(1);
        MinMax(2);
    }
    // Set directly as well, since the selection may not have changed and then no signal fires.
    OKBtn->setEnabled(!ListBoxY->selectedItems().isEmpty());
    RepaintSwatches();
}

// Undoes the list's choice, so PlotFile is again what the menu set before Run.
void TPlotSetup::FormClose()
{
    PlotFile = StartPlotFile;
}

// Each axis's minimum may be any number, and its maximum must lie above that minimum. The values
// go into PlotTemplate axis by axis as they pass.
bool TPlotSetup::CheckAxes()
{
    QLineEdit* boxes[2][2] = {{MinXV, MaxXV}, {MinYV, MaxYV}};
    for (size_t a = 0; a < 2; ++a) {
        bool ok = false;
        long double v = 0;
        CheckEditValue(boxes[a][0], v, ok, ceAnyNumber, 0);
        if (!ok)
            return false;
        PlotTemplate.AxisMin[a] = v;
        // Max is checked against the minimum just stored in PlotTemplate.
        CheckEditValue(boxes[a][1], v, ok, ceAboveLowBound, PlotTemplate.AxisMin[a]);
        if (!ok)
            return false;
        PlotTemplate.AxisMax[a] = v;
    }
    return true;
}

void TPlotSetup::OKBtnClick()
{
    // A second OK in a showing that already made its plot does nothing.
    if (Done_)
        return;
    // Set first; each refusal below sets 0, which RunPlotDialog reads.
    setResult(QDialog::Accepted);
    // An overlay keeps the open plot's axes, so nothing below the branch is read for it.
    const bool fresh = !(Overlay && OverlayForm);
    if (fresh) {
        ++PlotCount;
        PlotTemplate.ShowGrid = {0, 0};
        PlotTemplate.MinorTicks = {1, 1};
        PlotTemplate.LogAxis = {uint8_t(LogX->isChecked()), uint8_t(LogY->isChecked())};
        if (!CheckAxes()) {
            setResult(0);
            return;
        }
        int ticks[2] = {0, 0};
        QLineEdit* tickBoxes[2] = {TicksVX, TicksVY};
        for (int a = 0; a < 2; ++a) {
            // NotWhole cancels the whole dialog, while OutOfRange keeps it open with the box
            // selected.
            switch (ReadTickBox(tickBoxes[a], ticks[a])) {
            case TickBoxResult::Ok:
                break;
            case TickBoxResult::NotWhole:
                CancelBtnClick();
                return;
            case TickBoxResult::OutOfRange:
                setResult(0);
                return;
            }
        }
        PlotTemplate.MajorTicks = {ticks[0], ticks[1]};
        // The format's flag is true for style "F", and its digits are the decimals box's index.
        PlotTemplate.AxisFormat[0] = {XStyle->currentText() == QLatin1String("F"),
                                      int16_t(XDigits->currentIndex())};
        PlotTemplate.AxisFormat[1] = {YStyle->currentText() == QLatin1String("F"),
                                      int16_t(YDigits->currentIndex())};
    }
    MakePlot();
}

void TPlotSetup::MakePlot()
{
    const bool fresh = !(Overlay && OverlayForm);
    const int f = fresh ? 1 : OverlayForm->PlotDef.LineCount + 1;
    QList<int> chosen;
    for (int i = 0; i < ListBoxY->count(); ++i)
        if (ListBoxY->item(i)->isSelected())
            chosen.append(i);
    // With no Y column the showing ends as done, but no plot is made and MadePlot is unchanged.
    if (chosen.isEmpty()) {
        Done_ = true;
        accept();
        return;
    }
    // A plot record holds 50 lines; a choice beyond that is refused whole.
    if (f - 1 + chosen.size() > MaxPlotLines) {
        // For example, 48 lines and 3 chosen columns give room 2 and the "at most 2" message.
        const int room = MaxPlotLines - (f - 1);
        ShowKindMessage(room <= 0 ? QStringLiteral("The plot is full: it holds 50 lines, the most "
                                                   "a plot can hold.")
                        : room == 1
                            ? QStringLiteral("A plot holds at most 50 lines; choose at most 1 Y "
                                             "column.")
                            : QStringLiteral("A plot holds at most 50 lines; choose at most %1 Y "
                                             "columns.")
                                  .arg(room),
                        mkError, true);
        setResult(0);
        return;
    }
    int toRow = 0;
    // A bad To Row is selected without a message; under a scripted OK, RunPlotDialog names it.
    if (!WholeNumber(ToRowV->text(), toRow)) {
        ToRowV->setFocus();
        ToRowV->selectAll();
        setResult(0);
        return;
    }
    // A From Row that is unreadable, 0 or negative is taken as 1 without a message.
    int firstRow = 1;
    if (!WholeNumber(FromRowV->text(), firstRow) || firstRow <= 0)
        firstRow = 1;
    // A first row beyond the data would make a line without points.
    if (firstRow > Data.Rows) {
        ShowKindMessage(QStringLiteral("From Row must not lie above the last row, %1.")
                            .arg(Data.Rows),
                        mkError, true);
        FromRowV->setFocus();
        FromRowV->selectAll();
        setResult(0);
        return;
    }
    // With 100 rows and From Row 10: To Row 50 gives 10 to 50, while To Row 5, 10 or 200 gives 10
    // to 100.
    const int lastRow = toRow <= Data.Rows && toRow > firstRow ? toRow : Data.Rows;

    // For an overlay the record is copied from the open plot, and the existing lines are kept.
    TPlotDef plot = fresh ? PlotTemplate : OverlayForm->PlotDef;
    plot.LineCount = f - 1 + int(chosen.size());
    const int x = std::max(0, ListBoxX->currentRow());
    // The columns no line takes are given back before the lines take theirs:
    // with millions of rows the columns read are most of the memory.
    std::vector<int> uses(size_t(Data.Columns), 0);
    // For example, X column 0 with Y columns 1 and 2 gives uses 2, 1 and 1. When X is also a
    // chosen Y column, that column counts twice.
    if (x < Data.Columns)
        uses[size_t(x)] += int(chosen.size());
    for (const int i : chosen)
        if (i < Data.Columns)
            ++uses[size_t(i)];
    // Columns whose count is still 0 are freed now.
    for (int k = 0; k < Data.Columns && size_t(k) < Data.ColData.size(); ++k)
        if (uses[size_t(k)] == 0)
            std::vector<double>().swap(Data.ColData[size_t(k)]);
    for (int j = 0; j < chosen.size(); ++j) {
        const int k = f + j;
        const int i = chosen[j];
        TPlotLine l;
        l.LineNumber = k;
        l.FileRows = Data.Rows;
        l.XColumn = x;
        l.YColumn = i;
        // QStringList::value gives an empty text for a missing index. Labels and units are cut to
        // 20 characters.
        l.XLabel = Data.Labels.value(x).left(20);
        l.XUnits = Data.Units.value(x).left(20);
        l.YLabel = Data.Labels.value(i).left(20);
        l.YUnits = Data.Units.value(i).left(20);
        if (k == 1) {
            plot.XTitle = (l.XLabel + QLatin1Char(' ') + l.XUnits).left(30);
            plot.YTitle = (l.YLabel + QLatin1Char(' ') + l.YUnits).left(30);
        }
        l.FirstRow = firstRow;
        l.LastRow = lastRow;
        l.LineStyle = LineStyle;
        // Symbol 0 means no symbol on any line; otherwise symbols step per line: 3 gives 3, 4 and
        // 5 for three lines.
        l.Symbol = Symbol == 0 ? 0 : Symbol + (k - f);
        // Colours step the same way: 2 gives 2, 3 and 4.
        l.ColorIndex = ColorIndex + (k - f);
        l.Smooth = SmoothingBox->isChecked() ? 1 : 0;
        CopyLineData(l, uses);
        plot.Lines[size_t(k - 1)] = std::move(l);
    }
    plot.ShowLegend = LegendBox->isChecked() ? 1 : 0;
    // Any column data no line took is dropped here.
    Data.ColData.clear();

    // A new form copies PlotTemplate in its constructor; plot replaces that copy below.
    TPlotForm* form = fresh ? new TPlotForm(Host_) : OverlayForm.data();
    if (fresh) {
        // Kept in the template so the template's line count matches the plot just made.
        PlotTemplate.LineCount = plot.LineCount;
        form->setWindowTitle(QStringLiteral("Plot ") + QString::number(PlotCount) +
                             QStringLiteral(": from ") + PlotFile);
        form->DataFile = DataPath();
    }
    form->PlotDef = std::move(plot);
    MadePlot = form;
    // The form gets its record and caption before the host adds it.
    if (fresh)
        Host_.AddChild(form);
    form->DisplayPlot();
    Done_ = true;
    accept();
}

void TPlotSetup::CopyLineData(TPlotLine& line, std::vector<int>& uses)
{
    // A line whose columns lie outside Data gets no values.
    if (line.XColumn < 0 || line.YColumn < 0 || line.XColumn >= Data.Columns
        || line.YColumn >= Data.Columns)
        return;
    // Rows 10 to 50 give 41 points.
    line.PointCount = line.LastRow - line.FirstRow + 1;
    // The last line to take a whole column takes the column itself.
    const auto rows = [&](int column) {
        std::vector<double>& c = Data.ColData[size_t(column)];
        // The X column is taken before the Y column. When both are the same column with a count of
        // 2, X copies it and Y then moves the whole vector.
        if (--uses[size_t(column)] == 0 && line.FirstRow == 1
            && size_t(line.LastRow) == c.size())
            return std::move(c);
        return std::vector<double>(c.begin() + (line.FirstRow - 1), c.begin() + line.LastRow);
    };
    // A vector that has been moved out is not read again, since its count has reached 0.
    line.XValues = rows(line.XColumn);
    line.YValues = rows(line.YColumn);
}

// The column data is freed before reject closes the dialog.
void TPlotSetup::CancelBtnClick()
{
    Data.ColData.clear();
    reject();
}

}  // namespace kvl
