#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/TimerManager.h"
#include "engine/core/Time.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/BoostPanels.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "support/BonusHost.h"
#include "support/ConfigFixture.h"

namespace {

// A game with no start-up cell awards and coin line awards, opened straight from the panel manager;
// boosts are used as the tip panel uses them, through the Buff event.
class BoostsTest : public BonusHost {
protected:
    void Open(int cards) {
        PlainAwardsAndNoTutorials();
        game = BootAndOpenGame(cards);
        ASSERT_NE(game, nullptr);
        Watch();
    }
    // The game's top bar takes over what cells pay; the test takes it back.
    void Watch() {
        // The Action handed over is dropped, not called, so nothing that waits for a payment's
        // effect to end runs in these tests.
        GameData::SetEffectSeam([this](int type, double count, Action, engine::GameObject*, bool) {
            paid.push_back({type, count});
        });
    }
    // The first game, or a fresh one in place of the last.
    void NewGame(int cards) {
        // Only the first call boots. Later calls close the old panel and give it two frames before
        // the next one opens. The list of payments is not emptied here, so a test that counts them
        // over several games must clear it itself.
        if (!game) return Open(cards);
        UIManager::Instance()->ClosePanel(game);
        driver.RunFrames(2);
        game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
        ASSERT_NE(game, nullptr);
        driver.Step();
        Watch();
    }
    // The second value picks the boost: 1 fills empty cells, 2 doubles awards, 3 daubs cells.
    static void Use(int kind) { EvtCenter::Emit(Evt::Buff, {Value(true), Value(kind)}); }
    BaseBingoGame& Card(int i = 0) { return *game->cards()[static_cast<size_t>(i)].get(); }
    TableCell& Cell(int id, int card = 0) { return *Card(card).Cell(id); }
    // The amount is written after the config, so the number given here is the one that stands.
    void Give(TableCell& c, int collectId, double amount) {
        c.AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(collectId));
        c._awardCount = amount;
    }
    // Collect id -> number of cells of the first card carrying it.
    std::map<int, int> AwardsOnCard() {
        // An id that no cell carries has no entry; callers index the returned map with [], which
        // gives 0 for it.
        std::map<int, int> out;
        for (int id = 1; id <= 25; ++id)
            if (Cell(id).AwardConfig()) ++out[Cell(id).AwardConfig()->id()];
        return out;
    }
    int PaidOf(int type) const {
        return static_cast<int>(
            std::count_if(paid.begin(), paid.end(), [type](const Paid& p) { return p.type == type; }));
    }

    struct Paid {
        int type;
        double count;
    };
    GamePanel* game = nullptr;
    std::vector<Paid> paid;
};

TEST_F(BoostsTest, RandomAwardsFillEmptyCellsUnlessTheAwardIsLimited) {
    struct Case {
        const char* name;
        int empty;  // cells without an award; the others carry one key piece each
        float dl;   // a balance above every dollar band limits dollars
        int coins, dollars;
        bool daubedOnTheWay = false;  // the player daubs cell 1 while the boost flies
    };
    // The set is coin, coin, dollar. With two empty cells the dollar finds no place, giving 2 and
    // 0. When dollars are limited the dollar is left out and no coin replaces it.
    const Case cases[] = {
        {"two empty cells", 2, 0, 2, 0},
        {"three empty cells", 3, 0, 2, 1},
        {"a full card", 25, 0, 2, 1},
        {"dollars limited", 25, 500, 2, 0},
        {"a cell daubed on the way", 1, 0, 0, 0, true},
    };
    // Collect ids in the order the first use of a fresh game hands them out; 2 is coins and 1 is
    // dollars.
    const int firstSet[] = {2, 2, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewGame(1);
        // Set in every case, so the balance of 500 from the limited case does not reach the next
        // one.
        GameData::DL(c.dl);
        // Key pieces occupy the cells above c.empty, leaving cells 1 to c.empty as the only places
        // for an award. With 25 empty the loop does not run.
        for (int id = c.empty + 1; id <= 25; ++id) Give(Cell(id), 10, 1);
        Use(1);
        driver.RunFor(0.5);
        EXPECT_NE(UI("layer:2/Fly_Buff_1"), nullptr);  // still on its way
        EXPECT_EQ(AwardsOnCard()[2], 0);
        // Every other cell carries a key piece, so once cell 1 is daubed the boost has nowhere
        // left to put an award.
        if (c.daubedOnTheWay) Cell(1).IsBingo(true);
        driver.RunFor(0.3);
        auto awards = AwardsOnCard();
        EXPECT_EQ(awards[2], c.coins);
        EXPECT_EQ(awards[1], c.dollars);
        if (c.empty <= 3 && !c.daubedOnTheWay) {  // no more cells than awards: each one, in order
            for (int id = 1; id <= c.empty; ++id) {
                ASSERT_NE(Cell(id).AwardConfig(), nullptr) << id;
                EXPECT_EQ(Cell(id).AwardConfig()->id(), firstSet[id - 1]) << id;
            }
        }
        for (int id = 1; id <= 25; ++id) {
            auto& award = Cell(id).AwardConfig();
            // Key pieces came from the set-up above; whatever else is on the card came from the
            // boost and must carry the game's fixed amount for its kind.
            if (!award || award->id() == 10) continue;
            double want = award->id() == 1 ? game->cellFixedDlAward : game->cellFixedGoldAward;
            EXPECT_FLOAT_EQ(static_cast<float>(Cell(id)._awardCount), static_cast<float>(want)) << id;
        }
        driver.RunFor(0.8);
        EXPECT_EQ(UI("layer:2/Fly_Buff_1"), nullptr);  // gone 0.75 s after landing
    }
}

TEST_F(BoostsTest, ThreeUsesOfRandomAwardsCycleTheSets) {
    Open(1);
    // Three uses fill 9 of the 25 cells, so no use runs short of empty ones.
    const int dollarsPerUse[] = {1, 0, 1};  // sets (2, 2, 1), (2, 2, 2), (2, 2, 1)
    int coins = 0, dollars = 0;
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE(use);
        Use(1);
        driver.RunFor(0.8);
        auto awards = AwardsOnCard();
        // Awards stay on the card between uses, so the earlier totals are subtracted. After the
        // second use there are 1 dollar and 5 coins, a gain of 0 and 3.
        EXPECT_EQ(awards[1] - dollars, dollarsPerUse[use]);
        EXPECT_EQ(awards[2] - coins, 3 - dollarsPerUse[use]);
        dollars = awards[1];
        coins = awards[2];
        EXPECT_EQ(game->randBuffType, (use + 1) % 3);
    }
}

TEST_F(BoostsTest, DoublingRaisesAtMostThreeCellsAndTwoDollarCells) {
    struct Setup {
        int id, collectId, level;
    };
    struct Case {
        const char* name;
        std::vector<Setup> cells;
        std::vector<int> levels;  // after the boost, by the order above
        int daubed = 0;           // a cell daubed before the boost
    };
    // With three dollar cells only 4 and 9 rise, as two is the most for dollars, and 17 keeps its
    // level. In the second case the three cells below level 3 all rise.
    const Case cases[] = {
        {"three dollar cells", {{4, 1, 1}, {9, 1, 2}, {17, 1, 1}}, {2, 3, 1}},
        {"a cell at level 3 is never chosen", {{2, 2, 3}, {5, 2, 1}, {6, 2, 2}, {7, 1, 1}}, {3, 2, 3, 2}},
        {"two dollars and a coin cell", {{1, 1, 1}, {2, 2, 1}, {3, 1, 1}}, {2, 2, 2}},
        {"a daubed cell is never chosen", {{8, 2, 1}, {12, 2, 1}}, {1, 2}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewGame(1);
        std::vector<double> before;
        for (const Setup& s : c.cells) {
            Give(Cell(s.id), s.collectId, 100);
            for (int l = 2; l <= s.level; ++l) Cell(s.id).Double(l);
            // Read after the starting level is set, so the later comparison sees only what the
            // boost itself did.
            before.push_back(Cell(s.id)._awardCount);
        }
        if (c.daubed) Cell(c.daubed).IsBingo(true);
        Use(2);
        driver.RunFor(0.8);
        for (size_t i = 0; i < c.cells.size(); ++i) {
            TableCell& cell = Cell(c.cells[i].id);
            EXPECT_EQ(cell.Double(), c.levels[i]) << "cell " << c.cells[i].id;
            // A cell whose level did not move must keep its amount exactly; one that rose must
            // hold twice what was recorded.
            EXPECT_EQ(cell._awardCount, before[i] * (cell.Double() == c.cells[i].level ? 1 : 2));
        }
    }
}

TEST_F(BoostsTest, FreeDaubsDaubEachCellOnceAndPayItsAwardOnce) {
    struct Case {
        const char* name;
        std::vector<int> undaubed;
        bool playerDaubsFirst;  // the player daubs the last cell while the boost flies
    };
    const Case cases[] = {
        {"one undaubed cell", {13}, false},
        {"two undaubed cells", {7, 19}, false},
        {"the player is quicker", {13}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewGame(1);
        for (int id = 1; id <= 25; ++id)
            if (std::find(c.undaubed.begin(), c.undaubed.end(), id) == c.undaubed.end())
                Cell(id).IsBingo(true);
        // Because lines pay another type, counting payments of type 1 counts cell awards alone.
        for (int id : c.undaubed) Give(Cell(id), 1, 0.25);  // lines pay coins, cells dollars
        int scores = 0;
        // Registered after the set-up daubs, so only daubs made from here on are counted.
        EvtCenter::On(Evt::add_score, game, [&](const Payload&) { ++scores; });
        paid.clear();
        Use(3);
        driver.RunFor(0.3);
        // This takes the full daub path, with score and payment, before the boost lands. The boost
        // must then leave the cell alone: one score, one payment, and isBuffBingo still false.
        if (c.playerDaubsFirst) Cell(c.undaubed[0]).CellBingo(false);
        driver.RunFor(0.5);
        for (int id : c.undaubed) {
            EXPECT_TRUE(Cell(id).IsBingo()) << id;
            EXPECT_EQ(Cell(id).isBuffBingo, !c.playerDaubsFirst) << id;
        }
        EXPECT_EQ(scores, static_cast<int>(c.undaubed.size()));
        EXPECT_EQ(PaidOf(1), static_cast<int>(c.undaubed.size()));
        driver.RunFor(3);
    }
}

TEST_F(BoostsTest, ABoostEmptiesTheMeterAndTheMeterOffersOnce) {
    Open(1);
    engine::Image* meter = game->buffMeter();
    ASSERT_NE(meter, nullptr);
    // 0 and 7 are none of the three boosts, yet the event must reset the meter for them too.
    for (int kind : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(kind);
        meter->fillAmount(0.6f);
        game->curBuffProgress = 4;
        game->lastBuff = 99;
        Use(kind);
        EXPECT_EQ(meter->fillAmount(), 0);
        EXPECT_EQ(game->curBuffProgress, 0);
        EXPECT_EQ(game->lastBuff, 0);
    }
    struct Case {
        float fill;
        int64_t pending;
        bool offers;
    };
    // An offer needs a completely full meter and a lastBuff of zero. Making the offer sets
    // lastBuff, which is what holds back a second one; a pending value of either sign blocks it.
    for (const Case& c : {Case{1, 0, true}, Case{0.99f, 0, false}, Case{1, 42, false}, Case{1, -42, false}}) {
        SCOPED_TRACE(std::to_string(c.fill) + " " + std::to_string(c.pending));
        meter->fillAmount(c.fill);
        game->lastBuff = c.pending;
        game->CheckBuff();
        if (c.offers)
            EXPECT_NE(game->lastBuff, 0);
        else
            EXPECT_EQ(game->lastBuff, c.pending);
    }
}

TEST_F(BoostsTest, TheBoostButtonsTakeTouchesBesideTheCards) {
    for (int cards : {1, 2, 4}) {
        SCOPED_TRACE(cards);
        NewGame(cards);
        // Exact places are checked for two cards only; the other layouts just have to keep the
        // buttons on screen and off the cards.
        const engine::Vector2 twoCards[] = {{435, 810}, {435, 610}, {435, 410}};
        for (int k = 1; k <= 3; ++k) {
            std::string buff = "layer:2/GamePanel/Bottom/Buff" + std::to_string(k);
            EXPECT_TRUE(Click(buff + "/Btn")) << k;
            driver.Step();
            // The tip of that kind opens over the game; close it for the next button.
            auto* tip = UIManager::Instance()->FindUIByName("ItemTipsPanel");
            ASSERT_NE(tip, nullptr) << k;
            EXPECT_EQ(tip->GetComponent<ItemTipsPanel>()->type, k);
            tip->GetComponent<ItemTipsPanel>()->DestorySelf();
            driver.Step();
            auto at = UI(buff)->transform().anchoredPosition();
            if (cards == 2) {
                EXPECT_EQ(at.x, twoCards[k - 1].x);
                EXPECT_EQ(at.y, twoCards[k - 1].y);
            }
            // Inside the screen and clear of every card.
            auto b = UI(buff + "/Btn")->transform().GetWorldCorners();
            EXPECT_GE(b[0].x, 0);
            EXPECT_LE(b[2].x, 1080);
            for (auto& card : game->cards()) {
                auto r = card->transform().GetWorldCorners();
                // Corner 0 is the bottom left and corner 2 the top right. Being separated along
                // one axis is enough, and edges that merely touch count as apart.
                bool apart = b[2].x <= r[0].x || b[0].x >= r[2].x || b[2].y <= r[0].y || b[0].y >= r[2].y;
                EXPECT_TRUE(apart) << "boost " << k << " over card " << card->BaseIndex;
            }
        }
    }
}

TEST_F(BoostsTest, TheCatShowsAndHidesInTurn) {
    driver.frameTime(0.25);  // whole seconds fall on frames
    Open(1);
    // The changes fall at 30, 150, 209, 269 and 328 s, and the checks around them sit half a
    // second to either side. The text drops once per whole second shown: at 149.5 s, 119 have
    // passed of 120, leaving 00:01.
    struct Check {
        double at;  // seconds since the game opened
        bool shown;
        const char* text;
    };
    // 30 s hidden, 120 s shown, 59 s hidden, 60 s shown, 59 s hidden ...
    const Check checks[] = {{29.5, false, nullptr}, {30.5, true, "02:00"},   {31.5, true, "01:59"},
                            {149.5, true, "00:01"}, {150.5, false, nullptr}, {209.5, true, "01:00"},
                            {210.5, true, "00:59"}, {269.5, false, nullptr}, {328.5, true, "01:00"}};
    double now = 0;
    for (const Check& c : checks) {
        // RunFor takes a duration, so the absolute check times are turned into differences.
        driver.RunFor(c.at - now);
        now = c.at;
        SCOPED_TRACE(c.at);
        EXPECT_EQ(ActiveAt("layer:2/GamePanel/CatBtn"), c.shown);
        if (c.text) {
            EXPECT_EQ(TextAt("layer:2/GamePanel/CatBtn/Time"), c.text);
        }
    }
    // A touch hides it for 59 s.
    driver.RunFor(30);
    // At 358.5 s the button is about halfway through the 60 s showing that began at 328 s, so it
    // can be touched.
    ASSERT_TRUE(Click("layer:2/GamePanel/CatBtn"));
    EXPECT_FALSE(ActiveAt("layer:2/GamePanel/CatBtn"));
    driver.RunFor(58.5);
    EXPECT_FALSE(ActiveAt("layer:2/GamePanel/CatBtn"));
    driver.RunFor(1);
    EXPECT_TRUE(ActiveAt("layer:2/GamePanel/CatBtn"));
    EXPECT_EQ(TextAt("layer:2/GamePanel/CatBtn/Time"), "01:00");
    // Closing the game ends its countdown.
    int64_t id = game->catCutDown;
    // The id was copied first because the panel must not be read once closed. Timers live in
    // TimerManager, outside the panel, so the countdown has to be removed explicitly.
    UIManager::Instance()->ClosePanel(game);
    driver.RunFrames(2);
    for (auto& t : TimerManager::timers()) EXPECT_NE(t->id, id);
}

}  // namespace
