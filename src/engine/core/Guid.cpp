#include "engine/core/Guid.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace engine {

void SecureRandomBytes(void* buffer, size_t size) {
    auto* p = static_cast<uint8_t*>(buffer);
#if defined(__EMSCRIPTEN__)
    // The page's crypto.getRandomValues, in pieces of at most 256 bytes (getentropy's limit).
    while (size > 0) {
        size_t n = size < 256 ? size : 256;
        if (getentropy(p, n) != 0) throw std::runtime_error("secure random source failed");
        p += n;
        size -= n;
    }
#else
    while (size > 0) {
        ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("secure random source failed");
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
#endif
}

Guid Guid::NewGuid() {
    Guid g;
    SecureRandomBytes(g.bytes_.data(), g.bytes_.size());
    g.bytes_[7] = static_cast<uint8_t>((g.bytes_[7] & 0x0F) | 0x40);  // version 4 (high byte of group 3)
    g.bytes_[8] = static_cast<uint8_t>((g.bytes_[8] & 0x3F) | 0x80);  // variant 1
    return g;
}

std::string Guid::ToString(const std::string& format) const {
    const auto& b = bytes_;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    std::string s(buf);
    if (format == "N" || format == "n") std::erase(s, '-');
    return s;
}

}  // namespace engine
