#pragma once
#include <string>

#include "engine/render/Sprites.h"

// The "diagram" kind: the small picture beside a paragraph of a help page, named by its decor
// ("home_line": a card with a paid line and the slot machine it spins, ...).
void HelpPicture(engine::render::SpriteCanvas& c);
// Draws the help picture `name` into the whole canvas; false when there is none of that name.
bool DrawHelpPicture(engine::render::SpriteCanvas& c, const std::string& name);
