#pragma once
#include <string>

#include "engine/render/Sprites.h"

// The prize center's prizes as pictures a player knows at a glance (a teapot, a gnome, a radio ...),
// drawn into the square (x, y, size) of a sprite. False when `name` is no prize we draw.
bool DrawPrizePicture(engine::render::SpriteCanvas& c, const std::string& name, float x, float y, float size);
