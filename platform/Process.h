#pragma once

// The one process module. Programs start from an argument list, never through
// a shell interpreter; a command text is split into arguments by the quoting
// rules the command texts were written for (blanks separate, double quotes
// group, backslashes escape quotes). Start results follow the numbers the
// programs report: 32 and above means started, below 32 is an error number.

#include <QString>
#include <QStringList>

namespace kvl {

inline constexpr int StartOk = 33;            // any value >= 32 means started
inline constexpr int StartFileNotFound = 2;
inline constexpr int StartPathNotFound = 3;
inline constexpr int StartAccessDenied = 5;   // also: not executable, a directory
inline constexpr int StartOutOfMemory = 8;
inline constexpr int StartFailed = 31;        // any other failure

inline bool startSucceeded(int result) { return result >= 32; }

// Splits a command text into arguments: blanks and tabs separate; "..." groups
// (a quote may open or close in the middle of an argument); 2n backslashes
// before a quote give n backslashes and the quote acts, 2n+1 give n and a
// literal quote; backslashes elsewhere are literal; "" inside quotes gives one
// literal quote.
QStringList splitCommandLine(const QString& commandText);

// The file that program names for starting (path through the resolver; a
// bare name is looked up in PATH), absolute, in found; the start error number
// when there is no such program or it cannot run.
int locateProgram(const QString& program, QString& found);

// Starts program (path through the resolver; a bare name is looked up in
// PATH) with args in workDir (empty: the current directory) without waiting.
int startProgram(const QString& program, const QStringList& args,
                 const QString& workDir = QString());

struct WaitResult {
    int startResult = StartFailed;
    int exitCode = -1;          // -1 when not started or ended by a signal
    int signal = 0;             // the signal that ended the program; 0 when it
                                // ended by itself (or did not start)
};
// Starts and waits for the end; between 10 ms waits the event loop runs, so
// windows stay live while the program runs. description names the program
// while it runs (see waitingFor); empty: the program and its arguments.
WaitResult startAndWait(const QString& program, const QStringList& args,
                        const QString& workDir = QString(),
                        const QString& description = QString());
// What startAndWait is waiting for now, outermost first (a command run
// from the event loop of a wait nests a wait of its own); empty when no wait
// is going on. Whatever the waits' callers hold must outlive them, so the
// program may not end while this is not empty.
QStringList waitingFor();

// The name of a signal for messages: "Segmentation fault", "Killed"...
QString signalName(int signal);

// A document with the desktop's handler for its type; false when none took it.
bool openDocument(const QString& path);
// A web address with the desktop's web handler.
bool openUrl(const QString& url);

}  // namespace kvl
