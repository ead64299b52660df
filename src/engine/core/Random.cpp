#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {

Random::State Seeded(uint32_t seed) {
    Random::State s{};
    s.x = seed;
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
}

Random::State& G() {
    static Random::State s = Seeded(std::random_device{}());
    return s;
}

}  // namespace

void Random::InitState(int32_t seed) {
    G() = Seeded(static_cast<uint32_t>(seed));
}

uint32_t Random::NextUInt() {
    auto& s = G();
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

int32_t Random::Range(int32_t min, int32_t max) {
    if (min == max) return min;
    if (min < max) {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
        return static_cast<int32_t>(min + static_cast<int64_t>(NextUInt() % span));
    }
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(min) - max);
    return static_cast<int32_t>(min - static_cast<int64_t>(NextUInt() % span));
}

float Random::value() {
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
    float t = value();
    if (min == max) return min;
    // Interpolate without forming (max - min), which overflows for the widest ranges.
    return min * (1.0f - t) + max * t;
}

Random::State Random::state() {
    return G();
}
void Random::state(State s) {
    G() = s;
}

}  // namespace engine
