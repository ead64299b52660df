#include "engine/scene/Runtime.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/storage/PlayerPrefs.h"

namespace engine {

namespace {
std::map<Runtime::Phase, std::vector<std::function<void()>>>& Hooks() {
    static std::map<Runtime::Phase, std::vector<std::function<void()>>> hooks;
    return hooks;
}
double g_fixedAccumulator = 0;
bool g_paused = false;
int g_nextPauseListener = 1;
std::map<int, std::function<void(bool)>>& PauseListeners() {
    static std::map<int, std::function<void(bool)>> listeners;
    return listeners;
}
}  // namespace

void Runtime::AddHook(Phase phase, std::function<void()> fn) {
    Hooks()[phase].push_back(std::move(fn));
}
void Runtime::ClearHooks() {
    Hooks().clear();
    PauseListeners().clear();
    g_paused = false;
}

int Runtime::AddPauseListener(std::function<void(bool)> fn) {
    int id = g_nextPauseListener++;
    PauseListeners()[id] = std::move(fn);
    return id;
}
void Runtime::RemovePauseListener(int id) {
    PauseListeners().erase(id);
}
bool Runtime::paused() {
    return g_paused;
}
void Runtime::Pause() {
    if (g_paused) return;
    g_paused = true;
    TellPause(true);
}
void Runtime::Resume() {
    if (!g_paused) return;
    g_paused = false;
    TellPause(false);
}
void Runtime::TellPause(bool paused) {
    struct Commit {
        Commit() { PlayerPrefs::BeginFrame(); }
        ~Commit() { PlayerPrefs::EndFrame(); }
    } commit;
    auto listeners = PauseListeners();  // a listener may remove itself
    for (auto& [id, fn] : listeners) fn(paused);
}

void Runtime::RunHooks(Phase p) {
    auto it = Hooks().find(p);
    if (it == Hooks().end()) return;
    // The hooks as they were at the start: one may add hooks or clear them all. The copy's storage
    // serves every frame (one a depth, should a hook run hooks), so a frame allocates nothing here.
    thread_local std::vector<std::unique_ptr<std::vector<std::function<void()>>>> copies;
    thread_local size_t depth = 0;
    if (depth == copies.size()) copies.push_back(std::make_unique<std::vector<std::function<void()>>>());
    std::vector<std::function<void()>>& list = *copies[depth];
    list.assign(it->second.begin(), it->second.end());
    struct Level {
        std::vector<std::function<void()>>& list;
        size_t& depth;
        ~Level() {
            list.clear();
            --depth;
        }
    } level{list, ++depth};
    for (auto& f : list) f();
}

void Runtime::ResetTime() {
    Time::delta_ = 0;
    Time::time_ = 0;
    Time::unscaledTime_ = 0;
    Time::frameCount_ = 0;
    Time::timeScale_ = 1;
    g_fixedAccumulator = 0;
}

namespace {
double g_wake = -1;
}  // namespace

void Runtime::WakeIn(double seconds) {
    seconds = std::max(0.0, seconds);
    g_wake = g_wake < 0 ? seconds : std::min(g_wake, seconds);
}

void Runtime::WakeInGameTime(double seconds) {
    if (Time::timeScale() > 0) WakeIn(seconds / Time::timeScale());
}

double Runtime::NextWake() {
    return g_wake;
}

double Runtime::NextChangeIn() {
    double wake = g_wake;
    auto consider = [&](double s) { wake = wake < 0 ? s : std::min(wake, s); };
    if (wake != 0) {
        if (double r = Routines::NextWake(); r >= 0) consider(r);
    }
    if (wake != 0 && Scene::Active().HasStartsDue()) consider(0);
    return wake;
}

void Runtime::Frame(double dt, double slept) {
    g_wake = -1;
    if (dt < 0) dt = 0;
    if (dt > std::max(kMaxDelta, slept + kMaxDelta)) dt = std::max(kMaxDelta, slept + kMaxDelta);
    Scene& scene = Scene::Active();
    // What the frame sets in the preference store is committed once, at its end.
    struct FrameCommit {
        FrameCommit() { PlayerPrefs::BeginFrame(); }
        ~FrameCommit() { PlayerPrefs::EndFrame(); }
    } commit;

    Time::frameCount_ += 1;
    Time::delta_ = dt;
    Time::unscaledTime_ += dt;
    double scaled = dt * Time::timeScale_;
    // Every part of the frame sees the time at the frame's end.
    Time::time_ += scaled;

    RunHooks(Phase::Input);
    scene.RunStarts();

    // Fixed steps cover the game time up to the end of this frame.
    g_fixedAccumulator += scaled;
    int steps = 0;
    while (g_fixedAccumulator + 1e-9 >= Time::fixedDelta_ && steps < kMaxFixedSteps) {
        g_fixedAccumulator -= Time::fixedDelta_;
        ++steps;
        Time::inFixed_ = true;
        scene.RunFixedUpdates();
        Time::inFixed_ = false;
    }
    if (steps == kMaxFixedSteps) g_fixedAccumulator = 0;

    RunHooks(Phase::PreUpdate);
    scene.RunUpdates();
    Routines::Step();
    RunHooks(Phase::Tweens);
    scene.RunLateUpdates();
    scene.FlushDestroyed();
    RunHooks(Phase::PostLate);
}

}  // namespace engine
