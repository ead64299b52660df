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

    // While the window is minimised or hidden the driver runs no frames, so game time stands still;
    // what follows the wall clock (refills, the day) catches up when it hears the pause end. The
    // listeners run inside a commit of the preference store, as a frame's work does. Pausing twice,
    // or resuming when not paused, does nothing. ClearHooks removes the listeners and the pause.
    static void Pause();
    static void Resume();
    static bool paused();
    // Called with true when a pause starts and false when it ends; the id removes it.
    static int AddPauseListener(std::function<void(bool paused)> fn);
    static void RemovePauseListener(int id);
    // A behaviour that changes what is shown only at set times (an animation sampled a few times a
    // second) says, in a frame's work, how many seconds of real time from now its next change is due;
    // a driver that waits between frames wakes by the soonest asked for since the frame began (below
    // 0: nothing asked).
    static void WakeIn(double seconds);
    static double NextWake();
    // Longest frame the simulation takes in one go; a longer pause counts as this long.
    static constexpr double kMaxDelta = 1.0 / 3.0;
    static constexpr int kMaxFixedSteps = 20;

private:
    static void RunHooks(Phase p);
    static void TellPause(bool paused);
};

}  // namespace engine
