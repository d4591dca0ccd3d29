// A run below its window: the loop over the steps as the windows observe it,
// simulated time, pause time, frame ends and the progress window's figures.

#include "runner/logic/RunSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korval {
namespace {

// The engine of a run: its start, stop and step, and the step whose call it
// answers with an error (0: none).
double engineStart;
double engineStop;
double engineStep;
int failingStep = 0;
int failingFinish = 0;  // the final call's answer
int stepCalls = 0;
std::vector<std::string>* engineCalls = nullptr;  // where the calls are recorded

void Routine(int32_t* status, double* settings, double*, char*, char*, char*)
{
    if (*status == 0) {
        settings[0] = engineStart;
        settings[1] = engineStop;
        settings[2] = engineStep;
        stepCalls = 0;
    } else if (*status == 1 && ++stepCalls == failingStep) {
        *status = 7;
        return;
    } else if (*status == -1) {
        if (engineCalls)
            engineCalls->push_back("final");
        *status = failingFinish;
        return;
    }
    *status = 0;
}

struct Steps {
    std::vector<double> times;  // SimTime after each step
    std::vector<int> pausedAt;  // steps at which the pause time stopped the run
    std::vector<int> frameEnds;
    std::vector<int> percents;  // the gauge's percentages as they grew
    int lastFrame = 0;
};

// Every step of a run from start to stop, resumed at once after a pause;
// frames 0 is the progress window's run, which has none.
Steps Drive(double start, double stop, double step, int frames, double pauseAt = NoPauseTime)
{
    engineStart = start;
    engineStop = stop;
    engineStep = step;
    EngineSession e(Routine);
    EXPECT_EQ(e.InitEngine(), 0);
    PlotModel m;
    m.FrameCount = frames;
    m.FramePoints = FramePointsFor(e.NSteps, frames);
    m.PauseAt = pauseAt;
    RunSession plotter(e, m);
    RunSession plain(e);
    RunSession& session = frames > 0 ? plotter : plain;
    Steps run;
    for (int k = session.NextStep; k <= e.NSteps; ++k) {
        if (session.FrameLeftFullBefore(k))
            session.AdvanceFrame();
        const RunSession::StepAnswer answer = session.Step(k);
        EXPECT_EQ(answer.status, 0);
        if (answer.pauseNow)
            run.pausedAt.push_back(k);
        run.times.push_back(double(e.SimTime));
        EXPECT_EQ(session.NextStep, k + 1);
        if (const std::optional<int> percent = session.PercentGrown())
            run.percents.push_back(*percent);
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
        {10.4, 0, 10.4},  // no frames: every step moves it on, up to the stop
        {24, 0, 24},
    };
    for (const Case& c : cases) {
        const Steps run = Drive(0, c.stop, 1, c.frames);
        EXPECT_DOUBLE_EQ(run.times.back(), c.last) << c.stop << " in " << c.frames;
    }
}

TEST(RunSession, ThePauseTimeStopsTheStepNearestToIt)
{
    struct Case {
        double step;
        double pauseAt;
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
    // The progress window's run has no pause time.
    EXPECT_TRUE(Drive(0, 10, 1, 0, 5).pausedAt.empty());
}

// The gauge takes each percentage once, when it grows; the run looks at it
// only at the steps where it changes, which must miss none.
TEST(RunSession, TheGaugeGetsEveryPercentageThatGrows)
{
    struct Case {
        double stop;
        std::vector<int> shown;
    } const cases[] = {
        {3, {49, 74, 99, 124}},  // 4 steps; the gauge holds 100 at most
        {0, {199}},              // 1 step
        {1, {99, 149}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drive(0, c.stop, 1, 0).percents, c.shown) << c.stop;
    // Every step's percentage worked out, against the session's.
    for (int nSteps : {7, 100, 250, 999, 12345}) {
        std::vector<int> grown;
        int last = 0;
        for (int counter = 2; counter <= nSteps + 1; ++counter) {
            const int percent = ProgressPercent(counter, nSteps);
            if (percent > last)
                grown.push_back(last = percent);
        }
        EXPECT_EQ(Drive(0, nSteps - 1, 1, 0).percents, grown) << nSteps;
    }
}

// A step that the engine refuses is neither counted nor timed: the run ends
// with the error where it stood.
TEST(RunSession, ARefusedStepIsNotStored)
{
    for (int frames : {0, 1}) {
        engineStart = 0;
        engineStop = 10;
        engineStep = 1;
        failingStep = 3;
        EngineSession e(Routine);
        ASSERT_EQ(e.InitEngine(), 0);
        PlotModel m;
        m.FramePoints = FramePointsFor(e.NSteps, 1);
        m.PauseAt = 2;
        RunSession plotter(e, m);
        RunSession plain(e);
        RunSession& session = frames > 0 ? plotter : plain;
        EXPECT_EQ(session.Step(1).status, 0);
        EXPECT_EQ(session.Step(2).pauseNow, frames > 0);
        const RunSession::StepAnswer refused = session.Step(3);
        EXPECT_EQ(refused.status, 7);
        EXPECT_FALSE(refused.pauseNow);
        EXPECT_EQ(session.NextStep, 3) << frames;
        EXPECT_EQ(double(e.SimTime), 2) << frames;
        if (frames > 0) {
            EXPECT_EQ(m.PointIdx, 3);  // points 2 and 3 from steps 1 and 2
        }
    }
    failingStep = 0;
}

TEST(RunSession, TheElapsedSecondsGrowInWholeSeconds)
{
    EngineSession e;
    RunSession session(e);
    struct Reading {
        uint32_t ms;
        std::optional<uint32_t> shown;
    } const readings[] = {
        {0, {}}, {999, {}}, {1000, 1}, {1500, {}}, {2999, 2}, {3000, 3}, {3000, {}}, {7200, 7},
    };
    for (const Reading& r : readings)
        EXPECT_EQ(session.SecondsGrown(r.ms), r.shown) << r.ms;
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

// The windows' part of a run, recorded: what the loop asked of them, in
// order. Each answer is scripted by the test.
class Recorder final : public RunObserver {
public:
    Recorder(EngineSession& engine, PlotModel* model) : Engine_(engine), Model_(model) {}

    std::vector<std::string> events;
    std::function<void(int look)> onLook;  // the commands that run while looking
    int pausedLooks = 0;                   // looks for which the run stays paused
    std::vector<bool> frameEndAnswers;     // Continue calculations? Yes / No, in turn
    bool ending = false;

    void LookAtMessages() override
    {
        ++looks_;
        if (onLook)
            onLook(looks_);
    }
    void WaitForMessages() override
    {
        events.push_back("wait");
        if (pausedLooks > 0)
            --pausedLooks;
    }
    bool Paused() const override { return pausedLooks > 0; }
    bool Ending() const override { return ending; }
    void EngineError(int32_t status) override
    {
        events.push_back("error " + std::to_string(status));
        ending = true;
    }
    void StepStored(int k) override
    {
        std::string e = "step " + std::to_string(k);
        if (Model_)
            e += " point " + std::to_string(Model_->PointIdx);
        events.push_back(e);
    }
    void StopRun() override
    {
        events.push_back("stop");
        Engine_.Stopped = true;
    }
    void RunStopped() override { events.push_back("stopped"); }
    bool ContinueAtFrameEnd() override
    {
        const bool yes = frameEndAnswers.empty() || frameEndAnswers.front();
        if (!frameEndAnswers.empty())
            frameEndAnswers.erase(frameEndAnswers.begin());
        events.push_back(yes ? "ask yes" : "ask no");
        return yes;
    }
    void FrameFull() override { events.push_back("page " + std::to_string(Model_->ViewFrame)); }
    void FrameAdvanced() override
    {
        events.push_back("frame " + std::to_string(Model_->RunFrame));
    }
    void StepsEnded() override { events.push_back("ended"); }

private:
    EngineSession& Engine_;
    PlotModel* Model_;
    int looks_ = 0;
};

// A run of start 0, stop 6, step 1 (7 steps) in 3 frames of 2 points.
struct LoopRun {
    LoopRun(double pauseAt = NoPauseTime, bool frames = true, bool askAtFrames = false)
    {
        engineStart = 0;
        engineStop = 6;
        engineStep = 1;
        engineCalls = &recorder.events;
        EXPECT_EQ(engine.InitEngine(), 0);
        model.FrameCount = 3;
        model.FramePoints = FramePointsFor(engine.NSteps, 3);
        model.PauseAt = pauseAt;
        model.AskAtFrameEnd = askAtFrames;
        session.emplace(frames ? RunSession(engine, model) : RunSession(engine));
    }
    ~LoopRun()
    {
        engineCalls = nullptr;
        failingStep = 0;
        failingFinish = 0;
    }
    EngineSession engine{Routine};
    PlotModel model;
    Recorder recorder{engine, &model};
    std::optional<RunSession> session;
};

using Events = std::vector<std::string>;

TEST(RunSessionLoop, ARunFillsItsFramesAndEndsAfterTheFinalCall)
{
    LoopRun run;
    EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Finished);
    EXPECT_EQ(run.recorder.events,
              (Events{"step 1 point 2", "step 2 point 3", "page 1", "frame 2", "step 3 point 2",
                      "step 4 point 3", "page 2", "frame 3", "step 5 point 2", "step 6 point 3",
                      "step 7 point 4", "final", "ended"}));
    EXPECT_TRUE(run.engine.Finished && run.engine.Stopped);
    EXPECT_FALSE(run.engine.AwaitsFinish());
    // Run once more (a right click in a finished plot): nothing is computed
    // and the end comes again, without a second final call.
    run.recorder.events.clear();
    EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Finished);
    EXPECT_EQ(run.recorder.events, Events{"ended"});
}

// The window says that the run is complete only once the engine has written
// its files: a final call that fails is the run's error, not its end.
TEST(RunSessionLoop, AFinalCallThatFailsIsTheRunsError)
{
    for (bool frames : {false, true}) {
        LoopRun run(NoPauseTime, frames);
        failingFinish = 5;
        EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Ending);
        const Events tail(run.recorder.events.end() - 2, run.recorder.events.end());
        EXPECT_EQ(tail, (Events{"final", "error 5"})) << frames;
    }
}

TEST(RunSessionLoop, ThePauseTimeStopsAfterItsStepAndResumeGoesOn)
{
    LoopRun run(2);
    EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Stopped);
    // The frame is full when the pause stops it: the loop's next round
    // advances it before it looks at the stop.
    EXPECT_EQ(run.recorder.events,
              (Events{"step 1 point 2", "step 2 point 3", "stop", "page 1", "frame 2", "stopped"}));
    run.recorder.events.clear();
    EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Finished);
    EXPECT_EQ(run.recorder.events.front(), "step 3 point 2");
}

TEST(RunSessionLoop, NoAtAFrameEndStopsTheRunThere)
{
    LoopRun run(NoPauseTime, true, true);
    run.recorder.frameEndAnswers = {false, true};
    EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Stopped);
    EXPECT_EQ(run.recorder.events,
              (Events{"step 1 point 2", "step 2 point 3", "ask no", "stop", "stopped"}));
    run.recorder.events.clear();
    EXPECT_EQ(run.session->Run(run.recorder), RunSession::RunEnd::Finished);
    // The frame left full is advanced before the next step; the second
    // frame's end is asked again; the last frame's end is not.
    EXPECT_EQ(run.recorder.events,
              (Events{"page 1", "frame 2", "step 3 point 2", "step 4 point 3", "ask yes", "page 2",
                      "frame 3", "step 5 point 2", "step 6 point 3", "step 7 point 4", "final",
                      "ended"}));
}

// Commands run while the loop looks at the messages; the engine is never
// called for a step that a stop, a pause or the runner's end came before.
TEST(RunSessionLoop, TheLoopLooksBeforeEveryEngineCall)
{
    struct Case {
        const char* name;
        std::function<void(LoopRun&)> script;
        RunSession::RunEnd end;
        Events events;
    } const cases[] = {
        {"stop at the third look",
         [](LoopRun& r) {
             r.recorder.onLook = [&r](int look) {
                 if (look == 3)
                     r.engine.Stopped = true;
             };
         },
         RunSession::RunEnd::Stopped,
         {"step 1 point 2", "step 2 point 3", "page 1", "frame 2", "stopped"}},
        {"exit at the second look",
         [](LoopRun& r) {
             r.recorder.onLook = [&r](int look) { r.recorder.ending = look == 2; };
         },
         RunSession::RunEnd::Ending,
         {"step 1 point 2"}},
        {"paused for two waits",
         [](LoopRun& r) { r.recorder.pausedLooks = 2; },
         RunSession::RunEnd::Finished,
         {"wait", "wait", "step 1 point 2"}},
        {"an engine error at step 2",
         [](LoopRun&) { failingStep = 2; },
         RunSession::RunEnd::Ending,
         {"step 1 point 2", "error 7"}},
    };
    for (const Case& c : cases) {
        LoopRun run;
        c.script(run);
        EXPECT_EQ(run.session->Run(run.recorder), c.end) << c.name;
        const Events& got = run.recorder.events;
        ASSERT_GE(got.size(), c.events.size()) << c.name;
        EXPECT_EQ(Events(got.begin(), got.begin() + long(c.events.size())), c.events) << c.name;
        EXPECT_EQ(std::count(got.begin(), got.end(), "final"), c.end == RunSession::RunEnd::Finished)
            << c.name;
    }
}

}  // namespace
}  // namespace korval
