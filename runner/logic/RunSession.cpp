#include "runner/logic/RunSession.h"

#include <cmath>

namespace korval {

RunSession::StepAnswer RunSession::Step(int k)
{
    if (m_)
        ++m_->StepInFrame;
    StepAnswer answer;
    answer.status = e_.Step();
    if (answer.status == 0)
        answer.pauseNow = storeStep(k);
    return answer;
}

bool RunSession::storeStep(int k)
{
    NextStep = k + 1;
    if (!m_ || m_->StepInFrame <= e_.NSteps)
        e_.SimTime += e_.TimeStep;
    if (e_.SimTime > e_.StopTime)
        e_.SimTime = e_.StopTime;
    if (!m_)
        return false;
    const bool pauseNow = std::fabs(double(e_.SimTime) - m_->PauseAt) < double(e_.TimeStep) / 2
                          && !e_.Stopped && !PauseReached;
    // The extra element of a frame left full at its end keeps one point.
    if (m_->PointIdx < m_->FramePoints + 2)
        ++m_->PointIdx;
    m_->StoreValues(e_.EngineValues());
    if (pauseNow)
        PauseReached = true;
    return pauseNow;
}

void RunSession::AdvanceFrame()
{
    if (!m_)
        return;
    m_->CarryLastPoint();
    m_->StepInFrame = 1;
    m_->PointIdx = 1;
    if (m_->ViewFrame < m_->FrameCount)
        ++m_->ViewFrame;
    m_->RunFrame = m_->ViewFrame;
}

void RunSession::EndSteps()
{
    if (m_)
        m_->StepInFrame = m_->FramePoints + 1;
    e_.Finished = true;
    e_.Stopped = true;
}

void RunSession::SetPauseAt(double value)
{
    if (!m_)
        return;
    m_->PauseAt = value;
    if (value > double(e_.SimTime))
        PauseReached = false;
}

std::optional<int> RunSession::percentAtChange()
{
    nextPercentAt_ = NextPercentCounter(NextStep, e_.NSteps);
    const int percent = ProgressPercent(NextStep, e_.NSteps);
    if (percent <= lastPercent_)
        return std::nullopt;
    lastPercent_ = percent;
    return percent;
}

std::optional<uint32_t> RunSession::SecondsGrown(uint32_t elapsedMs)
{
    const uint32_t seconds = elapsedMs / 1000;
    if (seconds <= lastSeconds_)
        return std::nullopt;
    lastSeconds_ = seconds;
    return seconds;
}

}  // namespace korval
