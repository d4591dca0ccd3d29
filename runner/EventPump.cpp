/*
 * Keeps one budget shared by every pump made afterwards, and lets a pump process pending events
 * and start its next interval.
 */
#include "runner/EventPump.h"

#include <QCoreApplication>

namespace korval {

namespace {

std::chrono::milliseconds currentBudget = EventPump::DefaultBudget;

}  // namespace

// next_ starts at the earliest time point, so a pump's first poll always processes.
EventPump::EventPump() : next_(Clock::time_point::min()), budget_(currentBudget) {}

void EventPump::processNow()
{
    if (beforeProcessing)
        beforeProcessing();
    QCoreApplication::processEvents();
    next_ = coarseNow() + budget_;
}

void EventPump::setBudget(std::chrono::milliseconds budget)
{
    currentBudget = budget;
}

std::chrono::milliseconds EventPump::budget()
{
    return currentBudget;
}

}  // namespace korval
