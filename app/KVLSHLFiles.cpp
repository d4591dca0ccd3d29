// The File menu's opening commands, the recent-file list and the Windows
// menu's items of the current input file: the opener does the opening.

#include "app/KVLSHL.h"
#include "app/WindowOpener.h"
#include "forms/IndexDlg.h"
#include "shell/EditorU.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QDir>

namespace kvl {

// Returns false only when the argument names nothing that exists, so that the caller can fall back
// to the Open dialog. True means the argument was dealt with, even when it was refused or failed
// to read.
bool TKVLSHELLFORM::OpenCommandLineFile(const QString& argument, const QString& startDir)
{
    const QString name = commandLineFile(argument, startDir, ProgramDir);
    if (name.isEmpty() || !pathExists(name))
        return false;
    // A path that exists but is not a regular file gets its error box here and still counts as
    // handled, so the start does not also show the Open dialog.
    if (RefuseNotRegular(name))
        return true;
    // As a recent-file entry opens: from the file's own directory, where a
    // form finds its pictures and lists.
    const QString dir = DirectoryOf(name);
    if (!dir.isEmpty())
        changeDirectory(resolvePath(dir));
    // The result of the read is not passed on: a file that fails to read still returns true.
    ReadaFile(name);
    return true;
}

void TKVLSHELLFORM::EditFORMIKfile1Click()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("FORMIK Files|*.KVD|All files|*.*");
    request.fileName = QStringLiteral("*.KVD");
    request.defaultExt = QStringLiteral("KVD");
    request.initialDir = currentDirectory();
    // After the dialog the opener closes the open input forms with their close questions and
    // reopens the chosen file with its Source view. Cancel opens nothing, and the menu is
    // refreshed either way.
    if (const FileDialogResult chosen = dialogs().openFile(request))
        Opener->EditInputForm(chosen.fileName);
    UpdateMenu();
}

void TKVLSHELLFORM::Open1Click()
{
    // Deck, form, source and table windows are offered for saving and output windows are closed; a
    // refusal ends the command before any dialog shows.
    if (!Opener->CloseBeforeOpen())
        return;

    FileDialogRequest request;
    request.filter = QLatin1String(OpenDialogFilter);
    request.mustExist = true;
    // With index files present the dialog leans to them. A wildcard name becomes "*.IDX", while a
    // real name becomes a wildcard of its own key, so a key ".DCK" gives "*.DCK", and the filter
    // entry follows that key.
    if (IndexFilesFound) {
        OpenDialogDefaultExt = QStringLiteral("IDX");
        OpenDialogFilterIndex = 4;
        if (OpenDialogFileName.startsWith(QLatin1Char('*'))) {
            OpenDialogFileName = QStringLiteral("*.IDX");
        } else {
            const QString key = KindKey(OpenDialogFileName);
            OpenDialogFileName = QLatin1Char('*') + key;
            OpenDialogFilterIndex = OpenFilterEntry(key);
        }
    }
    if (FormikMode) {
        // The first Open with index files shows the index dialog in place of the file dialog;
        // FirstOpen is cleared so that later Opens show the file dialog.
        if (IndexFilesFound && FirstOpen) {
            ShowIndexDialog(LastIndexFile);
            FirstOpen = false;
            UpdateMenu();
            return;
        }
        // FORMIK mode replaces the filter with a shorter list and selects its first entry,
        // overriding the index chosen above.
        if (IndexFilesFound) {
            OpenDialogDefaultExt = QStringLiteral("IDX");
            request.filter = QStringLiteral("Index files|*.IDX|FORMIK files|*.KVD");
            OpenDialogFilterIndex = 1;
            if (OpenDialogFileName.startsWith(QLatin1Char('*')))
                OpenDialogFileName = QStringLiteral("*.IDX");
        } else {
            OpenDialogDefaultExt = QStringLiteral("KVD");
            request.filter = QStringLiteral("FORMIK files|*.KVD");
            OpenDialogFilterIndex = 1;
            if (OpenDialogFileName.startsWith(QLatin1Char('*')))
                OpenDialogFileName = QStringLiteral("*.KVD");
        }
    }
    request.fileName = OpenDialogFileName;
    request.defaultExt = OpenDialogDefaultExt;
    request.filterIndex = OpenDialogFilterIndex;
    request.initialDir = currentDirectory();

    const FileDialogResult chosen = dialogs().openFile(request);
    if (chosen) {
        // The chosen name and filter are kept to prefill the next Open, and the working directory
        // moves to the file's own directory.
        OpenDialogFileName = chosen.fileName;
        OpenDialogFilterIndex = chosen.filterIndex;
        const QString dir = DirectoryOf(chosen.fileName);
        if (!dir.isEmpty())
            changeDirectory(resolvePath(dir));
        // Other names are cut to ShortStringCapacity and read with questionsAsked true, because
        // CloseBeforeOpen has already asked about unsaved windows.
        if (KindKey(chosen.fileName) == QLatin1String(".IDX"))
            ShowIndexDialog(chosen.fileName);
        else
            ReadaFile(chosen.fileName.left(ShortStringCapacity), false, true);
    }
    UpdateMenu();
}

void TKVLSHELLFORM::ShowIndexDialog(const QString& indexFile)
{
    TIndexDlg dialog(*this, this);
    dialog.IndexFile = indexFile;
    dialog.FormActivate();
    dialogs().runModal(dialog);
}

void TKVLSHELLFORM::New1Click()
{
    AddChild(new TEditForm(*this));
}

void TKVLSHELLFORM::RecordRecentFile(const QString& fileName)
{
    AddRecentFile(FileNameList, fileName);
    FixFileNameList();
}

void TKVLSHELLFORM::OpenFileItem(QAction* item)
{
    // The action carries its position in FileNameList; a position outside the list is ignored.
    const int index = item->data().toInt();
    if (index < 0 || index >= FileNameList.size())
        return;
    const QString path = FileNameList.at(index);
    if (RefuseNotRegular(path))
        return;
    // A file that has vanished is reported, its entry is dropped, and FixFileNameList runs again
    // for the shorter list.
    if (!isFile(path)) {
        ShowKindMessage(path + QStringLiteral(" no longer exists"), mkWarningOkCancel, true);
        FileNameList.removeAt(index);
        FixFileNameList();
        return;
    }
    const QString dir = DirectoryOf(path);
    if (!dir.isEmpty())
        changeDirectory(resolvePath(dir));
    ReadaFile(path);
    UpdateMenu();
}

bool TKVLSHELLFORM::ReadaFile(const QString& fileName, bool withSourceView, bool questionsAsked)
{
    return Opener->ReadaFile(fileName, withSourceView, questionsAsked);
}

void TKVLSHELLFORM::Input1Click()
{
    // Each Windows-menu item brings the current input file's window of that kind to the front, or
    // has the opener open it, then refreshes the menu.
    Opener->ShowInput();
    UpdateMenu();
}

void TKVLSHELLFORM::Listing1Click()
{
    Opener->ShowListing();
    UpdateMenu();
}

void TKVLSHELLFORM::Table1Click()
{
    Opener->ShowTable();
    UpdateMenu();
}

void TKVLSHELLFORM::Diagram1Click()
{
    Opener->ShowDiagram();
    UpdateMenu();
}

}  // namespace kvl
