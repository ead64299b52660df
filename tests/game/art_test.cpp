#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/render/Recipe.h"
#include "engine/render/Sprites.h"
#include "game/art/HelpArt.h"
#include "game/art/PrizeArt.h"
#include "game/art/SpriteArt.h"

using namespace engine::render;

namespace {

std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
std::string Source(const std::string& rel) {
    return ReadText(std::string(BINGO_SOURCE_DIR) + "/" + rel);
}
std::vector<std::string> Matches(const std::string& text, const std::regex& re) {
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}
// The picture's pixels as bytes (a string: g++ 12 warns wrongly on ordering byte vectors in a set).
std::string Painted(SpriteLibrary& lib, const std::string& path) {
    SpriteSpec s;
    EXPECT_TRUE(lib.FindSpec(path, s)) << path;
    std::vector<uint8_t> px = Rasterize(BuildRecipe(s), 1).pixels;
    return std::string(px.begin(), px.end());
}

class ArtTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterSpriteArt();
        lib.LoadManifest(Source("assets/sprites/manifest.json"));
    }
    SpriteLibrary lib;
};

}  // namespace

// Every prize of the prize table, its piece and the centre's nine pictures show a drawing of the
// prize (not the plain present a prize without one gets), and no two prizes share a picture.
TEST_F(ArtTest, EveryPrizeAndItsPieceShowTheirOwnPicture) {
    std::string table = Source("assets/config/PrizeConfig.json");
    std::vector<std::string> prizes = Matches(table, std::regex("\"path\": \"([^\"]+)\""));
    std::vector<std::string> pieces = Matches(table, std::regex("\"puzzlePath\": \"([^\"]+)\""));
    ASSERT_EQ(prizes.size(), 10u);
    ASSERT_EQ(pieces.size(), prizes.size());
    std::vector<std::string> centre;
    for (int i = 1; i <= 9; ++i) centre.push_back("Textures/prize/duihuanwp_0" + std::to_string(i));
    for (const auto* group : {&prizes, &pieces, &centre}) {
        std::set<std::string> seen;
        for (const std::string& path : *group) {
            SCOPED_TRACE(path);
            SpriteSpec s;
            ASSERT_TRUE(lib.FindSpec(path, s));
            Recipe scratch;
            SpriteCanvas c{s, scratch, 100, 100, 100};
            EXPECT_TRUE(DrawPrizePicture(c, s.decor, 0, 0, 100)) << "no drawing named \"" << s.decor << "\"";
            EXPECT_TRUE(seen.insert(Painted(lib, path)).second) << "the same picture as another prize";
        }
    }
    // The centre cycles through the first nine prizes in the table's order.
    for (size_t i = 0; i < centre.size(); ++i)
        EXPECT_TRUE(Painted(lib, centre[i]) == Painted(lib, prizes[i])) << "centre picture " << i;
}

// Each help page's pictures are drawings the game has, one for each paragraph, none shown twice.
TEST_F(ArtTest, EveryHelpPicturePaintsItsOwnDrawing) {
    std::set<std::string> all;
    for (const char* page : {"HelpPanel", "GamePanel", "ScratchPanel", "PrizePanel"}) {
        SCOPED_TRACE(page);
        std::string tpl = Source(std::string("assets/UI/") + page + ".json");
        std::vector<std::string> pics = Matches(tpl, std::regex("\"sprite\": \"(Texture/help/[^\"]+)\""));
        EXPECT_GE(pics.size(), 3u);
        for (const std::string& path : pics) {
            SCOPED_TRACE(path);
            SpriteSpec s;
            ASSERT_TRUE(lib.FindSpec(path, s));
            Recipe scratch;
            SpriteCanvas c{s, scratch, 200, 160, 160};
            EXPECT_TRUE(DrawHelpPicture(c, s.decor)) << "no drawing named \"" << s.decor << "\"";
            EXPECT_TRUE(all.insert(path).second) << "shown twice";
        }
    }
}
