// Drives the reader of PNG pictures that replace sprite recipes. ImageError is the only acceptable
// failure; a decoded picture must be whole and premultiplied.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::render;
    // Pictures declaring more than a million pixels only make every run allocate and clear that
    // much; the size limits themselves are covered by the unit tests.
    if (size >= 24) {
        uint64_t w =
            (uint64_t(data[16]) << 24) | (uint64_t(data[17]) << 16) | (uint64_t(data[18]) << 8) | data[19];
        uint64_t h =
            (uint64_t(data[20]) << 24) | (uint64_t(data[21]) << 16) | (uint64_t(data[22]) << 8) | data[23];
        if (w <= uint64_t(kMaxImageSide) && h <= uint64_t(kMaxImageSide) && w * h > (1u << 20)) return 0;
    }
    try {
        Image img = DecodePng(std::span<const uint8_t>(data, size));
        if (img.width <= 0 || img.height <= 0 || img.width > kMaxImageSide || img.height > kMaxImageSide)
            std::abort();
        if (img.pixels.size() != size_t(img.width) * size_t(img.height) * 4) std::abort();
        for (size_t i = 0; i < img.pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (img.pixels[i + size_t(c)] > img.pixels[i + 3]) std::abort();
    } catch (const ImageError&) {
    }
    return 0;
}
