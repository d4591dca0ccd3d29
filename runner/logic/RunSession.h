#pragma once

// A run below its window: which step comes next, the simulated time, the
// pause time, the frame in memory filling and advancing, the end of the
// steps, and the progress figures that the progress window shows. A window
// drives it one engine call at a time and draws what it stored; everything
// here can be followed without a window.
//
// The plotter's run fills the frames of its plot model; the progress
// window's run has no frames, no pause time and stores no values.

#include "runner/logic/EngineCalls.h"
#include "runner/logic/OnlinePlot.h"

#include <cstdint>
#include <optional>

namespace korval {

class RunSession {
public:
    // A run without frames: the progress window's.
    explicit RunSession(EngineSession& engine) : Engine_(engine) {}
    // A run whose steps fill the frames of the plotter's model.
    RunSession(EngineSession& engine, PlotModel& model) : Engine_(engine), Model_(&model) {}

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
