#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Recipe.h"
#include "engine/render/Texture.h"

namespace engine::render {

// A manifest entry: what to draw for a resource path, before it is turned into shapes.
struct SpriteSpec {
    std::string kind = "panel";
    Vector2 size{100, 100};
    Color color{0.55f, 0.6f, 0.68f, 1};
    Color color2{1, 1, 1, 1};
    bool hasColor2 = false;
    std::string label;  // text on the sprite
    // A language key for the label (SpriteLibrary::SetTextLookup); empty: the label as written.
    std::string labelKey;
    std::string glyph;   // a symbol (one character or a short word)
    int count = 1;       // coins or notes in a pile
    float radius = -1;   // corner radius; < 0: the kind's own
    bool open = false;   // an opened box
    bool piece = false;  // a collectible piece: a puzzle badge on the art
    std::string decor;   // background pattern
    bool hasBorder = false;
    float border[4] = {0, 0, 0, 0};
    std::vector<Layer> layers;  // extra shapes over the kind's own
};

// What the drawing of a kind works on: the manifest entry it draws, the recipe it adds its shapes to,
// and the sprite's width, height and shorter side in canvas units.
struct SpriteCanvas {
    const SpriteSpec& spec;
    Recipe& recipe;
    float W, H, S;
    void Add(Layer L) { recipe.layers.push_back(std::move(L)); }
};
using SpriteKindDrawing = std::function<void(SpriteCanvas&)>;

// The engine draws no kind of its own: a game names each kind its manifest uses with the drawing that
// makes it, before it loads any sprite (a manifest naming a kind nobody registered is refused). A
// second registration of a name replaces the first.
void RegisterSpriteKind(const std::string& kind, SpriteKindDrawing draw);
// The kinds registered so far, in name order.
const std::vector<std::string>& RecipeKinds();

// Turns a manifest entry into shapes: the kind's drawing, then the entry's own layers. A kind nobody
// registered is reported once as an error and draws as the neutral fallback.
Recipe BuildRecipe(const SpriteSpec& spec);
// The neutral picture of a path without a recipe: a grey tile with a question mark, 100 units square.
Recipe FallbackRecipe();

// Sprites by resource path ("Texture/items/coin"). A PNG file at the path in the asset folder
// (Texture/items/coin.png) wins; else the manifest's recipe for the path (exact paths before
// patterns with '*'); else the fallback, and the path is noted as missing. Each picture is made once.
class SpriteLibrary {
public:
    static SpriteLibrary& Shared();

    // The picture for a path; never null (an empty or unsafe path gets the fallback too).
    const Texture* Get(const std::string& path);
    // Natural size on the canvas (for fitting an image to its picture).
    Vector2 NativeSize(const std::string& path) { return Get(path)->nativeSize; }

    // The manifest's spec for a path, with pattern captures put into its label; false when none.
    bool FindSpec(const std::string& path, SpriteSpec& out);
    bool HasRecipe(const std::string& path) {
        SpriteSpec s;
        return FindSpec(path, s);
    }
    // Paths asked for that had neither a file nor a recipe.
    const std::set<std::string>& missing() const { return missing_; }

    // Reads the manifest from JSON text; throws ImageError with the entry at fault when it is bad.
    void LoadManifest(const std::string& json);
    // Reads "sprites/manifest.json" from the assets (first use does this by itself).
    void LoadDefaultManifest();
    // Forgets every picture made (a new PNG or manifest takes effect); keeps the manifest.
    void ClearCache();
    void Reset();  // back to no manifest at all, nothing made, nothing missing
    // Goes up whenever pictures handed out may have been dropped (ClearCache, Reset): a painter that
    // keeps what it drew last frame starts afresh then.
    unsigned generation() const { return generation_; }

    // Where the language keys of picture texts (a label's "labelKey", a text layer's "key") are
    // looked up: key and the text to keep when the key is unknown -> the text. The game's
    // localisation sets it, and clears the cache on a change of language so pictures are made again.
    using TextLookup = std::string (*)(const std::string& key, const std::string& fallback);
    static void SetTextLookup(TextLookup fn) { textLookup_ = fn; }

    // Pixels per canvas unit at which recipes are painted.
    float recipeScale = 1;
    // Paints recipes for a window showing the canvas at this scale: at the nearest halving at or above
    // it (1, 1/2, 1/4, 1/8), the level the painter would otherwise filter down to from a full-size
    // picture. Pictures already made are made again when that changes the scale.
    void FitRecipesTo(float scale);

private:
    static inline TextLookup textLookup_ = nullptr;
    static void Localize(SpriteSpec& spec);
    struct Entry {
        std::string pattern;
        SpriteSpec spec;
    };
    void EnsureManifest();
    std::unique_ptr<Texture> Make(const std::string& path);

    bool manifestLoaded_ = false;
    std::map<std::string, SpriteSpec> exact_;
    std::vector<Entry> patterns_;
    std::set<std::string> autoColour_;  // patterns whose colour comes from what '*' matched
    std::map<std::string, std::unique_ptr<Texture>> cache_;
    std::set<std::string> missing_;
    unsigned generation_ = 0;
};

// What the interface holds of a picture: the path it draws with and its natural size.
// Resources::Load<SpriteInfo>(path) gives one for every path with a PNG or a recipe (shared
// library), and nothing for a path with neither.
struct SpriteInfo {
    std::string path;
    Vector2 nativeSize;
};

// Matches a path against a pattern where each '*' stands for any run of characters; the runs go to
// captures.
bool MatchPattern(const std::string& pattern, const std::string& path,
                  std::vector<std::string>* captures = nullptr);

}  // namespace engine::render
