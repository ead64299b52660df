#include "engine/render/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::render::shapes {

Color Rgb(unsigned hex, float a) {
    return {float((hex >> 16) & 255) / 255.f, float((hex >> 8) & 255) / 255.f, float(hex & 255) / 255.f, a};
}
Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

Layer RoundRect(float x, float y, float w, float h, float r, Paint p) {
    Layer L;
    L.shape = Layer::Shape::RoundRect;
    L.x = x, L.y = y, L.w = w, L.h = h, L.radius = r, L.fill = p;
    return L;
}
Layer Ellipse(float x, float y, float w, float h, Paint p) {
    Layer L;
    L.shape = Layer::Shape::Ellipse;
    L.x = x, L.y = y, L.w = w, L.h = h, L.fill = p;
    return L;
}
Layer Circle(float cx, float cy, float r, Paint p) {
    return Ellipse(cx - r, cy - r, 2 * r, 2 * r, p);
}
Layer Ring(float cx, float cy, float r, float thickness, Paint p) {
    Layer L = Circle(cx, cy, r, p);
    L.shape = Layer::Shape::Ring;
    L.radius = thickness;
    return L;
}
Layer Capsule(Vector2 a, Vector2 b, float r, Paint p) {
    Layer L;
    L.shape = Layer::Shape::Capsule;
    L.points = {a, b};
    L.radius = r, L.fill = p;
    return L;
}
Layer Polygon(std::vector<Vector2> pts, Paint p) {
    Layer L;
    L.shape = Layer::Shape::Polygon;
    L.points = std::move(pts);
    L.fill = p;
    return L;
}
Layer Star(float cx, float cy, float r, float inner, int n, Paint p) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 2 * n; ++i) {
        float a = -kPi / 2 + float(i) * kPi / float(n);
        float rr = i % 2 ? r * inner : r;
        pts.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    return Polygon(std::move(pts), p);
}
Layer Label(const std::string& text, float x, float y, float w, float h, float size, Color c) {
    Layer L;
    L.shape = Layer::Shape::Text;
    L.x = x, L.y = y, L.w = w, L.h = h;
    L.text = text;
    L.fontSize = size;
    L.fill = Paint::Solid(c);
    return L;
}
Layer& Outline(Layer& L, float w, Color c) {
    L.outline = w, L.outlineColor = c;
    return L;
}
Layer& Shadow(Layer& L, float blur, float dy, Color c) {
    L.shadowBlur = blur, L.shadowDy = dy, L.shadowColor = c;
    return L;
}
Layer Cut(Layer L) {
    L.cut = true;
    return L;
}

Layer OutlinedLabel(const std::string& text, float x, float y, float w, float h, float size, Color edge) {
    Layer L = Label(text, x, y, w, h, size, kWhite);
    L.outline = std::max(1.5f, size * 0.08f), L.outlineColor = edge;
    L.shadowDy = size * 0.05f, L.shadowColor = WithAlpha(edge, 0.5f);
    return L;
}

Paint Glossy(Color c) {
    return Paint::Vertical(Shade(c, 0.28f), Shade(c, -0.08f));
}

}  // namespace engine::render::shapes
