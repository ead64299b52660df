#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/draw/SceneDraw.h"
#include "engine/render/Fonts.h"
#include "engine/render/TextLayout.h"

// The box a label's letters cover on the canvas when the frame is drawn at `scale` pixels per canvas
// unit (0.5 for the 540 x 960 window): the glyphs' own pixels, placed as the software renderer places
// them, so a badge may sit in a cell's corner as long as it touches no digit. None for a label that
// draws nothing (inactive, empty, no fonts).
struct InkBox {
    float left, bottom, right, top;
};

inline std::optional<InkBox> TextInk(const engine::Text& label, float scale) {
    std::vector<engine::DrawItem> items;
    engine::UiScene::Collect(items);
    auto it = std::find_if(items.begin(), items.end(), [&](const engine::DrawItem& d) {
        return d.graphic == static_cast<const engine::Graphic*>(&label);
    });
    if (it == items.end()) return std::nullopt;
    engine::render::DrawList list;
    engine::BuildDrawList(std::vector<engine::DrawItem>{*it}, list);
    const engine::render::Text* t = nullptr;
    for (const auto& c : list.commands())
        if (auto* p = std::get_if<engine::render::Text>(&c)) t = p;
    auto& fonts = engine::render::Fonts::Shared();
    if (!t || !fonts.available()) return std::nullopt;
    fonts.Trim();
    engine::render::TextBlock block = engine::render::LayoutText(fonts, *t, scale);
    float wpx = t->rect.w * scale, hpx = t->rect.h * scale;
    int col = int(t->alignment) % 3, row = int(t->alignment) / 3;
    float voff = row == 0 ? 0 : row == 1 ? (hpx - block.height) * 0.5f : hpx - block.height;
    std::optional<InkBox> ink;
    for (const auto& pg : block.glyphs) {
        const engine::render::Glyph& g = fonts.GetGlyph(pg.px, pg.bold, pg.c);
        if (g.alpha.empty()) continue;
        float lw = block.lineWidths[size_t(pg.line)];
        float hoff = col == 0 ? 0 : col == 1 ? (wpx - lw) * 0.5f : wpx - lw;
        // Pixels from the box's top-left corner, then canvas units (y up).
        float x0 = hoff + pg.x + float(g.left), y0 = voff + pg.baseline - float(g.top);
        InkBox b{t->rect.x + x0 / scale, t->rect.y + t->rect.h - (y0 + float(g.height)) / scale,
                 t->rect.x + (x0 + float(g.width)) / scale, t->rect.y + t->rect.h - y0 / scale};
        if (!ink)
            ink = b;
        else
            ink = InkBox{std::min(ink->left, b.left), std::min(ink->bottom, b.bottom),
                         std::max(ink->right, b.right), std::max(ink->top, b.top)};
    }
    return ink;
}
