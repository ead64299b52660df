#pragma once
#include <functional>

#include "engine/render/DrawList.h"

namespace engine::render {

// What a frame shows: the interface puts its drawer here, drivers and screenshots call it. Without
// one, a frame shows the backdrop alone.
using Drawer = std::function<void(DrawList&)>;
void SetSceneDrawer(Drawer drawer);
// Fills the list with the current frame (clears it first).
void DrawScene(DrawList& list);

}  // namespace engine::render
