#include "engine/headless/HeadlessDriver.h"

#include <chrono>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/FrameStats.h"
#include "engine/render/Frame.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/Viewport.h"
#include "engine/scene/Runtime.h"

namespace engine::headless {

void HeadlessDriver::Step() {
    Step(frameTime_);
}

namespace {
// With frame statistics on, every frame is drawn and painted as a window of the canvas's size would
// paint it (kept tiles included), so the figures are those of a window without the presenting.
struct StatsPainter {
    render::DrawList list;
    render::SoftwareRenderer painter;
    render::Image frame{540, 960};
};
}  // namespace

void HeadlessDriver::Step(double dt) {
    Advance(dt, 0);
}

double HeadlessDriver::StepAsleep() {
    double wake = Runtime::NextChangeIn();
    if (wake < 0) return wake;
    double dt = wake > 0 ? wake : frameTime_;
    Advance(dt, dt);
    return dt;
}

void HeadlessDriver::Advance(double dt, double slept) {
    const bool stats = FrameStats::enabled();
    // Read only when timed: the bot runs millions of frames.
    const auto start = stats ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    Clock::Advance(dt);
    Runtime::Frame(dt, slept);
    simulated_ += dt;
    ++frames_;
    if (!stats) return;
    static StatsPainter* p = new StatsPainter();  // lives to the end of the run, as the window's does
    render::DrawScene(p->list);
    // Pictures at the scale such a window paints them (a screenshot at another size may have changed it).
    render::SpriteLibrary::Shared().FitRecipesTo(
        render::Viewport::Fit(p->frame.width, p->frame.height).scale);
    p->painter.Render(p->list, p->frame);
    FrameStats::Record(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    FrameStats::FirstShown();
}

void HeadlessDriver::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

namespace {
// Whole frames that cover the span, counted rather than summed so that long runs do not drift.
long FramesFor(double seconds, double frameTime) {
    if (seconds <= 0 || frameTime <= 0) return 0;
    // The small slack absorbs rounding in the division: a quotient of 60.0000000001 gives 60
    // frames rather than 61, while 2.5 still gives 3.
    return static_cast<long>(std::ceil(seconds / frameTime - 1e-6));
}
}  // namespace

void HeadlessDriver::RunFor(double seconds) {
    for (long n = FramesFor(seconds, frameTime_); n > 0; --n) Step();
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    for (long n = FramesFor(maxSeconds, frameTime_); n > 0; --n) {
        Step();
        if (done()) return true;
    }
    // With no time allowed the loop runs no frame, yet the condition is still tested once.
    return done();
}

void HeadlessDriver::RunUntilQuit(double maxSeconds) {
    long n = FramesFor(maxSeconds, frameTime_);
    while (!Application::isQuitting() && (maxSeconds <= 0 || n-- > 0)) Step();
}

}  // namespace engine::headless
