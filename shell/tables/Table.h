#pragma once

// The parametric table window: one row per run, one column per parameter of
// the table's deck. At most one exists (TTableSession).

#include "shell/ChildForm.h"
#include "shell/tables/logic/RunDecks.h"
#include "shell/tables/logic/TableData.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

namespace kvl {

class TTableModel;

// The grid: Enter moves one run down, a press on the header row beeps.
class TTableGrid : public QTableView {
    Q_OBJECT
public:
    explicit TTableGrid(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void MoveDown();
};

class TTableForm : public TChildForm {
    Q_OBJECT
public:
    // A grid of runs rows and params columns below and beside the headers.
    TTableForm(TChildHost& host, int runs, int params, QWidget* parent = nullptr);
    ~TTableForm() override;

    TTableGrid* Grid = nullptr;
    QString DeckFile;
    QString TableFile;           // also the caption
    QStringList RunFiles;        // run decks of the last table run, run 1 first
    bool Modified = false;
    // The columns in column order (the table's TableColumns list).
    std::vector<TTableColumn> Columns;

    // The grid's counts: runs + 1 and parameters + 1.
    int RowCount() const { return RowCount_; }
    int ColCount() const { return ColCount_; }
    int Runs() const { return RowCount_ - 1; }
    // Changes the grid's counts; the columns are changed by the caller.
    void SetGridSize(int rowCount, int colCount);
    // Tells the grid that values changed.
    void RefreshGrid();

    TTableColumn* FindColumn(int column);
    // The text of cell (column, row) in grid coordinates (row 0 the header).
    QString GetS(int column, int row) const;
    // The text a cell shows: GetS, or a number that would not fit the cell
    // in exponent notation.
    QString ShownText(int column, int row) const;
    // A typed cell text; a change of value marks the table modified.
    void SetEditText(int column, int row, const QString& text);
    // The current cell in grid coordinates, each at least 1.
    QPoint CurrentCell() const;
    // Cuts the window to whole cells.
    void FormResize();
    // The client size that shows every cell.
    QSize CellsSize() const;

    bool ReadTable(const QString& fileName);
    bool SaveTable(const QString& fileName);
    void CopytoClip();
    void Paste();
    void Clear();
    // Writes one run deck per run, calling progress with each run's number
    // before its deck; their names, or none after the message.
    TWrittenRunDecks WriteTableDeck(const std::function<void(int)>& progress = {});

    // Prints the caption and the columns in blocks that fit the page width.
    void Print(TPrintJob& job) override;
    bool CanPrint() const override { return true; }

    QString FileName() const override { return TableFile; }
    bool IsModified() const override { return Modified; }
    bool FormCloseQuery() override;
    // File > Save writes a .TBL file whatever the table's name says; Save
    // As writes the name chosen. Cut, Copy and Paste act on the cells.
    bool SaveCommand() override;
    void SaveAs(const QString& name) override;
    void EditCut() override;
    void EditCopy() override;
    void EditPaste() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetCaption(const QString& caption);
    // Whether the table may be written to name: always to the file it read
    // or last wrote, or where nothing of that name is; any other file only
    // after the overwrite question.
    bool MayReplace(const QString& name) const;
    // Gives the client the wanted size (at most the main window's area) once
    // the window is shown, then cuts it to whole cells.
    void ApplyWantedClient();

    TTableModel* Model_ = nullptr;
    int RowCount_ = 1;
    int ColCount_ = 1;
    bool Fitting_ = false;
    QSize WantedClient_;
    std::optional<QPoint> WantedPos_;  // where a new table stands once shown
    QString OwnFile_;  // the table file read or last written; empty for a new table
};

// The table session: the shell's one table window (at most one is open)
// and the run range that Alter Values shows. The main window keeps it and
// hands it to the window opener and the table dialogs.
struct TTableSession {
    QPointer<TTableForm> Table;
    int FirstRun = 1;
    int LastRun = 1;

    // A new table window of runs rows and params columns; the run range
    // starts over at runs. The caller makes it the session's Table once it
    // keeps it.
    TTableForm* Make(TChildHost& host, int runs, int params);
};

}  // namespace kvl
