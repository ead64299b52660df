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

TexelBox OpaqueBox(const Image& img) {
    const int w = img.width, h = img.height, cx = w / 2, cy = h / 2;
    if (w <= 0 || h <= 0 || img.at(cx, cy)[3] != 255) return {};
    // Each row's run of opaque texels through the middle column.
    std::vector<int> lo(size_t(h), 0), hi(size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        int l = cx, r = cx;
        if (img.at(cx, y)[3] == 255) {
            while (l > 0 && img.at(l - 1, y)[3] == 255) --l;
            r = cx + 1;
            while (r < w && img.at(r, y)[3] == 255) ++r;
        }
        lo[size_t(y)] = l, hi[size_t(y)] = r;
    }
    // Rows added one at a time about the middle one, each time on the side that narrows the common
    // part of the runs least; the largest box seen on the way.
    int ya = cy, yb = cy + 1, l = lo[size_t(cy)], r = hi[size_t(cy)];
    TexelBox best{l, ya, r, yb};
    long long bestArea = (long long)(r - l);
    while (ya > 0 || yb < h) {
        int wUp = ya > 0 ? std::min(r, hi[size_t(ya - 1)]) - std::max(l, lo[size_t(ya - 1)]) : -1;
        int wDown = yb < h ? std::min(r, hi[size_t(yb)]) - std::max(l, lo[size_t(yb)]) : -1;
        if (std::max(wUp, wDown) <= 0) break;
        const int y = wUp >= wDown ? --ya : yb++;
        l = std::max(l, lo[size_t(y)]), r = std::min(r, hi[size_t(y)]);
        if (long long area = (long long)(r - l) * (yb - ya); area > bestArea)
            bestArea = area, best = {l, ya, r, yb};
    }
    return best;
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
    for (const Image& level : t.levels) t.opaque.push_back(OpaqueBox(level));
    return t;
}

}  // namespace engine::render
