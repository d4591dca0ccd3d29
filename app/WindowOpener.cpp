#include "app/WindowOpener.h"

#include "forms/Formik.h"
#include "shell/ChildHost.h"
#include "shell/Diagramf.h"
#include "shell/EditorU.h"
#include "shell/Viewer.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/plots/Plotf.h"
#include "shell/tables/Table.h"

#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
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

}  // namespace

bool RefuseNotRegular(const QString& fileName)
{
    if (!existsButNotRegular(resolvePath(fileName)))
        return false;
    ShowKindMessage(notRegularFileText(fileName), mkError, true);
    return true;
}

TWindowOpener::TWindowOpener(TChildHost& host, TTableSession& tables,
                             const TCompanionItems& items, QObject* parent)
    : QObject(parent), Host(host), Tables(tables), Items(items)
{
}

bool TWindowOpener::ReadaFile(const QString& name, bool withSourceView, bool questionsAsked)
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
    QList<QPointer<TChildForm>> sameFile;
    if ((editorFile || inputForm) && !AskSameFileWindows(fileName, asked, sameFile))
        return false;

    if (FormikMode && !inputForm)
        ShowKindMessage(fileName + QStringLiteral(" is not a FORMIK file."), mkError, true);

    WaitCursor wait;
    // Guarded: a window closed on the way may leave its address to a new one.
    QList<QPointer<TChildForm>> openBefore;
    for (TChildForm* child : Host.Children())
        openBefore.append(child);
    // The window that shows the file itself, where it is known.
    TChildForm* own = nullptr;
    bool opened = true;
    if (editorFile || inputForm) {
        own = editorFile ? OpenEditorFile(fileName, deck, sameFile)
                         : OpenFormFile(fileName, withSourceView, sameFile);
        if (!own)
            return false;
    } else {
        opened = OpenOwnKind(fileName, key);
    }
    // The window of the file itself is the active one, in front of its
    // companions (a form's picture, a deck's listing): it is the one the user
    // works in. Otherwise the newest window that the opening made.
    const QList<TChildForm*> openAfter = Host.Children();
    for (auto it = openAfter.crbegin(); !own && it != openAfter.crend(); ++it) {
        if (!openBefore.contains(QPointer<TChildForm>(*it)))
            own = *it;
    }
    if (own)
        Host.ActivateChild(own);
    // Only a file that opened joins the recent-file list.
    if (opened)
        emit Opened(fileName);
    return opened;
}

bool TWindowOpener::AskSameFileWindows(const QString& fileName, const QList<int>& asked,
                                       QList<QPointer<TChildForm>>& sameFile)
{
    // Windows that edit this very file are replaced too, so that no two
    // windows hold diverging edits of one file; their own edits are offered
    // first.
    for (TChildForm* child : Host.Children()) {
        if (IsEditingKind(child->Tag) && SameFile(child->FileName(), fileName))
            sameFile.append(child);
    }
    for (TChildForm* child : std::as_const(sameFile)) {
        if (!asked.contains(child->Tag) && child->IsModified() && !child->FormCloseQuery())
            return false;
    }
    return true;
}

TChildForm* TWindowOpener::OpenEditorFile(const QString& fileName, bool deck,
                                          const QList<QPointer<TChildForm>>& sameFile)
{
    // Read before anything is replaced: a file that fails to load leaves the
    // windows as they were. The text goes in once the window stands at its
    // size, so that a long deck is laid out once, for the lines the window
    // shows.
    auto* editor = new TEditForm(Host);
    if (!editor->ReadFile(fileName)) {
        delete editor;
        return nullptr;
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
    Host.AddChild(editor);
    editor->FillEditor();
    if (deck) {
        Items.Input->setText(QStringLiteral("Input ") + fileName);
        Items.Input->setEnabled(true);
        CurrentInputFile = fileName;
    }
    return editor;
}

TChildForm* TWindowOpener::OpenFormFile(const QString& fileName, bool withSourceView,
                                        const QList<QPointer<TChildForm>>& sameFile)
{
    TFORMIKForm* form = OpenInputForm(fileName, withSourceView);
    if (!form)
        return nullptr;
    for (const QPointer<TChildForm>& child : sameFile) {
        if (child != form)
            delete child.data();
    }
    DisposeKORVALWindows(FormWindow, form);
    GetDGMFile(fileName);
    GetPLTFile(fileName, false);
    GetLSTFile(fileName, false);
    GetOUTFile(fileName);
    GetTBLFile(fileName, false);
    Items.Input->setText(QStringLiteral("Input ") + fileName);
    Items.Input->setEnabled(true);
    CurrentInputFile = fileName;
    return form;
}

bool TWindowOpener::OpenOwnKind(const QString& fileName, const QString& key)
{
    if (key == QLatin1String(".TBL")) {
        GetTBLFile(fileName, true);
        return Count(TableWindow) > 0;
    }
    if (key == QLatin1String(".KVP")) {
        const int plots = Count(PlotWindow);
        OpenSavedPlot(fileName);
        return Count(PlotWindow) > plots;
    }
    if (key == QLatin1String(".PLT") || key == QLatin1String(".LST")) {
        if (key == QLatin1String(".PLT"))
            GetPLTFile(fileName, true);
        else
            GetLSTFile(fileName, true);
        return Count(ListingWindow) > 0;
    }
    GetDGMFile(fileName);
    return Count(DiagramWindow) > 0;
}

void TWindowOpener::OpenEditor(const QString& fileName)
{
    WaitCursor wait;
    auto* editor = new TEditForm(Host);
    // Shown at its size before the text goes in: a long deck is then laid
    // out once, for the lines the window shows.
    if (!editor->ReadFile(fileName)) {
        delete editor;
        return;
    }
    Host.AddChild(editor);
    editor->FillEditor();
}

TFORMIKForm* TWindowOpener::OpenInputForm(const QString& fileName, bool withSourceView)
{
    auto* form = new TFORMIKForm(Host);
    // The form is shown while it is read, so that its layout has the
    // window's fonts and sizes.
    Host.AddChild(form);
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

void TWindowOpener::OpenViewer(const QString& fileName, int kind, const QString& caption)
{
    // A big output takes seconds to read: the hourglass says so.
    WaitCursor wait;
    auto* viewer = new TViewForm(Host);
    viewer->SetKind(kind);
    if (!viewer->ReadFile(fileName)) {
        delete viewer;
        return;
    }
    if (!caption.isEmpty())
        viewer->setWindowTitle(caption);
    Host.AddChild(viewer);
    viewer->FillViewer();
}

void TWindowOpener::OpenSavedPlot(const QString& fileName)
{
    auto* plot = new TPlotForm(Host);
    if (!plot->Open(fileName)) {
        plot->CloseWithoutQuery();
        delete plot;
        return;
    }
    Host.AddChild(plot);
}

QStringList TWindowOpener::DisposeKORVALWindows(int kind, TChildForm* keep)
{
    QStringList closed;
    for (TChildForm* child : Host.Children()) {
        if (child->Tag != kind || child == keep)
            continue;
        closed.append(child->windowTitle());
        // Destroyed at once, without the close question.
        delete child;
        switch (kind) {
        case DeckWindow:
        case FormWindow:
            Items.Input->setText(QStringLiteral("Input"));
            Items.Input->setEnabled(false);
            CurrentInputFile.clear();
            break;
        case ListingWindow:
            Items.Listing->setText(QStringLiteral("Listing"));
            Items.Listing->setEnabled(false);
            break;
        case TableWindow:
            Items.Table->setText(QStringLiteral("Table"));
            Items.Table->setEnabled(false);
            break;
        case OutputWindow:
            Items.Output->setTitle(QStringLiteral("Output"));
            Items.Output->clear();
            Items.Output->menuAction()->setEnabled(false);
            break;
        case DiagramWindow:
            Items.Diagram->setText(QStringLiteral("Diagram"));
            Items.Diagram->setEnabled(false);
            break;
        default:
            break;
        }
    }
    return closed;
}

void TWindowOpener::GetLSTFile(const QString& fileName, bool open)
{
    DisposeKORVALWindows(ListingWindow);
    const QString listing = CompanionFile(fileName, QStringLiteral(".LST"));
    // Asked to show it, the shell says why a listing that is there is not.
    if (open && !listing.isEmpty())
        RefuseNotRegular(listing);
    if (!listing.isEmpty() && isFile(listing) && KindKey(fileName) != QLatin1String(".KVX")) {
        if (open)
            OpenViewer(listing, ListingWindow);
        Items.Listing->setText(QStringLiteral("Listing ") + listing);
        Items.Listing->setEnabled(true);
    } else {
        Items.Listing->setText(QStringLiteral("Listing"));
        Items.Listing->setEnabled(false);
    }
}

void TWindowOpener::GetOUTFile(const QString& fileName)
{
    const QStringList reopen = DisposeKORVALWindows(OutputWindow);
    Items.Output->clear();
    Items.Output->menuAction()->setEnabled(true);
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
            QAction* item = Items.Output->addAction(bare);
            item->setData(entry.filePath());
            connect(item, &QAction::triggered, this, [this, item] { OpenOutFile(item); });
            if (reopen.contains(bare))
                OpenViewer(entry.filePath(), OutputWindow, bare);
        }
    }
    if (!found) {
        Items.Output->setTitle(QStringLiteral("Output"));
        Items.Output->menuAction()->setEnabled(false);
    }
}

void TWindowOpener::GetPLTFile(const QString& fileName, bool open)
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

void TWindowOpener::GetDGMFile(const QString& fileName)
{
    WaitCursor wait;
    DisposeKORVALWindows(DiagramWindow);
    const QString bitmap = CompanionFile(fileName, QStringLiteral(".BMP"));
    const QString metafile = CompanionFile(fileName, QStringLiteral(".WMF"));
    // The bitmap, else the metafile. One that is there but is no regular
    // file is named, and shown no more than a missing one.
    const QString pictureFile = pathExists(bitmap) ? bitmap : metafile;
    if (!pictureFile.isEmpty() && !RefuseNotRegular(pictureFile) && isFile(pictureFile)) {
        auto* diagram = new TDiagramForm(Host);
        if (!diagram->LoadPicture(pictureFile)) {
            delete diagram;
            Items.Diagram->setText(QStringLiteral("Diagram"));
            Items.Diagram->setEnabled(false);
            return;
        }
        diagram->setWindowTitle(pictureFile);
        Host.AddChild(diagram);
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
        PlaceNewChild(diagram->mdiArea(), diagram);
        Items.Diagram->setText(QStringLiteral("Diagram ") + pictureFile);
        Items.Diagram->setEnabled(true);
    } else {
        Items.Diagram->setText(QStringLiteral("Diagram"));
        Items.Diagram->setEnabled(false);
    }
}

void TWindowOpener::GetTBLFile(const QString& fileName, bool open)
{
    DisposeKORVALWindows(TableWindow);
    const QString table = CompanionFile(fileName, QStringLiteral(".TBL"));
    if (table.isEmpty() || !isFile(table)) {
        Items.Table->setText(QStringLiteral("Table"));
        Items.Table->setEnabled(false);
        return;
    }
    if (open) {
        TTableForm* form = Tables.Make(Host, 5, 3);
        if (form->ReadTable(table)) {
            Tables.Table = form;
            Host.AddChild(form);
        } else {
            delete form;
        }
    }
    Items.Table->setText(QStringLiteral("Table ") + table);
    Items.Table->setEnabled(true);
}

bool TWindowOpener::AskCloseQuestions(const QList<int>& kinds)
{
    for (TChildForm* child : Host.Children()) {
        if (kinds.contains(child->Tag) && child->IsModified() && !child->FormCloseQuery())
            return false;
    }
    return true;
}

void TWindowOpener::OpenOutFile(QAction* item)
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
    for (TChildForm* child : Host.Children()) {
        if (child->Tag == OutputWindow && SameFile(child->FileName(), path)) {
            Host.ActivateChild(child);
            return;
        }
    }
    OpenViewer(path, OutputWindow, name);
}

bool TWindowOpener::CloseBeforeOpen()
{
    // Every deck window is asked first, as if it were closing; the windows
    // stay open, and one refusal ends the command.
    if (!AskCloseQuestions({DeckWindow, FormWindow, FormSourceWindow, TableWindow}))
        return false;
    for (TChildForm* child : Host.Children()) {
        if (child->Tag == OutputWindow)
            delete child;
    }
    return true;
}

void TWindowOpener::EditInputForm(const QString& name)
{
    // Every input form closes first, with its close question.
    for (TChildForm* child : Host.Children()) {
        if ((child->Tag == FormWindow || child->Tag == FormSourceWindow) && !child->close())
            return;
    }
    // Only a plain input form is edited as source: .KVD, or a first line
    // "*FORMIK".
    if (KindKey(name) != QLatin1String(".KVD")
        && UpperCaseStr(FirstLine(name)) != QLatin1String("*FORMIK"))
        return;
    DisposeKORVALWindows(FormWindow);
    DisposeKORVALWindows(FormSourceWindow);
    DisposeKORVALWindows(DeckWindow);
    CurrentInputFile = name;
    ReadaFile(name, true, true);
}

bool TWindowOpener::ActivateFirst(int kind)
{
    for (TChildForm* child : Host.Children()) {
        if (child->Tag == kind) {
            Host.ActivateChild(child);
            return true;
        }
    }
    return false;
}

int TWindowOpener::Count(int kind) const
{
    const QList<TChildForm*> list = Host.Children();
    return int(std::count_if(list.cbegin(), list.cend(),
                             [kind](TChildForm* child) { return child->Tag == kind; }));
}

void TWindowOpener::ShowInput()
{
    for (TChildForm* child : Host.Children()) {
        if ((child->Tag == DeckWindow || child->Tag == FormWindow)
            && child->FileName() == CurrentInputFile) {
            Host.ActivateChild(child);
            child->showNormal();
            return;
        }
    }
    if (CurrentInputFile.isEmpty() || RefuseNotRegular(CurrentInputFile))
        return;
    WaitCursor wait;
    if (KindKey(CurrentInputFile) == QLatin1String(".KVD"))
        OpenInputForm(CurrentInputFile);
    else
        OpenEditor(CurrentInputFile);
}

void TWindowOpener::ShowListing()
{
    if (!ActivateFirst(ListingWindow) && !CurrentInputFile.isEmpty())
        GetLSTFile(CurrentInputFile, true);
}

void TWindowOpener::ShowTable()
{
    // The table is read from its file: the hourglass shows while it reads.
    WaitCursor wait;
    for (TChildForm* child : Host.Children()) {
        if (child->Tag == TableWindow) {
            child->mdiArea()->setActiveSubWindow(child);
            return;
        }
    }
    if (!CurrentInputFile.isEmpty())
        GetTBLFile(CurrentInputFile, true);
}

void TWindowOpener::ShowDiagram()
{
    if (!ActivateFirst(DiagramWindow) && !CurrentInputFile.isEmpty())
        GetDGMFile(CurrentInputFile);
}

}  // namespace kvl
