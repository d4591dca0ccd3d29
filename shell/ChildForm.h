#pragma once

// Base of every MDI child window of the shell. The kind tag tells the menus
// what the window holds; what a command does to a window is the window's
// own (the virtual commands below), asked of the active child.

#include <QMdiSubWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

class QMdiArea;
class QPlainTextEdit;

namespace kvl {

class TChildHost;
class TPrintJob;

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

class TChildForm;

// What a run needs of the window that shows its deck, as the window answers
// when the run starts: the deck to run, and the window whose commands run
// before and after it (nullptr when it has none; they are read while it is
// open, from the time the run started).
struct TRunDeck {
    QString Deck;
    QPointer<TChildForm> CommandWindow;
};

class TChildForm : public QMdiSubWindow {
    Q_OBJECT
public:
    // host is the window that hosts it, given by whoever makes it (a test's
    // window on its own gets a stand-in host).
    TChildForm(int kind, TChildHost& host, QWidget* parent = nullptr);

    int Tag = 0;  // the window kind

    TChildHost& Host() const { return Host_; }

    // The file the window shows (editors and viewers); empty otherwise.
    virtual QString FileName() const { return {}; }
    // Whether the window holds changes that are not saved.
    virtual bool IsModified() const { return false; }
    // The window's close question; true when it may close. Windows that
    // hold nothing to save close without one.
    virtual bool FormCloseQuery() { return true; }
    // Draws the window's contents for a print job at the job's position
    // (PrintLeft, PrintY on its canvas), advancing with the job's
    // PrintNextLine. Windows that cannot print yet print nothing.
    virtual void Print(TPrintJob& job) { Q_UNUSED(job); }
    // Whether Print draws anything; the print dialog offers only those.
    virtual bool CanPrint() const { return false; }
    // The height Print takes on the job's pages (plots, which never split
    // across pages); 0 for windows that flow from page to page.
    virtual int PrintHeight(const TPrintJob& job)
    {
        Q_UNUSED(job);
        return 0;
    }
    // The client size the window opens at when no rule fixes its size (the
    // main window cascades every new window and keeps it within the MDI
    // area).
    // An invalid size (the default) leaves the window to size itself.
    virtual QSize OpeningClientSize() const { return {}; }
    // Input forms in form view convert their shown values between unit
    // systems; other windows hold nothing to convert.
    virtual void ConvertUnits(int fromSystem, int toSystem)
    {
        Q_UNUSED(fromSystem);
        Q_UNUSED(toSystem);
    }

    // File > Save, which saves every window: writes the window to its file,
    // asking its host for a name where the window has none yet. False when
    // it was not saved; windows that hold nothing to save do nothing.
    virtual bool SaveCommand() { return true; }
    // File > Save As, in its order: the name the dialog proposes
    // (plotDataFile is the data file of the last run, which names a new
    // plot); whether the dialog may be shown now; the kind a text window
    // takes from the extension proposed (not 0); the writing under the name
    // chosen. Listings and outputs are read-only: they write nothing.
    virtual QString SaveAsProposal(const QString& plotDataFile) const
    {
        Q_UNUSED(plotDataFile);
        return {};
    }
    virtual bool SaveAsReady() { return true; }
    virtual void SaveAsKind(int kind) { Q_UNUSED(kind); }
    virtual void SaveAs(const QString& name) { Q_UNUSED(name); }

    // The Edit menu on this window; a kind does nothing for a command it
    // does not offer.
    virtual void EditUndo() {}
    virtual void EditCut() {}
    virtual void EditCopy() {}
    virtual void EditPaste() {}
    // The window's own modeless Find and Replace dialogs, or nullptr.
    virtual QWidget* FindDialogWindow() const { return nullptr; }
    virtual QWidget* ReplaceDialogWindow() const { return nullptr; }
    // Search Again, after a Find (lastFind) or a Replace (lastReplace).
    virtual void SearchAgain(bool lastFind, bool lastReplace)
    {
        Q_UNUSED(lastFind);
        Q_UNUSED(lastReplace);
    }

    // Whether the window holds a deck that Calculate runs.
    virtual bool HoldsDeck() const { return false; }
    // Calculate and Run Table ask the window once, as a run starts: its
    // checks before a run of its own deck (ownDeck; the run decks of a table
    // need none), then, when the deck has changes, the question whether to
    // save it before purpose ("calling KORVAL") and on Yes the save. What
    // the run needs; nothing when it must not go on (a check or the save
    // failed, the question was cancelled, or the window's own deck has no
    // file to run).
    std::optional<TRunDeck> PrepareRun(const QString& purpose, bool ownDeck);
    // The commands the window runs before and after a run of its deck.
    virtual QString BeforeRunCommand() const { return {}; }
    virtual QString AfterRunCommand() const { return {}; }
    // The input-error code the window holds: 100 while it holds a value its
    // check refused or a reading that failed, else 0. Changing the runs of a
    // table is refused while any window holds one.
    virtual int InputErrorCode() const { return 0; }

signals:
    // What the window holds or shows changed in a way the menus follow (its
    // kind, its view, its table).
    void Changed();

protected:
    // The steps of PrepareRun, each kind its own: the checks (false stops
    // the run); whether the deck has changes to save first, and that save
    // (deck: the deck the run uses, which the window shows); whether the
    // deck has a file of its own; whether commands run around the run.
    virtual bool ReadyToRun() { return true; }
    virtual bool RunDeckChanged() const { return false; }
    virtual bool SaveBeforeRun(const QString& deck)
    {
        Q_UNUSED(deck);
        return true;
    }
    virtual bool HasOwnDeckFile() const { return true; }
    virtual bool HasRunCommands() const { return false; }

private:
    TChildHost& Host_;
};

// The client size that shows columns x lines of text in edit's font, with
// room for its frame, margins and both scroll bars.
QSize TextClientSize(const QPlainTextEdit* edit, int columns = 80, int lines = 25);

// Places a child just added to area (before it is shown, and again when it
// has changed its size): a title bar further down and right than the window
// opened last, starting over at the top left when it would not fit there (on
// the first place where no window stands exactly), at its OpeningClientSize
// when it has one, and never larger than the area.
void PlaceNewChild(QMdiArea* area, TChildForm* child);

}  // namespace kvl
