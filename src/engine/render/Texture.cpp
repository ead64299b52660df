/*
 * Averages 2x2 blocks of each level into the next until one pixel is left.
 */
#include "engine/render/Texture.h"

#include <algorithm>

namespace engine::render {

Texture MakeTexture(Image base, Vector2 nativeSize) {
    Texture t;
    t.nativeSize = nativeSize;
    t.levels.push_back(std::move(base));
    // A side that reaches 1 stays there while the other shrinks: 5x2, 2x1, 1x1.
    while (t.levels.back().width > 1 || t.levels.back().height > 1) {
        const Image& src = t.levels.back();
        Image dst(std::max(1, src.width / 2), std::max(1, src.height / 2));
        for (int y = 0; y < dst.height; ++y) {
            // The clamp reads a lone row twice.
            int y0 = std::min(src.height - 1, y * 2), y1 = std::min(src.height - 1, y * 2 + 1);
            for (int x = 0; x < dst.width; ++x) {
                int x0 = std::min(src.width - 1, x * 2), x1 = std::min(src.width - 1, x * 2 + 1);
                const uint8_t* a = src.at(x0, y0);
                const uint8_t* b = src.at(x1, y0);
                const uint8_t* c = src.at(x0, y1);
                const uint8_t* d = src.at(x1, y1);
                uint8_t* o = dst.at(x, y);
                // Adding 2 rounds to nearest.
                for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        // This may move the levels, so src must not be used afterwards.
        t.levels.push_back(std::move(dst));
    }
    return t;
}

}  // namespace engine::render
