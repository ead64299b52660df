/*
 * Pins down how coroutine routines behave when they wait, nest, throw, get stopped or lose their
 * owner, frame by frame. Small routines at the top write what happened into a trace, a list of
 * frame numbers or counters, all reached through raw pointers that must outlive the routine. Tests
 * start them on a Host or through Routines::Start, move time with the driver, then compare the
 * record with exact expected frames. Code up to a routine's first wait runs inside the start call,
 * so frame 0 entries come from there and later ones from driver steps. Tests that loop over cases
 * call Reset first, so frame numbers and counters begin at zero each time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Somewhere to start routines from, with hooks into its frame calls.
class Host : public Behaviour {
public:
    // Both hooks may stay empty. Tests fill them with lambdas that capture by reference, which is
    // why TearDown empties them again.
    std::function<void(Host&)> onStart, onUpdate;

protected:
    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

// Counts its own destruction: proves a routine's frame (and its locals) went away.
struct Guard {
    // Points at a counter owned by the test. A Guard is built in place as a routine's local, never
    // copied, so one routine adds exactly one when its frame is destroyed.
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

using Trace = std::vector<std::string>;
using Frames = std::vector<int>;

Routine WaitSeconds(double seconds, Frames* resumed) {
    co_await WaitForSeconds{seconds};
    resumed->push_back(Time::frameCount());
}

// Each wait begins in the frame where the previous one ended, so any frame lost to rounding would
// show in all later entries.
Routine WaitSecondsLoop(double seconds, int times, Frames* resumed) {
    for (int i = 0; i < times; ++i) {
        co_await WaitForSeconds{seconds};
        resumed->push_back(Time::frameCount());
    }
}

Routine WaitRealtime(double seconds, Frames* resumed) {
    co_await WaitForSecondsRealtime{seconds};
    resumed->push_back(Time::frameCount());
}

Routine NextFrames(int times, Frames* resumed) {
    for (int i = 0; i < times; ++i) {
        co_await NextFrame{};
        resumed->push_back(Time::frameCount());
    }
}

// The predicate is taken by value: a coroutine keeps its parameters in its own frame, so the
// function lives as long as the wait that calls it.
Routine Until(std::function<bool()> pred, Frames* resumed) {
    co_await WaitUntil{std::move(pred)};
    resumed->push_back(Time::frameCount());
}

// Never returns by itself, so its Guard dies only when something else ends the routine. The count
// goes up after the wait, so starting it adds nothing and each frame it lives through adds one.
Routine Ticks(int* ticks, int* destroyed) {
    Guard g{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*ticks;
    }
}

// With wait 0 it never suspends and finishes inside the caller's co_await; with wait n it ends n
// frames later.
Routine Child(Trace* t, int wait) {
    t->push_back("child start");
    for (int i = 0; i < wait; ++i) co_await NextFrame{};
    t->push_back("child end");
}

Routine GrandParent(Trace* t) {
    t->push_back("gp start");
    co_await Child(t, 1);
    t->push_back("gp end");
}

// The number and the string are read after a suspension, which shows that locals survive in the
// frame, and the frame number shows when the parent went on.
Routine Parent(Trace* t, int wait) {
    int local = 42;
    std::string text = "kept";
    t->push_back("parent start");
    co_await Child(t, wait);
    t->push_back("parent resumed " + std::to_string(local) + " " + text + " @" +
                 std::to_string(Time::frameCount()));
    co_await GrandParent(t);
    t->push_back("parent end");
}

Routine Thrower(Trace* t, bool wait) {
    t->push_back("thrower");
    // With wait false the throw happens during the awaiting call itself; with true it happens a
    // frame later, when the driver resumes the routine. Errors must take the same path in both
    // cases.
    if (wait) co_await NextFrame{};
    throw std::runtime_error("boom");
}

Routine Catcher(Trace* t, bool wait) {
    try {
        co_await Thrower(t, wait);
        t->push_back("not reached");
    } catch (const std::exception& e) {
        t->push_back(std::string("caught ") + e.what());
    }
    // This wait stands after the handler because C++ does not allow co_await inside a catch block.
    // It also shows that a routine can go on waiting once it has caught an error.
    co_await NextFrame{};
    t->push_back("after");
}

Routine Uncaught(Trace* t, bool wait, int* destroyed) {
    Guard g{destroyed};
    co_await Thrower(t, wait);
    t->push_back("not reached");
}

// Takes the handle of a routine that is already running on its own, unlike Parent, which awaits a
// Routine that runs as part of itself.
Routine AwaitStarted(Coroutine other, Frames* resumed) {
    co_await other;
    resumed->push_back(Time::frameCount());
}

// The handle comes by pointer because it does not exist until StartCoroutine returns. The first
// wait gives the caller time to store it before it is read here.
Routine StopsItself(Behaviour* owner, const Coroutine* self, bool all, Trace* t, int* destroyed) {
    Guard g{destroyed};
    co_await NextFrame{};
    if (all)
        owner->StopAllCoroutines();
    else
        owner->StopCoroutine(*self);
    t->push_back("after stop");  // runs on to its next wait
    co_await NextFrame{};
    t->push_back("not reached");
}

Routine KillsOwner(Behaviour* owner, bool immediate, Trace* t, int* destroyed) {
    Guard g{destroyed};
    co_await NextFrame{};
    // The object is fetched before either kind of destruction, and owner is not used after it,
    // since the behaviour may be gone by then.
    GameObject* go = owner->gameObject();
    if (immediate)
        DestroyImmediate(go);
    else
        Destroy(go);
    t->push_back("after destroy");
    co_await NextFrame{};
    t->push_back("next frame");
    co_await NextFrame{};
    t->push_back("not reached");
}

Routine BadPredicate(Trace* t, int* destroyed) {
    Guard g{destroyed};
    // The lambda spells out its bool return type because a body that only throws would otherwise
    // be deduced as void.
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }};
    t->push_back("not reached");
}

class Routines_ : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    void TearDown() override {
        // A test may have destroyed the host, so the reference is checked first. The hooks go
        // before the scene is taken down, so nothing in teardown can call into a test's lambdas.
        if (host) host->onStart = host->onUpdate = nullptr;
        SceneFixture::TearDown();
    }
    // Gives a loop case a fresh scene and host. The records are cleared last, because a Guard that
    // dies during teardown still adds to destroyed.
    void Reset() {
        TearDown();
        SetUp();
        frames.clear();
        trace.clear();
        ticks = destroyed = 0;
    }
    Ref<Host> host;
    Frames frames;
    Trace trace;
    int ticks = 0, destroyed = 0;
};

TEST_F(Routines_, WaitForSecondsResumesOnTheFrameWhereTheTimeIsReached) {
    struct Case {
        double frameTime, seconds;
        int frame;
    };
    // The expected frame is the wait divided by the frame time, rounded up, and at least 1: 0.51 s
    // at 1/60 is 30.6 frames, so 31, and 0.25 s at 0.1 is 2.5, so 3. The 600 s case adds up 36000
    // steps, where rounding error could shift the result by a frame.
    for (auto c : std::vector<Case>{{1.0 / 60, 0.5, 30},
                                    {1.0 / 60, 1.0, 60},
                                    {1.0 / 60, 1.0 / 60, 1},
                                    {1.0 / 60, 0.0, 1},
                                    {1.0 / 60, 0.51, 31},
                                    {1.0 / 30, 0.5, 15},
                                    {0.02, 0.1, 5},
                                    {0.1, 0.25, 3},
                                    {1.0 / 60, 600.0, 36000}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.frameTime);
        Reset();
        driver.frameTime(c.frameTime);
        host->StartCoroutine(WaitSeconds(c.seconds, &frames));
        // Stops one frame short to catch an early resume. For frame 1 this runs nothing, so the
        // check below shows that even a zero wait does not finish inside StartCoroutine.
        driver.RunFrames(c.frame - 1);
        EXPECT_TRUE(frames.empty());
        driver.Step();
        EXPECT_EQ(frames, Frames{c.frame});
    }
}

TEST_F(Routines_, RepeatedWaitsDoNotDrift) {
    host->StartCoroutine(WaitSecondsLoop(0.5, 40, &frames));
    driver.RunFor(20.0);
    ASSERT_EQ(frames.size(), 40u);
    // Half a second is 30 frames, so the resumes fall on 30, 60 and so on up to 1200, the last
    // frame of the 20 s run.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], 30 * static_cast<int>(i + 1));
}

TEST_F(Routines_, WaitsCountFromTheFrameTheyStartIn) {
    // Started from Start and from Update of frame 1, whose time is 1/60 s.
    host->onStart = [&](Host& h) { h.StartCoroutine(WaitSeconds(0.5, &frames)); };
    host->onUpdate = [&](Host& h) {
        // Update runs every frame, so without this check each later frame would start four more
        // routines.
        if (Time::frameCount() != 1) return;
        h.StartCoroutine(WaitSeconds(0.5, &frames));
        h.StartCoroutine(WaitSeconds(0.0, &frames));
        h.StartCoroutine(NextFrames(1, &frames));
        h.StartCoroutine(Until([] { return true; }, &frames));
    };
    driver.RunFrames(40);
    // The zero wait, the next-frame wait and the condition that is already true all resume in
    // frame 2, not in the frame that started them. The half-second waits count 30 frames from
    // frame 1 and end at 31.
    EXPECT_EQ(frames, (Frames{2, 2, 2, 31, 31}));
}

TEST_F(Routines_, WaitForSecondsCountsGameTime) {
    // At half scale a frame adds 1/120 s of game time, so 0.5 s takes 60 frames, while the
    // realtime wait still takes 30.
    Time::timeScale(0.5f);
    host->StartCoroutine(WaitSeconds(0.5, &frames));
    host->StartCoroutine(WaitRealtime(0.5, &frames));
    driver.RunFrames(70);
    // The scale is set through a static call and belongs to no object of this test, so it is put
    // back here.
    Time::timeScale(1);
    EXPECT_EQ(frames, (Frames{30, 60}));
}

TEST_F(Routines_, StartCoroutineRunsAtOnceUpToTheFirstWait) {
    host->StartCoroutine(Parent(&trace, 1));
    EXPECT_EQ(trace, (Trace{"parent start", "child start"}));
}

TEST_F(Routines_, NextFrameAndWaitUntil) {
    bool flag = false;
    int checks = 0;
    host->StartCoroutine(NextFrames(3, &frames));
    host->StartCoroutine(Until(
        [&] {
            ++checks;
            return flag;
        },
        &frames));
    driver.RunFrames(5);
    EXPECT_EQ(frames, (Frames{1, 2, 3}));
    EXPECT_EQ(checks, 5);  // once per frame
    flag = true;
    // The first of these frames makes the sixth check and resumes the routine; the second shows
    // that a finished wait is not checked again.
    driver.RunFrames(2);
    EXPECT_EQ(frames, (Frames{1, 2, 3, 6}));
    EXPECT_EQ(checks, 6);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(Routines_, AnAwaitedRoutineRunsInsideItsParent) {
    struct Case {
        int childWait;
        Trace expected;
    };
    for (auto& c : std::vector<Case>{
             {0,
              {"parent start", "child start", "child end", "parent resumed 42 kept @0", "gp start",
               "child start"}},
             {2,
              {"parent start", "child start", "child end", "parent resumed 42 kept @2", "gp start",
               "child start"}},
         }) {
        SCOPED_TRACE(c.childWait);
        Reset();
        host->StartCoroutine(Parent(&trace, c.childWait));
        // With a childWait of 0 this runs no frames: the first child has already ended inside
        // StartCoroutine, so the parent's line carries @0.
        driver.RunFrames(c.childWait);
        EXPECT_EQ(trace, c.expected);  // the child resumed and its parent went on in the same frame
        // One frame ends the inner child, then GrandParent, then Parent, with no extra frame for
        // each level.
        driver.Step();
        EXPECT_EQ(trace.back(), "parent end");
        EXPECT_EQ(Routines::Count(), 0u);
    }
}

TEST_F(Routines_, AnErrorInAnAwaitedRoutineReachesTheParent) {
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "thrown after a wait" : "thrown at once");
        Reset();
        host->StartCoroutine(Catcher(&trace, wait));
        // Two frames cover both cases: an immediate throw is caught at frame 0 and "after" follows
        // in frame 1, a delayed one is caught in frame 1 with "after" in frame 2.
        driver.RunFrames(2);
        EXPECT_EQ(trace, (Trace{"thrower", "caught boom", "after"}));
        for (auto& line : console) EXPECT_NE(line.type, LogType::Exception) << line.text;

        Reset();
        host->StartCoroutine(Uncaught(&trace, wait, &destroyed));
        driver.RunFrames(2);
        EXPECT_EQ(trace, (Trace{"thrower"}));
        EXPECT_TRUE(Logged(LogType::Exception, "Routine failed: boom"));
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(Routines::Count(), 0u);
    }
}

TEST_F(Routines_, AnErrorInAWaitConditionEndsTheRoutine) {
    host->StartCoroutine(BadPredicate(&trace, &destroyed));
    host->StartCoroutine(Ticks(&ticks, &destroyed));
    driver.RunFrames(3);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(Logged(LogType::Exception, "Routine failed: bad predicate"));
    // Both routines share this counter, so 1 means the failed one was destroyed and Ticks was not.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(ticks, 3);  // the others go on
}

TEST_F(Routines_, AwaitingAStartedCoroutine) {
    Coroutine other = host->StartCoroutine(WaitSeconds(0.5, &frames));
    EXPECT_TRUE(other.running());
    host->StartCoroutine(AwaitStarted(other, &frames));
    driver.RunFrames(29);
    EXPECT_TRUE(frames.empty());
    driver.RunFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], 30);
    // Whether the waiter goes on in the frame the other ends or in the next one is left open, so
    // either passes.
    EXPECT_GE(frames[1], 30);
    EXPECT_LE(frames[1], 31);
    EXPECT_FALSE(other.running());

    // A stopped routine counts as ended.
    frames.clear();
    Coroutine endless = host->StartCoroutine(Ticks(&ticks, &destroyed));
    host->StartCoroutine(AwaitStarted(endless, &frames));
    driver.RunFrames(3);
    EXPECT_TRUE(frames.empty());
    host->StopCoroutine(endless);
    EXPECT_FALSE(endless.running());
    driver.RunFrames(1);
    // The first half ended at frame 31, three more frames ran, and the waiter resumes on the one
    // after the stop.
    EXPECT_EQ(frames, Frames{35});
    // Awaiting nothing resumes on the next frame.
    host->StartCoroutine(AwaitStarted(Coroutine{}, &frames));
    driver.Step();
    EXPECT_EQ(frames.size(), 2u);
}

TEST_F(Routines_, StopCoroutineAndStopAllCoroutines) {
    Coroutine a = host->StartCoroutine(Ticks(&ticks, &destroyed));
    host->StartCoroutine(Ticks(&ticks, &destroyed));
    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    int otherTicks = 0;
    other->StartCoroutine(Ticks(&otherTicks, &destroyed));
    driver.Step();
    EXPECT_EQ(ticks, 2);

    host->StopCoroutine(a);
    EXPECT_EQ(destroyed, 1);  // its frame goes at once
    host->StopCoroutine(a);   // twice: harmless
    host->StopCoroutine(Coroutine{});
    driver.Step();
    // Two ticks from the first frame plus one from the routine still running.
    EXPECT_EQ(ticks, 3);

    host->StopAllCoroutines();
    EXPECT_EQ(destroyed, 2);
    driver.RunFrames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(otherTicks, 5);  // another owner's routines are not touched
    EXPECT_EQ(Routines::Count(), 1u);
}

TEST_F(Routines_, StoppingFromInsideTheRoutine) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "StopAllCoroutines" : "StopCoroutine");
        Reset();
        Coroutine self;
        // The routine stops at its first wait before this assignment takes place, and reads self
        // through the pointer during the next Step.
        self = host->StartCoroutine(StopsItself(host.get(), &self, all, &trace, &destroyed));
        driver.Step();
        EXPECT_EQ(trace, Trace{"after stop"});
        // Already 1 after a single Step: the stopped routine ran on to its second wait and its
        // frame was destroyed there.
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(self.running());
        driver.RunFrames(3);
        EXPECT_EQ(trace, Trace{"after stop"});
        EXPECT_EQ(Routines::Count(), 0u);
    }
}

TEST_F(Routines_, ARoutineEndsWithItsOwner) {
    struct Case {
        const char* what;
        std::function<void(Host&)> act;
        // An immediate end leaves ticks at 3. A deferred one lets the routine run once more in the
        // coming frame, giving 4, before it is destroyed.
        bool endsAtOnce;  // else at the end of the frame
        bool ends;
    };
    const std::vector<Case> cases = {
        {"Destroy of the object", [](Host& h) { Destroy(h.gameObject()); }, false, true},
        {"Destroy of the behaviour", [](Host& h) { Destroy(&h); }, false, true},
        {"DestroyImmediate of the object", [](Host& h) { DestroyImmediate(h.gameObject()); }, true, true},
        {"Destroy of the parent", [](Host& h) { Destroy(h.gameObject()->parent()); }, false, true},
        {"SetActive(false)", [](Host& h) { h.gameObject()->SetActive(false); }, true, true},
        {"SetActive(false) of the parent", [](Host& h) { h.gameObject()->parent()->SetActive(false); }, true,
         true},
        {"moved under an inactive object",
         [](Host& h) {
             auto* off = GameObject::Create("Off");
             off->SetActive(false);
             h.gameObject()->SetParent(off);
         },
         true, true},
        {"enabled = false (keeps running)", [](Host& h) { h.enabled(false); }, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Every case gets a parent, since two of them act on the host's parent.
        host->gameObject()->SetParent(GameObject::Create("Parent"));
        host->StartCoroutine(Ticks(&ticks, &destroyed));
        driver.RunFrames(3);
        c.act(*host);
        EXPECT_EQ(destroyed, c.endsAtOnce ? 1 : 0);
        driver.Step();
        EXPECT_EQ(ticks, c.endsAtOnce ? 3 : 4);
        EXPECT_EQ(destroyed, c.ends ? 1 : 0);
        driver.RunFrames(3);
        // A routine that outlives the act has 3 + 1 + 3 = 7 ticks; an ended one keeps the count it
        // had after the single Step.
        EXPECT_EQ(ticks, c.ends ? (c.endsAtOnce ? 3 : 4) : 7);
        EXPECT_EQ(Routines::Count(), c.ends ? 0u : 1u);
    }
}

TEST_F(Routines_, AnOwnerDestroyedFromInsideItsRoutine) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        Reset();
        host->StartCoroutine(KillsOwner(host.get(), immediate, &trace, &destroyed));
        driver.RunFrames(4);
        EXPECT_FALSE(host);
        // Both ways of destroying let the running code reach its next wait, and neither lets it
        // resume, so "next frame" is missing.
        EXPECT_EQ(trace, Trace{"after destroy"});
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(Routines::Count(), 0u);
    }
}

TEST_F(Routines_, AnInactiveObjectCannotStartARoutine) {
    host->gameObject()->SetActive(false);
    Coroutine c = host->StartCoroutine(Parent(&trace, 1));
    EXPECT_FALSE(c.running());
    // Calling Parent only creates the routine. Its body has not run when the start is refused, so
    // not even "parent start" is recorded.
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(
        Logged(LogType::Error, "Coroutine couldn't be started because the game object 'Host' is inactive!"));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(Routines_, AFreeRoutineBoundToALifeEndsWhenItDies) {
    auto* obj = GameObject::Create("Obj");
    Routines::Start(Ticks(&ticks, &destroyed), obj->life());
    Routines::Start(Ticks(&ticks, &destroyed));  // unbound: runs until stopped
    driver.RunFrames(2);
    EXPECT_EQ(ticks, 4);
    DestroyImmediate(obj);
    driver.RunFrames(2);
    // Two routines gave 4 ticks in two frames; after the object dies the unbound one adds 2 more
    // by itself.
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(destroyed, 1);
    // The unbound routine has no owner to end it, so it is cleared here, and its Guard brings the
    // count to 2 at once.
    Routines::Clear();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
