#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/render/Image.h"

namespace engine::render {

// A premultiplied picture with its halvings down to one pixel, so that a picture drawn much smaller
// than it is stays smooth instead of sparkling.
struct Texture {
    std::vector<Image> levels;  // levels[0] is the picture itself
    // The size the picture has on the reference canvas when shown at its natural size.
    Vector2 nativeSize;
    // Borders (left, bottom, right, top) in canvas units kept unstretched when the picture is drawn
    // at another size; all zero for a picture that stretches as a whole.
    float border[4] = {0, 0, 0, 0};

    const Image& base() const { return levels.front(); }
    bool sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

// Builds the halvings of a picture (box filter).
Texture MakeTexture(Image base, Vector2 nativeSize);

}  // namespace engine::render
