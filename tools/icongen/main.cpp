// Draws the desktop icon from one of the game's own sprite recipes, at the sizes a desktop asks for,
// into a hicolor icon tree:
//
//   icongen ASSET_DIR SPRITE_PATH OUT_DIR NAME [LABEL]
//
// writes OUT_DIR/<n>x<n>/apps/NAME.png for every n in 16 ... 256. ASSET_DIR holds the built assets
// (sprites/manifest.json); LABEL, when given, replaces the sprite's own text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/app/Application.h"
#include "engine/render/Image.h"
#include "engine/render/Recipe.h"
#include "engine/render/Sprites.h"
#include "game/art/SpriteArt.h"

using namespace engine::render;

namespace {

// The recipe painted to fill a square of `side` pixels, centred, its longer side touching the edges.
Image Square(const Recipe& recipe, int side) {
    float longer = std::max(recipe.size.x, recipe.size.y);
    float scale = float(side) / longer;
    Image art = Rasterize(recipe, scale);
    Image out(side, side);
    int dx = (side - art.width) / 2, dy = (side - art.height) / 2;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= side || ty >= side) continue;
            std::memcpy(out.at(tx, ty), art.at(x, y), 4);
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: icongen ASSET_DIR SPRITE_PATH OUT_DIR NAME [LABEL]\n");
        return 2;
    }
    std::string spritePath = argv[2];
    std::filesystem::path out = argv[3];
    std::string name = argv[4];
    try {
        engine::Application::assetPath(argv[1]);
        RegisterSpriteArt();
        auto& sprites = SpriteLibrary::Shared();
        sprites.LoadDefaultManifest();
        SpriteSpec spec;
        if (!sprites.FindSpec(spritePath, spec)) {
            std::fprintf(stderr, "icongen: no sprite recipe for %s\n", spritePath.c_str());
            return 1;
        }
        if (argc > 5) spec.label = argv[5];
        Recipe recipe = BuildRecipe(spec);
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            auto dir = out / (std::to_string(side) + "x" + std::to_string(side)) / "apps";
            std::filesystem::create_directories(dir);
            WritePng(Square(recipe, side), (dir / (name + ".png")).string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icongen: %s\n", e.what());
        return 1;
    }
    return 0;
}
