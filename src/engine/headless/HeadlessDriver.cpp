#include "engine/headless/HeadlessDriver.h"

#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/DateTime.h"
#include "engine/scene/Runtime.h"

namespace engine::headless {

void HeadlessDriver::Step() {
    Step(frameTime_);
}

void HeadlessDriver::Step(double dt) {
    Clock::Advance(dt);
    Runtime::Frame(dt);
    simulated_ += dt;
    ++frames_;
}

void HeadlessDriver::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

namespace {
// Whole frames that cover the span, counted rather than summed so that long runs do not drift.
long FramesFor(double seconds, double frameTime) {
    if (seconds <= 0 || frameTime <= 0) return 0;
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
    return done();
}

void HeadlessDriver::RunUntilQuit(double maxSeconds) {
    long n = FramesFor(maxSeconds, frameTime_);
    while (!Application::isQuitting() && (maxSeconds <= 0 || n-- > 0)) Step();
}

}  // namespace engine::headless
