/*
 * Drives a run step by step. Run calls Start, then for each step from NextStep it has the observer
 * look at messages and wait out a pause, calls Step, and advances the frame when it is full. Step
 * and StoreStep call the engine, move NextStep and the simulated time on, and store the step's
 * values into the model's frame at PointIdx, reporting whether the pause time was reached.
 * AdvanceFrame and EndSteps reset or close the frame counters that FrameLeftFullBefore and
 * FrameEndsAfter read; without a model only the step and the time are kept.
 */
#include "runner/logic/RunSession.h"

#include <cmath>

namespace korval {

RunSession::RunEnd RunSession::Run(RunObserver& observer)
{
    // FrameFull comes before AdvanceFrame so the full frame reaches its page file before
    // CarryLastPoint and the counter resets change it.
    const auto advance = [&] {
        observer.FrameFull();
        AdvanceFrame();
        observer.FrameAdvanced();
    };
    Start();
    for (int k = NextStep; k <= Engine_.NSteps; ++k) {
        if (FrameLeftFullBefore(k))
            advance();
        observer.LookAtMessages();
        if (observer.Ending())
            return RunEnd::Ending;
        // A stop that arrives while paused ends the wait, and the check below returns Stopped
        // before the engine is called.
        while (observer.Paused() && !Engine_.Stopped) {
            observer.WaitForMessages();
            if (observer.Ending())
                return RunEnd::Ending;
        }
        if (Engine_.Stopped) {
            observer.RunStopped();
            return RunEnd::Stopped;
        }
        const StepAnswer answer = Step(k);
        if (answer.status != 0) {
            observer.EngineError(answer.status);
            return RunEnd::Ending;
        }
        observer.StepStored(k);
        if (observer.Ending())
            return RunEnd::Ending;
        // The pause stops only after the step is stored, so that the page
        // written by the stop holds it and Resume goes on from it.
        if (answer.pauseNow)
            observer.StopRun();
        if (FrameEndsAfter(k)) {
            // Declining leaves StepInFrame at FramePoints + 1, so the next Run advances this frame
            // first through FrameLeftFullBefore.
            if (Model_->AskAtFrameEnd && !observer.ContinueAtFrameEnd()) {
                if (observer.Ending())
                    return RunEnd::Ending;
                observer.StopRun();
                observer.RunStopped();
                return RunEnd::Stopped;
            }
            advance();
        }
    }
    // EndSteps sets Stopped and Finished; with NextStep already past NSteps, a later Run skips the
    // loop and comes straight here.
    EndSteps();
    if (Engine_.AwaitsFinish()) {
        const int32_t status = Engine_.Finish();
        if (status != 0) {
            observer.EngineError(status);
            return RunEnd::Ending;
        }
    }
    observer.StepsEnded();
    return observer.Ending() ? RunEnd::Ending : RunEnd::Finished;
}

RunSession::StepAnswer RunSession::Step(int k)
{
    // StepInFrame counts up before the engine call, so it equals FramePoints + 1 once a frame's
    // last step is done.
    if (Model_)
        ++Model_->StepInFrame;
    StepAnswer answer;
    answer.status = Engine_.Step();
    if (answer.status == 0)
        answer.pauseNow = StoreStep(k);
    return answer;
}

bool RunSession::StoreStep(int k)
{
    NextStep = k + 1;
    if (!Model_ || Model_->StepInFrame <= Engine_.NSteps)
        Engine_.SimTime += Engine_.TimeStep;
    if (Engine_.SimTime > Engine_.StopTime)
        Engine_.SimTime = Engine_.StopTime;
    if (!Model_)
        return false;
    // The pause fires within half a step of PauseAt: with steps of 1 and PauseAt 10, at a time
    // strictly between 9.5 and 10.5, and only once until PauseReached is cleared.
    const bool pauseNow = std::fabs(double(Engine_.SimTime) - Model_->PauseAt) < double(Engine_.TimeStep) / 2
                          && !Engine_.Stopped && !PauseReached;
    // The extra element of a frame left full at its end keeps one point.
    if (Model_->PointIdx < Model_->FramePoints + 2)
        ++Model_->PointIdx;
    Model_->StoreValues(Engine_.EngineValues());
    if (pauseNow)
        PauseReached = true;
    return pauseNow;
}

void RunSession::AdvanceFrame()
{
    if (!Model_)
        return;
    Model_->CarryLastPoint();
    Model_->StepInFrame = 1;
    Model_->PointIdx = 1;
    // The last frame is never left, since FrameCount caps ViewFrame, and the run's frame follows
    // the viewed one.
    if (Model_->ViewFrame < Model_->FrameCount)
        ++Model_->ViewFrame;
    Model_->RunFrame = Model_->ViewFrame;
}

void RunSession::EndSteps()
{
    if (Model_)
        Model_->StepInFrame = Model_->FramePoints + 1;
    Engine_.Finished = true;
    Engine_.Stopped = true;
}

void RunSession::SetPauseAt(double value)
{
    if (!Model_)
        return;
    Model_->PauseAt = value;
    // Only a time still ahead re-arms the pause; an earlier one stays spent.
    if (value > double(Engine_.SimTime))
        PauseReached = false;
}

std::optional<int> RunSession::PercentAtChange()
{
    NextPercentAt_ = NextPercentCounter(NextStep, Engine_.NSteps);
    const int percent = ProgressPercent(NextStep, Engine_.NSteps);
    // LastPercent_ starts at 0, so 0% is never given; NextPercentAt_ is worked out anew above, so
    // PercentGrown skips the steps before it.
    if (percent <= LastPercent_)
        return std::nullopt;
    LastPercent_ = percent;
    return percent;
}

std::optional<uint32_t> RunSession::SecondsGrown(uint32_t elapsedMs)
{
    // Whole seconds only: 2500 ms gives 2, which is given once, and nothing more comes until 3000
    // ms.
    const uint32_t seconds = elapsedMs / 1000;
    if (seconds <= LastSeconds_)
        return std::nullopt;
    LastSeconds_ = seconds;
    return seconds;
}

}  // namespace korval
