#pragma once

// The runner's start-up, run and end: its own directory, the flag of
// CNFGKV.KVL, the instance number, the engine bound from its own directory,
// the deck, the initialising call, the run window and ExitProgram.
//
// ExitProgram does not end the process from inside a handler: it writes
// KORVAL.INI, releases the engine and marks the runner as ending; every loop
// returns at its next look, and main() ends the process with the code.

#include "platform/DynamicLibrary.h"
#include "platform/NamedLock.h"
#include "runner/logic/EngineCalls.h"
#include "runner/logic/RunnerStartup.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace korval {

// The runner's one error box: the caption, the text, an OK button.
void ShowErrorBox(const QString& caption, const QString& text);

class TForm1;
class TProg32;
class TOnlineWindow;

class KorvalRunner {
public:
    KorvalRunner();
    ~KorvalRunner();

    // The program block: start-up and the run. Returns true when the runner
    // has ended (exitCode() holds the code); false when a window is left
    // open for the platform's message loop.
    bool Run(const QString& programPath, const QStringList& arguments);

    void ExitProgram(int code);
    bool Exiting() const { return Exiting_; }
    // ExitProgram has begun: the run's windows may close.
    bool Ending() const { return Exiting_ || Ending_; }
    int ExitCode() const { return ExitCode_; }

    // The run in the progress window, after a successful initialising call:
    // placed from KORVAL.INI, captioned with the deck, driven to its end.
    void RunInProgressWindow();
    // The run in the online plotter, when the engine's settings ask for it.
    void RunInOnlineWindow();

    // Nothing for status 0; otherwise the engine-error box and ExitProgram(1).
    void ReportEngineStatus(QWidget* owner, int32_t status);
    // The end of a run left normally (Abort, Continue, Exit, the end of the
    // steps): the run's window is hidden, kept for KORVAL.INI; the final
    // call, then ExitProgram(0), or the engine-error box and ExitProgram(1)
    // when the engine answers that it could not finish (its files not
    // written whole). Nothing once the runner is ending.
    void FinishRun(QWidget* window);
    // A run that cannot go on: the box, the final call when the engine
    // awaits one, ExitProgram(1).
    void AbandonRun(const QString& text);
    // What could not be held in memory ends the run through AbandonRun.
    void MemoryFailure(const QString& what);

    // What the run's windows read of the runner's state.
    bool ShowsStatus() const { return ShowStatus; }
    bool AsksAtEnd() const { return AskAtEnd; }
    int Instance() const { return InstanceNumber; }
    const QString& Deck() const { return DeckPath; }
    EngineSession& EngineCalls() { return Engine; }
    const EngineSession& EngineCalls() const { return Engine; }

    // What start-up finds before a run: set at once by a test that drives a
    // run's window without the start-up.
    struct RunnerSetup {
        QString progDir;
        bool showStatus = true;
        bool askAtEnd = true;
        QString deckDir;
        QString deckExt;
        QString deckPath;
        std::optional<KorvalIni> ini;
    };
    RunnerSetup Setup() const;
    void Prepare(const RunnerSetup& setup);

    TProg32* ProgressWindow() const { return Prog32_.get(); }
    TOnlineWindow* OnlineWindow() const { return Online_.get(); }

private:
    void FormCreate(const QStringList& arguments);
    void Initialize(const QStringList& arguments);
    void StartupError(const QString& text);

    // Runner state.
    QString ProgDir;
    bool ShowStatus = true;
    int InstanceNumber = 0;
    bool AskAtEnd = true;
    QString DeckDir;
    QString DeckExt;
    QString DeckPath;  // the path in the deck-name buffer
    EngineSession Engine;
    kvl::DynamicLibrary EngineLibrary;
    // KORVAL.INI as read once at start-up; nothing when there is none.
    std::optional<KorvalIni> Ini;

    QString ProgramPath_;
    kvl::NamedLock InstanceLock_;
    std::unique_ptr<TForm1> Backdrop_;
    std::unique_ptr<TProg32> Prog32_;
    std::unique_ptr<TOnlineWindow> Online_;
    bool Exiting_ = false;
    bool Ending_ = false;
    int ExitCode_ = 0;
};

}  // namespace korval
