#pragma once

// Base of every MDI child window of the shell. The kind tag tells the main
// window's commands what the window holds.

#include <QMdiSubWindow>
#include <QSize>
#include <QString>

class QMdiArea;
class QPlainTextEdit;

namespace kvl {

class TCanvas;

enum WindowKind : int {
    DeckWindow = 1000,
    FormWindow = 2000,
    FormSourceWindow = 2100,
    ListingWindow = 3000,
    PlotWindow = 4000,
    TableWindow = 5000,
    OutputWindow = 6000,
    TextWindow = 7000,
    DiagramWindow = 8000,
};

class TChildForm : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TChildForm(int kind, QWidget* parent = nullptr);

    int Tag = 0;  // the window kind

    // The file the window shows (editors and viewers); empty otherwise.
    virtual QString FileName() const { return {}; }
    // Whether the window holds changes that are not saved.
    virtual bool IsModified() const { return false; }
    // The window's close question; true when it may close. Windows that
    // hold nothing to save close without one.
    virtual bool FormCloseQuery() { return true; }
    // Draws the window's contents for a print job at the print state's
    // position (PrintLeft, PrintY on PrintCanvas), advancing with
    // PrintNextLine. Windows that cannot print yet print nothing.
    virtual void Print() {}
    // Whether Print draws anything; the print dialog offers only those.
    virtual bool CanPrint() const { return false; }
    // The height Print takes on the canvas's pages (plots, which never
    // split across pages); 0 for windows that flow from page to page.
    virtual int PrintHeight(const TCanvas& canvas)
    {
        Q_UNUSED(canvas);
        return 0;
    }
    // The client size the window opens at when no rule fixes its size: the
    // main window cascades such a window and keeps it within the MDI area.
    // An invalid size (the default) leaves the window to size itself.
    virtual QSize OpeningClientSize() const { return {}; }
    // Input forms in form view convert their shown values between unit
    // systems; other windows hold nothing to convert.
    virtual void ConvertUnits(int fromSystem, int toSystem)
    {
        Q_UNUSED(fromSystem);
        Q_UNUSED(toSystem);
    }
};

// The client size that shows columns x lines of text in edit's font, with
// room for its frame, margins and both scroll bars.
QSize TextClientSize(const QPlainTextEdit* edit, int columns = 80, int lines = 25);

// Places a child just added to area, before it is shown, at its
// OpeningClientSize when it has one: each such window a title bar further
// down and right than the one before, starting over at the top left when the
// next would not fit, and never larger than the area.
void PlaceNewChild(QMdiArea* area, TChildForm* child);

}  // namespace kvl
