// Saving, Save As, the Edit menu and the Windows menu's arrangement, each
// acting on the child windows by their kind.

#include "forms/FormControls.h"
#include "forms/Formik.h"
#include "shell/Diagramf.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"
#include "shell/KVLSHL.h"
#include "shell/Viewer.h"
#include "shell/logic/Companions.h"
#include "shell/plots/Plotf.h"
#include "shell/tables/Table.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPlainTextEdit>

namespace kvl {

namespace {

TEditForm* AsEditor(TChildForm* child)
{
    if (!child || (child->Tag != DeckWindow && child->Tag != TextWindow))
        return nullptr;
    return qobject_cast<TEditForm*>(child);
}

// The value box of an input form in form view that has the focus: the edit
// commands act on it and on nothing else of the form.
TInput* FocusedValueBox(TChildForm* child)
{
    if (!child || child->Tag != FormWindow)
        return nullptr;
    auto* box = qobject_cast<TInput*>(QApplication::focusWidget());
    return box && child->isAncestorOf(box) ? box : nullptr;
}

// An input form in its Source view: the edit commands act on its editor.
TFORMIKForm* AsSourceView(TChildForm* child)
{
    if (!child || child->Tag != FormSourceWindow)
        return nullptr;
    return qobject_cast<TFORMIKForm*>(child);
}

TViewForm* AsViewer(TChildForm* child)
{
    if (!child || (child->Tag != ListingWindow && child->Tag != OutputWindow))
        return nullptr;
    return qobject_cast<TViewForm*>(child);
}

void ShowModeless(QWidget* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

// Returns false only when the user cancels the dialog; otherwise it returns what editor->Save()
// reports. A titled window, or an untitled one whose file does not exist yet, is written at once
// without any dialog.
bool TKVLSHELLFORM::SaveEditor(TEditForm* editor)
{
    // An untitled window is saved under its own name in the working
    // directory; a file of that name that the user never chose is not
    // overwritten without asking.
    if (editor->Untitled() && pathExists(editor->FileName())) {
        FileDialogRequest request;
        request.caption = QStringLiteral("Saving window ") + editor->windowTitle();
        request.filter = QLatin1String(SaveDialogFilter);
        request.filterIndex = SaveDialogFilterIndex;
        request.fileName = editor->FileName();
        request.defaultExt = QStringLiteral("DCK");
        request.initialDir = QDir::currentPath();
        request.overwritePrompt = true;
        // On cancel, the editor's file name and the remembered filter index stay as they were, and
        // nothing is written.
        const FileDialogResult chosen = dialogs().saveFile(request);
        if (!chosen)
            return false;
        SaveDialogFilterIndex = chosen.filterIndex;
        editor->SetFileName(chosen.fileName);
    }
    return editor->Save();
}

// An untitled plot has no name to save under, so the dialog is always shown, proposing "*.KVP".
// Cancelling writes nothing and leaves the caption unchanged.
void TKVLSHELLFORM::SaveUntitledPlot(TPlotForm* plot)
{
    FileDialogRequest request;
    request.caption = QStringLiteral("Saving window ") + plot->windowTitle();
    request.filter = QLatin1String(SaveDialogFilter);
    request.filterIndex = SaveDialogFilterIndex;
    request.fileName = QStringLiteral("*.KVP");
    request.initialDir = QDir::currentPath();
    request.overwritePrompt = true;
    const FileDialogResult chosen = dialogs().saveFile(request);
    if (!chosen)
        return;
    SaveDialogFilterIndex = chosen.filterIndex;
    // The caption is the saved plot's first record.
    plot->setWindowTitle(chosen.fileName);
    plot->Save(chosen.fileName);
}

bool TKVLSHELLFORM::SaveInputForm(TFORMIKForm* form)
{
    if (form->Tag == FormWindow) {
        // A value being typed is checked first; a refused one keeps the form
        // from being written.
        form->CheckactiveInput();
        if (InputError != 0)
            return false;
        return form->WriteDeck(form->FileName(), false);
    }
    if (form->Tag == FormSourceWindow)
        return form->Save() && form->SaveEditorLines(QStringLiteral("~temp.kvd"));
    return false;
}

// Saves every child, not just the active one. The results are ignored, so cancelling one window's
// dialog does not stop the others. A child of none of the four kinds is not written. AsEditor is
// tried first, by Tag, before the plot, form and table casts.
void TKVLSHELLFORM::Save1Click()
{
    for (TChildForm* child : children()) {
        if (TEditForm* editor = AsEditor(child)) {
            SaveEditor(editor);
        } else if (auto* plot = qobject_cast<TPlotForm*>(child)) {
            if (plot->FileName().isEmpty())
                SaveUntitledPlot(plot);
            else
                plot->Save(plot->FileName());
        } else if (auto* form = qobject_cast<TFORMIKForm*>(child)) {
            SaveInputForm(form);
        } else if (auto* table = qobject_cast<TTableForm*>(child)) {
            // A table is kept in a .TBL file whatever its name said.
            QString name = table->TableFile;
            // The dot is searched for only from where the bare name starts, so a dot in a
            // directory part is never taken as the extension. For example, "DATA.TAB" becomes
            // "DATA.TBL". A bare name with no dot is saved unchanged.
            const qsizetype dot = name.indexOf(QLatin1Char('.'), name.size() - BareName(name).size());
            if (KindKey(name) != QLatin1String(".TBL") && dot >= 0)
                name = name.left(dot + 1) + QStringLiteral("TBL");
            table->SaveTable(name);
        }
    }
    UpdateMenu();
}

// When TPlotForm::SavingPlot is set, it is saved instead of the active window.
void TKVLSHELLFORM::Saveas1Click()
{
    // A plot's close question saves that plot; otherwise the active window.
    TChildForm* child = TPlotForm::SavingPlot ? TPlotForm::SavingPlot : activeChild();
    if (!child)
        return;
    TEditForm* editor = AsEditor(child);
    auto* plot = qobject_cast<TPlotForm*>(child);
    auto* form = qobject_cast<TFORMIKForm*>(child);
    // The proposed name is the editor's file name, the plot's proposal built from PlotDataFile, or
    // (set just below) the form's file name. Any other kind proposes an empty name.
    QString proposed =
        editor ? editor->FileName() : plot ? plot->ProposedSaveName(PlotDataFile) : QString();
    if (form) {
        proposed = form->FileName();
        // A refused value stops Save As before the dialog opens.
        if (form->Tag == FormWindow) {
            form->CheckactiveInput();
            if (InputError != 0)
                return;
        }
    }

    FileDialogRequest request;
    request.filter = QLatin1String(SaveDialogFilter);
    request.fileName = proposed;
    request.initialDir = QDir::currentPath();
    request.overwritePrompt = true;
    // The row is looked up by the proposed name's extension; entry 0 means no row. In that case
    // the filter index is left from the last save and the editor's Tag is untouched. A known
    // extension preselects its filter and default extension and may change the editor's kind
    // before the dialog opens.
    const SaveAsRow row = SaveAsRowFor(KindKey(proposed));
    if (row.entry != 0) {
        SaveDialogFilterIndex = row.entry;
        request.defaultExt = row.defaultExt;
        if (editor && row.editorKind != 0)
            editor->Tag = row.editorKind;
    }
    request.filterIndex = SaveDialogFilterIndex;

    const FileDialogResult chosen = dialogs().saveFile(request);
    // UpdateMenu runs even on cancel, because the editor's Tag may already have been changed
    // above.
    if (!chosen) {
        UpdateMenu();
        return;
    }
    SaveDialogFilterIndex = chosen.filterIndex;
    const QString name = chosen.fileName;
    if (editor) {
        // A text window saved as .DCK becomes a deck window; a deck window is never turned back
        // into a text window here.
        if (editor->Tag == TextWindow && KindKey(name) == QLatin1String(".DCK"))
            editor->Tag = DeckWindow;
        editor->SetFileName(name);
        Input1->setText(QStringLiteral("Input ") + name);
        editor->Save();
        CurrentInputFile = name;
    }
    if (plot) {
        plot->setWindowTitle(name);
        plot->Save(name);
    }
    // The table is written under the chosen name exactly; unlike Save1Click, no .TBL extension is
    // forced.
    if (auto* table = qobject_cast<TTableForm*>(child))
        table->SaveTable(name);
    if (form && form->Tag == FormWindow) {
        // The form takes the new name only if the deck was written. The Input caption and
        // CurrentInputFile follow the chosen name either way.
        if (form->WriteDeck(name, false))
            form->SetFileName(name);
        Input1->setText(QStringLiteral("Input ") + name);
        CurrentInputFile = name;
    } else if (form && form->Tag == FormSourceWindow) {
        CurrentInputFile = name;
        form->SetFileName(name);
        // The named file is written even when the Source text is unchanged.
        if (form->SaveEditorLines(name))
            form->Save();
        // ~temp.kvd is rewritten whether or not the named file was.
        form->SaveEditorLines(QStringLiteral("~temp.kvd"));
    }
    if (auto* diagram = qobject_cast<TDiagramForm*>(child))
        diagram->SavePicture(name);
    // Listings and outputs are read-only: the dialog is shown, nothing is
    // written.
    UpdateMenu();
}

// Only editors and Source views can undo; other kinds ignore the command. The menu is not
// refreshed here.
void TKVLSHELLFORM::Undo1Click()
{
    TChildForm* child = activeChild();
    if (TEditForm* editor = AsEditor(child))
        editor->Editor->undo();
    else if (TFORMIKForm* form = AsSourceView(child))
        form->Editor->undo();
}

// The order matters: an input form in form view with no focused value box matches nothing, since
// AsSourceView accepts only FormSourceWindow. For a table, cut is done as copy followed by Clear.
void TKVLSHELLFORM::Cut1Click()
{
    TChildForm* child = activeChild();
    if (TEditForm* editor = AsEditor(child)) {
        editor->Editor->cut();
    } else if (TInput* box = FocusedValueBox(child)) {
        box->cut();
    } else if (TFORMIKForm* form = AsSourceView(child)) {
        form->Editor->cut();
    } else if (auto* table = qobject_cast<TTableForm*>(child)) {
        table->CopytoClip();
        table->Clear();
    }
    UpdateMenu();
}

// Copy also reaches read-only listings and outputs. Nothing changes, so the menu is not refreshed.
void TKVLSHELLFORM::Copy1Click()
{
    TChildForm* child = activeChild();
    if (TEditForm* editor = AsEditor(child))
        editor->Editor->copy();
    else if (TViewForm* viewer = AsViewer(child))
        viewer->Viewer->copy();
    else if (TInput* box = FocusedValueBox(child))
        box->copy();
    else if (TFORMIKForm* form = AsSourceView(child))
        form->Editor->copy();
    else if (auto* table = qobject_cast<TTableForm*>(child))
        table->CopytoClip();
}

void TKVLSHELLFORM::Paste1Click()
{
    TChildForm* child = activeChild();
    if (TEditForm* editor = AsEditor(child))
        editor->Editor->paste();
    else if (TInput* box = FocusedValueBox(child))
        box->paste();
    else if (TFORMIKForm* form = AsSourceView(child))
        form->Editor->paste();
    else if (auto* table = qobject_cast<TTableForm*>(child))
        table->Paste();
    UpdateMenu();
}

// The search flags are set for any active child, even one of a kind for which no dialog was shown.
void TKVLSHELLFORM::Find1Click()
{
    TChildForm* child = activeChild();
    if (!child)
        return;
    if (TEditForm* editor = AsEditor(child))
        ShowModeless(editor->Editor->FindDialog);
    else if (TFORMIKForm* form = AsSourceView(child))
        ShowModeless(form->Editor->FindDialog);
    else if (TViewForm* viewer = AsViewer(child))
        ShowModeless(viewer->FindDialog);
    LastSearchFind = true;
    LastSearchReplace = false;
    UpdateMenu();
}

// Only editors and Source views own a replace dialog. For any other window, nothing is shown and
// the flags keep their previous values.
void TKVLSHELLFORM::Replace1Click()
{
    TChildForm* child = activeChild();
    if (!child)
        return;
    QWidget* dialog = nullptr;
    if (TEditForm* editor = AsEditor(child))
        dialog = editor->Editor->ReplaceDialog;
    else if (TFORMIKForm* form = AsSourceView(child))
        dialog = form->Editor->ReplaceDialog;
    if (dialog) {
        ShowModeless(dialog);
        LastSearchFind = false;
        LastSearchReplace = true;
        UpdateMenu();
    }
}

// Repeats whichever search was opened last. A viewer always repeats a find, whatever the flags
// say. An editor does nothing while neither flag is set.
void TKVLSHELLFORM::SearchAgain1Click()
{
    TChildForm* child = activeChild();
    if (!child)
        return;
    if (TEditForm* editor = AsEditor(child)) {
        if (LastSearchFind)
            editor->Editor->Find();
        else if (LastSearchReplace)
            editor->Editor->Replace(false);
    } else if (TFORMIKForm* form = AsSourceView(child)) {
        if (LastSearchFind)
            form->Editor->Find();
        else if (LastSearchReplace)
            form->Editor->Replace(false);
    } else if (TViewForm* viewer = AsViewer(child)) {
        viewer->Find();
    }
    UpdateMenu();
}

// All subwindows of the area are arranged, whatever their kind.
void TKVLSHELLFORM::Tile1Click()
{
    MdiArea->tileSubWindows();
}

void TKVLSHELLFORM::Cascade1Click()
{
    MdiArea->cascadeSubWindows();
}

}  // namespace kvl
