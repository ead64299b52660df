#pragma once
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"

namespace engine {

class ScratchMask;

// Adds an erasable cover to the frame: its cover picture shown through what the brush has left.
// The picture is kept between frames and only the texels erased since the last frame are redone.
void AddScratchMask(const DrawItem& item, ScratchMask& mask, render::DrawList& list);

}  // namespace engine
