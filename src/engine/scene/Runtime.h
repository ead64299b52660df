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

    // slept: how long the driver slept before this frame because the game asked it to (NextChangeIn);
    // such a sleep counts in full as game time, where an unplanned stall counts at most kMaxDelta.
    static void Frame(double dt, double slept = 0);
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
    // Drivers sleep between frames until the game next changes, so whatever reads the clock (a
    // countdown, an animation, a timer, a tween) says, in a frame's work, how many seconds of real
    // time from now its next change is due: 0 for the next frame (it changes every frame), more for
    // a change at a set time. A frame that asks nothing is followed by no other until input comes.
    static void WakeIn(double seconds);
    // The same for a change due after this many seconds of game time (at the time scale; stopped
    // time asks nothing).
    static void WakeInGameTime(double seconds);
    // The soonest asked for since the frame began (below 0: nothing asked).
    static double NextWake();
    // After a frame, in real seconds, when the next one is due unless input comes first: what was
    // asked (WakeIn), the routines' waits and behaviours still to start. 0: the next frame at the
    // frame rate; below 0: nothing is due, a driver may sleep until input.
    static double NextChangeIn();
    // A routine that waits on a condition cannot say when it will hold; it is checked this often.
    static constexpr double kConditionPoll = 0.1;
    // Longest frame the simulation takes in one go; a longer pause counts as this long.
    static constexpr double kMaxDelta = 1.0 / 3.0;
    static constexpr int kMaxFixedSteps = 20;

private:
    static void RunHooks(Phase p);
    static void TellPause(bool paused);
};

}  // namespace engine
