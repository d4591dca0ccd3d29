#include "runner/logic/RunSession.h"

#include <cmath>

namespace korval {

bool RunSession::StoreStep(int k, const double* values)
{
    if (m_.StepInFrame <= e_.NSteps)
        e_.SimTime += e_.TimeStep;
    if (e_.SimTime > e_.StopTime)
        e_.SimTime = e_.StopTime;
    const bool pauseNow = std::fabs(double(e_.SimTime) - m_.PauseAt) < double(e_.TimeStep) / 2
                          && !e_.Stopped && !PauseReached;
    m_.NextStep = k + 1;
    // The extra element of a frame left full at its end keeps one point.
    if (m_.PointIdx < m_.FramePoints + 2)
        ++m_.PointIdx;
    m_.StoreValues(values);
    if (pauseNow)
        PauseReached = true;
    return pauseNow;
}

void RunSession::AdvanceFrame()
{
    m_.CarryLastPoint();
    m_.StepInFrame = 1;
    m_.PointIdx = 1;
    if (m_.ViewFrame < m_.FrameCount)
        ++m_.ViewFrame;
    m_.RunFrame = m_.ViewFrame;
}

void RunSession::EndSteps()
{
    m_.StepInFrame = m_.FramePoints + 1;
    e_.Finished = true;
    e_.Stopped = true;
}

}  // namespace korval
