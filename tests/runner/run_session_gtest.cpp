// The plotter's run below its window: simulated time, pause time and frame
// ends, step by step, as the window drives them.

#include "runner/logic/RunSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace korval {
namespace {

struct Steps {
    std::vector<double> times;  // SimTime after each step
    std::vector<int> pausedAt;  // steps at which the pause time stopped the run
    std::vector<int> frameEnds;
    int lastFrame = 0;
};

// Every step of a run from start to stop, resumed at once after a pause.
Steps Drive(double start, double stop, double step, int frames, double pauseAt = NoPauseTime)
{
    EngineSession e;
    e.StartTime = start;
    e.StopTime = stop;
    e.TimeStep = step;
    e.SimTime = start;
    e.NSteps = *ComputeNSteps(start, stop, step);
    PlotModel m;
    m.FrameCount = frames;
    m.FramePoints = FramePointsFor(e.NSteps, frames);
    m.PauseAt = pauseAt;
    RunSession session(e, m);
    const double values[1000] = {};
    Steps run;
    for (int k = 1; k <= e.NSteps; ++k) {
        if (session.FrameLeftFullBefore(k))
            session.AdvanceFrame();
        session.BeginStep();
        if (session.StoreStep(k, values))
            run.pausedAt.push_back(k);
        run.times.push_back(double(e.SimTime));
        if (session.FrameEndsAfter(k)) {
            run.frameEnds.push_back(k);
            session.AdvanceFrame();
        }
    }
    session.EndSteps();
    EXPECT_TRUE(e.Finished && e.Stopped);
    run.lastFrame = m.RunFrame;
    return run;
}

TEST(RunSession, TheLastTimeShownDependsOnTheFrames)
{
    struct Case {
        double stop;
        int frames;
        double last;
    } const cases[] = {
        {24, 1, 24},    // the 25th call does not advance the time further
        {10.4, 1, 10},  // one frame: the last step keeps the time
        {10.4, 2, 10.4},  // more frames: held at the stop time
    };
    for (const Case& c : cases) {
        const Steps run = Drive(0, c.stop, 1, c.frames);
        EXPECT_DOUBLE_EQ(run.times.back(), c.last) << c.stop << " in " << c.frames;
    }
}

TEST(RunSession, ThePauseTimeStopsTheStepNearestToIt)
{
    struct Case {
        double step, pauseAt;
        std::vector<int> pausedAt;
    } const cases[] = {
        {1, 5, {5}},
        {0.3, 5, {17}},  // 4.8 is 0.2 away, not below 0.15; 5.1 is 0.1 away
        {1, -999, {}},
        {1, 100, {}},
    };
    for (const Case& c : cases) {
        const Steps run = Drive(0, 10, c.step, 1, c.pauseAt);
        EXPECT_EQ(run.pausedAt, c.pausedAt) << c.step << " / " << c.pauseAt;
    }
}

TEST(RunSession, FramesEndAwayFromTheLastTwoSteps)
{
    // 13 steps in 3 frames of 4: the third frame's end is the last step's
    // extra place.
    Steps run = Drive(0, 12, 1, 3);
    EXPECT_EQ(run.frameEnds, (std::vector<int>{4, 8}));
    EXPECT_EQ(run.lastFrame, 3);
    // 0 to 100 h in 30 frames asked for: 25 frames of 4 steps hold them.
    run = Drive(0, 100, 1, 25);
    EXPECT_EQ(run.frameEnds.size(), 24u);
    EXPECT_EQ(run.lastFrame, 25);
}

}  // namespace
}  // namespace korval
