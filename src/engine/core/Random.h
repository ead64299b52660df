#pragma once
#include <cstdint>

namespace engine {

// The one global random generator (xorshift128). Seeded from entropy at start unless InitState is
// called (the --seed option does so), so a seeded run repeats exactly.
class Random {
public:
    static void InitState(int32_t seed);
    // Whole number in [min, max); min when the range is empty. With min > max the bounds are swapped
    // and max is excluded as the lower bound is: the result lies in (max, min].
    static int32_t Range(int32_t min, int32_t max);
    // Float in [min, max], both ends included.
    static float Range(float min, float max);
    // Float in [0, 1], both ends included.
    static float value();
    static uint32_t NextUInt();

    struct State {
        uint32_t x, y, z, w;
    };
    static State state();
    static void state(State s);
};

}  // namespace engine
