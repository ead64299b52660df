#pragma once
#include <functional>
#include <string>

#include "engine/render/DrawList.h"

namespace engine::render {

// What a frame shows: the interface puts its drawer here, drivers and screenshots call it. Without
// one, a frame shows the backdrop alone.
using Drawer = std::function<void(DrawList&)>;
void SetSceneDrawer(Drawer drawer);
// Fills the list with the current frame (clears it first).
void DrawScene(DrawList& list);
// The current frame as a PNG file of w x h pixels, with or without a window. Throws ImageError.
void SaveScreenshot(const std::string& file, int w = 540, int h = 960);

}  // namespace engine::render
