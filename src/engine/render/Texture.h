#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine::render {

// A box of texels: x0, y0 inclusive, x1, y1 exclusive.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// A premultiplied picture with its halvings down to one pixel, so that a picture drawn much smaller
// than it is stays smooth instead of sparkling.
struct Texture {
    std::vector<Image> levels;  // levels[0] is the picture itself
    // The size the picture has on the reference canvas when shown at its natural size.
    Vector2 nativeSize;
    // Borders (left, bottom, right, top) in canvas units kept unstretched when the picture is drawn
    // at another size; all zero for a picture that stretches as a whole.
    float border[4] = {0, 0, 0, 0};
    // For each level, a box of texels that are all fully opaque (a large one about the middle, not
    // always the largest; empty when the middle is not opaque). The painter skips what such a picture
    // covers. Worked out by MakeTexture: a picture changed afterwards has to clear it.
    std::vector<TexelBox> opaque;

    const Image& base() const { return levels.front(); }
    bool sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

// A box of fully opaque texels about the picture's middle (see Texture::opaque).
TexelBox OpaqueBox(const Image& img);
// Builds the halvings of a picture (box filter), and their opaque boxes.
Texture MakeTexture(Image base, Vector2 nativeSize);
// The box of dst, the next halving of src, filtered again from src (the 2 x 2 box of MakeTexture;
// an odd last row or column repeats), so a changed part of a picture need not rebuild the rest.
void Halve(const Image& src, Image& dst, TexelBox box);

}  // namespace engine::render
