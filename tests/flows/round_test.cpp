#include <gtest/gtest.h>

#include "engine/Time.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"

namespace {

// A one-card game opened straight from the panel manager, with line awards that are always coins
// and no start-up cell awards, so that what a daub pays is known.
class RoundTest : public GameHost {
protected:
    void Open(int cards) {
        TableBuilder awards;
        awards.Rec().I(1).S("cells").IA({2}).FA({0}).IA({0});
        awards.Rec().I(3).S("lines").IA({2}).FA({0}).IA({10000});
        awards.Install("AwardConfig");
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
        GameData::SetData<int>("CallBallGuide", 1);
        GameData::SetData<int>("CardBingo", 1);
        Boot();
        ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
        game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
        ASSERT_NE(game, nullptr);
        driver.Step();
        GameData::SetEffectSeam([this](int type, double count, Action, engine::GameObject*, bool) {
            paid.push_back({type, count, engine::Time::timeAsDouble()});
        });
    }
    BaseBingoGame& Card(int i = 0) { return *game->cards()[static_cast<size_t>(i)].get(); }
    void Daub(int id, int card = 0) { Card(card).Cell(id)->CellBingo(false); }

    struct Paid {
        int type;
        double count, at;
    };
    GamePanel* game = nullptr;
    std::vector<Paid> paid;
};

TEST_F(RoundTest, OneDaubCompletingARowAndAColumnPaysBothRowFirst) {
    Open(1);
    for (int id : {1, 2, 4, 5, 8, 13, 18, 23}) Daub(id);  // row 1 and column 3 lack only cell 3
    driver.RunFor(2);
    paid.clear();
    Daub(3);
    driver.RunFor(0.1);
    ASSERT_EQ(paid.size(), 1u);
    driver.RunFor(0.5);
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_NEAR(paid[1].at - paid[0].at, 0.5, 0.05);
    EXPECT_EQ(paid[0].type, 2);
    EXPECT_EQ(paid[0].count, 500);
    EXPECT_NE(Card().Cell(1)->line.get(), nullptr);   // row 1 is highlighted
    EXPECT_NE(Card().Cell(18)->line.get(), nullptr);  // and column 3
    driver.RunFor(0.5);
    EXPECT_EQ(game->slotTimes, 0);  // handed on 1.2 s after the overlay
    driver.RunFor(1.2);
    EXPECT_EQ(game->slotTimes, 2);
    EXPECT_EQ(Card().bingoTimes, 2);
    EXPECT_FALSE(Card().IsFinish);
}

TEST_F(RoundTest, CornersAndTheFifthLineOfAFullCard) {
    Open(1);
    for (int id : {1, 5, 21}) Daub(id);
    driver.RunFor(1);
    EXPECT_EQ(Card().bingoTimes, 0);
    Daub(25);
    driver.RunFor(2);
    EXPECT_EQ(Card().bingoTimes, 1);                // the four corners alone
    for (int id : {2, 3, 4, 22, 23, 24}) Daub(id);  // rows 1 and 5
    driver.RunFor(4);
    ASSERT_EQ(Card().bingoTimes, 3);
    for (int id : {6, 11, 17, 18, 19, 20}) Daub(id);  // row 4 and column 1 both lack cell 16
    driver.RunFor(2);
    paid.clear();
    Daub(16);
    driver.RunFor(3);
    EXPECT_EQ(paid.size(), 1u);  // the 4th line pays, the 5th does not
    EXPECT_TRUE(Card().IsFinish);
    EXPECT_EQ(game->slotTimes, 1);
    EXPECT_NE(Card().Cell(20)->line.get(), nullptr);  // row 4 highlighted
    EXPECT_EQ(Card().Cell(6)->line.get(), nullptr);   // column 1 not
    EXPECT_TRUE(Card().CheckBingo().empty());         // recorded, never reported again
    EXPECT_TRUE(ActiveAt("layer:5/EndPanel"));        // the only card is finished
}

TEST_F(RoundTest, BallsRunOutAndClosingTheBallPanelEndsTheGame) {
    Open(1);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Click("layer:2/GamePanel/Rack/CallBallBtn")) << i;
        driver.RunFor(0.35);
    }
    EXPECT_EQ(game->leftCallBalls.size(), 45u);
    EXPECT_LE(GamePanel::CurCallBigon.size(), 4u);
    ASSERT_TRUE(Click("layer:2/GamePanel/Rack/CallBallBtn"));  // the 31st press
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/AddBallPanel"));
    EXPECT_EQ(game->leftCallBalls.size(), 45u);
    ASSERT_TRUE(Click("layer:5/AddBallPanel/Box/CloseBtn"));
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/EndPanel"));
}

TEST_F(RoundTest, TheEndPanelShowsTheGamesTotals) {
    struct Case {
        float dl;
        int gold;
        float key;
        const char* dlText;
        const char* offer;
        const char* keyText;
    };
    Open(1);
    for (const Case& c : {Case{0.5f, 100, 0, "0.50", "$0.50", "0"}, Case{2, 0, 25, "2", "$2", "2.5"},
                          Case{0, 3, 15, "0", nullptr, "1.5"}}) {
        SCOPED_TRACE(c.dlText);
        GameData::lastDL = c.dl;
        GameData::lastGold = c.gold;
        GameData::lastKey = c.key;
        auto* ui = UIManager::Instance();
        ui->Show<EndPanel>(5, {Value(2)});
        driver.Step();
        EXPECT_EQ(TextAt("layer:5/EndPanel/Box/Dl/DlTxt"), c.dlText);
        EXPECT_EQ(TextAt("layer:5/EndPanel/Box/Key/KeyTxt"), c.keyText);
        EXPECT_EQ(TextAt("layer:5/EndPanel/Box/Gold/GoldTxt"), std::to_string(c.gold));
        EXPECT_EQ(TextAt("layer:5/EndPanel/Box/AgainBtn/Label"), "PLAY AGAIN \n 2 CARDS");
        EXPECT_EQ(ActiveAt("layer:5/EndPanel/Box/Double"), c.offer != nullptr);
        if (c.offer) {
            EXPECT_EQ(TextAt("layer:5/EndPanel/Box/Double/DlDouble"), c.offer);
        }
        ui->ClosePanel(ui->FindUI<EndPanel>()->GetComponent<EndPanel>());
        driver.Step();
    }
}

}  // namespace
