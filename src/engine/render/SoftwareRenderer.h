#pragma once
#include <memory>
#include <string>
#include <vector>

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
    // Bands of rows painted side by side; 0: one per core, up to four.
    int threads = 0;

private:
    struct Clip {
        int x0, y0, x1, y1;
    };
    struct PreparedGlyph {
        const Glyph* glyph;
        int x, y;             // mask's top-left pixel
        unsigned r, g, b, a;  // premultiplied colour, 256 = one
    };
    struct PreparedText {
        std::vector<PreparedGlyph> glyphs;  // placed as if upright
        // A turned label: its glyphs turn about this pixel (the box's centre), y down.
        bool turned = false;
        float cos = 1, sin = 0, cx = 0, cy = 0;
    };
    struct Prepared {
        const Texture* tex = nullptr;
        std::shared_ptr<PreparedText> text;
    };
    std::shared_ptr<PreparedText> PrepareText(const Text& t, const Viewport& vp);
    void DrawQuad(const Quad& q, const Texture* tex, Image& target, const Viewport& vp, const Clip& clip);
    void DrawText(const PreparedText& text, Image& target, const Clip& clip);
    void DrawTurnedGlyph(const PreparedText& text, const PreparedGlyph& pg, Image& target, const Clip& clip);

    SpriteLibrary& sprites_;
    Fonts& fonts_;
};

// Renders a draw list headless into a w x h PNG file. Throws ImageError when the file cannot be
// written.
void SavePng(const DrawList& list, int w, int h, const std::string& file);

}  // namespace engine::render
