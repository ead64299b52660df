// Repainting only what changed: a frame painted over the last one must come out exactly as the same
// frame painted whole, while touching nothing when nothing changed and little when little did.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderFixture.h"
#include "engine/render/Texture.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int kW = 270, kH = 480;  // a quarter of the canvas: pictures are filtered, not copied

class DamageTest : public RenderFixture {
protected:
    void SetUp() override {
        sprites.LoadManifest(R"({"sprites": [
            {"path": "Texture/t/coin", "kind": "coin", "size": [120, 120]},
            {"path": "Texture/t/star", "kind": "star", "size": [90, 80], "color": "#ffcc00"},
            {"path": "Texture/t/ball", "kind": "ball", "size": [100, 100], "label": "B"},
            {"path": "Texture/t/panel", "kind": "panel", "size": [300, 300], "color": "#8A4B1F", "radius": 60}]})");
    }

    // A frame of everything the painter knows: pictures upright, turned and filled, a greyed and a
    // faded one, plain colour, labels upright and turned, and a clip around a few of them.
    static DrawList Scene() {
        DrawList list;
        list.Add(Quad::Rect(0, 0, 1080, 1920, Color{0.2f, 0.3f, 0.5f, 1}));
        list.Add(Quad::Rect(100, 100, 240, 240, Color::white(), "Texture/t/coin"));
        Quad turned = Quad::Rect(500, 300, 200, 200, Color::white(), "Texture/t/star");
        turned.corners = {Vector2{600, 260}, Vector2{460, 400}, Vector2{600, 540}, Vector2{740, 400}};
        list.Add(turned);
        Quad filled = Quad::Rect(100, 700, 300, 300, Color{1, 1, 1, 0.7f}, "Texture/t/ball");
        filled.fillAmount = 0.6f, filled.fillMethod = FillMethod::Radial360;
        list.Add(filled);
        Quad grey = Quad::Rect(600, 700, 300, 300, Color::white(), "Texture/t/ball");
        grey.grey = true;
        list.Add(grey);
        list.PushClipRect({50, 1100, 700, 500});
        list.Add(Quad::Rect(0, 1000, 500, 400, Color{1, 0, 0, 0.5f}));
        Text t;
        t.text = "Daub 42 <color=#FFD23F>now</color>";
        t.rect = {60, 1200, 900, 200};
        t.fontSize = 70;
        t.color = Color::white();
        list.Add(t);
        list.PopClipRect();
        Text wheel;
        wheel.text = "x2.5";
        wheel.rect = {600, 1600, 300, 120};
        wheel.fontSize = 80;
        wheel.bold = true;
        wheel.rotation = 33;
        wheel.color = Color{0, 1, 0, 1};
        list.Add(wheel);
        return list;
    }

    // The same list painted whole by a renderer that has never drawn before, everything painted (none
    // of it left out for lying under an opaque piece).
    Image Whole(const DrawList& list, int w = kW, int h = kH) {
        SoftwareRenderer fresh(sprites);
        fresh.threads = 1;
        fresh.cull = false;
        Image img(w, h);
        fresh.Render(list, img);
        return img;
    }

    static long long Differing(const Image& a, const Image& b) {
        long long n = 0;
        for (size_t i = 0; i < a.pixels.size(); i += 4)
            n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
                 a.pixels[i + 2] != b.pixels[i + 2] || a.pixels[i + 3] != b.pixels[i + 3];
        return n;
    }
    static bool Covers(const std::vector<PixelRect>& rects, int x, int y) {
        for (const PixelRect& r : rects)
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        return false;
    }
};

TEST_F(DamageTest, UnchangedFramePaintsNothing) {
    renderer.threads = 1;
    Image img(kW, kH);
    DrawList list = Scene();
    renderer.Render(list, img);
    EXPECT_EQ(renderer.damagedPixels(), (long long)kW * kH);  // the first frame is painted whole
    Image before = img;
    // Scribbled over behind the renderer's back: only an unchanged frame that paints nothing keeps
    // the scribble.
    img.pixels[0] = 77;
    renderer.Render(Scene(), img);
    EXPECT_TRUE(renderer.damage().empty());
    EXPECT_EQ(renderer.damagedPixels(), 0);
    EXPECT_EQ(img.pixels[0], 77);
    img.pixels[0] = before.pixels[0];
    EXPECT_EQ(Differing(img, before), 0);
}

TEST_F(DamageTest, MovedPictureRepaintsItsOldAndNewPlaceOnly) {
    renderer.threads = 1;
    Image img(kW, kH);
    DrawList list = Scene();
    renderer.Render(list, img);

    DrawList moved;
    for (const Command& c : list.commands()) {
        Command copy = c;
        if (auto* q = std::get_if<Quad>(&copy); q && q->sprite == "Texture/t/coin")
            for (Vector2& v : q->corners) v = v + Vector2{400, 0};  // x 100..340 to 500..740
        std::visit(
            [&](auto& cmd) {
                using T = std::decay_t<decltype(cmd)>;
                if constexpr (std::is_same_v<T, PushClip>)
                    moved.PushClipRect(cmd.rect);
                else if constexpr (std::is_same_v<T, PopClip>)
                    moved.PopClipRect();
                else
                    moved.Add(cmd);
            },
            copy);
    }
    renderer.Render(moved, img);
    auto vp = Viewport::Fit(kW, kH);
    auto px = [&](float x, float y) { return vp.ToPixel({x, y}); };
    Vector2 oldPlace = px(220, 220), newPlace = px(620, 220), elsewhere = px(540, 1500);
    EXPECT_TRUE(Covers(renderer.damage(), int(oldPlace.x), int(oldPlace.y)));
    EXPECT_TRUE(Covers(renderer.damage(), int(newPlace.x), int(newPlace.y)));
    EXPECT_FALSE(Covers(renderer.damage(), int(elsewhere.x), int(elsewhere.y)));
    EXPECT_LT(renderer.damagedPixels(), (long long)kW * kH / 4);
    EXPECT_EQ(Differing(img, Whole(moved)), 0);
}

// Each change, painted over the scene, gives the very pixels of the changed frame painted whole.
TEST_F(DamageTest, EveryKindOfChangeRepaintsExactly) {
    struct Case {
        const char* name;
        std::function<void(std::vector<Command>&)> change;
        bool small;  // repaints a small part of the picture
    };
    auto quadWith = [](std::vector<Command>& c, const char* sprite) -> Quad& {
        for (Command& cmd : c)
            if (auto* q = std::get_if<Quad>(&cmd); q && q->sprite == sprite) return *q;
        throw std::runtime_error("no quad");
    };
    auto text = [](std::vector<Command>& c, size_t nth) -> Text& {
        for (Command& cmd : c)
            if (auto* t = std::get_if<Text>(&cmd); t && nth-- == 0) return *t;
        throw std::runtime_error("no text");
    };
    const std::vector<Case> cases = {
        {"tint",
         [&](auto& c) {
             quadWith(c, "Texture/t/coin").color = Color{1, 0.5f, 0.5f, 1};
         },
         true},
        {"picture", [&](auto& c) { quadWith(c, "Texture/t/coin").sprite = "Texture/t/star"; }, true},
        {"fill", [&](auto& c) { quadWith(c, "Texture/t/ball").fillAmount = 0.8f; }, true},
        {"turn", [&](auto& c) { quadWith(c, "Texture/t/star").corners[1].x += 30; }, true},
        {"sub-pixel move",
         [&](auto& c) {
             for (auto& v : quadWith(c, "Texture/t/coin").corners) v.x += 1.3f;
         },
         true},
        {"text", [&](auto& c) { text(c, 0).text = "Daub 43 <color=#FFD23F>now</color>"; }, true},
        {"turned text", [&](auto& c) { text(c, 1).rotation = 80; }, true},
        {"hidden", [&](auto& c) { quadWith(c, "Texture/t/coin").color.a = 0; }, true},
        {"inserted",
         [&](auto& c) {
             c.insert(c.begin() + 2, Quad::Rect(300, 300, 100, 100, Color{0, 1, 1, 1}));
         },
         true},
        {"removed", [&](auto& c) { c.erase(c.begin() + 3); }, true},
        {"clip moved",
         [&](auto& c) {
             for (Command& cmd : c)
                 if (auto* p = std::get_if<PushClip>(&cmd)) p->rect.x += 100;
         },
         false},
        {"two apart",
         [&](auto& c) {
             quadWith(c, "Texture/t/coin").color = Color{0.5f, 1, 0.5f, 1};
             text(c, 1).color = Color{1, 1, 0, 1};
         },
         true},
    };
    for (int threads : {1, 3}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + ", threads " + std::to_string(threads));
            SoftwareRenderer r(sprites);
            r.threads = threads;
            Image img(kW, kH);
            r.Render(Scene(), img);
            std::vector<Command> cmds = Scene().commands();
            k.change(cmds);
            DrawList changed;
            for (Command& cmd : cmds)
                std::visit(
                    [&](auto& c) {
                        using T = std::decay_t<decltype(c)>;
                        if constexpr (std::is_same_v<T, PushClip>)
                            changed.PushClipRect(c.rect);
                        else if constexpr (std::is_same_v<T, PopClip>)
                            changed.PopClipRect();
                        else
                            changed.Add(c);
                    },
                    cmd);
            r.Render(changed, img);
            EXPECT_GT(r.damagedPixels(), 0);
            if (k.small) {
                EXPECT_LT(r.damagedPixels(), (long long)kW * kH / 2);
            }
            EXPECT_EQ(Differing(img, Whole(changed)), 0);
        }
    }
}

TEST_F(DamageTest, ANewPictureOrNewColoursArePaintedWhole) {
    renderer.threads = 1;
    Image img(kW, kH);
    renderer.Render(Scene(), img);

    Image copy = img;  // a copy holds no frame of ours
    renderer.Render(Scene(), copy);
    EXPECT_EQ(renderer.damagedPixels(), (long long)kW * kH);

    renderer.Render(Scene(), copy);
    EXPECT_EQ(renderer.damagedPixels(), 0);
    renderer.barColor = Color{0.1f, 0.1f, 0.1f, 1};
    renderer.Render(Scene(), copy);
    EXPECT_EQ(renderer.damagedPixels(), (long long)kW * kH);

    renderer.Invalidate();
    renderer.Render(Scene(), copy);
    EXPECT_EQ(renderer.damagedPixels(), (long long)kW * kH);

    // Pictures made again (a new file took effect): everything that showed them is painted anew.
    sprites.ClearCache();
    renderer.Render(Scene(), copy);
    EXPECT_EQ(renderer.damagedPixels(), (long long)kW * kH);
}

// Pieces drawn at the same place frame after frame are kept as finished pixels and laid over the
// target from then on: every frame still comes out exactly as painted straight, whether painted whole
// or only where a picture in flight passed, and in bands.
TEST_F(DamageTest, KeptPiecesPaintTheSamePixelsAsPaintingStraight) {
    auto withFlight = [](int frame) {
        DrawList list = Scene();
        Quad coin = Quad::Rect(40 + 37.3f * float(frame), 180 + 61.7f * float(frame), 90, 90, Color::white(),
                               "Texture/t/coin");
        list.Add(coin);
        // Lines pressed onto each other so that their ink meets: a kept label must come out as if
        // each glyph were blended by itself.
        Text tight;
        tight.lineSpacing = 0.3f;
        tight.wrap = false;
        tight.text = "AVAWA\nWWWWW\nMMMMM";
        tight.rect = {40, 1500, 1000, 200};
        tight.fontSize = 150;
        tight.bold = true;
        tight.color = Color{1, 0.8f, 0.2f, 0.9f};
        list.Add(tight);
        return list;
    };
    for (int threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        SoftwareRenderer r(sprites);
        r.threads = threads;
        Image img(kW, kH);
        for (int frame = 0; frame < 12; ++frame) {
            // Every third frame painted whole, the others where the flight went.
            if (frame % 3 == 2) r.Invalidate();
            DrawList list = withFlight(frame);
            r.Render(list, img);
            EXPECT_EQ(Differing(img, Whole(list)), 0) << "frame " << frame;
        }
        EXPECT_GT(r.keptNow(), 0);  // the still parts were laid from what was kept
        EXPECT_LE(r.keptNow(), 8ll * kW * kH * 4);
    }

    // Nothing kept when the allowance is none, and what was kept goes with the pictures it came from.
    SoftwareRenderer none(sprites);
    none.keptBytes = 0;
    Image img(kW, kH);
    for (int i = 0; i < 3; ++i) none.Invalidate(), none.Render(Scene(), img);
    EXPECT_EQ(none.keptNow(), 0);
    EXPECT_EQ(Differing(img, Whole(Scene())), 0);

    SoftwareRenderer r(sprites);
    for (int i = 0; i < 3; ++i) r.Invalidate(), r.Render(Scene(), img);
    ASSERT_GT(r.keptNow(), 0);
    sprites.LoadManifest(R"({"sprites": [
        {"path": "Texture/t/coin", "kind": "coin", "size": [120, 120], "color": "#3366ff"},
        {"path": "Texture/t/star", "kind": "star", "size": [90, 80], "color": "#ff0000"},
        {"path": "Texture/t/ball", "kind": "ball", "size": [100, 100], "label": "C"}]})");
    sprites.ClearCache();
    r.Render(Scene(), img);
    EXPECT_EQ(Differing(img, Whole(Scene())), 0);
}

// A looping animation's few frames come back with the same commands: their boxes are copied from
// what was kept, and each copy must be exactly the frame painted afresh, in bands too. A box with a
// picture made while drawing is never copied: its pixels may change under the same pointer.
TEST_F(DamageTest, KeptBoxesOfALoopingPulseEqualAFreshPaint) {
    auto made = std::make_shared<Texture>(MakeTexture(Image(40, 40), {80, 80}));
    auto pulse = [&](int phase) {
        DrawList list = Scene();
        // A called number: its overlay's alpha and its label's size step with the phase.
        const float k = float(phase % 4);
        list.Add(Quad::Rect(700, 1500, 160, 160, Color{1, 0.8f, 0.1f, 0.2f + 0.15f * k}, "Texture/t/ball"));
        Text n;
        n.text = "42";
        n.rect = {700, 1500, 160, 160};
        n.fontSize = 60 + 6 * k;
        n.color = Color::black();
        list.Add(n);
        // A second cell drawing a made picture, pulsing alike.
        list.Add(Quad::Rect(150, 1500, 160, 160, Color{1, 1, 1, 0.4f + 0.15f * k}));
        Quad erased = Quad::Rect(150, 1500, 80, 80);
        erased.texture = made;
        list.Add(erased);
        return list;
    };
    for (int threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        SoftwareRenderer r(sprites);
        r.threads = threads;
        Image img(kW, kH);
        int copied = 0;
        for (int frame = 0; frame < 16; ++frame) {
            // The made picture changes under the same pointer.
            for (Image& level : made->levels)
                std::fill(level.pixels.begin(), level.pixels.end(), uint8_t(frame * 13));
            DrawList list = pulse(frame);
            r.Render(list, img);
            copied += r.boxesCopied();
            EXPECT_EQ(Differing(img, Whole(list)), 0) << "frame " << frame;
        }
        // From the third turn on, the label's box is copied every frame; the made picture's never.
        EXPECT_GE(copied, 7);
        EXPECT_LE(copied, 12);
    }

    // None kept when the allowance is none.
    SoftwareRenderer none(sprites);
    none.keptBoxBytes = 0;
    Image img(kW, kH);
    for (int frame = 0; frame < 12; ++frame) {
        none.Render(pulse(frame), img);
        EXPECT_EQ(none.boxesCopied(), 0);
    }
}

// What lies under an opaque piece is not painted: the frame must come out exactly as with everything
// painted, at the piece's edges and round corners too, for each kind of opaque piece (plain colour, a
// round picture with an opaque middle, a picture with borders, stretched, mirrored, drawn much smaller
// than it is), and a piece hidden under one drawn or not gives the same frame.
TEST_F(DamageTest, PiecesUnderOpaqueOnesPaintTheSameFrameAsPaintingThem) {
    struct Cover {
        const char* what;
        std::string sprite;
        Box box;
        bool mirrored = false;
    };
    const Cover covers[] = {
        {"plain colour", "", {200, 500, 500, 700}},
        {"round picture", "Texture/t/coin", {150, 400, 640, 640}},
        {"picture with borders", "Texture/t/panel", {120, 300, 800, 1000}},
        {"stretched picture with borders", "Texture/t/panel", {100, 700, 880, 260}},
        {"mirrored picture", "Texture/t/panel", {150, 450, 700, 800}, true},
        {"small picture", "Texture/t/ball", {420, 900, 90, 90}},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.what);
        // Pieces under the cover: inside its middle, across its edges, and a label; more on top.
        auto scene = [&](bool hidden) {
            DrawList list = Scene();
            const float cx = c.box.x + c.box.w / 2, cy = c.box.y + c.box.h / 2;
            if (hidden) list.Add(Quad::Rect(cx - 20, cy - 20, 40, 40, Color{1, 0, 0, 1}));
            for (int i = 0; i < 12; ++i) {
                const float x = c.box.x - 60 + float(i % 4) * c.box.w / 3,
                            y = c.box.y - 60 + float(i / 4) * c.box.h / 2;
                list.Add(Quad::Rect(x, y, 150, 130,
                                    Color{0.3f + 0.05f * float(i), 1, 0.5f, i % 3 ? 1.f : 0.6f},
                                    i % 2 ? "Texture/t/star" : "Texture/t/ball"));
            }
            Text t;
            t.text = "under 42";
            t.rect = {c.box.x, cy - 60, c.box.w, 120};
            t.fontSize = 70;
            list.Add(t);
            Quad cover = Quad::Rect(c.box.x, c.box.y, c.box.w, c.box.h, Color::white(), c.sprite);
            if (c.sprite.empty()) cover.color = Color{0.1f, 0.6f, 0.2f, 1};
            if (c.mirrored)
                std::swap(cover.corners[0], cover.corners[3]), std::swap(cover.corners[1], cover.corners[2]);
            list.Add(cover);
            list.Add(Quad::Rect(cx - 30, cy - 30, 200, 200, Color{1, 1, 1, 0.8f}, "Texture/t/coin"));
            return list;
        };
        for (auto [w, h] : {std::pair{kW, kH}, std::pair{540, 960}}) {
            SoftwareRenderer r(sprites);
            r.threads = 1;
            Image img(w, h);
            r.Render(scene(true), img);
            EXPECT_EQ(Differing(img, Whole(scene(true), w, h)), 0) << w << " x " << h;
            EXPECT_EQ(Differing(img, Whole(scene(false), w, h)), 0) << w << " x " << h;
        }
    }
}

// Splitting a frame into bands for several threads changes no pixel.
TEST_F(DamageTest, ThreadsPaintTheSamePixels) {
    for (int threads : {2, 4, 7}) {
        SoftwareRenderer r(sprites);
        r.threads = threads;
        Image img(kW, kH);
        r.Render(Scene(), img);
        EXPECT_EQ(Differing(img, Whole(Scene())), 0) << threads << " threads";
    }
}

}  // namespace
