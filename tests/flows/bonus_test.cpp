#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "game/slots/SlotGame.h"
#include "support/BonusHost.h"
#include "support/ConfigFixture.h"

namespace {

constexpr const char* kGame = "layer:2/GamePanel";
constexpr const char* kWheelDisc = "layer:2/GamePanel/Turntable/Track/WheelPosition/Wheel";
constexpr const char* kWheelPos = "layer:2/GamePanel/Turntable/Track/WheelPosition";
constexpr const char* kLock = "layer:1000/LockPanel/Lock";

// One record of the wheel table.
struct Segment {
    int collect = 2;
    float cout = 0;
    int probability = 0;
    std::vector<float> scale{1, 1, 1};
};

// Twelve segments 30 degrees apart; position 11 is the no-win fallback.
void InstallWheel(std::vector<std::pair<size_t, Segment>> set) {
    std::vector<Segment> segs(12);
    for (size_t j = 0; j < 11; ++j) segs[j].cout = 100.0f * static_cast<float>(j + 1);
    segs[11] = {0, 0, 0, {1, 1, 1}};
    for (auto& [at, seg] : set) segs[at] = seg;
    int total = 0;
    for (auto& s : segs) total += s.probability;
    segs[11].probability += 10000 - total;
    TableBuilder t;
    for (size_t j = 0; j < 12; ++j)
        t.Rec()
            .I(static_cast<int>(j) + 1)
            .I(segs[j].collect)
            .F(segs[j].cout)
            .I(static_cast<int>(30 * j))
            .I(segs[j].probability)
            .S(segs[j].collect == 0 ? "Texture/items/wheel_try_again" : "Texture/items/coin")
            .FA(segs[j].scale);
    t.Install("TurntableConfig");
}

// Box levels 1 and 2, each a bar of 10 points filled 5 a daub, paying 100 coins.
void InstallBoxes(float perScore = 5, float total = 10) {
    TableBuilder t;
    for (int id : {1, 2}) t.Rec().I(id).S("box").F(perScore).F(total).IA({2}).FA({100}).IA({10000});
    t.Install("BoxConfig");
}

// Coin bands: one that pays 100 whatever the balance, or none (coins limited).
void InstallGold(bool limited) {
    TableBuilder t;
    if (!limited) t.Rec().I(1).F(1e9f).IA({100, 101});
    t.Install("GoldConfig");
}

// A seed whose first draws satisfy pred.
uint32_t SeedWhere(const std::function<bool()>& pred) {
    for (uint32_t s = 1; s < 200000; ++s) {
        engine::Random::InitState(s);
        if (pred()) return s;
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

// A game opened straight from the panel manager: line awards are always coins, cells carry none,
// the box bar takes 100 daubs per step and the wheel always lands on 300 coins at 90 degrees.
class BonusTest : public BonusHost {
protected:
    void SetUp() override {
        BonusHost::SetUp();
        engine::Resources::ClearMemoryAssets();
        PlainAwardsAndNoTutorials();
        InstallBoxes(1, 300);
        InstallWheel({{3, {2, 300, 10000}}});
        InstallGold(false);
    }
    void TearDown() override {
        engine::Resources::ClearMemoryAssets();
        BonusHost::TearDown();
    }

    void Open(int cards = 1) {
        if (!booted_) {
            Boot();
            ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
            UIManager::Instance()->ClosePanel(HomePanel::Instance());
            booted_ = true;
        }
        auto* ui = UIManager::Instance();
        for (const char* name : {"EndPanel", "GamePanel", "CommonAwardPanel"})
            if (auto* go = ui->FindUIByName(name)) ui->ClosePanel(go->GetComponent<BaseUI>());
        driver.Step();
        game = dynamic_cast<GamePanel*>(ui->ShowByName("GamePanel", 2, {Value(cards)}));
        ASSERT_NE(game, nullptr);
        driver.Step();
    }
    BaseBingoGame& Card(int i = 0) { return *game->cards()[static_cast<size_t>(i)].get(); }
    void Daub(int id) { Card().Cell(id)->CellBingo(false); }
    engine::RectTransform& At(const std::string& path) { return UI(path)->transform(); }
    float Fill(const std::string& path) { return UI(path)->GetComponent<engine::Image>()->fillAmount(); }
    // The treasure box closes: its panel when it is there, otherwise what that panel sends.
    void CloseBox() {
        auto* ui = UIManager::Instance();
        if (auto* go = ui->FindUIByName("TreasureBoxPanel"))
            ui->ClosePanel(go->GetComponent<BaseUI>());
        else
            EvtCenter::Emit(Evt::finish_turntable, Args{});
        driver.Step();
    }
    // Counts finish_turntable from here on in finishes_.
    void CountFinishes() {
        EvtCenter::On(Evt::finish_turntable, [this](const Payload&) { ++finishes_; });
    }

    GamePanel* game = nullptr;
    int finishes_ = 0;

private:
    bool booted_ = false;
};

TEST_F(BonusTest, TheFlowsOrderOfPrecedence) {
    enum class Next { Nothing, Box, Slots, Wheel, End };
    struct Case {
        const char* what;
        bool ended;
        float keys;
        bool wheelUp, scratch;
        int spins;
        bool wheelEarned, finished;
        Next next;
    };
    const Case cases[] = {
        {"an ended game does nothing more", true, 30, false, false, 2, true, true, Next::Nothing},
        {"the box comes before the spins", false, 30, false, false, 2, true, false, Next::Box},
        {"no box while the wheel is up", false, 30, true, false, 2, false, false, Next::Slots},
        {"an organic player's scratch line goes to the spins", false, 0, false, true, 2, false, false,
         Next::Slots},
        {"the spins come before the wheel", false, 0, false, false, 2, true, false, Next::Slots},
        {"the wheel when no spin is left", false, 0, false, false, 0, true, true, Next::Wheel},
        {"then the end check", false, 0, false, false, 0, false, true, Next::End},
        {"an unfinished game goes on", false, 0, false, false, 0, false, false, Next::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::SetData<float>("Key", c.keys);
        Open();
        if (c.ended) UIManager::Instance()->Show<EndPanel>(5, {Value(1)});
        if (c.wheelUp) UI(kWheel)->SetActive(true);
        game->isTurntabel = c.wheelEarned;
        Card().IsFinish = c.finished;
        game->OpenSlotGame(c.spins, c.scratch);
        driver.Step();
        Next seen = Next::Nothing;
        if (ActiveAt(kSlotView))
            seen = Next::Slots;
        else if (!c.wheelUp && ActiveAt(kWheel))
            seen = Next::Wheel;
        else if (!c.ended && ActiveAt("layer:5/EndPanel"))
            seen = Next::End;
        driver.RunFor(1.3);
        if (game->keyAmount == c.keys - 30) seen = Next::Box;
        EXPECT_EQ(static_cast<int>(seen), static_cast<int>(c.next));
        EXPECT_FALSE(game->isScratch);
        EXPECT_EQ(UI("layer:5/ScratchPanel"), nullptr);
        if (c.next == Next::Wheel) {
            EXPECT_FALSE(game->isTurntabel);
        }
        if (c.next == Next::Slots) {
            EXPECT_FALSE(game->spinLock);
        }
    }
}

// A daub that completes a row and a column: two spins, each shown again until used, then the wheel a
// box step earned, its award panel, and the end check, which finds the card unfinished.
TEST_F(BonusTest, ADaubPayingTwoLinesLeadsThroughTwoSpinsAndTheWheel) {
    Open();
    CountFinishes();
    for (int id : {1, 2, 4, 5, 8, 13, 18, 23}) Daub(id);
    driver.RunFor(2);
    game->isTurntabel = true;  // as a box step gives
    int before = finishes_;
    Daub(3);
    driver.RunFor(2.5);
    ASSERT_EQ(game->slotTimes, 2);
    EXPECT_TRUE(ActiveAt(kSlotView));
    EXPECT_NE(Card().Cell(1)->line.get(), nullptr);  // the paid lines stay lit while the machine is up
    EXPECT_NE(Card().Cell(18)->line.get(), nullptr);

    ASSERT_TRUE(SpinOnce(*game));
    EXPECT_EQ(game->slotTimes, 1);
    EXPECT_TRUE(ActiveAt(kSlotView));
    EXPECT_FALSE(ActiveAt(kWheel));
    EXPECT_EQ(Card().Cell(1)->line.get(), nullptr);  // the first finished spin clears them
    EXPECT_FALSE(Card().bingoObj()->activeSelf());

    ASSERT_TRUE(SpinOnce(*game));
    EXPECT_EQ(game->slotTimes, 0);
    EXPECT_FALSE(ActiveAt(kSlotView));
    ASSERT_TRUE(ActiveAt(kWheel));
    EXPECT_FALSE(game->isTurntabel);
    EXPECT_EQ(game->TurntableTimes, 1);
    int afterSpins = finishes_;
    EXPECT_EQ(afterSpins - before, 2);

    driver.RunFor(1.25);
    EXPECT_NEAR(At(kWheelPos).anchoredPosition().y, 1133, 1e-3);
    driver.RunFor(5.05);
    EXPECT_NEAR(engine::RectTransform::NormalizeAngle(At(kWheelDisc).localRotationZ()), 90, 1e-2);
    EXPECT_TRUE(ActiveAt(std::string(kWheelPos) + "/Ef"));
    EXPECT_TRUE(AwardSource().empty());
    driver.RunFor(1.5);
    ASSERT_EQ(AwardSource(), "BingoGame");
    auto* panel = UIManager::Instance()->FindUI<CommonAwardPanel>()->GetComponent<CommonAwardPanel>();
    ASSERT_EQ(panel->award.size(), 1u);
    EXPECT_EQ(panel->award[0].collectId, 2);
    EXPECT_EQ(panel->award[0].count, 300);
    EXPECT_FALSE(ActiveAt(kWheel));  // no spin left
    EXPECT_EQ(finishes_, afterSpins);
    int gold = GameData::Gold();
    ASSERT_TRUE(CollectAward());
    driver.RunFor(2);
    EXPECT_EQ(finishes_, afterSpins + 1);
    EXPECT_EQ(GameData::Gold(), gold + 300);
    EXPECT_FALSE(ActiveAt("layer:5/EndPanel"));
}

TEST_F(BonusTest, ThirtyKeyPiecesOpenTheTreasureBox) {
    struct Case {
        const char* what;
        float held, won;
        bool secondHandOff;             // another line routine hands over spins during the wait
        std::vector<float> afterBoxes;  // pieces left after each box of this flow
    };
    const Case cases[] = {
        {"20 held and a key won", 20, 10, false, {0}},
        {"60 held: two boxes at two flows", 60, 0, false, {30, 0}},
        {"a second hand-off does not pay twice", 60, 0, true, {30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::SetData<float>("Key", c.held);
        Open();
        if (c.won > 0) EvtCenter::Emit(Evt::add_key, {Value(c.won)});
        EXPECT_EQ(game->keyAmount, c.held + c.won);
        game->OpenSlotGame(1, false);
        bool again = c.secondHandOff;
        for (float left : c.afterBoxes) {
            driver.Step();
            EXPECT_FALSE(ActiveAt(kSlotView));
            EXPECT_TRUE(ActiveAt(kLock));
            driver.RunFor(0.6);
            if (again) game->OpenSlotGame(1, false);
            again = false;
            driver.RunFor(0.65);
            EXPECT_FALSE(ActiveAt(kLock));
            EXPECT_EQ(game->keyAmount, left);
            EXPECT_EQ(GameData::GetData<float>("Key", -1), left);
            CloseBox();
        }
        EXPECT_TRUE(ActiveAt(kSlotView));  // then the spins, the second hand-off's added
        EXPECT_EQ(game->slotTimes, c.secondHandOff ? 2 : 1);
    }
}

// Lines of two cards paid close together, and a line whose hand-off opens the treasure box: the
// input lock holds until the last of them is over, and every paid line keeps its spin.
TEST_F(BonusTest, OverlappingLinesAndTheBoxKeepTheLockAndEverySpin) {
    for (bool box : {false, true}) {
        SCOPED_TRACE(box ? "with the box" : "two cards");
        Open(2);
        auto daubRow = [this](int card) {
            for (int id = 1; id <= 5; ++id)
                game->cards()[static_cast<size_t>(card)]->Cell(id)->CellBingo(false);
        };
        daubRow(0);
        if (box) game->keyAmount = 30;  // the row's hand-off finds three keys
        driver.RunFor(0.4);
        if (!box) daubRow(1);
        driver.RunFor(1.6);  // the first card has handed over its spin
        EXPECT_EQ(game->slotTimes, 1);
        EXPECT_TRUE(ActiveAt(kLock)) << "the second card (or the box) still holds the lock";
        driver.RunFor(1.2);
        EXPECT_FALSE(ActiveAt(kLock));
        if (box) {
            EXPECT_EQ(game->keyAmount, 0);
            CloseBox();
        }
        EXPECT_EQ(game->slotTimes, box ? 1 : 2);
        EXPECT_TRUE(ActiveAt(kSlotView));
    }
}

// The box opened by a daub that completes nothing, while the same daubs' row is still being paid:
// the box's wait ends first and leaves the lock to the line, which hands over its spin.
TEST_F(BonusTest, TheBoxLeavesTheLockToALineStillBeingPaid) {
    GameData::SetData<float>("Key", 30.0f);
    Open(1);
    for (int id = 1; id <= 5; ++id)
        Daub(id);  // the first four complete nothing: the flow runs, the box opens
    driver.RunFor(1.4);
    EXPECT_EQ(game->keyAmount, 0);
    EXPECT_TRUE(ActiveAt(kLock)) << "the row is still being paid";
    driver.RunFor(0.6);
    EXPECT_FALSE(ActiveAt(kLock));
    EXPECT_EQ(game->slotTimes, 1);
}

// A line of another card paid while a spin runs adds its spin and leaves the running one alone.
TEST_F(BonusTest, SpinsHandedOverDuringASpinAreAdded) {
    Open(2);
    game->OpenSlotGame(1, false);
    game->DoSpin();
    ASSERT_TRUE(game->spinLock);
    game->OpenSlotGame(1, false);
    EXPECT_TRUE(game->spinLock);
    EXPECT_EQ(game->slotTimes, 1);
    game->DoSpin();  // ignored: the first spin is still running
    EXPECT_EQ(game->slotTimes, 1);
}

// The other card's last spin ends in the pause after a card's last paid line, before that line's
// spin is handed over: every card is finished, yet the game waits for that spin and ends after it.
TEST_F(BonusTest, ASpinEndingBeforeTheLastLinesHandOffKeepsTheGameForItsSpin) {
    Open(2);
    BaseBingoGame& other = Card(1);
    other.bingoTimes = other.maxBingoTime;  // all its lines paid; their last spin is running
    other.IsFinish = true;
    game->spinLock = true;
    Card().bingoTimes = Card().maxBingoTime - 1;
    for (int id = 1; id <= 4; ++id) Card().Cell(id)->IsBingo(true);
    Daub(5);             // the card's last paid line
    driver.RunFor(0.6);  // paid: the card is finished, its spin still to come
    ASSERT_TRUE(Card().IsFinish);
    ASSERT_EQ(game->slotTimes, 0);
    EvtCenter::Emit(Evt::finish_turntable, Args{});  // the running spin is over
    driver.Step();
    EXPECT_FALSE(ActiveAt("layer:5/EndPanel"));
    driver.RunFor(1.3);
    EXPECT_EQ(game->slotTimes, 1);
    EXPECT_TRUE(ActiveAt(kSlotView));
    EXPECT_FALSE(ActiveAt("layer:5/EndPanel"));
    ASSERT_TRUE(SpinOnce(*game));
    driver.RunFor(0.5);
    EXPECT_EQ(game->slotTimes, 0);
    EXPECT_TRUE(ActiveAt("layer:5/EndPanel"));
}

// A spin without a win ends while three keys are held: the treasure box's opening wait that follows
// keeps the input lock, so nothing (the call button, the cat) takes a tap that the box would cover.
TEST_F(BonusTest, TheBoxsWaitAfterASpinKeepsTheInputLock) {
    Open();
    game->OpenSlotGame(1, false);
    ASSERT_TRUE(ActiveAt(kSlotView));
    UI(kSlotView)->GetComponent<SlotGame1>()->InitConfig({});  // no win
    EvtCenter::Emit(Evt::add_key, {Value(30.0f)});             // pieces that landed after the hand-off
    ASSERT_TRUE(Click(kSpinBtn));
    ASSERT_TRUE(driver.RunUntil([this] { return !game->spinLock; }, 15));
    EXPECT_TRUE(game->OpeningBox());
    EXPECT_TRUE(ActiveAt(kLock));
    EXPECT_FALSE(Click("layer:2/GamePanel/Rack/CallBallBtn"));
    driver.RunFor(1.3);
    EXPECT_TRUE(ActiveAt("layer:10/TreasureBoxPanel"));
}

TEST_F(BonusTest, KeysShowAsSlotsAndAPieceCount) {
    struct Case {
        float held;
        std::vector<float> fills;
        const char* count;
    };
    for (const Case& c : {Case{0, {0, 0, 0}, "0"}, Case{23, {1, 1, 0}, "3"}, Case{39.5f, {1, 1, 1}, "9"},
                          Case{47, {1, 1, 1}, "7"}}) {
        SCOPED_TRACE(c.held);
        GameData::SetData<float>("Key", c.held);
        Open();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Fill("layer:2/GamePanel/Bonus/Keys/Key" + std::to_string(i) + "/Fill"), c.fills[i]);
        EXPECT_EQ(TextAt("layer:2/GamePanel/Bonus/Keys/SpImg/Badge/SpKey"), c.count);
    }
}

// A piece flies from the piece icon to a key slot when the count it lands on is a whole number of
// keys; the count itself changes at once.
TEST_F(BonusTest, APieceFliesWhenTheCountIsWholeKeys) {
    struct Case {
        float held;
        std::optional<float> won;  // none: an add_key without a payload
        int slot;                  // -1: no flight
    };
    const Case cases[] = {{10, 1, 0},  {20, 3, 1}, {30, 5, 2},  {40, 1, 2}, {10, std::nullopt, 0},
                          {12, 1, -1}, {0, 1, -1}, {20, 10, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " + " + (c.won ? std::to_string(*c.won) : "nothing"));
        GameData::SetData<float>("Key", c.held);
        Open();
        GameData::lastKey = 0;
        if (c.won)
            EvtCenter::Emit(Evt::add_key, {Value(*c.won)});
        else
            EvtCenter::Emit(Evt::add_key);
        float now = c.held + c.won.value_or(0);
        EXPECT_EQ(game->keyAmount, now);
        EXPECT_EQ(GameData::GetData<float>("Key", -1), now);
        EXPECT_EQ(GameData::lastKey, c.won.value_or(0));
        engine::GameObject* fly = UI(std::string(kGame) + "/Fly_SP");
        ASSERT_EQ(fly != nullptr, c.slot >= 0);
        if (!fly) continue;
        auto from = game->spImg()->transform().position();
        EXPECT_NEAR(fly->transform().position().x, from.x, 1e-2);
        EXPECT_NEAR(fly->transform().position().y, from.y, 1e-2);
        driver.RunFor(0.8);
        auto to = game->keySlot(static_cast<size_t>(c.slot))->transform().position();
        EXPECT_NEAR(fly->transform().position().x, to.x, 1e-2);
        EXPECT_NEAR(fly->transform().position().y, to.y, 1e-2);
        driver.RunFor(1.6);
        EXPECT_NE(UI(std::string(kGame) + "/Fly_SP"), nullptr);  // stays 1.75 s after landing
        driver.RunFor(0.3);
        EXPECT_EQ(UI(std::string(kGame) + "/Fly_SP"), nullptr);
    }
}

TEST_F(BonusTest, TheKeyTipShowsForThreeSecondsOrUntilTheNextCall) {
    Open();
    const std::string tips = "layer:2/GamePanel/Rack/Tips";
    EXPECT_TRUE(ActiveAt(tips));  // at the start of a game
    driver.RunFor(3.1);
    EXPECT_FALSE(ActiveAt(tips));
    ASSERT_TRUE(Click("layer:2/GamePanel/Bonus/Keys/SpImg"));
    EXPECT_TRUE(ActiveAt(tips));
    driver.RunFor(2.8);
    EXPECT_TRUE(ActiveAt(tips));
    driver.RunFor(0.3);
    EXPECT_FALSE(ActiveAt(tips));
    // It sits over the rack's slots: a call takes them back at once.
    ASSERT_TRUE(Click("layer:2/GamePanel/Bonus/Keys/SpImg"));
    ASSERT_TRUE(Click("layer:2/GamePanel/Rack/CallBallBtn"));
    EXPECT_FALSE(ActiveAt(tips));
}

// With per_score half of total_score each daub reaches a step: the thirds at 0.5, 1 and 1.5 of the
// bar; the last one restarts the bar on the next level, and the last level stays.
TEST_F(BonusTest, TheBoxBarStepsAtThirdsAndMovesUpALevel) {
    InstallBoxes(5, 10);
    Open();
    struct Step {
        float progress, fill, next;
        int level;
        std::vector<bool> on;
    };
    const Step steps[] = {
        {5, 0.5f, 0.6666667f, 1, {true, false, false}},
        {10, 1, 1, 1, {true, true, true}},
        {0, 0, 0.33333334f, 2, {false, false, false}},
        {5, 0.5f, 0.6666667f, 2, {true, false, false}},
        {10, 1, 1, 2, {true, true, true}},
        {0, 0, 0.33333334f, 2, {false, false, false}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("daub " + std::to_string(i + 1));
        const Step& s = steps[i];
        EvtCenter::Emit(Evt::add_score, Args{});
        driver.Step();
        EXPECT_EQ(GameData::GetData<float>("BoxProgress", -1), s.progress);
        EXPECT_EQ(GameData::GetData<float>("LastBoxProgress", -1), s.next);
        EXPECT_EQ(GameData::GetData<int>("BoxLevel", 1), s.level);
        EXPECT_FLOAT_EQ(Fill("layer:2/GamePanel/Bonus/Box/Bar/Fill"), s.fill);
        for (size_t m = 0; m < 3; ++m) {
            std::string mark = "layer:2/GamePanel/Bonus/Box/Bar/Mark" + std::to_string(m);
            EXPECT_EQ(ActiveAt(mark + "/On"), s.on[m]) << m;
            EXPECT_NE(ActiveAt(mark + "/Off"), s.on[m]) << m;
        }
        // Each step gives either the award panel or a wheel spin for the flow.
        bool panel = AwardSource() == "AddScore";
        EXPECT_NE(panel, game->isTurntabel);
        if (panel) CollectAward();
        game->isTurntabel = false;
        driver.Step();
    }
}

TEST_F(BonusTest, TheStepDrawGivesTheAwardPanelBelow41) {
    InstallBoxes(5, 10);
    Open();
    for (int draw : {40, 41}) {
        SCOPED_TRACE(draw);
        GameData::SetData<float>("BoxProgress", 0.0f);
        GameData::SetData<float>("LastBoxProgress", 0.33333334f);
        uint32_t seed = SeedWhere([draw] { return engine::Random::Range(0, 100) == draw; });
        engine::Random::InitState(seed);
        EvtCenter::Emit(Evt::add_score, Args{});
        driver.Step();
        EXPECT_EQ(AwardSource() == "AddScore", draw < 41);
        EXPECT_EQ(game->isTurntabel, draw >= 41);
        if (!AwardSource().empty()) CollectAward();
        game->isTurntabel = false;
        driver.Step();
    }
}

TEST_F(BonusTest, BoxAwardsAndTheirFallback) {
    struct Case {
        const char* what;
        int level;  // asked for
        int collect;
        float cout;
        int odds;
        bool dollarsLimited;
        std::optional<int> fallbackDraw;  // the 0..99 draw when the box gives nothing
        int wantId;                       // 0: one card or one key piece
        float wantCount;
    };
    const Case cases[] = {
        {"dollars", 1, 1, 0.5f, 10000, false, std::nullopt, 1, 0.5f},
        {"coins drawn from the bands", 1, 2, 0, 10000, false, std::nullopt, 2, 100},
        {"dollars while the dollar table pays nothing: a card", 1, 1, 0.5f, 10000, true, 50, 9, 1},
        {"dollars while the dollar table pays nothing: a piece", 1, 1, 0.5f, 10000, true, 51, 10, 1},
        {"weights short of the draw", 1, 2, 100, 0, false, 50, 9, 1},
        {"a gift card for an organic player", 1, 6, 1, 10000, false, std::nullopt, 0, 1},
        {"no such level", 99, 2, 100, 10000, false, 50, 9, 1},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableBuilder box;
        box.Rec().I(1).S("box").F(1).F(10).IA({c.collect}).FA({c.cout}).IA({c.odds});
        box.Install("BoxConfig");
        TableBuilder dl;
        if (!c.dollarsLimited) dl.Rec().I(1).F(1e9f).IA({50, 51}).B(false);
        dl.Install("DLConfig");
        if (c.fallbackDraw) {
            // The box's weight draw comes first when the level exists.
            int draw = *c.fallbackDraw;
            bool ownDraw = c.level == 1;
            uint32_t seed = SeedWhere([&] {
                if (ownDraw) engine::Random::Range(1, 10001);
                return engine::Random::Range(0, 100) == draw;
            });
            engine::Random::InitState(seed);
        }
        CommonAward a = game->GetBoxAward(c.level);
        if (c.wantId == 0) {
            EXPECT_TRUE(a.collectId == 9 || a.collectId == 10) << a.collectId;
        } else {
            EXPECT_EQ(a.collectId, c.wantId);
        }
        EXPECT_FLOAT_EQ(a.count, c.wantCount);
        EXPECT_EQ(a.other, 0);
    }
}

// A wheel that lands on coins while coins are limited shows the no-win segment and goes on without an
// award panel; with coins to pay it shows the panel, whose collection goes on.
TEST_F(BonusTest, TheWheelUnderTheCoinLimitGivesTheNoWinSegment) {
    struct Case {
        bool limited;
        float angle;
        bool panel;
    };
    InstallWheel({{3, {2, 300, 10000, {1.2f, 1.2f, 1}}}});
    Open();
    CountFinishes();
    const std::string items = std::string(kWheelDisc) + "/Items/Item";
    for (const Case& c : {Case{true, 330, false}, Case{false, 90, true}}) {
        SCOPED_TRACE(c.limited ? "limited" : "not limited");
        InstallGold(c.limited);
        int before = finishes_;
        game->OpenTurnTable(1);
        ASSERT_TRUE(ActiveAt(kWheel));
        EXPECT_EQ(At(kWheelPos).anchoredPosition().y, 0);
        EXPECT_EQ(TextAt(items + "3/num"), "x 300");
        EXPECT_EQ(TextAt(items + "11/num"), "");
        auto& icon = At(items + "3/icon");
        EXPECT_EQ(icon.localScale().x, 1.2f);
        EXPECT_EQ(icon.sizeDelta().x, 120);  // the coin picture's own size
        EXPECT_EQ(icon.sizeDelta().y, 120);
        driver.RunFor(1.25 + 5.05);
        EXPECT_NEAR(engine::RectTransform::NormalizeAngle(At(kWheelDisc).localRotationZ()), c.angle, 1e-2);
        EXPECT_EQ(finishes_, before);
        driver.RunFor(1.5);
        EXPECT_EQ(AwardSource() == "BingoGame", c.panel);
        EXPECT_EQ(finishes_ - before, c.panel ? 0 : 1);
        EXPECT_FALSE(ActiveAt(kWheel));
        EXPECT_EQ(game->TurntableTimes, 0);
        if (c.panel) {
            CollectAward();
            EXPECT_EQ(finishes_ - before, 1);
        }
        driver.Step();
    }
}

TEST_F(BonusTest, TheWheelOfferIsCoveredAndClosingItGoesOn) {
    Open();
    UI(kWheel)->SetActive(true);
    const std::string offer = std::string(kWheel) + "/AdPanel";
    UI(offer)->SetActive(true);
    driver.Step();
    EXPECT_TRUE(ActiveAt(offer + "/NoAd"));  // no video is ever ready
    game->slotTimes = 1;
    game->spinLock = true;
    ASSERT_TRUE(Click(offer + "/CloseBtn"));
    EXPECT_FALSE(ActiveAt(offer));
    EXPECT_FALSE(game->spinLock);
    EXPECT_TRUE(ActiveAt(kSlotView));
}

}  // namespace
