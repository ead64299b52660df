#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Shapes.h"
#include "engine/render/Sprites.h"

namespace art {

// Draws in design units: a point (x, y) of a drawing lands at (ox + x k, oy + y k) of the sprite,
// every length is scaled by k. The prize and help pictures are drawn through it.
struct Pen {
    engine::render::SpriteCanvas& c;
    float ox, oy, k;

    using Layer = engine::render::Layer;
    using Paint = engine::render::Paint;
    using Color = engine::Color;
    using Vector2 = engine::Vector2;

    Vector2 P(float x, float y) const { return {ox + x * k, oy + y * k}; }
    float U(float v) const { return v * k; }
    void Add(Layer L) const { c.Add(std::move(L)); }

    Layer Rect(float x, float y, float w, float h, float r, Paint p) const {
        return engine::render::shapes::RoundRect(ox + x * k, oy + y * k, w * k, h * k, r * k, p);
    }
    Layer Oval(float x, float y, float w, float h, Paint p) const {
        return engine::render::shapes::Ellipse(ox + x * k, oy + y * k, w * k, h * k, p);
    }
    Layer Disc(float cx, float cy, float r, Paint p) const {
        return engine::render::shapes::Circle(ox + cx * k, oy + cy * k, r * k, p);
    }
    Layer Hoop(float cx, float cy, float r, float t, Paint p) const {
        return engine::render::shapes::Ring(ox + cx * k, oy + cy * k, r * k, t * k, p);
    }
    Layer Line(float x1, float y1, float x2, float y2, float r, Paint p) const {
        return engine::render::shapes::Capsule(P(x1, y1), P(x2, y2), r * k, p);
    }
    Layer Shape(std::initializer_list<Vector2> pts, Paint p) const {
        return Shape(std::vector<Vector2>(pts), p);
    }
    Layer Shape(const std::vector<Vector2>& pts, Paint p) const {
        std::vector<Vector2> v;
        v.reserve(pts.size());
        for (auto q : pts) v.push_back(P(q.x, q.y));
        return engine::render::shapes::Polygon(std::move(v), p);
    }
    // The shape with a dark edge, the way every drawing here is inked.
    void Inked(Layer L, float w, Color edge) const {
        engine::render::shapes::Outline(L, U(w), edge);
        c.Add(std::move(L));
    }
    // Plain lettering: at these sizes an outlined label would blur.
    void Text(const std::string& t, float x, float y, float w, float h, float size, Color colour) const {
        Add(engine::render::shapes::Label(t, ox + x * k, oy + y * k, w * k, h * k, size * k, colour));
    }
    // Another sprite kind of the game, drawn into the box (x, y, w, h): its shapes scaled and moved.
    void Place(engine::render::SpriteSpec spec, float x, float y, float w, float h) const {
        spec.size = {w, h};
        engine::render::Recipe r = engine::render::BuildRecipe(spec);
        for (Layer L : r.layers) {
            L.x = ox + (L.x + x) * k, L.y = oy + (L.y + y) * k, L.w *= k, L.h *= k;
            for (auto& q : L.points) q = P(q.x + x, q.y + y);
            L.radius *= k, L.outline *= k, L.shadowBlur *= k, L.shadowDx *= k, L.shadowDy *= k,
                L.fontSize *= k;
            c.Add(std::move(L));
        }
    }
};

}  // namespace art
