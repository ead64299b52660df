// The prizes of the prize center, each drawn as the thing itself so that a player knows it without
// reading its name. Every drawing works in a 100 x 100 square (y down) that the caller places.
#include "game/art/PrizeArt.h"

#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "engine/render/Shapes.h"
#include "game/art/Pen.h"

namespace {

using namespace engine::render;
using namespace engine::render::shapes;
using engine::Color;
using engine::Vector2;

// The shared pen, with the touches every prize drawing uses.
struct Pen : art::Pen {
    // A soft oval on the ground under the thing.
    void Ground(float x, float w, float y = 86) const {
        Add(Oval(x, y, w, 8, Paint::Radial(WithAlpha(Rgb(0x1A1030), 0.28f), WithAlpha(Rgb(0x1A1030), 0))));
    }
    // A white sheen, strongest at its top.
    void Sheen(float x, float y, float w, float h, float a = 0.6f) const {
        Add(Oval(x, y, w, h, Paint::Vertical(WithAlpha(kWhite, a), WithAlpha(kWhite, 0))));
    }
    void Sparkle(float cx, float cy, float r) const {
        Add(Star(ox + cx * k, oy + cy * k, r * k, 0.3f, 4, Paint::Solid(WithAlpha(kWhite, 0.95f))));
    }
};

Paint Lit(unsigned hex) {
    Color c = Rgb(hex);
    return Paint::Radial(Shade(c, 0.35f), Shade(c, -0.12f), {0.35f, 0.3f});
}
Paint Down(unsigned hex) {
    Color c = Rgb(hex);
    return Paint::Vertical(Shade(c, 0.2f), Shade(c, -0.12f));
}
Paint Flat(unsigned hex, float a = 1) {
    return Paint::Solid(Rgb(hex, a));
}
Color Ink(unsigned hex) {
    return Shade(Rgb(hex), -0.55f);
}

// Points along a quadratic curve from a through control b to c, ends included.
std::vector<Vector2> Curve(Vector2 a, Vector2 b, Vector2 c, int steps = 10) {
    std::vector<Vector2> out;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps), s = 1 - t;
        out.push_back(a * (s * s) + b * (2 * s * t) + c * (t * t));
    }
    return out;
}

void Teapot(const Pen& p) {
    const unsigned gold = 0xF5B700;
    Color ink = Ink(gold);
    p.Ground(14, 72);
    // The handle first: the body hides its inner half.
    p.Inked(p.Hoop(74, 54, 15, 7, Down(gold)), 2, ink);
    p.Inked(p.Shape({{33, 71}, {22, 62}, {14, 50}, {9, 38}, {4, 29}, {12, 26}, {17, 37}, {24, 47}, {35, 54}},
                    Down(gold)),
            2, ink);
    p.Inked(p.Rect(32, 76, 36, 10, 4, Down(0xE0A000)), 2, ink);
    p.Inked(p.Oval(21, 34, 60, 48, Lit(gold)), 2.4f, ink);
    // A band round its belly.
    p.Add(p.Oval(23, 53, 56, 6, Flat(0xC98F00, 0.55f)));
    p.Inked(p.Oval(31, 27, 40, 14, Down(0xFFD23F)), 2, ink);
    p.Inked(p.Disc(51, 24, 5.5f, Lit(0xFFD23F)), 2, ink);
    p.Sheen(29, 40, 18, 12);
    p.Sparkle(76, 20, 8);
    p.Sparkle(14, 72, 5);
}

void Blanket(const Pen& p) {
    const unsigned blue = 0x4DABF7, deep = 0x1C7ED6, cream = 0xFFF4D6;
    Color ink = Ink(deep);
    p.Ground(8, 84);
    // Three folds stacked, each with a plaid of cream stripes and a fringe on its right end.
    struct Fold {
        float x, y, w;
        unsigned col;
    };
    for (Fold f : {Fold{12, 62, 76, deep}, Fold{8, 43, 80, blue}, Fold{14, 24, 74, 0x74C0FC}}) {
        p.Inked(p.Rect(f.x, f.y, f.w, 22, 10, Down(f.col)), 2.2f, ink);
        for (float sx : {0.28f, 0.52f, 0.76f})
            p.Add(p.Line(f.x + f.w * sx, f.y + 2.5f, f.x + f.w * sx, f.y + 19.5f, 1.6f, Flat(cream, 0.8f)));
        p.Add(p.Line(f.x + 6, f.y + 11, f.x + f.w - 4, f.y + 11, 1.6f, Flat(cream, 0.8f)));
        for (float fy = f.y + 4; fy < f.y + 20; fy += 4)
            p.Add(p.Line(f.x + f.w - 1, fy, f.x + f.w + 5, fy + 1, 1.1f, Flat(cream)));
        // The rounded fold on its left end.
        p.Add(p.Oval(f.x + 2, f.y + 3, 9, 16, Paint::Solid(WithAlpha(kWhite, 0.25f))));
    }
    p.Sheen(22, 26, 40, 8, 0.5f);
    // A heart stitched on the top fold.
    Color heart = Rgb(0xFF6B8B);
    p.Add(p.Disc(47.5f, 33, 3.2f, Paint::Solid(heart)));
    p.Add(p.Disc(53.5f, 33, 3.2f, Paint::Solid(heart)));
    p.Add(p.Shape({{44.6f, 34.2f}, {56.4f, 34.2f}, {50.5f, 40.5f}}, Paint::Solid(heart)));
}

void Basket(const Pen& p) {
    const unsigned wicker = 0xD9A05B, dark = 0x8A4B1C;
    Color ink = Ink(0xA8652A);
    p.Ground(14, 72);
    p.Inked(p.Hoop(50, 46, 28, 6, Down(0xB8753A)), 2, ink);
    // The checked cloth peeking over the rim.
    p.Inked(p.Shape({{18, 46}, {24, 33}, {36, 40}, {50, 30}, {63, 40}, {76, 33}, {82, 46}}, Flat(0xE03131)),
            1.6f, Rgb(0x8C1D1D));
    for (Vector2 q : {Vector2{27, 39}, Vector2{40, 40}, Vector2{52, 36}, Vector2{64, 41}, Vector2{74, 39}})
        p.Add(p.Rect(q.x - 2.5f, q.y - 2.5f, 5, 5, 1, Flat(0xFFFFFF, 0.9f)));
    p.Inked(p.Shape({{14, 48}, {86, 48}, {78, 86}, {22, 86}}, Down(wicker)), 2.2f, ink);
    // The weave: rows, and staggered stitches across them.
    for (int row = 0; row < 4; ++row) {
        float y = 55 + float(row) * 8.5f, inset = 14 + (y - 48) * 8 / 38;
        p.Add(p.Line(inset + 2, y, 100 - inset - 2, y, 1.1f, Flat(dark, 0.7f)));
        for (float x = inset + 5 + float(row % 2) * 5; x < 100 - inset - 4; x += 10)
            p.Add(p.Oval(x - 3.5f, y + 1.3f, 7, 5.5f, Flat(0xF2C27D, 0.9f)));
    }
    p.Inked(p.Rect(10, 43, 80, 9, 4.5f, Down(0xB8753A)), 2, ink);
    p.Inked(p.Rect(45, 49, 10, 10, 2, Lit(0xFFD43B)), 1.5f, Rgb(0x8A5A00));
    p.Sheen(16, 44, 40, 4, 0.5f);
}

void Gnome(const Pen& p) {
    const unsigned red = 0xE03131, coat = 0x1C7ED6, skin = 0xFFD8A8;
    p.Ground(20, 60, 85);
    p.Inked(p.Oval(24, 80, 22, 9, Down(0x6B3E1F)), 1.6f, Ink(0x6B3E1F));
    p.Inked(p.Oval(54, 80, 22, 9, Down(0x6B3E1F)), 1.6f, Ink(0x6B3E1F));
    p.Inked(p.Shape({{33, 54}, {67, 54}, {77, 84}, {23, 84}}, Down(coat)), 2, Ink(coat));
    p.Inked(p.Rect(26, 70, 48, 6, 2, Flat(0x5C3D2E)), 1.2f, Rgb(0x2B1A10));
    p.Inked(p.Rect(46, 69, 8, 8, 1.5f, Flat(0xFFD43B)), 1.2f, Rgb(0x8A5A00));
    p.Inked(p.Disc(50, 46, 12, Lit(skin)), 1.8f, Ink(0xE8A87C));
    // The beard hides the chin and the top of the coat.
    p.Inked(p.Shape({{35, 47},
                     {43, 53},
                     {50, 51},
                     {57, 53},
                     {65, 47},
                     {67, 60},
                     {59, 73},
                     {50, 81},
                     {41, 73},
                     {33, 60}},
                    Paint::Vertical(kWhite, Rgb(0xDEE2E6))),
            1.8f, Rgb(0x868E96));
    p.Inked(p.Disc(50, 51, 4.2f, Lit(0xFF8787)), 1.2f, Ink(0xFF8787));
    p.Add(p.Disc(44.5f, 45, 2, Flat(0x2B1A10)));
    p.Add(p.Disc(55.5f, 45, 2, Flat(0x2B1A10)));
    // The pointed hat, its tip bent over.
    p.Inked(p.Shape({{28, 42}, {72, 42}, {60, 20}, {52, 8}, {40, 6}, {48, 14}}, Lit(red)), 2.2f, Ink(red));
    p.Inked(p.Rect(27, 37, 46, 7, 3.5f, Down(0xC92A2A)), 1.6f, Ink(red));
    p.Sheen(44, 14, 8, 18, 0.45f);
}

void Bear(const Pen& p) {
    const unsigned fur = 0xA9744F, tan = 0xF2D0A9;
    Color ink = Ink(fur);
    p.Ground(18, 64, 86);
    p.Inked(p.Oval(18, 58, 18, 22, Lit(fur)), 2, ink);
    p.Inked(p.Oval(64, 58, 18, 22, Lit(fur)), 2, ink);
    p.Inked(p.Oval(27, 54, 46, 34, Lit(fur)), 2.2f, ink);
    p.Add(p.Oval(38, 62, 24, 20, Flat(tan)));
    for (float fx : {34.f, 66.f}) {
        p.Inked(p.Disc(fx, 84, 8, Lit(fur)), 2, ink);
        p.Add(p.Disc(fx, 84.5f, 4.5f, Flat(tan)));
    }
    for (float ex : {28.f, 72.f}) {
        p.Inked(p.Disc(ex, 22, 10, Lit(fur)), 2, ink);
        p.Add(p.Disc(ex, 22.5f, 5.5f, Flat(tan)));
    }
    p.Inked(p.Oval(23, 14, 54, 44, Lit(fur)), 2.2f, ink);
    p.Add(p.Oval(37, 36, 26, 19, Flat(tan)));
    p.Add(p.Oval(44.5f, 37.5f, 11, 7.5f, Flat(0x3B2314)));
    p.Add(p.Line(50, 44, 50, 48, 0.9f, Flat(0x3B2314)));
    p.Add(p.Line(50, 48, 45.5f, 50, 0.9f, Flat(0x3B2314)));
    p.Add(p.Line(50, 48, 54.5f, 50, 0.9f, Flat(0x3B2314)));
    for (float ex : {39.f, 61.f}) {
        p.Add(p.Disc(ex, 31, 3.6f, Flat(0x2B1A10)));
        p.Add(p.Disc(ex + 1.2f, 29.8f, 1.2f, Flat(0xFFFFFF)));
    }
    p.Add(p.Oval(28, 38, 8, 5, Flat(0xFF8FAB, 0.5f)));
    p.Add(p.Oval(64, 38, 8, 5, Flat(0xFF8FAB, 0.5f)));
    // A bow tie.
    Color bowInk = Rgb(0x8C1D1D);
    p.Inked(p.Shape({{37, 53}, {50, 59}, {37, 65}}, Lit(0xFA5252)), 1.4f, bowInk);
    p.Inked(p.Shape({{63, 53}, {50, 59}, {63, 65}}, Lit(0xFA5252)), 1.4f, bowInk);
    p.Inked(p.Disc(50, 59, 3.6f, Lit(0xFA5252)), 1.4f, bowInk);
    p.Sheen(32, 17, 20, 10, 0.35f);
}

void Candles(const Pen& p) {
    p.Inked(p.Oval(6, 78, 88, 14, Down(0xFFD43B)), 2, Ink(0xE0A000));
    p.Add(p.Oval(14, 80, 72, 7, Flat(0xFFF3BF, 0.7f)));
    struct Candle {
        float x, top, w;
        unsigned wax;
    };
    for (Candle cd :
         {Candle{14, 46, 20, 0xF783AC}, Candle{39, 28, 22, 0xFFF0C2}, Candle{66, 54, 20, 0xB197FC}}) {
        float cx = cd.x + cd.w / 2, h = 84 - cd.top;
        Color ink = Ink(cd.wax);
        // The glow around the flame.
        p.Add(p.Disc(cx, cd.top - 9, 11, Paint::Radial(Rgb(0xFFE066, 0.55f), Rgb(0xFFE066, 0))));
        p.Inked(p.Rect(cd.x, cd.top, cd.w, h, 4, Paint::Vertical(Shade(Rgb(cd.wax), 0.25f), Rgb(cd.wax))), 2,
                ink);
        // Wax run down from the rim.
        p.Add(p.Line(cd.x + cd.w * 0.3f, cd.top + 2, cd.x + cd.w * 0.3f, cd.top + 10, 1.8f,
                     Paint::Solid(Shade(Rgb(cd.wax), 0.4f))));
        p.Add(p.Oval(cd.x + 1.5f, cd.top + 1, cd.w - 3, 5, Paint::Solid(Shade(Rgb(cd.wax), 0.45f))));
        p.Add(p.Rect(cd.x + cd.w * 0.62f, cd.top + 6, 3, h - 10, 1.5f, Flat(0xFFFFFF, 0.35f)));
        p.Add(p.Line(cx, cd.top + 1, cx, cd.top - 3, 0.9f, Flat(0x3B2314)));
        p.Inked(p.Shape({{cx, cd.top - 18},
                         {cx + 4.5f, cd.top - 8},
                         {cx + 3.5f, cd.top - 3.5f},
                         {cx, cd.top - 1.5f},
                         {cx - 3.5f, cd.top - 3.5f},
                         {cx - 4.5f, cd.top - 8}},
                        Paint::Vertical(Rgb(0xFFD43B), Rgb(0xFF922B))),
                1.2f, Rgb(0xE8590C));
        p.Add(p.Oval(cx - 1.6f, cd.top - 9, 3.2f, 6, Flat(0xFFF9DB)));
    }
}

void Cookware(const Pen& p) {
    const unsigned copper = 0xE8833A;
    Color ink = Ink(0xB8571F);
    p.Ground(4, 80, 84);
    // The frying pan behind, its handle up to the right.
    p.Inked(p.Line(78, 30, 95, 11, 4, Down(0x3B2314)), 1.2f, Rgb(0x1A0F08));
    p.Inked(p.Disc(64, 40, 22, Lit(copper)), 2.2f, ink);
    p.Add(p.Disc(64, 40, 16, Paint::Radial(Rgb(0x6B6F76), Rgb(0x3A3D42), {0.4f, 0.35f})));
    p.Sheen(50, 26, 14, 8, 0.45f);
    // The pot in front with its lid.
    p.Inked(p.Rect(2, 57, 14, 7, 3.5f, Down(0x3B2314)), 1.2f, Rgb(0x1A0F08));
    p.Inked(p.Rect(58, 57, 14, 7, 3.5f, Down(0x3B2314)), 1.2f, Rgb(0x1A0F08));
    p.Inked(p.Rect(12, 50, 50, 36, 8, Lit(copper)), 2.4f, ink);
    p.Add(p.Rect(12.5f, 60, 49, 4, 0, Flat(0xB8571F, 0.6f)));
    p.Add(p.Rect(20, 54, 6, 28, 3, Flat(0xFFFFFF, 0.35f)));
    p.Inked(p.Oval(9, 42, 56, 13, Down(0xF4A261)), 2, ink);
    p.Inked(p.Rect(31, 35, 12, 8, 3, Down(0x3B2314)), 1.2f, Rgb(0x1A0F08));
    p.Sparkle(22, 46, 5);
    p.Sparkle(86, 52, 6);
}

void Radio(const Pen& p) {
    const unsigned body = 0x20C997, cream = 0xFFF4D6;
    Color ink = Ink(0x0CA678);
    p.Ground(10, 80, 84);
    p.Add(p.Line(64, 26, 84, 5, 1.5f, Paint::Solid(Rgb(0xADB5BD))));
    p.Inked(p.Disc(84, 5, 2.8f, Lit(0xDEE2E6)), 1, Rgb(0x495057));
    p.Inked(p.Rect(20, 80, 10, 7, 2, Flat(0x5C3D2E)), 1, Rgb(0x2B1A10));
    p.Inked(p.Rect(70, 80, 10, 7, 2, Flat(0x5C3D2E)), 1, Rgb(0x2B1A10));
    p.Inked(p.Rect(8, 24, 84, 58, 13, Lit(body)), 2.4f, ink);
    p.Add(p.Rect(12, 28, 76, 6, 3, Flat(0xFFFFFF, 0.3f)));
    // The speaker and its grille.
    p.Inked(p.Disc(33, 54, 18, Down(cream)), 2, ink);
    for (float y = 43; y <= 65; y += 5.5f) {
        float half = std::sqrt(std::max(0.f, 15.f * 15.f - (y - 54) * (y - 54)));
        p.Add(p.Line(33 - half + 1.5f, y, 33 + half - 1.5f, y, 1.2f, Flat(0x5C3D2E)));
    }
    // The tuning dial, its needle and its marks.
    p.Inked(p.Rect(57, 36, 29, 16, 4, Down(cream)), 1.6f, ink);
    for (float x = 61; x <= 82; x += 4) p.Add(p.Line(x, 39, x, 42, 0.6f, Flat(0x5C3D2E)));
    p.Add(p.Line(70, 38.5f, 70, 49.5f, 1, Flat(0xE03131)));
    for (float kx : {63.f, 80.f}) {
        p.Inked(p.Disc(kx, 66, 6.5f, Lit(0x495057)), 1.4f, Rgb(0x212529));
        p.Add(p.Line(kx, 66, kx, 61.5f, 1, Flat(0xFFFFFF, 0.8f)));
    }
}

void Hammock(const Pen& p) {
    p.Add(p.Disc(80, 16, 11, Lit(0xFFD43B)));
    p.Add(p.Disc(80, 16, 15, Paint::Radial(Rgb(0xFFE066, 0.5f), Rgb(0xFFE066, 0))));
    p.Inked(p.Oval(-2, 80, 104, 18, Down(0x69DB7C)), 1.6f, Ink(0x40C057));
    // Two posts with leafy tops.
    for (float x : {12.f, 88.f}) {
        p.Inked(p.Rect(x - 3.5f, 26, 7, 60, 3, Down(0x9C6644)), 1.4f, Ink(0x9C6644));
        // Five fronds fanned from straight out on one side to drooping over the other.
        float side = x < 50 ? 1.f : -1.f;
        for (float a : {-2.5f, -1.9f, -1.25f, -0.6f, 0.f}) {
            Vector2 base{x, 27}, tipv{x + std::cos(a) * 20 * side, 31 + std::sin(a) * 14};
            Vector2 mid = (base + tipv) * 0.5f, n{-(tipv.y - base.y), tipv.x - base.x};
            float len = std::sqrt(n.x * n.x + n.y * n.y);
            n = n * (4.5f / std::max(len, 1e-3f));
            std::vector<Vector2> leaf = Curve(base, mid + n, tipv, 6);
            std::vector<Vector2> back = Curve(tipv, mid - n, base, 6);
            leaf.insert(leaf.end(), back.begin() + 1, back.end() - 1);
            p.Inked(p.Shape(leaf, Down(0x37B24D)), 1.1f, Ink(0x2F9E44));
        }
    }
    p.Add(p.Line(14, 34, 25, 47, 1, Flat(0x8A6A4A)));
    p.Add(p.Line(86, 34, 75, 47, 1, Flat(0x8A6A4A)));
    // The cloth: a sagging sling, dark for its edge, then its stripes in slices between two curves.
    std::vector<Vector2> sling = Curve({24, 46}, {50, 70}, {76, 46}, 12),
                         under = Curve({24, 46}, {50, 94}, {76, 46}, 12);
    sling.insert(sling.end(), under.rbegin() + 1, under.rend() - 1);
    p.Add(p.Shape(sling, Flat(0x8C1D1D)));
    std::vector<Vector2> top = Curve({26.5f, 47.5f}, {50, 72.5f}, {73.5f, 47.5f}, 12),
                         bottom = Curve({26.5f, 47.5f}, {50, 90}, {73.5f, 47.5f}, 12);
    static const unsigned kStripes[] = {0xFF6B6B, 0xFFF4D6, 0xFFD43B, 0xFFF4D6};
    for (size_t i = 0; i + 1 < top.size(); ++i)
        p.Add(p.Shape({top[i], top[i + 1], bottom[i + 1], bottom[i]}, Flat(kStripes[i % 4])));
    p.Add(p.Oval(36, 61, 28, 4, Flat(0xFFFFFF, 0.4f)));
}

void MysteryBox(const Pen& p) {
    const unsigned pink = 0xF06595, gold = 0xFFD43B;
    Color ink = Ink(pink), goldInk = Rgb(0xB07A00);
    p.Ground(14, 72, 84);
    p.Inked(p.Rect(20, 46, 60, 40, 5, Lit(pink)), 2.2f, ink);
    p.Add(p.Rect(45, 47, 10, 38, 0, Down(gold)));
    p.Inked(p.Rect(15, 35, 70, 15, 5, Down(0xF783AC)), 2.2f, ink);
    p.Add(p.Rect(44, 36, 12, 13, 0, Down(gold)));
    // The bow: two loops and a knot.
    p.Inked(p.Shape({{50, 35}, {34, 20}, {28, 26}, {32, 34}}, Lit(gold)), 1.6f, goldInk);
    p.Inked(p.Shape({{50, 35}, {66, 20}, {72, 26}, {68, 34}}, Lit(gold)), 1.6f, goldInk);
    p.Inked(p.Disc(50, 33, 5, Lit(gold)), 1.6f, goldInk);
    Layer q = OutlinedLabel("?", p.ox + p.U(20), p.oy + p.U(49), p.U(60), p.U(36), p.U(34), Ink(pink));
    p.Add(q);
    p.Sheen(23, 37, 24, 6, 0.5f);
    p.Sparkle(14, 22, 7);
    p.Sparkle(86, 18, 5);
    p.Sparkle(88, 60, 6);
}

using Drawing = void (*)(const Pen&);

const std::unordered_map<std::string, Drawing>& Drawings() {
    static const std::unordered_map<std::string, Drawing> kDrawings = {
        {"teapot", Teapot},   {"blanket", Blanket},    {"basket", Basket},     {"gnome", Gnome},
        {"bear", Bear},       {"candles", Candles},    {"cookware", Cookware}, {"radio", Radio},
        {"hammock", Hammock}, {"mystery", MysteryBox},
    };
    return kDrawings;
}

}  // namespace

bool DrawPrizePicture(SpriteCanvas& c, const std::string& name, float x, float y, float size) {
    auto it = Drawings().find(name);
    if (it == Drawings().end()) return false;
    it->second(Pen{{c, x, y, size / 100.f}});
    return true;
}
