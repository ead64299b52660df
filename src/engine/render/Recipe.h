#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine::render {

// How a shape is coloured: one colour, a top-to-bottom blend, or a blend from a centre outwards.
struct Paint {
    enum class Mode { Solid, Vertical, Radial };
    Mode mode = Mode::Solid;
    Color a = Color::white();    // solid colour, top, or centre
    Color b = Color::white();    // bottom, or edge
    Vector2 centre{0.5f, 0.5f};  // of a radial blend, in the layer's box (0..1, y down)

    static Paint Solid(Color c) { return {Mode::Solid, c, c, {0.5f, 0.5f}}; }
    static Paint Vertical(Color top, Color bottom) { return {Mode::Vertical, top, bottom, {0.5f, 0.5f}}; }
    static Paint Radial(Color inner, Color outer, Vector2 centre = {0.5f, 0.5f}) {
        return {Mode::Radial, inner, outer, centre};
    }
};

// One shape of a sprite recipe. Geometry is in the sprite's units (its natural size on the canvas),
// origin top-left, y down, as a picture is drawn.
struct Layer {
    enum class Shape { RoundRect, Ellipse, Polygon, Capsule, Ring, Text };
    Shape shape = Shape::RoundRect;
    float x = 0, y = 0, w = 0, h = 0;  // box (round rect, ellipse, ring, text)
    float radius = 0;                  // round rect corners; capsule and ring thickness
    std::vector<Vector2> points;       // polygon corners; capsule ends
    Paint fill;
    float outline = 0;  // width of a border inside the shape's edge
    Color outlineColor = Color::black();
    float shadowBlur = 0, shadowDx = 0, shadowDy = 0;  // a soft copy under the shape
    Color shadowColor = {0, 0, 0, 0.3f};
    bool cut = false;  // erases what lies under it instead of painting
    // Text layers: centred in the box.
    std::string text;
    std::string key;  // a language key for the text (SpriteLibrary::SetTextLookup); empty: as written
    float fontSize = 0;
    bool bold = true;
};

// A sprite drawn from shapes.
struct Recipe {
    Vector2 size{100, 100};
    float border[4] = {0, 0, 0, 0};  // left, bottom, right, top kept unstretched (canvas units)
    std::vector<Layer> layers;
};

// Paints a recipe at `scale` pixels per unit (premultiplied, smoothed edges).
Image Rasterize(const Recipe& recipe, float scale = 1);

// "#rrggbb" or "#rrggbbaa".
std::optional<Color> ParseHexColor(std::string_view s);

// Mixes toward white (amount > 0) or black (amount < 0).
Color Shade(Color c, float amount);

}  // namespace engine::render
