#pragma once
#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

// The reference canvas every draw command is placed on: 1080 x 1920 units, y up, origin bottom-left.
inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

enum class FillMethod { Horizontal, Vertical, Radial360 };

struct Texture;

// A picture (or a plain colour when sprite is empty) on four corners. Corners go bottom-left,
// top-left, top-right, bottom-right of the picture, so a rotated or mirrored rect stays a rect; they
// are taken as a parallelogram (the fourth corner follows from the other three), which every
// rotated and scaled rectangle is.
struct Quad {
    std::string sprite;
    std::array<Vector2, 4> corners{};
    Color color = Color::white();
    // Horizontal fills from the left, vertical from the bottom, radial clockwise from twelve o'clock.
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool grey = false;  // desaturated, for disabled controls
    // A picture made while drawing (an erased cover), drawn instead of the sprite.
    std::shared_ptr<const Texture> texture;

    // Same picture, place and look (a made picture by identity): the renderer repaints only what changed.
    bool operator==(const Quad&) const = default;

    // An axis-aligned rect from its bottom-left corner and size.
    static Quad Rect(float x, float y, float w, float h, Color c = Color::white(), std::string sprite = {});
};

using engine::TextAnchor;

// An axis-aligned box in canvas units (bottom-left corner and size).
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Box&) const = default;
};

struct Text {
    std::string text;  // utf-8; '\n' breaks a line
    Box rect;
    float fontSize = 40;  // canvas units per em
    Color color = Color::black();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  // break lines at spaces to fit the width
    bool bold = false;
    float lineSpacing = 1;
    // Degrees anticlockwise about the box's centre: a label on a turned parent (a wheel's cell)
    // turns with it. 0 draws upright.
    float rotation = 0;

    bool operator==(const Text&) const = default;
};

// Everything drawn until the matching pop is cut to the box (intersected with outer clips).
struct PushClip {
    Box rect;
    bool operator==(const PushClip&) const = default;
};
struct PopClip {
    bool operator==(const PopClip&) const = default;
};

using Command = std::variant<Quad, Text, PushClip, PopClip>;

// Commands in painter's order: later ones cover earlier ones.
class DrawList {
public:
    void Add(Quad q) { commands_.emplace_back(std::move(q)); }
    void Add(Text t) { commands_.emplace_back(std::move(t)); }
    void PushClipRect(Box b) { commands_.emplace_back(PushClip{b}); }
    void PopClipRect() { commands_.emplace_back(PopClip{}); }
    void Clear() { commands_.clear(); }

    const std::vector<Command>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }

private:
    std::vector<Command> commands_;
};

}  // namespace engine::render
