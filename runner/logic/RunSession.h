#pragma once

// The plotter's run below its window: which step comes next, the simulated
// time, the pause time, the frame in memory filling and advancing, and the
// end of the steps. The window drives it one engine call at a time and
// draws what it stored; everything here can be followed without a window.

#include "runner/logic/EngineCalls.h"
#include "runner/logic/OnlinePlot.h"

namespace korval {

class RunSession {
public:
    RunSession(EngineSession& engine, PlotModel& model) : e_(engine), m_(model) {}

    // A frame left full at its end (No to the frame-end question, or a stop
    // there) is advanced before step k, so that its last point starts the
    // next frame and every point keeps its time.
    bool FrameLeftFullBefore(int k) const
    {
        return m_.StepInFrame >= m_.FramePoints + 1 && k < e_.NSteps;
    }
    // Before the engine's call for a step.
    void BeginStep() { ++m_.StepInFrame; }
    // After the engine answered step k: the simulated time moves on (the
    // last step of a one-frame run does not; nothing goes beyond the stop),
    // the step's values become the frame's next point. True when the pause
    // time is reached with this step: the run stops once it is drawn.
    bool StoreStep(int k, const double* values);
    // A frame end that is not among the run's last two steps.
    bool FrameEndsAfter(int k) const
    {
        return m_.StepInFrame == m_.FramePoints + 1 && k < e_.NSteps - 1 && !e_.Stopped;
    }
    // The frame's last point starts the next frame, which becomes the run's.
    // The caller writes the full frame to its page file first.
    void AdvanceFrame();
    // All steps done: the run is finished and stopped.
    void EndSteps();
    // A stop by the user at the pause time counts as the pause.
    void NoteStop()
    {
        if (double(e_.SimTime) == m_.PauseAt)
            PauseReached = true;
    }
    // A new pause time; a later one than the simulated time can stop the
    // run again.
    void SetPauseAt(double value)
    {
        m_.PauseAt = value;
        if (value > double(e_.SimTime))
            PauseReached = false;
    }

    // The pause time has stopped the run once.
    bool PauseReached = false;

private:
    EngineSession& e_;
    PlotModel& m_;
};

}  // namespace korval
