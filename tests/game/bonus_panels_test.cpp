#include <gtest/gtest.h>

#include "core/I18NMgr.h"
#include "data/ConfigRecords.h"
#include "engine/ui/EventSystem.h"
#include "game/bingo/BoostPanels.h"
#include "game/bonus/TreasureBoxPanel.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"
#include "ui/SmallPanels.h"

namespace {

// The treasure box, the boost tip and the cat offer over the home screen of a fresh install, with
// what they pay, the events they raise and the tips they show recorded.
class BonusPanelsTest : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        ASSERT_TRUE(BootToHome());
        // The recorder and the listeners go in after the boot, so nothing paid or raised on the
        // way to the home screen gets into the counts. The recorder does not call the Action it is
        // handed, so whatever a caller ties to the end of the flight does not run in these tests.
        GameData::SetEffectSeam(
            [this](int type, double count, Action, engine::GameObject* parent, bool flyKey) {
                paid.push_back({type, count, parent, flyKey});
            });
        EvtCenter::On(Evt::finish_turntable, [this](const Payload&) { ++finished; });
        EvtCenter::On(Evt::Buff, [this](const Payload& p) {
            buffs.push_back({ArgAs<bool>(p, 0), ArgAs<int>(p, 1)});
        });
    }
    void TearDown() override {
        // The flag is static and outlives the fixture. Putting it back here rather than in the
        // test that changes it means a test stopped by a failed ASSERT cannot pass it on to the
        // next one.
        GameData::isOrganic = true;
        GameHost::TearDown();
        engine::Resources::ClearMemoryAssets();
    }

    // Every box pick draws this one award (odds 0: no award at all).
    static void BoxAward(int collectId, float count, int odds = 10000) {
        // The three lists run in parallel, one entry each: what is awarded, how much, and its
        // odds. Calling this again between two picks changes what the next pick draws, which the
        // test of the four award kinds relies on.
        TableBuilder t;
        t.Rec().I(2).S("box").IA({collectId}).FA({count}).IA({odds});
        t.Install("AwardConfig");
    }
    TreasureBoxPanel* OpenBox() {
        // The cast gives null both when no panel came up and when it is of another type, so a test
        // that goes on to use the pointer checks it first.
        auto* box =
            dynamic_cast<TreasureBoxPanel*>(UIManager::Instance()->ShowByName("TreasureBoxPanel", 10));
        driver.Step();
        return box;
    }
    // The result says whether the click reached the box's button, not whether the box opened or
    // paid; a pick without keys has to be judged by the box's parts and the payments.
    bool Pick(int i) {
        return Click("layer:10/TreasureBoxPanel/Boxes/Box" + std::to_string(i) + "/TreasureBox");
    }
    std::string BoxPart(int i, const std::string& part) const {
        return "layer:10/TreasureBoxPanel/Boxes/Box" + std::to_string(i) + "/" + part;
    }
    std::string Picture(int i) const {
        auto* go = UI(BoxPart(i, "bx_jiangli_dx/kongzhi/tu/jaingli"));
        return go ? go->GetComponent<engine::Image>()->spritePath() : "<none>";
    }
    // ActiveAt's bool adds 0 or 1 to the count, so after two picks from three keys this returns 1.
    int KeysShown() const {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += ActiveAt("layer:10/TreasureBoxPanel/Keys/Key" + std::to_string(i));
        return n;
    }
    // A press that hit testing would not let through (the no-video cover lies over these buttons).
    void Press(const std::string& path) { UI(path)->GetComponent<engine::Button>()->onClick.Invoke(); }
    // Gathers the text of every tip panel found, so comparing the whole list with one expected
    // text also shows that no second tip came up.
    std::vector<std::string> Tips() const {
        std::vector<std::string> out;
        for (auto* t : engine::GameObject::FindObjectsOfType<TipsPanel>()) out.push_back(t->txt->text());
        return out;
    }
    bool Open(const std::string& panel) const {
        return UIManager::Instance()->FindUIByName(panel) != nullptr;
    }

    // One call of the payout seam. The recorder fills it with a braced list, so the order of the
    // fields has to stay the order used there.
    struct Paid {
        int type;
        double count;
        engine::GameObject* parent;
        bool flyKey;
    };
    std::vector<Paid> paid;
    std::vector<std::pair<bool, int>> buffs;
    int finished = 0;
};

// ---- treasure box ----

TEST_F(BonusPanelsTest, ThreeKeysOpenThreeBoxesThenTheRefillOfferAndTheWayOut) {
    BoxAward(2, 500);
    TreasureBoxPanel* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->BoxCount(), 3u);  // more boxes than keys
    EXPECT_EQ(KeysShown(), 3);
    for (const char* hidden : {"CloseBtn", "AdBtn", "NoAdBtn"})
        EXPECT_FALSE(ActiveAt(std::string("layer:10/TreasureBoxPanel/") + hidden)) << hidden;

    // Box 1 is left out on purpose of order: picks need not go from left to right. Two of the
    // three keys are gone, so one is still shown.
    for (int i : {0, 2}) ASSERT_TRUE(Pick(i)) << i;
    EXPECT_EQ(KeysShown(), 1);
    ASSERT_EQ(paid.size(), 2u);  // each pick pays at once, flying from the panel's layer
    EXPECT_EQ(paid[0].type, 2);
    EXPECT_EQ(paid[0].count, 500);
    EXPECT_EQ(paid[0].parent, UI("layer:10"));
    EXPECT_TRUE(paid[0].flyKey);
    EXPECT_FALSE(ActiveAt(BoxPart(0, "TreasureBox")));
    EXPECT_TRUE(ActiveAt(BoxPart(0, "bx_jiangli_dx")));
    EXPECT_EQ(TextAt(BoxPart(0, "bx_jiangli_dx/Text")), "+500");
    EXPECT_EQ(Picture(0), "Texture/items/coin");
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/AdBtn"));

    ASSERT_TRUE(Pick(1));  // the last key: the offer shows at once, the way out 3 s later
    EXPECT_EQ(KeysShown(), 0);
    EXPECT_TRUE(ActiveAt("layer:10/TreasureBoxPanel/AdBtn"));
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:10/TreasureBoxPanel/NoAdBtn"));  // no video is ever ready
    engine::EventSystem::PressKey(engine::KeyCode::Escape);      // no way out offered yet
    // One step and 2.9 s stay just short of the 3 s delay, and the next 0.2 s cross it. The panel
    // being open here also shows that the Escape press above had no effect.
    driver.RunFor(2.9);
    EXPECT_TRUE(Open("TreasureBoxPanel"));
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));
    driver.RunFor(0.2);
    EXPECT_TRUE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));

    Pick(3);  // no key left: the fourth box stays shut
    EXPECT_TRUE(ActiveAt(BoxPart(3, "TreasureBox")));
    EXPECT_FALSE(ActiveAt(BoxPart(3, "bx_jiangli_dx")));
    EXPECT_EQ(paid.size(), 3u);

    // The count is still 0 after all three boxes were opened: the event belongs to leaving the
    // panel, not to the last pick.
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(Click("layer:10/TreasureBoxPanel/CloseBtn"));
    driver.Step();
    EXPECT_FALSE(Open("TreasureBoxPanel"));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Tips().empty());  // closing asks for no ad
}

TEST_F(BonusPanelsTest, EachAwardShowsItsPictureAndAmountAndAnEmptyBoxSaysNone) {
    struct Case {
        int collectId;
        float count;
        int odds;
        const char* picture;
        const char* text;
        bool pays;
    };
    const Case cases[] = {
        {2, 2000, 10000, "Texture/items/coin", "+2K", true},
        {10, 5, 10000, "Texture/items/key_piece", "+5", true},
        {9, 2, 10000, nullptr, "+2", false},  // cards: credited at once, no flight
        {2, 500, 0, "Texture/items/offbox", "None", false},
    };
    OpenBox();
    // Each case takes one box and one key, so the three keys last for cases 0 to 2; i then goes
    // back to 0 and the fourth case opens box 0 of a new panel.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BoxAward(c.collectId, c.count, c.odds);
        paid.clear();
        ASSERT_TRUE(Pick(i));
        EXPECT_EQ(TextAt(BoxPart(i, "bx_jiangli_dx/Text")), c.text);
        auto conf = ConfigMgr::Instance()->GetConfig<CollectConfig>(c.collectId);
        // A case without a picture of its own expects the first path in the award's config record.
        // For the 0 odds case the record is still looked up, but the named picture is compared.
        EXPECT_EQ(Picture(i), c.picture ? std::string(c.picture) : *conf->path()[0]);
        EXPECT_EQ(paid.size(), c.pays ? 1u : 0u);
        if (++i == 3) {  // a fresh panel for the next three
            UIManager::Instance()->ClosePanel(TreasureBoxPanel::Instance());
            driver.Step();
            OpenBox();
            i = 0;
        }
    }
}

// An opened empty box says so in the language of the moment, also when it changes while the box
// is open; an amount stays as it was.
TEST_F(BonusPanelsTest, AnEmptyBoxSaysNoneInTheLanguageChosenWhileItIsOpen) {
    OpenBox();
    BoxAward(2, 2000);
    ASSERT_TRUE(Pick(0));
    BoxAward(2, 500, 0);
    ASSERT_TRUE(Pick(1));
    const std::string amount = BoxPart(0, "bx_jiangli_dx/Text"), empty = BoxPart(1, "bx_jiangli_dx/Text");
    for (auto [language, none] : {std::pair{"cn", "空箱"}, std::pair{"en", "None"}}) {
        SCOPED_TRACE(language);
        I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage(language));
        EXPECT_EQ(TextAt(empty), none);
        EXPECT_EQ(TextAt(amount), "+2K");
    }
}

TEST_F(BonusPanelsTest, APuzzlePieceShowsThePrizeTheDataAnswered) {
    GameData::isOrganic = false;  // pieces are only drawn for such players
    // Being optional, it tells an answer that did not come from one that came with no values. The
    // listener copies the values out, as they are read after the event is over.
    std::optional<std::vector<Value>> answer;
    EvtCenter::On(Evt::prize_response, [&](const Payload& p) { answer = *p; });
    BoxAward(4, 1);
    OpenBox();
    ASSERT_TRUE(Pick(1));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(ArgAs<std::string>(*answer, 0), "3");
    // Which prize the piece belongs to is drawn, so the expected picture and text are taken from
    // the answer itself: value 0 is the type, 1 the prize's id, 2 the amount as text.
    auto prize = ConfigMgr::Instance()->GetConfig<PrizeConfig>(ArgAs<int>(*answer, 1));
    ASSERT_NE(prize, nullptr);
    EXPECT_EQ(Picture(1), *prize->puzzlePath());
    EXPECT_EQ(TextAt(BoxPart(1, "bx_jiangli_dx/Text")), ArgAs<std::string>(*answer, 2));
    EXPECT_TRUE(Reported("get_chip"));
}

TEST_F(BonusPanelsTest, AfterTheRefillTheLastKeyClosesThePanelTwoSecondsLater) {
    BoxAward(2, 500);
    TreasureBoxPanel* box = OpenBox();
    for (int i : {0, 1, 2}) ASSERT_TRUE(Pick(i));
    // Running past the 3 s delay first brings up the close button, so the check below shows that
    // the refill takes it away again.
    driver.RunFor(3.1);
    box->Refill();  // what a watched video gives
    box->Refill();  // once a visit
    EXPECT_EQ(box->keys, 3);
    EXPECT_EQ(KeysShown(), 3);
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/AdBtn"));
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));
    for (int i : {0, 1, 2}) {
        EXPECT_TRUE(ActiveAt(BoxPart(i, "TreasureBox"))) << i;  // closed again for the new keys
        ASSERT_TRUE(Pick(i)) << i;
    }
    EXPECT_EQ(paid.size(), 6u);
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/AdBtn"));  // no second refill
    // The two runs end 0.1 s before and 0.1 s after the two-second mark. Nobody clicks close here,
    // yet the finish event still has to come exactly once.
    driver.RunFor(1.9);
    EXPECT_TRUE(Open("TreasureBoxPanel"));
    EXPECT_EQ(finished, 0);
    driver.RunFor(0.2);
    EXPECT_FALSE(Open("TreasureBoxPanel"));
    EXPECT_EQ(finished, 1);
}

// The refill video never reports its end: the player is not left without a way out.
TEST_F(BonusPanelsTest, ARefillVideoThatNeverEndsGivesTheOfferAndTheWayOutBack) {
    BoxAward(2, 500);
    TreasureBoxPanel* box = OpenBox();
    for (int i : {0, 1, 2}) ASSERT_TRUE(Pick(i));
    driver.RunFor(3.1);
    ASSERT_TRUE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));
    // Pressed directly because the no-video cover lies over this button and would swallow a real
    // click.
    Press("layer:10/TreasureBoxPanel/AdBtn");
    EXPECT_EQ(Tips(), std::vector<std::string>{"Advertising loading"});
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/AdBtn"));
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));
    // The wait is taken from the panel's own constant, so changing it there keeps this test valid;
    // the checks fall 0.1 s to either side of it.
    driver.RunFor(TreasureBoxPanel::kAdAnswerWait - 0.1);
    EXPECT_FALSE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));
    driver.RunFor(0.2);
    EXPECT_TRUE(ActiveAt("layer:10/TreasureBoxPanel/AdBtn"));
    EXPECT_TRUE(ActiveAt("layer:10/TreasureBoxPanel/CloseBtn"));
    // Giving up on the video brings back the two buttons but no reward: still no keys, and just
    // the three payments made before it.
    EXPECT_EQ(box->keys, 0);
    EXPECT_EQ(paid.size(), 3u);
    ASSERT_TRUE(Click("layer:10/TreasureBoxPanel/CloseBtn"));
    driver.Step();
    EXPECT_FALSE(Open("TreasureBoxPanel"));
    EXPECT_EQ(finished, 1);
}

// The template check names a box's missing parts; the box still takes its pick.
TEST_F(BonusPanelsTest, ABoxWithoutItsOpenedPartsIsReportedAndStillPays) {
    const std::string json = R"({"name": "TreasureBoxPanel", "components": [{"type": "TreasureBoxPanel",
        "_group": "Boxes", "_closeBtn": "Close", "_adBtn": "Ad", "_noAdBtn": "NoAd", "_keys": []}],
      "children": [
        {"name": "Boxes", "children": [{"name": "Box0", "children": [
          {"name": "TreasureBox", "rect": {"size": [200, 200]}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]},
        {"name": "Close", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Ad", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "NoAd", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]}]})";
    // This template takes the place of the panel's usual one under the same name, so it must be
    // added before the panel is opened. Its box has the closed picture but no opened part, and its
    // key list is empty.
    engine::Resources::AddMemoryAsset("UI/TreasureBoxPanel", std::vector<uint8_t>(json.begin(), json.end()),
                                      ".json");
    BoxAward(2, 500);
    TreasureBoxPanel* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->UnboundFields(),
              (std::vector<std::string>{"Box0/bx_jiangli_dx/kongzhi/tu/jaingli", "Box0/bx_jiangli_dx",
                                        "Box0/bx_jiangli_dx/Text"}));
    ASSERT_TRUE(Pick(0));
    // Read from the panel's field, as this template has no key pictures to count.
    EXPECT_EQ(box->keys, 2);
    EXPECT_EQ(paid.size(), 1u);
}

// ---- boost tip ----

TEST_F(BonusPanelsTest, EachBoostKindIsFreeOnceThenOnlyForAVideo) {
    auto* ui = UIManager::Instance();
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        ASSERT_NE(ui->ShowByName("ItemTipsPanel", 10, {Value(kind)}), nullptr);
        driver.Step();
        for (int k : {1, 2, 3})
            EXPECT_EQ(ActiveAt("layer:10/ItemTipsPanel/Box/Kinds/Kind" + std::to_string(k)), k == kind) << k;
        EXPECT_TRUE(ActiveAt("layer:10/ItemTipsPanel/Box/FreeBtn"));
        EXPECT_FALSE(ActiveAt("layer:10/ItemTipsPanel/Box/NoAd"));
        ASSERT_TRUE(Click("layer:10/ItemTipsPanel/Box/FreeBtn"));
        driver.Step();
        EXPECT_FALSE(Open("ItemTipsPanel"));
        EXPECT_EQ(buffs, (std::vector<std::pair<bool, int>>{{true, kind}}));
        buffs.clear();
    }
    // Runs after all three free uses are spent in the loop above. That loop also shows they are
    // counted per kind: using up kind 1 leaves kind 2 free.
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        ui->ShowByName("ItemTipsPanel", 10, {Value(kind)});
        driver.Step();
        EXPECT_FALSE(ActiveAt("layer:10/ItemTipsPanel/Box/FreeBtn"));
        EXPECT_TRUE(ActiveAt("layer:10/ItemTipsPanel/Box/NoAd"));
        EXPECT_FALSE(Click("layer:10/ItemTipsPanel/Box/CollectBtn"));  // covered: no video to watch
        ASSERT_TRUE(Click("layer:10/ItemTipsPanel/Box/CloseBtn"));
        driver.Step();
        EXPECT_FALSE(Open("ItemTipsPanel"));
    }
    EXPECT_TRUE(buffs.empty());
}

TEST_F(BonusPanelsTest, TheBoostVideoButtonShowsTheAdTipAndClosesWithoutABoost) {
    UIManager::Instance()->ShowByName("ItemTipsPanel", 10, {Value(2)});
    driver.Step();
    Press("layer:10/ItemTipsPanel/Box/CollectBtn");
    driver.Step();
    EXPECT_EQ(Tips(), std::vector<std::string>{"Advertising loading"});
    EXPECT_FALSE(Open("ItemTipsPanel"));
    // A long run after the panel has closed, to catch a boost that would be given late.
    driver.RunFor(30);
    EXPECT_TRUE(buffs.empty());
    // With 0 as the default, a free use that was not stored would fail here as well as one that
    // was spent.
    EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_2", 0), 1);  // the free use is still there
}

// ---- cat offer ----

TEST_F(BonusPanelsTest, TheCatOfferAsksForAVideoAndBackCloses) {
    auto* cat = dynamic_cast<CatPanel*>(UIManager::Instance()->ShowByName("CatPanel", 5));
    ASSERT_NE(cat, nullptr);
    // The panel reports 3 as its own layer but is shown on 5, and its paths below follow the layer
    // passed to ShowByName.
    EXPECT_EQ(cat->UILayer(), 3);
    UI("layer:5/CatPanel/Box/NoAd")->SetActive(false);
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/CatPanel/Box/NoAd"));  // shown every frame
    Press("layer:5/CatPanel/Box/ClaimBtn");
    EXPECT_EQ(Tips(), std::vector<std::string>{"Advertising loading"});
    driver.Step();
    // Unlike the boost tip, this panel stays open after its video button is pressed; the back
    // button closes it.
    EXPECT_TRUE(Open("CatPanel"));
    ASSERT_TRUE(Click("layer:5/CatPanel/Box/BackBtn"));
    driver.Step();
    EXPECT_FALSE(Open("CatPanel"));
}

TEST_F(BonusPanelsTest, EscapeClosesTheBoostTipAndTheCatOffer) {
    for (auto [name, layer, args] :
         {std::tuple<const char*, int, Args>{"ItemTipsPanel", 10, {Value(2)}}, {"CatPanel", 5, {}}}) {
        ASSERT_NE(UIManager::Instance()->ShowByName(name, layer, args), nullptr) << name;
        driver.Step();
        engine::EventSystem::PressKey(engine::KeyCode::Escape);
        driver.RunFrames(2);
        EXPECT_FALSE(Open(name)) << name;
    }
}

}  // namespace
