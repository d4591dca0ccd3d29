// Saving, Save As, the Edit menu and the Windows menu's arrangement: the
// main window asks the active child (or, for Save, each child) to do its
// own kind's part.

#include "app/KVLSHL.h"
#include "app/WindowOpener.h"
#include "shell/logic/Companions.h"

#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace kvl {

namespace {

// Whether the file a window holds (its name as the window keeps it) is the
// file that target, given for writing, will write: a name of other letters is
// another file, a link to the same file is the same.
bool NamesFileForWriting(const QString& held, const QString& target)
{
    if (held.isEmpty() || target.isEmpty())
        return false;
    const QFileInfo heldFile(resolvePath(held));
    const QFileInfo targetFile(resolveForWriting(target));
    if (heldFile.absoluteFilePath() == targetFile.absoluteFilePath())
        return true;
    if (fileKind(targetFile.filePath()) == FileKind::Missing
        || fileKind(heldFile.filePath()) == FileKind::Missing)
        return false;
    const QString canonical = heldFile.canonicalFilePath();
    return !canonical.isEmpty() && canonical == targetFile.canonicalFilePath();
}

void ShowModeless(QWidget* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

FileDialogResult TKVLSHELLFORM::AskSaveName(FileDialogRequest request)
{
    request.filterIndex = SaveDialogFilterIndex;
    const FileDialogResult chosen = dialogs().saveFile(request);
    if (chosen)
        SaveDialogFilterIndex = chosen.filterIndex;
    return chosen;
}

void TKVLSHELLFORM::SetCurrentInputFile(const QString& name)
{
    Opener->CurrentInputFile = name;
}

void TKVLSHELLFORM::ShowInputItem(const QString& name)
{
    Input1->setText(QStringLiteral("Input ") + name);
}

void TKVLSHELLFORM::Save1Click()
{
    for (TChildForm* child : Children())
        child->SaveCommand();
    UpdateMenu();
}

void TKVLSHELLFORM::Saveas1Click()
{
    if (TChildForm* child = ActiveChild())
        SaveChildAs(*child);
}

void TKVLSHELLFORM::SaveChildAs(TChildForm& child)
{
    const QString proposed = child.SaveAsProposal(Opener->PlotDataFile);
    if (!child.SaveAsReady())
        return;

    FileDialogRequest request;
    request.filter = QLatin1String(SaveDialogFilter);
    request.fileName = proposed;
    request.initialDir = currentDirectory();
    request.overwritePrompt = true;
    const SaveAsRow row = SaveAsRowFor(KindKey(proposed));
    if (row.entry != 0) {
        SaveDialogFilterIndex = row.entry;
        request.defaultExt = row.defaultExt;
        if (row.editorKind != 0)
            child.SaveAsKind(row.editorKind);
    }
    request.filterIndex = SaveDialogFilterIndex;

    const FileDialogResult chosen = dialogs().saveFile(request);
    if (!chosen) {
        UpdateMenu();
        return;
    }
    SaveDialogFilterIndex = chosen.filterIndex;
    // One window per file: a second window on it would save over the
    // other's changes, and the later save would win.
    for (TChildForm* other : Children()) {
        if (other != &child && NamesFileForWriting(other->FileName(), chosen.fileName)) {
            ShowKindMessage(chosen.fileName + QStringLiteral(" is open in another window."),
                            mkError, true);
            UpdateMenu();
            return;
        }
    }
    child.SaveAs(chosen.fileName);
    UpdateMenu();
}

void TKVLSHELLFORM::Undo1Click()
{
    if (TChildForm* child = ActiveChild())
        child->EditUndo();
}

void TKVLSHELLFORM::Cut1Click()
{
    if (TChildForm* child = ActiveChild())
        child->EditCut();
    UpdateMenu();
}

void TKVLSHELLFORM::Copy1Click()
{
    if (TChildForm* child = ActiveChild())
        child->EditCopy();
}

void TKVLSHELLFORM::Paste1Click()
{
    if (TChildForm* child = ActiveChild())
        child->EditPaste();
    UpdateMenu();
}

void TKVLSHELLFORM::Find1Click()
{
    TChildForm* child = ActiveChild();
    if (!child)
        return;
    if (QWidget* dialog = child->FindDialogWindow())
        ShowModeless(dialog);
    LastSearchFind = true;
    LastSearchReplace = false;
    UpdateMenu();
}

void TKVLSHELLFORM::Replace1Click()
{
    TChildForm* child = ActiveChild();
    if (!child)
        return;
    if (QWidget* dialog = child->ReplaceDialogWindow()) {
        ShowModeless(dialog);
        LastSearchFind = false;
        LastSearchReplace = true;
        UpdateMenu();
    }
}

void TKVLSHELLFORM::SearchAgain1Click()
{
    TChildForm* child = ActiveChild();
    if (!child)
        return;
    child->SearchAgain(LastSearchFind, LastSearchReplace);
    UpdateMenu();
}

void TKVLSHELLFORM::Tile1Click()
{
    Area->tileSubWindows();
}

void TKVLSHELLFORM::Cascade1Click()
{
    Area->cascadeSubWindows();
}

}  // namespace kvl
