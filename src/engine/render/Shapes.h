#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Recipe.h"

// Builders for the shapes of sprite recipes: boxes in sprite units, origin top-left, y down. A nested
// namespace, so that a drawing file may take them all in without the render library's other names.
namespace engine::render::shapes {

constexpr float kPi = 3.14159265358979f;

// The soft shadow recipes put under their shapes unless they say otherwise.
inline const Color kShadow{0.1f, 0.12f, 0.25f, 0.28f};
inline const Color kWhite{1, 1, 1, 1};

// 0xrrggbb.
Color Rgb(unsigned hex, float a = 1);
Color WithAlpha(Color c, float a);

Layer RoundRect(float x, float y, float w, float h, float r, Paint p);
Layer Ellipse(float x, float y, float w, float h, Paint p);
Layer Circle(float cx, float cy, float r, Paint p);
Layer Ring(float cx, float cy, float r, float thickness, Paint p);
Layer Capsule(Vector2 a, Vector2 b, float r, Paint p);
Layer Polygon(std::vector<Vector2> pts, Paint p);
// An n-pointed star, its inner corners at `inner` times the radius, the first point up.
Layer Star(float cx, float cy, float r, float inner, int n, Paint p);
Layer Label(const std::string& text, float x, float y, float w, float h, float size, Color c);
Layer& Outline(Layer& L, float w, Color c);
Layer& Shadow(Layer& L, float blur, float dy, Color c = kShadow);
Layer Cut(Layer L);
// A white label with a dark edge, as buttons and counters carry.
Layer OutlinedLabel(const std::string& text, float x, float y, float w, float h, float size, Color edge);
// A colour lit from above.
Paint Glossy(Color c);

}  // namespace engine::render::shapes
