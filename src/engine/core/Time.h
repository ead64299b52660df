#pragma once
#include <cstdint>

namespace engine {

// Frame time, set by the runtime at the start of every frame.
class Time {
public:
    static float deltaTime() { return static_cast<float>(delta_ * timeScale_); }
    static float unscaledDeltaTime() { return static_cast<float>(delta_); }
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    static double unscaledTime() { return unscaledTime_; }
    static float fixedDeltaTime() { return static_cast<float>(fixedDelta_); }
    static int frameCount() { return frameCount_; }
    static float timeScale() { return static_cast<float>(timeScale_); }
    static void timeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static bool inFixedTimeStep() { return inFixed_; }

private:
    friend class Runtime;
    static inline double delta_ = 0;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double fixedDelta_ = 0.02;
    static inline double timeScale_ = 1;
    static inline int frameCount_ = 0;
    static inline bool inFixed_ = false;
};

}  // namespace engine
