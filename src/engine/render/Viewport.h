#pragma once
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine::render {

// Where the reference canvas lands in an output of w x h pixels: scaled to fit whole, centred, with
// bars on the two sides that are left over (letterbox). Pixel rows go top to bottom.
struct Viewport {
    int width = 0, height = 0;  // output size in pixels
    float scale = 1;            // pixels per canvas unit
    float offsetX = 0, offsetY = 0;

    static Viewport Fit(int w, int h);

    Vector2 ToPixel(Vector2 canvas) const {
        return {offsetX + canvas.x * scale, offsetY + (kCanvasHeight - canvas.y) * scale};
    }
    Vector2 ToCanvas(Vector2 pixel) const {
        return {(pixel.x - offsetX) / scale, kCanvasHeight - (pixel.y - offsetY) / scale};
    }
    // Whether an output pixel position shows the canvas (not a bar).
    bool Contains(Vector2 pixel) const {
        Vector2 c = ToCanvas(pixel);
        return c.x >= 0 && c.x <= kCanvasWidth && c.y >= 0 && c.y <= kCanvasHeight;
    }
};

}  // namespace engine::render
