#pragma once

// Opening files in the windows of their kinds. ReadaFile routes a file to its
// window by its extension (an input form also by its first line), closes the
// windows the new file replaces, and looks up the companion files that a run
// leaves beside a deck (listing, outputs, plot data, table, diagram picture):
// the Windows menu offers them, or they open at once. The routines that close
// every window of a kind and bring a companion back live here too. The main
// window makes one opener and calls it from its commands; a run calls the
// companion routines when it ends.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace kvl {

class TChildForm;
class TChildHost;
class TFORMIKForm;
struct TTableSession;

// True, after saying so, when the name is there but is no regular file: a
// FIFO, a device, a socket or a directory is never read (opening a FIFO
// waits for a writer for ever).
bool RefuseNotRegular(const QString& fileName);

// The Windows menu's items that name the current input file and its
// companions.
struct TCompanionItems {
    QAction* Input = nullptr;
    QMenu* Output = nullptr;
    QAction* Listing = nullptr;
    QAction* Table = nullptr;
    QAction* Diagram = nullptr;
};

class TWindowOpener : public QObject {
    Q_OBJECT
public:
    // Adds its windows to host and names the companions in items.
    TWindowOpener(TChildHost& host, TTableSession& tables, const TCompanionItems& items,
                  QObject* parent = nullptr);

    // Opens a file in the window of its kind. questionsAsked tells that the
    // caller (the Open command) has already asked the close questions of the
    // windows this file replaces; other callers let it ask them. False when
    // a close question was refused or nothing was opened.
    bool ReadaFile(const QString& name, bool withSourceView, bool questionsAsked);
    // Closes every window of a kind without its close question, but keep;
    // gives the captions of the windows it closed.
    QStringList DisposeKORVALWindows(int kind, TChildForm* keep = nullptr);
    // The companions of fileName, each after closing the windows of its
    // kind: offered in the Windows menu, and shown when open is true (the
    // outputs that were open, and a diagram picture, are always shown).
    void GetLSTFile(const QString& fileName, bool open);
    void GetOUTFile(const QString& fileName);
    void GetPLTFile(const QString& fileName, bool open);
    void GetTBLFile(const QString& fileName, bool open);
    void GetDGMFile(const QString& fileName);

    // File > Open before its dialog: the close questions of the deck, form
    // and table windows (false when one was refused), then every output
    // window closes.
    bool CloseBeforeOpen();
    // FORMIK > Edit FORMIK file once the file is chosen: every input form
    // closes with its close question, and a plain input form opens with its
    // Source view.
    void EditInputForm(const QString& name);

    // The Windows menu's items: the window of the current input file or of
    // a companion comes to the front, or opens again.
    void ShowInput();
    void ShowListing();
    void ShowTable();
    void ShowDiagram();
    // An item of the Output submenu.
    void OpenOutFile(QAction* item);

    // The deck or input form opened last; the plot data of the last run or
    // opening.
    QString CurrentInputFile;
    QString PlotDataFile;

signals:
    // A file opened in a window: it joins the recent-file list.
    void Opened(const QString& fileName);

private:
    // Asks the close questions of the modified windows of these kinds; false
    // when one was refused.
    bool AskCloseQuestions(const QList<int>& kinds);
    // Finds the editing windows of fileName (they are replaced by its new
    // window) and asks the close questions of those not asked already;
    // false when one was refused.
    bool AskSameFileWindows(const QString& fileName, const QList<int>& asked,
                            QList<QPointer<TChildForm>>& sameFile);
    // ReadaFile by kind: a deck or another text file in an editor, an input
    // form, each replacing the windows in sameFile (nullptr when the file
    // could not be read); the files that open in a window of their own kind
    // (false when none opened).
    TChildForm* OpenEditorFile(const QString& fileName, bool deck,
                               const QList<QPointer<TChildForm>>& sameFile);
    TChildForm* OpenFormFile(const QString& fileName, bool withSourceView,
                             const QList<QPointer<TChildForm>>& sameFile);
    bool OpenOwnKind(const QString& fileName, const QString& key);
    void OpenEditor(const QString& fileName);
    // The new input-form window, or nullptr when the file could not be read
    // (without source view the window is then gone).
    TFORMIKForm* OpenInputForm(const QString& fileName, bool withSourceView = false);
    void OpenViewer(const QString& fileName, int kind, const QString& caption = QString());
    void OpenSavedPlot(const QString& fileName);
    // The first window of a kind comes to the front; false when there is
    // none.
    bool ActivateFirst(int kind);
    // The number of windows of a kind.
    int Count(int kind) const;

    TChildHost& Host;
    TTableSession& Tables;
    TCompanionItems Items;
};

}  // namespace kvl
