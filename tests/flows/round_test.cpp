#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Time.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "settings/SettingPanel.h"
#include "support/BonusHost.h"
#include "support/ConfigFixture.h"
#include "ui/SmallPanels.h"

namespace {

// A one-card game opened straight from the panel manager, with line awards that are always coins
// and no start-up cell awards, so that what a daub pays is known.
class RoundTest : public BonusHost {
protected:
    void Open(int cards) {
        PlainAwardsAndNoTutorials();
        game = BootAndOpenGame(cards);
        ASSERT_NE(game, nullptr);
        CatchPayments();
    }
    // Payments land in `paid` instead of flying to the top bar (whose own seam a new game installs).
    void CatchPayments() {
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
    EXPECT_EQ(game->slotTimes, 4);  // 1 + 2 spins of the earlier daubs, still pending, and this one
    EXPECT_NE(Card().Cell(20)->line.get(), nullptr);  // row 4 highlighted
    EXPECT_EQ(Card().Cell(6)->line.get(), nullptr);   // column 1 not
    EXPECT_TRUE(Card().CheckBingo().empty());         // recorded, never reported again
    EXPECT_FALSE(ActiveAt("layer:5/EndPanel"));       // the paid line's spin comes first
    PlayOut(*game);
    EXPECT_TRUE(ActiveAt("layer:5/EndPanel"));  // the only card is finished
}

// Each of the 13 lines alone, on a fresh card: its cells but one pay nothing, the last one pays that
// line once, and only its own cells are highlighted. The cell lists are written out here rather than
// taken from the card, so a wrong cell in the card's table (a diagonal, a middle row) fails.
TEST_F(RoundTest, EachOfTheThirteenLinesAlonePaysExactlyThatLineOnce) {
    struct Case {
        const char* name;
        std::vector<int> cells;
    };
    const std::vector<Case> lines = {
        {"row 1", {1, 2, 3, 4, 5}},
        {"row 2", {6, 7, 8, 9, 10}},
        {"row 3", {11, 12, 13, 14, 15}},
        {"row 4", {16, 17, 18, 19, 20}},
        {"row 5", {21, 22, 23, 24, 25}},
        {"column B", {1, 6, 11, 16, 21}},
        {"column I", {2, 7, 12, 17, 22}},
        {"column N", {3, 8, 13, 18, 23}},
        {"column G", {4, 9, 14, 19, 24}},
        {"column O", {5, 10, 15, 20, 25}},
        {"diagonal from the top left", {1, 7, 13, 19, 25}},
        {"diagonal from the top right", {5, 9, 13, 17, 21}},
        {"four corners", {1, 5, 21, 25}},
    };
    for (const Case& line : lines) {
        SCOPED_TRACE(line.name);
        if (!game) {
            Open(1);
        } else {
            UIManager::Instance()->ClosePanel(game);
            driver.Step();
            game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(1)}));
            driver.Step();
            CatchPayments();
        }
        ASSERT_NE(game, nullptr);
        paid.clear();
        for (size_t i = 0; i + 1 < line.cells.size(); ++i) Daub(line.cells[i]);
        driver.RunFor(1);
        EXPECT_TRUE(paid.empty());
        EXPECT_EQ(Card().bingoTimes, 0);
        Daub(line.cells.back());
        driver.RunFor(3);  // paid, shown, and handed on to the slot machine
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].type, 2);
        EXPECT_EQ(paid[0].count, 500);
        EXPECT_EQ(Card().bingoTimes, 1);
        EXPECT_EQ(game->slotTimes, 1);
        std::vector<int> highlighted;
        for (int id = 1; id <= 25; ++id)
            if (Card().Cell(id)->line) highlighted.push_back(id);
        std::vector<int> expected = line.cells;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(highlighted, expected);
        EXPECT_TRUE(Card().CheckBingo().empty());  // recorded, never paid again
    }
}

// Auto-daub: a call glows first, then daubs itself through the tap's own handler once the card
// takes taps, and a line it completes pays as a tap's would. Off, a call only glows.
TEST_F(RoundTest, AutoDaubDaubsACallAfterItsGlowAndPaysTheLineAsATapWould) {
    Open(1);
    ASSERT_FALSE(SettingPanel::AutoDaub());  // off for a new player
    std::string base = "layer:2/GamePanel/Cards/Group1/card/Grid/Cell";
    auto call = [&](int cellId) {
        GamePanel::CurCallBigon = {Card().Cell(cellId)->Number()};
        EvtCenter::Emit(Evt::call_ball, Args{});
    };
    auto lock = [](bool on) {
        auto* go = UIManager::Instance()->FindUI<LockPanel>();
        auto* panel = go ? go->GetComponent<LockPanel>() : nullptr;
        ASSERT_NE(panel, nullptr);
        on ? panel->Lock() : panel->UnLock();
    };

    call(7);
    driver.RunFor(2);
    EXPECT_TRUE(ActiveAt(base + "7/Ready"));
    EXPECT_FALSE(Card().Cell(7)->IsBingo());

    SettingPanel::AutoDaub(true);
    // Under the input lock a finger cannot reach the card: the daub waits for it to lift.
    lock(true);
    call(3);
    driver.RunFor(BaseBingoGame::kAutoDaubDelay / 2);
    EXPECT_TRUE(ActiveAt(base + "3/Ready"));  // the glow shows first
    driver.RunFor(2);
    EXPECT_FALSE(Card().Cell(3)->IsBingo());
    lock(false);
    driver.RunFor(0.1);
    EXPECT_TRUE(Card().Cell(3)->IsBingo());
    EXPECT_FALSE(ActiveAt(base + "3/Ready"));

    for (int id : {1, 2, 4}) Daub(id);
    driver.RunFor(2);
    paid.clear();
    long before = BaseBingoGame::AutoDaubsMade();
    call(5);  // the last of row 1
    driver.RunFor(BaseBingoGame::kAutoDaubDelay / 2);
    EXPECT_FALSE(Card().Cell(5)->IsBingo());
    driver.RunFor(BaseBingoGame::kAutoDaubDelay);
    EXPECT_TRUE(Card().Cell(5)->IsBingo());
    EXPECT_EQ(BaseBingoGame::AutoDaubsMade(), before + 1);
    driver.RunFor(3);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].type, 2);
    EXPECT_EQ(paid[0].count, 500);
    EXPECT_EQ(Card().bingoTimes, 1);
    EXPECT_EQ(game->slotTimes, 1);
    EXPECT_NE(Card().Cell(1)->line.get(), nullptr);
    // The spin the line gave comes first: a call meanwhile waits for the bonus round.
    call(7);
    driver.RunFor(2);
    EXPECT_FALSE(Card().Cell(7)->IsBingo());
    game->slotTimes = 0;  // as if spun: the bonus step ends, the machine and the card's overlay go
    EvtCenter::Emit(Evt::finish_turntable, Args{});
    driver.RunFor(0.5);
    // The award that comes up then covers the card, too: collected, the daub goes in.
    const std::string collect = "layer:10/CommonAwardPanel/Box/CollectBtn";
    if (ActiveAt(collect)) {
        EXPECT_FALSE(Card().Cell(7)->IsBingo());
        ASSERT_TRUE(Click(collect));
        driver.RunFor(0.5);
    }
    EXPECT_TRUE(Card().Cell(7)->IsBingo());
    size_t payments = paid.size();
    driver.RunFor(3);
    EXPECT_EQ(paid.size(), payments);  // the line is not paid again
    EXPECT_EQ(Card().bingoTimes, 1);
}

// A new game fills its numbers without a word; the restart line is written only by a restart.
TEST_F(RoundTest, OnlyARealRestartOfTheCallsSaysSo) {
    Open(1);
    EXPECT_EQ(game->leftCallBalls.size(), 75u);
    EXPECT_FALSE(Logged(engine::LogType::Log, "重新开始游戏"));
    game->CallBallClick();
    driver.RunFor(0.35);
    EXPECT_EQ(game->leftCallBalls.size(), 74u);
    game->RestartGame();
    EXPECT_TRUE(Logged(engine::LogType::Log, "重新开始游戏"));
    EXPECT_EQ(game->leftCallBalls.size(), 75u);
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

TEST_F(RoundTest, DoublingAndAwardsOnACell) {
    Open(1);
    TableCell& cell = *Card().Cell(7);
    cell.Double(2);  // no award yet: nothing happens
    EXPECT_EQ(cell.Double(), 1);
    cell.AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(2));
    cell._awardCount = 500;
    cell.AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(1));  // never replaced
    EXPECT_EQ(cell.AwardConfig()->id(), 2);
    cell.Double(2);
    cell.Double(3);
    cell.Double(4);  // beyond the last level
    EXPECT_EQ(cell.Double(), 3);
    EXPECT_EQ(cell._awardCount, 2000);
    EXPECT_TRUE(ActiveAt("layer:2/GamePanel/Cards/Group1/card/Grid/Cell7/Award"));
    TableCell& other = *Card().Cell(8);
    other.AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(1));
    other._awardCount = 0.5;
    other.Double(3);
    EXPECT_EQ(other._awardCount, 1.0);
    cell.CellBingo(false);  // daubing pays the doubled amount and hides the picture
    ASSERT_FALSE(paid.empty());
    EXPECT_EQ(paid.back().type, 2);
    EXPECT_EQ(paid.back().count, 2000);
    EXPECT_FALSE(ActiveAt("layer:2/GamePanel/Cards/Group1/card/Grid/Cell7/Award"));
    EXPECT_EQ(TextAt("layer:2/GamePanel/Cards/Group1/card/Grid/Cell7/Num"), "");
    EXPECT_TRUE(ActiveAt("layer:2/GamePanel/Cards/Group1/card/Grid/Cell7/Daub"));
}

TEST_F(RoundTest, ADaubCompletingNothingHidesTheOverlaysOfUnfinishedCards) {
    Open(1);
    int ends = 0;
    EvtCenter::On(Evt::finish_turntable, [&](const Payload&) { ++ends; });
    Card().bingoObj()->SetActive(true);
    Daub(12);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Card().bingoObj()->activeSelf());
    driver.RunFor(0.1);
    EXPECT_FALSE(ActiveAt("layer:1000/LockPanel/Lock"));
    EXPECT_TRUE(paid.empty());
}

// Only the last four calls may be daubed: touching the number called five calls ago does nothing.
TEST_F(RoundTest, TheLastFourCallsLightUpAndTakeTouches) {
    Open(1);
    std::vector<int> calls;
    for (int i = 0; i < 5; ++i) {
        game->CallBallClick();
        calls.push_back(GamePanel::CurCallBigon.back());
        driver.RunFor(0.35);
    }
    EXPECT_EQ(GamePanel::CurCallBigon, std::vector<int>(calls.begin() + 1, calls.end()));
    auto cellOf = [&](int n) -> TableCell* {
        for (int id = 1; id <= 25; ++id)
            if (Card().Cell(id)->Number() == n) return Card().Cell(id);
        return nullptr;
    };
    // The caller favours numbers on the card, so these calls are on it (the fixture's seed).
    TableCell* old = cellOf(calls[0]);
    TableCell* recent = cellOf(calls[1]);
    ASSERT_NE(old, nullptr) << calls[0];
    ASSERT_NE(recent, nullptr) << calls[1];
    EXPECT_EQ(old->NumberColor().r, 0.0f);
    EXPECT_EQ(recent->NumberColor().r, 1.0f);
    std::string base = "layer:2/GamePanel/Cards/Group1/card/Grid/Cell";
    EXPECT_FALSE(ActiveAt(base + std::to_string(old->index) + "/Ready"));
    EXPECT_TRUE(ActiveAt(base + std::to_string(recent->index) + "/Ready"));
    ASSERT_TRUE(Click(base + std::to_string(old->index)));
    EXPECT_FALSE(old->IsBingo());
    ASSERT_TRUE(Click(base + std::to_string(recent->index)));
    EXPECT_TRUE(recent->IsBingo());
    EXPECT_TRUE(ActiveAt(base + std::to_string(recent->index) + "/Daub"));
}

TEST_F(RoundTest, CallsFavourDaubableNumbersAndEndWhenNoneAreLeft) {
    Open(2);
    // A column with nothing left to daub on either card still calls a number of that column.
    for (int c = 0; c < 2; ++c)
        for (int id : Card(c).SelectCanBingoColumn(0)) Daub(id, c);
    driver.RunFor(3);
    game->ballCount = 1000;
    std::set<int> called;
    for (int i = 0; i < 75; ++i) {
        game->CallBallClick();
        ASSERT_FALSE(GamePanel::CurCallBigon.empty());
        called.insert(GamePanel::CurCallBigon.back());
        driver.RunFor(0.35);
    }
    EXPECT_EQ(called.size(), 75u);  // every number once
    EXPECT_TRUE(game->leftCallBalls.empty());
    EXPECT_FALSE(ActiveAt("layer:5/EndPanel"));
    game->CallBallClick();  // the 76th call finds nothing
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/EndPanel"));
}

// The fixed amounts of cells and lines come from the card count's record, the dollars by the
// player's game number with the last one repeating.
TEST_F(RoundTest, DollarAwardsByGamesPlayedAndCards) {
    struct Case {
        int gamesBefore, cards;
        float dl, coins;
    };
    for (const Case& c : {Case{0, 1, 0.5f, 500}, Case{1, 2, 0.4f, 1100}, Case{7, 1, 0.1f, 500},
                          Case{7, 2, 0.2f, 1100}, Case{0, 4, 0.68f, 3500}}) {
        SCOPED_TRACE(std::to_string(c.gamesBefore) + " games, " + std::to_string(c.cards) + " cards");
        GameData::SetData<int>("GameTime", c.gamesBefore);
        if (!game)
            Open(c.cards);
        else
            game =
                dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(c.cards)}));
        ASSERT_NE(game, nullptr);
        EXPECT_FLOAT_EQ(game->cellFixedDlAward, c.dl);
        EXPECT_FLOAT_EQ(game->cellFixedGoldAward, c.coins);
        EXPECT_EQ(GameData::GetData<int>("GameTime", 0), c.gamesBefore + 1);
        EXPECT_EQ(game->cards().size(), static_cast<size_t>(c.cards));
        UIManager::Instance()->ClosePanel(game);
        driver.Step();
    }
}

TEST_F(RoundTest, SpaceCallsAndEscapeClosesTheTopDialog) {
    auto space = [] {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::Key;
        e.key = engine::KeyCode::Other;
        e.text = "Space";
        engine::EventSystem::Inject(e);
    };
    Open(1);
    space();
    driver.Step();
    EXPECT_EQ(game->ballCount, 29);
    EXPECT_EQ(GamePanel::CurCallBigon.size(), 1u);
    // A dialog over the game keeps the key as it keeps a finger: the prize center, opened from the
    // game's own button.
    ASSERT_TRUE(Click("layer:2/GamePanel/Bottom/PrizeBtn"));
    driver.Step();
    ASSERT_TRUE(ActiveAt("layer:5/PrizePanel"));
    driver.RunFor(3);  // the first call's roll is over
    space();
    driver.Step();
    EXPECT_EQ(game->ballCount, 29);
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFrames(2);
    ASSERT_EQ(UI("layer:5/PrizePanel"), nullptr);
    Click("layer:2/GamePanel/Bottom/HelpBtn");
    ASSERT_TRUE(ActiveAt("layer:2/GamePanel/Help"));
    space();  // not while the help page is up
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFor(0.4);
    EXPECT_FALSE(ActiveAt("layer:2/GamePanel/Help"));
    EXPECT_EQ(game->ballCount, 29);
    game->ballCount = 0;
    space();  // no balls left: the offer
    driver.Step();
    ASSERT_TRUE(ActiveAt("layer:5/AddBallPanel"));
    engine::EventSystem::PressKey(engine::KeyCode::Escape);  // declines it: the game ends
    driver.Step();
    EXPECT_EQ(UI("layer:5/AddBallPanel"), nullptr);
    ASSERT_TRUE(ActiveAt("layer:5/EndPanel"));
    engine::EventSystem::PressKey(engine::KeyCode::Escape);  // and home
    driver.RunFrames(2);
    EXPECT_EQ(UI("layer:2/GamePanel"), nullptr);
    EXPECT_TRUE(ActiveAt("layer:5/HomePanel"));
}

// Ball records where one column takes every call: record 6 (B) with the early-days weights, record
// 7 (I) with the later ones.
void InstallColumns() {
    TableBuilder balls;
    for (int id = 1; id <= 10; ++id) {
        std::vector<int32_t> numbers;
        int col = (id - 1) % 5;
        for (int n = 1; n <= 15; ++n) numbers.push_back(15 * col + n);
        balls.Rec().I(id).I(10 + col + 1).I(id == 7 ? 10000 : 0).I(id == 6 ? 10000 : 0).IA(numbers);
    }
    balls.Install("BingoGameConfig");
}

TEST_F(RoundTest, TheColumnWeightsFollowTheDaysPlayed) {
    struct Case {
        int days, low, high;
    };
    for (const Case& c : {Case{1, 1, 15}, Case{8, 16, 30}}) {
        SCOPED_TRACE(c.days);
        InstallColumns();
        GameData::SetData<int>("GameDays", c.days);
        if (!game) {
            Open(1);
        } else {
            UIManager::Instance()->ClosePanel(game);
            driver.Step();
            game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(1)}));
        }
        for (int i = 0; i < 5; ++i) {
            game->CallBallClick();
            int n = GamePanel::CurCallBigon.back();
            EXPECT_GE(n, c.low);
            EXPECT_LE(n, c.high);
            TableCell* onCard = nullptr;  // the call favours a number the card can daub
            for (int id : Card().SelectCanBingoColumn(c.low == 1 ? 0 : 1))
                if (Card().Cell(id)->Number() == n) onCard = Card().Cell(id);
            ASSERT_NE(onCard, nullptr) << n;
            onCard->IsBingo(true);
            driver.RunFor(0.35);
        }
    }
    // With the whole column daubed the call still comes from the column's record.
    game->CallBallClick();
    EXPECT_GE(GamePanel::CurCallBigon.back(), 16);
    EXPECT_LE(GamePanel::CurCallBigon.back(), 30);
}

TEST_F(RoundTest, PlayAgainChargesTheCardsAgainOrOffersCards) {
    GameData::SetData<int>("Hp", 3);
    Open(2);
    EXPECT_EQ(GameData::Hp(), 1);
    game->EndGame();
    driver.Step();
    ASSERT_TRUE(Click("layer:5/EndPanel/Box/AgainBtn"));  // 1 card held, 2 needed
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/AddCardPanel"));
    ASSERT_TRUE(Click("layer:5/AddCardPanel/Box/CloseBtn"));
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/EndPanel"));
    GameData::Hp(5);
    ASSERT_TRUE(Click("layer:5/EndPanel/Box/AgainBtn"));
    driver.RunFrames(2);
    EXPECT_EQ(UI("layer:5/EndPanel"), nullptr);
    EXPECT_EQ(GameData::Hp(), 3);
    ASSERT_NE(GamePanel::Running(), nullptr);
    EXPECT_EQ(GamePanel::Running()->cards().size(), 2u);
    EXPECT_EQ(GamePanel::Running()->ballCount, 30);
    EXPECT_EQ(UI("layer:2")->childCount(), 1u);  // the old game is gone
}

}  // namespace
