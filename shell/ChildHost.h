#pragma once

// What a child window or a dialog may ask of the window that hosts the
// children. The main window implements it and hands itself to each child and
// dialog when it makes them (a window may ask before it is added: a table
// read from its file names the Table item, a new one places itself by the
// active child), never its own class, so the child windows build without
// it. A child that changed says so by its changed signal; the host follows
// with its menus.

#include "platform/Dialogs.h"

#include <QIcon>
#include <QList>
#include <QString>

namespace kvl {

class TChildForm;
class TCompiling;

class TChildHost {
public:
    virtual ~TChildHost() = default;

    // The children, in the order they were made.
    virtual QList<TChildForm*> Children() const = 0;
    // The active child, or nullptr when none is recorded or no child is open.
    virtual TChildForm* ActiveChild() const = 0;
    // Adds a new window to the children, shows it and makes it active.
    virtual void AddChild(TChildForm* child) = 0;
    // Makes child the active window, in front and holding the focus; the
    // menus follow it.
    virtual void ActivateChild(TChildForm* child) = 0;
    // Opens a file in the window of its kind (as the File menu's Open does
    // once the file is chosen). False when nothing was opened.
    virtual bool ReadaFile(const QString& fileName, bool withSourceView = false,
                           bool questionsAsked = false) = 0;
    // Starts a command and waits for its end while the windows stay live;
    // a start failure is reported, or handed back in failure. False when
    // nothing could be started.
    virtual bool RunProgramOK(const QString& commandLine, QString* failure = nullptr) = 0;
    // The save dialog for a window that needs a name: it opens at the filter
    // the last save dialog left (whatever request says), and the filter
    // chosen is kept for the next.
    virtual FileDialogResult AskSaveName(FileDialogRequest request) = 0;
    // File > Save As for child: the active window, or an unnamed plot whose
    // close question was answered Yes.
    virtual void SaveChildAs(TChildForm& child) = 0;
    // A window saved its deck or input form under name: runs and the
    // companion files follow it; ShowInputItem also names it in the Windows
    // menu's Input item.
    virtual void SetCurrentInputFile(const QString& name) = 0;
    virtual void ShowInputItem(const QString& name) = 0;
    // The Windows menu's Table item names this table file and is offered.
    virtual void ShowTableItem(const QString& tableFile) = 0;
    // The picture of the Setup dialog's link button index (0 for the
    // default picture); a null icon when there is no Setup dialog.
    virtual QIcon LinkGlyph(int index) const = 0;
    // The run-status window that counts the lines read and the runs; nullptr
    // before the host made it.
    virtual TCompiling* StatusWindow() const = 0;
};

}  // namespace kvl
