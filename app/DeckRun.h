#pragma once

// Starting programs and waiting for them, and runs of decks through the
// runner program KORVAL.exe: Calculate runs the deck of a window, Run Table
// one run deck per row of the parametric table. Both make the deck's window
// ready in one step (TChildForm::PrepareRun), find the runner one way, and
// run the window's commands around each run.

#include <QString>
#include <QStringList>

#include <optional>

namespace kvl {

class TChildForm;
class TChildHost;
class TTableForm;
class TWindowOpener;

// Starts a command and waits for its end while the windows stay live; a
// start failure is reported here, or handed back in failure for the caller
// to report once it has tidied up. False when nothing could be started.
// The command is split into arguments and never given to a shell
// interpreter.
bool RunProgramOK(const QString& commandLine, QString* failure = nullptr);
// The same for a program and its arguments; commandLine names the command
// in a failure message.
bool RunProgramOK(const QString& program, const QStringList& args, const QString& commandLine,
                  QString* failure = nullptr);

// dir + "/" + name; no separator is added to an empty directory or one that
// ends with one.
QString JoinPath(const QString& dir, const QString& name);

class TDeckRun {
public:
    // host's window answers for the deck; opener offers the companions a
    // run leaves.
    TDeckRun(TChildHost& host, TWindowOpener& opener);

    // Calculate: runs the deck that window shows (nothing when it holds
    // none, or while a run of that deck goes on), then offers its listing,
    // outputs and plot data.
    void Calculate(TChildForm* window);
    // Run Table: writes the table's run decks and runs each in turn, with
    // the commands of the deck's window (found by its caption) around each
    // run; the run decks are deleted at the end. Nothing while a run of
    // the table's deck goes on.
    void RunTable(TTableForm& table);

private:
    // Whether a run of deck (Calculate or Run Table) is going on now.
    bool Running(const QString& deck) const;
    // One run per deck: a deck is marked while the shell waits for a run of
    // it, and a second run of it is refused with a message (true).
    bool RefuseSecondRun(const QString& deck) const;
    class TRunMark;

    // The engine directory: the setting, or the program directory when the
    // setting names no directory. The setting is left as it is.
    static QString EngineDirectory();
    // The runner in engineDir; when it is missing the directory chooser
    // opens at chooserStart and the directory the user chose becomes the
    // engine directory setting. Nothing when the chooser was cancelled.
    std::optional<QString> FindRunner(const QString& engineDir, const QString& chooserStart);
    // A command of window that runs around a run (at least 5 characters,
    // and only while the window is open); empty when there is none.
    static QString WindowCommand(const TChildForm* window,
                                 QString (TChildForm::*command)() const);

    TChildHost& Host;
    TWindowOpener& Opener;
    // The decks being run, each by its file (see DeckKey in DeckRun.cpp).
    QStringList RunningDecks;
};

}  // namespace kvl
