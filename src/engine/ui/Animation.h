#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// A named, keyframed animation of interface properties of an object and its descendants.
struct AnimationClip {
    enum class Property { AnchoredX, AnchoredY, ScaleX, ScaleY, Scale, RotationZ, Alpha, FillAmount, Active };
    struct Curve {
        std::string path;  // child path from the animated object; empty: the object itself
        Property property = Property::AnchoredX;
        std::vector<Vector2> keys;  // (time, value), in time order
        // Linear between keys, held before the first and after the last; Active steps (>= 0.5: on).
        float Evaluate(float t) const;
    };

    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    // Samples a second, on the game clock's grid (every clip of that rate changes on the same frames,
    // and the frames between change nothing, so a window may sleep through them); 0: every frame.
    float sampleRate = 0;
    std::vector<Curve> curves;

    // Puts every animated property of root's parts at their values for time t.
    void Sample(GameObject& root, float t) const;
    // Template form: {name, length, loop, curves: [{path, property, keys: [[t, v], ...]}]}; property
    // names: anchoredPosition.x, anchoredPosition.y, localScale.x, localScale.y, localScale,
    // localEulerAngles.z, color.a, fillAmount, active; an optional sampleRate. A clip of an animator state
    // may leave out its name (it takes the state's).
    static std::shared_ptr<AnimationClip> FromProps(const Props& p, const std::string& defaultName = {});
};

// Plays clips by name, one at a time.
class Animation : public Behaviour {
public:
    void AddClip(std::shared_ptr<AnimationClip> clip);
    const AnimationClip* GetClip(const std::string& name) const;
    // Starts the clip from its beginning; false when there is no such clip.
    bool Play(const std::string& name);
    // The default clip (which also plays by itself when the object wakes, unless told not to).
    bool Play();
    void Stop();
    bool isPlaying() const { return current_ != nullptr; }
    bool IsPlaying(const std::string& name) const { return current_ && current_->name == name; }
    float time() const { return time_; }
    bool playAutomatically() const { return playAutomatically_; }
    void playAutomatically(bool on) { playAutomatically_ = on; }
    const std::string& clip() const { return defaultClip_; }
    void clip(const std::string& name) { defaultClip_ = name; }

    void ReadProps(const Props& p) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    std::string defaultClip_;
    bool playAutomatically_ = true;
    const AnimationClip* current_ = nullptr;
    float time_ = 0;
    double sampledTick_ = -1;  // the clock's tick last sampled at, for clips with a sample rate
    // A sampled clip's tick at Play and how far into it Play came: a loop of whole ticks is sampled
    // at times counted from these, so each turn repeats the same few frames exactly (and the painter
    // can keep them).
    double playTick_ = 0, playLag_ = 0;
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // 0 at the start, 1 at the end (beyond 1 for loops that went round)
    float length = 0;
    float speed = 1;
    bool IsName(const std::string& n) const { return n == name; }
};

// States by name, each a clip with a speed (times an optional float parameter). Play jumps to a state;
// a negative effective speed plays it backwards; a state that is not looping holds at its ends.
class Animator : public Behaviour {
public:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        float speed = 1;
        std::string speedParameter;  // multiplies the speed when set
    };

    void AddState(State s);
    bool HasState(const std::string& name) const;
    // Jumps to a state (layer is accepted for familiarity; there is one). normalizedTime < 0 starts at
    // the beginning, or at the end when the state would play backwards.
    void Play(const std::string& state, int layer = -1, float normalizedTime = -1);
    void SetFloat(const std::string& name, float v) { params_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool v) { params_[name] = v ? 1.0f : 0.0f; }
    bool GetBool(const std::string& name) const { return GetFloat(name) != 0; }
    void SetInteger(const std::string& name, int v) { params_[name] = static_cast<float>(v); }
    int GetInteger(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    float speed() const { return speed_; }
    void speed(float s) { speed_ = s; }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // Advances by dt seconds and samples (the frame loop does this every Update).
    void Advance(float dt);

    void ReadProps(const Props& p) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    float EffectiveSpeed(const State& s) const;
    void SampleCurrent();

    std::vector<State> states_;
    std::map<std::string, float> params_;
    std::string defaultState_;
    int current_ = -1;
    float time_ = 0;  // seconds into the current state's clip
    float speed_ = 1;
};

}  // namespace engine
