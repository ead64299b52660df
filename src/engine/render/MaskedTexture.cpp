#include "engine/render/MaskedTexture.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// One texel of a premultiplied picture scaled by a coverage byte.
inline void Masked(const uint8_t* src, unsigned m, uint8_t* dst) {
    // Full and zero coverage skip the arithmetic but give the same bytes as the formula below.
    if (m == 255) {
        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = src[3];
    } else if (m == 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
    } else {
        // Alpha is scaled along with colour, which keeps the result premultiplied: 200 at coverage
        // 128 becomes 100 in any channel.
        for (int k = 0; k < 4; ++k) dst[k] = uint8_t((src[k] * m + 127) / 255);
    }
}

}  // namespace

Image Resample(const Texture& tex, int w, int h) {
    Image out(std::max(1, w), std::max(1, h));
    if (tex.levels.empty()) return out;
    // The smallest halving still at least as large as the result, so filtering only shrinks a little.
    size_t level = 0;
    // Both sides must still be large enough: for a 300 x 300 result, levels of 1000, 500 and 250
    // texels square stop at 500.
    while (level + 1 < tex.levels.size() && tex.levels[level + 1].width >= out.width &&
           tex.levels[level + 1].height >= out.height)
        ++level;
    const Image& src = tex.levels[level];
    float sx = float(src.width) / float(out.width), sy = float(src.height) / float(out.height);
    for (int y = 0; y < out.height; ++y) {
        // Pixel centres are matched, not corners: shrinking 4 rows to 2 puts the first result row
        // at 0.5, an even blend of rows 0 and 1. The clamp keeps edge samples inside the picture.
        float fy = std::clamp((float(y) + 0.5f) * sy - 0.5f, 0.f, float(src.height - 1));
        int iy = int(fy), iy1 = std::min(iy + 1, src.height - 1);
        float ty = fy - float(iy);
        for (int x = 0; x < out.width; ++x) {
            float fx = std::clamp((float(x) + 0.5f) * sx - 0.5f, 0.f, float(src.width - 1));
            int ix = int(fx), ix1 = std::min(ix + 1, src.width - 1);
            float tx = fx - float(ix);
            const uint8_t* a = src.at(ix, iy);
            const uint8_t* b = src.at(ix1, iy);
            const uint8_t* c = src.at(ix, iy1);
            const uint8_t* d = src.at(ix1, iy1);
            uint8_t* o = out.at(x, y);
            for (int k = 0; k < 4; ++k) {
                float top = float(a[k]) + (float(b[k]) - float(a[k])) * tx;
                float bottom = float(c[k]) + (float(d[k]) - float(c[k])) * tx;
                o[k] = uint8_t(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}

Texture MakeMaskedTexture(const Image& picture, const uint8_t* mask, Vector2 nativeSize) {
    Image base(picture.width, picture.height);
    size_t n = size_t(picture.width) * size_t(picture.height);
    for (size_t i = 0; i < n; ++i) Masked(&picture.pixels[i * 4], mask[i], &base.pixels[i * 4]);
    return MakeTexture(std::move(base), nativeSize);
}

void UpdateMaskedTexture(Texture& tex, const Image& picture, const uint8_t* mask, TexelBox box) {
    if (tex.levels.empty()) return;
    Image& base = tex.levels[0];
    if (base.width != picture.width || base.height != picture.height) return;
    box.x0 = std::max(0, box.x0), box.y0 = std::max(0, box.y0);
    box.x1 = std::min(base.width, box.x1), box.y1 = std::min(base.height, box.y1);
    if (box.empty()) return;
    tex.opaque.clear();  // what was opaque may be rubbed off now
    for (int y = box.y0; y < box.y1; ++y) {
        size_t row = size_t(y) * size_t(base.width);
        for (int x = box.x0; x < box.x1; ++x) Masked(picture.at(x, y), mask[row + size_t(x)], base.at(x, y));
    }
    for (size_t k = 1; k < tex.levels.size(); ++k) {
        const Image& src = tex.levels[k - 1];
        Image& dst = tex.levels[k];
        box = {box.x0 / 2, box.y0 / 2, std::min(dst.width, (box.x1 + 1) / 2 + 1),
               std::min(dst.height, (box.y1 + 1) / 2 + 1)};
        Halve(src, dst, box);
    }
}

}  // namespace engine::render
