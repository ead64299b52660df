#include "engine/scene/Routine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

std::vector<std::shared_ptr<RoutineChain>>& Chains() {
    static std::vector<std::shared_ptr<RoutineChain>> chains;
    return chains;
}

// A routine's wait counts from the moment it is awaited; a tiny tolerance keeps sums of frame times
// from missing the frame on which the wait is due.
constexpr double kEpsilon = 1e-6;

void Report(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Debug::LogException(std::string("Routine failed: ") + ex.what());
    } catch (...) {
        Debug::LogException("Routine failed with an unknown error");
    }
}

void DestroyChain(RoutineChain& c) {
    if (c.root) {
        auto root = std::exchange(c.root, {});
        c.leaf = {};
        root.destroy();  // destroys the awaited routines inside it too
    }
}

// Resumes (or first runs) a chain and settles what it did.
void Run(const std::shared_ptr<RoutineChain>& c, std::coroutine_handle<> h) {
    c->running = true;
    c->wait = WaitKind::None;
    c->next = h;
    // A routine that awaits another, or ends inside one, names the next to run here.
    while (auto n = std::exchange(c->next, {})) n.resume();
    c->running = false;
    if (c->root && c->root.done()) {
        c->done = true;
        if (c->root.promise().error) Report(c->root.promise().error);
        DestroyChain(*c);
    } else if (c->cancelled) {
        DestroyChain(*c);
    }
}

bool Due(const RoutineChain& c) {
    switch (c.wait) {
        case WaitKind::None:
            return true;
        case WaitKind::Seconds:
            return Time::timeAsDouble() + kEpsilon >= c.resumeAt;
        case WaitKind::RealSeconds:
            return Time::unscaledTime() + kEpsilon >= c.resumeAt;
        case WaitKind::Frame:
            return Time::frameCount() > c.frame;
        case WaitKind::Until:
            return !c.until || c.until();
    }
    return true;
}

}  // namespace

void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto k = h.promise().continuation) h.promise().chain->next = k;
}

void Routine::Awaiter::await_suspend(Handle parent) noexcept {
    child.promise().continuation = parent;
    child.promise().chain = parent.promise().chain;
    parent.promise().chain->next = child;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto* c = h.promise().chain;
    c->leaf = h;
    c->wait = WaitKind::Seconds;
    c->awaitedIn = Time::frameCount();
    c->resumeAt = Time::timeAsDouble() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    auto* c = h.promise().chain;
    c->leaf = h;
    c->wait = WaitKind::RealSeconds;
    c->awaitedIn = Time::frameCount();
    c->resumeAt = Time::unscaledTime() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto* c = h.promise().chain;
    c->leaf = h;
    c->wait = WaitKind::Frame;
    c->awaitedIn = Time::frameCount();
    c->frame = Time::frameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    auto* c = h.promise().chain;
    c->leaf = h;
    c->wait = WaitKind::Until;
    c->awaitedIn = Time::frameCount();
    c->until = predicate;
}

Coroutine Routines::Start(Routine routine, LifeToken owner, const void* ownerKey) {
    if (!routine) return {};
    auto c = std::make_shared<RoutineChain>();
    c->root = routine.release();
    c->root.promise().chain = c.get();
    c->bound = owner != nullptr;
    c->owner = std::move(owner);
    c->ownerKey = ownerKey;
    Chains().push_back(c);
    Run(c, c->root);
    return Coroutine(c);
}

void Routines::Stop(const Coroutine& co) {
    auto c = co.chain().lock();
    if (!c || c->done) return;
    c->cancelled = true;
    if (!c->running) DestroyChain(*c);
}

void Routines::StopAll(const void* ownerKey) {
    if (!ownerKey) return;
    for (auto& c : Chains()) {
        if (c->ownerKey != ownerKey || c->done || c->cancelled) continue;
        c->cancelled = true;
        if (!c->running) DestroyChain(*c);
    }
}

void Routines::Step() {
    auto snapshot = Chains();
    for (auto& c : snapshot) {
        if (c->done || c->cancelled || !c->root) continue;
        if (c->bound && !IsAlive(c->owner)) {
            c->cancelled = true;
            DestroyChain(*c);
            continue;
        }
        if (c->awaitedIn == Time::frameCount()) continue;
        bool due = false;
        try {
            due = Due(*c);
        } catch (...) {  // a failing wait condition ends its routine like any other error
            Report(std::current_exception());
            c->cancelled = true;
            DestroyChain(*c);
            continue;
        }
        if (!due) continue;
        auto leaf = c->leaf ? c->leaf : c->root;
        c->until = nullptr;
        Run(c, leaf);
        // What it changed, behaviours read in their Update, and a routine awaiting it looks from the
        // next frame on: a sleeping driver gives them that frame.
        Runtime::WakeIn(0);
    }
    std::erase_if(Chains(),
                  [](const std::shared_ptr<RoutineChain>& c) { return c->done || c->cancelled || !c->root; });
}

size_t Routines::Count() {
    return static_cast<size_t>(std::count_if(Chains().begin(), Chains().end(),
                                             [](auto& c) { return !c->done && !c->cancelled && c->root; }));
}

double Routines::NextWake() {
    double best = -1;
    auto consider = [&](double s) { best = best < 0 ? std::max(0.0, s) : std::min(best, std::max(0.0, s)); };
    for (auto& c : Chains()) {
        if (c->done || c->cancelled || !c->root) continue;
        switch (c->wait) {
            case WaitKind::None:
            case WaitKind::Frame:
                consider(0);
                break;
            case WaitKind::Seconds:
                // Game time runs at the time scale; stopped time never ends a wait.
                if (Time::timeScale() > 0) consider((c->resumeAt - Time::timeAsDouble()) / Time::timeScale());
                break;
            case WaitKind::RealSeconds:
                consider(c->resumeAt - Time::unscaledTime());
                break;
            case WaitKind::Until:
                consider(Runtime::kConditionPoll);
                break;
        }
    }
    return best;
}

void Routines::Clear() {
    auto all = std::move(Chains());
    Chains().clear();
    for (auto& c : all) {
        c->cancelled = true;
        if (!c->running) DestroyChain(*c);
    }
}

}  // namespace engine
