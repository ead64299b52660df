#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "engine/draw/SceneDraw.h"
#include "engine/render/Frame.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Viewport.h"
#include "support/UiFixture.h"

using namespace engine;
using Px = std::array<int, 4>;

namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
const Px kRedPx{255, 0, 0, 255}, kBluePx{0, 0, 255, 255}, kBlackPx{0, 0, 0, 255};

class SceneDrawTest : public UiFixture {
protected:
    // The scene as the window shows it, in a picture of a tenth of the canvas.
    render::Image Frame() {
        render::DrawList list;
        BuildDrawList(list);
        render::Image img(108, 192);
        renderer.Render(list, img);
        return img;
    }
    static Px At(const render::Image& img, Vector2 canvas) {
        auto p = render::Viewport::Fit(img.width, img.height).ToPixel(canvas);
        // The canvas's far edges land one past the last pixel.
        const uint8_t* px = img.at(std::min(int(p.x), img.width - 1), std::min(int(p.y), img.height - 1));
        return {px[0], px[1], px[2], px[3]};
    }
    static Image* Box(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color c) {
        auto* img = MakeBox(name, parent, pos, size)->GetComponent<Image>();
        img->color(c);
        return img;
    }

    render::SoftwareRenderer renderer;
};

}  // namespace

// A canvas, an image and a text become a PNG: the image's colour at its centre, the text's letters
// inside its box and nowhere else.
TEST_F(SceneDrawTest, ScreenshotShowsTheSceneGraphics) {
    auto* canvas = MakeCanvas();
    Box("Red", canvas, {-200, 300}, {300, 300}, kRed);
    auto* label = GameObject::Create("Label", canvas);
    label->transform().anchoredPosition({0, -400});
    label->transform().sizeDelta({800, 200});
    auto* text = label->AddComponent<Text>();
    text->text("BINGO");
    text->fontSize(120);
    text->color(Color::white());

    auto file = (std::filesystem::temp_directory_path() /
                 ("bingo_scene_shot-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                    .string();
    render::SaveScreenshot(file, 108, 192);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(file);
    render::Image shot = render::DecodePng(bytes);

    EXPECT_EQ(At(shot, Screen({-200, 300})), kRedPx);
    EXPECT_EQ(At(shot, Screen({300, 300})), kBlackPx);
    auto bright = [&](float x0, float y0, float x1, float y1) {
        int n = 0;
        for (float y = y0; y < y1; y += 10)
            for (float x = x0; x < x1; x += 10) n += At(shot, {x, y})[0] > 128;
        return n;
    };
    EXPECT_GT(bright(140, 460, 940, 660), 10);  // the label's box
    EXPECT_EQ(bright(0, 0, 1080, 400), 0);      // below it
}

// What is drawn later covers what is drawn earlier: later siblings, children over parents, higher
// canvases over lower ones whatever their place in the hierarchy.
TEST_F(SceneDrawTest, CoveredGraphicsAreDrawnBelow) {
    struct Case {
        const char* name;
        bool blueFirst;      // blue is the earlier sibling
        int redCanvasOrder;  // red in a canvas of its own at this order (< 0: same canvas as blue)
        Px centre;
    } cases[] = {
        {"later sibling on top", false, -1, kBluePx},
        {"earlier sibling below", true, -1, kRedPx},
        {"higher canvas on top", false, 5, kRedPx},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene::Active().Clear();
        auto* canvas = MakeCanvas("Canvas", 1);
        GameObject* redParent = canvas;
        if (c.redCanvasOrder >= 0) {
            redParent = GameObject::Create("Top", canvas);
            Stretch(*redParent);
            auto* own = redParent->AddComponent<Canvas>();
            own->overrideSorting(true);
            own->sortingOrder(c.redCanvasOrder);
        }
        if (c.blueFirst) Box("Blue", canvas, {0, 0}, {400, 400}, kBlue);
        Box("Red", redParent, {0, 0}, {400, 400}, kRed);
        if (!c.blueFirst) Box("Blue", canvas, {0, 0}, {400, 400}, kBlue);
        EXPECT_EQ(At(Frame(), Screen({0, 0})), c.centre);
    }
    // A child is drawn over its parent.
    Scene::Active().Clear();
    auto* parent = Box("Parent", MakeCanvas(), {0, 0}, {600, 600}, kRed);
    Box("Child", parent->gameObject(), {0, 0}, {200, 200}, kBlue);
    auto img = Frame();
    EXPECT_EQ(At(img, Screen({0, 0})), kBluePx);
    EXPECT_EQ(At(img, Screen({200, 200})), kRedPx);
}

// A mask cuts what its subtree draws, with one balanced clip around the run of masked items; hidden,
// disabled and faded-out graphics draw nothing.
TEST_F(SceneDrawTest, MasksClipAndHiddenGraphicsDrawNothing) {
    auto* canvas = MakeCanvas();
    auto* view = Box("View", canvas, {0, 0}, {400, 400}, Color{0, 0, 0, 0})->gameObject();
    view->AddComponent<RectMask2D>();
    Box("Wide", view, {0, 0}, {1000, 200}, kRed);
    Box("Inner", view, {0, 100}, {100, 100}, kBlue);
    Box("Outside", canvas, {0, -700}, {200, 200}, kBlue);

    render::DrawList list;
    BuildDrawList(list);
    int depth = 0, pushes = 0;
    for (auto& cmd : list.commands()) {
        if (std::holds_alternative<render::PushClip>(cmd)) ++depth, ++pushes;
        if (std::holds_alternative<render::PopClip>(cmd)) --depth;
        EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(pushes, 1);  // Wide and Inner share one clip; the see-through view draws nothing
    auto img = Frame();
    EXPECT_EQ(At(img, Screen({0, 0})), kRedPx);
    EXPECT_EQ(At(img, Screen({350, 0})), kBlackPx);  // Wide, outside the mask
    EXPECT_EQ(At(img, Screen({0, -700})), kBluePx);  // after the masked run, unclipped again

    auto* hidden = Box("Hidden", canvas, {300, 600}, {200, 200}, kRed);
    hidden->gameObject()->SetActive(false);
    auto* disabled = Box("Disabled", canvas, {-300, 600}, {200, 200}, kRed);
    disabled->enabled(false);
    auto* faded = Box("Faded", canvas, {0, 600}, {200, 200}, kRed);
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha(0);
    img = Frame();
    for (Vector2 p : {Vector2{300, 600}, Vector2{-300, 600}, Vector2{0, 600}})
        EXPECT_EQ(At(img, Screen(p)), kBlackPx);
}

// The walk reads each component's kind from the object's own list, which follows components
// coming and going: a fading group removed from before the picture lets it show, and one added
// after it hides it again.
TEST_F(SceneDrawTest, ComponentsAddedAndRemovedChangeWhatIsDrawn) {
    auto* canvas = MakeCanvas();
    auto* obj = GameObject::Create("Box", canvas);
    obj->transform().sizeDelta({400, 400});
    auto* group = obj->AddComponent<CanvasGroup>();
    group->alpha(0);
    obj->AddComponent<Image>()->color(kRed);
    EXPECT_EQ(At(Frame(), Screen({0, 0})), kBlackPx);
    DestroyImmediate(group);
    EXPECT_EQ(At(Frame(), Screen({0, 0})), kRedPx);
    obj->AddComponent<CanvasGroup>()->alpha(0);
    EXPECT_EQ(At(Frame(), Screen({0, 0})), kBlackPx);
}

// Filled images show their share from the side the fill starts at; greyed ones lose their colour.
TEST_F(SceneDrawTest, FillsStartAtTheirOriginAndGreyDesaturates) {
    struct Case {
        const char* name;
        Image::FillMethod method;
        int origin;
        bool clockwise;
        Vector2 shown, cut;  // from the image's centre
    } cases[] = {
        {"from the left", Image::FillMethod::Horizontal, 0, true, {-100, 0}, {100, 0}},
        {"from the right", Image::FillMethod::Horizontal, 1, true, {100, 0}, {-100, 0}},
        {"from the bottom", Image::FillMethod::Vertical, 0, true, {0, -100}, {0, 100}},
        {"from the top", Image::FillMethod::Vertical, 1, true, {0, 100}, {0, -100}},
        {"clockwise from the top", Image::FillMethod::Radial360, 0, true, {100, 100}, {-100, 100}},
        {"anticlockwise from the top", Image::FillMethod::Radial360, 0, false, {-100, 100}, {100, 100}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene::Active().Clear();
        auto* img = Box("Bar", MakeCanvas(), {0, 0}, {400, 400}, kRed);
        img->type(Image::Type::Filled);
        img->fillMethod(c.method);
        img->fillOrigin(c.origin);
        img->fillClockwise(c.clockwise);
        img->fillAmount(0.25f);
        auto shot = Frame();
        EXPECT_EQ(At(shot, Screen(c.shown * 1.5f)), kRedPx);
        EXPECT_EQ(At(shot, Screen(c.cut)), kBlackPx);
    }
    Scene::Active().Clear();
    auto* grey = Box("Grey", MakeCanvas(), {0, 0}, {400, 400}, kRed);
    grey->material(std::make_shared<Material>(Material{"Material/Gray", true}));
    Px p = At(Frame(), Screen({0, 0}));
    EXPECT_GT(p[0], 0);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
}

// What the window puts on the input queue reaches the interface in the next frame's input phase.
TEST_F(SceneDrawTest, WindowInputReachesTheInterfaceOnTheNextFrame) {
    int clicks = 0;
    MakeButton("Play", MakeCanvas(), {0, 0}, {300, 150}, &clicks);
    InputEvent down, up;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = up.position = Screen({0, 0});
    down.fingers = 1;
    up.kind = InputEvent::Kind::PointerUp;
    InputQueue::Main().Push(down);
    InputQueue::Main().Push(up);
    EXPECT_EQ(clicks, 0);
    driver.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(InputQueue::Main().empty());
    // A reset forgets what the window had queued.
    InputQueue::Main().Push(down);
    InputQueue::Main().Push(up);
    EventSystem::Reset();
    driver.Step();
    EXPECT_EQ(clicks, 1);
}

// A label under a turned parent (a wheel's cell) turns with it: its letters stand where the turn puts
// the label and run along the turned box; one under an upright parent stays exactly as it was.
TEST_F(SceneDrawTest, ALabelTurnsWithItsParent) {
    auto* canvas = MakeCanvas();
    auto* wheel = GameObject::Create("Wheel", canvas);
    wheel->transform().sizeDelta({800, 800});
    auto* cell = GameObject::Create("Cell", wheel);
    cell->transform().anchoredPosition({0, 300});
    cell->transform().sizeDelta({500, 120});
    auto* text = cell->AddComponent<Text>();
    text->text("WWWW");
    text->fontSize(100);
    text->color(Color::white());
    auto ink = [&](float x0, float y0, float x1, float y1) {
        render::Image img = Frame();
        int n = 0;
        for (float y = y0; y < y1; y += 10)
            for (float x = x0; x < x1; x += 10) n += At(img, Screen({x, y}))[0] > 128;
        return n;
    };
    auto textCommand = [&] {
        render::DrawList list;
        BuildDrawList(list);
        for (auto& c : list.commands())
            if (auto* t = std::get_if<render::Text>(&c)) return *t;
        return render::Text{};
    };
    EXPECT_EQ(textCommand().rotation, 0);
    EXPECT_GT(ink(-250, 240, 250, 360), 10);  // upright, above the centre

    wheel->transform().localRotationZ(90);  // the cell goes to the left, standing on end
    render::Text turned = textCommand();
    EXPECT_NEAR(turned.rotation, 90, 1e-3);
    EXPECT_NEAR(turned.rect.x + turned.rect.w / 2, Screen({-300, 0}).x, 1e-2);
    EXPECT_NEAR(turned.rect.w, 500, 1e-2);
    EXPECT_EQ(ink(-250, 240, 250, 360), 0);
    EXPECT_GT(ink(-360, -250, -240, 250), 10);
    EXPECT_EQ(ink(-400, -250, -360, 250) + ink(-240, -250, -200, 250), 0);  // narrow, not wide
}

// A best-fit label too long for its box is drawn smaller to fit it, never below its least size; one
// that fits, and a label without best fit, keep their size.
TEST_F(SceneDrawTest, ABestFitLabelShrinksToItsBox) {
    auto* canvas = MakeCanvas();
    auto* go = GameObject::Create("Counter", canvas);
    go->transform().sizeDelta({136, 70});
    auto* text = go->AddComponent<Text>();
    text->fontSize(38);
    text->wrap(false);
    auto drawnSize = [&] {
        render::DrawList list;
        BuildDrawList(list);
        for (auto& c : list.commands())
            if (auto* t = std::get_if<render::Text>(&c)) return t->fontSize;
        return 0.0f;
    };
    struct Case {
        const char* text;
        bool bestFit;
        int minSize;
        bool shrinks;
    };
    for (const Case& c : {Case{"12,500", true, 16, false}, Case{"2,147,483,647", true, 16, true},
                          Case{"2,147,483,647", false, 16, false}, Case{"2,147,483,647", true, 30, true}}) {
        text->text(c.text);
        text->bestFit(c.bestFit);
        text->minFontSize(c.minSize);
        float drawn = drawnSize();  // canvas units
        if (!c.shrinks) {
            EXPECT_FLOAT_EQ(drawn, 38.0f) << c.text;
            continue;
        }
        EXPECT_LT(drawn, 38.0f) << c.text;
        EXPECT_GE(drawn, float(c.minSize)) << c.text;
        if (c.minSize == 16) {
            EXPECT_LE(render::MeasureText(c.text, drawn, false).x, 136.0f) << c.text;
        }
    }
}
