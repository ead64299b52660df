#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/draw/SceneDraw.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/ScratchMask.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// An 800 x 600 cover in the middle of the canvas (x 140 ... 940, y 660 ... 1260), a brush of 40, and
// every progress report it makes.
class ScratchMaskTest : public UiFixture {
protected:
    static constexpr float kLeft = 140, kBottom = 660, kWidth = 800, kHeight = 600, kRadius = 40;

    void SetUp() override {
        UiFixture::SetUp();
        canvas = MakeCanvas();
        back = MakeBox("Back", canvas, {0, 0}, {kWidth, kHeight})->GetComponent<Image>();
        back->color({0, 0, 1, 1});
        auto* go = GameObject::Create("Cover", canvas);
        go->transform().sizeDelta({kWidth, kHeight});
        mask = go->AddComponent<ScratchMask>();
        mask->brushRadius(kRadius);
        mask->color({1, 0, 0, 1});  // no cover picture: plain white, tinted red
        mask->onProgress += [this](float f) { reports.push_back(f); };
        driver.Step();
    }

    // A canvas point from a fraction of the cover (0 0 lower left).
    static Vector2 At(float fx, float fy) { return {kLeft + fx * kWidth, kBottom + fy * kHeight}; }

    // A finger pressed at the first point, moved through the others one frame each, lifted at the last.
    void Drag(const std::vector<Vector2>& points, int finger = 0) {
        EventSystem::PointerDown(points.front(), finger);
        driver.Step();
        for (size_t i = 1; i < points.size(); ++i) {
            EventSystem::PointerMove(points[i], finger);
            driver.Step();
        }
        EventSystem::PointerUp(points.back(), finger);
        driver.Step();
    }
    // The alpha texel under a canvas point (255 covered, 0 erased).
    int AlphaAt(Vector2 p) const {
        float fx = (p.x - kLeft) / kWidth, fy = (p.y - kBottom) / kHeight;
        int x = std::clamp(int(fx * float(mask->maskWidth())), 0, mask->maskWidth() - 1);
        int y = std::clamp(int((1 - fy) * float(mask->maskHeight())), 0, mask->maskHeight() - 1);
        return mask->alpha()[size_t(y) * size_t(mask->maskWidth()) + size_t(x)];
    }
    render::Image Frame() {
        render::DrawList list;
        BuildDrawList(list);
        render::Image img(540, 960);
        render::SoftwareRenderer().Render(list, img);
        return img;
    }
    static const uint8_t* Pixel(const render::Image& img, Vector2 canvasPoint) {
        return img.at(int(canvasPoint.x / 2), int((1920 - canvasPoint.y) / 2));
    }

    GameObject* canvas = nullptr;
    Image* back = nullptr;
    ScratchMask* mask = nullptr;
    std::vector<float> reports;
};

TEST_F(ScratchMaskTest, AFullSweepErasesAllOfItAndClearMakesItWholeAgain) {
    EXPECT_EQ(mask->progress(), 0);
    // Rows closer than a brush's width, each pressed on the left edge and ending past the right one.
    for (int i = 0; i <= 10; ++i) {
        float y = std::min(0.999f, 0.1f * float(i));
        Drag({At(0.001f, y), At(0.5f, y), At(1.05f, y)});
    }
    EXPECT_FLOAT_EQ(mask->progress(), 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back(), 1);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << "erasing only ever adds";
    EXPECT_TRUE(std::all_of(mask->alpha().begin(), mask->alpha().end(), [](uint8_t a) { return a == 0; }));

    mask->Clear();
    EXPECT_EQ(mask->progress(), 0);
    EXPECT_EQ(reports.back(), 0);
    EXPECT_TRUE(std::all_of(mask->alpha().begin(), mask->alpha().end(), [](uint8_t a) { return a == 255; }));
    size_t count = reports.size();
    mask->Clear();  // nothing changed, nothing to report
    EXPECT_EQ(reports.size(), count);
}

TEST_F(ScratchMaskTest, AStrokeAcrossTheMiddleErasesItsShare) {
    struct Case {
        const char* what;
        Vector2 from, to;
        float share;  // the band the brush covers: its width over the cover's side
    };
    const Case cases[] = {
        {"across", At(0.001f, 0.5f), At(1.1f, 0.5f), 2 * kRadius / kHeight},
        {"down", At(0.5f, 0.999f), At(0.5f, -0.1f), 2 * kRadius / kWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mask->Clear();
        Drag({c.from, c.to});
        // Within one row (or column) of grid cells either way.
        EXPECT_NEAR(mask->progress(), c.share, ScratchMask::kGridCell / kHeight + 1e-3f);
        EXPECT_EQ(AlphaAt(At(0.5f, 0.5f)), 0);
        EXPECT_EQ(AlphaAt(At(0.2f, 0.2f)), 255);
    }
}

// A fast finger moves far between two frames: the cover goes along the whole path, not in dots at
// the positions the frames saw.
TEST_F(ScratchMaskTest, DragsBetweenFramesLeaveNoGaps) {
    Drag({At(0.05f, 0.5f), At(0.35f, 0.5f), At(0.65f, 0.5f), At(0.95f, 0.5f)});
    for (float fx = 0.05f; fx <= 0.95f; fx += 0.01f) {
        EXPECT_EQ(AlphaAt(At(fx, 0.5f)), 0) << fx;
        EXPECT_EQ(AlphaAt(At(fx, 0.5f + 0.8f * kRadius / kHeight)), 0) << fx;
    }
    int row = mask->gridRows() / 2;
    int c0 = int(0.1f * float(mask->gridColumns())), c1 = int(0.9f * float(mask->gridColumns()));
    for (int c = c0; c <= c1; ++c) EXPECT_TRUE(mask->CellErased(c, row)) << c;
    // Two fingers at once each draw their own line.
    mask->Clear();
    EventSystem::PointerDown(At(0.1f, 0.2f), 1);
    EventSystem::PointerDown(At(0.1f, 0.8f), 2);
    driver.Step();
    EventSystem::PointerMove(At(0.9f, 0.2f), 1);
    EventSystem::PointerMove(At(0.9f, 0.8f), 2);
    driver.Step();
    EXPECT_EQ(AlphaAt(At(0.5f, 0.2f)), 0);
    EXPECT_EQ(AlphaAt(At(0.5f, 0.8f)), 0);
    EXPECT_EQ(AlphaAt(At(0.5f, 0.5f)), 255) << "no line between the two fingers";
}

TEST_F(ScratchMaskTest, InputOffErasesNothingButStillCoversAndRevealAllReportsOnce) {
    mask->inputEnabled(false);
    Drag({At(0.1f, 0.5f), At(0.9f, 0.5f)});
    EXPECT_EQ(mask->progress(), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(UiScene::Raycast(At(0.5f, 0.5f)), mask->gameObject()) << "the card under it stays out of reach";

    // Switched on in the middle of a drag: erasing starts where the finger is then.
    EventSystem::PointerDown(At(0.1f, 0.5f));
    driver.Step();
    mask->inputEnabled(true);
    EventSystem::PointerMove(At(0.5f, 0.5f));
    driver.Step();
    EventSystem::PointerMove(At(0.9f, 0.5f));
    EventSystem::PointerUp(At(0.9f, 0.5f));
    driver.Step();
    EXPECT_EQ(AlphaAt(At(0.1f, 0.5f)), 255);
    EXPECT_EQ(AlphaAt(At(0.7f, 0.5f)), 0);

    reports.clear();
    mask->RevealAll();
    mask->RevealAll();
    EXPECT_EQ(mask->progress(), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 1);
    Drag({At(0.1f, 0.1f), At(0.9f, 0.1f)});  // nothing left to erase
    EXPECT_EQ(reports.size(), 1u);
}

// The frame shows the cover through the mask: what is erased shows the card behind, the rest the
// cover, and a Clear after drawing brings the cover back on the next frame.
TEST_F(ScratchMaskTest, TheFrameShowsWhatIsLeftOfTheCover) {
    Vector2 erased = At(0.5f, 0.5f), kept = At(0.5f, 0.15f);
    render::Image before = Frame();
    EXPECT_GT(Pixel(before, erased)[0], 200);
    EXPECT_LT(Pixel(before, erased)[2], 40);
    Drag({At(0.1f, 0.5f), At(0.9f, 0.5f)});
    render::Image after = Frame();
    EXPECT_LT(Pixel(after, erased)[0], 40);
    EXPECT_GT(Pixel(after, erased)[2], 200);
    EXPECT_GT(Pixel(after, kept)[0], 200);
    mask->Clear();
    render::Image cleared = Frame();
    EXPECT_GT(Pixel(cleared, erased)[0], 200);
    mask->RevealAll();
    render::Image revealed = Frame();
    EXPECT_GT(Pixel(revealed, kept)[2], 200);
}

// A stroke may run far off the cover (a finger leaving the window): the part on the cover is erased.
TEST_F(ScratchMaskTest, AStrokeFarOffTheCoverErasesItsPartOnIt) {
    mask->Erase({0, 0}, {1e20f, 0});
    EXPECT_EQ(AlphaAt(At(0.9f, 0.5f)), 0);
    EXPECT_EQ(AlphaAt(At(0.1f, 0.5f)), 255);
    EXPECT_NEAR(mask->progress(), kRadius / kHeight, ScratchMask::kGridCell / kHeight);
    mask->Erase({-1e30f, 1e30f}, {-1e30f, -1e30f});  // wholly off it: nothing
    EXPECT_EQ(AlphaAt(At(0.01f, 0.5f)), 255);
}

// A rectangle that changes size keeps what was erased, at the new size.
TEST_F(ScratchMaskTest, ANewSizeKeepsTheStrokes) {
    Drag({At(0.001f, 0.5f), At(1.1f, 0.5f)});
    float was = mask->progress();
    mask->gameObject()->transform().sizeDelta({kWidth, kHeight * 2});
    mask->Sync();
    EXPECT_NEAR(mask->progress(), was / 2, ScratchMask::kGridCell / kHeight);
    EXPECT_GT(mask->progress(), 0);
}

}  // namespace
