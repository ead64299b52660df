#include "engine/headless/HeadlessDriver.h"

#include "engine/Application.h"
#include "engine/DateTime.h"
#include "engine/Runtime.h"

namespace engine::headless {

void HeadlessDriver::Step() { Step(frameTime_); }

void HeadlessDriver::Step(double dt) {
    Clock::Advance(dt);
    Runtime::Frame(dt);
    simulated_ += dt;
    ++frames_;
}

void HeadlessDriver::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void HeadlessDriver::RunFor(double seconds) {
    double end = simulated_ + seconds - 1e-9;
    while (simulated_ < end) Step();
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    double end = simulated_ + maxSeconds;
    while (simulated_ < end) {
        Step();
        if (done()) return true;
    }
    return done();
}

void HeadlessDriver::RunUntilQuit(double maxSeconds) {
    double end = simulated_ + maxSeconds;
    while (!Application::isQuitting() && (maxSeconds <= 0 || simulated_ < end)) Step();
}

}  // namespace engine::headless
