#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace detail {

// State shared by the handles, the list and any sequence that holds the tween. A finished tween is
// also marked killed, so Dead() covers both ways to end and complete tells them apart.
struct TweenCore {
    // Liveness: bound tweens stop silently once their owner is gone.
    LifeToken life;
    bool bound = false;
    const void* target = nullptr;
    const void* owner = nullptr;

    float duration = 0, delay = 0;
    Ease ease = DOTween::defaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false, relative = false;

    float elapsed = 0;  // including the delay
    bool started = false, complete = false, killed = false, paused = false;
    bool inSequence = false;

    std::function<void(bool relative)> capture;  // reads the start values
    std::function<void(float eased)> apply;
    std::function<void()> onStart, onUpdate, onComplete;

    // Sequences.
    struct Item {
        float at = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    bool isSequence = false;
    std::vector<Item> items;
    float lastAppendAt = 0;

    bool LifeLost() const { return bound && !IsAlive(life); }
    bool Dead() const { return killed || LifeLost(); }
    // A sequence dies with any of its parts' targets: its callbacks belong to the same objects.
    bool PartLost() const {
        // Asks LifeLost and not Dead, because a part that simply finished is dead as well and must
        // not end the sequence. Nested sequences are searched too.
        for (auto& it : items)
            if (it.tween && (it.tween->LifeLost() || it.tween->PartLost())) return true;
        return false;
    }
    float OneLoop() const { return duration; }
    // Length as a part of a sequence. Delay 0.5, duration 2 and 3 loops give 6.5; an endless tween
    // counts as one loop so that the sum stays finite.
    float Total() const {
        int n = loops < 0 ? 1 : loops;
        return delay + duration * static_cast<float>(n);
    }

    // Moves to a time since creation (delay included). Returns false once the tween is over.
    bool Goto(float t);
    void ApplyFraction(float frac);
    void ToEnd();
};

// Sets the state for a position within one loop, 0 to 1. A plain tween eases it and writes the
// value; a sequence turns it into seconds and leaves easing to its parts.
void TweenCore::ApplyFraction(float frac) {
    if (isSequence) {
        float seqTime = frac * duration;
        if (PartLost()) {
            killed = true;
            return;
        }
        // By index: a callback may add to the sequence.
        for (size_t i = 0; i < items.size(); ++i) {
            auto& it = items[i];
            if (Dead()) return;
            // Skips instead of stopping, since Join can put an early item behind later ones.
            if (seqTime < it.at) continue;
            if (it.tween) {
                // The part gets its own time, delay included: at sequence time 3 a part placed at
                // 2 goes to 1. Finished or killed parts are left as they are.
                if (!it.tween->Dead() && !it.tween->complete) it.tween->Goto(seqTime - it.at);
            } else if (!it.fired) {
                it.fired = true;
                // Copied before the call: adding to the sequence from inside it can reallocate
                // items, which would destroy the function while it runs.
                auto cb = it.callback;
                if (cb) cb();
            }
        }
        return;
    }
    if (apply) apply(EaseValue(ease, frac));
}

// Dead() is asked again after the steps that run outside code, since a callback may kill this
// tween or destroy its owner.
bool TweenCore::Goto(float t) {
    if (Dead() || (isSequence && PartLost())) {
        killed = true;
        return false;
    }
    elapsed = t;
    if (t < delay) return true;
    if (!started) {
        started = true;
        if (capture) capture(relative);
        if (onStart) onStart();
        if (Dead()) return false;
    }
    float local = t - delay;
    bool forever = loops < 0;
    float total = forever ? std::numeric_limits<float>::infinity() : duration * static_cast<float>(loops);
    // A zero duration ends here at once, even with endless loops, which also keeps the code below
    // from dividing by zero.
    if (local >= total || duration <= 0) {
        // Yoyo ends where it began after an even number of loops: 2 loops finish at 0, 3 loops at
        // 1.
        bool backAtStart = loopType == LoopType::Yoyo && !forever && loops % 2 == 0;
        ApplyFraction(backAtStart ? 0.0f : 1.0f);
        if (Dead()) return false;
        if (onUpdate) onUpdate();
        if (Dead()) return false;
        // Both flags are set before onComplete, so the callback sees the tween as over and a Kill
        // from inside it does nothing.
        complete = true;
        killed = true;
        if (onComplete) onComplete();
        return false;
    }
    // With duration 2 and local 2.5, loopIndex is 1 and frac 0.25; Yoyo runs odd loops backwards,
    // making it 0.75.
    float loopIndex = std::floor(local / duration);
    float frac = (local - loopIndex * duration) / duration;
    if (loopType == LoopType::Yoyo && static_cast<long long>(loopIndex) % 2 == 1) frac = 1 - frac;
    if (loopType == LoopType::Restart && loopIndex > 0 && isSequence) {
        // A sequence starting a new round plays its callbacks again.
        for (auto& it : items) it.fired = false;
    }
    ApplyFraction(frac);
    if (Dead()) return false;
    if (onUpdate) onUpdate();
    return !Dead();
}

// An endless tween is first cut to one loop so that it has an end. One that has not started yet
// still captures and calls onStart on the way, as the end does not lie before the delay.
void TweenCore::ToEnd() {
    if (Dead()) return;
    int n = loops < 0 ? 1 : loops;
    float end = delay + duration * static_cast<float>(n);
    loops = n;
    Goto(end);
}

}  // namespace detail

using detail::TweenCore;

namespace {

struct Manager {
    std::vector<std::shared_ptr<TweenCore>> active;
};

Manager& M() {
    static Manager m;
    return m;
}

const bool g_hook = [] {
    Runtime::AddHook(Runtime::Phase::Tweens,
                     [] { DOTween::Step(Time::deltaTime(), Time::unscaledDeltaTime()); });
    return true;
}();

// Visits a core before its parts, to any depth. Kill relies on that order: completing a sequence
// drives its parts first, so those that finish are already dead when visited.
template <class F>
void ForEachCore(const std::shared_ptr<TweenCore>& c, F&& f) {
    f(c);
    for (auto& it : c->items)
        if (it.tween) ForEachCore(it.tween, f);
}

// None of these clamp t, so Back and Elastic can carry a value past its end.
float LerpValue(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 LerpValue(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
Vector3 LerpValue(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
Color LerpValue(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float Add(float a, float b) {
    return a + b;
}
Vector2 Add(Vector2 a, Vector2 b) {
    return a + b;
}
Vector3 Add(Vector3 a, Vector3 b) {
    return a + b;
}
Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// A tween of a value of type T from whatever the getter reads at the start to end.
template <class T>
std::shared_ptr<TweenCore> ValueCore(std::function<T()> getter, std::function<void(T)> setter, T end,
                                     float duration) {
    auto c = std::make_shared<TweenCore>();
    // Negative, infinite or NaN lengths become 0, which finishes the tween in its first step after
    // the delay.
    c->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    struct Span {
        T from{}, to{};
    };
    auto span = std::make_shared<Span>();
    span->to = end;
    c->capture = [getter, span, end](bool relative) {
        // Without a getter the start is a default T. A relative tween from 10 with end 5 runs to
        // 15.
        span->from = getter ? getter() : T{};
        span->to = relative ? Add(span->from, end) : end;
    };
    c->apply = [setter, span](float e) {
        if (setter) setter(LerpValue(span->from, span->to, e));
    };
    return c;
}

// Binds a tween to a transform: it dies with the transform's object and is killed by either.
Tween Bind(std::shared_ptr<TweenCore> c, RectTransform& t) {
    GameObject* g = t.gameObject();
    c->target = &t;
    c->owner = g;
    // The closures hold the transform by reference, so the life check in Goto has to stop the
    // tween before it runs them on a destroyed object.
    if (g) {
        c->life = g->life();
        c->bound = true;
    }
    return DOTween::Make(std::move(c));
}

Tween BindComponent(std::shared_ptr<TweenCore> c, Component& comp) {
    c->target = &comp;
    c->owner = comp.gameObject();
    c->life = comp.life();
    c->bound = true;
    return DOTween::Make(std::move(c));
}

}  // namespace

// ---- Tween handle ----

#define TWEEN_SET(body) \
    if (core_) {        \
        body;           \
    }                   \
    return *this

Tween Tween::SetEase(Ease e) {
    TWEEN_SET(core_->ease = e);
}
Tween Tween::SetDelay(float s) {
    TWEEN_SET(core_->delay = std::isfinite(s) && s > 0 ? s : 0);
}
// Zero loops would give a total length of zero and end the tween at once, so it is taken as one.
Tween Tween::SetLoops(int loops, LoopType type) {
    TWEEN_SET(core_->loops = loops == 0 ? 1 : loops; core_->loopType = type);
}
Tween Tween::SetUpdate(bool unscaledTime) {
    TWEEN_SET(core_->unscaled = unscaledTime);
}
// Read by capture, so it has no effect once the tween has started.
Tween Tween::SetRelative(bool relative) {
    TWEEN_SET(core_->relative = relative);
}
Tween Tween::SetTarget(const void* target) {
    TWEEN_SET(core_->target = target);
}
// Replaces the life set by Bind but keeps an owner already there, so Kill by game object goes on
// matching.
Tween Tween::SetLink(const Object& owner) {
    TWEEN_SET(core_->life = owner.life(); core_->bound = true; if (!core_->owner) core_->owner = &owner);
}
Tween Tween::OnStart(std::function<void()> f) {
    TWEEN_SET(core_->onStart = std::move(f));
}
Tween Tween::OnUpdate(std::function<void()> f) {
    TWEEN_SET(core_->onUpdate = std::move(f));
}
Tween Tween::OnComplete(std::function<void()> f) {
    TWEEN_SET(core_->onComplete = std::move(f));
}

#undef TWEEN_SET

void Tween::Kill(bool complete) {
    if (!core_ || core_->Dead()) return;
    if (complete) core_->ToEnd();
    core_->killed = true;
}
void Tween::Pause() {
    if (core_) core_->paused = true;
}
void Tween::Play() {
    if (!core_) return;
    core_->paused = false;
    Runtime::WakeIn(0);
}
bool Tween::IsActive() const {
    return core_ && !core_->Dead();
}
bool Tween::IsPlaying() const {
    return IsActive() && !core_->paused;
}
bool Tween::IsComplete() const {
    return core_ && core_->complete;
}
float Tween::Duration() const {
    return core_ ? core_->duration : 0;
}
float Tween::Elapsed() const {
    return core_ ? std::max(0.0f, core_->elapsed - core_->delay) : 0;
}

// ---- Sequence ----

namespace {
void Adopt(const std::shared_ptr<TweenCore>& child) {
    // A tween in a sequence is driven by it, not by the frame loop (which drops it from its list).
    child->inSequence = true;
}
}  // namespace

// With 1 second so far plus an interval of 0.5, a 2 second tween starts at 1.5 and the sequence
// grows to 3.5.
Sequence& Sequence::Append(Tween t) {
    if (!core_ || !t.core()) return *this;
    auto c = t.core();
    Adopt(c);
    core_->lastAppendAt = core_->duration;
    core_->items.push_back({core_->duration, c, nullptr, false});
    // Total() is read once, here, so the part's delay and loops must be set before it is added;
    // later changes do not move what follows.
    core_->duration += c->Total();
    return *this;
}

Sequence& Sequence::AppendInterval(float s) {
    if (core_ && std::isfinite(s) && s > 0) core_->duration += s;
    return *this;
}

// Placed at the current end without lengthening the sequence. A final step at fraction 1 makes
// seqTime equal to duration, so a callback at the very end still fires.
Sequence& Sequence::AppendCallback(std::function<void()> f) {
    if (core_) core_->items.push_back({core_->duration, nullptr, std::move(f), false});
    return *this;
}

Sequence& Sequence::Join(Tween t) {
    if (!core_ || !t.core()) return *this;
    auto c = t.core();
    Adopt(c);
    float at = core_->lastAppendAt;
    core_->items.push_back({at, c, nullptr, false});
    core_->duration = std::max(core_->duration, at + c->Total());
    return *this;
}

Sequence& Sequence::Insert(float at, Tween t) {
    if (!core_ || !t.core()) return *this;
    at = std::isfinite(at) && at > 0 ? at : 0;
    auto c = t.core();
    Adopt(c);
    core_->items.push_back({at, c, nullptr, false});
    // Stable, so items with the same time keep the order in which they were added, which is also
    // the order they run in within one step.
    std::stable_sort(core_->items.begin(), core_->items.end(), [](auto& a, auto& b) { return a.at < b.at; });
    core_->duration = std::max(core_->duration, at + c->Total());
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
    if (!core_) return *this;
    at = std::isfinite(at) && at > 0 ? at : 0;
    core_->items.push_back({at, nullptr, std::move(f), false});
    std::stable_sort(core_->items.begin(), core_->items.end(), [](auto& a, auto& b) { return a.at < b.at; });
    core_->duration = std::max(core_->duration, at);
    return *this;
}

// ---- DOTween ----

Tween DOTween::Make(std::shared_ptr<TweenCore> core) {
    M().active.push_back(core);
    Runtime::WakeIn(0);  // stepped from the next frame
    return Tween(std::move(core));
}

Sequence DOTween::MakeSequence() {
    auto c = std::make_shared<TweenCore>();
    c->isSequence = true;
    c->ease = Ease::Linear;
    M().active.push_back(c);
    Runtime::WakeIn(0);
    return Sequence(std::move(c));
}

Tween DOTween::To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    return Make(ValueCore<float>(std::move(g), std::move(s), end, d));
}
Tween DOTween::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float d) {
    return Make(ValueCore<Vector2>(std::move(g), std::move(s), end, d));
}
Tween DOTween::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
    return Make(ValueCore<Vector3>(std::move(g), std::move(s), end, d));
}
Tween DOTween::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return Make(ValueCore<Color>(std::move(g), std::move(s), end, d));
}
Tween DOTween::To(Component& target, std::function<float()> g, std::function<void(float)> s, float end,
                  float d) {
    return BindComponent(ValueCore<float>(std::move(g), std::move(s), end, d), target);
}
Tween DOTween::To(Component& target, std::function<Color()> g, std::function<void(Color)> s, Color end,
                  float d) {
    return BindComponent(ValueCore<Color>(std::move(g), std::move(s), end, d), target);
}

void DOTween::Step(float scaled, float unscaled) {
    auto& list = M().active;
    // Tweens made during this step start with the next one.
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        auto c = list[i];
        if (c->Dead() || c->paused || c->inSequence) continue;
        float dt = c->unscaled ? unscaled : scaled;
        c->Goto(c->elapsed + (std::isfinite(dt) && dt > 0 ? dt : 0));
    }
    std::erase_if(list, [](const std::shared_ptr<TweenCore>& c) { return c->Dead() || c->inSequence; });
    // A playing tween changes every frame; one still in its delay first changes when the delay ends.
    for (auto& c : list) {
        if (c->Dead() || c->paused) continue;
        double rate = c->unscaled ? 1.0 : Time::timeScale();
        if (rate <= 0) continue;  // stopped time: nothing moves until the scale changes
        Runtime::WakeIn(c->elapsed < c->delay ? (c->delay - c->elapsed) / rate : 0);
        if (!(c->elapsed < c->delay)) break;  // the soonest possible is asked
    }
}

int DOTween::Kill(const void* target, bool complete) {
    // A tween made by To starts with a null target and owner, which a null argument would match.
    if (!target) return 0;
    int n = 0;
    auto list = M().active;
    for (auto& top : list) {
        if (top->inSequence) continue;  // reached through its sequence
        ForEachCore(top, [&](const std::shared_ptr<TweenCore>& c) {
            // Killing one part leaves the rest of its sequence running, as PartLost looks for lost
            // owners and not for killed parts.
            if (c->Dead() || (c->target != target && c->owner != target)) return;
            if (complete) c->ToEnd();
            c->killed = true;
            ++n;
        });
    }
    return n;
}

// Parts are not visited, since nothing drives them once their sequence is dead. Tweens made by a
// callback during this call are outside the copied list and stay alive.
int DOTween::KillAll(bool complete) {
    int n = 0;
    auto list = M().active;
    for (auto& c : list) {
        if (c->Dead() || c->inSequence) continue;
        if (complete) c->ToEnd();
        c->killed = true;
        ++n;
    }
    return n;
}

// Walks into live sequences so that a part is found by its own target; a paused tween does not
// count.
bool DOTween::IsTweening(const void* target) {
    bool found = false;
    for (auto& top : M().active)
        if (!top->inSequence && !top->Dead())
            ForEachCore(top, [&](const std::shared_ptr<TweenCore>& c) {
                if (!c->Dead() && !c->paused && (c->target == target || c->owner == target)) found = true;
            });
    return found;
}

int DOTween::TotalPlayingTweens() {
    int n = 0;
    for (auto& c : M().active)
        if (!c->Dead() && !c->paused && !c->inSequence) ++n;
    return n;
}

void DOTween::Clear() {
    // The mark tells remaining handles that their tween is over, and makes a Goto still running
    // return early.
    for (auto& c : M().active) c->killed = true;
    M().active.clear();
}

// ---- shortcuts ----

Tween DOMove(RectTransform& t, Vector3 end, float d) {
    return Bind(ValueCore<Vector3>([&t] { return t.position(); }, [&t](Vector3 v) { t.position(v); }, end, d),
                t);
}
Tween DOMoveX(RectTransform& t, float end, float d) {
    return Bind(ValueCore<float>([&t] { return t.position().x; },
                                 [&t](float v) {
                                     // Reading the position anew in each step leaves y and z to
                                     // whatever else changes them, such as a DOMoveY running
                                     // alongside.
                                     Vector3 p = t.position();
                                     t.position({v, p.y, p.z});
                                 },
                                 end, d),
                t);
}
Tween DOMoveY(RectTransform& t, float end, float d) {
    return Bind(ValueCore<float>([&t] { return t.position().y; },
                                 [&t](float v) {
                                     Vector3 p = t.position();
                                     t.position({p.x, v, p.z});
                                 },
                                 end, d),
                t);
}
Tween DOLocalMove(RectTransform& t, Vector3 end, float d) {
    return Bind(ValueCore<Vector3>([&t] { return t.localPosition(); },
                                   [&t](Vector3 v) { t.localPosition(v); }, end, d),
                t);
}
Tween DOLocalMoveX(RectTransform& t, float end, float d) {
    return Bind(ValueCore<float>([&t] { return t.localPosition().x; },
                                 [&t](float v) {
                                     Vector3 p = t.localPosition();
                                     t.localPosition({v, p.y, p.z});
                                 },
                                 end, d),
                t);
}
Tween DOLocalMoveY(RectTransform& t, float end, float d) {
    return Bind(ValueCore<float>([&t] { return t.localPosition().y; },
                                 [&t](float v) {
                                     Vector3 p = t.localPosition();
                                     t.localPosition({p.x, v, p.z});
                                 },
                                 end, d),
                t);
}
Tween DOAnchorPos(RectTransform& t, Vector2 end, float d) {
    return Bind(ValueCore<Vector2>([&t] { return t.anchoredPosition(); },
                                   [&t](Vector2 v) { t.anchoredPosition(v); }, end, d),
                t);
}
Tween DOAnchorPosX(RectTransform& t, float end, float d) {
    return Bind(ValueCore<float>([&t] { return t.anchoredPosition().x; },
                                 [&t](float v) {
                                     t.anchoredPosition({v, t.anchoredPosition().y});
                                 },
                                 end, d),
                t);
}
Tween DOAnchorPosY(RectTransform& t, float end, float d) {
    return Bind(ValueCore<float>([&t] { return t.anchoredPosition().y; },
                                 [&t](float v) {
                                     t.anchoredPosition({t.anchoredPosition().x, v});
                                 },
                                 end, d),
                t);
}
Tween DOSizeDelta(RectTransform& t, Vector2 end, float d) {
    return Bind(
        ValueCore<Vector2>([&t] { return t.sizeDelta(); }, [&t](Vector2 v) { t.sizeDelta(v); }, end, d), t);
}
Tween DOScale(RectTransform& t, Vector3 end, float d) {
    return Bind(
        ValueCore<Vector3>([&t] { return t.localScale(); }, [&t](Vector3 v) { t.localScale(v); }, end, d), t);
}
Tween DOScale(RectTransform& t, float end, float d) {
    return DOScale(t, Vector3{end, end, end}, d);
}

namespace {
// A rotation tween of z: the start is read at the start; Fast ends up the short way round.
Tween RotateCore(RectTransform& t, float endZ, float d, RotateMode mode, bool world) {
    auto c = std::make_shared<TweenCore>();
    c->duration = std::isfinite(d) && d > 0 ? d : 0;
    struct Span {
        float from = 0, to = 0;
    };
    auto span = std::make_shared<Span>();
    // The parent's angle is taken once, at the start, because apply writes a local angle: a world
    // end of 90 under a parent at 30 means 60 locally.
    auto parentTurn = [&t, world]() -> float {
        if (!world) return 0;
        RectTransform* p = t.parent();
        return p ? p->eulerAngles().z : 0;
    };
    c->capture = [&t, span, endZ, mode, parentTurn](bool relative) {
        float base = parentTurn();
        span->from = t.localRotationZ();
        float target = relative ? span->from + endZ : endZ - base;
        if (mode == RotateMode::Fast && !relative) {
            // fmod leaves less than a full turn either way, so one correction brings it within
            // 180. From 350 to 10, -340 becomes 20 and the tween runs to 370.
            float diff = std::fmod(target - span->from, 360.0f);
            if (diff > 180) diff -= 360;
            if (diff < -180) diff += 360;
            target = span->from + diff;
        }
        span->to = target;
    };
    c->apply = [&t, span](float e) { t.localRotationZ(span->from + (span->to - span->from) * e); };
    return Bind(std::move(c), t);
}
}  // namespace

Tween DOLocalRotate(RectTransform& t, Vector3 e, float d, RotateMode mode) {
    return RotateCore(t, e.z, d, mode, false);
}
Tween DORotate(RectTransform& t, Vector3 e, float d, RotateMode mode) {
    return RotateCore(t, e.z, d, mode, true);
}

// Gives p1 at t = 0 and p2 at t = 1; the outer points only shape the bend, with a starting slope
// of (p2 - p0) / 2.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

namespace {

// Points along a path, sampled evenly enough to move at an even speed by distance.
struct PathTable {
    std::vector<Vector3> pts;
    std::vector<float> dist;  // cumulative
    Vector3 At(float e) const {
        if (pts.empty()) return {};
        if (pts.size() == 1 || dist.back() <= 0) return e < 1 ? pts.front() : pts.back();
        // Clamped, so easing that overshoots stops at the path's ends instead of leaving it.
        float s = std::clamp(e, 0.0f, 1.0f) * dist.back();
        // Finds the first sample beyond s. With distances 0, 2 and 10 and e = 0.5, s is 5, i is 2
        // and f is 3 / 8.
        auto it = std::upper_bound(dist.begin(), dist.end(), s);
        size_t i = it == dist.end() ? dist.size() - 1 : static_cast<size_t>(it - dist.begin());
        if (i == 0) return pts.front();
        float seg = dist[i] - dist[i - 1];
        float f = seg > 0 ? (s - dist[i - 1]) / seg : 1;
        return pts[i - 1] + (pts[i] - pts[i - 1]) * f;
    }
};

// Needs at least one node, which PathCore ensures by putting the current position first. Three
// nodes at resolution 10 give 21 samples on a curve.
PathTable BuildPath(const std::vector<Vector3>& nodes, PathType type, int resolution) {
    PathTable t;
    int res = type == PathType::Linear ? 1 : std::clamp(resolution, 1, 100);
    t.pts.push_back(nodes.front());
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        // At both ends of the path the missing neighbour is replaced by the end node itself.
        Vector3 p0 = i == 0 ? nodes[i] : nodes[i - 1];
        Vector3 p1 = nodes[i], p2 = nodes[i + 1];
        Vector3 p3 = i + 2 < nodes.size() ? nodes[i + 2] : nodes[i + 1];
        for (int k = 1; k <= res; ++k) {
            float f = static_cast<float>(k) / static_cast<float>(res);
            t.pts.push_back(type == PathType::Linear ? p1 + (p2 - p1) * f : CatmullRom(p0, p1, p2, p3, f));
        }
    }
    t.dist.resize(t.pts.size());
    t.dist[0] = 0;
    for (size_t i = 1; i < t.pts.size(); ++i)
        t.dist[i] = t.dist[i - 1] + (t.pts[i] - t.pts[i - 1]).magnitude();
    return t;
}

Tween PathCore(RectTransform& t, std::vector<Vector3> waypoints, float d, PathType type, int resolution,
               bool local) {
    auto c = std::make_shared<TweenCore>();
    c->duration = std::isfinite(d) && d > 0 ? d : 0;
    auto table = std::make_shared<PathTable>();
    // Built at the start and not on creation, because the path begins at the position the object
    // has then. With no waypoints it is a single point and the object is held there.
    c->capture = [&t, table, waypoints = std::move(waypoints), type, resolution, local](bool) {
        std::vector<Vector3> nodes;
        nodes.push_back(local ? t.localPosition() : t.position());
        nodes.insert(nodes.end(), waypoints.begin(), waypoints.end());
        *table = BuildPath(nodes, type, resolution);
    };
    c->apply = [&t, table, local](float e) {
        Vector3 p = table->At(e);
        if (local)
            t.localPosition(p);
        else
            t.position(p);
    };
    return Bind(std::move(c), t);
}

}  // namespace

Tween DOPath(RectTransform& t, std::vector<Vector3> w, float d, PathType type, int res) {
    return PathCore(t, std::move(w), d, type, res, false);
}
Tween DOLocalPath(RectTransform& t, std::vector<Vector3> w, float d, PathType type, int res) {
    return PathCore(t, std::move(w), d, type, res, true);
}

// Matches tweens made on this transform; fades and colours have the graphic as target and are
// reached through the game object overload below.
int DOKill(RectTransform& t, bool complete) {
    return DOTween::Kill(&t, complete);
}
int DOKill(GameObject& g, bool complete) {
    return DOTween::Kill(&g, complete);
}

}  // namespace engine
