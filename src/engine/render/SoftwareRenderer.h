#pragma once
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/Image.h"
#include "engine/render/Viewport.h"

namespace engine::render {

class SpriteLibrary;
struct Texture;

// Draws a draw list into a picture on the CPU: the reference canvas scaled to fit the picture,
// centred, bars around it. Edges are smoothed, pictures filtered, and a clip cuts everything drawn
// while it is pushed. Needs no display.
class SoftwareRenderer {
public:
    explicit SoftwareRenderer(SpriteLibrary& sprites, Fonts& fonts = Fonts::Shared());
    SoftwareRenderer();  // the shared sprite library and fonts

    // Clears target to the bar colour, the canvas area to the canvas colour, and draws the list.
    void Render(const DrawList& list, Image& target);

    Color barColor = {0, 0, 0, 1};
    Color canvasColor = {0, 0, 0, 1};

private:
    struct Clip {
        int x0, y0, x1, y1;
    };
    void DrawQuad(const Quad& q, Image& target, const Viewport& vp, const Clip& clip);
    void DrawText(const Text& t, Image& target, const Viewport& vp, const Clip& clip);

    SpriteLibrary& sprites_;
    Fonts& fonts_;
};

// Renders a draw list headless into a w x h PNG file. Throws ImageError when the file cannot be
// written.
void SavePng(const DrawList& list, int w, int h, const std::string& file);

}  // namespace engine::render
