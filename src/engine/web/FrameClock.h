#pragma once
#include <algorithm>

namespace engine::web {

// The time an animation frame of the page gives the game. The page's frame clock is coarse (its
// stamps are rounded, and a frame may carry the stamp of the display's last refresh), so a frame the
// wake timer asked for at 1 s may read 999.9 ms: a countdown due in a second would not yet be due,
// and ask for one more frame a moment later. A sleep the game asked for, ended by its timer, counts
// in full; what that adds beyond the clock comes off the next frame, so game time keeps to the clock.
class FrameClock {
public:
    // now: the frame's stamp in ms; slept: the sleep (s) the game asked for before it; byTimer: that
    // sleep ran out (no input cut it short). Returns the frame's time in seconds.
    double Next(double now, double slept, bool byTimer) {
        double dt = first_ ? 0.0 : (now - last_) / 1000.0 - ahead_;
        first_ = false;
        last_ = now;
        ahead_ = 0;
        if (byTimer && dt < slept) ahead_ = slept - dt, dt = slept;
        if (dt < 0) ahead_ = -dt, dt = 0;
        return dt;
    }
    // The next frame starts the clock again (time away, as a hidden tab's, is no game time).
    void Restart() { first_ = true, ahead_ = 0; }

private:
    bool first_ = true;
    double last_ = 0;   // ms, the last frame's stamp
    double ahead_ = 0;  // s, game time counted beyond the clock
};

}  // namespace engine::web
