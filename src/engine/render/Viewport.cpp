/*
 * Fits the canvas by the tighter axis and splits the leftover evenly.
 */
#include "engine/render/Viewport.h"

#include <algorithm>

namespace engine::render {

Viewport Viewport::Fit(int w, int h) {
    Viewport v;
    v.width = std::max(0, w);
    v.height = std::max(0, h);
    v.scale = std::min(float(v.width) / kCanvasWidth, float(v.height) / kCanvasHeight);
    // An output without area would otherwise make ToCanvas divide by zero.
    if (v.scale <= 0) v.scale = 1e-6f;
    v.offsetX = (float(v.width) - kCanvasWidth * v.scale) * 0.5f;
    v.offsetY = (float(v.height) - kCanvasHeight * v.scale) * 0.5f;
    return v;
}

}  // namespace engine::render
