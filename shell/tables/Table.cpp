/*
 * Implements the parametric table window: a grid of runs by parameters backed by TTableColumn
 * values, with reading and writing of .TBL files, clipboard copy and paste, printing and writing
 * of run decks. TTableForm owns the columns and the row and column counts; TTableModel maps the
 * grid's cells onto GetS, ShownText and SetEditText, and is reset when the size changes and told
 * of changed values by RefreshGrid. FormResize keeps the window's client area at a whole number of
 * cells, and ApplyWantedClient sets the wanted size and position once the window is shown and its
 * frame is known. FormCloseQuery asks to save unsaved changes, and closing, a new table and the
 * Yes answer all pass through it.
 */
#include "shell/tables/Table.h"

#include "platform/Fonts.h"
#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/ChildHost.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Printu.h"
#include "shell/tables/logic/DeckConst.h"
#include "shell/tables/logic/RunDecks.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace kvl {

namespace {

// Sizes in pixels of a data column, a run row, the header row and the run-number column; the grid
// adds one pixel to each for its line.
constexpr int DefaultColWidth = 90;
constexpr int DefaultRowHeight = 20;
constexpr int HeaderRowHeight = 30;
constexpr int RunColWidth = 45;
// At most this many characters of the clipboard are pasted.
constexpr int PasteBufferSize = 32760;

}  // namespace

// Model rows and columns are the grid's runs and parameters, counted from 0;
// the header row and the run-number column are the views' headers.
class TTableModel : public QAbstractTableModel {
public:
    explicit TTableModel(TTableForm* form) : QAbstractTableModel(form), Form(form) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Form row 0 is the header, so the model has one row fewer than the form.
        return parent.isValid() ? 0 : Form->RowCount() - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : Form->ColCount() - 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return Form->ShownText(index.column() + 1, index.row() + 1);
        if (role == Qt::EditRole)
            return Form->GetS(index.column() + 1, index.row() + 1);
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // Form columns and rows start at 1 for data, hence the +1 on both.
        Form->SetEditText(index.column() + 1, index.row() + 1, value.toString());
        emit dataChanged(index, index);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // A name longer than its cell shows whole in the header's tooltip.
        if (role == Qt::ToolTipRole && o == Qt::Horizontal)
            return Form->GetS(section + 1, 0).trimmed();
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Vertical)
            return QString::number(section + 1);
        return Form->GetS(section + 1, 0);
    }
    Qt::ItemFlags flags(const QModelIndex&) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    void Reset()
    {
        // Used when the size changes: the views drop everything and ask for the counts again.
        beginResetModel();
        endResetModel();
    }
    void Changed()
    {
        // Used when values change but the size does not; the header names are refreshed as well.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        // With no columns the range is 0 to 0.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    }

    TTableForm* Form;
};

namespace {

// The header row: the column number small and green, the name centred; a
// press on it beeps and selects nothing.
class TTableHeader : public QHeaderView {
public:
    explicit TTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int section) const override
    {
        p->save();
        // The frame and background are drawn here; the base header's painting is not used.
        p->fillRect(rect, palette().button());
        p->setPen(palette().mid().color());
        p->drawRect(rect.adjusted(0, 0, -1, -1));
        QFont small(InstalledFace(QStringLiteral("Arial")));
        small.setPointSize(6);
        p->setFont(small);
        p->setPen(Qt::darkGreen);
        // The column number sits in the top-left corner, its baseline one ascent below the top
        // plus 2 pixels.
        p->drawText(rect.left() + 2, rect.top() + 2 + QFontMetrics(small).ascent(),
                    QString::number(section + 1));
        QFont big(InstalledFace(QStringLiteral("Arial")));
        big.setPointSize(10);
        p->setFont(big);
        p->setPen(Qt::black);
        const QString name = model()->headerData(section, Qt::Horizontal).toString();
        const int w = QFontMetrics(big).horizontalAdvance(name) / 2;
        // The name's x offset uses half of the name's width, never less than 1 pixel from the left
        // edge.
        const int x = rect.left() + std::max(1, (rect.width() - w) / 2);
        p->drawText(x, rect.top() + 10 + QFontMetrics(big).ascent(), name);
        p->restore();
    }
    // The press is not passed on, so the header never selects a column.
    void mousePressEvent(QMouseEvent*) override { ErrorBeep(); }
};

// One field of the pasted text: up to the first tab or line feed, cut at a
// carriage return; tab tells which delimiter ended it.
bool NextPasteToken(QString& rest, QString& field, bool& tab)
{
    // Empty rest yields no field, so text ending in a line feed gives no empty last field.
    if (rest.isEmpty())
        return false;
    const qsizetype t = rest.indexOf(QLatin1Char('\t'));
    const qsizetype n = rest.indexOf(QLatin1Char('\n'));
    qsizetype end = rest.size();
    if (t >= 0 && (n < 0 || t < n))
        end = t;
    else if (n >= 0)
        end = n;
    // Example: "1\t2\r\n3" gives "1" with tab, then "2" (its carriage return cut) without, then
    // "3".
    tab = t >= 0 && end == t;
    field = rest.left(end);
    const qsizetype cr = field.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        field.truncate(cr);
    // The delimiter itself is consumed; a field ending the text leaves rest empty.
    rest = end < rest.size() ? rest.mid(end + 1) : QString();
    return true;
}

}  // namespace

TTableGrid::TTableGrid(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new TTableHeader(this));
    setFrameShape(QFrame::NoFrame);
    // Only a single rectangle of cells can be selected, which CopytoClip relies on.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed);
    QFont f(InstalledFace(QStringLiteral("MS Sans Serif")));
    f.setPixelSize(13);
    setFont(f);
    // A cell and its grid line: the fitting counts each cell one pixel wider
    // than its content, as the grid draws a line beside it.
    horizontalHeader()->setMinimumSectionSize(1);
    // Each section is one pixel wider and taller than the cell sizes, matching CellsSize.
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth + 1);
    horizontalHeader()->setFixedHeight(HeaderRowHeight + 1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight + 1);
    // Run rows cannot be resized by the user.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(RunColWidth + 1);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TTableGrid::MoveDown()
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() + 1 < model()->rowCount())
        setCurrentIndex(model()->index(cur.row() + 1, cur.column()));
}

void TTableGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter outside editing moves down one run; while editing it goes to the editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != EditingState) {
        MoveDown();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TTableGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // An edit committed with Enter moves down as well.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        MoveDown();
}

TTableForm::TTableForm(TChildHost& host, int runs, int params, QWidget* parent)
    : TChildForm(TableWindow, host, parent)
{
    setWindowTitle(QStringLiteral("TableForm"));
    Grid = new TTableGrid(this);
    Model_ = new TTableModel(this);
    Grid->setModel(Model_);
    setWidget(Grid);
    resize(435, 300);
    // One row more than the runs for the header and one column more than the parameters for the
    // run numbers, never below 1.
    RowCount_ = std::max(1, runs + 1);
    ColCount_ = std::max(1, params + 1);
    Model_->Reset();
    QPoint at(10, 20);
    // A new table cascades 24 pixels down and right of the active child window, or starts at 10,
    // 20.
    if (TChildForm* last = host.ActiveChild())
        at = last->pos() + QPoint(24, 24);
    // Taken again when the window is shown, where the main window's area
    // would otherwise place it by its own rule.
    WantedPos_ = at;
    move(at);
    FormResize();
    // Shown in the main window, a new table takes the room its cells need.
    WantedClient_ = CellsSize();
    // A new table counts as changed until saved.
    Modified = true;
}

TTableForm::~TTableForm()
{
    // The grid outlives the table's values while the window's base class
    // hides and frees its children: it must not ask the model for them then.
    if (Grid)
        Grid->setModel(nullptr);
}

TTableForm* TTableSession::Make(TChildHost& host, int runs, int params)
{
    // The session's run range spans the whole new table.
    FirstRun = 1;
    LastRun = runs;
    return new TTableForm(host, runs, params);
}

void TTableForm::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TTableForm::SetGridSize(int rowCount, int colCount)
{
    // Counts below 1 become 1, so there is always a header row and a run-number column.
    RowCount_ = std::max(1, rowCount);
    ColCount_ = std::max(1, colCount);
    Model_->Reset();
}

void TTableForm::RefreshGrid()
{
    Model_->Changed();
    Grid->viewport()->update();
}

TTableColumn* TTableForm::FindColumn(int column)
{
    for (TTableColumn& c : Columns)
        if (c.Column == column)
            return &c;
    return nullptr;
}

QString TTableForm::GetS(int column, int row) const
{
    // Column 0 is the run-number column, which holds no text of its own.
    if (column == 0)
        return {};
    const TTableColumn* col = nullptr;
    for (const TTableColumn& c : Columns)
        if (c.Column == column)
            col = &c;
    if (!col)
        return {};
    // Row 0 gives the parameter name.
    if (row == 0)
        return col->ParamName;
    // Rows beyond the grid or the column's values give empty text.
    if (row >= RowCount_ || column >= ColCount_ || size_t(row) >= col->Values.size())
        return {};
    return CellText(*col, col->Values[size_t(row)]);
}

QString TTableForm::ShownText(int column, int row) const
{
    const QString text = GetS(column, row);
    const TTableColumn* col = nullptr;
    for (const TTableColumn& c : Columns)
        if (c.Column == column)
            col = &c;
    if (!col || row < 1 || size_t(row) >= col->Values.size())
        return text;
    // The room the grid leaves for a cell's text: its width less the grid
    // line and the item view's margin on either side.
    const int margin =
        Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid) + 1;
    const int room = Grid->columnWidth(column - 1) - (Grid->showGrid() ? 1 : 0) - 2 * margin;
    // Text that fits the cell's room is shown as it is.
    if (QFontMetrics(Grid->font()).horizontalAdvance(text) <= room)
        return text;
    // Large numbers come in fixed notation, which a cell would cut short.
    return ExponentCellText(col->Values[size_t(row)]);
}

void TTableForm::SetEditText(int column, int row, const QString& text)
{
    // Edits outside the data columns or rows are ignored.
    if (column < 1 || column > ColCount_)
        return;
    TTableColumn* col = FindColumn(column);
    if (!col || row < 1 || size_t(row) >= col->Values.size())
        return;
    // Modified is set only when SetCellText reports a change.
    if (SetCellText(col->Values[size_t(row)], text))
        Modified = true;
}

QPoint TTableForm::CurrentCell() const
{
    const QModelIndex cur = Grid->currentIndex();
    // Gives the current cell in form terms, never below column 1 and row 1; with no current cell
    // that is (1, 1).
    return {std::max(1, cur.column() + 1), std::max(1, cur.row() + 1)};
}

QSize TTableForm::CellsSize() const
{
    // Example: 3 parameters and 10 runs give 46 + 3 * 91 = 319 by 31 + 10 * 21 = 241 pixels.
    return {RunColWidth + 1 + (ColCount_ - 1) * (DefaultColWidth + 1),
            HeaderRowHeight + 1 + (RowCount_ - 1) * (DefaultRowHeight + 1)};
}

void TTableForm::FormResize()
{
    // Resizing here calls resizeEvent and so this method again; Fitting_ stops that recursion.
    if (Fitting_ || !widget())
        return;
    Fitting_ = true;
    const int colCount = ColCount_;
    const int rowCount = RowCount_;
    const int w = CellsSize().width();
    const int ht = CellsSize().height();
    // The grid's geometry follows the frame only once the layout has run.
    if (layout())
        layout()->activate();
    const QSize client = widget()->size();
    int cw = client.width();
    int ch = client.height();
    const int hBar = Grid->horizontalScrollBar()->sizeHint().height();
    const int vBar = Grid->verticalScrollBar()->sizeHint().width();
    // The bars this fitting set last time: the grid shows them whether or
    // not the window is on the screen yet.
    const bool hShown = Grid->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const bool vShown = Grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    // The space the bars take is removed before counting the cells that fit.
    if (hShown)
        ch -= hBar;
    if (vShown)
        cw -= vBar;
    int cols = colCount - 1;
    // Example: client width 250 against 319 needed: cols = 250 / 91 = 2, so nw = 46 + 2 * 91 =
    // 228.
    if (cw < w)
        cols = std::min(colCount - 1, (cw - RunColWidth + DefaultColWidth / 2)
                                          / (DefaultColWidth + 1));
    int nw = std::min(w, RunColWidth + 1 + std::max(0, cols) * (DefaultColWidth + 1));
    int rows = rowCount - 1;
    // Example: client height 200 against 241 needed: rows = (200 - 30 + 16) / 21 = 8, so nh = 31 +
    // 8 * 21 = 199.
    if (ch < ht)
        rows = std::min(rowCount - 1, (ch - HeaderRowHeight + DefaultRowHeight - 4)
                                          / (DefaultRowHeight + 1));
    int nh = HeaderRowHeight + 1 + std::max(0, rows) * (DefaultRowHeight + 1);
    // The bars are set here rather than left to the grid, which would show
    // one for the cut-off part and so shrink the next fitting again.
    bool hBarOn = false;
    bool vBarOn = false;
    if (nw < w) {
        hBarOn = true;
        nh += hBar;
    }
    // When the rows are cut as well, a vertical bar is added and its width may remove the need for
    // the horizontal one.
    if (nh < ht + (hBarOn ? hBar : 0)) {
        nw += vBar;
        vBarOn = true;
        hBarOn = nw < w;
    }
    Grid->setHorizontalScrollBarPolicy(hBarOn ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(vBarOn ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (nw != client.width() || nh != client.height())
        resize(size() + QSize(nw - client.width(), nh - client.height()));
    Fitting_ = false;
}

void TTableForm::resizeEvent(QResizeEvent* event)
{
    TChildForm::resizeEvent(event);
    // Every change of size refits the client to whole cells.
    FormResize();
}

void TTableForm::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    ApplyWantedClient();
}

void TTableForm::ApplyWantedClient()
{
    // The frame around the client is known only once the window is shown
    // in the main window's area.
    if (!WantedClient_.isValid() || !isVisible() || !widget())
        return;
    if (layout())
        layout()->activate();
    QSize client = WantedClient_;
    // Cleared so the wanted size is applied once; later shows keep the size the user set.
    WantedClient_ = QSize();
    const QSize frame = size() - widget()->size();
    if (WantedPos_) {
        move(*WantedPos_);
        WantedPos_.reset();
    }
    if (QMdiArea* area = mdiArea()) {
        // Inside the main window's area: as large as the cells need and the
        // area allows, moved back from its place only as far as it must.
        const QSize room = area->viewport()->size();
        // Example: in a 600 by 400 area the window is moved left or up only by as much as it would
        // pass the area's right or bottom edge.
        client = client.boundedTo(room - frame);
        const QSize outer = client + frame;
        move(std::clamp(x(), 0, std::max(0, room.width() - outer.width())),
             std::clamp(y(), 0, std::max(0, room.height() - outer.height())));
    } else if (screen()) {
        // Outside an area the size is bounded by the screen's usable size.
        client = client.boundedTo(screen()->availableGeometry().size() - frame);
    }
    resize(client + frame);
    FormResize();
}

bool TTableForm::ReadTable(const QString& fileName)
{
    // The name and caption are set before the read, so a failed read leaves them showing the file.
    TableFile = fileName.left(ShortStringCapacity);
    SetCaption(TableFile);
    QFile file(resolvePath(fileName));
    TTableFile t;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowKindMessage(QStringLiteral("Cannot open table file ") + fileName
                            + QStringLiteral(": ") + file.errorString(),
                        mkError, true);
        return false;
    }
    if (!DecodeTableFile(file.readAll(), t)) {
        ShowKindMessage(QStringLiteral("File ") + fileName
                            + QStringLiteral(" is not a valid table file."),
                        mkError, true);
        return false;
    }
    // A deck name stored in other letters is kept under the deck's real name,
    // which its window's caption carries.
    DeckFile = resolvePath(t.DeckFile);
    // A deck that cannot be read leaves the table open; only its values stay unchecked against the
    // deck.
    if (!ReadDeckConstants(DeckFile)) {
        // A FIFO or a device where the deck should be is named as such; it
        // is never read.
        QString notRegular = existsButNotRegular(DeckFile) ? DeckFile : QString();
        // The deck may have moved together with the table: try the table's
        // own name with the deck's extension.
        const QString bare = BareName(t.DeckFile);
        const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
        // The extension keeps at most 4 characters with its dot: "model.data" gives ".dat".
        const QString ext = dot < 0 ? QString() : bare.mid(dot).left(4);
        DeckFile = (TableBaseName(TableFile) + ext).left(ShortStringCapacity);
        if (!ReadDeckConstants(DeckFile)) {
            if (existsButNotRegular(resolvePath(DeckFile)))
                notRegular = DeckFile;
            ShowKindMessage(notRegular.isEmpty()
                                ? QStringLiteral("File ") + DeckFile
                                      + QStringLiteral(" which is used by this table was not "
                                                       "found.")
                                : notRegularFileText(notRegular),
                            mkInformation, true);
        }
    }
    Columns = std::move(t.Columns);
    SetGridSize(t.RowCount, t.ColCount);
    RunFiles = t.RunFiles;
    // A stored client size that is not positive falls back to the size the cells need.
    const QSize client(t.Right - t.Left, t.Bottom - t.Top);
    WantedClient_ = client.width() > 0 && client.height() > 0 ? client : CellsSize();
    ApplyWantedClient();
    Host().ShowTableItem(TableFile);
    emit Changed();
    // Set after the grid and size changes, which may mark the table changed.
    Modified = false;
    // The file just read may be written again without the replace question.
    OwnFile_ = TableFile;
    return true;
}

bool TTableForm::MayReplace(const QString& name) const
{
    // A name with no file behind it needs no question.
    if (fileKind(name) == FileKind::Missing)
        return true;
    if (!OwnFile_.isEmpty()) {
        const QFileInfo own(OwnFile_);
        const QFileInfo target(name);
        // The table's own file matches by absolute path or, when it exists, by canonical path, so
        // a link to it counts as the same file.
        if (own.absoluteFilePath() == target.absoluteFilePath()
            || (own.exists() && own.canonicalFilePath() == target.canonicalFilePath()))
            return true;
    }
    return ShowKindMessage(name + QStringLiteral(" already exists.\nDo you want to replace it?"),
                           mkWarningYesNo, false)
           == Yes;
}

bool TTableForm::SaveTable(const QString& fileName)
{
    TableFile = fileName.left(ShortStringCapacity);
    SetCaption(TableFile);
    TTableFile t;
    t.DeckFile = DeckFile;
    t.ColCount = ColCount_;
    t.RowCount = RowCount_;
    const QPoint origin = widget()->mapToGlobal(QPoint(0, 0));
    // The file stores 16-bit positions, so coordinates are clamped to that range.
    t.OriginX = int16_t(std::clamp(origin.x(), -32768, 32767));
    t.OriginY = int16_t(std::clamp(origin.y(), -32768, 32767));
    t.Right = int16_t(std::min(widget()->width(), 32767));
    t.Bottom = int16_t(std::min(widget()->height(), 32767));
    t.RunFiles = RunFiles;
    t.Columns = Columns;
    for (TTableColumn& c : t.Columns)
        c.Values.resize(size_t(RowCount_), 0.0L);
    QString error;
    QStringList names = t.RunFiles;
    names.append(DeckFile);
    for (const QString& name : std::as_const(names)) {
        QByteArray latin1;
        // Each run-file name and the deck name must be Latin-1; when several fail, the message
        // names the last.
        if (!toLatin1Checked(name, latin1))
            error = QStringLiteral("The name ") + name
                    + QStringLiteral(" holds a character that a table file cannot hold.");
    }
    if (!error.isEmpty() || !saveFileAtomically(TableFile, EncodeTableFile(t), &error)) {
        ShowKindMessage(QStringLiteral("Cannot save table file \"") + TableFile
                            + QStringLiteral("\". ") + error,
                        mkError, false);
        return false;
    }
    // Only a successful save clears Modified and makes the file the table's own.
    Modified = false;
    OwnFile_ = TableFile;
    return true;
}

void TTableForm::Paste()
{
    const QPoint start = CurrentCell();
    const QClipboard* clip = QApplication::clipboard();
    // Nothing is pasted when the clipboard holds no text.
    if (!clip->mimeData() || !clip->mimeData()->hasText())
        return;
    QString rest = clip->text().left(PasteBufferSize);
    // A paste must start in a data column.
    if (!FindColumn(start.x()))
        return;
    int c = start.x();
    int r = start.y();
    QString field;
    bool tab = false;
    // Pasting stops after the last run, on a bad number, or when the text runs out.
    while (r <= Runs() && NextPasteToken(rest, field, tab)) {
        bool ok = false;
        const long double v = ParseRealInf(field.left(ShortStringCapacity), ok);
        TTableColumn* col = FindColumn(c);
        if (!ok || !col) {
            ShowKindMessage(QStringLiteral("Bad number in row ") + QString::number(r)
                                + QStringLiteral(" column ") + QString::number(c),
                            mkError, true);
            break;
        }
        col->Values[size_t(r)] = v;
        Modified = true;
        // A tab moves to the next column while there is one.
        if (tab && c < ColCount_ - 1) {
            ++c;
            continue;
        }
        if (tab) {
            // The line holds more fields than columns: skip to its end.
            const qsizetype n = rest.indexOf(QLatin1Char('\n'));
            rest = n < 0 ? QString() : rest.mid(n + 1);
        }
        // A line end, or a skipped line, starts the next run at the starting column.
        c = start.x();
        ++r;
    }
    RefreshGrid();
    Grid->setFocus();
}

void TTableForm::CopytoClip()
{
    const QModelIndexList sel = Grid->selectionModel()->selectedIndexes();
    QString text;
    if (!sel.isEmpty()) {
        int top = INT_MAX;
        int bottom = -1;
        int left = INT_MAX;
        int right = -1;
        // The selection is one rectangle; its bounds come from the selected cells.
        for (const QModelIndex& i : sel) {
            top = std::min(top, i.row());
            bottom = std::max(bottom, i.row());
            left = std::min(left, i.column());
            right = std::max(right, i.column());
        }
        for (int r = top; r <= bottom; ++r) {
            // Rows are joined with CR LF and cells with tabs; an empty selection puts empty text
            // on the clipboard.
            if (r > top)
                text += QLatin1String("\r\n");
            for (int c = left; c <= right; ++c) {
                if (c > left)
                    text += QLatin1Char('\t');
                // GetS gives each cell's full text, not the shortened form the grid may show.
                text += GetS(c + 1, r + 1);
            }
        }
    }
    QApplication::clipboard()->setText(text);
}

void TTableForm::Clear()
{
    for (const QModelIndex& i : Grid->selectionModel()->selectedIndexes())
        if (TTableColumn* col = FindColumn(i.column() + 1))
            if (size_t(i.row() + 1) < col->Values.size()) {
                // Selected cells become undefined rather than zero.
                col->Values[size_t(i.row() + 1)] = UndefinedValue;
                Modified = true;
            }
    RefreshGrid();
}

TWrittenRunDecks TTableForm::WriteTableDeck(const std::function<void(int)>& progress)
{
    const TRunDeckResult r = WriteRunDecks(DeckFile, Runs(), Columns, progress);
    // RunFiles grows to RowCount_ entries so every written run has a slot.
    while (RunFiles.size() < RowCount_)
        RunFiles.append(QString());
    // Names of decks written before an error are still recorded.
    for (qsizetype i = 0; i < r.Written.Names.size(); ++i)
        RunFiles[i] = r.Written.Names[i];
    if (r.Error) {
        ShowKindMessage(r.Message, mkError, false);
        // On error the message is shown and an empty result is returned.
        return {};
    }
    return r.Written;
}

void TTableForm::Print(TPrintJob& job)
{
    TCanvas& canvas = job.Canvas;
    const QFont regular = canvas.Font();
    QFont bold = regular;
    bold.setBold(true);
    QFont caption = bold;
    caption.setUnderline(true);
    canvas.SetFont(caption);
    canvas.TextOut(job.PrintLeft, job.PrintY, windowTitle());

    // Each column's widest text with and without its header: the header is
    // centred in the first, the runs right-aligned in the second.
    const int params = ColCount_ - 1;
    std::vector<int> allWidth(size_t(params) + 1, 0);
    std::vector<int> dataWidth(size_t(params) + 1, 0);
    for (int c = 1; c <= params; ++c) {
        canvas.SetFont(bold);
        allWidth[c] = canvas.TextWidth(GetS(c, 0));
        canvas.SetFont(regular);
        for (int r = 1; r < RowCount_; ++r)
            dataWidth[c] = std::max(dataWidth[c], canvas.TextWidth(GetS(c, r)));
        // allWidth covers the bold header and the data; dataWidth the data only.
        allWidth[c] = std::max(allWidth[c], dataWidth[c]);
    }
    const int pageWidth = canvas.PageWidth();
    for (int first = 1; first <= params;) {
        int last = first;
        // Columns are grouped into blocks that fit the page, each column taking 5/4 of its width.
        int x = 2 * job.PrintLeft + allWidth[first] * 5 / 4;
        while (x < pageWidth && last < params) {
            ++last;
            x += allWidth[last] * 5 / 4;
        }
        if (x > pageWidth && last > first)
            --last;
        for (int r = 0; r < RowCount_; ++r) {
            job.PrintNextLine(job.PrintLineHeight);
            canvas.SetFont(r == 0 ? bold : regular);
            int left = job.PrintLeft;
            for (int c = first; c <= last; ++c) {
                const QString text = GetS(c, r);
                const int w = canvas.TextWidth(text);
                const int at = r == 0 ? left + (allWidth[c] - w) / 2
                                      : left + allWidth[c] - w - (allWidth[c] - dataWidth[c]) / 2;
                canvas.TextOut(at, job.PrintY, text);
                left += allWidth[c] * 5 / 4;
            }
        }
        // The next block starts after the last column printed; each block prints all rows again.
        first = last + 1;
    }
    canvas.SetFont(regular);
}

bool TTableForm::FormCloseQuery()
{
    // An untitled or unchanged table closes without a question.
    if (TableFile.isEmpty() || !Modified)
        return true;
    switch (ShowKindMessage(TableFile + QStringLiteral(" has been changed.  Save it?"),
                            mkWarningYesNoCancel, false)) {
    case Yes:
        // Yes closes only if the save succeeds; Cancel keeps the table open.
        return MayReplace(TableFile) && SaveTable(TableFile);
    case No:
        return true;
    default:
        return false;
    }
}

void TTableForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // A refused close keeps the window and its edits.
        event->ignore();
        return;
    }
    TChildForm::closeEvent(event);
}

bool TTableForm::SaveCommand()
{
    // A table is kept in a .TBL file whatever its name said.
    QString name = TableFile;
    // The dot is looked for only within the part BareName returns, so a dot in a folder name is
    // not taken.
    const qsizetype dot = name.indexOf(QLatin1Char('.'), name.size() - BareName(name).size());
    if (KindKey(name) != QLatin1String(".TBL") && dot >= 0)
        name = name.left(dot + 1) + QStringLiteral("TBL");
    return MayReplace(name) && SaveTable(name);
}

void TTableForm::SaveAs(const QString& name)
{
    // Saves under the name as given, without the replace question or the .TBL change.
    SaveTable(name);
}

void TTableForm::EditCut()
{
    // Cut copies the selection first, then makes those cells undefined.
    CopytoClip();
    Clear();
}

void TTableForm::EditCopy()
{
    CopytoClip();
}

void TTableForm::EditPaste()
{
    Paste();
}

}  // namespace kvl
