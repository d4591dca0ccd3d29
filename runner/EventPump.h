#pragma once

// The run loops' look at the window's messages. Processing them costs more
// than an engine step here (a few microseconds against one or two), so the
// loops do it on a time budget rather than before every step: at the first
// look, then once the budget has run out since the last one. Keys, clicks,
// menus, Stop and Pause are thus answered within the budget.

#include <chrono>
#include <functional>

#include <time.h>

namespace korval {

class EventPump {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds DefaultBudget{10};

    EventPump();

    // Before an engine step: processes the pending messages when the budget
    // has run out. True when it did.
    bool poll()
    {
        if (coarseNow() < next_)
            return false;
        processNow();
        return true;
    }
    // Processes the pending messages at once and starts a new budget.
    void processNow();

    // Runs before the messages are processed: the plotter puts what it drew
    // since the last look on the screen.
    std::function<void()> beforeProcessing;

    // The budget of the pumps made from now on; a test that stops a run at a
    // chosen step asks for 0, a look before every step.
    static void setBudget(std::chrono::milliseconds budget);
    static std::chrono::milliseconds budget();

private:
    // The monotonic clock read at its tick's resolution (a few ms): reading
    // the exact clock before every step costs as much as a fast engine step
    // here, the coarse one a few nanoseconds, and the budget is kept to
    // within a tick. Both read the same clock, so their times compare.
    static Clock::time_point coarseNow()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return Clock::time_point(std::chrono::seconds(now.tv_sec) +
                                 std::chrono::nanoseconds(now.tv_nsec));
    }

    Clock::time_point next_;
    std::chrono::milliseconds budget_;
};

}  // namespace korval
