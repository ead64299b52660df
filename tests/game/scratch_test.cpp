#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/core/Random.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScratchMask.h"
#include "game/bonus/ScratchPanel.h"
#include "game/home/CommonAwardPanel.h"
#include "support/BonusHost.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"

namespace {

constexpr const char* kPanel = "layer:5/ScratchPanel";
constexpr const char* kCover = "layer:5/ScratchPanel/Board/Card/Cover";
constexpr const char* kOffer = "layer:5/ScratchPanel/Offer";
constexpr const char* kHelp = "layer:5/ScratchPanel/Help";
constexpr const char* kCollect = "layer:10/CommonAwardPanel/Box/CollectBtn";

// One prize record of the scratch table.
struct Prize {
    int collectId, prizeId = 0, prizeMax = 0, iconCount = 3;
    float awardCount = 1;
    int odds = 10000;
};
void ScratchTable(const std::vector<Prize>& prizes) {
    TableBuilder t;
    int id = 0;
    for (const Prize& p : prizes)
        t.Rec().I(++id).I(p.collectId).I(p.prizeId).I(p.prizeMax).I(p.iconCount).F(p.awardCount).I(p.odds);
    t.Install("ScratchCardConfig");
}

// The scratch card over the home screen of a fresh install, with what it pays and the flow events it
// raises recorded.
class ScratchTest : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        ASSERT_TRUE(BootToHome());
        GameData::SetEffectSeam([this](int type, double count, Action, engine::GameObject*, bool) {
            paid.push_back({type, count});
        });
        EvtCenter::On(Evt::finish_turntable, [this](const Payload&) { ++finished; });
    }
    void TearDown() override {
        GameData::isOrganic = true;
        GameHost::TearDown();
        engine::Resources::ClearMemoryAssets();
    }

    ScratchPanel* Open() {
        auto* p = dynamic_cast<ScratchPanel*>(UIManager::Instance()->ShowByName("ScratchPanel", 5));
        driver.Step();
        return p;
    }
    engine::ScratchMask* Cover() const {
        auto* go = UI(kCover);
        return go ? go->GetComponent<engine::ScratchMask>() : nullptr;
    }
    // Wipes the cover off row by row, as a finger would.
    void ScratchAll() {
        auto& rt = UI(kCover)->transform();
        engine::Rect r = rt.rect();
        for (float fy = 0.05f; fy < 1; fy += 0.15f) {
            engine::Vector2 a = rt.TransformPoint({r.x + 2, r.y + fy * r.height});
            engine::Vector2 b = rt.TransformPoint({r.xMax() - 2, r.y + fy * r.height});
            engine::EventSystem::PointerDown(a);
            driver.Step();
            engine::EventSystem::PointerMove(b);
            engine::EventSystem::PointerUp(b);
            driver.Step();
        }
    }
    bool Grey(ScratchPanel& p, size_t cell) const { return p.img[cell] && p.img[cell]->grey(); }
    std::string AwardSource() const {
        auto* go = UIManager::Instance()->FindUI<CommonAwardPanel>();
        auto* panel = go && go->activeInHierarchy() ? go->GetComponent<CommonAwardPanel>() : nullptr;
        return panel ? panel->fromPanel : "";
    }
    int PaidOf(int type) const {
        return int(std::count_if(paid.begin(), paid.end(), [type](auto& p) { return p.first == type; }));
    }

    std::vector<std::pair<int, double>> paid;
    int finished = 0;
};

// ---- the prize draw ----

TEST_F(ScratchTest, OddsBelowTheWholeLeaveTheRestOfTheDrawsWithoutAPrize) {
    // 7,000 of 10,000 in three energy-card records (a prize no balance caps).
    ScratchTable({{9, 0, 0, 3, 1, 3000}, {9, 0, 0, 3, 2, 2500}, {9, 0, 0, 3, 3, 1500}});
    std::map<float, int> won;
    int none = 0;
    for (int i = 0; i < 10000; ++i) {
        auto w = ScratchPanel::GetAward();
        if (w)
            ++won[w->awardCount()];
        else
            ++none;
    }
    EXPECT_NEAR(none, 3000, 200);
    EXPECT_NEAR(won[1], 3000, 200);
    EXPECT_NEAR(won[2], 2500, 200);
    EXPECT_NEAR(won[3], 1500, 200);
    ScratchTable({});
    EXPECT_EQ(ScratchPanel::GetAward(), nullptr) << "no records, no prize";
}

TEST_F(ScratchTest, APrizeIsWithheldWhenThePlayerCannotHaveIt) {
    // Coins from a band up to 1,000 held; dollars from a band up to $1.
    TableBuilder gold;
    gold.Rec().I(1).F(1000).IA({100, 200});
    gold.Install("GoldConfig");
    TableBuilder dl;
    dl.Rec().I(1).F(1).IA({1, 51}).B(false);
    dl.Install("DLConfig");
    struct Case {
        const char* what;
        Prize prize;
        float piecesHeld;
        int gold;
        float dl;
        bool organic;
        bool wins;  // every draw (a gift card: all but the draws of its withheld piece), or none
    };
    const Case cases[] = {
        {"a piece with four of five held", {4, 3, 5, 3, 1}, 4, 0, 0, true, true},
        {"a piece with five of five held", {4, 3, 5, 3, 1}, 5, 0, 0, true, false},
        {"coins within the band", {2, 0, 0, 3, 100}, 0, 1000, 0, true, true},
        {"coins above every band", {2, 0, 0, 3, 100}, 0, 1001, 0, true, false},
        {"dollars within the band", {1, 0, 0, 3, 0.05f}, 0, 0, 0.5f, true, true},
        {"dollars above every band", {1, 0, 0, 3, 0.05f}, 0, 0, 2, true, false},
        {"a gift-card piece for an organic player", {6, 0, 0, 3, 1}, 0, 0, 0, true, false},
        {"a gift-card piece otherwise", {6, 0, 0, 3, 1}, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchTable({c.prize});
        GameData::SetData<float>("Prize_3", c.piecesHeld);
        GameData::Gold(c.gold);
        GameData::DL(c.dl);
        GameData::isOrganic = c.organic;
        int wins = 0;
        for (int i = 0; i < 200; ++i) {
            auto w = ScratchPanel::GetAward();
            if (!w) continue;
            ++wins;
            EXPECT_EQ(w->collect_id(), c.prize.collectId);
            if (c.prize.collectId == 6) {
                // The piece number, never the withheld one.
                EXPECT_GE(w->awardCount(), 1);
                EXPECT_LE(w->awardCount(), 25);
                EXPECT_NE(int(w->awardCount()), GameData::GetData<int>("YMX_Limit_6", 1));
            } else {
                EXPECT_EQ(w->awardCount(), c.prize.awardCount);
            }
        }
        if (!c.wins)
            EXPECT_EQ(wins, 0);
        else if (c.prize.collectId == 6)
            EXPECT_NEAR(wins, 200 * 24 / 25, 12);  // one piece in 25 is never given
        else
            EXPECT_EQ(wins, 200);
    }
}

// ---- the layout ----

TEST_F(ScratchTest, APrizeShowsItsCountOfSymbolsAndNoFillerShowsThreeTimes) {
    ScratchTable({{9}});
    ScratchPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->img.size(), 9u);
    struct Case {
        const char* what;
        std::vector<Prize> table;
        int symbol;  // -1: no prize
    };
    const Case cases[] = {
        {"energy cards", {{9}}, 9},
        {"a piece of prize 3, shown as symbol 13", {{4, 3, 50}}, 13},
        {"coins, one of the fillers", {{2, 0, 0, 3, 50}}, 2},
        {"no prize", {{9, 0, 0, 3, 1, 0}}, -1},
    };
    GameData::Gold(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchTable(c.table);
        for (int seed = 1; seed <= 150; ++seed) {
            engine::Random::InitState(seed);
            panel->InitView();
            ASSERT_EQ(panel->iconIds.size(), 9u);
            EXPECT_EQ(panel->winList, c.symbol);
            std::map<int, int> counts;
            for (int id : panel->iconIds) ++counts[id];
            for (auto [id, n] : counts) {
                if (id == c.symbol)
                    EXPECT_EQ(n, 3) << "seed " << seed;
                else
                    EXPECT_LE(n, 2) << "seed " << seed << " id " << id;
            }
            for (size_t i = 0; i < 9; ++i)
                EXPECT_EQ(panel->img[i]->spritePath(), ScratchPanel::SymbolSprite(panel->iconIds[i]));
        }
    }
    // Pictures: a collectible's first one up to 10, a prize's piece from 11.
    EXPECT_EQ(ScratchPanel::SymbolSprite(2), "Texture/items/coin");
    EXPECT_EQ(ScratchPanel::SymbolSprite(6), "Texture/items/gift_card_10_piece");
    EXPECT_EQ(ScratchPanel::SymbolSprite(13),
              *ConfigMgr::Instance()->GetConfig<PrizeConfig>(3)->puzzlePath());
}

// ---- a visit ----

// The first card: the guide goes with the first touch, the card shows itself once however often the
// cover reports, greys all but the prize, pays through the award panel, then offers the second card.
// The second card (as the video's reward would lay it out) ends the visit.
TEST_F(ScratchTest, TwoCardsAVisitEachRevealedOnce) {
    ScratchTable({{9, 0, 0, 3, 1}});
    GameData::Hp(0);
    ScratchPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->scratchTimes, 2);
    EXPECT_TRUE(ActiveAt(std::string(kPanel) + "/Board/Card/Guide"));
    engine::ScratchMask* cover = Cover();
    ASSERT_NE(cover, nullptr);

    auto& rt = UI(kCover)->transform();
    engine::EventSystem::PointerDown(rt.worldCenter());
    engine::EventSystem::PointerUp(rt.worldCenter());
    driver.Step();
    EXPECT_FALSE(ActiveAt(std::string(kPanel) + "/Board/Card/Guide"));
    EXPECT_FALSE(panel->startCor);

    for (int i = 0; i < 5; ++i) cover->onProgress.Invoke(0.9f);  // reported again and again
    EXPECT_TRUE(panel->startCor);
    EXPECT_EQ(panel->scratchTimes, 1);
    EXPECT_TRUE(cover->revealed());
    EXPECT_FALSE(cover->inputEnabled());
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(Grey(*panel, i), panel->iconIds[i] != 9) << i;
    driver.RunFor(0.9);
    EXPECT_EQ(AwardSource(), "");
    driver.RunFor(0.2);
    ASSERT_EQ(AwardSource(), "ScratchPanel");
    EXPECT_FALSE(cover->inputEnabled());
    ASSERT_TRUE(Click(kCollect));
    driver.RunFor(0.5);
    EXPECT_EQ(GameData::Hp(), 1) << "one energy card, paid once";
    EXPECT_TRUE(ActiveAt(kOffer));
    EXPECT_EQ(cover->progress(), 0) << "the cover whole again";
    EXPECT_FALSE(cover->inputEnabled());
    EXPECT_EQ(finished, 0);

    // No video ever comes: a cover keeps the ad button out of reach and the offer stays.
    EXPECT_TRUE(ActiveAt(std::string(kOffer) + "/Box/NoAd"));
    EXPECT_FALSE(Click(std::string(kOffer) + "/Box/AdBtn"));
    driver.RunFor(0.5);
    EXPECT_TRUE(ActiveAt(kOffer));
    // What the video's reward does.
    UI(kOffer)->SetActive(false);
    cover->inputEnabled(true);
    panel->InitView();
    for (size_t i = 0; i < 9; ++i) EXPECT_FALSE(Grey(*panel, i)) << i;
    ScratchAll();
    EXPECT_EQ(panel->scratchTimes, 0);
    driver.RunFor(1.1);
    ASSERT_TRUE(Click(kCollect));
    driver.RunFor(0.5);
    EXPECT_EQ(GameData::Hp(), 2);
    EXPECT_EQ(UIManager::Instance()->FindUIByName("ScratchPanel"), nullptr);
    EXPECT_EQ(finished, 1);
}

TEST_F(ScratchTest, ACardWithoutAPrizeGreysAllAndGoesStraightToTheOffer) {
    ScratchTable({{9, 0, 0, 3, 1, 0}});
    ScratchPanel* panel = Open();
    ScratchAll();
    ASSERT_TRUE(panel->startCor);
    for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(Grey(*panel, i)) << i;
    driver.RunFor(1.1);
    EXPECT_EQ(AwardSource(), "");
    EXPECT_TRUE(ActiveAt(kOffer));
    // Escape takes the way out the offer gives.
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFor(0.2);
    EXPECT_EQ(UIManager::Instance()->FindUIByName("ScratchPanel"), nullptr);
    EXPECT_EQ(finished, 1);
}

TEST_F(ScratchTest, HelpSwitchesTheCoverOffAndEscapeClosesIt) {
    ScratchTable({{9}});
    Open();
    ASSERT_TRUE(Click(std::string(kPanel) + "/Board/HelpBtn"));
    EXPECT_TRUE(ActiveAt(kHelp));
    EXPECT_FALSE(Cover()->inputEnabled());
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.Step();
    EXPECT_FALSE(ActiveAt(kHelp));
    EXPECT_TRUE(Cover()->inputEnabled());
    EXPECT_TRUE(ActiveAt(kPanel)) << "Escape closed the help page only";
}

// A card can be left before it shows itself, by its close button or by Escape, untouched or half
// rubbed: nothing was paid for it and nothing of its prize is credited, the flow waiting on it goes
// on, and the next visit deals a fresh free card.
TEST_F(ScratchTest, ACardLeftBeforeItShowsItselfCostsNothing) {
    ScratchTable({{2, 0, 0, 3, 100}});
    enum class Way { CloseButton, Escape, HalfRubbedThenEscape };
    int visits = 0;
    for (Way way : {Way::CloseButton, Way::Escape, Way::HalfRubbedThenEscape}) {
        SCOPED_TRACE(int(way));
        paid.clear();
        ScratchPanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->scratchTimes, 2) << "a fresh visit: its first card free";
        EXPECT_TRUE(Cover()->inputEnabled());
        if (way == Way::HalfRubbedThenEscape) {
            Cover()->onProgress.Invoke(0.5f);
            ASSERT_FALSE(panel->startCor);
        }
        if (way == Way::CloseButton)
            ASSERT_TRUE(Click(std::string(kPanel) + "/Board/CloseBtn"));
        else
            engine::EventSystem::PressKey(engine::KeyCode::Escape);
        driver.RunFor(1.5);
        EXPECT_EQ(UIManager::Instance()->FindUIByName("ScratchPanel"), nullptr);
        EXPECT_TRUE(paid.empty());
        EXPECT_EQ(AwardSource(), "");
        EXPECT_EQ(finished, ++visits);
    }
}

// Once the card has shown itself it pays before it can be left: the close button and Escape wait
// until its award is collected, and the prize is paid once.
TEST_F(ScratchTest, ARevealedCardPaysBeforeItCanBeLeft) {
    ScratchTable({{2, 0, 0, 3, 100}});
    ScratchPanel* panel = Open();
    ScratchAll();
    ASSERT_TRUE(panel->startCor);
    EXPECT_FALSE(Click(std::string(kPanel) + "/Board/CloseBtn"));
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFor(1.1);
    ASSERT_EQ(AwardSource(), "ScratchPanel");
    engine::EventSystem::PressKey(engine::KeyCode::Escape);  // the award panel keeps it
    driver.Step();
    ASSERT_EQ(AwardSource(), "ScratchPanel");
    ASSERT_TRUE(Click(kCollect));
    driver.RunFor(0.5);
    EXPECT_EQ(PaidOf(2), 1);
    EXPECT_TRUE(ActiveAt(kOffer));
    EXPECT_EQ(finished, 0);
}

// The award panel of a card may go without its collect: closed from elsewhere, or shown again for
// another award. The card's prize is then paid once by the card itself and the card moves on; a
// collect pays it once and nothing more.
TEST_F(ScratchTest, TheCardsPrizeIsPaidOnceHoweverItsAwardPanelGoes) {
    ScratchTable({{2, 0, 0, 3, 100}});
    TableBuilder gold;
    gold.Rec().I(1).F(1e9f).IA({100, 200});
    gold.Install("GoldConfig");
    enum class Way { Collected, Closed, Replaced };
    for (Way way : {Way::Collected, Way::Closed, Way::Replaced}) {
        SCOPED_TRACE(int(way));
        paid.clear();
        ScratchPanel* panel = Open();
        ScratchAll();
        driver.RunFor(1.1);
        ASSERT_EQ(AwardSource(), "ScratchPanel");
        auto* award = UIManager::Instance()->FindUI<CommonAwardPanel>()->GetComponent<CommonAwardPanel>();
        if (way == Way::Collected) {
            ASSERT_TRUE(Click(kCollect));
        } else if (way == Way::Closed) {
            UIManager::Instance()->ClosePanel(award);
        } else {
            UIManager::Instance()->Show<CommonAwardPanel>(
                10, {Value(std::any(std::vector<CommonAward>{{9, 1, 0}})), Value(std::string("CatPanel"))});
        }
        driver.RunFor(0.5);
        EXPECT_EQ(PaidOf(2), 1);
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].second, 100);
        EXPECT_TRUE(ActiveAt(kOffer)) << "the card moved on";
        EXPECT_EQ(panel->scratchTimes, 1);
        if (way == Way::Replaced) {
            ASSERT_TRUE(Click(kCollect));  // the other award pays itself only
            driver.RunFor(0.5);
            EXPECT_EQ(PaidOf(2), 1);
            EXPECT_TRUE(ActiveAt(kOffer));
        }
        driver.RunFor(1);
        EXPECT_EQ(PaidOf(2), 1) << "nothing later pays it again";
        ASSERT_TRUE(Click(std::string(kOffer) + "/Box/NoThanksBtn"));
        driver.Step();
    }
    EXPECT_EQ(finished, 3);
}

// The home screen's Scratch button opens the card; a collect from a card that has gone meanwhile
// pays and resets nothing that is not there.
TEST_F(ScratchTest, TheHomeButtonOpensItAndALateCollectIsHarmless) {
    ScratchTable({{9, 0, 0, 3, 1}});
    ASSERT_TRUE(Click("layer:1/HomePanel/Bottom/ScratchBtn"));
    driver.Step();
    EXPECT_TRUE(ActiveAt(kPanel));
    EXPECT_TRUE(Reported("Scratch_click"));
    ScratchAll();
    driver.RunFor(1.1);
    ASSERT_EQ(AwardSource(), "ScratchPanel");
    UIManager::Instance()->ClosePanel(ScratchPanel::Instance());
    driver.Step();
    GameData::Hp(0);
    ASSERT_TRUE(Click(kCollect));
    driver.RunFor(0.5);
    EXPECT_EQ(GameData::Hp(), 1);
    EXPECT_EQ(UIManager::Instance()->FindUIByName("ScratchPanel"), nullptr);
}

// ---- from the bingo round ----

class ScratchFromTheRoundTest : public BonusHost {
protected:
    void TearDown() override {
        GameData::isOrganic = true;
        BonusHost::TearDown();
        engine::Resources::ClearMemoryAssets();
    }
};

// A scratch line of a player who is not organic opens the card before the line's spins; the card's
// end lets the round go on to them.
TEST_F(ScratchFromTheRoundTest, TheRoundsScratchLineOpensTheCardAndGoesOnWhenItCloses) {
    PlainAwardsAndNoTutorials();
    ScratchTable({{9, 0, 0, 3, 1, 0}});  // a card without a prize
    GamePanel* game = BootAndOpenGame(1);
    ASSERT_NE(game, nullptr);
    GameData::isOrganic = false;
    game->OpenSlotGame(2, true);
    driver.Step();
    ASSERT_TRUE(ActiveAt(kPanel));
    EXPECT_FALSE(ActiveAt(kSlotView));
    UI(kCover)->GetComponent<engine::ScratchMask>()->onProgress.Invoke(1.f);
    driver.RunFor(1.1);
    ASSERT_TRUE(Click(std::string(kOffer) + "/Box/NoThanksBtn"));
    driver.Step();
    EXPECT_EQ(UIManager::Instance()->FindUIByName("ScratchPanel"), nullptr);
    EXPECT_TRUE(ActiveAt(kSlotView)) << "the line's spins come next";
    EXPECT_EQ(game->slotTimes, 2);
}

}  // namespace
