#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/app/Resources.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprites.h"

using Px = std::array<int, 4>;

// A renderer on its own sprite library (a test manifest, no shipped pictures), drawing into a small
// picture: 108 x 192 pixels, a tenth of the canvas.
class RenderFixture : public ::testing::Test {
protected:
    void TearDown() override { engine::Resources::ClearMemoryAssets(); }

    engine::render::Image Draw(const engine::render::DrawList& list, int w = 108, int h = 192) {
        engine::render::Image img(w, h);
        renderer.Render(list, img);
        return img;
    }
    static Px At(const engine::render::Image& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel showing a canvas point.
    static Px AtCanvas(const engine::render::Image& img, float x, float y) {
        auto vp = engine::render::Viewport::Fit(img.width, img.height);
        auto p = vp.ToPixel({x, y});
        return At(img, int(p.x), int(p.y));
    }
    static bool Near(Px a, Px b, int tol = 3) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > tol) return false;
        return true;
    }

    engine::render::SpriteLibrary sprites;
    engine::render::SoftwareRenderer renderer{sprites};
};

inline std::ostream& operator<<(std::ostream& os, const std::array<int, 4>& p) {
    return os << "(" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
}
