#pragma once
#include <functional>

namespace engine::headless {

// Runs the frame loop without a window on simulated time: every frame lasts exactly frameTime
// seconds of game time, however long it takes to compute, so minutes of play take milliseconds.
// A manual clock (tests, --now) advances with it.
class HeadlessDriver {
public:
    explicit HeadlessDriver(double frameTime = 1.0 / 60.0) : frameTime_(frameTime) {}

    void Step();
    void Step(double dt);
    // One frame after sleeping as the window and the page do between changes: for as long as the
    // game asked (Runtime::NextChangeIn), or one frame's time when it asks for the next frame.
    // Returns the seconds slept; below 0, nothing is due and no frame runs (a driver would wait for
    // input).
    double StepAsleep();
    void RunFrames(int frames);
    void RunFor(double seconds);
    // Runs frames until the condition holds (checked after every frame) or the time is up.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    // Runs until Application::Quit or the time is up (maxSeconds <= 0: no limit).
    void RunUntilQuit(double maxSeconds);

    double frameTime() const { return frameTime_; }
    void frameTime(double t) { frameTime_ = t; }
    double simulatedSeconds() const { return simulated_; }
    long frames() const { return frames_; }

private:
    void Advance(double dt, double slept);

    double frameTime_;
    double simulated_ = 0;
    long frames_ = 0;
};

}  // namespace engine::headless
