#include "engine/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Props.h"

namespace engine {

using Property = AnimationClip::Property;

// Expects keys in time order, which FromProps checks for clips read from templates. A curve
// without keys gives 0, and Sample still writes that 0 to the target.
float AnimationClip::Curve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    // On/off values step instead of blending: the last key at or before t wins, and the first
    // key's value holds before it. With keys (0, 1) and (0.5, 0), t = 0.4 gives 1 and t = 0.5
    // gives 0.
    if (property == Property::Active) {
        float v = keys.front().y;
        for (auto& k : keys)
            if (k.x <= t) v = k.y;
        return v;
    }
    if (t <= keys.front().x) return keys.front().y;
    if (t >= keys.back().x) return keys.back().y;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].x) {
            // Keys (0, 0) and (2, 10) at t = 0.5 give Lerp(0, 10, 0.25) = 2.5. Two keys with the
            // same time make a jump: at that time the earlier one counts, just after it the later
            // one. The span test keeps the division away from zero or negative spans.
            const Vector2 &a = keys[i - 1], &b = keys[i];
            float span = b.x - a.x;
            return span <= 0 ? b.y : Lerp(a.y, b.y, (t - a.x) / span);
        }
    return keys.back().y;
}

namespace {

// The first component whose class set the tag, as GetComponent of that class finds it.
Component* FirstTagged(GameObject& g, uint32_t tag) {
    if (!(g.componentTags() & tag)) return nullptr;
    const std::vector<uint32_t>& tags = g.componentTagList();
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i] & tag) return g.components()[i].get();
    return nullptr;
}

}  // namespace

void AnimationClip::Sample(GameObject& root, float t) const {
    for (auto& c : curves) {
        GameObject* g = c.path.empty() ? &root : root.Find(c.path);
        if (!g) continue;
        float v = c.Evaluate(t);
        auto& rt = g->transform();
        switch (c.property) {
            case Property::AnchoredX:
                rt.anchoredPosition({v, rt.anchoredPosition().y});
                break;
            case Property::AnchoredY:
                rt.anchoredPosition({rt.anchoredPosition().x, v});
                break;
            case Property::ScaleX:
                rt.localScale({v, rt.localScale().y, rt.localScale().z});
                break;
            case Property::ScaleY:
                rt.localScale({rt.localScale().x, v, rt.localScale().z});
                break;
            case Property::Scale:
                rt.localScale({v, v, rt.localScale().z});
                break;
            case Property::RotationZ:
                rt.localRotationZ(v);
                break;
            case Property::Alpha:
                // Found by the tags their classes set, without a cast (clips sample every frame).
                if (auto* cg = static_cast<CanvasGroup*>(FirstTagged(*g, kTagCanvasGroup))) {
                    cg->alpha(v);
                } else if (auto* gr = static_cast<Graphic*>(FirstTagged(*g, kTagGraphic))) {
                    Color col = gr->color();
                    col.a = v;
                    gr->color(col);
                }
                break;
            case Property::FillAmount:
                if (auto* im = g->GetComponent<Image>()) im->fillAmount(v);
                break;
            case Property::Active: {
                bool on = v >= 0.5f;
                if (g->activeSelf() != on) g->SetActive(on);
                break;
            }
        }
    }
}

std::shared_ptr<AnimationClip> AnimationClip::FromProps(const Props& p, const std::string& defaultName) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = p.GetString("name", defaultName);
    if (clip->name.empty()) p.Error("name", "a clip needs a name");
    clip->loop = p.GetBool("loop", false);
    clip->sampleRate = p.GetFloat("sampleRate", 0);
    if (!(clip->sampleRate >= 0) || !std::isfinite(clip->sampleRate)) {
        p.Error("sampleRate", "must be a rate of 0 or more");
        clip->sampleRate = 0;
    }
    float last = 0;
    for (auto& cp : p.Children("curves")) {
        Curve c;
        c.path = cp.GetString("path");
        c.property = cp.GetEnum("property", Property::AnchoredX,
                                {{"anchoredPosition.x", Property::AnchoredX},
                                 {"anchoredPosition.y", Property::AnchoredY},
                                 {"localScale.x", Property::ScaleX},
                                 {"localScale.y", Property::ScaleY},
                                 {"localScale", Property::Scale},
                                 {"localEulerAngles.z", Property::RotationZ},
                                 {"color.a", Property::Alpha},
                                 {"fillAmount", Property::FillAmount},
                                 {"active", Property::Active}});
        if (!cp.Has("property")) cp.Error("property", "a curve needs a property");
        c.keys = cp.GetVector2s("keys");
        for (size_t i = 1; i < c.keys.size(); ++i)
            if (c.keys[i].x < c.keys[i - 1].x) {
                cp.Error("keys", "key times must not decrease");
                break;
            }
        if (!c.keys.empty()) last = std::max(last, c.keys.back().x);
        clip->curves.push_back(std::move(c));
    }
    clip->length = p.GetFloat("length", last);
    if (!(clip->length >= 0) || !std::isfinite(clip->length)) {
        p.Error("length", "must be a time of 0 or more");
        clip->length = 0;
    }
    return clip;
}

// ---- Animation ----

void Animation::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    for (auto& c : clips_)
        if (c->name == clip->name) {
            // A clip of the same name is replaced in its place, so names stay unique and GetClip
            // can stop at the first match.
            c = std::move(clip);
            return;
        }
    clips_.push_back(std::move(clip));
}

const AnimationClip* Animation::GetClip(const std::string& name) const {
    for (auto& c : clips_)
        if (c->name == name) return c.get();
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    const AnimationClip* c = GetClip(name);
    if (!c) {
        Debug::LogWarning("The animation state " + name +
                          " could not be played because it couldn't be found!");
        return false;
    }
    current_ = c;
    time_ = 0;
    // Started on the tick now running: the next change comes with the next tick, with the others'.
    sampledTick_ = c->sampleRate > 0 ? std::floor(Time::timeAsDouble() * double(c->sampleRate)) : -1;
    playTick_ = sampledTick_;
    playLag_ = c->sampleRate > 0 ? Time::timeAsDouble() - sampledTick_ / double(c->sampleRate) : 0;
    if (gameObject()) c->Sample(*gameObject(), 0);
    return true;
}

bool Animation::Play() {
    return !defaultClip_.empty() && Play(defaultClip_);
}

// Leaves the animated properties and time_ as they are; nothing is put back to its starting value.
void Animation::Stop() {
    current_ = nullptr;
}

void Animation::OnEnable() {
    // A clip still in progress when the object is enabled again carries on instead of starting
    // over.
    if (playAutomatically_ && !current_ && !defaultClip_.empty()) Play();
}

void Animation::Update() {
    if (!current_ || !gameObject()) return;
    time_ += Time::deltaTime();
    const AnimationClip* c = current_;
    if (c->sampleRate > 0 && (c->loop || time_ < c->length)) {
        // Sampled when the clock enters a new tick of the clip's rate, else left as it is.
        const double rate = c->sampleRate, tick = std::floor(Time::timeAsDouble() * rate);
        if (Time::timeScale() > 0)
            Runtime::WakeIn(((tick + 1) / rate - Time::timeAsDouble()) / Time::timeScale());
        if (tick == sampledTick_) return;
        sampledTick_ = tick;
        // A loop of whole ticks: sampled at the tick's start, its place in the turn from whole ticks.
        // (A length like 0.8 is not exact in a float: near enough to whole ticks counts.)
        const double ticks = std::round(double(c->length) * rate);
        if (c->loop && c->length > 0 && ticks >= 1 && std::abs(double(c->length) * rate - ticks) < 1e-4) {
            double k = std::fmod(tick - playTick_, ticks);
            if (k < 0) k += ticks;  // the clock set back
            const double t = std::fmod(k / rate - playLag_ + double(c->length), double(c->length));
            c->Sample(*gameObject(), float(t));
            return;
        }
    } else if (c->loop || time_ < c->length) {
        Runtime::WakeIn(0);
    }
    if (c->loop && c->length > 0) {
        c->Sample(*gameObject(), std::fmod(time_, c->length));
    } else if (time_ >= c->length) {
        c->Sample(*gameObject(), c->length);
        if (current_ == c) current_ = nullptr;
    } else {
        c->Sample(*gameObject(), time_);
    }
}

void Animation::ReadProps(const Props& p) {
    for (auto& cp : p.Children("clips")) AddClip(AnimationClip::FromProps(cp));
    defaultClip_ = p.GetString("clip", defaultClip_);
    playAutomatically_ = p.GetBool("playAutomatically", playAutomatically_);
    // Checked after the clips are added, so a default clip may come from the same template.
    if (!defaultClip_.empty() && !GetClip(defaultClip_)) p.Error("clip", "no clip of that name");
}

// ---- Animator ----

void Animator::AddState(State s) {
    for (auto& st : states_)
        if (st.name == s.name) {
            // Replacing in place keeps the indices of the other states, and current_ is such an
            // index.
            st = std::move(s);
            return;
        }
    states_.push_back(std::move(s));
}

bool Animator::HasState(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
}

float Animator::GetFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0 : it->second;
}

// A parameter that was never set counts as 1 here, while GetFloat reports it as 0. Animator speed
// 2, state speed 0.5 and parameter -1 give -1: backwards at normal rate.
float Animator::EffectiveSpeed(const State& s) const {
    float v = speed_ * s.speed;
    if (!s.speedParameter.empty()) {
        auto it = params_.find(s.speedParameter);
        v *= it == params_.end() ? 1.0f : it->second;
    }
    return v;
}

void Animator::Play(const std::string& name, int, float normalizedTime) {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) {
            current_ = static_cast<int>(i);
            float len = states_[i].clip ? states_[i].clip->length : 0;
            // Negative, NaN and infinite values ask for the natural start: the end of the clip
            // when playing backwards, else 0. Otherwise 0.25 of a 2 second clip starts at 0.5
            // seconds.
            if (normalizedTime < 0 || !std::isfinite(normalizedTime))
                time_ = EffectiveSpeed(states_[i]) < 0 ? len : 0;
            else
                time_ = normalizedTime * len;
            SampleCurrent();
            return;
        }
    Debug::LogWarning("Animator.Play: state could not be found: " + name);
}

void Animator::SampleCurrent() {
    if (current_ < 0 || !gameObject()) return;
    const State& s = states_[current_];
    if (!s.clip) return;
    float len = s.clip->length;
    float t = time_;
    if (s.clip->loop && len > 0) {
        t = std::fmod(t, len);
        // fmod keeps the sign of its first argument, so backwards loops need the shift: -0.25 in a
        // 1 second loop becomes 0.75.
        if (t < 0) t += len;
    } else {
        t = std::clamp(t, 0.0f, len);
    }
    s.clip->Sample(*gameObject(), t);
}

void Animator::Advance(float dt) {
    if (current_ < 0) return;
    const State& s = states_[current_];
    float len = s.clip ? s.clip->length : 0;
    const float speed = EffectiveSpeed(s);
    time_ += dt * speed;
    if (!(s.clip && s.clip->loop)) time_ = std::clamp(time_, 0.0f, len);
    // Still moving: the next frame shows the next pose.
    if (s.clip && speed != 0 && (s.clip->loop || (speed > 0 ? time_ < len : time_ > 0))) Runtime::WakeIn(0);
    SampleCurrent();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (current_ < 0) return info;
    const State& s = states_[current_];
    info.name = s.name;
    info.length = s.clip ? s.clip->length : 0;
    // A state without length reports 1, as finished, which also avoids dividing by zero.
    info.normalizedTime = info.length > 0 ? time_ / info.length : 1;
    info.speed = EffectiveSpeed(s);
    return info;
}

void Animator::OnEnable() {
    if (current_ < 0 && !defaultState_.empty()) Play(defaultState_);
}

void Animator::Update() {
    Advance(Time::deltaTime());
}

void Animator::ReadProps(const Props& p) {
    for (auto& sp : p.Children("states")) {
        State s;
        s.name = sp.GetString("name");
        if (s.name.empty()) sp.Error("name", "a state needs a name");
        s.speed = sp.GetFloat("speed", 1);
        s.speedParameter = sp.GetString("speedParameter");
        if (sp.Has("clip")) {
            s.clip = AnimationClip::FromProps(sp.Child("clip"), s.name);
        } else {
            // A state without a clip gets an empty one of length 0: it animates nothing and
            // reports itself finished.
            s.clip = std::make_shared<AnimationClip>();
            s.clip->name = s.name;
        }
        AddState(std::move(s));
    }
    Props params = p.Child("parameters");
    for (auto& k : params.Keys()) params_[k] = params.GetFloat(k);
    defaultState_ = p.GetString("defaultState", defaultState_);
    if (!defaultState_.empty() && !HasState(defaultState_)) p.Error("defaultState", "no state of that name");
    speed_ = p.GetFloat("speed", speed_);
}

BINGO_REGISTER_COMPONENT(Animation);
BINGO_REGISTER_COMPONENT(Animator);

}  // namespace engine
