// Parametric tables in the main window: opening, the Parametrics menu and
// Run Table.

#include "shell/Compilin.h"
#include "app/KVLSHL.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/tables/logic/DeckConst.h"
#include "shell/tables/NewTable.h"
#include "shell/tables/Table.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPointer>

namespace kvl {

namespace {

// The table dialogs do their work from their OK button, or here after a
// scripted OK; either way once.
template <typename Dialog>
void RunTableDialog(Dialog& dialog)
{
    dialog.FormActivate();
    if (dialogs().runModal(dialog) == Ok)
        dialog.OKBtnClick();
}

QString RunnerPath(const QString& engineDir)
{
    if (engineDir.isEmpty() || engineDir.endsWith(QLatin1Char('/'))
        || engineDir.endsWith(QLatin1Char('\\')))
        return engineDir + QStringLiteral("KORVAL.exe");
    return engineDir + QStringLiteral("/KORVAL.exe");
}

}  // namespace

void TKVLSHELLFORM::NewTable1Click()
{
    TChildForm* child = activeChild();
    if (!child || !child->HoldsDeck())
        return;
    const QString file = child->FileName();
    if (ReadDeckConstants(file)) {
        TNewTableDlg dialog(this, this);
        dialog.DeckFile = file;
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
    TAlterValuesDlg dialog(this);
    RunTableDialog(dialog);
    UpdateMenu();
}

void TKVLSHELLFORM::InsertDeleteRuns1Click()
{
    TInsertRunsDlg dialog(this);
    RunTableDialog(dialog);
    UpdateMenu();
}

void TKVLSHELLFORM::InsertDeleteVars1Click()
{
    TNewTableDlg dialog(this, this);
    dialog.EditVars = true;
    RunTableDialog(dialog);
    UpdateMenu();
}

void TKVLSHELLFORM::RunTable1Click()
{
    if (!TableForm)
        return;
    const QString deck = TableForm->DeckFile;
    // The deck's own window, found by its caption.
    TChildForm* deckWindow = nullptr;
    for (TChildForm* child : children()) {
        if (child->windowTitle() == deck) {
            deckWindow = child;
            break;
        }
    }
    if (deckWindow && deckWindow->RunDeckChanged()) {
        const Button answer = ShowKindMessage(QStringLiteral("Do you wish to save file ") + deck
                                                  + QStringLiteral(" before running the table?"),
                                              mkWarningYesNoCancel, true);
        if (answer == Cancel)
            return;
        if (answer == Yes && !deckWindow->SaveBeforeRun(deck, *this))
            return;
    }
    // The window's commands run around every run while it is open.
    const QPointer<TChildForm> runWindow =
        deckWindow && deckWindow->HasRunCommands() ? deckWindow : nullptr;
    // The status window counts the runs while their decks are written, so
    // that a long series shows it is under way from the start.
    TCompiling* status = Compiling();
    if (status) {
        status->move(status->x(), 120);
        status->show();
    }
    const QStringList runDecks = TableForm->WriteTableDeck([status](int run) {
        if (status)
            status->Update(-run);
    });
    if (runDecks.isEmpty()) {
        if (status)
            status->hide();
        UpdateMenu();
        return;
    }

    const QString previousDir = QDir::currentPath();
    // However the series ends, the shell is left as it was before it, less
    // the run decks; a start failure is reported only then, so that its
    // message is not hidden behind the status window.
    const auto endSeries = [&](const QString& failure) {
        if (status)
            status->hide();
        // Exactly the files the series wrote, never another spelling.
        for (const QString& runDeck : runDecks)
            QFile::remove(runDeck);
        QDir::setCurrent(previousDir);
        UpdateMenu();
        if (!failure.isEmpty())
            ShowKindMessage(failure, mkError, true);
    };
    QString& engineDir = DirectorySettings.Directories[0];
    if (!isDirectory(engineDir))
        engineDir = ProgramDir;
    QString runner = RunnerPath(engineDir);
    if (!isFile(runner)) {
        const std::optional<QString> chosen =
            dialogs().chooseDirectory(QStringLiteral("Select Directory"), QString());
        if (!chosen) {
            endSeries(QString());
            return;
        }
        engineDir = *chosen;
        runner = RunnerPath(engineDir);
    }

    // The run decks as they are now: closing the table during the series
    // does not disturb it. The status window counts again from the first
    // run, which a chooser may have hidden.
    if (status) {
        status->show();
        status->FormActivate();
    }
    for (int run = 1; run <= runDecks.size(); ++run) {
        if (status)
            status->Update(-run);
        const QString& runDeck = runDecks.at(run - 1);
        const auto formCommand = [&runWindow](QString (TChildForm::*command)() const) {
            return runWindow && (runWindow->*command)().size() >= 5 ? (runWindow->*command)()
                                                                     : QString();
        };
        QString failure;
        const QString before = formCommand(&TChildForm::BeforeRunCommand);
        // The run deck is one argument, whatever blanks its path holds.
        bool started = before.isEmpty() || RunProgramOK(before, &failure);
        started = started
                  && RunProgramOK(runner, {runDeck, QStringLiteral("/N")},
                                  runner + QLatin1Char(' ') + runDeck + QStringLiteral(" /N"),
                                  &failure);
        const QString after = formCommand(&TChildForm::AfterRunCommand);
        started = started && (after.isEmpty() || RunProgramOK(after, &failure));
        if (!started) {
            endSeries(failure);
            return;
        }
    }
    endSeries(QString());
}

}  // namespace kvl
