#pragma once

// The runner's dealings with the engine routine: the six exchange buffers it
// owns for the whole run, the calls with their status values, the step count,
// and the texts of the engine-error box.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace korval {

// The engine's one routine: status, settings, values, curve labels, plot
// titles, deck name.
using EngineRoutineType = void (*)(int32_t*, double*, double*, char*, char*, char*);
// The stand-in engine's second routine, "KORVALREASON": what its last error
// answer was about (the file and the system's reason), zero-terminated in a
// buffer of the given size. An engine without it gives its error numbers
// alone.
using EngineReasonType = void (*)(char*, int32_t);

inline constexpr int EngineSettingsSize = 1000;
inline constexpr int EngineValuesSize = 1000;
inline constexpr int CurveLabelsSize = 2000;
inline constexpr int PlotTitlesSize = 750;

// Why a successful initialising call gave no step count.
enum class StepCountFault { None, StepNotPositive, StopBeforeStart, NoValidCount };

// NSteps: the nearest whole number to (stop - start) / step, ties to even,
// plus 1. A step of 0 or below, or times whose quotient is not a finite
// number that an int holds, give no count; so does a stop that lies before
// the start (a negative count). A negative step is refused for itself: with
// the stop after the start it would read as a stop before the start, and
// with both turned round it would give a count for a run backwards.
std::optional<int> ComputeNSteps(long double start, long double stop, long double step,
                                 StepCountFault* fault = nullptr);

// The gauge's percentage after a step: the nearest whole number to
// 100 x counter / nSteps, less 1 (the counter has already moved on).
int ProgressPercent(int counter, int nSteps);
// The first counter above `counter`, up to nSteps + 1, whose percentage is
// above that of `counter`; nSteps + 2 when there is none. The run loop works
// the percentage out only there, not after every step.
int NextPercentCounter(int counter, int nSteps);

// Puts the upper halves of the processor's vector registers back in their
// unused state (x86 with AVX; elsewhere nothing). Code built for SSE alone,
// as an engine may be, runs each of its vector instructions with a wait on
// those halves while they are in use. Under X the window system's code in
// the runner's thread leaves them in use for long stretches (in the
// progress window before about two steps in five): those steps take about
// twice their time. Compilers clear them at every call out of AVX code; the
// runner does so before every call of the engine, whose build it cannot
// know.
void ClearUpperVectorHalves();

class EngineSession {
public:
    explicit EngineSession(EngineRoutineType routine = nullptr) : Routine_(routine) {}
    void SetRoutine(EngineRoutineType routine) { Routine_ = routine; }
    EngineRoutineType Routine() const { return Routine_; }
    void SetReasonRoutine(EngineReasonType routine) { ReasonRoutine_ = routine; }
    // What the engine's last error answer was about, as it told; empty after
    // a successful answer or when it tells nothing.
    QString LastReason() const { return LastReason_; }

    // The deck's path and its zero bytes; kept for the whole run.
    char* DeckNameBuffer() { return DeckName_; }

    // Allocates the buffers and makes the call with status 0; with answer 0
    // also sets the run state. Returns the engine's answer.
    int32_t InitEngine();
    // One call with status 1 (one time step); returns the answer.
    int32_t Step();
    // The call with status -1 when a run is left normally; returns the
    // answer, which tells whether the engine could write its files.
    int32_t Finish();
    void FreeEngineArrays();
    bool BuffersAllocated() const { return Settings_ != nullptr; }
    // The engine answered its initialising call and has neither answered an
    // error since nor had its final call: it awaits Finish().
    bool AwaitsFinish() const { return Open_; }

    const double* EngineSettings() const { return Settings_.get(); }
    const double* EngineValues() const { return Values_.get(); }
    const char* CurveLabels() const { return Labels_.get(); }
    const char* PlotTitles() const { return Titles_.get(); }

    // Run state after a successful initialising call.
    int NSteps = 0;
    StepCountFault NStepsFault = StepCountFault::None;
    long double StartTime = 0;
    long double StopTime = 0;
    long double TimeStep = 0;
    long double SimTime = 0;
    bool OnlinePlot = false;
    bool Finished = false;
    bool Stopped = false;

private:
    int32_t Call(int32_t status);

    EngineRoutineType Routine_ = nullptr;
    EngineReasonType ReasonRoutine_ = nullptr;
    QString LastReason_;
    bool Open_ = false;
    char DeckName_[160] = {};
    std::unique_ptr<double[]> Settings_;
    std::unique_ptr<double[]> Values_;
    std::unique_ptr<char[]> Labels_;
    std::unique_ptr<char[]> Titles_;
};

// Where the texts of the engine's errors are read: err.txt of the working
// directory, else the one beside the runner, so that a run started from any
// directory shows them.
QString ErrorTextsPath(const QString& progDir);

// The text of engine error n from the err.txt at path; "error " + n when the
// file does not exist, empty when no line holds the key.
QString EngineErrorText(int n, const QString& errFilePath = QStringLiteral("err.txt"),
                        QString* readError = nullptr);

struct EngineErrorBox {
    QString caption;
    QString text;
};
// Caption and text of the box for a non-zero answer, given the error text
// of its number (used for answers up to 1000 only) and what the engine told
// the answer was about (a line of its own when there is one). The listing
// hint follows a carriage return, which the message boxes show as a line
// break.
EngineErrorBox EngineErrorBoxFor(int32_t status, const QString& errorText,
                                 const QString& reason = QString());

}  // namespace korval
