#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class TemplateTest : public UiFixture {
protected:
    // Stores the text under a path without extension, the form Load is asked for; the extension is
    // passed apart. Putting a new text under a path whose load failed takes effect at the next
    // Load, which the loops over bad inputs rely on.
    static void Put(const std::string& path, const std::string& text) {
        Resources::AddMemoryAsset(path, std::vector<uint8_t>(text.begin(), text.end()), ".json");
    }
    // The one console error of a failed load.
    std::string Error() const {
        // Joins the error lines logged since the console was last cleared and leaves other log
        // types out. An empty result therefore means that no error was logged.
        std::string all;
        for (auto& l : console)
            if (l.type == LogType::Error) all += l.text + "\n";
        return all;
    }
};

// A panel that uses many field forms at once: a color as hex with alpha and as three numbers, a
// component type with and without its namespace, references to the own object (".") and to a child
// by path, an inactive object and a disabled component. The values differ from one another so that
// a mixed-up field shows in the test below.
const char* kPanel = R"({
  "name": "TestPanel",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
  "components": [
    {"type": "Canvas", "sortingOrder": 3, "overrideSorting": true},
    {"type": "Image", "sprite": "Texture/bg", "color": "#FF000080", "material": "Material/Gray"}
  ],
  "children": [
    {"name": "Close",
     "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "pos": [-20, -20], "size": [120, 120],
              "rot": 30, "scale": [2, 2]},
     "components": [
       {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5},
       {"type": "Button", "interactable": false, "targetGraphic": "."}],
     "children": [
       {"name": "Label", "components": [
         {"type": "Text", "text": "X", "fontSize": 40, "alignment": "UpperLeft", "raycastTarget": false,
          "color": [0, 0, 1]}]}]},
    {"name": "Scroll",
     "components": [{"type": "Image"}, {"type": "RectMask2D"},
                    {"type": "engine::ScrollRect", "content": "Content", "horizontal": false}],
     "children": [
       {"name": "Content", "active": false, "components": [
         {"type": "VerticalLayoutGroup", "padding": [1, 2, 3, 4], "spacing": 6, "childAlignment": "MiddleCenter",
          "enabled": false}]}]},
    {"name": "Anim", "components": [
      {"type": "Animator", "defaultState": "Grow", "parameters": {"sp": 1},
       "states": [{"name": "Grow", "speedParameter": "sp",
                   "clip": {"length": 1, "curves": [{"property": "localScale", "keys": [[0, 0], [1, 1]]}]}}]}]}
  ]
})";

TEST_F(TemplateTest, ATemplateLoadsDetachedAndCopiesWithItsPropertiesAndInnerReferences) {
    Put("UI/TestPanel", kPanel);
    auto tpl = Resources::Load<GameObject>("UI/TestPanel");
    ASSERT_NE(tpl, nullptr) << Error();
    EXPECT_EQ(Resources::Load<GameObject>("UI/TestPanel"), tpl);  // cached
    // The template itself stays out of the scene; only copies made by Instantiate go into it.
    EXPECT_FALSE(tpl->inScene());

    auto* canvas = GameObject::Create("Layer");
    auto* panel = Instantiate(*tpl, canvas);
    EXPECT_EQ(panel->name(), "TestPanel");
    // The anchors span the whole parent and the size adds 0 to that, so the panel takes the
    // parent's 100 x 100.
    EXPECT_EQ(panel->transform().size(), Vector2(100, 100));  // stretched in a default-sized parent
    auto* cv = panel->GetComponent<Canvas>();
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->sortingOrder(), 3);
    EXPECT_TRUE(cv->overrideSorting());
    auto* bg = panel->GetComponent<Image>();
    EXPECT_EQ(bg->spritePath(), "Texture/bg");
    // The last hex pair is 80, which is 128 of 255.
    EXPECT_NEAR(bg->color().a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(bg->color().r, 1);
    // The gray material sets this flag as well, and the material name is kept without its folder.
    EXPECT_TRUE(bg->grey());
    EXPECT_EQ(bg->materialName(), "Gray");

    auto* close = panel->Find("Close");
    ASSERT_NE(close, nullptr);
    auto& rt = close->transform();
    EXPECT_EQ(rt.pivot(), Vector2(1, 1));
    EXPECT_EQ(rt.anchoredPosition(), Vector2(-20, -20));
    EXPECT_EQ(rt.sizeDelta(), Vector2(120, 120));
    // The template gives two numbers; z stays 1.
    EXPECT_EQ(rt.localScale(), Vector3(2, 2, 1));
    EXPECT_NEAR(rt.localRotationZ(), 30, 1e-5);
    auto* fill = close->GetComponent<Image>();
    EXPECT_EQ(fill->type(), Image::Type::Filled);
    EXPECT_EQ(fill->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_EQ(fill->fillAmount(), 0.5f);
    auto* button = close->GetComponent<Button>();
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(button->targetGraphic(), fill);  // the copy's own image, not the template's
    auto* label = panel->Find("Close/Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "X");
    EXPECT_EQ(label->fontSize(), 40);
    EXPECT_EQ(label->alignment(), TextAnchor::UpperLeft);
    EXPECT_FALSE(label->raycastTarget());
    // Three numbers leave alpha at 1.
    EXPECT_EQ(label->color(), (Color{0, 0, 1, 1}));

    auto* scroll = panel->Find("Scroll")->GetComponent<ScrollRect>();
    // The content path counts from the object that holds the ScrollRect. The reference must lead
    // to the copy's child; if it still led to the template's, scrolling would move an object
    // outside the scene.
    EXPECT_EQ(scroll->content(), panel->Find("Scroll/Content"));
    EXPECT_NE(scroll->content(), tpl->Find("Scroll/Content"));
    EXPECT_FALSE(scroll->horizontal());
    // Find also reaches inactive objects, and this one was switched off by the template.
    auto* content = panel->Find("Scroll/Content");
    EXPECT_FALSE(content->activeSelf());
    auto* group = content->GetComponent<VerticalLayoutGroup>();
    EXPECT_FALSE(group->enabled());
    EXPECT_EQ(group->padding(), (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(group->spacing(), 6);
    EXPECT_EQ(group->childAlignment(), TextAnchor::MiddleCenter);

    // The animator starts its default state when it wakes, and plays by its parameter's speed.
    auto* anim = panel->Find("Anim")->GetComponent<Animator>();
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Grow"));
    // A quarter of a second into a clip of length 1 at speed 1 gives a scale of 0.25 on the line
    // from 0 to 1.
    driver.frameTime(0.25);
    driver.Step();
    EXPECT_NEAR(panel->Find("Anim")->transform().localScale().x, 0.25f, 1e-5);

    // Copies are independent of each other and of the template.
    auto* second = Instantiate(*tpl, canvas);
    second->Find("Close/Label")->GetComponent<Text>()->text("changed");
    EXPECT_EQ(label->text(), "X");
    EXPECT_EQ(tpl->Find("Close/Label")->GetComponent<Text>()->text(), "X");
    // Covers the whole test: neither loading nor copying may log an error.
    EXPECT_TRUE(Error().empty()) << Error();
}

TEST_F(TemplateTest, PrefabsAndMissingResources) {
    Put("Prefab/guide",
        R"({"name": "guide", "components": [{"type": "Image", "sprite": "Texture/finger"}]})");
    auto guide = Resources::Load<GameObject>("Prefab/guide");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->GetComponent<Image>()->spritePath(), "Texture/finger");
    EXPECT_EQ(Resources::Load<GameObject>("Prefab/none"), nullptr);
    // A path that climbs out of the asset folder is answered like a missing resource: null, with
    // no error logged.
    EXPECT_EQ(Resources::Load<GameObject>("../outside"), nullptr);
    EXPECT_TRUE(Error().empty());  // a missing resource is just empty
}

TEST_F(TemplateTest, ANodeMayCopyAnotherTemplateAndOverrideItsRoot) {
    Put("UI/Part", R"({"name": "Part", "active": false, "rect": {"size": [100, 50]},
        "components": [{"type": "Button", "targetGraphic": "Face"}],
        "children": [{"name": "Face", "components": [{"type": "Image"}]}]})");
    // The first node renames its copy of the part, moves it and adds a child. The second takes the
    // part as it is, so the two copies can be told apart.
    Put("UI/Whole", R"({"name": "Whole", "children": [
        {"template": "UI/Part", "name": "Slot", "rect": {"pos": [5, 6]},
         "children": [{"name": "Extra"}]},
        {"template": "UI/Part"}]})");
    auto whole = Resources::Load<GameObject>("UI/Whole");
    ASSERT_NE(whole, nullptr) << Error();
    ASSERT_EQ(whole->childCount(), 2u);
    GameObject* slot = whole->GetChild(0);
    EXPECT_EQ(slot->name(), "Slot");
    // The node says nothing about being active, so the part's false holds.
    EXPECT_FALSE(slot->activeSelf());
    // Overriding goes field by field within the rect: the node gives a position only, and the
    // part's size of 100 x 50 survives.
    EXPECT_EQ(slot->transform().sizeDelta().x, 100);       // kept from the part
    EXPECT_EQ(slot->transform().anchoredPosition().x, 5);  // overridden
    // The part's children come first and the node's own are added after them: Face at 0, Extra at
    // 1.
    ASSERT_EQ(slot->childCount(), 2u);
    EXPECT_EQ(slot->GetChild(1)->name(), "Extra");
    // The part's own references stay inside each copy.
    EXPECT_EQ(whole->GetChild(1)->name(), "Part");
    // A copy of a copy: the button's reference has to be led on to the new Face at each stage.
    GameObject* copy = Instantiate(*whole, nullptr)->GetChild(0);
    EXPECT_EQ(copy->GetComponent<Button>()->targetGraphic(), copy->GetChild(0)->GetComponent<Image>());

    // Three ways a template reference can fail: it leads back to the template being loaded, it
    // names nothing, or it is not a string. Without the first check the loader would include the
    // template in itself without end.
    for (auto [text, expect] :
         {std::pair<const char*, const char*>{R"({"template": "UI/Loop"})", "includes itself"},
          {R"({"template": "UI/Nowhere"})", "no template \"UI/Nowhere\""},
          {R"({"template": 3})", "/template: expected a resource path"}}) {
        console.clear();
        Put("UI/Loop", text);
        EXPECT_EQ(Resources::Load<GameObject>("UI/Loop"), nullptr);
        EXPECT_NE(Error().find(expect), std::string::npos) << Error();
    }
}

TEST_F(TemplateTest, MalformedTemplatesLoadAsEmptyWithTheirPlaceNamed) {
    std::string deep;
    // Builds 70 nodes, each the only child of the one before, around an empty innermost node. The
    // text is valid JSON, so the refusal comes from the loader's limit on depth and not from
    // broken syntax.
    for (int i = 0; i < 70; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 70; ++i) deep += "]}";
    struct Case {
        std::string text, expect;
    };
    // Broken JSON is reported by line and column: in the first case the stray brace is the 17th
    // character of the second line. Valid JSON with wrong content is reported by the path to the
    // field, such as /components/0/type. The large numbers differ in kind: 1e999 is too big even
    // for a double, 1e39 fits a double but not a float, and 1e12 is whole but beyond a 32-bit int.
    // An unknown field is an error too, so a misspelt name can't go unnoticed.
    const Case cases[] = {
        {"{\"name\": \"X\",\n  \"children\": [ }", "line 2, column 17"},
        {"", "line 1, column 1"},
        {R"({"rect": {"rot": 1e999}})", "number overflow"},
        {R"({"components": [{"type": "Nope"}]})", "/components/0/type: no component class named Nope"},
        {R"({"components": [{"type": "Text", "fontSize": "big"}]})",
         "/components/0/fontSize: expected a whole number"},
        {R"({"components": [{"type": "Text", "fontSize": 1e12}]})",
         "/components/0/fontSize: expected a whole number"},
        {R"({"components": [{"type": "Text", "alignment": "Middle"}]})",
         "/components/0/alignment: unknown value"},
        {R"({"components": [{"type": "ScrollRect", "content": "Missing"}]})", "no object at \"Missing\""},
        {R"({"children": [3]})", "/children/0: a node must be an object"},
        {R"({"rect": {"pos": [1]}})", "/rect/pos: expected [x, y]"},
        {R"({"rect": {"size": [1, 1e39]}})", "/rect/size: expected [x, y]"},
        {R"({"nmae": "typo"})", "/nmae: unknown node field"},
        {R"({"components": [{"type": "Image", "color": "#12345"}]})", "/components/0/color"},
        {R"({"components": [{"type": "Animator", "states": [{"name": "A", "clip": {"curves": [{"property": "localScale", "keys": [[1, 0], [0, 1]]}]}}]}]})",
         "key times must not decrease"},
        {deep, "nest too deeply"},
        {"[]", "/: a node must be an object"},
    };
    for (auto& c : cases) {
        // Without this the errors of earlier cases would still be there, and a case could pass on
        // another one's text.
        console.clear();
        Put("UI/Bad", c.text);
        EXPECT_EQ(Resources::Load<GameObject>("UI/Bad"), nullptr) << c.text;
        std::string err = Error();
        // The message must name the resource as well as the place in it, since the place alone
        // doesn't tell which template to open.
        EXPECT_NE(err.find("UI/Bad"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "wanted: " << c.expect << "\ngot: " << err;
    }
}

TEST_F(TemplateTest, AFileOnDiskIsNamedInItsError) {
    // The asset path belongs to the whole application, so it is kept here and put back below for
    // the tests that follow.
    auto saved = Application::assetPath();
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("bingo_tpl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "UI");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loads below.
    std::ofstream(dir / "UI" / "Broken.json") << "{\"name\": }";
    std::ofstream(dir / "UI" / "Fine.json") << R"({"name": "Fine", "children": [{"name": "A"}]})";
    Application::assetPath(dir.string());
    auto fine = Resources::Load<GameObject>("UI/Fine");
    auto broken = Resources::Load<GameObject>("UI/Broken");
    // Restored and cleaned up before the first ASSERT, because a failing ASSERT leaves the test at
    // once and would skip these lines. The loaded object no longer needs its file.
    Application::assetPath(saved);
    std::filesystem::remove_all(dir);
    ASSERT_NE(fine, nullptr);
    EXPECT_NE(fine->Find("A"), nullptr);
    EXPECT_EQ(broken, nullptr);
    // For a template on disk the error gives the full file path, not just the resource path.
    EXPECT_NE(Error().find((dir / "UI" / "Broken.json").string()), std::string::npos) << Error();
}

// ---- animation ----

TEST_F(TemplateTest, AnimatorPlaysBackwardsFromTheEndWithANegativeSpeed) {
    auto* go = GameObject::Create("Cards");
    auto* anim = go->AddComponent<Animator>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Cut1";
    clip->length = 0.4f;
    clip->curves.push_back({"", AnimationClip::Property::Scale, {{0, 0}, {0.4f, 1}}});
    anim->AddState({"Cut1", clip, 1, "sp"});
    // Each frame is a quarter of the 0.4 second clip.
    driver.frameTime(0.1);

    // The last argument is a fraction of the clip, so 1 starts at the end, where the curve gives a
    // scale of 1. The speed of -1 then runs it back from there.
    anim->Play("Cut1", 0, 1);
    anim->SetFloat("sp", -1);
    EXPECT_NEAR(go->transform().localScale().x, 1, 1e-6);
    // Two frames take 0.2 of the 0.4 seconds off, which leaves the clip halfway.
    driver.RunFrames(2);
    EXPECT_NEAR(go->transform().localScale().x, 0.5f, 1e-5);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5);
    // Five frames would go 0.3 seconds past the start; the time stops at 0 and does not wrap round
    // to the end.
    driver.RunFrames(5);
    EXPECT_NEAR(go->transform().localScale().x, 0, 1e-6);  // holds at the start
    anim->SetFloat("sp", 1);
    // Forward again from the start: one frame of 0.1 in 0.4 seconds gives 0.25.
    anim->Play("Cut1", 0, 0);
    driver.RunFrames(1);
    EXPECT_NEAR(go->transform().localScale().x, 0.25f, 1e-5);
    // An unknown state name leaves the current state in place.
    anim->Play("Nope");
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Cut1"));
}

TEST_F(TemplateTest, AnimationClipMovesFadesAndSwitchesPartsThenStops) {
    auto* go = GameObject::Create("Counter");
    auto* glow = GameObject::Create("Glow", go);
    glow->AddComponent<Image>();
    auto* anim = go->AddComponent<Animation>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "doller_Increase";
    clip->length = 1;
    // An empty path means the object that holds the Animation, and "Glow" its child. The height
    // goes up to 40 at half time and back to 0.
    clip->curves.push_back({"", AnimationClip::Property::AnchoredY, {{0, 0}, {0.5f, 40}, {1, 0}}});
    clip->curves.push_back({"Glow", AnimationClip::Property::Alpha, {{0, 1}, {1, 0}}});
    clip->curves.push_back({"Glow", AnimationClip::Property::Active, {{0, 1}, {0.75f, 0}}});
    anim->AddClip(clip);
    driver.frameTime(0.25);
    ASSERT_TRUE(anim->Play("doller_Increase"));
    // At 0.25 seconds the height is halfway to 40 and the alpha has lost a quarter. The Active
    // curve has not reached its second key, so the glow is still on.
    driver.RunFrames(1);
    EXPECT_NEAR(go->transform().anchoredPosition().y, 20, 1e-4);
    EXPECT_NEAR(glow->GetComponent<Image>()->color().a, 0.75f, 1e-5);
    EXPECT_TRUE(glow->activeSelf());
    // Now at 0.75 seconds, just on the key that switches the glow off, while the clip itself still
    // has a quarter to go.
    driver.RunFrames(2);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_TRUE(anim->isPlaying());
    // The time passes 1.25 seconds, beyond the length of 1, so playing ends and the object rests
    // at the last key's height of 0.
    driver.RunFrames(2);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(go->transform().anchoredPosition().y, 0, 1e-5);
    // Play says by its result whether the clip exists.
    EXPECT_FALSE(anim->Play("missing"));
}

// A looping clip with a sample rate changes its parts only when the game clock enters a new tick of
// that rate, whenever the clip started (two clips started apart change on the same frames), and asks
// to be woken at the next tick, so a window can sleep through the frames between.
TEST_F(TemplateTest, SampledClipChangesOnTheClockTicksAndAsksForTheNext) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "pulse";
    clip->length = 0.8f;
    clip->loop = true;
    clip->sampleRate = 20;
    clip->curves.push_back({"", AnimationClip::Property::Scale, {{0, 1}, {0.4f, 1.18f}, {0.8f, 1}}});
    auto make = [&](const char* name) {
        auto* go = GameObject::Create(name);
        auto* anim = go->AddComponent<Animation>();
        anim->AddClip(clip);
        return std::pair{go, anim};
    };
    driver.frameTime(1.0 / 60);
    auto [a, animA] = make("A");
    animA->Play("pulse");
    driver.RunFrames(7);
    auto [b, animB] = make("B");
    animB->Play("pulse");
    int changes = 0;
    float lastA = a->transform().localScale().x, lastB = b->transform().localScale().x;
    double lastTick = std::floor(Time::timeAsDouble() * 20);
    for (int frame = 0; frame < 120; ++frame) {
        driver.RunFrames(1);
        const float sa = a->transform().localScale().x, sb = b->transform().localScale().x;
        const double t = Time::timeAsDouble();
        const bool tick = std::floor(t * 20) != lastTick;
        lastTick = std::floor(t * 20);
        if (!tick) {
            EXPECT_EQ(sa, lastA) << "frame " << frame;
            EXPECT_EQ(sb, lastB) << "frame " << frame;
        }
        changes += sa != lastA;
        // Both changed together, or neither did (B's values differ from A's: it started later).
        EXPECT_EQ(sa != lastA, sb != lastB) << "frame " << frame;
        // The next tick, in seconds from now.
        EXPECT_NEAR(Runtime::NextWake(), (std::floor(t * 20) + 1) / 20 - t, 1e-6) << "frame " << frame;
        lastA = sa, lastB = sb;
    }
    EXPECT_GE(changes, 38);  // two seconds at 20 a second, a flat key or two aside
    EXPECT_LE(changes, 40);
    // Without a rate it changes every frame.
    clip->sampleRate = 0;
    animA->Play("pulse");
    driver.RunFrames(1);
    float before = a->transform().localScale().x;
    driver.RunFrames(1);
    EXPECT_NE(a->transform().localScale().x, before);
}
}  // namespace

namespace {

// Every template the game ships loads without a fault.
TEST_F(TemplateTest, EveryShippedTemplateLoads) {
    namespace fs = std::filesystem;
    for (const char* folder : {"UI", "Prefab"}) {
        fs::path dir = fs::path(BINGO_SOURCE_DIR) / "assets" / folder;
        // A folder that does not exist is passed over, since iterating over it would throw.
        if (!fs::is_directory(dir)) continue;
        for (auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path(), std::ios::binary);
            // The extra parentheses round the first iterator keep this from being read as a
            // function declaration.
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            console.clear();
            // Parses the text directly, without the resource cache or the asset path, and passes
            // the file path for use in messages. EXPECT lets the loop go on after a failure, so
            // one run lists all the broken templates, each with its own error because the console
            // was cleared.
            EXPECT_NE(TemplateLoader::Parse(text, e.path().string()), nullptr) << Error();
        }
    }
}

// A loop of whole ticks comes round to exactly the same values each turn, however uneven the frames
// that reach its ticks (the painter keeps a tick's pixels only when they come back unchanged).
TEST_F(TemplateTest, SampledLoopRepeatsItsTicksExactlyEachTurn) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "pulse";
    clip->length = 0.8f;  // 16 ticks of 20 a second, not exact in a float
    clip->loop = true;
    clip->sampleRate = 20;
    clip->curves.push_back({"", AnimationClip::Property::Scale, {{0, 1}, {0.4f, 1.18f}, {0.8f, 1}}});
    auto* go = GameObject::Create("A");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(clip);
    driver.frameTime(1.0 / 61);
    driver.RunFrames(5);
    anim->Play("pulse");
    const double start = std::floor(Time::timeAsDouble() * 20);
    std::map<long, float> byTick;  // the value first seen at each tick
    int compared = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const double times[] = {1.0 / 60, 1.0 / 47, 1.0 / 133, 1.0 / 71};
        driver.frameTime(times[frame % 4]);
        driver.RunFrames(1);
        const long tick = long(std::floor(Time::timeAsDouble() * 20) - start);
        if (byTick.count(tick)) continue;
        const float v = go->transform().localScale().x;
        byTick[tick] = v;
        // (Tick 0 shows the start itself, sampled when Play came.)
        if (tick >= 17) {
            ASSERT_TRUE(byTick.count(tick - 16)) << "tick " << tick;
            EXPECT_EQ(v, byTick[tick - 16]) << "tick " << tick;
            ++compared;
        }
    }
    EXPECT_GE(compared, 60);
    // The values still follow the curve: a tick halfway through a turn is near the top.
    EXPECT_NEAR(byTick[8], 1.18f, 0.03f);
}
}  // namespace
