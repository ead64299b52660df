#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/TimerManager.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    // The list outlives a test, so clearing it on both sides keeps out foreign timers and drops
    // callbacks that refer to a finished test's locals.
    void SetUp() override { TimerManager::StopAllTimer(); }
    void TearDown() override { TimerManager::StopAllTimer(); }

    static bool Listed(int64_t id) {
        for (auto& t : TimerManager::timers())
            if (t->id == id) return true;
        return false;
    }
};

// What a timer did: each argument passed to function, and "end" for Endfunction, in order.
struct Trace {
    std::vector<std::string> calls;
    // The callback keeps the address of this Trace, which must therefore stay in place while its
    // timer can still fire.
    std::function<void(int)> f() {
        return [this](int n) { calls.push_back(std::to_string(n)); };
    }
    std::function<void()> e() {
        return [this] { calls.push_back("end"); };
    }
};

TEST_F(TimerTest, LoopCountsFireAndEndAsCounted) {
    struct Case {
        // The callback receives the firings left after the current one: 3 gives 2, 1, 0 and then
        // the end. 0 acts like 1, and a negative count is passed on unchanged and does not run
        // out.
        int loopCount;
        int steps;  // 1 s frames on a 1 s timer
        std::vector<std::string> expected;
        bool listedAfter;
    };
    const std::vector<Case> cases = {
        {1, 3, {"0", "end"}, false},
        {0, 3, {"0", "end"}, false},
        {-1, 4, {"-1", "-1", "-1", "-1"}, true},
        {-5, 2, {"-5", "-5"}, true},
        {3, 5, {"2", "1", "0", "end"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("loopCount " + std::to_string(c.loopCount));
        // Drops the endless timers of the -1 and -5 rows before the next step, since the Trace
        // they point to ended with its iteration.
        TimerManager::StopAllTimer();
        Trace trace;
        int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), trace.e(), c.loopCount);
        for (int i = 0; i < c.steps; ++i) TimerManager::Step(1.0f);
        EXPECT_EQ(trace.calls, c.expected);
        EXPECT_EQ(Listed(id), c.listedAfter);
    }
}

TEST_F(TimerTest, HalfSecondFramesFireEverySecondAndEndRightAfterTheLast) {
    Trace trace;
    int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), trace.e(), 3);
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < 6; ++i) {
        // Emptied per frame to show where each call falls: 0.5 + 0.5 reaches the interval in
        // frames 1, 3 and 5, counted from 0.
        trace.calls.clear();
        TimerManager::Step(0.5f);
        perFrame.push_back(trace.calls);
        if (i < 5) {
            EXPECT_TRUE(Listed(id)) << "frame " << i;
        }
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(perFrame, (std::vector<V>{{}, {"2"}, {}, {"1"}, {}, {"0", "end"}}));
    EXPECT_FALSE(Listed(id));
    EXPECT_TRUE(TimerManager::timers().empty());
}

TEST_F(TimerTest, LongFrameFiresOnceAndDropsTheOvershoot) {
    Trace trace;
    int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), nullptr, -1);
    // time returns to 0, not to the 4 s left over, so the missed firings are not made up.
    TimerManager::Step(5.0f);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"-1"}));
    ASSERT_TRUE(Listed(id));
    EXPECT_EQ(TimerManager::timers()[0]->time, 0.0f);
    // The count starts over: nothing until a full interval has passed again.
    TimerManager::Step(0.9f);
    EXPECT_EQ(trace.calls.size(), 1u);
    // As floats, 0.9f + 0.1f rounds to 1.0f, and reaching the interval exactly is enough to fire.
    TimerManager::Step(0.1f);
    EXPECT_EQ(trace.calls.size(), 2u);
}

TEST_F(TimerTest, TimersFiringTogetherFireInReverseOrderOfAddition) {
    std::vector<int> order;
    // k is captured by value, so each callback pushes its own index. Walking from the back means
    // that removing the current timer does not shift those still to come.
    for (int k = 0; k < 4; ++k)
        TimerManager::AddTimerEvent(
            1.0f, [&order, k](int) { order.push_back(k); }, nullptr, -1);
    TimerManager::Step(1.0f);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(TimerTest, TimerWithoutCallbacksCountsDownAndLeaves) {
    // Null callbacks are skipped, but the count still drops from 2 to 0.
    int64_t id = TimerManager::AddTimerEvent(1.0f, nullptr, nullptr, 2);
    TimerManager::Step(1.0f);
    EXPECT_TRUE(Listed(id));
    TimerManager::Step(1.0f);
    EXPECT_FALSE(Listed(id));
}

TEST_F(TimerTest, CancelEndsWithoutCallbacksStopFreezesInPlace) {
    struct Case {
        const char* name;
        void (*act)(int64_t);
        bool listedAfter;
    };
    // Cancel removes the timer without calling Endfunction; stop keeps it listed but frozen. With
    // both, in either order, stop wins, because a stopped timer is passed over before its
    // cancellation can remove it.
    const std::vector<Case> cases = {
        {"cancel", &TimerManager::CancelITimer, false},
        {"stop", &TimerManager::StopTimer, true},
        {"stop and cancel",
         [](int64_t id) {
             TimerManager::StopTimer(id);
             TimerManager::CancelITimer(id);
         },
         true},
        {"cancel and stop",
         [](int64_t id) {
             TimerManager::CancelITimer(id);
             TimerManager::StopTimer(id);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimerManager::StopAllTimer();
        Trace trace;
        int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), trace.e(), 2);
        int64_t other = TimerManager::AddTimerEvent(1.0f, nullptr, nullptr, -1);
        // The action comes halfway through the wait. The six seconds after it would cover both
        // firings and the end if the timer still ran.
        TimerManager::Step(0.5f);
        c.act(id);
        for (int i = 0; i < 6; ++i) TimerManager::Step(1.0f);
        EXPECT_TRUE(trace.calls.empty());
        EXPECT_EQ(Listed(id), c.listedAfter);
        EXPECT_TRUE(Listed(other));
    }
}

TEST_F(TimerTest, CancelledTimerIsGoneAfterTheNextStep) {
    int64_t id = TimerManager::AddTimerEvent(10.0f, nullptr, nullptr, 1);
    TimerManager::CancelITimer(id);
    EXPECT_TRUE(Listed(id));
    // Even a step of zero length removes it: the flag decides, not the 10 s interval.
    TimerManager::Step(0.0f);
    EXPECT_FALSE(Listed(id));
}

TEST_F(TimerTest, UnknownIdChangesNothing) {
    Trace trace;
    int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), nullptr, 2);
    // One timer is listed, so id + 1 matches nothing. Had ResetTimerLoop hit it, the callback
    // would receive 8 instead of 1.
    int64_t unknown = id + 1;
    TimerManager::StopTimer(unknown);
    TimerManager::CancelITimer(unknown);
    TimerManager::ResetTimerLoop(unknown, 9);
    TimerManager::ResetTimerTime(unknown, 0.9f);
    TimerManager::Step(1.0f);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"1"}));
}

TEST_F(TimerTest, ResetTimerTimeRestartsOrShortensTheWait) {
    Trace trace;
    int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), nullptr, -1);
    TimerManager::Step(0.75f);
    // Without this restart the next step would bring the time to 1.5 s and fire.
    TimerManager::ResetTimerTime(id, 0);
    TimerManager::Step(0.75f);
    EXPECT_TRUE(trace.calls.empty()) << "a restart needs the full interval again";
    TimerManager::Step(0.25f);
    EXPECT_EQ(trace.calls.size(), 1u);

    // The value is time already elapsed, not time left: from 0.9, another 0.1 reaches the
    // interval.
    TimerManager::ResetTimerTime(id, 0.9f);
    TimerManager::Step(0.1f);
    EXPECT_EQ(trace.calls.size(), 2u);
}

TEST_F(TimerTest, ResetTimerLoopChangesTheFiringsLeft) {
    Trace trace;
    int64_t id = TimerManager::AddTimerEvent(1.0f, trace.f(), trace.e(), -1);
    TimerManager::Step(1.0f);
    // Gives the endless timer two more firings, 1 and 0, and then the end; the last two steps find
    // it gone.
    TimerManager::ResetTimerLoop(id, 2);
    for (int i = 0; i < 4; ++i) TimerManager::Step(1.0f);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"-1", "1", "0", "end"}));
    EXPECT_FALSE(Listed(id));
}

TEST_F(TimerTest, TimerAddedFromACallbackStartsCountingNextFrame) {
    Trace inner;
    int64_t innerId = 0;
    TimerManager::AddTimerEvent(
        1.0f, [&](int) { innerId = TimerManager::AddTimerEvent(1.0f, inner.f(), nullptr, 1); }, nullptr, 1);
    TimerManager::Step(1.0f);
    ASSERT_TRUE(Listed(innerId));
    // The outer timer had one loop and has left, so back() is the inner one. It was appended
    // behind the walk's position, so the running step did not count it.
    EXPECT_EQ(TimerManager::timers().back()->time, 0.0f) << "not advanced in the frame it was added";
    EXPECT_TRUE(inner.calls.empty());
    TimerManager::Step(1.0f);
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"0"}));
}

TEST_F(TimerTest, CallbackAddingManyTimersKeepsTheFiredRecordIntact) {
    // Growing the list from inside a callback must not disturb the record being fired.
    Trace trace;
    int64_t id = TimerManager::AddTimerEvent(
        1.0f,
        [&](int n) {
            for (int i = 0; i < 200; ++i) TimerManager::AddTimerEvent(100.0f, nullptr, nullptr, 1);
            // Runs after the list has grown, so it depends on the closure being called still
            // existing.
            trace.calls.push_back(std::to_string(n));
        },
        trace.e(), 1);
    TimerManager::Step(1.0f);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"0", "end"}));
    EXPECT_FALSE(Listed(id));
    EXPECT_EQ(TimerManager::timers().size(), 200u);
}

TEST_F(TimerTest, StopAllTimerFromACallbackEndsTheWalk) {
    std::vector<int> order;
    TimerManager::AddTimerEvent(
        1.0f, [&](int) { order.push_back(0); }, nullptr, -1);
    TimerManager::AddTimerEvent(
        1.0f,
        [&](int) {
            order.push_back(1);
            // The walk goes 2, 1, 0, so timer 0 is still to come when the list is cleared. The new
            // timer takes index 0, just where the old walk would look next.
            TimerManager::StopAllTimer();
            TimerManager::AddTimerEvent(
                1.0f, [&](int) { order.push_back(9); }, nullptr, -1);
        },
        nullptr, -1);
    TimerManager::AddTimerEvent(
        1.0f, [&](int) { order.push_back(2); }, nullptr, -1);
    TimerManager::Step(1.0f);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    // The timer added after the clear is the only one left, untouched by the ended walk.
    ASSERT_EQ(TimerManager::timers().size(), 1u);
    EXPECT_EQ(TimerManager::timers()[0]->time, 0.0f);
    TimerManager::Step(1.0f);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 9}));
}

TEST_F(TimerTest, StopAllTimerFromAnEndCallbackEndsTheWalk) {
    std::vector<int> order;
    TimerManager::AddTimerEvent(
        1.0f, [&](int) { order.push_back(0); }, nullptr, -1);
    // Added last, so visited first: its single firing leads straight to Endfunction, which clears
    // the list before timer 0 is reached.
    TimerManager::AddTimerEvent(
        1.0f, nullptr, [] { TimerManager::StopAllTimer(); }, 1);
    TimerManager::Step(1.0f);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(TimerManager::timers().empty());
}

TEST_F(TimerTest, StopAllTimerStopsRecordsHeldElsewhere) {
    auto info = std::make_shared<TimerInfo>();
    info->id = 42;
    info->interval = 1.0f;
    TimerManager::AddTimerEvent(info);
    // Clearing also flags each record, so a holder of the shared_ptr can tell that its timer was
    // stopped.
    TimerManager::StopAllTimer();
    EXPECT_TRUE(info->stop);
    EXPECT_TRUE(TimerManager::timers().empty());
}

TEST_F(TimerTest, CallbackCancellingAnotherTimerOnlyFlagsIt) {
    Trace victim;
    // The victim is older, so the canceller runs first. Both are due in this step, but the flag is
    // checked before the victim can fire.
    int64_t victimId = TimerManager::AddTimerEvent(1.0f, victim.f(), victim.e(), -1);
    TimerManager::AddTimerEvent(
        1.0f, [&](int) { TimerManager::CancelITimer(victimId); }, nullptr, -1);
    TimerManager::Step(1.0f);
    EXPECT_TRUE(victim.calls.empty());
    EXPECT_FALSE(Listed(victimId)) << "reached later in the same walk, so removed in this step";
    EXPECT_EQ(TimerManager::timers().size(), 1u);
}

TEST_F(TimerTest, AddingARecordKeepsItUnchanged) {
    auto info = std::make_shared<TimerInfo>();
    info->id = 7;
    info->interval = 2.0f;
    info->time = 1.5f;
    info->loopnumber = 4;
    // The list shares the record itself, not a copy, and the caller's id is kept.
    EXPECT_EQ(TimerManager::AddTimerEvent(info), 7);
    ASSERT_EQ(TimerManager::timers().size(), 1u);
    EXPECT_EQ(TimerManager::timers()[0], info);
    EXPECT_EQ(TimerManager::AddTimerEvent(nullptr), 0);
    EXPECT_EQ(TimerManager::timers().size(), 1u);
    TimerManager::Step(0.5f);  // counts on from the 1.5 s it came with
    EXPECT_EQ(info->loopnumber, 3);
}

TEST(TimerInfoTest, CloneCopiesCallbacksAndSettingsButNotState) {
    int fired = 0, ended = 0;
    TimerInfo a;
    a.loopnumber = 5;
    a.interval = 2.5f;
    // Too large for 32 bits, so a narrowed id would show.
    a.id = -123456789012345;
    a.time = 1.25f;
    a.stop = true;
    a.release = true;
    a.function = [&](int) { ++fired; };
    a.Endfunction = [&] { ++ended; };
    auto b = a.Clone();
    ASSERT_NE(b.get(), &a);
    EXPECT_EQ(b->loopnumber, 5);
    EXPECT_EQ(b->interval, 2.5f);
    EXPECT_EQ(b->id, a.id);
    EXPECT_EQ(b->time, 0.0f);
    EXPECT_FALSE(b->stop);
    EXPECT_FALSE(b->release);
    // Emptying the originals shows that the clone holds callbacks of its own.
    a.function = nullptr;
    a.Endfunction = nullptr;
    ASSERT_TRUE(b->function && b->Endfunction);
    b->function(0);
    b->Endfunction();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ended, 1);
}

TEST(TimerInfoTest, NewRecordStartsAtOneLoop) {
    TimerInfo t;
    EXPECT_EQ(t.loopnumber, 1);
    EXPECT_FALSE(t.stop || t.release);
}

TEST_F(TimerTest, IdsAreDistinct) {
    std::set<int64_t> ids;
    // The set drops repeats, so two equal ids would bring its size below 1000.
    for (int i = 0; i < 1000; ++i) ids.insert(TimerManager::AddTimerEvent(1.0f, nullptr, nullptr, 1));
    EXPECT_EQ(ids.size(), 1000u);
}

// The component in a scene: advanced by the frame loop, and its destruction empties the list.
class TimerSceneTest : public TimerTest {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        engine::Scene::Active().Clear();
        engine::Runtime::ResetTime();
    }
    void TearDown() override {
        // The scene goes first, since destroying a TimerManager component touches the static list
        // that the base then empties.
        engine::Scene::Active().Clear();
        TimerTest::TearDown();
    }
};

TEST_F(TimerSceneTest, ComponentAdvancesTimersAndItsDestructionEmptiesTheList) {
    Trace trace;
    // Added before the manager exists: waits for its first frame step.
    TimerManager::AddTimerEvent(1.0f, trace.f(), trace.e(), -1);
    auto* go = engine::GameObject::Create("Timers");
    go->AddComponent<TimerManager>();
    engine::headless::HeadlessDriver driver(0.25);
    // Four frames of 0.25 s add up to the 1 s interval, so the timer fires once, in the last of
    // them.
    driver.RunFrames(4);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"-1"}));

    // Keeps the record alive after its removal, so that its released callbacks can be checked.
    auto keep = TimerManager::timers()[0];
    engine::Destroy(go);
    driver.Step();
    EXPECT_TRUE(TimerManager::timers().empty());
    EXPECT_FALSE(keep->function) << "callbacks are released with the manager";
    EXPECT_FALSE(keep->Endfunction);
    // Two more seconds, in which a surviving timer would fire twice.
    driver.RunFrames(8);
    EXPECT_EQ(trace.calls.size(), 1u);
}

TEST_F(TimerSceneTest, CallbackDestroyingTheManagerEndsTheWalkSafely) {
    auto* go = engine::GameObject::Create("Timers");
    go->AddComponent<TimerManager>();
    std::vector<int> order;
    TimerManager::AddTimerEvent(
        0.1f, [&](int) { order.push_back(0); }, nullptr, -1);
    // The callback reads its capture after the manager is gone; the sanitizer build catches a callback
    // destroyed while it runs.
    std::string big(64, 'x');
    TimerManager::AddTimerEvent(
        0.1f,
        [&, big](int) {
            // Takes effect inside the callback, whereas Destroy would wait, so the walk must
            // notice on return that the list is gone. The older timer is due in this step too,
            // since 0.25 exceeds 0.1, but it is not reached.
            engine::DestroyImmediate(go);
            order.push_back(static_cast<int>(big.size()));  // the capture is still ours to read
        },
        nullptr, -1);
    engine::headless::HeadlessDriver driver(0.25);
    driver.Step();
    EXPECT_EQ(order, (std::vector<int>{64}));
    EXPECT_TRUE(TimerManager::timers().empty());
}

}  // namespace
