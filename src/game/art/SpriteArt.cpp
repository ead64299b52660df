// The look of the game's pictures: flat shapes, bright colours, soft shadows, a little gloss. Each kind
// of the sprite manifest is drawn here and handed to the engine's sprite library by name.
#include "game/art/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Shapes.h"
#include "engine/render/Sprites.h"
#include "game/art/HelpArt.h"
#include "game/art/PrizeArt.h"

namespace {

using namespace engine::render;
using namespace engine::render::shapes;
using engine::Color;
using engine::Vector2;

// A small jigsaw badge at the bottom right: the sign of a piece of something bigger.
void PieceBadge(SpriteCanvas& c) {
    float b = c.S * 0.34f, x = c.W - b * 1.05f, y = c.H - b * 1.05f;
    Color fill = Rgb(0xFFFFFF), edge = Rgb(0x8A5CF6);
    Layer body = RoundRect(x, y + b * 0.18f, b * 0.82f, b * 0.82f, b * 0.12f, Paint::Solid(fill));
    Shadow(Outline(body, b * 0.07f, edge), b * 0.08f, b * 0.04f);
    c.Add(body);
    Layer knobTop = Circle(x + b * 0.41f, y + b * 0.2f, b * 0.17f, Paint::Solid(fill));
    c.Add(Outline(knobTop, b * 0.07f, edge));
    Layer knobSide = Circle(x + b * 0.82f, y + b * 0.59f, b * 0.17f, Paint::Solid(fill));
    c.Add(Outline(knobSide, b * 0.07f, edge));
    // Cover the knobs' inner edges so the three read as one piece.
    c.Add(RoundRect(x + b * 0.07f, y + b * 0.25f, b * 0.68f, b * 0.68f, b * 0.08f, Paint::Solid(fill)));
    c.Add(Star(x + b * 0.41f, y + b * 0.59f, b * 0.22f, 0.45f, 5, Paint::Solid(edge)));
}

void Panel(SpriteCanvas& c) {
    float m = c.S * 0.04f, r = c.spec.radius >= 0 ? c.spec.radius : c.S * 0.1f;
    Layer body = RoundRect(m, m * 0.6f, c.W - 2 * m, c.H - 2 * m, r,
                           Paint::Vertical(Shade(c.spec.color, 0.18f), c.spec.color));
    Shadow(Outline(body, std::max(2.f, c.S * 0.012f), Shade(c.spec.color, -0.3f)), m * 0.8f, m * 0.35f);
    c.Add(body);
    // A lighter inner rim.
    Layer rim = RoundRect(m * 1.8f, m * 1.4f, c.W - 3.6f * m, c.H - 3.6f * m, std::max(0.f, r - m * 0.8f),
                          Paint::Solid({1, 1, 1, 0}));
    c.Add(Outline(rim, std::max(1.5f, c.S * 0.008f), WithAlpha(kWhite, 0.35f)));
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, m, m, c.W - 2 * m, c.H - 2 * m, c.S * 0.3f,
                            Shade(c.spec.color, -0.45f)));
    if (!c.spec.hasBorder) {
        float b = r + m * 2;
        c.recipe.border[0] = c.recipe.border[1] = c.recipe.border[2] = c.recipe.border[3] =
            std::min(b, c.S * 0.45f);
    }
}

void Pill(SpriteCanvas& c, bool flat) {
    float m = c.H * 0.06f, h = c.H - 2 * m - (flat ? 0 : c.H * 0.08f), r = h / 2;
    if (!flat) {
        Layer lip =
            RoundRect(m, m + c.H * 0.08f, c.W - 2 * m, h, r, Paint::Solid(Shade(c.spec.color, -0.35f)));
        c.Add(Shadow(lip, m, m * 0.5f));
    }
    // A gentler gloss than the balls': a label sits across the upper half and must read there too.
    Layer body = RoundRect(m, m, c.W - 2 * m, h, r,
                           flat ? Paint::Solid(c.spec.color)
                                : Paint::Vertical(Shade(c.spec.color, 0.1f), Shade(c.spec.color, -0.08f)));
    if (flat) Outline(body, std::max(1.5f, c.H * 0.05f), Shade(c.spec.color, -0.25f));
    c.Add(body);
    if (!flat)
        c.Add(RoundRect(m + r * 0.5f, m + h * 0.1f, c.W - 2 * m - r, h * 0.36f, h * 0.18f,
                        // A soft shine: the label crosses it and must stay as clear there as below.
                        Paint::Vertical(WithAlpha(kWhite, 0.24f), WithAlpha(kWhite, 0.04f))));
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, m, m, c.W - 2 * m, h, h * 0.5f, Shade(c.spec.color, -0.5f)));
    if (!c.spec.hasBorder) c.recipe.border[0] = c.recipe.border[2] = std::min(c.H * 0.5f, c.W * 0.45f);
}

void IconDisc(SpriteCanvas& c) {
    float r = c.S * 0.44f, cx = c.W / 2, cy = c.H / 2 - c.S * 0.02f;
    Layer disc = Circle(cx, cy, r, Glossy(c.spec.color));
    Shadow(Outline(disc, c.S * 0.05f, kWhite), c.S * 0.05f, c.S * 0.03f);
    c.Add(disc);
    std::string g = !c.spec.glyph.empty() ? c.spec.glyph : c.spec.label;
    if (!g.empty()) {
        float size = g.size() <= 4 ? c.S * 0.5f : c.S * 0.26f;
        c.Add(OutlinedLabel(g, cx - r, cy - r, 2 * r, 2 * r, size, Shade(c.spec.color, -0.45f)));
    }
}

void Ball(SpriteCanvas& c) {
    float r = c.S * 0.46f, cx = c.W / 2, cy = c.H / 2 - c.S * 0.01f;
    Color col = c.spec.color;
    Layer sphere = Circle(cx, cy, r, Paint::Radial(Shade(col, 0.35f), Shade(col, -0.25f), {0.38f, 0.3f}));
    c.Add(Shadow(sphere, c.S * 0.04f, c.S * 0.025f));
    // The white face for the letter and number, ringed in the ball's colour.
    Layer face = Circle(cx, cy, r * 0.62f, Paint::Vertical(kWhite, Rgb(0xE8ECF4)));
    c.Add(Outline(face, r * 0.07f, Shade(col, -0.15f)));
    // Gloss.
    c.Add(Ellipse(cx - r * 0.62f, cy - r * 0.9f, r * 0.75f, r * 0.38f,
                  Paint::Vertical(WithAlpha(kWhite, 0.7f), WithAlpha(kWhite, 0))));
    if (!c.spec.label.empty())
        c.Add(Label(c.spec.label, cx - r, cy - r * 0.6f, 2 * r, r * 1.2f, r * 0.7f, Shade(col, -0.4f)));
}

void OneCoin(SpriteCanvas& c, float cx, float cy, float r) {
    Color gold = c.spec.color;
    Layer rim = Circle(cx, cy, r, Paint::Vertical(Shade(gold, 0.15f), Shade(gold, -0.3f)));
    Shadow(Outline(rim, r * 0.06f, Shade(gold, -0.45f)), r * 0.12f, r * 0.06f);
    c.Add(rim);
    c.Add(Circle(cx, cy, r * 0.78f, Paint::Radial(Shade(gold, 0.45f), gold, {0.35f, 0.3f})));
    c.Add(Ring(cx, cy, r * 0.7f, r * 0.05f, Paint::Solid(Shade(gold, -0.2f))));
    c.Add(Star(cx, cy + r * 0.02f, r * 0.45f, 0.45f, 5,
               Paint::Vertical(Shade(gold, -0.1f), Shade(gold, -0.35f))));
    c.Add(Ellipse(cx - r * 0.55f, cy - r * 0.75f, r * 0.7f, r * 0.35f,
                  Paint::Vertical(WithAlpha(kWhite, 0.55f), WithAlpha(kWhite, 0))));
}

void Coin(SpriteCanvas& c) {
    int n = std::clamp(c.spec.count, 1, 5);
    float r = n == 1 ? c.S * 0.44f : c.S * 0.33f;
    if (n == 1) return OneCoin(c, c.W / 2, c.H / 2, r);
    // A small heap: back row first.
    for (int i = 0; i < n; ++i) {
        float t = n == 1 ? 0.5f : float(i) / float(n - 1);
        float cx = c.W * (0.3f + 0.4f * t), cy = c.H * (i % 2 ? 0.38f : 0.6f);
        OneCoin(c, cx, cy, r);
    }
}

void OneNote(SpriteCanvas& c, float x, float y, float w, float h) {
    Color g = c.spec.color;
    Layer bill = RoundRect(x, y, w, h, h * 0.1f, Paint::Vertical(Shade(g, 0.2f), Shade(g, -0.1f)));
    Shadow(Outline(bill, h * 0.03f, Shade(g, -0.4f)), h * 0.08f, h * 0.04f);
    c.Add(bill);
    Layer inner = RoundRect(x + h * 0.08f, y + h * 0.08f, w - h * 0.16f, h * 0.84f, h * 0.06f,
                            Paint::Solid({1, 1, 1, 0}));
    c.Add(Outline(inner, h * 0.03f, WithAlpha(Shade(g, 0.5f), 0.9f)));
    c.Add(Ellipse(x + w / 2 - h * 0.32f, y + h * 0.14f, h * 0.64f, h * 0.72f, Paint::Solid(Shade(g, 0.45f))));
    c.Add(
        Label("$", x + w / 2 - h * 0.32f, y + h * 0.14f, h * 0.64f, h * 0.72f, h * 0.55f, Shade(g, -0.45f)));
    c.Add(Circle(x + h * 0.3f, y + h * 0.5f, h * 0.1f, Paint::Solid(WithAlpha(Shade(g, 0.5f), 0.8f))));
    c.Add(Circle(x + w - h * 0.3f, y + h * 0.5f, h * 0.1f, Paint::Solid(WithAlpha(Shade(g, 0.5f), 0.8f))));
}

void Note(SpriteCanvas& c) {
    int n = std::clamp(c.spec.count, 1, 5);
    float w = c.W * (n == 1 ? 0.9f : 0.78f), h = std::min(c.H * (n == 1 ? 0.6f : 0.5f), w * 0.5f);
    float step = n == 1 ? 0 : (c.H * 0.9f - h) / float(n - 1);
    float y0 = (c.H - h - step * float(n - 1)) / 2;
    for (int i = 0; i < n; ++i)
        OneNote(c, (c.W - w) / 2 + (n == 1 ? 0 : (float(i) - float(n - 1) / 2) * c.W * 0.04f),
                y0 + step * float(i), w, h);
}

void Key(SpriteCanvas& c) {
    Color gold = c.spec.color;
    Paint p = Paint::Vertical(Shade(gold, 0.3f), Shade(gold, -0.2f));
    Color edge = Shade(gold, -0.45f);
    float S = c.S;
    Vector2 bow{c.W * 0.32f, c.H * 0.34f};
    Vector2 tip{c.W * 0.82f, c.H * 0.8f};
    Layer shaft = Capsule(bow, tip, S * 0.065f, p);
    Shadow(Outline(shaft, S * 0.02f, edge), S * 0.04f, S * 0.03f);
    c.Add(shaft);
    // Teeth across the shaft near its tip.
    Vector2 dir = (tip - bow) / (tip - bow).magnitude(), nrm{-dir.y, dir.x};
    for (float at : {0.72f, 0.88f}) {
        Vector2 base = bow + (tip - bow) * at;
        Layer tooth = Capsule(base, base + nrm * (S * 0.16f), S * 0.05f, p);
        c.Add(Outline(tooth, S * 0.02f, edge));
    }
    Layer ring = Circle(bow.x, bow.y, S * 0.22f, p);
    Shadow(Outline(ring, S * 0.02f, edge), S * 0.04f, S * 0.03f);
    c.Add(ring);
    Layer hole = Circle(bow.x, bow.y, S * 0.09f, Paint::Solid(kWhite));
    c.Add(Cut(hole));
    c.Add(Ring(bow.x, bow.y, S * 0.1f, S * 0.025f, Paint::Solid(edge)));
    c.Add(Ellipse(bow.x - S * 0.15f, bow.y - S * 0.19f, S * 0.18f, S * 0.09f,
                  Paint::Solid(WithAlpha(kWhite, 0.5f))));
}

void GiftCard(SpriteCanvas& c) {
    float m = c.S * 0.06f, w = c.W - 2 * m, h = c.H - 2 * m - c.S * 0.04f;
    Color col = c.spec.color, rib = c.spec.hasColor2 ? c.spec.color2 : Rgb(0xFFD23F);
    Layer card = RoundRect(m, m, w, h, c.S * 0.08f, Paint::Vertical(Shade(col, 0.2f), Shade(col, -0.1f)));
    Shadow(Outline(card, c.S * 0.015f, Shade(col, -0.35f)), m * 0.8f, m * 0.4f);
    c.Add(card);
    c.Add(RoundRect(m + w * 0.24f, m, w * 0.1f, h, 0, Paint::Solid(rib)));
    c.Add(RoundRect(m, m + h * 0.34f, w, h * 0.12f, 0, Paint::Solid(rib)));
    float bx = m + w * 0.29f, by = m + h * 0.4f, br = c.S * 0.11f;
    Layer l = Ellipse(bx - br * 2, by - br * 1.1f, br * 2, br * 1.4f, Paint::Solid(Shade(rib, -0.05f)));
    Layer r = Ellipse(bx, by - br * 1.1f, br * 2, br * 1.4f, Paint::Solid(Shade(rib, -0.05f)));
    c.Add(Outline(l, c.S * 0.012f, Shade(rib, -0.35f)));
    c.Add(Outline(r, c.S * 0.012f, Shade(rib, -0.35f)));
    Layer knot = Circle(bx, by - br * 0.4f, br * 0.55f, Paint::Solid(rib));
    c.Add(Outline(knot, c.S * 0.012f, Shade(rib, -0.35f)));
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, m + w * 0.38f, m + h * 0.5f, w * 0.6f, h * 0.46f, h * 0.3f,
                            Shade(col, -0.5f)));
    c.Add(RoundRect(m + w * 0.05f, m + h * 0.05f, w * 0.9f, h * 0.18f, c.S * 0.05f,
                    Paint::Vertical(WithAlpha(kWhite, 0.4f), WithAlpha(kWhite, 0))));
}

void Chest(SpriteCanvas& c) {
    Color wood = c.spec.color, metal = c.spec.hasColor2 ? c.spec.color2 : Rgb(0xFFC83D);
    float m = c.S * 0.06f, w = c.W - 2 * m, top = c.H * 0.28f, bodyH = c.H * 0.62f - m;
    float lidY = c.spec.open ? c.H * 0.06f : top - c.H * 0.2f;
    Layer body = RoundRect(m, c.H - m - bodyH, w, bodyH, c.S * 0.06f,
                           Paint::Vertical(Shade(wood, 0.1f), Shade(wood, -0.2f)));
    Shadow(Outline(body, c.S * 0.02f, Shade(wood, -0.5f)), m * 0.7f, m * 0.4f);
    c.Add(body);
    if (c.spec.open) {
        c.Add(RoundRect(m + w * 0.05f, c.H - m - bodyH, w * 0.9f, bodyH * 0.28f, c.S * 0.03f,
                        Paint::Vertical(Shade(wood, -0.65f), Shade(wood, -0.45f))));
    }
    for (float bx : {0.18f, 0.72f})
        c.Add(RoundRect(m + w * bx, c.H - m - bodyH, w * 0.1f, bodyH, 0,
                        Paint::Vertical(Shade(metal, 0.2f), Shade(metal, -0.2f))));
    Layer lid = RoundRect(m, lidY, w, c.H * 0.26f, c.S * 0.12f,
                          Paint::Vertical(Shade(wood, 0.3f), Shade(wood, 0.0f)));
    Shadow(Outline(lid, c.S * 0.02f, Shade(wood, -0.5f)), m * 0.5f, m * 0.3f);
    c.Add(lid);
    for (float bx : {0.18f, 0.72f})
        c.Add(RoundRect(m + w * bx, lidY, w * 0.1f, c.H * 0.26f, 0,
                        Paint::Vertical(Shade(metal, 0.3f), Shade(metal, -0.1f))));
    if (!c.spec.open) {
        Layer lock = RoundRect(c.W / 2 - c.S * 0.1f, top - c.S * 0.02f, c.S * 0.2f, c.S * 0.22f, c.S * 0.04f,
                               Paint::Vertical(Shade(metal, 0.3f), Shade(metal, -0.2f)));
        c.Add(Outline(lock, c.S * 0.015f, Shade(metal, -0.5f)));
        c.Add(Circle(c.W / 2, top + c.S * 0.06f, c.S * 0.03f, Paint::Solid(Shade(wood, -0.7f))));
        c.Add(Capsule({c.W / 2, top + c.S * 0.07f}, {c.W / 2, top + c.S * 0.13f}, c.S * 0.015f,
                      Paint::Solid(Shade(wood, -0.7f))));
    }
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, m, c.H - m - bodyH * 0.6f, w, bodyH * 0.5f, c.S * 0.16f,
                            Shade(wood, -0.6f)));
}

// A card with a big symbol: energy and scratch cards.
void SymbolCard(SpriteCanvas& c) {
    float m = c.S * 0.06f, w = c.W - 2 * m, h = c.H - 2 * m - c.S * 0.03f;
    Color col = c.spec.color;
    Layer card = RoundRect(m, m, w, h, c.S * 0.1f, Paint::Vertical(Shade(col, 0.25f), Shade(col, -0.12f)));
    Shadow(Outline(card, c.S * 0.04f, kWhite), m * 0.8f, m * 0.4f);
    c.Add(card);
    if (c.spec.hasColor2) {
        // The silver field of a scratch card.
        Layer field = RoundRect(m + w * 0.12f, m + h * 0.5f, w * 0.76f, h * 0.36f, c.S * 0.05f,
                                Paint::Vertical(Rgb(0xE6E9EF), Rgb(0xAAB2C0)));
        c.Add(Outline(field, c.S * 0.012f, Rgb(0x8A93A3)));
    }
    std::string g = c.spec.glyph.empty() ? "★" : c.spec.glyph;
    float gy = c.spec.hasColor2 ? m : m + h * 0.05f, gh = c.spec.hasColor2 ? h * 0.5f : h * 0.7f;
    c.Add(OutlinedLabel(g, m, gy, w, gh, gh * 0.7f, Shade(col, -0.45f)));
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, m, c.spec.hasColor2 ? m + h * 0.5f : m + h * 0.7f, w,
                            c.spec.hasColor2 ? h * 0.36f : h * 0.26f, h * 0.16f, Shade(col, -0.45f)));
}

void AddPrizeCaption(SpriteCanvas& c, float m, float w, float h) {
    if (c.spec.label.empty()) return;
    c.Add(RoundRect(m + w * 0.06f, m + h * 0.68f, w * 0.88f, h * 0.24f, h * 0.12f,
                    Paint::Solid(WithAlpha(Shade(c.spec.color, -0.55f), 0.55f))));
    c.Add(Label(c.spec.label, m + w * 0.06f, m + h * 0.68f, w * 0.88f, h * 0.24f,
                std::min(h * 0.12f, w * 1.5f / float(std::max<size_t>(6, c.spec.label.size()))), kWhite));
}

// A prize tile: the prize's picture (its decor names it) on a pale tile of its colour, or, for a prize
// without one, a wrapped present on a coloured tile with the prize's name.
void Prize(SpriteCanvas& c) {
    float m = c.S * 0.05f, w = c.W - 2 * m, h = c.H - 2 * m;
    Color col = c.spec.color, rib = c.spec.hasColor2 ? c.spec.color2 : kWhite;
    bool pictured = !c.spec.decor.empty();
    Layer tile = RoundRect(m, m, w, h, c.S * 0.12f,
                           pictured ? Paint::Radial(Shade(col, 0.82f), Shade(col, 0.45f), {0.5f, 0.4f})
                                    : Paint::Radial(Shade(col, 0.35f), Shade(col, -0.1f), {0.5f, 0.35f}));
    Shadow(Outline(tile, c.S * 0.025f, kWhite), m, m * 0.5f);
    c.Add(tile);
    float room = std::min(w, h) * (c.spec.label.empty() ? 0.9f : 0.66f);
    if (pictured && DrawPrizePicture(c, c.spec.decor, c.W / 2 - room / 2,
                                     c.spec.label.empty() ? c.H / 2 - room / 2 : m, room))
        return AddPrizeCaption(c, m, w, h);
    std::string g = c.spec.glyph;
    float boxW = w * 0.5f, boxH = h * 0.36f, bx = c.W / 2 - boxW / 2, by = m + h * 0.2f;
    if (!g.empty()) {
        c.Add(OutlinedLabel(g, m, m + h * 0.05f, w, h * 0.62f, h * 0.42f, Shade(col, -0.5f)));
    } else {
        Color box = Shade(col, -0.25f);
        Layer body = RoundRect(bx, by + boxH * 0.3f, boxW, boxH * 0.7f, c.S * 0.03f,
                               Paint::Vertical(Shade(box, 0.1f), Shade(box, -0.15f)));
        c.Add(Shadow(body, c.S * 0.03f, c.S * 0.02f));
        c.Add(RoundRect(bx - boxW * 0.06f, by + boxH * 0.12f, boxW * 1.12f, boxH * 0.26f, c.S * 0.03f,
                        Paint::Solid(Shade(box, 0.15f))));
        c.Add(RoundRect(c.W / 2 - boxW * 0.08f, by + boxH * 0.12f, boxW * 0.16f, boxH * 0.88f, 0,
                        Paint::Solid(rib)));
        Layer l =
            Ellipse(c.W / 2 - boxW * 0.4f, by - boxH * 0.12f, boxW * 0.4f, boxH * 0.3f, Paint::Solid(rib));
        Layer r = Ellipse(c.W / 2, by - boxH * 0.12f, boxW * 0.4f, boxH * 0.3f, Paint::Solid(rib));
        c.Add(Outline(l, c.S * 0.01f, Shade(rib, -0.3f)));
        c.Add(Outline(r, c.S * 0.01f, Shade(rib, -0.3f)));
    }
    AddPrizeCaption(c, m, w, h);
}

uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// A full-screen backdrop: a blend with a light pattern over it.
void Background(SpriteCanvas& c) {
    Color top = c.spec.color, bottom = c.spec.hasColor2 ? c.spec.color2 : Shade(c.spec.color, -0.3f);
    c.Add(RoundRect(0, 0, c.W, c.H, 0, Paint::Vertical(top, bottom)));
    uint32_t seed = Hash(c.spec.decor + c.spec.label);
    auto rnd = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float((seed >> 8) & 0xFFFF) / 65535.f;
    };
    const std::string& d = c.spec.decor;
    if (d == "bubbles") {
        for (int i = 0; i < 26; ++i) {
            float r = c.S * (0.03f + 0.09f * rnd());
            c.Add(Circle(c.W * rnd(), c.H * rnd(), r,
                         Paint::Radial(WithAlpha(kWhite, 0.05f), WithAlpha(kWhite, 0.22f))));
        }
    } else if (d == "stars") {
        for (int i = 0; i < 40; ++i) {
            float r = c.S * (0.01f + 0.03f * rnd());
            c.Add(Star(c.W * rnd(), c.H * rnd(), r, 0.45f, 5,
                       Paint::Solid(WithAlpha(Rgb(0xFFF4C2), 0.35f + 0.5f * rnd()))));
        }
    } else if (d == "waves") {
        for (int i = 0; i < 4; ++i) {
            float y = c.H * (0.62f + 0.1f * float(i));
            c.Add(Ellipse(-c.W * 0.3f, y, c.W * 1.6f, c.H * 0.5f,
                          Paint::Solid(WithAlpha(Shade(bottom, 0.25f - 0.08f * float(i)), 0.45f))));
        }
    } else if (d == "confetti") {
        static const unsigned kColours[] = {0xFF5C7A, 0xFFD23F, 0x3DDC97, 0x4CC9F0, 0xB388FF};
        for (int i = 0; i < 60; ++i) {
            Vector2 a{c.W * rnd(), c.H * rnd()};
            float ang = rnd() * 2 * kPi, len = c.S * 0.025f;
            c.Add(Capsule(a, a + Vector2{std::cos(ang), std::sin(ang)} * len, c.S * 0.006f,
                          Paint::Solid(Rgb(kColours[i % 5], 0.55f))));
        }
    } else if (d == "rays") {
        Vector2 ctr{c.W / 2, c.H * 0.35f};
        for (int i = 0; i < 16; i += 2) {
            float a0 = float(i) * kPi / 8, a1 = a0 + kPi / 8, R = c.H * 1.2f;
            c.Add(Polygon({ctr, ctr + Vector2{std::cos(a0), std::sin(a0)} * R,
                           ctr + Vector2{std::cos(a1), std::sin(a1)} * R},
                          Paint::Solid(WithAlpha(kWhite, 0.07f))));
        }
    }
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, 0, c.H * 0.4f, c.W, c.H * 0.2f, c.S * 0.12f, Shade(top, -0.5f)));
}

// The board under a bingo card: a framed panel with a header band for the letters.
void Board(SpriteCanvas& c) {
    float m = c.S * 0.03f, w = c.W - 2 * m, h = c.H - 2 * m, r = c.S * 0.06f;
    Color col = c.spec.color, band = c.spec.hasColor2 ? c.spec.color2 : Shade(col, -0.25f);
    Layer frame = RoundRect(m, m, w, h, r, Paint::Vertical(Shade(col, 0.15f), Shade(col, -0.1f)));
    Shadow(Outline(frame, c.S * 0.012f, Shade(col, -0.4f)), m, m * 0.5f);
    c.Add(frame);
    c.Add(RoundRect(m + w * 0.03f, m + h * 0.025f, w * 0.94f, h * 0.14f, r * 0.7f,
                    Paint::Vertical(Shade(band, 0.15f), band)));
    Layer inner = RoundRect(m + w * 0.03f, m + h * 0.19f, w * 0.94f, h * 0.785f, r * 0.6f,
                            Paint::Solid(WithAlpha(kWhite, 0.88f)));
    c.Add(Outline(inner, c.S * 0.008f, Shade(col, -0.2f)));
    // Faint cell grid (previews of a skin): 5 x 5.
    if (c.spec.decor != "grid") {
        if (!c.spec.label.empty())
            c.Add(
                OutlinedLabel(c.spec.label, m, m + h * 0.025f, w, h * 0.14f, h * 0.09f, Shade(band, -0.5f)));
        return;
    }
    float gx = m + w * 0.03f, gy = m + h * 0.19f, gw = w * 0.94f, gh = h * 0.785f;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            float cw = gw / 5, ch = gh / 5;
            Layer cell =
                RoundRect(gx + float(i) * cw + cw * 0.06f, gy + float(j) * ch + ch * 0.06f, cw * 0.88f,
                          ch * 0.88f, cw * 0.14f, Paint::Solid(WithAlpha(Shade(col, 0.6f), 0.6f)));
            c.Add(cell);
        }
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, m, m + h * 0.025f, w, h * 0.14f, h * 0.09f, Shade(band, -0.5f)));
}

void StarKind(SpriteCanvas& c) {
    Layer s = Star(c.W / 2, c.H * 0.53f, c.S * 0.46f, 0.48f, 5, Glossy(c.spec.color));
    Shadow(Outline(s, c.S * 0.04f, Shade(c.spec.color, -0.4f)), c.S * 0.04f, c.S * 0.03f);
    c.Add(s);
}

void Glyph(SpriteCanvas& c) {
    std::string g = c.spec.glyph.empty() ? c.spec.label : c.spec.glyph;
    Layer t = Label(g, 0, 0, c.W, c.H, c.S * 0.8f, c.spec.color);
    Outline(t, c.S * 0.06f, Shade(c.spec.color, -0.5f));
    t.shadowDy = c.S * 0.04f, t.shadowColor = kShadow;
    c.Add(t);
}

void Cell(SpriteCanvas& c) {
    float m = c.S * 0.04f;
    Layer cell = RoundRect(m, m, c.W - 2 * m, c.H - 2 * m, c.S * 0.16f,
                           Paint::Vertical(Shade(c.spec.color, 0.3f), c.spec.color));
    c.Add(Outline(cell, c.S * 0.035f, Shade(c.spec.color, -0.25f)));
    if (!c.spec.label.empty())
        c.Add(Label(c.spec.label, m, m, c.W - 2 * m, c.H - 2 * m, c.S * 0.45f, Shade(c.spec.color, -0.6f)));
}

void Daub(SpriteCanvas& c) {
    float r = c.S * 0.42f;
    Layer d = Circle(c.W / 2, c.H / 2, r,
                     Paint::Radial(WithAlpha(Shade(c.spec.color, 0.25f), 0.85f),
                                   WithAlpha(c.spec.color, 0.95f), {0.4f, 0.35f}));
    c.Add(Shadow(Outline(d, c.S * 0.04f, WithAlpha(kWhite, 0.9f)), c.S * 0.03f, c.S * 0.02f));
    if (!c.spec.glyph.empty())
        c.Add(OutlinedLabel(c.spec.glyph, 0, 0, c.W, c.H, c.S * 0.45f, Shade(c.spec.color, -0.5f)));
}

// A jigsaw piece in the collectible's colour; a prize's piece (its decor names the prize) is pale and
// carries the prize's picture.
void Piece(SpriteCanvas& c) {
    Color col = c.spec.color, edge = Shade(col, -0.4f);
    float u = c.S * 0.26f, x = c.W / 2 - u * 1.4f, y = c.H / 2 - u * 1.2f;
    bool pictured = !c.spec.decor.empty();
    Paint p = pictured ? Paint::Vertical(Shade(col, 0.8f), Shade(col, 0.5f)) : Glossy(col);
    Layer body = RoundRect(x, y + u * 0.6f, u * 2.4f, u * 2.2f, u * 0.25f, p);
    Shadow(Outline(body, c.S * 0.025f, edge), c.S * 0.04f, c.S * 0.03f);
    c.Add(body);
    Layer knobTop = Circle(x + u * 1.2f, y + u * 0.55f, u * 0.5f, p);
    c.Add(Outline(knobTop, c.S * 0.025f, edge));
    Layer knobSide = Circle(x + u * 2.45f, y + u * 1.7f, u * 0.5f, p);
    c.Add(Outline(knobSide, c.S * 0.025f, edge));
    c.Add(RoundRect(x + c.S * 0.025f, y + u * 0.6f + c.S * 0.025f, u * 2.4f - c.S * 0.05f,
                    u * 2.2f - c.S * 0.05f, u * 0.2f, p));
    Layer notch = Circle(x, y + u * 1.7f, u * 0.42f, Paint::Solid(kWhite));
    c.Add(Cut(notch));
    if (pictured && DrawPrizePicture(c, c.spec.decor, x + u * 0.05f, y + u * 0.55f, u * 2.3f)) return;
    std::string g = !c.spec.glyph.empty() ? c.spec.glyph : c.spec.label;
    if (!g.empty())
        c.Add(OutlinedLabel(g, x, y + u * 0.7f, u * 2.4f, u * 2.0f, g.size() <= 4 ? u * 0.9f : u * 0.36f,
                            edge));
}

// A prize wheel: coloured segments from twelve o'clock, a rim with pegs and a hub.
void Wheel(SpriteCanvas& c) {
    static const unsigned kColours[] = {0xFF6B6B, 0xFFD43B, 0x4DABF7, 0x69DB7C,
                                        0xB197FC, 0xFFA94D, 0x38D9A9, 0xF783AC};
    int n = std::clamp(c.spec.count > 1 ? c.spec.count : 8, 2, 24);
    float cx = c.W / 2, cy = c.H / 2, R = c.S * 0.46f;
    Layer rim = Circle(cx, cy, R, Paint::Vertical(Shade(c.spec.color, 0.2f), Shade(c.spec.color, -0.2f)));
    c.Add(Shadow(rim, c.S * 0.03f, c.S * 0.02f));
    float r = R * 0.88f;
    for (int i = 0; i < n; ++i) {
        float a0 = -kPi / 2 + float(i) * 2 * kPi / float(n), a1 = a0 + 2 * kPi / float(n);
        std::vector<Vector2> pts{{cx, cy}};
        for (int k = 0; k <= 12; ++k) {
            float a = a0 + (a1 - a0) * float(k) / 12;
            pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
        }
        c.Add(Polygon(std::move(pts),
                      Paint::Radial(Shade(Rgb(kColours[i % 8]), 0.3f), Rgb(kColours[i % 8]), {0.5f, 0.5f})));
    }
    for (int i = 0; i < n; ++i) {
        float a = -kPi / 2 + float(i) * 2 * kPi / float(n);
        c.Add(Capsule({cx, cy}, {cx + std::cos(a) * r, cy + std::sin(a) * r}, c.S * 0.004f,
                      Paint::Solid(WithAlpha(kWhite, 0.8f))));
        Layer peg = Circle(cx + std::cos(a) * R * 0.94f, cy + std::sin(a) * R * 0.94f, c.S * 0.015f,
                           Paint::Solid(kWhite));
        c.Add(Outline(peg, c.S * 0.004f, Shade(c.spec.color, -0.4f)));
    }
    Layer hub = Circle(cx, cy, R * 0.16f, Glossy(c.spec.color));
    c.Add(Shadow(Outline(hub, c.S * 0.01f, kWhite), c.S * 0.02f, c.S * 0.01f));
}

// The arrow over a wheel, pointing down.
void Pointer(SpriteCanvas& c) {
    Layer tri = Polygon({{c.W * 0.12f, c.H * 0.12f}, {c.W * 0.88f, c.H * 0.12f}, {c.W * 0.5f, c.H * 0.92f}},
                        Glossy(c.spec.color));
    c.Add(Shadow(Outline(tri, c.S * 0.05f, kWhite), c.S * 0.05f, c.S * 0.03f));
    c.Add(Circle(c.W * 0.5f, c.H * 0.3f, c.S * 0.1f, Paint::Solid(kWhite)));
}

void Balloon(SpriteCanvas& c) {
    float cx = c.W / 2, r = c.W * 0.42f, cy = r * 1.12f;
    c.Add(Capsule({cx, cy + r * 1.15f}, {cx - c.W * 0.05f, c.H * 0.98f}, c.S * 0.01f,
                  Paint::Solid(Rgb(0x8A93A3))));
    Layer body =
        Ellipse(cx - r, cy - r * 1.12f, 2 * r, 2.24f * r,
                Paint::Radial(Shade(c.spec.color, 0.4f), Shade(c.spec.color, -0.15f), {0.35f, 0.3f}));
    c.Add(Shadow(body, c.S * 0.04f, c.S * 0.02f));
    c.Add(Polygon({{cx - r * 0.14f, cy + r * 1.22f}, {cx + r * 0.14f, cy + r * 1.22f}, {cx, cy + r * 1.08f}},
                  Paint::Solid(Shade(c.spec.color, -0.2f))));
    c.Add(Ellipse(cx - r * 0.6f, cy - r * 0.8f, r * 0.45f, r * 0.6f,
                  Paint::Vertical(WithAlpha(kWhite, 0.6f), WithAlpha(kWhite, 0))));
    if (!c.spec.label.empty())
        c.Add(OutlinedLabel(c.spec.label, cx - r, cy - r * 0.5f, 2 * r, r, r * 0.55f,
                            Shade(c.spec.color, -0.5f)));
}

// The guide's pointing hand: a white glove, its index finger up. The fingertip sits at (0.3, 0.08) of
// the sprite, where the guide's finger node puts the spot it points at.
void Hand(SpriteCanvas& c) {
    float k = std::min(c.W, c.H) / 180.f, ox = (c.W - 180 * k) / 2, oy = (c.H - 180 * k) / 2;
    auto P = [&](float x, float y) { return Vector2{ox + x * k, oy + y * k}; };
    Color ink = Rgb(0x2B2438), glove = c.spec.color;
    Paint skin = Paint::Solid(glove);
    float edge = 4.5f * k;
    auto inked = [&](Layer L, bool shadow = false) {
        Outline(L, edge, ink);
        if (shadow) Shadow(L, 6 * k, 5 * k);
        c.Add(std::move(L));
    };
    // The thumb and the cuff go under the hand; the raised finger, then the back of the hand over its
    // root, then the three folded fingers along its top.
    inked(Capsule(P(44, 130), P(27, 104), 11.5f * k, skin), true);
    inked(RoundRect(ox + 56 * k, oy + 146 * k, 72 * k, 28 * k, 9 * k,
                    Paint::Vertical(Rgb(0x5C7CFA), Rgb(0x3B5BDB))),
          true);
    inked(Capsule(P(54, 24), P(54, 104), 14 * k, skin), true);
    inked(RoundRect(ox + 38 * k, oy + 96 * k, 100 * k, 60 * k, 26 * k, skin), true);
    for (auto [x, top, r] :
         {std::tuple{81.f, 89.f, 12.5f}, std::tuple{105.f, 93.f, 12.f}, std::tuple{126.f, 101.f, 10.5f}})
        inked(Capsule(P(x, top + r), P(x, 132), r * k, skin));
    // The back of the hand again, without its edge, over the knuckles' lower ends: only the creases
    // between them show.
    c.Add(RoundRect(ox + 43 * k, oy + 114 * k, 90 * k, 37 * k, 20 * k, skin));
    // The nail and two creases make the raised finger read as a finger.
    c.Add(RoundRect(ox + 46 * k, oy + 14 * k, 16 * k, 15 * k, 7 * k, Paint::Solid(Rgb(0xF3EEF8))));
    for (float y : {58.f, 70.f})
        c.Add(Capsule(P(47, y), P(59, y), 1.4f * k, Paint::Solid(WithAlpha(ink, 0.5f))));
    // A cool shade along the lower edge gives the glove its roundness.
    c.Add(RoundRect(ox + 43 * k, oy + 132 * k, 90 * k, 19 * k, 9 * k,
                    Paint::Vertical(WithAlpha(Rgb(0xC8CCE0), 0), WithAlpha(Rgb(0xC8CCE0), 0.7f))));
    c.Add(Capsule(P(62, 32), P(62, 92), 3 * k, Paint::Solid(WithAlpha(Rgb(0xC8CCE0), 0.7f))));
}

}  // namespace

void RegisterSpriteArt() {
    static const bool registered = [] {
        static const std::pair<const char*, void (*)(engine::render::SpriteCanvas&)> kKinds[] = {
            {"panel", Panel},
            {"button", [](engine::render::SpriteCanvas& c) { Pill(c, false); }},
            {"bar", [](engine::render::SpriteCanvas& c) { Pill(c, true); }},
            {"icon", IconDisc},
            {"ball", Ball},
            {"coin", Coin},
            {"note", Note},
            {"key", Key},
            {"giftcard", GiftCard},
            {"chest", Chest},
            {"card", SymbolCard},
            {"prize", Prize},
            {"background", Background},
            {"board", Board},
            {"star", StarKind},
            {"glyph", Glyph},
            {"cell", Cell},
            {"daub", Daub},
            {"piece", Piece},
            {"wheel", Wheel},
            {"pointer", Pointer},
            {"balloon", Balloon},
            {"hand", Hand},
            {"diagram", HelpPicture},
            {"blank", [](engine::render::SpriteCanvas&) {}},
        };
        // A collectible piece carries its badge over whatever the kind draws.
        for (const auto& kind : kKinds) {
            auto draw = kind.second;
            engine::render::RegisterSpriteKind(kind.first, [draw](engine::render::SpriteCanvas& c) {
                draw(c);
                if (c.spec.piece) PieceBadge(c);
            });
        }
        return true;
    }();
    (void)registered;
}
