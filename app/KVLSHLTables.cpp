// The Parametrics menu and Run Table (app/DeckRun.h runs the table).

#include "app/KVLSHL.h"
#include "app/DeckRun.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/DeckConst.h"

#include "platform/Dialogs.h"

namespace kvl {

namespace {

// The table dialogs do their work from their OK button, or here after a
// scripted OK; either way once.
template <typename Dialog>
void RunTableDialog(Dialog& dialog)
{
    // FormActivate runs before the modal loop, and OKBtnClick is called only when the loop returns
    // Ok.
    dialog.FormActivate();
    if (dialogs().runModal(dialog) == Ok)
        dialog.OKBtnClick();
}

}  // namespace

void TKVLSHELLFORM::NewTable1Click()
{
    TChildForm* child = ActiveChild();
    // Only a window that holds a deck can start a table. Whether its file has Constant statements
    // decides between the new-table dialog and a warning.
    if (!child || !child->HoldsDeck())
        return;
    const QString file = child->FileName();
    if (ReadDeckConstants(file)) {
        TNewTableDlg dialog(*this, Tables, this);
        dialog.DeckFile = file;
        // The same dialog edits the variables of an existing table when EditVars is true, as
        // Insert/Delete Vars does.
        dialog.EditVars = false;
        RunTableDialog(dialog);
    } else {
        MessageRequest request;
        request.caption = QStringLiteral("Warning");
        request.text = QStringLiteral("File ") + file
                       + QStringLiteral(" does not have any KORVAL Constant statements.");
        request.type = MessageType::Warning;
        dialogs().message(request);
    }
    UpdateMenu();
}

void TKVLSHELLFORM::AlterTable1Click()
{
    TAlterValuesDlg dialog(Tables, this);
    RunTableDialog(dialog);
    UpdateMenu();
}

void TKVLSHELLFORM::InsertDeleteRuns1Click()
{
    TInsertRunsDlg dialog(Tables, this);
    RunTableDialog(dialog);
    UpdateMenu();
}

void TKVLSHELLFORM::InsertDeleteVars1Click()
{
    TNewTableDlg dialog(*this, Tables, this);
    dialog.EditVars = true;
    RunTableDialog(dialog);
    UpdateMenu();
}

void TKVLSHELLFORM::RunTable1Click()
{
    // With no table loaded, Run Table only refreshes the menu.
    if (Tables.Table)
        Runs->RunTable(*Tables.Table);
    UpdateMenu();
}

}  // namespace kvl
