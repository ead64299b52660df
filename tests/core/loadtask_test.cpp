/*
 * Checks that LoadTask runs its queued tasks one after another in a coroutine and raises a start
 * event, a progress event with the finished fraction after each task, and a finish event. The
 * fixture writes these events into the same trace as the tasks, so one comparison covers their
 * relative order. Frames advance only when a test steps the driver, which makes the frame numbers
 * exact. Tasks must be queued before Run, because calls made during a run are dropped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/LoadTask.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

using Trace = std::vector<std::string>;

// Default stream output gives "0.25" and "1", where std::to_string would give "0.250000" and
// "1.000000".
std::string Fraction(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

// The body does not run when the routine is created, only once the loader reaches it. The name is
// taken by value because the coroutine reads it after its waits, when a caller's temporary would
// be gone.
Routine Named(Trace* t, std::string name, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    t->push_back(name);
}

Routine Frames(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

// A loader whose events write into a trace, so their order against the tasks shows.
class LoadTaskTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // One test calls SetUp repeatedly on the same fixture object. Without a new loader the
        // handlers added below would pile up and write each event several times.
        loader = LoadTask();
        trace.clear();
        progressFrames.clear();
        loader.OnTaskStart += [this] { trace.push_back("start"); };
        loader.OnTaskFinish += [this] { trace.push_back("finish"); };
        loader.OnTaskLoading += [this](float f) {
            trace.push_back(Fraction(f));
            progressFrames.push_back(Time::frameCount());
        };
    }
    // Start runs the routine up to its first wait before returning, so "start" is in the trace as
    // soon as this returns.
    Coroutine Run() { return Routines::Start(loader.StartTask()); }

    LoadTask loader;
    Trace trace;
    std::vector<int> progressFrames;
};

TEST_F(LoadTaskTest, FourTasksReportQuartersEachRightAfterItsTaskEnds) {
    loader.AddTask([this] { trace.push_back("task 1"); });
    loader.AddTask(Named(&trace, "task 2", 2));
    loader.AddTask(NextFrame{});
    loader.AddTask([this] { trace.push_back("task 4"); });
    Coroutine run = Run();
    EXPECT_EQ(trace, (Trace{"start"}));
    EXPECT_TRUE(loader.loading());
    driver.RunFrames(10);
    // Four tasks move the fraction by a quarter each. Nothing stands between "0.5" and "0.75"
    // because the third task only waits and writes no entry.
    EXPECT_EQ(trace, (Trace{"start", "task 1", "0.25", "task 2", "0.5", "0.75", "task 4", "1", "finish"}));
    // One frame, two frames, one frame, one frame: each task waits its own time after the one before.
    EXPECT_EQ(progressFrames, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(loader.loading());
    EXPECT_EQ(loader.count(), 0u);
}

TEST_F(LoadTaskTest, EachKindOfTaskHoldsTheRunAsLongAsItWaits) {
    bool ready = false;
    struct Case {
        std::string name;
        std::function<void(LoadTask&)> add;
        int frame;  // of the progress event, the run starting on frame 0 at 60 frames a second
    };
    const std::vector<Case> cases = {
        {"action", [](LoadTask& l) { l.AddTask([] {}); }, 1},
        {"null action", [](LoadTask& l) { l.AddTask(std::function<void()>()); }, 1},
        {"next frame", [](LoadTask& l) { l.AddTask(NextFrame{}); }, 1},
        {"half a second", [](LoadTask& l) { l.AddTask(WaitForSeconds{0.5}); }, 30},
        {"real half second", [](LoadTask& l) { l.AddTask(WaitForSecondsRealtime{0.5}); }, 30},
        {"until frame 7",
         [&ready](LoadTask& l) { l.AddTask(WaitUntil{[&ready] { return ready; }}); }, 7},
        {"own routine, three frames", [](LoadTask& l) { l.AddTask(Frames(3)); }, 3},
        {"own routine that never waits", [](LoadTask& l) { l.AddTask(Frames(0)); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene puts the frame count back to 0, so the expected frames do not depend on
        // the cases before.
        TearDown();
        SetUp();
        ready = false;
        c.add(loader);
        Run();
        // The longest case needs 30 frames, 0.5 seconds at 60 a second. The limit of 40 ends the
        // loop if a task never finishes.
        for (int i = 0; i < 40 && loader.loading(); ++i) {
            // The flag is set before the step that leads from frame 6 to 7, so the waiting task
            // first sees it on frame 7.
            ready = Time::frameCount() >= 6;
            driver.Step();
        }
        EXPECT_EQ(progressFrames, (std::vector<int>{c.frame}));
        EXPECT_EQ(trace, (Trace{"start", "1", "finish"}));
    }
}

TEST_F(LoadTaskTest, AnEmptyQueueStartsAndFinishesWithoutProgress) {
    Coroutine run = Run();
    EXPECT_EQ(trace, (Trace{"start", "finish"}));
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(loader.loading());
}

TEST_F(LoadTaskTest, AnActionRunsOneFrameAfterItsTurnBegins) {
    std::vector<int> ran;
    loader.AddTask(WaitForSeconds{0.1});  // ends on frame 6
    loader.AddTask([&] { ran.push_back(Time::frameCount()); });
    loader.AddTask([&] { ran.push_back(Time::frameCount()); });
    Run();
    // The wait takes 0.1 seconds at 60 frames a second, so it ends on frame 6. Only then does the
    // first action's turn begin, which puts it on frame 7 and the second on frame 8.
    driver.RunFrames(6);
    EXPECT_TRUE(ran.empty());
    driver.Step();
    EXPECT_EQ(ran, (std::vector<int>{7}));
    driver.Step();
    EXPECT_EQ(ran, (std::vector<int>{7, 8}));
    EXPECT_EQ(progressFrames, (std::vector<int>{6, 7, 8}));
}

TEST_F(LoadTaskTest, CallsDuringARunAreDroppedAndNotRunLaterEither) {
    int late = 0;
    // A task in the middle of the run tries every call; the run goes on as queued.
    loader.AddTask([&] {
        trace.push_back("task 1");
        loader.AddTask([&] { ++late; });
        loader.AddTask(NextFrame{});
        loader.AddTask(Named(&trace, "queued routine", 0));
        loader.ClearTask();
        // Both queued tasks still count, including the one now running: nothing was added by the
        // calls above, and ClearTask removed nothing.
        EXPECT_EQ(loader.count(), 2u);
    });
    loader.AddTask(Named(&trace, "task 2", 1));
    Run();
    driver.Step();
    // A second run while the first is going ends at once: no second start, the first unharmed.
    Coroutine second = Run();
    EXPECT_FALSE(second.running());
    driver.RunFrames(5);
    EXPECT_EQ(trace, (Trace{"start", "task 1", "0.5", "task 2", "1", "finish"}));
    EXPECT_EQ(loader.count(), 0u);

    // The next run has only what is queued for it.
    trace.clear();
    // If the dropped calls had been saved up, they would surface in this run and the single task
    // would not report 1.
    loader.AddTask(Named(&trace, "next run", 0));
    Run();
    driver.RunFrames(5);
    EXPECT_EQ(trace, (Trace{"start", "next run", "1", "finish"}));
    EXPECT_EQ(late, 0);
}

TEST_F(LoadTaskTest, ClearTaskWhileIdleEmptiesTheQueue) {
    loader.AddTask([this] { trace.push_back("cleared"); });
    loader.AddTask(WaitForSeconds{1});
    loader.ClearTask();
    EXPECT_EQ(loader.count(), 0u);
    loader.AddTask(Named(&trace, "kept", 0));
    Run();
    driver.RunFrames(3);
    // The fraction goes straight to 1, so the cleared tasks are not counted in the total either.
    EXPECT_EQ(trace, (Trace{"start", "kept", "1", "finish"}));
}

}  // namespace
