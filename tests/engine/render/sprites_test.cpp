#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Shapes.h"

using namespace engine;
using namespace engine::render;

namespace {

// A small PNG of one colour, made by the writer under test's sibling.
std::vector<uint8_t> SolidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Image img(w, h);
    // Image holds premultiplied colour, so each channel is scaled by alpha first; 200 at alpha 128
    // becomes 100. The division drops the fraction, which keeps every channel at or below alpha.
    img.Fill(uint8_t(r * a / 255), uint8_t(g * a / 255), uint8_t(b * a / 255), a);
    auto file = (std::filesystem::temp_directory_path() /
                 ("bingo_sprite_test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                    .string();
    WritePng(img, file);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST_F(RenderFixture, RealPictureOverridesItsRecipe) {
    sprites.LoadManifest(
        R"({"sprites": [{"path": "Texture/test/badge", "kind": "star", "size": [80, 60], "color": "#ffcc00"}]})");
    EXPECT_EQ(sprites.NativeSize("Texture/test/badge"), (Vector2{80, 60}));

    Resources::AddMemoryAsset("Texture/test/badge", SolidPng(20, 10, 0, 0, 255), ".png");
    // The size query above may have left the recipe's texture in the cache; clearing it makes the
    // next Get look for the new asset.
    sprites.ClearCache();
    const Texture* t = sprites.Get("Texture/test/badge");
    EXPECT_EQ(t->nativeSize, (Vector2{20, 10}));
    DrawList list;
    list.Add(Quad::Rect(0, 0, 1080, 1920, Color::white(), "Texture/test/badge"));
    Image img = Draw(list);
    EXPECT_EQ(AtCanvas(img, 540, 960), (Px{0, 0, 255, 255}));

    // A damaged file falls back to the recipe with an error, never to nothing.
    Resources::AddMemoryAsset("Texture/test/badge", {0x89, 'P', 'N', 'G', 1, 2, 3}, ".png");
    sprites.ClearCache();
    // The recipe's size, not the 20 x 10 of the earlier picture, shows that the recipe is in use
    // again. The path still has a recipe, so it isn't listed as missing either.
    EXPECT_EQ(sprites.NativeSize("Texture/test/badge"), (Vector2{80, 60}));
    EXPECT_TRUE(sprites.missing().empty());
}

TEST_F(RenderFixture, PathsWithoutRecipeGetTheFallbackAndAreListed) {
    sprites.LoadManifest(R"({"sprites": [{"path": "Texture/a", "kind": "coin"}]})");
    for (const char* p : {"Texture/a", "Texture/none", "", "../etc/passwd", "/abs"})
        EXPECT_NE(sprites.Get(p), nullptr) << p;
    // Get hands out a texture even for empty, parent-relative and absolute paths, but records each
    // path that has no recipe. "Texture/a" has one and stays off the list.
    EXPECT_EQ(sprites.missing(), (std::set<std::string>{"Texture/none", "", "../etc/passwd", "/abs"}));
    // The fallback is a visible neutral tile, not a hole.
    DrawList list;
    list.Add(Quad::Rect(0, 0, 1080, 1920, Color::white(), "Texture/none"));
    Image img = Draw(list);
    Px mid = AtCanvas(img, 300, 300);
    // An untouched canvas would read 0 here.
    EXPECT_GT(mid[0], 100);
    EXPECT_EQ(mid[3], 255);
}

TEST_F(RenderFixture, PatternsCaptureIntoLabelsAndExactPathsWin) {
    sprites.LoadManifest(R"({"sprites": [
        {"path": "Texture/prize/*_piece", "kind": "piece", "label": "{1}", "color": "auto"},
        {"path": "Texture/prize/*", "kind": "prize", "label": "{1}"},
        {"path": "Texture/prize/golden_teapot", "kind": "coin", "label": "exact"}]})");
    SpriteSpec s;
    // This path fits both wildcards, capturing "plush_bear" with the first and "plush_bear_piece"
    // with the second; the "_piece" entry must win. The label then turns underscores into spaces
    // and capitalises each word.
    ASSERT_TRUE(sprites.FindSpec("Texture/prize/plush_bear_piece", s));
    EXPECT_EQ(s.kind, "piece");
    EXPECT_EQ(s.label, "Plush Bear");
    SpriteSpec again;
    ASSERT_TRUE(sprites.FindSpec("Texture/prize/plush_bear_piece", again));
    EXPECT_EQ(again.color, s.color) << "a path keeps its colour";
    ASSERT_TRUE(sprites.FindSpec("Texture/prize/plush_bear", s));
    EXPECT_EQ(s.kind, "prize");
    // The exact entry stands last in the manifest and a wildcard before it also fits, so exact
    // paths win whatever their position.
    ASSERT_TRUE(sprites.FindSpec("Texture/prize/golden_teapot", s));
    EXPECT_EQ(s.label, "exact");
    EXPECT_FALSE(sprites.FindSpec("Texture/items/coin", s));
}

TEST(SpritePattern, Matches) {
    // A star may capture nothing, and a pattern must cover the whole path: "abc" doesn't match
    // "abcd". In "a/p_q_x2" the first star runs up to "_x" and takes "p_q", leaving "2" for the
    // second.
    struct Case {
        const char* pattern;
        const char* path;
        bool match;
        std::vector<std::string> caps;
    } cases[] = {
        {"a/*", "a/b", true, {"b"}}, {"a/*", "a/", true, {""}}, {"a/*_x*", "a/p_q_x2", true, {"p_q", "2"}},
        {"a/*", "b/c", false, {}},   {"abc", "abc", true, {}},  {"abc", "abcd", false, {}},
        {"*", "", true, {""}},
    };
    for (auto& c : cases) {
        std::vector<std::string> caps;
        EXPECT_EQ(MatchPattern(c.pattern, c.path, &caps), c.match) << c.pattern << " ~ " << c.path;
        // Captures are compared only after a match; a failed one promises nothing about what is
        // left in caps.
        if (c.match) {
            EXPECT_EQ(caps, c.caps) << c.pattern << " ~ " << c.path;
        }
    }
}

TEST(SpriteManifest, BadEntriesAreRefusedWithTheirPlace) {
    // Each says is a part of the expected message. Entries are counted from 0 and named by path
    // once it is known, so the writer of a manifest can find the bad one.
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "\"sprites\" array"},
        {R"({"sprites": [{"kind": "coin"}]})", "entry 0: needs a \"path\""},
        {R"({"sprites": [{"path": "a", "kind": "dragon"}]})", "entry 0 (a): unknown kind \"dragon\""},
        {R"({"sprites": [{"path": "a"}, {"path": "b", "color": "red"}]})", "entry 1 (b): color \"red\""},
        {R"({"sprites": [{"path": "a", "size": [0, 10]}]})", "size out of range"},
        {R"({"sprites": [{"path": "a", "size": [10]}]})", "size must be an array of 2"},
        {R"({"sprites": [{"path": "a", "layers": [{"shape": "blob"}]}]})", "unknown shape \"blob\""},
        {R"({"sprites": [{"path": "a", "layers": [{"fill": {"top": 3}}]}]})", "top must be"},
        {R"({"sprites": [{"path": "a", "kind": true}]})", "entry 0 (a): kind must be a string"},
        {R"({"sprites": [{"path": "a", "open": 1}]})", "open must be true or false"},
        {R"({"sprites": [{"path": "a", "layers": [{"text": 5}]}]})", "text must be a string"},
    };
    for (auto& c : cases) {
        SpriteLibrary lib;
        // A good recipe is loaded first so that the check after the failure has something to lose.
        lib.LoadManifest(R"({"sprites": [{"path": "kept", "kind": "coin"}]})");
        try {
            lib.LoadManifest(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_TRUE(lib.HasRecipe("kept")) << "a refused manifest leaves the loaded one as it was";
    }
}

TEST(SpriteManifest, LayersDrawAsWritten) {
    SpriteLibrary lib;
    lib.LoadManifest(R"({"sprites": [{"path": "t", "kind": "blank", "size": [40, 20], "layers": [
        {"shape": "roundrect", "rect": [0, 0, 20, 20], "fill": "#ff0000"},
        {"shape": "ellipse", "rect": [20, 0, 20, 20], "fill": {"top": "#0000ff", "bottom": "#0000ff"}},
        {"shape": "ellipse", "rect": [25, 5, 10, 10], "cut": true}]}]})");
    // Layers are painted in order, so the cut comes last to remove what lies under it. The circle
    // is centred on (30, 10) with radius 10 and the hole has radius 5: pixel (22, 10) is about 7.5
    // from the centre, in the ring, and (21, 1) is about 12 away, outside.
    const Image& img = lib.Get("t")->base();
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 20);
    EXPECT_EQ(img.at(5, 10)[0], 255);
    EXPECT_EQ(img.at(22, 10)[2], 255);  // inside the blue ring
    EXPECT_EQ(img.at(30, 10)[3], 0);    // the cut hole
    EXPECT_EQ(img.at(21, 1)[3], 0);     // outside the circle, inside its box
}

// Every picture path the game's data and code name has a recipe in the shipped manifest.
TEST(SpriteManifest, ShippedManifestCoversEveryGamePicture) {
    SpriteLibrary lib;
    lib.LoadManifest(ReadText(std::string(BINGO_SOURCE_DIR) + "/assets/sprites/manifest.json"));
    std::set<std::string> paths = {"Texture/bg/bj", "Texture/bg/zhudiban", "Texture/items/offbox"};
    for (int t = 11; t <= 15; ++t) paths.insert("Texture/items/qiu" + std::to_string(t));
    for (int i = 1; i <= 9; ++i) paths.insert("Textures/prize/duihuanwp_0" + std::to_string(i));
    // Matches a quoted string starting with Texture/ or Textures/; group 1 is the path without its
    // quotes.
    std::regex picture("\"(Textures?/[^\"]+)\"");
    for (auto& f : std::filesystem::directory_iterator(std::string(BINGO_SOURCE_DIR) + "/assets/config")) {
        // The regex iterator keeps positions into this string, so it must be a named variable that
        // outlives the loop.
        std::string text = ReadText(f.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it)
            paths.insert((*it)[1]);
    }
    // The names above make only 17 paths, so this fails if the config files were not read or no
    // longer match the pattern, instead of letting the test pass on almost nothing.
    ASSERT_GT(paths.size(), 40u);
    // Gathers all the gaps so that one failure lists every picture still needing a recipe.
    std::string without;
    for (auto& p : paths)
        if (!lib.HasRecipe(p)) without += " " + p;
    EXPECT_EQ(without, "") << "pictures without a recipe";
}

TEST(SpriteManifest, EveryKindPaintsSomething) {
    for (const std::string& kind : RecipeKinds()) {
        // A blank recipe paints nothing without layers of its own.
        if (kind == "blank") continue;
        SpriteSpec s;
        s.kind = kind;
        s.size = {64, 64};
        s.label = "7";
        Image img = Rasterize(BuildRecipe(s), 1);
        size_t inked = 0;
        // Starts at index 3 to step through the alpha bytes, counting pixels more than half
        // opaque. The bar is 64 * 64 / 10 = 409 of them.
        for (size_t i = 3; i < img.pixels.size(); i += 4) inked += img.pixels[i] > 128;
        EXPECT_GT(inked, 64u * 64u / 10) << kind;
        for (size_t i = 0; i < img.pixels.size(); i += 4)
            ASSERT_LE(std::max({img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]}), img.pixels[i + 3])
                << kind << ": colour must be premultiplied";
    }
}

// The engine draws the kinds a game hands it, and a placeholder, with one error, for a kind nobody
// registered (a host that forgot to register its drawings shows it at once).
TEST(SpriteKinds, RegisteredKindsDrawAndUnregisteredOnesArePlaceholders) {
    RegisterSpriteKind("test_red_square", [](SpriteCanvas& c) {
        c.Add(shapes::RoundRect(0, 0, c.W, c.H, 0, Paint::Solid({1, 0, 0, 1})));
    });
    SpriteLibrary lib;
    lib.LoadManifest(R"({"sprites": [{"path": "sq", "kind": "test_red_square", "size": [8, 4]}]})");
    const Image& square = lib.Get("sq")->base();
    ASSERT_EQ(square.width, 8);
    ASSERT_EQ(square.height, 4);
    EXPECT_EQ(square.at(4, 2)[0], 255);
    EXPECT_EQ(square.at(4, 2)[1], 0);

    std::vector<std::string> errors;
    auto token = Debug::messageReceived() += [&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
    };
    SpriteSpec spec;
    spec.kind = "test_never_registered";
    spec.size = {40, 20};
    Recipe first = BuildRecipe(spec), again = BuildRecipe(spec);
    Debug::messageReceived() -= token;
    ASSERT_EQ(errors.size(), 1u) << "reported once, however often it is drawn";
    EXPECT_NE(errors[0].find("\"test_never_registered\""), std::string::npos) << errors[0];
    const Image& missing = lib.Get("no/such/picture")->base();  // a path without a recipe
    for (const Recipe* r : {&first, &again}) {
        Image img = Rasterize(*r, 1);
        EXPECT_EQ(img.width, missing.width);
        EXPECT_EQ(img.height, missing.height);
        EXPECT_TRUE(img.pixels == missing.pixels) << "the grey question-mark tile";
    }
}

TEST_F(RenderFixture, NineSliceKeepsBordersAndStretchesTheMiddle) {
    // A 30 x 10 strip: red | green | blue, ten units each, borders of ten on the left and right.
    sprites.LoadManifest(
        R"({"sprites": [{"path": "strip", "kind": "blank", "size": [30, 10], "slice": [10, 0, 10, 0],
        "layers": [{"rect": [0, 0, 10, 10], "fill": "#ff0000"}, {"rect": [10, 0, 10, 10], "fill": "#00ff00"},
                   {"rect": [20, 0, 10, 10], "fill": "#0000ff"}]}]})");
    DrawList list;
    list.Add(Quad::Rect(0, 500, 1080, 300, Color::white(), "strip"));
    Image img = Draw(list, 540, 960);  // half scale: 5 pixels a border
    auto vp = Viewport::Fit(540, 960);
    // Canvas y 650 is the middle of the strip, which runs from 500 to 800, and maps to row (1920 -
    // 650) * 0.5 = 635.
    int y = int(vp.ToPixel({0, 650}).y);
    EXPECT_EQ(At(img, 2, y), (Px{255, 0, 0, 255}));
    // Stretched evenly, each colour would be 180 pixels wide and this pixel would still be red.
    EXPECT_EQ(At(img, 12, y), (Px{0, 255, 0, 255})) << "the middle starts right after the border";
    EXPECT_EQ(At(img, 270, y), (Px{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 537, y), (Px{0, 0, 255, 255}));
    // Drawn smaller than its natural size, the borders shrink with it.
    list.Clear();
    // Two borders of 10 don't fit in a width of 15. At half the natural size they become 5 each,
    // so at one pixel a unit red covers columns 0 to 4, green 5 to 9 and blue 10 to 14.
    list.Add(Quad::Rect(0, 500, 15, 5, Color::white(), "strip"));
    img = Draw(list, 1080, 1920);
    y = int(Viewport::Fit(1080, 1920).ToPixel({0, 502}).y);
    EXPECT_EQ(At(img, 2, y)[0], 255);
    EXPECT_EQ(At(img, 7, y)[1], 255);
    EXPECT_EQ(At(img, 12, y)[2], 255);
}

TEST(SpriteResources, LoadByPathFromTheShippedManifest) {
    auto coin = Resources::Load<SpriteInfo>("Texture/items/coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->path, "Texture/items/coin");
    EXPECT_EQ(coin->nativeSize, (Vector2{120, 120}));
    // Unlike SpriteLibrary::Get, which falls back to a tile, Load returns null for an unknown
    // path, so callers must check. A path climbing out with ".." gets null too, even though the
    // rest of it names a real picture.
    EXPECT_EQ(Resources::Load<SpriteInfo>("Texture/no/such/picture"), nullptr);
    EXPECT_EQ(Resources::Load<SpriteInfo>("../Texture/items/coin"), nullptr);
}
