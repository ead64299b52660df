// The kinds of sprite a manifest may name: a table the game fills with its drawings at start-up, and the
// engine's own neutral picture for whatever has none.
#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/Warnings.h"
#include "engine/render/Shapes.h"
#include "engine/render/Sprites.h"

namespace engine::render {

namespace {

struct KindTable {
    std::map<std::string, SpriteKindDrawing> drawings;
    std::vector<std::string> names;  // the map's keys, for RecipeKinds
    std::set<std::string> reported;  // unregistered kinds already logged
};

KindTable& Kinds() {
    static KindTable table;
    return table;
}

}  // namespace

void RegisterSpriteKind(const std::string& kind, SpriteKindDrawing draw) {
    KindTable& t = Kinds();
    t.drawings[kind] = std::move(draw);
    t.names.clear();
    for (auto& [name, fn] : t.drawings) t.names.push_back(name);
}

const std::vector<std::string>& RecipeKinds() {
    return Kinds().names;
}

Recipe FallbackRecipe() {
    using namespace shapes;
    // A grey panel: a blend with a darker edge, a light inner rim and the mark, its corners kept
    // unstretched.
    const Color grey = Rgb(0xB8BFCC);
    const float W = 100, H = 100, S = 100;
    Recipe recipe;
    recipe.size = {W, H};
    float m = S * 0.04f, r = S * 0.1f;
    Layer body = RoundRect(m, m * 0.6f, W - 2 * m, H - 2 * m, r, Paint::Vertical(Shade(grey, 0.18f), grey));
    Shadow(Outline(body, std::max(2.f, S * 0.012f), Shade(grey, -0.3f)), m * 0.8f, m * 0.35f);
    recipe.layers.push_back(body);
    Layer rim = RoundRect(m * 1.8f, m * 1.4f, W - 3.6f * m, H - 3.6f * m, std::max(0.f, r - m * 0.8f),
                          Paint::Solid({1, 1, 1, 0}));
    recipe.layers.push_back(Outline(rim, std::max(1.5f, S * 0.008f), WithAlpha(kWhite, 0.35f)));
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
    recipe.layers.push_back(OutlinedLabel("?", m, m, W - 2 * m, H - 2 * m, S * 0.3f, Shade(grey, -0.45f)));
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
    float b = r + m * 2;
    recipe.border[0] = recipe.border[1] = recipe.border[2] = recipe.border[3] = std::min(b, S * 0.45f);
    return recipe;
}

Recipe BuildRecipe(const SpriteSpec& spec) {
    KindTable& t = Kinds();
    auto it = t.drawings.find(spec.kind);
    if (it == t.drawings.end()) {
        if (t.reported.insert(spec.kind).second)
            Debug::LogError("Sprite kind \"" + spec.kind +
                            "\" has no drawing registered: drawn as a placeholder");
        return FallbackRecipe();
    }
    Recipe r;
    r.size = {std::max(1.f, spec.size.x), std::max(1.f, spec.size.y)};
    SpriteCanvas c{spec, r, r.size.x, r.size.y, std::min(r.size.x, r.size.y)};
    it->second(c);
    for (const Layer& L : spec.layers) r.layers.push_back(L);
    if (spec.hasBorder) std::copy(spec.border, spec.border + 4, r.border);
    return r;
}

}  // namespace engine::render
