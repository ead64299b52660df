#pragma once
#include <cstdint>

// Shared helpers of the game's screens and services. Declared here once; each function is defined by
// the module that owns it (identity in services, interface helpers in ui).
class Utils {
public:
    // The first 8 bytes of a new random GUID read as a little-endian signed 64-bit integer.
    static int64_t GenerateId();
};
