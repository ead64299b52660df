#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Life.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class GameObject;
class Object;
class RectTransform;
class Component;

enum class LoopType { Restart, Yoyo };
// Fast takes the short way round; FastBeyond360 turns by the whole difference (7 * 360 + a).
enum class RotateMode { Fast, FastBeyond360 };
enum class PathType { Linear, CatmullRom };

namespace detail {
struct TweenCore;
}

// A running animation of a value, stepped in the frame loop's tween phase. Start values are read
// when the tween starts (after its delay). A tween whose target (or linked object) is destroyed stops
// at once without any callback. The handle is a light shared reference; setters return it so calls
// chain: DOAnchorPosX(rt, 181, 0.3f).SetEase(Ease::OutBack).OnComplete([] { ... });
class Tween {
public:
    Tween() = default;

    Tween SetEase(Ease e);
    Tween SetDelay(float seconds);
    // loops < 0: for ever.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: runs on unscaled time (goes on while the game is paused by the time scale).
    Tween SetUpdate(bool unscaledTime);
    // The end value counts from the start value.
    Tween SetRelative(bool relative = true);
    // What Kill(target) matches.
    Tween SetTarget(const void* target);
    // Dies with this object (value tweens whose setter writes into it).
    Tween SetLink(const Object& owner);
    Tween OnStart(std::function<void()> f);
    Tween OnUpdate(std::function<void()> f);
    Tween OnComplete(std::function<void()> f);

    // Stops it; with complete, it first jumps to its end (and calls OnComplete).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    float Duration() const;  // one loop, without the delay
    float Elapsed() const;   // since the start, without the delay
    explicit operator bool() const { return IsActive(); }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    friend class DOTween;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : core_(std::move(c)) {}
    std::shared_ptr<detail::TweenCore> core_;
};

// Tweens and callbacks on one timeline: Append puts a tween after everything so far, Join runs it
// with the last appended one, Insert at a given time.
class Sequence : public Tween {
public:
    Sequence() = default;
    Sequence& Append(Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& Join(Tween t);
    Sequence& Insert(float at, Tween t);
    Sequence& InsertCallback(float at, std::function<void()> f);

private:
    friend class DOTween;
    explicit Sequence(std::shared_ptr<detail::TweenCore> c) : Tween(std::move(c)) {}
};

class DOTween {
public:
    static inline Ease defaultEase = Ease::OutQuad;

    // A value through a getter and a setter. Link it (SetLink) to what the setter writes into.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                    float duration);
    // The same, bound to a component: the tween dies with it and is killed through it (the
    // interface's fades and colours, engine/ui/UiTweens.h, are made this way).
    static Tween To(Component& target, std::function<float()> getter, std::function<void(float)> setter,
                    float end, float duration);
    static Tween To(Component& target, std::function<Color()> getter, std::function<void(Color)> setter,
                    Color end, float duration);
    static Sequence MakeSequence();

    // Tweens whose target (or the object owning their target) is this; complete: jump to the end first.
    static int Kill(const void* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* target);
    static int TotalPlayingTweens();
    // Steps every tween (the frame loop does this each frame).
    static void Step(float scaledDelta, float unscaledDelta);
    // Drops everything without callbacks (tests, scene changes).
    static void Clear();

    // Plumbing for the shortcut functions below.
    static Tween Make(std::shared_ptr<detail::TweenCore> core);
};

// Shortcuts on interface objects. "World" positions are canvas-space positions.
Tween DOMove(RectTransform& t, Vector3 end, float duration);
Tween DOMoveX(RectTransform& t, float end, float duration);
Tween DOMoveY(RectTransform& t, float end, float duration);
Tween DOLocalMove(RectTransform& t, Vector3 end, float duration);
Tween DOLocalMoveX(RectTransform& t, float end, float duration);
Tween DOLocalMoveY(RectTransform& t, float end, float duration);
Tween DOAnchorPos(RectTransform& t, Vector2 end, float duration);
Tween DOAnchorPosX(RectTransform& t, float end, float duration);
Tween DOAnchorPosY(RectTransform& t, float end, float duration);
Tween DOLocalRotate(RectTransform& t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotate(RectTransform& t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOScale(RectTransform& t, Vector3 end, float duration);
Tween DOScale(RectTransform& t, float end, float duration);
Tween DOSizeDelta(RectTransform& t, Vector2 end, float duration);
// Through the waypoints from where the object is; resolution: samples per segment for even speed.
Tween DOPath(RectTransform& t, std::vector<Vector3> waypoints, float duration,
             PathType type = PathType::CatmullRom, int resolution = 10);
Tween DOLocalPath(RectTransform& t, std::vector<Vector3> waypoints, float duration,
                  PathType type = PathType::CatmullRom, int resolution = 10);
// Kills the tweens of a transform (or of anything, by target); complete: jump to the end first.
int DOKill(RectTransform& t, bool complete = false);
int DOKill(GameObject& g, bool complete = false);

// A point on a path (used by DOPath; exposed for tests of the curve).
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);

}  // namespace engine
