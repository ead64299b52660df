#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace engine {

// A random (version 4) GUID from the system's secure random source. The byte form follows the common
// layout in which the first three groups are stored little-endian.
class Guid {
public:
    static Guid NewGuid();
    const std::array<uint8_t, 16>& ToByteArray() const { return bytes_; }
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case; "N" gives the 32 digits alone.
    std::string ToString(const std::string& format = "D") const;

private:
    std::array<uint8_t, 16> bytes_{};
};

// Fills the buffer from the system's secure random source.
void SecureRandomBytes(void* buffer, size_t size);

}  // namespace engine
