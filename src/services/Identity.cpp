#include <cstring>

#include "core/Utils.h"
#include "engine/Guid.h"

// Reads the first eight GUID bytes as a little-endian number: bytes 1, 2 and then six zeros give
// 513. The bits are copied unchanged into the signed result, so an id can be negative.
int64_t Utils::GenerateId() {
    auto bytes = engine::Guid::NewGuid().ToByteArray();
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[static_cast<size_t>(i)];
    int64_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}
