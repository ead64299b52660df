#pragma once
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"

namespace engine {

// The interface as the drawing side sees it: every graphic of the active scene, in drawing order,
// as quads (pictures and plain colours, fills, grey), texts and clip pushes for masked parts.
// Clears the list first. It is the scene drawer of every frame and screenshot.
void BuildDrawList(render::DrawList& list);
// The same from graphics already collected (UiScene::Collect).
void BuildDrawList(const std::vector<DrawItem>& items, render::DrawList& list);

}  // namespace engine
