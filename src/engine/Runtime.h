#pragma once
#include <functional>
#include <vector>

namespace engine {

// The frame loop shared by both drivers. One Frame(dt):
//   input, Start of new behaviours, FixedUpdate at 50 Hz, Update, routines, tweens, LateUpdate,
//   destruction; drawing is the driver's, after the frame.
class Runtime {
public:
    enum class Phase { Input, PreUpdate, Tweens, PostLate };

    static void Frame(double dt);
    // Systems that run at a fixed point of every frame (input delivery, tweens, ...).
    static void AddHook(Phase phase, std::function<void()> fn);
    static void ClearHooks();
    // Back to frame 0 at time 0 (tests).
    static void ResetTime();
    // Longest frame the simulation takes in one go; a longer pause counts as this long.
    static constexpr double kMaxDelta = 1.0 / 3.0;
    static constexpr int kMaxFixedSteps = 20;

private:
    static void RunHooks(Phase p);
};

}  // namespace engine
