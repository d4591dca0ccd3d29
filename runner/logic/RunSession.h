#pragma once

// A run below its window: the loop over the steps (which step comes next,
// the engine's call, the simulated time, the pause time, the frame in memory
// filling and advancing, the end of the steps) and the progress figures that
// the progress window shows. The window only observes the loop: it looks at
// its messages when asked, draws what a step stored and answers the run's
// questions; everything here can be followed without a window.
//
// The plotter's run fills the frames of its plot model; the progress
// window's run has no frames, no pause time and stores no values.

#include "runner/logic/EngineCalls.h"
#include "runner/logic/OnlinePlot.h"

#include <cstdint>
#include <optional>

namespace korval {

// What a window does around the loop's steps. The loop calls it in this
// order for each step k: FrameFull/FrameAdvanced when a frame left full at
// its end is advanced, LookAtMessages, the wait while Paused, the engine
// call, StepStored, StopRun at the pause time, ContinueAtFrameEnd and
// FrameFull/FrameAdvanced at a frame's end; after the last step StepsEnded.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Before every step: the window's messages (a window may look at them on
    // a time budget rather than every time). Stop, Exit and the other
    // commands run from here.
    virtual void LookAtMessages() = 0;
    // Messages again, waiting for them, while the run is paused.
    virtual void WaitForMessages() { LookAtMessages(); }
    virtual bool Paused() const { return false; }
    // The runner is ending (Exit, Abort, an error box): the loop returns at
    // once, touching nothing.
    virtual bool Ending() const = 0;
    // The engine answered status with an error: the window reports it, which
    // ends the runner.
    virtual void EngineError(int32_t status) = 0;
    // Step k is stored (the frame's new point, the time).
    virtual void StepStored(int k) { (void)k; }
    // The run stops here (the pause time, No at a frame end): the window
    // writes the frame in memory to its page file and marks the run stopped.
    virtual void StopRun() {}
    // The loop returns because the run was stopped.
    virtual void RunStopped() {}
    // At a frame end of a run whose engine asks there: whether the run goes
    // on ("Continue calculations?").
    virtual bool ContinueAtFrameEnd() { return true; }
    // The frame in memory is full and about to be left: the window writes it
    // to its page file.
    virtual void FrameFull() {}
    // A new frame has begun; the window shows it.
    virtual void FrameAdvanced() {}
    // All steps are done and the engine has had its final call: what the run
    // wrote is complete.
    virtual void StepsEnded() {}
};

class RunSession {
public:
    // How the loop returned.
    enum class RunEnd {
        Stopped,   // stopped by the user, the pause time or No at a frame end
        Ending,    // the runner is ending (Exit, Abort, an engine error)
        Finished,  // all steps done, the engine finished
    };

    // A run without frames: the progress window's.
    explicit RunSession(EngineSession& engine) : Engine_(engine) {}
    // A run whose steps fill the frames of the plotter's model.
    RunSession(EngineSession& engine, PlotModel& model) : Engine_(engine), Model_(&model) {}

    // The loop: (re)starts at NextStep and runs until NSteps, a stop or the
    // runner's end, the observer watching. After the last step the engine
    // gets its final call here, before the window says that the run is
    // complete: an engine that cannot write its files answers with an error,
    // which the observer reports. A finished run run again computes nothing
    // and ends at once.
    RunEnd Run(RunObserver& observer);

    // The loop (re)starts at NextStep; it runs until NSteps or a stop.
    void Start() { Engine_.Stopped = false; }
    // A frame left full at its end (No to the frame-end question, or a stop
    // there) is advanced before step k, so that its last point starts the
    // next frame and every point keeps its time.
    bool FrameLeftFullBefore(int k) const
    {
        return Model_ && Model_->StepInFrame >= Model_->FramePoints + 1 && k < Engine_.NSteps;
    }
    // The engine's answer to a step, and whether the pause time is reached
    // with it: the run stops once the step is drawn.
    struct StepAnswer {
        int32_t status = 0;
        bool pauseNow = false;
    };
    // Step k: the engine's call, and when it answers 0, the step stored: the
    // next step is k + 1, the simulated time moves on (the last step of a
    // one-frame run does not; nothing goes beyond the stop), the step's
    // values become the frame's next point. A step that the engine refuses
    // is not stored; the run ends with its error.
    StepAnswer Step(int k);
    // A frame end that is not among the run's last two steps.
    bool FrameEndsAfter(int k) const
    {
        return Model_ && Model_->StepInFrame == Model_->FramePoints + 1 && k < Engine_.NSteps - 1
               && !Engine_.Stopped;
    }
    // The frame's last point starts the next frame, which becomes the run's.
    // The caller writes the full frame to its page file first.
    void AdvanceFrame();
    // All steps done: the run is finished and stopped.
    void EndSteps();
    // A stop by the user at the pause time counts as the pause.
    void NoteStop()
    {
        if (Model_ && double(Engine_.SimTime) == Model_->PauseAt)
            PauseReached = true;
    }
    // A new pause time; a later one than the simulated time can stop the
    // run again.
    void SetPauseAt(double value);

    // The gauge's percentage after the step just stored when it has grown
    // since it was last given, else nothing. Worked out only at the step
    // where it next grows, not after every step.
    std::optional<int> PercentGrown()
    {
        if (NextStep < NextPercentAt_)
            return std::nullopt;
        return PercentAtChange();
    }
    // The whole seconds of a run's elapsed milliseconds when more than were
    // last given, else nothing.
    std::optional<uint32_t> SecondsGrown(uint32_t elapsedMs);

    // The step that the loop computes next.
    int NextStep = 1;
    // The pause time has stopped the run once.
    bool PauseReached = false;

private:
    bool StoreStep(int k);
    std::optional<int> PercentAtChange();

    EngineSession& Engine_;
    PlotModel* Model_ = nullptr;
    int LastPercent_ = 0;
    int NextPercentAt_ = 0;  // the step at which the percentage next grows
    uint32_t LastSeconds_ = 0;
};

}  // namespace korval
