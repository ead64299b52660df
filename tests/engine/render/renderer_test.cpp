#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/RenderFixture.h"
#include "engine/render/Viewport.h"

using namespace engine;
using namespace engine::render;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
// Black is also what the canvas shows where nothing was drawn, so the tests below use kBlackPx to
// mean "not covered".
const Px kRedPx{255, 0, 0, 255}, kBluePx{0, 0, 255, 255}, kBlackPx{0, 0, 0, 255};

// A file that can't be opened gives an empty vector rather than an error; DecodePng then refuses
// it with ImageError.
std::vector<uint8_t> ReadFile(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(RenderFixture, ScreenshotFileShowsTheQuadHeadless) {
    DrawList list;
    list.Add(Quad::Rect(200, 400, 400, 600, kRed));
    auto file = (std::filesystem::temp_directory_path() /
                 ("bingo_render_shot-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                    .string();
    // At 108 by 192 one pixel is ten canvas units, so the quad spans columns 20 to 59 and its
    // centre (400, 700) falls at pixel (40, 122).
    SavePng(list, 108, 192, file);
    Image back = DecodePng(ReadFile(file));
    std::filesystem::remove(file);
    ASSERT_EQ(back.width, 108);
    ASSERT_EQ(back.height, 192);
    EXPECT_EQ(AtCanvas(back, 400, 700), kRedPx);  // the quad's centre
    EXPECT_EQ(AtCanvas(back, 900, 1700), kBlackPx);
    EXPECT_THROW(SavePng(list, 0, 10, file), ImageError);
    EXPECT_THROW(SavePng(list, 10, 10, "/no/such/folder/shot.png"), ImageError);
}

// The canvas keeps its shape in any window: bars on the sides that are too long.
TEST(Viewport, LetterboxesTheCanvas) {
    // The scale is the smaller of w / 1080 and h / 1920, and the space left over is split evenly.
    // For 1080 x 960 that is min(1, 0.5) = 0.5, so the canvas is 540 pixels wide and each bar is
    // (1080 - 540) / 2 = 270.
    struct Case {
        int w, h;
        float scale, offX, offY;
    } cases[] = {
        {540, 960, 0.5f, 0, 0},     // exact portrait
        {1080, 960, 0.5f, 270, 0},  // too wide: bars left and right
        {540, 1200, 0.5f, 0, 120},  // too tall: bars above and below
        {2160, 3840, 2.f, 0, 0},    // larger than the canvas
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Viewport vp = Viewport::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(vp.scale, c.scale);
        EXPECT_FLOAT_EQ(vp.offsetX, c.offX);
        EXPECT_FLOAT_EQ(vp.offsetY, c.offY);
        // Canvas corners: top-left of the canvas is the canvas area's top-left pixel (y flips).
        Vector2 tl = vp.ToPixel({0, kCanvasHeight});
        EXPECT_FLOAT_EQ(tl.x, c.offX);
        EXPECT_FLOAT_EQ(tl.y, c.offY);
        Vector2 back = vp.ToCanvas(vp.ToPixel({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, 456, 1e-3);
        EXPECT_FALSE(vp.Contains({c.offX - 1, c.offY + 5}));
        EXPECT_TRUE(vp.Contains({c.offX + 1, c.offY + 1}));
    }
}

TEST_F(RenderFixture, BarsAndCanvasAreTheirOwnColours) {
    renderer.barColor = {0, 1, 0, 1};
    renderer.canvasColor = {0, 0, 1, 1};
    Image img = Draw({}, 216, 192);  // twice as wide as the canvas: 54-pixel bars each side
    EXPECT_EQ(At(img, 10, 100), (Px{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 205, 100), (Px{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 108, 100), kBluePx);
    // Nothing drawn spills into a bar.
    DrawList list;
    // At scale 0.1 with a 54-pixel offset this quad would reach from pixel 4 to 212, well into
    // both bars, so pixel 10 stays green only if drawing is cut at the canvas edge.
    list.Add(Quad::Rect(-500, 0, 2080, 1920, kRed));
    img = Draw(list, 216, 192);
    EXPECT_EQ(At(img, 10, 100), (Px{0, 255, 0, 255}));
    EXPECT_EQ(At(img, 60, 100), kRedPx);
}

TEST_F(RenderFixture, LaterCommandsCoverEarlierOnesAndAlphaBlends) {
    DrawList list;
    list.Add(Quad::Rect(0, 0, 1080, 1920, kBlue));
    list.Add(Quad::Rect(0, 0, 540, 1920, kRed));
    // Half-transparent white over the lower half only. Over red it leaves red at 255 and lifts
    // green and blue to 0.5 * 255 = 127.5, which may round either way, hence Near.
    list.Add(Quad::Rect(0, 0, 1080, 960, Color{1, 1, 1, 0.5f}));
    Image img = Draw(list);
    EXPECT_EQ(AtCanvas(img, 300, 1500), kRedPx);
    EXPECT_EQ(AtCanvas(img, 800, 1500), kBluePx);
    EXPECT_TRUE(Near(AtCanvas(img, 300, 500), Px{255, 128, 128, 255}));
    EXPECT_TRUE(Near(AtCanvas(img, 800, 500), Px{128, 128, 255, 255}));
}

TEST_F(RenderFixture, EdgesAreSmoothedNotJagged) {
    // A quad edge through the middle of a pixel column half covers it.
    DrawList list;
    list.Add(Quad::Rect(0, 0, 505, 1920, Color::white()));  // edge at pixel x = 50.5
    Image img = Draw(list);
    Px edge = At(img, 50, 100);
    // Half coverage of white over black is about 128; the range leaves room for how the coverage
    // is computed. The neighbouring columns are wholly inside or outside, so they must be exact.
    EXPECT_GT(edge[0], 100);
    EXPECT_LT(edge[0], 160);
    EXPECT_EQ(At(img, 49, 100)[0], 255);
    EXPECT_EQ(At(img, 51, 100)[0], 0);
}

TEST_F(RenderFixture, RotatedQuadCoversItsDiamondOnly) {
    // A square turned 45 degrees about (540, 960): its box's corners stay empty.
    DrawList list;
    Quad q;
    q.color = kRed;
    float r = 300;
    // Corners go bottom-left, top-left, top-right, bottom-right as the quad would lie unturned. A
    // point is inside when |dx| + |dy| from the centre is at most 300: (240, 0) is, but (240, 240)
    // adds up to 480 and is not, though it lies within the bounding box.
    q.corners = {Vector2{540, 960 - r}, Vector2{540 - r, 960}, Vector2{540, 960 + r}, Vector2{540 + r, 960}};
    list.Add(q);
    Image img = Draw(list);
    EXPECT_EQ(AtCanvas(img, 540, 960), kRedPx);
    EXPECT_EQ(AtCanvas(img, 540 + r * 0.8f, 960), kRedPx);
    EXPECT_EQ(AtCanvas(img, 540 + r * 0.8f, 960 + r * 0.8f), kBlackPx);
    EXPECT_EQ(AtCanvas(img, 540 - r * 0.8f, 960 - r * 0.8f), kBlackPx);
}

// A full-canvas quad filled by each method: which canvas points are drawn.
TEST_F(RenderFixture, FillAmountsShowTheRightPart) {
    struct Probe {
        float x, y;
        bool drawn;
    };
    // Horizontal fills from the left and vertical from the bottom: a quarter of 1920 ends at y =
    // 480, between the probes at 400 and 600. A radial 0.55 ends at 198 degrees, just past six
    // o'clock, so (500, 300) is drawn while (200, 700), much further round, is not. This case
    // catches a sweep that is wrong once it passes half a turn.
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
        std::vector<Probe> probes;
    } cases[] = {
        {"horizontal half",
         FillMethod::Horizontal,
         0.5f,
         {{200, 960, true}, {480, 300, true}, {600, 960, false}, {1000, 960, false}}},
        {"vertical quarter",
         FillMethod::Vertical,
         0.25f,
         {{540, 100, true}, {540, 400, true}, {540, 600, false}, {540, 1800, false}}},
        // Radial: clockwise from twelve o'clock about the centre (540, 960).
        {"radial quarter",
         FillMethod::Radial360,
         0.25f,
         {{800, 1300, true}, {600, 1700, true}, {300, 1300, false}, {800, 600, false}, {300, 600, false}}},
        {"radial three quarters",
         FillMethod::Radial360,
         0.75f,
         {{800, 1300, true}, {800, 600, true}, {300, 600, true}, {300, 1300, false}}},
        {"radial just over half",
         FillMethod::Radial360,
         0.55f,
         {{800, 1300, true}, {800, 600, true}, {500, 300, true}, {200, 700, false}, {300, 1300, false}}},
        {"nothing", FillMethod::Horizontal, 0.f, {{100, 100, false}, {1000, 1800, false}}},
        {"full radial", FillMethod::Radial360, 1.f, {{300, 1300, true}, {800, 600, true}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        Quad q = Quad::Rect(0, 0, 1080, 1920, kRed);
        q.fillMethod = c.method;
        q.fillAmount = c.amount;
        list.Add(q);
        Image img = Draw(list);
        for (auto& p : c.probes)
            EXPECT_EQ(AtCanvas(img, p.x, p.y), p.drawn ? kRedPx : kBlackPx) << "at " << p.x << ", " << p.y;
    }
}

TEST_F(RenderFixture, RadialFillTurnsWithTheQuad) {
    // Upside down (rotated 180 degrees), "twelve o'clock" of the picture points down the canvas.
    DrawList list;
    Quad q;
    q.color = kRed;
    // The same corner order as an upright quad, each point turned about the centre. The first
    // quarter, upper right when upright, therefore lands at the lower left: (300, 600) is drawn
    // and its mirror point (800, 1300) is not.
    q.corners = {Vector2{1080, 1920}, Vector2{1080, 0}, Vector2{0, 0}, Vector2{0, 1920}};
    q.fillMethod = FillMethod::Radial360;
    q.fillAmount = 0.25f;
    list.Add(q);
    Image img = Draw(list);
    EXPECT_EQ(AtCanvas(img, 300, 600), kRedPx);
    EXPECT_EQ(AtCanvas(img, 800, 1300), kBlackPx);
}

TEST_F(RenderFixture, GreyDesaturatesAndTintMultiplies) {
    DrawList list;
    Quad q = Quad::Rect(0, 0, 540, 1920, Color{1, 0.5f, 0, 1});
    q.grey = true;
    list.Add(q);
    list.Add(Quad::Rect(540, 0, 540, 1920, Color{1, 0.5f, 0, 1}));
    Image img = Draw(list);
    Px grey = AtCanvas(img, 200, 900);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    // Grey is the weighted brightness of the tint: 0.299 * 1 + 0.587 * 0.5 = 0.5925, or 151 of
    // 255. Blue is 0 here and adds nothing.
    EXPECT_NEAR(grey[0], int(255 * (0.299 + 0.587 * 0.5)), 4);
    EXPECT_TRUE(Near(AtCanvas(img, 800, 900), Px{255, 128, 0, 255}));
}

TEST_F(RenderFixture, ClipsNestAndCutEverything) {
    DrawList list;
    list.PushClipRect({0, 0, 540, 1920});
    list.PushClipRect({270, 0, 540, 960});  // intersected: x 270..540, y 0..960
    list.Add(Quad::Rect(0, 0, 1080, 1920, kRed));
    Text t;
    t.text = "WWWWWWWWWW";
    t.rect = {0, 0, 1080, 1920};
    t.fontSize = 200;
    t.color = kBlue;
    list.Add(t);
    list.PopClipRect();
    list.Add(Quad::Rect(0, 1500, 1080, 100, kBlue));  // under the outer clip only
    list.PopClipRect();
    list.PopClipRect();  // one too many: harmless
    list.Add(Quad::Rect(900, 1800, 100, 100, kRed));
    Image img = Draw(list);
    // A letter may or may not cover this point, so it can be red or blue; only black would mean
    // that the clip cut too much.
    EXPECT_NE(AtCanvas(img, 400, 500), kBlackPx);
    EXPECT_EQ(AtCanvas(img, 100, 500), kBlackPx);
    // Inside the second rectangle, which alone reaches x = 810, but outside the first: black here
    // shows that a nested clip can't widen its parent.
    EXPECT_EQ(AtCanvas(img, 700, 500), kBlackPx);
    EXPECT_EQ(AtCanvas(img, 400, 1200), kBlackPx);
    EXPECT_EQ(AtCanvas(img, 300, 1550), kBluePx);
    EXPECT_EQ(AtCanvas(img, 800, 1550), kBlackPx);
    EXPECT_EQ(AtCanvas(img, 950, 1850), kRedPx);
}

TEST_F(RenderFixture, DegenerateQuadsDrawNothing) {
    DrawList list;
    Quad q = Quad::Rect(100, 100, 0, 500, kRed);
    list.Add(q);
    Quad nan = Quad::Rect(100, 100, 500, 500, kRed);
    nan.corners[1] = {std::nanf(""), 0};
    list.Add(nan);
    list.Add(Quad::Rect(100, 100, 500, 500, Color{1, 0, 0, 0}));
    Image img = Draw(list);
    // All three quads are red, so the red channel alone shows whether one left a mark.
    for (size_t i = 0; i < img.pixels.size(); i += 4) ASSERT_EQ(img.pixels[i], 0) << "pixel " << i / 4;
}

// A sweep of at most half a turn is painted only along the columns its two rays leave open: every
// pixel well inside the sweep is painted whole and every one well outside is left, upright or turned.
TEST_F(RenderFixture, NarrowRadialFillsPaintAllOfTheirSweep) {
    const float kTwoPi = 6.2831853f;
    for (float turn : {0.f, 0.3f, 2.f})
        for (float fill : {0.04f, 0.2f, 0.37f, 0.5f}) {
            SCOPED_TRACE("turned " + std::to_string(turn) + ", fill " + std::to_string(fill));
            // A square about (540, 960) of the canvas, 2 canvas units a pixel at 540 x 960.
            const Vector2 m{540, 960};
            const float h = 400, co = std::cos(turn) * h, si = std::sin(turn) * h;
            Quad q;
            q.color = kRed;
            q.corners = {m + Vector2{-co + si, -si - co}, m + Vector2{-co - si, -si + co},
                         m + Vector2{co - si, si + co}, m + Vector2{co + si, si - co}};
            q.fillMethod = FillMethod::Radial360;
            q.fillAmount = fill;
            DrawList list;
            list.Add(q);
            Image img = Draw(list, 540, 960);
            long long wrong = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    // The pixel centre in the square's own frame, in pixels, y up the picture.
                    const float dx = float(x) + 0.5f - 270, dy = 480 - (float(y) + 0.5f);
                    const float u = dx * std::cos(turn) + dy * std::sin(turn);
                    const float v = -dx * std::sin(turn) + dy * std::cos(turn);
                    const float r = std::hypot(u, v), side = h / 2;
                    if (r < 3 || std::max(std::fabs(u), std::fabs(v)) > side - 2) continue;
                    // Clockwise from twelve o'clock, and how far the pixel lies from the nearer ray.
                    const float angle = std::fmod(std::atan2(u, v) + kTwoPi, kTwoPi), end = fill * kTwoPi;
                    const bool inside = angle > 0 && angle < end;
                    const float fromStart = angle < kTwoPi / 2 ? angle : kTwoPi - angle;
                    const float fromEnd = std::fabs(angle - end);
                    const float gap = r * std::sin(std::min({fromStart, fromEnd, kTwoPi / 4}));
                    if (gap < 1.5f) continue;
                    wrong += At(img, x, y) != (inside ? kRedPx : kBlackPx);
                }
            EXPECT_EQ(wrong, 0);
        }
}
