#include "engine/render/Texture.h"

#include <algorithm>

namespace engine::render {

void Halve(const Image& src, Image& dst, TexelBox b) {
    for (int y = b.y0; y < b.y1; ++y) {
        int y0 = std::min(src.height - 1, y * 2), y1 = std::min(src.height - 1, y * 2 + 1);
        for (int x = b.x0; x < b.x1; ++x) {
            int x0 = std::min(src.width - 1, x * 2), x1 = std::min(src.width - 1, x * 2 + 1);
            const uint8_t* p = src.at(x0, y0);
            const uint8_t* q = src.at(x1, y0);
            const uint8_t* r = src.at(x0, y1);
            const uint8_t* s = src.at(x1, y1);
            uint8_t* o = dst.at(x, y);
            for (int k = 0; k < 4; ++k) o[k] = uint8_t((p[k] + q[k] + r[k] + s[k] + 2) / 4);
        }
    }
}

Texture MakeTexture(Image base, Vector2 nativeSize) {
    Texture t;
    t.nativeSize = nativeSize;
    t.levels.push_back(std::move(base));
    while (t.levels.back().width > 1 || t.levels.back().height > 1) {
        const Image& src = t.levels.back();
        Image dst(std::max(1, src.width / 2), std::max(1, src.height / 2));
        Halve(src, dst, {0, 0, dst.width, dst.height});
        t.levels.push_back(std::move(dst));
    }
    return t;
}

}  // namespace engine::render
