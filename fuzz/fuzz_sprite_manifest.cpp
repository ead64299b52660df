// Drives the sprite manifest reader and the label markup reader over arbitrary text. ImageError is
// the only acceptable failure of the manifest; a manifest that loads must build a recipe for every
// path it names (patterns tried with a sample path), and markup always reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Sprites.h"
#include "engine/render/TextLayout.h"
#include "game/art/SpriteArt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::render;
    RegisterSpriteArt();  // the kinds the manifest may name
    std::string text(reinterpret_cast<const char*>(data), size);
    auto chars = ParseMarkup(text, engine::Color::white(), false, 20);
    if (chars.size() > text.size()) std::abort();

    SpriteLibrary lib;
    try {
        lib.LoadManifest(text);
    } catch (const ImageError&) {
        return 0;
    }
    auto doc = nlohmann::json::parse(text, nullptr, false);
    for (auto& e : doc["sprites"]) {
        std::string path = e["path"];
        for (auto& ch : path)
            if (ch == '*') ch = 'x';
        SpriteSpec spec;
        if (!lib.FindSpec(path, spec)) std::abort();
        Recipe r = BuildRecipe(spec);
        if (r.size.x < 1 || r.size.y < 1) std::abort();
    }
    return 0;
}
