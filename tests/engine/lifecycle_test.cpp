#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Shared by the probes of a test. It also receives the calls made while a scene is torn down,
// which is why SetUp clears it.
std::vector<std::string> g_log;

// Writes its lifecycle calls to g_log as "object:Call"; the hooks let a test act from inside a callback.
class Probe : public Behaviour {
public:
    using Hook = std::function<void(Probe&)>;
    bool traceFrames = false;  // also log Update, FixedUpdate and LateUpdate
    // Counted even when traceFrames is off, so tests over many frames can check totals without
    // filling the log.
    int starts = 0, updates = 0, fixedUpdates = 0, lateUpdates = 0;
    // An empty hook is skipped. A set one runs after the call has been counted and logged.
    Hook onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

    void ClearHooks() {
        onAwake = onEnable = onStart = onUpdate = onLateUpdate = onDisable = onDestroy = nullptr;
    }

protected:
    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override {
        ++starts;
        Note("Start", onStart);
    }
    void Update() override {
        ++updates;
        Frame("Update", onUpdate);
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        // There is no hook for this phase; the nullptr becomes an empty Hook.
        Frame("FixedUpdate", nullptr);
    }
    void LateUpdate() override {
        ++lateUpdates;
        Frame("LateUpdate", onLateUpdate);
    }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

private:
    void Note(const char* what, const Hook& hook) {
        g_log.push_back(name() + ":" + what);
        // The hook must stay the last step here and in Frame: it may destroy this probe, so no
        // member may be read once it returns.
        if (hook) hook(*this);
    }
    void Frame(const char* what, const Hook& hook) {
        if (traceFrames) g_log.push_back(name() + ":" + what);
        if (hook) hook(*this);
    }
};
BINGO_REGISTER_COMPONENT(Probe);

using Log = std::vector<std::string>;

class Lifecycle : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        g_log.clear();
    }
    void TearDown() override {
        // Hooks capture test locals; the scene is cleared after they are gone.
        for (auto* p : GameObject::FindObjectsOfType<Probe>(true)) p->ClearHooks();
        SceneFixture::TearDown();
    }
    // Lets the cases of a table start like separate tests, with the old scene torn down and the
    // log emptied.
    void Reset() {
        TearDown();
        SetUp();
    }
    // One frame, marked "|" in the log so a test can tell which frame a call came in.
    void Frame() {
        g_log.push_back("|");
        driver.Step();
    }
    static Probe* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        auto* go = GameObject::Create(name, parent);
        // Set before the component is added, so an inactive probe gets no Awake yet. On an active
        // object Awake and OnEnable run inside AddComponent, before the caller can set a hook;
        // tests that hook those two therefore create the object inactive and activate it later.
        go->SetActive(active);
        return go->AddComponent<Probe>();
    }
    static size_t CountOf(const std::string& entry) {
        return static_cast<size_t>(std::count(g_log.begin(), g_log.end(), entry));
    }
    // Everything awoken got its OnDestroy, everything enabled its OnDisable.
    static void ExpectBalanced() {
        for (auto& e : g_log) {
            auto colon = e.find(':');
            // Frame marks and notes such as "queued" have no colon and name no object.
            if (colon == std::string::npos) continue;
            // Keeps the colon, so "A:Awake" gives "A:". Counts go by name: two probes on one
            // object are checked as a sum. Call this only after the probes have been destroyed, or
            // a living one counts as unbalanced.
            auto who = e.substr(0, colon + 1);
            EXPECT_EQ(CountOf(who + "Awake"), CountOf(who + "OnDestroy")) << who;
            EXPECT_EQ(CountOf(who + "OnEnable"), CountOf(who + "OnDisable")) << who;
        }
    }
};

// ---- lifecycle order ----

TEST_F(Lifecycle, CallOrderAcrossActivationEnablingAndDestruction) {
    struct Case {
        const char* what;
        std::function<void()> run;
        Log expected;
    };
    // The lambdas run only in the loop below, after Reset, so building the table touches no scene.
    // Update calls are absent from the expected logs because traceFrames stays off.
    const std::vector<Case> cases = {
        {"active object: Awake and OnEnable at once, Start on the first frame only",
         [&] {
             Make("A");
             Frame();
             Frame();
         },
         {"A:Awake", "A:OnEnable", "|", "A:Start", "|"}},
        {"created inactive: nothing (not even Start) until activated",
         [&] {
             auto* p = Make("A", nullptr, false);
             Frame();
             p->gameObject()->SetActive(true);
             Frame();
         },
         {"|", "A:Awake", "A:OnEnable", "|", "A:Start"}},
        {"child of an inactive parent wakes with the parent, parent first",
         [&] {
             auto* p = Make("P", nullptr, false);
             // The child is active itself; only its parent holds it back.
             Make("C", p->gameObject());
             Frame();
             p->gameObject()->SetActive(true);
             Frame();
         },
         {"|", "P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "|", "P:Start", "C:Start"}},
        {"disabled behaviour: Awake without OnEnable, Start waits until enabled",
         [&] {
             auto* p = Make("A", nullptr, false);
             // Set while the object is inactive, so the probe is already disabled when Awake
             // comes.
             p->enabled(false);
             p->gameObject()->SetActive(true);
             Frame();
             p->enabled(true);
             Frame();
         },
         {"A:Awake", "|", "A:OnEnable", "|", "A:Start"}},
        {"SetActive toggles OnDisable/OnEnable; Awake and Start happen once",
         [&] {
             auto* p = Make("A");
             Frame();
             p->gameObject()->SetActive(false);
             // The second identical call must add nothing, hence a single OnDisable in the log.
             p->gameObject()->SetActive(false);
             Frame();
             p->gameObject()->SetActive(true);
             p->gameObject()->SetActive(true);
             Frame();
         },
         {"A:Awake", "A:OnEnable", "|", "A:Start", "A:OnDisable", "|", "A:OnEnable", "|"}},
        {"enabled toggles OnDisable/OnEnable, repeated values are no-ops",
         [&] {
             auto* p = Make("A");
             Frame();
             p->enabled(false);
             p->enabled(false);
             p->enabled(true);
             p->enabled(true);
         },
         {"A:Awake", "A:OnEnable", "|", "A:Start", "A:OnDisable", "A:OnEnable"}},
        {"deactivating the parent disables the child; an inactive child stays quiet",
         [&] {
             auto* p = GameObject::Create("P");
             Make("C", p);
             // Inactive in its own right, so switching the parent off and on again leaves it
             // silent.
             Make("Off", p, false);
             Frame();
             p->SetActive(false);
             p->SetActive(true);
         },
         {"C:Awake", "C:OnEnable", "|", "C:Start", "C:OnDisable", "C:OnEnable"}},
        {"enabled while inactive takes effect on activation",
         [&] {
             auto* p = Make("A");
             p->gameObject()->SetActive(false);
             // Logs nothing at this moment. The activation that follows finds the probe disabled
             // and skips OnEnable, so the last OnEnable comes from enabled(true).
             p->enabled(false);
             p->gameObject()->SetActive(true);
             p->enabled(true);
         },
         {"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable"}},
        {"never awoken: no OnDestroy",
         [&] {
             Destroy(Make("A", nullptr, false)->gameObject());
             Frame();
         },
         {"|"}},
        {"destroyed: OnDisable then OnDestroy at the end of the frame",
         [&] {
             auto* p = Make("A");
             // The object lives until the end of the coming frame, so it still gets its Start
             // there before OnDisable and OnDestroy.
             Destroy(p->gameObject());
             g_log.push_back("queued");
             Frame();
             Frame();
         },
         {"A:Awake", "A:OnEnable", "queued", "|", "A:Start", "A:OnDisable", "A:OnDestroy", "|"}},
        {"destroyed while disabled: OnDestroy without OnDisable",
         [&] {
             auto* p = Make("A");
             p->enabled(false);
             Destroy(p->gameObject());
             Frame();
         },
         {"A:Awake", "A:OnEnable", "A:OnDisable", "|", "A:OnDestroy"}},
        {"destroyed while inactive after being awoken: OnDestroy without OnDisable",
         [&] {
             auto* p = Make("A");
             p->gameObject()->SetActive(false);
             // Needs no frame, so the log has no mark before OnDestroy.
             DestroyImmediate(p->gameObject());
         },
         {"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnDestroy"}},
        {"switched off in its own Awake: no OnEnable until switched on again",
         [&] {
             auto* p = Make("A", nullptr, false);
             // Activation has to look at the state again after Awake returns. If it relied on what
             // held before, OnEnable would run on an object that has just been switched off.
             p->onAwake = [](Probe& self) { self.gameObject()->SetActive(false); };
             p->gameObject()->SetActive(true);
             Frame();
             p->gameObject()->SetActive(true);
             Frame();
         },
         {"A:Awake", "|", "A:OnEnable", "|", "A:Start"}},
        {"disabled in its own Awake: no OnEnable",
         [&] {
             auto* p = Make("A", nullptr, false);
             // The same check for the component's own flag: the object stays active, but its probe
             // is disabled.
             p->onAwake = [](Probe& self) { self.enabled(false); };
             p->gameObject()->SetActive(true);
             Frame();
         },
         {"A:Awake", "|"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.run();
        EXPECT_EQ(g_log, c.expected);
    }
}

TEST_F(Lifecycle, FramePhasesRunStartFixedUpdateUpdateLateUpdate) {
    auto* p = Make("A");
    p->traceFrames = true;
    Frame();  // 1/60 s: no fixed step is due yet
    Frame();
    // Two frames make 33.3 ms, which holds one fixed step of 20 ms, so FixedUpdate appears only in
    // the second frame and ahead of Update.
    EXPECT_EQ(g_log, (Log{"A:Awake", "A:OnEnable", "|", "A:Start", "A:Update", "A:LateUpdate", "|",
                          "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
}

TEST_F(Lifecycle, UpdateCountsFollowTheFrameRateAndFixedStepsRunAt50Hz) {
    struct Case {
        double frameTime;
        int frames;
        int updates;
        int fixed;
    };
    // The totals end exactly on a step boundary: 60 frames of 1/60 s make 1 s, or 50 steps of 20
    // ms. Rounding that loses the last step would show as 49. The 10 s case gives small errors
    // more time to add up.
    for (auto c : {Case{1.0 / 60, 60, 60, 50}, Case{1.0 / 30, 30, 30, 50}, Case{0.02, 50, 50, 50},
                   Case{1.0 / 120, 120, 120, 50}, Case{1.0 / 60, 600, 600, 500}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameTime << " x" << c.frames);
        Reset();
        auto* p = Make("A");
        driver.frameTime(c.frameTime);
        driver.RunFrames(c.frames);
        // Start shares the first frame with the first Update, so the number of updates equals the
        // number of frames.
        EXPECT_EQ(p->starts, 1);
        EXPECT_EQ(p->updates, c.updates);
        EXPECT_EQ(p->lateUpdates, c.updates);
        EXPECT_EQ(p->fixedUpdates, c.fixed);
    }
}

TEST_F(Lifecycle, ALongFrameIsCapped) {
    auto* p = Make("A");
    driver.Step(5.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), static_cast<float>(Runtime::kMaxDelta));
    EXPECT_FLOAT_EQ(Time::time(), static_cast<float>(Runtime::kMaxDelta));
    // 0.333 s divided by 0.02 s is 16.67, and only whole steps run. Without the cap, 5 s would ask
    // for 250.
    EXPECT_EQ(p->fixedUpdates, 16);  // 1/3 s of 20 ms steps
    EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, DisabledAndInactiveBehavioursGetNoFrameCalls) {
    auto* off = Make("Off");
    auto* hidden = Make("Hidden");
    auto* on = Make("On");
    driver.RunFrames(2);
    off->enabled(false);
    hidden->gameObject()->SetActive(false);
    driver.RunFrames(3);
    EXPECT_EQ(on->updates, 5);
    // Both stop at the two updates from before the switch, while the third probe goes on to 2 + 3.
    EXPECT_EQ(off->updates, 2);
    EXPECT_EQ(hidden->updates, 2);
    EXPECT_EQ(hidden->lateUpdates, 2);
}

TEST_F(Lifecycle, ObjectsCreatedDuringUpdateStartOnTheNextFrame) {
    auto* spawner = Make("Spawner");
    std::vector<Ref<Probe>> spawned;
    spawner->onUpdate = [&](Probe&) {
        // Spawns only in the first frame, so the second one can be checked with the same 200
        // probes.
        if (!spawned.empty()) return;
        // Enough to make the scene's lists grow while they are walked.
        for (int i = 0; i < 200; ++i) spawned.emplace_back(Make("S" + std::to_string(i)));
    };
    driver.Step();
    ASSERT_EQ(spawned.size(), 200u);
    // Awake and OnEnable come at once, inside AddComponent. The rest of the running frame passes
    // the new probes by, its LateUpdate included, because they have not started.
    EXPECT_EQ(CountOf("S0:Awake"), 1u);
    EXPECT_EQ(CountOf("S199:OnEnable"), 1u);
    for (auto& s : spawned) {
        EXPECT_EQ(s->starts, 0);
        EXPECT_EQ(s->updates, 0);
        EXPECT_EQ(s->lateUpdates, 0);
    }
    driver.Step();
    for (auto& s : spawned) {
        EXPECT_EQ(s->starts, 1);
        // Exactly one of each call: the frame they were born in is not made up for.
        EXPECT_EQ(s->updates, 1);
        EXPECT_EQ(s->lateUpdates, 1);
    }
}

TEST_F(Lifecycle, ComponentsAddedInsideAwakeAreAwokenOnce) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    auto* first = go->AddComponent<Probe>();
    // The new probe has no hook, so the chain stops at two. It joins the object while its
    // components are being awoken and must be neither missed nor awoken twice.
    first->onAwake = [](Probe& self) { self.gameObject()->AddComponent<Probe>(); };
    go->SetActive(true);
    EXPECT_EQ(g_log, (Log{"A:Awake", "A:Awake", "A:OnEnable", "A:OnEnable"}));
    EXPECT_EQ(go->GetComponents<Probe>().size(), 2u);
}

// ---- destruction ----

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* a = Make("A");
    a->traceFrames = true;
    auto* watcher = Make("Watcher");
    // Refs can still be asked after the target is gone, which the raw pointers cannot.
    Ref<Probe> ref(a);
    Ref<GameObject> goRef(a->gameObject());
    bool foundDuringFrame = false;
    // LateUpdate is the last callback phase before queued objects are removed. The flag is
    // overwritten each frame, so the later check speaks of the frame in which A dies.
    watcher->onLateUpdate = [&](Probe&) { foundDuringFrame = GameObject::FindByName("A") != nullptr; };
    driver.Step();
    // Drops the calls of the first frame, so the log below holds only the dying frame.
    g_log.clear();

    Destroy(a->gameObject());
    // Destroy only marks the object. Until the frame ends, refs and searches still find it, and
    // code running in between has to expect that.
    EXPECT_TRUE(ref);
    EXPECT_TRUE(a->gameObject()->destroyPending());
    EXPECT_EQ(GameObject::FindByName("A"), a->gameObject());
    EXPECT_EQ(GameObject::FindObjectsOfType<Probe>().size(), 2u);
    driver.Step();
    EXPECT_TRUE(foundDuringFrame);
    // The second frame at 60 fps crosses the first 50 Hz fixed step.
    EXPECT_EQ(g_log, (Log{"A:FixedUpdate", "A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(GameObject::FindByName("A"), nullptr);
    // Only the watcher remains.
    EXPECT_EQ(GameObject::FindObjectsOfType<Probe>().size(), 1u);
}

TEST_F(Lifecycle, DestroyFromItsOwnUpdateStillGetsLateUpdate) {
    auto* a = Make("A");
    a->traceFrames = true;
    // Queued in the middle of a frame, which the object still finishes: LateUpdate comes before
    // OnDisable. The second frame then logs nothing but its mark.
    a->onUpdate = [](Probe& self) { Destroy(self.gameObject()); };
    Frame();
    Frame();
    EXPECT_EQ(g_log, (Log{"A:Awake", "A:OnEnable", "|", "A:Start", "A:Update", "A:LateUpdate", "A:OnDisable",
                          "A:OnDestroy", "|"}));
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsWholeSubtree) {
    auto* p = Make("P");
    auto* c = Make("C", p->gameObject());
    auto* g = Make("G", c->gameObject());
    auto* hidden = Make("Hidden", p->gameObject(), false);  // never awoken
    // Components and objects are held through their common base, so one loop can check them.
    // Hidden must be freed with the rest although it gets no OnDestroy.
    std::vector<Ref<Object>> refs = {p, c, g, p->gameObject(), c->gameObject(), g->gameObject(), hidden};
    Destroy(p->gameObject());
    driver.Step();
    for (auto& r : refs) EXPECT_FALSE(r);
    for (auto* n : {"P", "C", "G"}) EXPECT_EQ(CountOf(std::string(n) + ":OnDestroy"), 1u) << n;
    EXPECT_EQ(CountOf("Hidden:OnDestroy"), 0u);
    EXPECT_TRUE(Scene::Active().roots().empty());
    // A count above zero would mean that the scene still lists a freed behaviour.
    EXPECT_EQ(Scene::Active().behaviourCount(), 0u);
}

TEST_F(Lifecycle, RepeatedAndOverlappingDestroysAreHarmless) {
    auto* p = Make("P");
    auto* c = Make("C", p->gameObject());
    Ref<GameObject> pRef(p->gameObject());
    // The child is queued ahead of its parent, and the parent twice. Whichever goes first takes
    // others with it, so the remaining requests must cope with targets that are gone.
    Destroy(c->gameObject());
    Destroy(p->gameObject());
    Destroy(p->gameObject());
    Destroy(c);  // the component as well as its object
    // The casts say which kind of pointer is meant, so null is tried for objects and for
    // components.
    Destroy(static_cast<GameObject*>(nullptr));
    Destroy(static_cast<Component*>(nullptr));
    DestroyImmediate(static_cast<GameObject*>(nullptr));
    driver.Step();
    Destroy(pRef.get());  // already gone: reads as null
    driver.Step();
    EXPECT_EQ(CountOf("P:OnDestroy"), 1u);
    EXPECT_EQ(CountOf("C:OnDestroy"), 1u);
    EXPECT_FALSE(pRef);
}

TEST_F(Lifecycle, DestroyInsideOnDestroy) {
    struct Case {
        const char* what;
        // Each act runs inside the OnDestroy of Dying, while Root's subtree is being taken down.
        // Other stands outside that subtree.
        std::function<void(Probe& dying, GameObject& other, GameObject& sibling)> act;
    };
    const std::vector<Case> cases = {
        {"queues another object", [](Probe&, GameObject& other, GameObject&) { Destroy(&other); }},
        {"destroys another object at once",
         [](Probe&, GameObject& other, GameObject&) { DestroyImmediate(&other); }},
        {"queues its own object again",
         [](Probe& self, GameObject&, GameObject&) { Destroy(self.gameObject()); }},
        {"destroys its own object at once",
         [](Probe& self, GameObject&, GameObject&) { DestroyImmediate(self.gameObject()); }},
        {"destroys itself at once", [](Probe& self, GameObject&, GameObject&) { DestroyImmediate(&self); }},
        {"destroys its dying parent at once",
         [](Probe& self, GameObject&, GameObject&) { DestroyImmediate(self.gameObject()->parent()); }},
        {"destroys a dying sibling at once",
         [](Probe&, GameObject&, GameObject& sibling) { DestroyImmediate(&sibling); }},
        {"creates a child under its dying object",
         [](Probe& self, GameObject&, GameObject&) { Make("Late", self.gameObject()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        auto* root = Make("Root");
        auto* dying = Make("Dying", root->gameObject());
        auto* sibling = Make("Sibling", root->gameObject());
        auto* other = Make("Other");
        // Only refs may be used for these two after the steps, since the raw pointers may dangle
        // by then.
        Ref<GameObject> rootRef(root->gameObject()), otherRef(other->gameObject());
        bool once = false;
        dying->onDestroy = [&](Probe& self) {
            // The act runs only the first time. A second OnDestroy would then show up as a count
            // of 2 instead of recursing without end.
            if (std::exchange(once, true)) return;
            c.act(self, *other->gameObject(), *sibling->gameObject());
        };
        // Takes Dying and Sibling along, as children of Root.
        Destroy(root->gameObject());
        driver.Step();
        driver.Step();  // nothing left behind to trip the next frame
        EXPECT_FALSE(rootRef);
        for (auto* n : {"Root", "Dying", "Sibling"})
            EXPECT_EQ(CountOf(std::string(n) + ":OnDestroy"), 1u) << n;
        EXPECT_LE(CountOf("Other:OnDestroy"), 1u);
        // Other survives in some cases and dies in others. Either way the two signs must agree:
        // OnDestroy was logged exactly when the ref reads as null.
        EXPECT_EQ(CountOf("Other:OnDestroy") == 1, !otherRef);
        // Other is the only probe that may be left. A child created under the dying object must
        // not stay behind, or the search would find it although Other is gone.
        EXPECT_EQ(GameObject::FindObjectOfType<Probe>(true) != nullptr, static_cast<bool>(otherRef));
        // A surviving Other has had its Awake but no OnDestroy, which the balance check would
        // count as an error.
        if (otherRef) DestroyImmediate(otherRef.get());
        ExpectBalanced();
    }
}

TEST_F(Lifecycle, DestroyImmediateRemovesAtOnce) {
    auto* p = Make("P");
    auto* c = Make("C", p->gameObject());
    Ref<Probe> cRef(c);
    DestroyImmediate(c->gameObject());
    EXPECT_FALSE(cRef);
    EXPECT_EQ(p->gameObject()->childCount(), 0u);
    EXPECT_EQ(g_log.back(), "C:OnDestroy");
    DestroyImmediate(p);  // a component only: its object stays
    // p was freed by the call above, so its object is looked up by name.
    auto* go = GameObject::FindByName("P");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(g_log.back(), "P:OnDestroy");
}

TEST_F(Lifecycle, DestroyingAComponentKeepsItsObject) {
    auto* p = Make("A");
    auto* go = p->gameObject();
    Destroy(p);
    // Queued, not removed: the same pointer is still returned.
    EXPECT_EQ(go->GetComponent<Probe>(), p);  // until the frame ends
    driver.Step();
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(GameObject::FindByName("A"), go);
    // No frame mark here, because the driver is stepped directly.
    EXPECT_EQ(g_log, (Log{"A:Awake", "A:OnEnable", "A:Start", "A:OnDisable", "A:OnDestroy"}));
}

// An object destroying itself at once from inside each of its own callbacks: the engine must not touch
// it afterwards (the sanitizer build catches a use after free here).
TEST_F(Lifecycle, DestroyImmediateFromInsideItsOwnCallbacks) {
    struct Case {
        const char* hook;
        // Says which hook of the probe gets the destroying lambda. OnDestroy has its own test
        // above.
        Probe::Hook Probe::*member;
    };
    const std::vector<Case> cases = {
        {"Awake", &Probe::onAwake},   {"OnEnable", &Probe::onEnable},       {"Start", &Probe::onStart},
        {"Update", &Probe::onUpdate}, {"LateUpdate", &Probe::onLateUpdate}, {"OnDisable", &Probe::onDisable},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hook);
        Reset();
        auto* go = GameObject::Create("A");
        // Inactive until the hook is in place; otherwise Awake would already have run without it.
        go->SetActive(false);
        auto* p = go->AddComponent<Probe>();
        // Whoever walks the components must notice that the object died at the first one and leave
        // this one alone.
        go->AddComponent<Probe>();  // a second component after the one that destroys
        GameObject::Create("Child", go)->AddComponent<Probe>();
        p->*c.member = [](Probe& self) { DestroyImmediate(self.gameObject()); };
        // For the Awake and OnEnable cases the object is gone when SetActive returns, so go may
        // not be used after that.
        Ref<GameObject> ref(go);
        go->SetActive(true);
        driver.RunFrames(2);
        // In the other cases the object has already destroyed itself and the ref is null.
        if (ref) ref->SetActive(false);  // reaches OnDisable
        driver.Step();
        EXPECT_FALSE(ref);
        EXPECT_EQ(GameObject::FindObjectOfType<Probe>(true), nullptr);
        // How many of the object's two probes had been awoken depends on the hook, so at least one
        // is asked for and the balance check covers the rest.
        EXPECT_GE(CountOf("A:OnDestroy"), 1u);
        ExpectBalanced();
    }
}

TEST_F(Lifecycle, DestroyImmediateOfALaterBehaviourDuringUpdateSkipsIt) {
    auto* a = Make("A");
    auto* b = Make("B");
    b->traceFrames = true;
    driver.Step();
    g_log.clear();
    // A was made first and is updated first, so B dies between the two. B has had its FixedUpdate
    // because that phase comes before Update for both.
    a->onUpdate = [&](Probe&) { DestroyImmediate(b->gameObject()); };
    driver.Step();
    EXPECT_EQ(g_log, (Log{"B:FixedUpdate", "B:OnDisable", "B:OnDestroy"}));  // no B:Update
}

TEST_F(Lifecycle, AnAwokenObjectMovedOutOfTheSceneCanBeFreed) {
    auto* p = Make("A");
    driver.Step();
    auto holder = GameObject::CreateDetached("Holder");
    // Moving under a parent outside the scene takes the object out of it. The probe is disabled by
    // this, but the last call is OnDisable, not OnDestroy.
    p->gameObject()->SetParent(holder.get());
    EXPECT_FALSE(p->gameObject()->inScene());
    EXPECT_EQ(g_log.back(), "A:OnDisable");
    // Frees the child along with its holder, so p dangles from here on. The next frames must no
    // longer have it in any list.
    holder.reset();
    driver.RunFrames(2);
    EXPECT_EQ(GameObject::FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(Lifecycle, RefsFollowTheirTarget) {
    auto* p = Make("A");
    Ref<Probe> probe(p);
    // A ref to a base type is made from another ref and follows the same target.
    Ref<Behaviour> asBase(probe);
    Ref<Component> empty;
    EXPECT_EQ(asBase.get(), p);
    EXPECT_TRUE(probe == p);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_EQ(probe->name(), "A");
    // A copy follows the target too, and reads as null with the original.
    Ref<Probe> copy = probe;
    DestroyImmediate(p->gameObject());
    EXPECT_FALSE(probe);
    EXPECT_FALSE(asBase);
    EXPECT_FALSE(copy);
    EXPECT_EQ(static_cast<Probe*>(probe), nullptr);
}

TEST_F(Lifecycle, ClearCallsOnDestroyForEverythingAwoken) {
    Make("A");
    Make("B", Make("P")->gameObject());
    Make("Off", nullptr, false);
    // Runs without a frame: the OnDestroy calls are in the log as soon as it returns.
    Scene::Active().Clear();
    for (auto* n : {"A", "B", "P"}) EXPECT_EQ(CountOf(std::string(n) + ":OnDestroy"), 1u) << n;
    EXPECT_EQ(CountOf("Off:OnDestroy"), 0u);
    EXPECT_TRUE(Scene::Active().roots().empty());
    // A frame over the emptied scene must meet no leftover pointers.
    driver.Step();
}

}  // namespace

// A frame call that throws is reported with its component's name while that component lives, as
// "(destroyed)" once the call destroyed it: at once from the call itself, from the OnDisable or
// OnDestroy of another component that the call set off (callbacks guarded inside the call), or with
// a later one. A queued Destroy leaves it living to the end of the frame.
TEST_F(Lifecycle, AFailingFrameCallNamesItsComponentOnlyWhileItLives) {
    struct Case {
        const char* what;
        std::function<void(Probe& self, Probe& other)> act;
        bool alive;
    };
    const std::vector<Case> cases = {
        {"nothing destroyed", [](Probe&, Probe&) {}, true},
        {"another destroyed", [](Probe&, Probe& other) { DestroyImmediate(other.gameObject()); }, true},
        {"itself queued", [](Probe& self, Probe&) { Destroy(self.gameObject()); }, true},
        {"itself at once", [](Probe& self, Probe&) { DestroyImmediate(self.gameObject()); }, false},
        {"itself from another's OnDisable",
         [](Probe& self, Probe& other) {
             other.onDisable = [&self](Probe&) { DestroyImmediate(self.gameObject()); };
             other.gameObject()->SetActive(false);
         },
         false},
        {"itself from another's OnDestroy",
         [](Probe& self, Probe& other) {
             other.onDestroy = [&self](Probe&) { DestroyImmediate(&self); };
             DestroyImmediate(other.gameObject());
         },
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        auto* self = Make("Thrower");
        auto* other = Make("Other");
        driver.Step();
        std::vector<std::string> errors;
        auto token = Debug::messageReceived() += [&](const std::string& m, const std::string&, LogType t) {
            if (t != LogType::Log && t != LogType::Warning) errors.push_back(m);
        };
        self->onUpdate = [&c, other](Probe& me) {
            c.act(me, *other);
            throw std::runtime_error("broken");
        };
        driver.Step();
        Debug::messageReceived() -= token;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.alive ? "Update of Thrower: broken" : "Update of (destroyed): broken"),
                  std::string::npos)
            << errors[0];
    }
}
