#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine::render {

// A picture at w x h, filtered from the halving of tex nearest above that size (bilinear), so a
// recipe painted at another scale lines up with a mask of its own size.
Image Resample(const Texture& tex, int w, int h);

// The picture shown through a coverage mask (one byte a texel, rows top to bottom, 255 shows the
// picture, 0 clears it), with its halvings. picture and mask have the same size.
Texture MakeMaskedTexture(const Image& picture, const uint8_t* mask, Vector2 nativeSize);
// The same for a box of texels only: the box of level 0 and the boxes above it in every halving.
void UpdateMaskedTexture(Texture& tex, const Image& picture, const uint8_t* mask, TexelBox box);

}  // namespace engine::render
