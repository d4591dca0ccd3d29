// Opening files: the routing by kind, the windows a new file replaces, the
// companion files of a deck, the recent-file list and the Windows menu.

#include "forms/Formik.h"
#include "forms/IndexDlg.h"
#include "shell/Diagramf.h"
#include "shell/EditorU.h"
#include "app/KVLSHL.h"
#include "shell/Viewer.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace kvl {

namespace {

// The hourglass for the length of a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The first line of a file, at most 255 characters; empty when it cannot be
// read.
QString FirstLine(const QString& fileName)
{
    QFile file;
    if (!openForReading(file, fileName))
        return {};
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return fromLatin1Bytes(line.left(ShortStringCapacity));
}

bool IsInputFormFile(const QString& fileName, const QString& key)
{
    return key == QLatin1String(".KVD") || key == QLatin1String(".KVX")
           || UpperCaseStr(FirstLine(fileName)) == QLatin1String("*FORMIK");
}

// Keys of the files that open in a window of their own kind; every other
// file opens in a text editor.
bool IsWindowKey(const QString& key)
{
    for (const char* own : {".TBL", ".KVP", ".BMP", ".DGM", ".WMF", ".PLT", ".LST"}) {
        if (key == QLatin1String(own))
            return true;
    }
    return false;
}

// Windows whose text the user edits and saves to their file.
bool IsEditingKind(int kind)
{
    return kind == DeckWindow || kind == TextWindow || kind == FormWindow
           || kind == FormSourceWindow;
}

// Whether two names, each as the resolver finds it, are one file.
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(resolvePath(a));
    const QFileInfo second(resolvePath(b));
    const QString x = first.canonicalFilePath();
    return !x.isEmpty() ? x == second.canonicalFilePath()
                        : first.absoluteFilePath() == second.absoluteFilePath();
}

// Whether the file can be read; an error box naming it when not (an input
// form in the words its reader uses for a file it cannot open).
bool CanReadFile(const QString& fileName, bool inputForm)
{
    QFile file;
    QString error;
    if (openForReading(file, fileName, &error))
        return true;
    ShowKindMessage(inputForm ? QStringLiteral("Cannot open file ") + fileName + QLatin1Char('.')
                              : QStringLiteral("Cannot open file \"") + fileName
                                    + QStringLiteral("\". ") + error,
                    mkError, false);
    return false;
}

// True, after saying so, when the name is there but is no regular file: a
// FIFO, a device, a socket or a directory is never read (opening a FIFO
// waits for a writer for ever).
bool RefuseNotRegular(const QString& fileName)
{
    if (!existsButNotRegular(resolvePath(fileName)))
        return false;
    ShowKindMessage(notRegularFileText(fileName), mkError, true);
    return true;
}

}  // namespace

bool TKVLSHELLFORM::OpenCommandLineFile(const QString& argument, const QString& startDir)
{
    const QString name = commandLineFile(argument, startDir, ProgramDir);
    if (name.isEmpty() || !pathExists(name))
        return false;
    if (RefuseNotRegular(name))
        return true;
    // As a recent-file entry opens: from the file's own directory, where a
    // form finds its pictures and lists.
    const QString dir = DirectoryOf(name);
    if (!dir.isEmpty())
        QDir::setCurrent(resolvePath(dir));
    ReadaFile(name);
    return true;
}

void TKVLSHELLFORM::BindFileCommands()
{
    const auto bind = [this](QAction* item, void (TKVLSHELLFORM::*handler)()) {
        connect(item, &QAction::triggered, this, handler);
    };
    bind(Open1, &TKVLSHELLFORM::Open1Click);
    bind(New1, &TKVLSHELLFORM::New1Click);
    bind(Save1, &TKVLSHELLFORM::Save1Click);
    bind(Saveas1, &TKVLSHELLFORM::Saveas1Click);
    bind(Undo1, &TKVLSHELLFORM::Undo1Click);
    bind(Cut1, &TKVLSHELLFORM::Cut1Click);
    bind(Copy1, &TKVLSHELLFORM::Copy1Click);
    bind(Paste1, &TKVLSHELLFORM::Paste1Click);
    bind(Find1, &TKVLSHELLFORM::Find1Click);
    bind(Replace1, &TKVLSHELLFORM::Replace1Click);
    bind(SearchAgain1, &TKVLSHELLFORM::SearchAgain1Click);
    bind(Tile1, &TKVLSHELLFORM::Tile1Click);
    bind(Cascade1, &TKVLSHELLFORM::Cascade1Click);
    bind(Input1, &TKVLSHELLFORM::Input1Click);
    bind(Listing1, &TKVLSHELLFORM::Listing1Click);
    bind(Diagram1, &TKVLSHELLFORM::Diagram1Click);
    bind(EditFORMIKfile1, &TKVLSHELLFORM::EditFORMIKfile1Click);
    // The table is read from its file: the hourglass shows while it reads.
    connect(Table1, &QAction::triggered, this, [this] {
        WaitCursor wait;
        Table1Click();
    });
    bind(NewTable1, &TKVLSHELLFORM::NewTable1Click);
    bind(AlterTable1, &TKVLSHELLFORM::AlterTable1Click);
    bind(InsertDeleteRuns1, &TKVLSHELLFORM::InsertDeleteRuns1Click);
    bind(InsertDeleteVars1, &TKVLSHELLFORM::InsertDeleteVars1Click);
    bind(RunTable1, &TKVLSHELLFORM::RunTable1Click);
    bind(NewPlot1, &TKVLSHELLFORM::NewPlot1Click);
    bind(OverlayPlot1, &TKVLSHELLFORM::OverlayPlot1Click);
    bind(ModifyPlot1, &TKVLSHELLFORM::ModifyPlot1Click);
    for (QAction* item : {Open1, New1, Tile1, Cascade1, EditFORMIKfile1})
        item->setEnabled(true);
}

bool TKVLSHELLFORM::AskCloseQuestions(const QList<int>& kinds)
{
    for (TChildForm* child : children()) {
        if (kinds.contains(child->Tag) && child->IsModified() && !child->FormCloseQuery())
            return false;
    }
    return true;
}

bool TKVLSHELLFORM::ReadaFile(const QString& name, bool withSourceView,
                              bool questionsAsked)
{
    // The file is kept, shown and passed on under its real name, whatever
    // letters a command line, a recent-file list or an index file gave.
    const QString fileName = resolvePath(name);
    if (RefuseNotRegular(fileName))
        return false;
    QString key = KindKey(fileName);
    const bool inputForm = IsInputFormFile(fileName, key);
    if (inputForm)
        key = QStringLiteral(".KVD");

    const bool deck = key == QLatin1String(".DCK") || key == QLatin1String(".DEK");
    const bool editorFile = !inputForm && (deck || !IsWindowKey(key));

    // A file that cannot be read opens nothing and leaves every window, the
    // Windows menu and the recent-file list as they were.
    if (!CanReadFile(fileName, inputForm))
        return false;

    // Opening a deck or an input form replaces the windows of its kind and
    // the table; what they hold unsaved is offered for saving first (the
    // Open command has asked already).
    QList<int> asked;
    if (questionsAsked)
        asked = {DeckWindow, FormWindow, FormSourceWindow, TableWindow};
    else if (deck)
        asked = {DeckWindow, TableWindow};
    else if (inputForm)
        asked = {FormWindow, TableWindow};
    if (!questionsAsked && !asked.isEmpty() && !AskCloseQuestions(asked))
        return false;
    // Windows that edit this very file are replaced too, so that no two
    // windows hold diverging edits of one file; their own edits are offered
    // first.
    QList<QPointer<TChildForm>> sameFile;
    if (editorFile || inputForm) {
        for (TChildForm* child : children()) {
            if (IsEditingKind(child->Tag) && SameFile(child->FileName(), fileName))
                sameFile.append(child);
        }
    }
    for (TChildForm* child : std::as_const(sameFile)) {
        if (!asked.contains(child->Tag) && child->IsModified() && !child->FormCloseQuery())
            return false;
    }

    if (FormikMode && !inputForm)
        ShowKindMessage(fileName + QStringLiteral(" is not a FORMIK file."), mkError, true);

    WaitCursor wait;
    // Guarded: a window closed on the way may leave its address to a new one.
    QList<QPointer<TChildForm>> openBefore;
    for (TChildForm* child : children())
        openBefore.append(child);
    // The window that shows the file itself, where it is known.
    TChildForm* own = nullptr;
    bool opened = true;
    if (editorFile) {
        // Read before anything is replaced: a file that fails to load
        // leaves the windows as they were. The text goes in once the window
        // stands at its size, so that a long deck is laid out once, for the
        // lines the window shows.
        auto* editor = new TEditForm(this);
        if (!editor->ReadFile(fileName)) {
            delete editor;
            return false;
        }
        qDeleteAll(sameFile);
        if (deck) {
            DisposeKORVALWindows(DeckWindow);
            GetDGMFile(fileName);
            GetLSTFile(fileName, false);
            GetOUTFile(fileName);
            GetTBLFile(fileName, false);
            GetPLTFile(fileName, false);
        }
        addChild(editor);
        editor->FillEditor();
        own = editor;
        if (deck) {
            Input1->setText(QStringLiteral("Input ") + fileName);
            Input1->setEnabled(true);
            CurrentInputFile = fileName;
        }
    } else if (inputForm) {
        TFORMIKForm* form = OpenInputForm(fileName, withSourceView);
        if (!form)
            return false;
        for (const QPointer<TChildForm>& child : std::as_const(sameFile)) {
            if (child != form)
                delete child.data();
        }
        DisposeKORVALWindows(FormWindow, form);
        GetDGMFile(fileName);
        GetPLTFile(fileName, false);
        GetLSTFile(fileName, false);
        GetOUTFile(fileName);
        GetTBLFile(fileName, false);
        own = form;
        Input1->setText(QStringLiteral("Input ") + fileName);
        Input1->setEnabled(true);
        CurrentInputFile = fileName;
    } else {
        const auto count = [this](int kind) {
            const QList<TChildForm*> list = children();
            return std::count_if(list.cbegin(), list.cend(),
                                 [kind](TChildForm* child) { return child->Tag == kind; });
        };
        if (key == QLatin1String(".TBL")) {
            GetTBLFile(fileName, true);
            opened = count(TableWindow) > 0;
        } else if (key == QLatin1String(".KVP")) {
            const auto plots = count(PlotWindow);
            OpenSavedPlot(fileName);
            opened = count(PlotWindow) > plots;
        } else if (key == QLatin1String(".PLT") || key == QLatin1String(".LST")) {
            if (key == QLatin1String(".PLT"))
                GetPLTFile(fileName, true);
            else
                GetLSTFile(fileName, true);
            opened = count(ListingWindow) > 0;
        } else {
            GetDGMFile(fileName);
            opened = count(DiagramWindow) > 0;
        }
    }
    // The window of the file itself is the active one, in front of its
    // companions (a form's picture, a deck's listing): it is the one the user
    // works in. Otherwise the newest window that the opening made.
    const QList<TChildForm*> openAfter = children();
    for (auto it = openAfter.crbegin(); !own && it != openAfter.crend(); ++it) {
        if (!openBefore.contains(QPointer<TChildForm>(*it)))
            own = *it;
    }
    if (own) {
        ActivateChild(own);
        UpdateMenu();
    }
    // Only a file that opened joins the recent-file list.
    if (opened)
        AddRecentFile(FileNameList, fileName);
    FixFileNameList();
    return opened;
}

void TKVLSHELLFORM::OpenEditor(const QString& fileName)
{
    WaitCursor wait;
    auto* editor = new TEditForm(this);
    // Shown at its size before the text goes in: a long deck is then laid
    // out once, for the lines the window shows.
    if (!editor->ReadFile(fileName)) {
        delete editor;
        return;
    }
    addChild(editor);
    editor->FillEditor();
}

TFORMIKForm* TKVLSHELLFORM::OpenInputForm(const QString& fileName, bool withSourceView)
{
    auto* form = new TFORMIKForm(this);
    // The form is shown while it is read, so that its layout has the
    // window's fonts and sizes.
    addChild(form);
    const bool read = form->ReadDeck(fileName);
    if (withSourceView) {
        // Opened for editing: the Source view shows the text even of a form
        // that could not be read, so that it can be mended.
        form->SetFileName(fileName);
        form->ShowSourceTabs(true);
    } else if (!read) {
        delete form;
        return nullptr;
    }
    return form;
}

void TKVLSHELLFORM::EditFORMIKfile1Click()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("FORMIK Files|*.KVD|All files|*.*");
    request.fileName = QStringLiteral("*.KVD");
    request.defaultExt = QStringLiteral("KVD");
    request.initialDir = QDir::currentPath();
    const FileDialogResult chosen = dialogs().openFile(request);
    if (!chosen) {
        UpdateMenu();
        return;
    }
    // Every input form closes first, with its close question.
    for (TChildForm* child : children()) {
        if ((child->Tag == FormWindow || child->Tag == FormSourceWindow) && !child->close())
            return;
    }
    // Only a plain input form is edited as source: .KVD, or a first line
    // "*FORMIK".
    const QString name = chosen.fileName;
    if (KindKey(name) != QLatin1String(".KVD")
        && UpperCaseStr(FirstLine(name)) != QLatin1String("*FORMIK")) {
        UpdateMenu();
        return;
    }
    DisposeKORVALWindows(FormWindow);
    DisposeKORVALWindows(FormSourceWindow);
    DisposeKORVALWindows(DeckWindow);
    CurrentInputFile = name;
    ReadaFile(name, true, true);
    UpdateMenu();
}

void TKVLSHELLFORM::OpenViewer(const QString& fileName, int kind, const QString& caption)
{
    // A big output takes seconds to read: the hourglass says so.
    WaitCursor wait;
    auto* viewer = new TViewForm(this);
    viewer->SetKind(kind);
    if (!viewer->ReadFile(fileName)) {
        delete viewer;
        return;
    }
    if (!caption.isEmpty())
        viewer->setWindowTitle(caption);
    addChild(viewer);
    viewer->FillViewer();
}

void TKVLSHELLFORM::Open1Click()
{
    // Every deck window is asked first, as if it were closing; the windows
    // stay open, and one refusal ends the command.
    if (!AskCloseQuestions({DeckWindow, FormWindow, FormSourceWindow, TableWindow}))
        return;
    for (TChildForm* child : children()) {
        if (child->Tag == OutputWindow)
            delete child;
    }

    FileDialogRequest request;
    request.filter = QLatin1String(OpenDialogFilter);
    request.mustExist = true;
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
        if (IndexFilesFound && FirstOpen) {
            ShowIndexDialog(LastIndexFile);
            FirstOpen = false;
            UpdateMenu();
            return;
        }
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
    request.initialDir = QDir::currentPath();

    const FileDialogResult chosen = dialogs().openFile(request);
    if (chosen) {
        OpenDialogFileName = chosen.fileName;
        OpenDialogFilterIndex = chosen.filterIndex;
        const QString dir = DirectoryOf(chosen.fileName);
        if (!dir.isEmpty())
            QDir::setCurrent(resolvePath(dir));
        if (KindKey(chosen.fileName) == QLatin1String(".IDX"))
            ShowIndexDialog(chosen.fileName);
        else
            ReadaFile(chosen.fileName.left(ShortStringCapacity), false, true);
    }
    UpdateMenu();
}

void TKVLSHELLFORM::ShowIndexDialog(const QString& indexFile)
{
    TIndexDlg dialog(this, this);
    dialog.IndexFile = indexFile;
    dialog.FormActivate();
    dialogs().runModal(dialog);
}

void TKVLSHELLFORM::New1Click()
{
    addChild(new TEditForm(this));
}

void TKVLSHELLFORM::DisposeKORVALWindows(int kind, TChildForm* keep)
{
    ClosedCaptions.clear();
    for (TChildForm* child : children()) {
        if (child->Tag != kind || child == keep)
            continue;
        ClosedCaptions.append(child->windowTitle());
        // Destroyed at once, without the close question.
        delete child;
        switch (kind) {
        case DeckWindow:
        case FormWindow:
            Input1->setText(QStringLiteral("Input"));
            Input1->setEnabled(false);
            CurrentInputFile.clear();
            break;
        case ListingWindow:
            Listing1->setText(QStringLiteral("Listing"));
            Listing1->setEnabled(false);
            break;
        case TableWindow:
            Table1->setText(QStringLiteral("Table"));
            Table1->setEnabled(false);
            break;
        case OutputWindow:
            Output1->setTitle(QStringLiteral("Output"));
            Output1->clear();
            Output1->menuAction()->setEnabled(false);
            break;
        case DiagramWindow:
            Diagram1->setText(QStringLiteral("Diagram"));
            Diagram1->setEnabled(false);
            break;
        default:
            break;
        }
    }
}

void TKVLSHELLFORM::GetLSTFile(const QString& fileName, bool open)
{
    DisposeKORVALWindows(ListingWindow);
    const QString listing = CompanionFile(fileName, QStringLiteral(".LST"));
    // Asked to show it, the shell says why a listing that is there is not.
    if (open && !listing.isEmpty())
        RefuseNotRegular(listing);
    if (!listing.isEmpty() && isFile(listing) && KindKey(fileName) != QLatin1String(".KVX")) {
        if (open)
            OpenViewer(listing, ListingWindow);
        Listing1->setText(QStringLiteral("Listing ") + listing);
        Listing1->setEnabled(true);
    } else {
        Listing1->setText(QStringLiteral("Listing"));
        Listing1->setEnabled(false);
    }
}

void TKVLSHELLFORM::GetOUTFile(const QString& fileName)
{
    DisposeKORVALWindows(OutputWindow);
    const QStringList reopen = ClosedCaptions;
    Output1->clear();
    Output1->menuAction()->setEnabled(true);
    const QString base = CompanionBase(fileName);
    bool found = false;
    if (!base.isEmpty()) {
        const QString dir = DirectoryOf(base);
        const QString prefix = BareName(base) + QStringLiteral(".O");
        const QString resolvedDir = resolvePath(dir.isEmpty() ? QStringLiteral(".") : dir);
        const QFileInfoList entries =
            QDir(resolvedDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (!entry.fileName().startsWith(prefix, Qt::CaseInsensitive))
                continue;
            found = true;
            const QString bare = entry.fileName();
            // The item names the bare file; it keeps the full path so that
            // the file opens wherever the working directory has gone since.
            QAction* item = Output1->addAction(bare);
            item->setData(entry.filePath());
            connect(item, &QAction::triggered, this, [this, item] { OpenOutFile(item); });
            if (reopen.contains(bare))
                OpenViewer(entry.filePath(), OutputWindow, bare);
        }
    }
    if (!found) {
        Output1->setTitle(QStringLiteral("Output"));
        Output1->menuAction()->setEnabled(false);
    }
}

void TKVLSHELLFORM::GetPLTFile(const QString& fileName, bool open)
{
    DisposeKORVALWindows(PlotWindow);
    const QString plotData = CompanionFile(fileName, QStringLiteral(".PLT"));
    if (open && !plotData.isEmpty())
        RefuseNotRegular(plotData);
    if (!plotData.isEmpty() && isFile(plotData)) {
        PlotDataFile = plotData;
        if (open)
            OpenViewer(plotData, ListingWindow);
    } else {
        PlotDataFile.clear();
    }
}

void TKVLSHELLFORM::GetDGMFile(const QString& fileName)
{
    WaitCursor wait;
    DisposeKORVALWindows(DiagramWindow);
    const QString bitmap = CompanionFile(fileName, QStringLiteral(".BMP"));
    const QString metafile = CompanionFile(fileName, QStringLiteral(".WMF"));
    // The bitmap, else the metafile. One that is there but is no regular
    // file is named, and shown no more than a missing one.
    const QString pictureFile = pathExists(bitmap) ? bitmap : metafile;
    if (!pictureFile.isEmpty() && !RefuseNotRegular(pictureFile) && isFile(pictureFile)) {
        auto* diagram = new TDiagramForm(this);
        if (!diagram->LoadPicture(pictureFile)) {
            delete diagram;
            Diagram1->setText(QStringLiteral("Diagram"));
            Diagram1->setEnabled(false);
            return;
        }
        diagram->setWindowTitle(pictureFile);
        addChild(diagram);
        // The window takes the picture's size where that fits on the screen.
        const QSize picture = diagram->Picture.size();
        const QPoint origin = diagram->widget()->mapToGlobal(QPoint(0, 0));
        const QSize screen = diagram->screen() ? diagram->screen()->size() : QSize(1024, 768);
        QSize client = diagram->widget()->size();
        if (origin.x() + picture.width() < screen.width())
            client.setWidth(picture.width() + 2);
        if (origin.y() + picture.height() < screen.height())
            client.setHeight(picture.height() + 2);
        diagram->resize(diagram->size() - diagram->widget()->size() + client);
        // Placed again at its new size, so that it stays within the area.
        PlaceNewChild(MdiArea, diagram);
        Diagram1->setText(QStringLiteral("Diagram ") + pictureFile);
        Diagram1->setEnabled(true);
    } else {
        Diagram1->setText(QStringLiteral("Diagram"));
        Diagram1->setEnabled(false);
    }
}

void TKVLSHELLFORM::Diagram1Click()
{
    for (TChildForm* child : children()) {
        if (child->Tag == DiagramWindow) {
            ActivateChild(child);
            UpdateMenu();
            return;
        }
    }
    if (!CurrentInputFile.isEmpty())
        GetDGMFile(CurrentInputFile);
    UpdateMenu();
}

void TKVLSHELLFORM::OpenFileItem(QAction* item)
{
    const int index = item->data().toInt();
    if (index < 0 || index >= FileNameList.size())
        return;
    const QString path = FileNameList.at(index);
    if (RefuseNotRegular(path))
        return;
    if (!isFile(path)) {
        ShowKindMessage(path + QStringLiteral(" no longer exists"), mkWarningOkCancel, true);
        FileNameList.removeAt(index);
        FixFileNameList();
        return;
    }
    const QString dir = DirectoryOf(path);
    if (!dir.isEmpty())
        QDir::setCurrent(resolvePath(dir));
    ReadaFile(path);
    UpdateMenu();
}

void TKVLSHELLFORM::OpenOutFile(QAction* item)
{
    QString name = item->text();
    if (name.startsWith(QLatin1Char('&')))
        name.remove(0, 1);
    const QString path = item->data().toString().isEmpty() ? name : item->data().toString();
    if (RefuseNotRegular(path))
        return;
    if (!isFile(path)) {
        ShowKindMessage(name + QStringLiteral(" no longer exists"), mkWarningOkCancel, true);
        return;
    }
    // One window per output file: one already open comes to the front.
    for (TChildForm* child : children()) {
        if (child->Tag == OutputWindow && SameFile(child->FileName(), path)) {
            ActivateChild(child);
            UpdateMenu();
            return;
        }
    }
    OpenViewer(path, OutputWindow, name);
    UpdateMenu();
}

void TKVLSHELLFORM::Input1Click()
{
    for (TChildForm* child : children()) {
        if ((child->Tag == DeckWindow || child->Tag == FormWindow)
            && child->FileName() == CurrentInputFile) {
            ActivateChild(child);
            child->showNormal();
            UpdateMenu();
            return;
        }
    }
    if (CurrentInputFile.isEmpty() || RefuseNotRegular(CurrentInputFile))
        return;
    WaitCursor wait;
    if (KindKey(CurrentInputFile) == QLatin1String(".KVD")) {
        OpenInputForm(CurrentInputFile);
    } else {
        OpenEditor(CurrentInputFile);
    }
    UpdateMenu();
}

void TKVLSHELLFORM::Listing1Click()
{
    for (TChildForm* child : children()) {
        if (child->Tag == ListingWindow) {
            ActivateChild(child);
            UpdateMenu();
            return;
        }
    }
    if (!CurrentInputFile.isEmpty())
        GetLSTFile(CurrentInputFile, true);
    UpdateMenu();
}

}  // namespace kvl
