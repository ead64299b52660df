/*
 * Turns a list of layers into pixels by software, one layer after another on the same canvas, so a
 * later layer lies over the earlier ones and a cut erases only what came before it. Geometry
 * arrives in recipe units and is multiplied by the scale before any distance is measured, so
 * smoothing stays about one pixel wide at any scale. Shapes go through signed distances (negative
 * inside), which become coverage and then a blend. Text takes another path: its glyphs are
 * gathered in a coverage mask, from which outline and shadow are derived before anything reaches
 * the canvas.
 */
#include "engine/render/Recipe.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Fonts.h"
#include "engine/render/TextLayout.h"

namespace engine::render {

namespace {

inline float Sat(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// The corner radius is capped at the smaller half side, so an oversized one gives round ends:
// halves of 10 and 5 with r = 8 use r = 5. Outside, the length of (ox, oy) gives the distance;
// inside, the larger of qx and qy does.
float SdRoundRect(Vector2 p, Vector2 c, Vector2 half, float r) {
    r = std::min({r, half.x, half.y});
    float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Close to the true distance near the edge, which is all smoothing needs.
float SdEllipse(Vector2 p, Vector2 c, Vector2 half) {
    if (half.x <= 0 || half.y <= 0) return 1e9f;
    float nx = (p.x - c.x) / half.x, ny = (p.y - c.y) / half.y;
    float k = std::sqrt(nx * nx + ny * ny);
    // At the centre k is 0 and the gradient below would divide by it, so the distance to the
    // nearest side is returned directly.
    if (k < 1e-6f) return -std::min(half.x, half.y);
    // Gradient length of k turns the level-set value into pixels.
    float gx = nx / (half.x * k), gy = ny / (half.y * k);
    return (k - 1) / std::sqrt(gx * gx + gy * gy);
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign starts as
// outside and flips at each edge crossed level with p, so corners may run either way round. Fewer
// than three corners give a huge distance, which means no coverage.
float SdPolygon(Vector2 p, const std::vector<Vector2>& v) {
    size_t n = v.size();
    if (n < 3) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        // The floor under the divisor handles two equal corners in a row: t becomes 0 and the edge
        // counts as a point.
        float t = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-12f), 0.f, 1.f);
        Vector2 b = w - e * t;
        d = std::min(d, Dot(b, b));
        // One end is compared with >= and the other with <, so a corner shared by two edges isn't
        // counted twice when p is exactly level with it.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Measures to the nearest point of the segment a-b, then subtracts the radius. Equal ends give h =
// 0, hence a circle.
float SdCapsule(Vector2 p, Vector2 a, Vector2 b, float r) {
    Vector2 pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12f), 0.f, 1.f);
    return (pa - ba * h).magnitude() - r;
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// std::lround for 0 <= v < 2^23, without the library call (it was a tenth of painting a recipe): the
// part after the point is exact at these sizes, so halves round up as lround rounds them.
inline uint8_t Round8(float v) {
    int i = int(v);
    return uint8_t(i + (v - float(i) >= 0.5f ? 1 : 0));
}

// Premultiplied colour over a canvas pixel, scaled by coverage.
void Over(uint8_t* d, Color c, float cov) {
    // c has straight alpha and is premultiplied here. Red with alpha 0.5 at coverage 0.5 over a
    // clear pixel gives a = 0.25, so red and alpha both become 63.75, stored as 64.
    float a = Sat(c.a) * cov;
    if (a <= 0) return;
    float k = 1 - a;
    d[0] = Round8(std::min(255.f, Sat(c.r) * a * 255.f + d[0] * k));
    d[1] = Round8(std::min(255.f, Sat(c.g) * a * 255.f + d[1] * k));
    d[2] = Round8(std::min(255.f, Sat(c.b) * a * 255.f + d[2] * k));
    d[3] = Round8(std::min(255.f, a * 255.f + d[3] * k));
}

// Colour is scaled along with alpha because the canvas is premultiplied; scaling alpha alone would
// leave colour brighter than its alpha allows.
void Erase(uint8_t* d, float cov) {
    float k = 1 - Sat(cov);
    for (int i = 0; i < 4; ++i) d[i] = Round8(d[i] * k);
}

struct Box {
    float x0, y0, x1, y1;
};

class Painter {
public:
    Painter(Image& img, float scale) : img_(img), k_(scale) {}

    void Draw(const Layer& L) {
        if (L.shape == Layer::Shape::Text) return DrawText(L);
        Box b = Bounds(L);
        // Sd reads these scaled corners for polygons, so they must be refilled before its first
        // call for this layer.
        pts_.clear();
        for (auto& q : L.points) pts_.push_back(q * k_);
        // The margin covers edge smoothing, blur and offset, and is the same on all four sides. At
        // scale 2, blur 4 and an offset of (0, 3) give 2 + 8 + 6 = 16 pixels.
        float grow = 2 + L.shadowBlur * k_ + std::max(std::fabs(L.shadowDx), std::fabs(L.shadowDy)) * k_;
        int x0 = std::max(0, int(std::floor(b.x0 - grow))),
            x1 = std::min(img_.width, int(std::ceil(b.x1 + grow)));
        int y0 = std::max(0, int(std::floor(b.y0 - grow))),
            y1 = std::min(img_.height, int(std::ceil(b.y1 + grow)));
        bool shadow =
            L.shadowColor.a > 0 && (L.shadowBlur > 0 || L.shadowDx != 0 || L.shadowDy != 0) && !L.cut;
        // The half-pixel minimum keeps the division below from being by zero and gives an
        // unblurred shadow the same one-pixel edge as a shape.
        float blur = std::max(0.5f, L.shadowBlur * k_);
        float ow = L.outline * k_;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Vector2 p{float(x) + 0.5f, float(y) + 0.5f};
                uint8_t* d = img_.at(x, y);
                if (shadow) {
                    float ds = Sd(L, {p.x - L.shadowDx * k_, p.y - L.shadowDy * k_});
                    // Falls from 1 at blur pixels inside the edge to 0 at blur pixels outside,
                    // then is eased. With blur 8 and ds = 4, c is 0.25 and the eased coverage
                    // about 0.16.
                    float c = Sat((blur - ds) / (2 * blur));
                    Over(d, L.shadowColor, c * c * (3 - 2 * c));
                }
                float sd = Sd(L, p);
                // A ramp one pixel wide centred on the edge: sd of -0.5 gives 1, 0 gives 0.5 and
                // 0.5 gives 0.
                float cov = Sat(0.5f - sd);
                if (cov <= 0) continue;
                if (L.cut) {
                    Erase(d, cov);
                    continue;
                }
                // The outline colour is laid over the whole shape, then the fill over the shape
                // shrunk by ow. With ow = 3, a pixel at sd = -2 keeps the outline alone and one at
                // -3 gets half the fill. A translucent fill therefore shows the outline colour
                // through it.
                if (ow > 0) {
                    Over(d, L.outlineColor, cov);
                    cov = Sat(0.5f - (sd + ow));
                    if (cov <= 0) continue;
                }
                Over(d, PaintAt(L, b, p), cov);
            }
        }
    }

private:
    Box Bounds(const Layer& L) const {
        if (L.shape == Layer::Shape::Polygon || L.shape == Layer::Shape::Capsule) {
            // Starts inside out, so a layer without points keeps x0 beyond x1 and Draw's loops
            // never run. The values still fit an int.
            Box b{1e9f, 1e9f, -1e9f, -1e9f};
            float r = L.shape == Layer::Shape::Capsule ? L.radius * k_ : 0;
            for (auto& q : L.points)
                b = {std::min(b.x0, q.x * k_ - r), std::min(b.y0, q.y * k_ - r), std::max(b.x1, q.x * k_ + r),
                     std::max(b.y1, q.y * k_ + r)};
            return b;
        }
        return {L.x * k_, L.y * k_, (L.x + L.w) * k_, (L.y + L.h) * k_};
    }

    float Sd(const Layer& L, Vector2 p) const {
        Vector2 c{(L.x + L.w * 0.5f) * k_, (L.y + L.h * 0.5f) * k_};
        Vector2 half{L.w * 0.5f * k_, L.h * 0.5f * k_};
        switch (L.shape) {
            case Layer::Shape::RoundRect:
                return SdRoundRect(p, c, half, L.radius * k_);
            case Layer::Shape::Ellipse:
                return SdEllipse(p, c, half);
            case Layer::Shape::Ring:
                return std::fabs(SdEllipse(p, c, half)) - L.radius * k_ * 0.5f;
            case Layer::Shape::Polygon:
                return SdPolygon(p, pts_);
            case Layer::Shape::Capsule:
                if (L.points.size() < 2) return 1e9f;
                return SdCapsule(p, L.points[0] * k_, L.points[1] * k_, L.radius * k_);
            case Layer::Shape::Text:
                break;
        }
        return 1e9f;
    }

    // Blends are laid on the layer's own box, and the minimum size keeps a flat box from dividing
    // by zero. Radial distance is counted in half boxes: with the default centre, 25 pixels right
    // of the middle of a box 100 wide is t = 0.5, and corners are clamped to the outer colour.
    Color PaintAt(const Layer& L, const Box& b, Vector2 p) const {
        const Paint& f = L.fill;
        if (f.mode == Paint::Mode::Solid) return f.a;
        float w = std::max(1e-3f, b.x1 - b.x0), h = std::max(1e-3f, b.y1 - b.y0);
        if (f.mode == Paint::Mode::Vertical) return Mix(f.a, f.b, Sat((p.y - b.y0) / h));
        float dx = (p.x - (b.x0 + f.centre.x * w)) / (w * 0.5f),
              dy = (p.y - (b.y0 + f.centre.y * h)) / (h * 0.5f);
        return Mix(f.a, f.b, Sat(std::sqrt(dx * dx + dy * dy)));
    }

    void DrawText(const Layer& L) {
        Fonts& fonts = Fonts::Shared();
        if (L.text.empty() || !fonts.available()) return;
        Text t;
        t.text = L.text;
        t.fontSize = L.fontSize > 0 ? L.fontSize : L.h * 0.6f;
        t.bold = L.bold;
        t.wrap = false;
        t.color = L.fill.a;
        TextBlock block = LayoutText(fonts, t, k_);
        // A label wider than its box shrinks to fit.
        float room = L.w * k_ * 0.92f;
        // Width is taken as proportional to font size, so one new layout is enough: 200 pixels in
        // a room of 150 scales the size by 0.75.
        if (block.width > room && block.width > 0) {
            t.fontSize *= room / block.width;
            block = LayoutText(fonts, t, k_);
        }
        // The mask spans the layer box plus room for the outline and shadow.
        int pad = int(std::ceil(L.outline * k_ + L.shadowBlur * k_ +
                                std::max(std::fabs(L.shadowDx), std::fabs(L.shadowDy)) * k_)) +
                  2;
        float bx = L.x * k_, by = L.y * k_, bw = L.w * k_, bh = L.h * k_;
        // Mask pixel (0, 0) lies at (mx0, my0) on the canvas. This may be negative, so the final
        // loop checks canvas bounds for each pixel.
        int mx0 = int(std::floor(bx)) - pad, my0 = int(std::floor(by)) - pad;
        int mw = int(std::ceil(bw)) + 2 * pad, mh = int(std::ceil(bh)) + 2 * pad;
        if (mw <= 0 || mh <= 0) return;
        std::vector<float> mask(size_t(mw) * size_t(mh), 0.f);
        float top = by + (bh - block.height) * 0.5f;
        for (auto& g : block.glyphs) {
            float lw = block.lineWidths[size_t(g.line)];
            const Glyph& gl = fonts.GetGlyph(g.px, g.bold, g.c);
            // The pen position is rounded before the glyph's own offset is added, so glyph masks
            // land on whole pixels; subtracting mx0 moves from canvas to mask coordinates.
            int gx = int(std::lround(bx + (bw - lw) * 0.5f + g.x)) + gl.left - mx0;
            int gy = int(std::lround(top + g.baseline)) - gl.top - my0;
            for (int yy = 0; yy < gl.height; ++yy)
                for (int xx = 0; xx < gl.width; ++xx) {
                    int X = gx + xx, Y = gy + yy;
                    if (X < 0 || Y < 0 || X >= mw || Y >= mh) continue;
                    float& m = mask[size_t(Y) * size_t(mw) + size_t(X)];
                    // The maximum, not the sum, keeps ink shared by two glyphs from being counted
                    // twice.
                    m = std::max(m, gl.alpha[size_t(yy) * size_t(gl.width) + size_t(xx)] / 255.f);
                }
        }
        // Outline: the mask grown by a disc.
        std::vector<float> outer;
        float ow = L.outline * k_;
        if (ow > 0) {
            outer = mask;
            int r = int(std::ceil(ow));
            for (int y = 0; y < mh; ++y)
                for (int x = 0; x < mw; ++x) {
                    float best = 0;
                    // Takes the strongest ink within reach, weighted by distance: with ow = 2, ink
                    // 1.5 pixels away counts fully, at 2 by half and at 2.5 not at all. It reads
                    // mask and writes outer, so the growth doesn't feed on itself. The work per
                    // pixel rises with the square of r.
                    for (int dy = -r; dy <= r && best < 1; ++dy)
                        for (int dx = -r; dx <= r; ++dx) {
                            float dist = std::sqrt(float(dx * dx + dy * dy));
                            if (dist > ow + 0.5f) continue;
                            int X = x + dx, Y = y + dy;
                            if (X < 0 || Y < 0 || X >= mw || Y >= mh) continue;
                            float v = mask[size_t(Y) * size_t(mw) + size_t(X)] * Sat(ow + 0.5f - dist);
                            best = std::max(best, v);
                        }
                    outer[size_t(y) * size_t(mw) + size_t(x)] = best;
                }
        }
        // With an outline, the shadow is cast by the grown letters rather than the bare ones.
        const std::vector<float>& body = ow > 0 ? outer : mask;
        int sdx = int(std::lround(L.shadowDx * k_)), sdy = int(std::lround(L.shadowDy * k_));
        bool shadow = L.shadowColor.a > 0 && (sdx != 0 || sdy != 0);
        Box b{bx, by, bx + bw, by + bh};
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) {
                int X = mx0 + x, Y = my0 + y;
                if (X < 0 || Y < 0 || X >= img_.width || Y >= img_.height) continue;
                uint8_t* d = img_.at(X, Y);
                if (shadow) {
                    // Looking back by the offset makes the shadow fall forward by it; positions
                    // outside the mask cast none.
                    int sx = x - sdx, sy = y - sdy;
                    if (sx >= 0 && sy >= 0 && sx < mw && sy < mh)
                        Over(d, L.shadowColor, body[size_t(sy) * size_t(mw) + size_t(sx)]);
                }
                // The grown mask goes under the letters and the fill on top at full glyph size, so
                // the visible border lies around the ink instead of eating into it.
                if (ow > 0) Over(d, L.outlineColor, outer[size_t(y) * size_t(mw) + size_t(x)]);
                Over(d, PaintAt(L, b, {float(X) + 0.5f, float(Y) + 0.5f}),
                     mask[size_t(y) * size_t(mw) + size_t(x)]);
            }
    }

    Image& img_;
    float k_;
    std::vector<Vector2> pts_;  // polygon corners of the layer being drawn, in pixels
};

}  // namespace

// Only the image size is clamped, not the scale: a recipe too large for kMaxImageSide is cropped
// at the right and bottom, not shrunk.
Image Rasterize(const Recipe& recipe, float scale) {
    int w = std::clamp(int(std::lround(recipe.size.x * scale)), 1, kMaxImageSide);
    int h = std::clamp(int(std::lround(recipe.size.y * scale)), 1, kMaxImageSide);
    Image img(w, h);
    Painter painter(img, scale);
    for (const Layer& L : recipe.layers) painter.Draw(L);
    return img;
}

// Without an alpha pair, alpha stays 1. Each pair is divided by 255: "#ff8000" gives 1, about
// 0.502, and 0. One character that isn't a hex digit rejects the whole string.
std::optional<Color> ParseHexColor(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 1; i + 1 < s.size(); i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = s[k];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        ch[(i - 1) / 2] = float(v) / 255.f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

// The target takes c's alpha, so opacity doesn't change. A channel of 0.4 becomes 0.55 at 0.25 and
// 0.3 at -0.25. The amount isn't clamped, so callers must keep it within -1..1 to stay between c
// and the target.
Color Shade(Color c, float amount) {
    Color target = amount >= 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
    return Mix(c, target, std::fabs(amount));
}

}  // namespace engine::render
