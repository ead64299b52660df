#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/draw/SceneDraw.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Focus.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/GamePanel.h"
#include "support/BonusHost.h"
#include "ui/SmallPanels.h"

// What the player is told, and what answers a tap: tips that can be read where they show, covers and
// inert controls that never pass for buttons, a tap on a number that cannot be daubed.
namespace {

using engine::GameObject;

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

Box BoxOf(const GameObject& go) {
    auto c = go.transform().GetWorldCorners();
    return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
            std::max(c[0].y, c[2].y)};
}

// WCAG's relative luminance of an 8-bit sRGB colour, and the contrast of two of them.
double Luminance(const uint8_t* px) {
    auto lin = [](uint8_t v) {
        double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(px[0]) + 0.7152 * lin(px[1]) + 0.0722 * lin(px[2]);
}
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct RecordingMixer : engine::AudioMixer {
    std::vector<std::string> shots;
    void Play(engine::AudioSource&) override {}
    void PlayOneShot(engine::AudioSource&, const engine::AudioClip& c, float) override {
        shots.push_back(c.name);
    }
    void Stop(engine::AudioSource&) override {}
    void VolumeChanged(engine::AudioSource&) override {}
    size_t Count(const std::string& clip) const {
        return size_t(std::count(shots.begin(), shots.end(), clip));
    }
};

class FeedbackTest : public BonusHost {
protected:
    void SetUp() override {
        BonusHost::SetUp();
        mixer = std::make_shared<RecordingMixer>();
        engine::Audio::SetMixer(mixer);
    }
    void TearDown() override {
        engine::Audio::SetMixer(nullptr);
        BonusHost::TearDown();
    }

    // The frame as the window draws it, at the window's default size.
    engine::render::Image Frame() {
        engine::render::DrawList list;
        engine::BuildDrawList(list);
        engine::render::Image img(540, 960);
        renderer.Render(list, img);
        return img;
    }

    // The contrast of the tip's text on its backing in the drawn pixels: the glyphs' core (the
    // extreme luminances inside the text's box) against the backing around them (the box's bulk).
    double TipContrast(const GameObject& text) {
        engine::render::Image img = Frame();
        auto vp = engine::render::Viewport::Fit(img.width, img.height);
        Box b = BoxOf(text);
        auto p0 = vp.ToPixel({b.left, b.top}), p1 = vp.ToPixel({b.right, b.bottom});
        std::vector<double> lum;
        for (int y = std::max(0, int(p0.y)); y < std::min(img.height, int(p1.y)); ++y)
            for (int x = std::max(0, int(p0.x)); x < std::min(img.width, int(p1.x)); ++x)
                lum.push_back(Luminance(img.at(x, y)));
        if (lum.size() < 100) return 0;
        std::sort(lum.begin(), lum.end());
        auto at = [&](double q) { return lum[size_t(q * double(lum.size() - 1))]; };
        double mid = at(0.5);
        // The glyphs lie on the side of the bulk that reaches furthest; the backing's nearest part
        // to them is what they must stand out from.
        bool light = at(0.995) - mid > mid - at(0.005);
        return light ? Contrast(at(0.995), at(0.7)) : Contrast(at(0.005), at(0.3));
    }

    // Every control a tap reaches now: buttons and toggles, not the tap-anywhere shades.
    std::vector<GameObject*> ReachedControls() {
        std::vector<GameObject*> out;
        for (auto& root : engine::Scene::Active().roots())
            for (auto* s : root->GetComponentsInChildren<engine::Selectable>()) {
                GameObject* go = s->gameObject();
                Box b = BoxOf(*go);
                bool shade = (b.right - b.left) * (b.top - b.bottom) > 1080.f * 1920.f / 3;
                if (s->isActiveAndEnabled() && s->IsInteractable() && !shade &&
                    engine::EventSystem::Reaches(*go))
                    out.push_back(go);
            }
        return out;
    }

    GameObject* Tip() { return UI("layer:10/TipsPanel/Tips"); }

    std::shared_ptr<RecordingMixer> mixer;
    engine::render::SoftwareRenderer renderer;
};

// Each screen that tells the player something, under each scene skin: the tip is drawn at least
// 4.5:1 against its backing while it is shown, sits on the canvas beside the row that caused it, and
// covers no other row and no control but the one it answers.
TEST_F(FeedbackTest, TipsAreLegibleAndClearOfOtherRowsOnEveryScreenAndSkin) {
    struct Screen {
        const char* name;
        std::vector<const char*> clicks;  // from the home screen; the last one brings the tip
        const char* tip;
        const char* row;                  // the row of the control that caused it
        std::vector<const char*> others;  // rows it must leave in sight
    };
    const std::string shop = "layer:5/ShopPanel/Box/Shop/Content/", redeem = "layer:5/RedeemPanel/Box/";
    auto items = [&](int except) {
        std::vector<std::string> out;
        for (int i = 1; i <= 8; ++i)
            if (i != except) out.push_back(shop + "item" + std::to_string(i));
        return out;
    };
    std::vector<std::string> keep;  // owns the strings the table points at
    keep.reserve(64);
    auto ptrs = [&](std::vector<std::string> v) {
        std::vector<const char*> out;
        for (auto& s : v) out.push_back(keep.emplace_back(std::move(s)).c_str());
        return out;
    };
    const std::vector<Screen> screens = {
        {"shop, bought",
         {"layer:1/HomePanel/Bottom/ShopBtn", "layer:5/ShopPanel/Box/Shop/Content/item2/buyBtn"},
         "Success!!!",
         "layer:5/ShopPanel/Box/Shop/Content/item2",
         ptrs(items(2))},
        {"shop, refused",
         {"layer:1/HomePanel/Bottom/ShopBtn", "layer:5/ShopPanel/Box/Shop/Content/item3/buyBtn"},
         "Insufficient money",
         "layer:5/ShopPanel/Box/Shop/Content/item3",
         ptrs(items(3))},
        {"redeem, dollars",
         {"layer:1/HomePanel/Top/SetBtn", "layer:5/SettingPanel/Box/Dollars/CashoutDLBtn",
          "layer:5/RedeemPanel/Box/Dollars/RedeemBtn"},
         "Not redeemable if the amount of USD is less than $300",
         "layer:5/RedeemPanel/Box/Dollars",
         ptrs({redeem + "Coins", redeem + "Cards"})},
        {"redeem, coins",
         {"layer:1/HomePanel/Top/SetBtn", "layer:5/SettingPanel/Box/Dollars/CashoutDLBtn",
          "layer:5/RedeemPanel/Box/Coins/RedeemBtn"},
         "Not redeemable if the amount of Gold is less than 10M",
         "layer:5/RedeemPanel/Box/Coins",
         ptrs({redeem + "Dollars", redeem + "Cards"})},
        {"gift card",
         {"layer:1/HomePanel/Top/SetBtn", "layer:5/SettingPanel/Box/Dollars/CashoutDLBtn",
          "layer:5/RedeemPanel/Box/Cards/Card5/Btn", "layer:5/RedeemPanel/AmazonPanel/Box/RedeemBtn"},
         "Not redeemable if the amount of Amazon is less than 25",
         "layer:5/RedeemPanel/AmazonPanel/Box/RedeemBtn",
         {}},
    };
    const std::vector<const char*> skins = {"Texture/bg/bj", "Texture/skins/scene_beach",
                                            "Texture/skins/scene_garden", "Texture/skins/scene_carnival"};
    for (const Screen& screen : screens)
        for (const char* skin : skins) {
            SCOPED_TRACE(std::string(screen.name) + " on " + skin);
            TearDown();
            SetUp();
            GameData::SetData<int>("gold", 100000);
            GameData::SetData<std::string>("SceneSkin", skin);
            ASSERT_TRUE(BootToHome());
            for (const char* path : screen.clicks) {
                ASSERT_TRUE(Click(path)) << path;
                driver.RunFor(0.5);
            }
            ASSERT_TRUE(ActiveAt("layer:10/TipsPanel/Tips"));
            EXPECT_EQ(TextAt("layer:10/TipsPanel/Tips/Text"), screen.tip);
            GameObject* cause = UI(screen.clicks.back());
            GameObject* row = UI(screen.row);
            ASSERT_NE(row, nullptr);
            // Shown for most of its time; drawn at every moment of it at full contrast.
            for (float t : {0.0f, 0.6f}) {
                driver.RunFor(t);
                GameObject* tip = Tip();
                ASSERT_NE(tip, nullptr);
                EXPECT_GE(TipContrast(*tip->Find("Text")), 4.5) << "at " << 0.5 + t << " s";
                Box box = BoxOf(*tip);
                EXPECT_GE(box.bottom, 0);
                EXPECT_LE(box.top, 1920);
                for (GameObject* control : ReachedControls()) {
                    if (control == cause || control->IsChildOf(row)) continue;
                    EXPECT_FALSE(box.Overlaps(BoxOf(*control))) << "the tip covers " << control->Path();
                }
                for (const char* other : screen.others) {
                    GameObject* o = UI(other);
                    if (!o || !o->activeInHierarchy()) continue;
                    EXPECT_FALSE(box.Overlaps(BoxOf(*o))) << "the tip covers " << other;
                }
                // Beside the row: touching it or within a row's height of it.
                Box r = BoxOf(*row);
                EXPECT_LT(std::max(box.bottom - r.top, r.bottom - box.top), 250) << "far from " << screen.row;
            }
        }
}

// The covers of a video that is not there, on every panel that offers one: no button (no press, no
// click, no ring), the offer under them out of reach, and a word the player reads. The ones the
// panels show only now and then are shown here as the panels would.
TEST_F(FeedbackTest, VideoCoversAreNoButtonsAndKeepTheOfferOutOfReach) {
    struct Cover {
        const char* panel;
        const char* cover;
        const char* offer;  // the video button under it
    };
    const Cover covers[] = {
        {"AddCardPanel", "Box/NoAd", "Box/CollectBtn"},
        {"AddBallPanel", "Box/NoAd", "Box/CollectBtn"},
        {"CatPanel", "Box/NoAd", "Box/ClaimBtn"},
        {"DLTurntablePanel", "Box/NoAd", "Box/SpinBtn"},
        {"EndPanel", "Box/Double/NoAd", "Box/Double/DoubleBtn"},
        {"GamePanel", "Turntable/AdPanel/NoAd", "Turntable/AdPanel/AdBtn"},
        {"ItemTipsPanel", "Box/NoAd", "Box/CollectBtn"},
        {"ScratchPanel", "Offer/Box/NoAd", "Offer/Box/AdBtn"},
        {"TreasureBoxPanel", "NoAdBtn", "AdBtn"},
    };
    ASSERT_TRUE(BootToHome());
    GameObject* layer = UIManager::Instance()->FindLayer(10);
    ASSERT_NE(layer, nullptr);
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.panel);
        auto tpl = engine::Resources::Load<GameObject>(std::string("UI/") + c.panel);
        ASSERT_NE(tpl, nullptr);
        GameObject* root = engine::Instantiate(*tpl, layer);
        root->SetActive(true);
        for (const char* path : {c.offer, c.cover})
            for (GameObject* g = root->Find(path); g && g != root; g = g->parent()) g->SetActive(true);
        driver.Step();
        GameObject* cover = root->Find(c.cover);
        GameObject* offer = root->Find(c.offer);
        ASSERT_NE(cover, nullptr);
        ASSERT_NE(offer, nullptr);
        ASSERT_TRUE(cover->activeInHierarchy());
        EXPECT_EQ(cover->GetComponentInChildren<engine::Selectable>(), nullptr);
        auto* label = cover->Find("Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetComponent<engine::Text>()->text(), "⊘ VIDEO UNAVAILABLE");
        EXPECT_NE(cover->GetComponent<engine::Image>()->sprite(),
                  offer->GetComponent<engine::Image>()->sprite());
        EXPECT_FALSE(engine::EventSystem::ClickObject(*cover));
        EXPECT_FALSE(engine::EventSystem::Reaches(*offer)) << "the cover leaves the offer open";
        auto controls = engine::Focus::Controls();
        EXPECT_EQ(std::find(controls.begin(), controls.end(), cover), controls.end());
        EXPECT_EQ(std::find(controls.begin(), controls.end(), offer), controls.end());
        engine::DestroyImmediate(root);
        driver.Step();
    }
}

// The top bar's balances lead to the redeem screen, which is closed to an organic player (every
// player, as the game ships): for them the pills and their "+" take no press, no click sound and no
// ring; a player for whom they open the redeem screen gets all three.
TEST_F(FeedbackTest, BalancePillsAreInertExactlyWhenTheyCanDoNothing) {
    const char* pills[] = {"DlBtn",     "DlBtn/Dl2Btn",        "GoldBtn", "GoldBtn/Gold2Btn",
                           "ZmazonBtn", "ZmazonBtn/Zmazon2Btn"};
    struct Case {
        bool organic;
    };
    for (Case k : {Case{true}, Case{false}}) {
        SCOPED_TRACE(k.organic ? "organic" : "not organic");
        TearDown();
        SetUp();
        GameData::isOrganic = k.organic;
        ASSERT_TRUE(BootToHome());
        for (int step = 0; step < 30; ++step) engine::Focus::Step(1);
        auto controls = engine::Focus::Controls();
        for (const char* pill : pills) {
            SCOPED_TRACE(pill);
            GameObject* go = UI(std::string("layer:1/HomePanel/Top/") + pill);
            ASSERT_NE(go, nullptr);
            bool listed = std::find(controls.begin(), controls.end(), go) != controls.end();
            EXPECT_EQ(listed, !k.organic);
            auto* image = go->GetComponent<engine::Image>();
            engine::Vector2 at = go->transform().worldCenter();
            engine::EventSystem::PointerDown(at);
            driver.Step();
            bool pressed = image->tint().r < 0.95f;
            EXPECT_EQ(pressed, !k.organic);
            size_t clicks = mixer->Count("click");
            engine::EventSystem::PointerUp(at);
            driver.Step();
            EXPECT_EQ(mixer->Count("click") > clicks, !k.organic);
            if (GameObject* redeem = UIManager::Instance()->FindUIByName("RedeemPanel"))
                UIManager::Instance()->ClosePanel(redeem->GetComponent<BaseUI>());
            driver.RunFor(0.5);
        }
        GameData::isOrganic = true;
    }
}

// A tap on a number that cannot be daubed answers with a soft sound and a short shake of the number
// that comes back to rest, and changes nothing of the round; a callable number still daubs.
TEST_F(FeedbackTest, ATapOnANumberThatCannotBeDaubedAnswersAndChangesNothing) {
    PlainAwardsAndNoTutorials();
    GamePanel* game = BootAndOpenGame(1);
    ASSERT_NE(game, nullptr);
    driver.RunFor(2);
    std::vector<TableCell*> cells;
    for (auto* cell : game->gameObject()->GetComponentsInChildren<TableCell>()) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 25u);
    auto notCallable = std::find_if(cells.begin(), cells.end(), [](TableCell* c) {
        return !c->IsBingo() && std::find(GamePanel::CurCallBigon.begin(), GamePanel::CurCallBigon.end(),
                                          c->Number()) == GamePanel::CurCallBigon.end();
    });
    ASSERT_NE(notCallable, cells.end());
    TableCell* cell = *notCallable;
    auto* number = cell->gameObject()->Find("Num");
    ASSERT_NE(number, nullptr);
    float rest = number->transform().anchoredPosition().x;

    auto state = [&] {
        std::vector<double> s{double(GameData::Gold()), double(GameData::DL()),
                              double(GamePanel::CurCallBigon.size()), double(game->keyAmount)};
        for (TableCell* c : cells) s.push_back(c->IsBingo());
        return s;
    };
    auto before = state();
    std::string left = TextAt("layer:2/GamePanel/Rack/CallBallBtn/BallLeft");

    ASSERT_TRUE(engine::EventSystem::ClickObject(*cell->gameObject()));
    EXPECT_EQ(cell->Refusals(), 1);
    EXPECT_EQ(mixer->Count(TableCell::kRefuseSound), 1u);
    EXPECT_EQ(mixer->Count("reward_ball"), 0u);
    driver.RunFor(TableCell::kRefuseSeconds / 3);
    EXPECT_NE(number->transform().anchoredPosition().x, rest) << "the number shakes";
    // Tapped again mid-shake: it starts over from rest, never drifting away.
    ASSERT_TRUE(engine::EventSystem::ClickObject(*cell->gameObject()));
    driver.RunFor(TableCell::kRefuseSeconds + 0.1f);
    EXPECT_EQ(number->transform().anchoredPosition().x, rest);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(TextAt("layer:2/GamePanel/Rack/CallBallBtn/BallLeft"), left);

    // Once its number is called, the same cell daubs without a refusal.
    GamePanel::CurCallBigon.push_back(cell->Number());
    ASSERT_TRUE(engine::EventSystem::ClickObject(*cell->gameObject()));
    EXPECT_TRUE(cell->IsBingo());
    EXPECT_EQ(cell->Refusals(), 2);
    EXPECT_EQ(mixer->Count("reward_ball"), 1u);
    // A daubed cell is done: a tap on it says nothing.
    engine::EventSystem::ClickObject(*cell->gameObject());
    EXPECT_EQ(cell->Refusals(), 2);
}

}  // namespace
