/*
 * Turns linear progress into eased progress and keeps no state. EaseValue settles both ends
 * itself, then picks a formula by curve. Most helpers hold the In shape; an Out curve is that
 * shape turned around, 1 - in(1 - t), and InOut joins two half-size copies. Bounce goes the other
 * way, with its Out shape written first and In derived from it.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;  // about a tenth of overshoot

// Four parabolas that meet at height 1. With n equal to d * d, the first reaches 1 at t = 1 / d;
// the next ones dip to 0.75, 0.9375 and 0.984375, the added constants.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Both halves are scaled by two, so they meet at 0.5 when in(1) is 1. A square at t = 0.75 gives 1
// - 0.25 / 2 = 0.875.
float InOut(float t, float (*in)(float)) {
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}

float InPow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// The power is still about 0.001 at t = 0, so zero is returned outright.
float InExpo(float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
}
float InCirc(float t) {
    // fmax keeps the root's argument from going below zero when t is above 1.
    return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
}
float InBack(float t) {
    return t * t * ((kBack + 1) * t - kBack);
}
float InElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}
float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}

}  // namespace

float EaseValue(Ease e, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return 1 - InSine(1 - t);
        case Ease::InOutSine:
            return InOut(t, InSine);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return InOut(t, [](float x) { return x * x; });
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return 1 - InPow(1 - t, 3);
        case Ease::InOutCubic:
            return InOut(t, [](float x) { return x * x * x; });
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return 1 - InPow(1 - t, 4);
        case Ease::InOutQuart:
            return InOut(t, [](float x) { return x * x * x * x; });
        case Ease::InQuint:
            return InPow(t, 5);
        case Ease::OutQuint:
            return 1 - InPow(1 - t, 5);
        case Ease::InOutQuint:
            return InOut(t, [](float x) { return x * x * x * x * x; });
        case Ease::InExpo:
            return InExpo(t);
        case Ease::OutExpo:
            return 1 - InExpo(1 - t);
        case Ease::InOutExpo:
            return InOut(t, InExpo);
        case Ease::InCirc:
            return InCirc(t);
        case Ease::OutCirc:
            return 1 - InCirc(1 - t);
        case Ease::InOutCirc:
            return InOut(t, InCirc);
        case Ease::InBack:
            return InBack(t);
        case Ease::OutBack:
            return 1 - InBack(1 - t);
        case Ease::InOutBack:
            return InOut(t, InBack);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return 1 - InElastic(1 - t);
        case Ease::InOutElastic:
            return InOut(t, InElastic);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(t, InBounce);
    }
    // Reached by a value outside the enum's list, which then moves linearly.
    return t;
}

}  // namespace engine
