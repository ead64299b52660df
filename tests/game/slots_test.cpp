#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/render/Sprites.h"
#include "game/bingo/GamePanel.h"
#include "game/home/CommonAwardPanel.h"
#include "game/home/HomePanel.h"
#include "game/slots/AnimatedSymbol.h"
#include "game/slots/SlotGame.h"
#include "game/slots/SlotsGame.h"
#include "game/slots/SpinBtnControl.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"
#include "support/StateFixture.h"
#include "ui/SmallPanels.h"

namespace {

using Rows = std::vector<ComSlotsGameConfig>;

// One dollar band: a balance up to 100 is paid 0.10 to 0.19.
void InstallDollarBand() {
    TableBuilder dl;
    // The pair is in hundredths and its upper end is left out, so draws run from 0.10 to 0.19. A
    // balance above 100 falls in no band and is paid nothing.
    dl.Rec().I(1).F(100).IA({10, 20}).B(false);
    dl.Install("DLConfig");
}

// Ten main rows of the given odds each.
Rows TenRows(int odds) {
    Rows rows;
    // Ids stay at 10 or below, which keeps the rows in the main table, and collectible 3 is
    // neither dollars nor coins, so no balance band or second draw gets in the way of the odds.
    for (int id = 1; id <= 10; ++id) rows.emplace_back(id, "Row " + std::to_string(id), odds, 3, 1);
    return rows;
}

// ---- the outcome draw ----

class SlotDrawTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        InstallDollarBand();
        machine = engine::GameObject::Create("SlotGame")->AddComponent<SlotGame1>();
    }
    SlotGame1* machine = nullptr;
};

TEST_F(SlotDrawTest, TheMachineReadsItsTableInOrder) {
    TableBuilder t;
    t.Rec().I(4).S("Keys").I(700).I(10).F(2);
    t.Rec().I(1).S("Coins").I(4000).I(2).F(300);
    t.Rec().I(12).S("250 Coins").I(1200).I(2).F(250);
    t.Install("SlotsGame1Config");
    // The fixture's machine was made before this table was installed, so a second one is created
    // to read it. The ids 4, 1, 12 are out of order on purpose: the rows must stay as the table
    // lists them, since the draw walks them in that order.
    auto* fresh = engine::GameObject::Create("Other")->AddComponent<SlotGame1>();
    const auto& rows = fresh->outcomes();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 4);
    EXPECT_EQ(rows[0].name, "Keys");
    EXPECT_EQ(rows[0].odds, 700);
    EXPECT_EQ(rows[0].collect_id, 10);
    EXPECT_EQ(rows[0].award, 2);
    EXPECT_EQ(rows[1].id, 1);
    EXPECT_EQ(rows[2].id, 12);
    // The table has no column for award_type, so it stays at 0.
    EXPECT_EQ(rows[2].award_type, 0);
}

// How many of the 9,999 possible draws give an outcome.
TEST_F(SlotDrawTest, ShareOfDrawsThatWin) {
    // Trying each number once gives exact counts with no randomness. Odds add up row by row, so
    // ten rows of 600 cover 1 to 6,000 and the rest win nothing; sums of 10,000 or more cover all
    // 9,999 numbers.
    struct Case {
        const char* what;
        Rows rows;
        float dollars;
        int outcomes;
    };
    Rows late = TenRows(1000);
    // Ids above 10 belong to the second table for coin wins. With such a row in front, no number
    // pays at all, although ten main rows follow it.
    late.insert(late.begin(), ComSlotsGameConfig(11, "Coins first", 5000, 2, 100));
    // Dollars cover 1 to 5,000 and coins the rest. When the balance rules dollars out, their
    // numbers become losses and do not pass to the coins, which leaves 9,999 - 5,000 = 4,999 wins.
    Rows dollarsAndCoins{{1, "Dollars", 5000, 1, 0}, {2, "Coins", 5000, 2, 300}};
    for (const Case& c : {Case{"odds summing to 6,000", TenRows(600), 0, 6000},
                          Case{"odds summing to 10,000", TenRows(1000), 0, 9999},
                          Case{"odds beyond 10,000", TenRows(1500), 0, 9999},
                          Case{"a coin row above id 10 first", late, 0, 0},
                          Case{"dollars the band no longer pays", dollarsAndCoins, 150, 4999},
                          Case{"dollars the band pays", dollarsAndCoins, 50, 9999}}) {
        SCOPED_TRACE(c.what);
        GameData::DL(c.dollars);
        machine->InitConfig(c.rows);
        int won = 0;
        for (int r = 1; r <= 9999; ++r) won += machine->AwardAt(r).has_value();
        EXPECT_EQ(won, c.outcomes);
    }
}

TEST_F(SlotDrawTest, WhatOneDrawPays) {
    // Coins cover 1 to 5,000 and keys 5,001 to 6,000. A coin win is looked up again, with the same
    // number, in the rows above id 10: there 1 to 1,000 gives 100 coins and 1,001 to 2,000 gives
    // 250. So 1,500 pays 250, while 2,001 finds no second row and keeps the 300. A second-table
    // win keeps its own id; the others come back with id 0.
    const Rows coins{{1, "Coins", 5000, 2, 300},
                     {2, "Keys", 1000, 3, 1},
                     {11, "100 Coins", 1000, 2, 100},
                     {12, "250 Coins", 1000, 2, 250}};
    struct Case {
        const char* what;
        Rows rows;
        float dollars;
        int r;
        std::optional<ComSlotsGameConfig> expected;  // award -1: a drawn dollar amount
    };
    for (const Case& c : {
             Case{"a coin win re-drawn by the first sub-row", coins, 0, 700,
                  ComSlotsGameConfig(11, "100 Coins", 1000, 2, 100)},
             Case{"a coin win re-drawn by the second sub-row", coins, 0, 1500,
                  ComSlotsGameConfig(12, "250 Coins", 1000, 2, 250)},
             Case{"a coin win past the sub-table pays its own amount", coins, 0, 2001,
                  ComSlotsGameConfig(0, "Coins", 5000, 2, 300)},
             Case{"a plain row is copied with id 0", coins, 0, 5001,
                  ComSlotsGameConfig(0, "Keys", 1000, 3, 1)},
             Case{"past every row", coins, 0, 6001, std::nullopt},
             Case{"dollars without an amount are drawn",
                  {{1, "Dollars", 9999, 1, 0}},
                  20,
                  42,
                  ComSlotsGameConfig(0, "Dollars", 9999, 1, -1)},
             Case{"dollars with an amount keep it",
                  {{1, "Jackpot", 9999, 1, 2.5f}},
                  20,
                  42,
                  ComSlotsGameConfig(0, "Jackpot", 9999, 1, 2.5f)},
             Case{"fixed dollars the band no longer pays",
                  {{1, "Jackpot", 9999, 1, 2.5f}},
                  101,
                  42,
                  std::nullopt},
             Case{"drawn dollars the band no longer pays",
                  {{1, "Dollars", 9999, 1, 0}},
                  101,
                  42,
                  std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        GameData::DL(c.dollars);
        machine->InitConfig(c.rows);
        auto got = machine->AwardAt(c.r);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // Both sides are empty here, so there is nothing further to compare.
        if (!got) continue;
        EXPECT_EQ(got->id, c.expected->id);
        EXPECT_EQ(got->name, c.expected->name);
        EXPECT_EQ(got->collect_id, c.expected->collect_id);
        if (c.expected->award >= 0) {
            EXPECT_FLOAT_EQ(got->award, c.expected->award);
        } else {
            // A drawn dollar amount is random, so only its range is checked; the small margin
            // allows for 0.1 not being exact in a float.
            EXPECT_GE(got->award, 0.1f - 1e-6f);
            EXPECT_LT(got->award, 0.2f);
        }
    }
}

// The drawn number runs from 1 to 9,999: a row that needs 10,000 is never reached.
TEST_F(SlotDrawTest, TheDrawNeverReachesTenThousand) {
    machine->InitConfig({{1, "Almost all", 9999, 3, 1}, {2, "Never", 1, 9, 1}});
    // If 10,000 could come up once in 10,000 draws, 30,000 draws would show the second row about
    // 95 times in 100.
    for (int i = 0; i < 30000; ++i) {
        auto got = machine->RandomAward();
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->name, "Almost all");
    }
}

TEST(SlotsGameStatic, RandIndexWithOutAvoidsOneValue) {
    engine::Random::InitState(5);
    struct Case {
        // The order follows the function's arguments: the end of the range, which is left out,
        // then the value to avoid, then the start. {12, 10, 10} spans 10 and 11 and avoids 10, so
        // only 11 can come.
        int to, withOut, from;
    };
    for (const Case& c : {Case{2, 0, 0}, Case{2, 1, 0}, Case{9, 4, 0}, Case{12, 10, 10}}) {
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) seen.insert(SlotsGame::RandIndexWithOut(c.to, c.withOut, c.from));
        EXPECT_EQ(seen.count(c.withOut), 0u) << c.to << " " << c.withOut;
        // The range has to - from values and one is avoided. 300 draws are enough to meet all of
        // the at most 8 that remain, so a value that is never drawn shows up as well.
        EXPECT_EQ(static_cast<int>(seen.size()), c.to - c.from - 1) << c.to << " " << c.withOut;
    }
    // A range with one value cannot avoid it, and does not spin forever trying.
    EXPECT_EQ(SlotsGame::RandIndexWithOut(1, 0, 0), 0);
}

// ---- the machine in the game screen ----

// What the sound sources asked of the mixer.
struct HeardMixer : engine::AudioMixer {
    std::vector<std::pair<std::string, double>> shots;
    void Play(engine::AudioSource&) override {}
    void PlayOneShot(engine::AudioSource&, const engine::AudioClip& c, float) override {
        shots.push_back({c.name, engine::Time::timeAsDouble()});
    }
    void Stop(engine::AudioSource&) override {}
    void VolumeChanged(engine::AudioSource&) override {}
    // Lists when the named clip was played, in order of play; the list is empty if it never was.
    std::vector<double> Times(const std::string& name) const {
        std::vector<double> at;
        for (auto& [n, t] : shots)
            if (n == name) at.push_back(t);
        return at;
    }
};

// A one-card game with the slot machine shown over it, as the bonus flow shows it.
class SlotMachineTest : public GameHost {
protected:
    // Brings the game up to a machine that is ready to spin. The flags are stored before Boot, so
    // the screens find them already set. The recording mixer goes in last, which keeps the sounds
    // of booting out of its list. Call it once per test, as each call adds another listener for
    // finish_turntable and every finish would then be noted twice.
    void Open() {
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
        GameData::SetData<int>("CallBallGuide", 1);
        GameData::SetData<int>("CardBingo", 1);
        Boot();
        ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
        UIManager::Instance()->ClosePanel(HomePanel::Instance());
        game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(1)}));
        ASSERT_NE(game, nullptr);
        driver.Step();
        auto tpl = engine::Resources::Load<engine::GameObject>("UI/GameItems/SlotGame");
        ASSERT_NE(tpl, nullptr);
        root = engine::Instantiate(*tpl, game->gameObject());
        root->SetActive(true);
        driver.Step();
        machine = root->GetComponent<SlotGame1>();
        ASSERT_NE(machine, nullptr);
        slots = machine->mainSlots();
        ASSERT_NE(slots, nullptr);
        mixer = std::make_shared<HeardMixer>();
        engine::Audio::SetMixer(mixer);
        EvtCenter::On(Evt::finish_turntable,
                      [this](const Payload&) { finished.push_back(engine::Time::timeAsDouble()); });
    }
    void TearDown() override {
        // The mixer is held by the engine's audio and not by the scene, so it is taken out before
        // the host goes down and cannot carry over into another test.
        engine::Audio::SetMixer(nullptr);
        GameHost::TearDown();
    }
    // A CollectConfig of its own: record 9 is a collectible of the given type with the coin symbol.
    static void InstallCollectible(int type) {
        TableBuilder t;
        t.Rec().I(2).S("Coins").I(2).S("").SA({"Texture/items/coin"}).S("coin");
        // The id 9 and the type differ so that a test can tell which of the two decides the
        // payment.
        t.Rec().I(9).S("Lucky Bag").I(type).S("").SA({"Texture/items/coin"}).S("coin");
        t.Install("CollectConfig");
    }
    CommonAwardPanel* AwardPanel() const {
        auto* go = UIManager::Instance()->FindUI<CommonAwardPanel>();
        // A closed panel may still be known to the manager while inactive, so only one that is
        // showing counts; otherwise the result is null.
        return go && go->activeInHierarchy() ? go->GetComponent<CommonAwardPanel>() : nullptr;
    }
    void SetLock(bool on) {
        auto* go = UIManager::Instance()->FindUI<LockPanel>();
        auto* lock = go ? go->GetComponent<LockPanel>() : nullptr;
        ASSERT_NE(lock, nullptr);
        on ? lock->Lock() : lock->UnLock();
    }
    bool Locked() const { return ActiveAt("layer:1000/LockPanel/Lock"); }
    engine::GameObject* Reel(int k, const std::string& part) const {
        return root->Find("Machine/Reels/Reel" + std::to_string(k) + "/Strips/" + part);
    }
    // Spins and records when each reel stops; false when they do not all stop within 10 s.
    bool SpinAndWatch() {
        // Calls the machine's spin directly, without going through the button or the round. The
        // condition runs once a frame and notes a reel when it was rolling the frame before and no
        // longer is, so a reel that has not started yet is not taken for a stopped one. Reels
        // stopping in the same frame are noted in index order with the same time.
        stops.clear();
        machine->SpinBtnClick();
        bool was[3] = {false, false, false};
        return driver.RunUntil(
            [&] {
                for (size_t k = 0; k < 3; ++k) {
                    bool now = slots->columns()[k]._isRoll;
                    if (was[k] && !now) stops.push_back({static_cast<int>(k), engine::Time::timeAsDouble()});
                    was[k] = now;
                }
                return stops.size() == 3;
            },
            10);
    }

    GamePanel* game = nullptr;
    engine::GameObject* root = nullptr;
    SlotGame1* machine = nullptr;
    SlotsGame* slots = nullptr;
    std::shared_ptr<HeardMixer> mixer;
    std::vector<double> finished;
    std::vector<std::pair<int, double>> stops;
};

// A win at 60 frames a second and at the longest frame the engine allows: the reels stop in order,
// each with its sound, the win row shows the win, and the award panel pays the collectible's type.
TEST_F(SlotMachineTest, AWinLandsOnTheWinRowAndPaysTheCollectiblesType) {
    // The table has to be in place before the spin, because the won id 9 is looked up there to
    // find its type, its picture and its skin.
    InstallCollectible(2);
    Open();
    for (double frame : {1.0 / 60, 0.1, 0.15, 0.2, 0.25, 1.0 / 3}) {
        SCOPED_TRACE(frame);
        driver.frameTime(frame);
        mixer->shots.clear();
        finished.clear();
        machine->InitConfig({{1, "Lucky Bag", 9999, 9, 40}});
        // The lock is put on by hand so that the end of the spin can be seen to release it.
        SetLock(true);
        ASSERT_TRUE(SpinAndWatch());
        ASSERT_EQ(stops.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(stops[static_cast<size_t>(k)].first, k);
        // Stops are only seen at frame ends. With frames of 0.2 s a gap of 0.5 s reads as 0.4 or
        // 0.6, outside the margin, so the spacing is checked only at the short frame.
        if (frame < 0.1) {
            EXPECT_NEAR(stops[1].second - stops[0].second, 0.5, 0.05);
            EXPECT_NEAR(stops[2].second - stops[1].second, 0.5, 0.05);
        }
        EXPECT_EQ(mixer->Times("roll").size(), 1u);
        auto stopSounds = mixer->Times("roll_stop");
        ASSERT_EQ(stopSounds.size(), 3u);
        // A stop sound may come up to one frame away from the moment the stop is noticed, whatever
        // the frame length.
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(stopSounds[k], stops[k].second, frame + 1e-6);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(slots->columns()[static_cast<size_t>(k)].iconId, 9);
            // This is the reel's cell in the win row. It keeps the coin picture but is made fully
            // transparent, because the animated symbol on top of it shows the win.
            auto* cell = Reel(k, "Strip2/Item_4")->GetComponent<engine::Image>();
            EXPECT_EQ(cell->spritePath(), "Texture/items/coin");
            EXPECT_EQ(cell->color(), engine::Color::clear());
            auto* view = Reel(k, "Strip2/Item_4/Spin_Nor");
            EXPECT_TRUE(view->activeInHierarchy());
            EXPECT_EQ(view->GetComponent<AnimatedSymbol>()->skin(), "coin");
            EXPECT_FALSE(Reel(k, "Strip2/Item_4/Spin_Com")->activeSelf());
            // The strips must rest at exactly these places. After a long frame a reel may have run
            // past its stop, and any distance left over would put the win row out of line.
            EXPECT_EQ(Reel(k, "Strip1")->transform().anchoredPosition().y, 0);
            EXPECT_EQ(Reel(k, "Strip2")->transform().anchoredPosition().y, -0.5f * slots->columnHeight());
        }
        EXPECT_EQ(AwardPanel(), nullptr);
        // The panel comes half a second after the last stop; the extra frame leaves room for the
        // longest step.
        driver.RunFor(0.5 + frame);
        CommonAwardPanel* panel = AwardPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->award.size(), 1u);
        EXPECT_EQ(panel->award[0].collectId, 2);  // the type, not the id 9
        EXPECT_EQ(panel->award[0].count, 40);
        EXPECT_EQ(panel->fromPanel, "TurnTable");
        EXPECT_FALSE(Locked());
        EXPECT_TRUE(finished.empty());
        // Collecting is what lets the round go on, so the event arrives during this call and not
        // before.
        panel->GetAward();
        EXPECT_EQ(finished.size(), 1u);
        driver.RunFor(1);
    }
}

TEST_F(SlotMachineTest, WithoutAWinTheRoundGoesOnASecondAfterTheLastStop) {
    Open();
    // Without rows no number can win.
    machine->InitConfig({});
    SetLock(true);
    ASSERT_TRUE(SpinAndWatch());
    EXPECT_TRUE(Logged(engine::LogType::Log, "没有奖励！"));
    double last = stops[2].second;
    driver.RunFor(0.9);
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(Locked());
    driver.RunFor(0.2);
    ASSERT_EQ(finished.size(), 1u);
    // The margin of 0.02 s is a little more than one frame at 60 a second.
    EXPECT_NEAR(finished[0] - last, 1.0, 0.02);
    EXPECT_FALSE(Locked());
    EXPECT_EQ(AwardPanel(), nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(Reel(k, "Strip2/Item_4/Spin_Nor")->activeSelf());
}

// What the end of a winning spin does by the won collectible's type.
TEST_F(SlotMachineTest, TheEndOfAWinByType) {
    struct Case {
        int type;
        const char* sound;   // played at the end, or null
        const char* effect;  // the win effect's object, or null
        bool underMachine;   // the effect's parent: the reels' machine, else the machine's parent
        double life;         // seconds the effect stays
        bool panel;
    };
    for (const Case& c :
         {Case{1, "get_dollers", "GetDLEffect", true, 6, true},
          Case{2, nullptr, "GetGoldEffect", false, 2, true}, Case{16, nullptr, nullptr, false, 0, false},
          Case{3, nullptr, nullptr, false, 0, true}}) {
        SCOPED_TRACE(c.type);
        InstallCollectible(c.type);
        // The loop shares one screen. Opening it again would add a second finish listener, so
        // later cases only replace the table and the rows.
        if (!game) Open();
        finished.clear();
        mixer->shots.clear();
        machine->InitConfig({{1, "Lucky Bag", 9999, 9, 3}});
        ASSERT_TRUE(SpinAndWatch());
        driver.Step();
        EXPECT_EQ(mixer->Times("get_dollers").size(), c.sound ? 1u : 0u);
        engine::GameObject* parent = c.underMachine ? slots->gameObject() : root;
        // The effect destroys itself while the test still looks at it. The Ref turns false when
        // that happens, where a plain pointer would be left dangling.
        engine::Ref<engine::GameObject> fx(c.effect ? parent->Find(c.effect) : nullptr);
        EXPECT_EQ(static_cast<bool>(fx), c.effect != nullptr);
        driver.RunFor(0.5);
        EXPECT_EQ(AwardPanel() != nullptr, c.panel);
        // With a panel the round waits for the collect. Type 16 has none, so the machine must
        // finish by itself within the half second.
        EXPECT_EQ(finished.size(), c.panel ? 0u : 1u);  // a collectible of type 16 pays nothing
        if (auto* panel = AwardPanel()) panel->GetAward();
        if (c.effect) {
            // Half a second is already gone, so for a life of 6 s this runs 5.4 s and looks at
            // 5.9; the next 0.2 s leads to 6.1, when the effect must be gone.
            driver.RunFor(c.life - 0.5 - 0.1);
            EXPECT_TRUE(fx);
            driver.RunFor(0.2);
            EXPECT_FALSE(fx);
        }
        driver.RunFor(1);
    }
}

// The final pictures of one spin without a win, drawn from two symbols: reels 0 and 2 never show the
// same one in the win row, while reel 1 matches either of them now and then.
TEST_F(SlotMachineTest, WithoutAWinReelsZeroAndTwoNeverMatch) {
    Open();
    // Without a win the pictures are free, and with only two of them, avoiding reel 0's symbol
    // leaves reel 2 a single choice.
    slots->ClearWinConfig();
    slots->_icons = {engine::Resources::Load<engine::Sprite>("Texture/slots/sym_seven"),
                     engine::Resources::Load<engine::Sprite>("Texture/slots/sym_bar")};
    auto shown = [&](int k) { return Reel(k, "Strip2/Item_4")->GetComponent<engine::Image>()->spritePath(); };
    int zeroOne = 0, oneTwo = 0;
    for (int i = 0; i < 200; ++i) {
        // The reels are set in order, because reel 2 can only avoid what reel 0 already shows.
        for (int k = 0; k < 3; ++k) slots->SetSlotsIcons(k, 2);
        ASSERT_NE(shown(0), shown(2)) << i;
        zeroOne += shown(0) == shown(1);
        oneTwo += shown(1) == shown(2);
    }
    EXPECT_GT(zeroOne, 0);
    EXPECT_GT(oneTwo, 0);
}

TEST_F(SlotMachineTest, TheSpinReportsTheDrawnIdAndCountsTheSpin) {
    Open();
    InstallDollarBand();
    struct Case {
        const char* what;
        Rows rows;
        float dollars;
        const char* reported;
        bool win;
    };
    // Starts at a value other than 0, so the first spin has to clear it. The check below reads it
    // with a default of 5, so a missing entry cannot pass for a cleared one.
    GameData::SetData<int>("SpinIntersTime", 1);
    for (const Case& c :
         {Case{"a key", {{1, "Key", 9999, 3, 1}}, 0, "3", true},
          Case{"a gift-card piece the player may not collect", {{1, "Piece", 9999, 6, 1}}, 0, "6", false},
          Case{"dollars the band no longer pays", {{1, "Dollars", 9999, 1, 0}}, 150, "0", false},
          Case{"nothing", {}, 0, "0", false}}) {
        SCOPED_TRACE(c.what);
        GameData::DL(c.dollars);
        machine->InitConfig(c.rows);
        // Emptied before each spin, so that exactly one report must come from it.
        analytics.clear();
        ASSERT_TRUE(SpinAndWatch());
        ASSERT_EQ(analytics.size(), 1u);
        EXPECT_EQ(analytics[0].first, "spin");
        // The report carries the collectible drawn, not the row's id, which is 1 throughout. The
        // gift-card piece is reported as 6 although it is then withheld, whereas dollars outside
        // the band never become an outcome and are reported as 0.
        EXPECT_EQ(analytics[0].second.at("rewardid"), c.reported);
        EXPECT_EQ(slots->winConfig().has_value(), c.win);
        EXPECT_EQ(GameData::GetData<int>("SpinIntersTime", 5), 0);
        // Long enough for both endings: the panel after half a second, or the finish a second
        // after a spin without a win.
        driver.RunFor(1.2);
        if (auto* panel = AwardPanel()) panel->GetAward();
        driver.Step();
    }
}

// The hint over the spin button: 3 s after the machine shows, hidden by a press, and back 3 s after
// the spin is over.
TEST_F(SlotMachineTest, TheIdleHintComesBackThreeSecondsAfterASpin) {
    Open();
    game->slotTimes = 2;
    auto* control = machine->spinBtn();
    ASSERT_NE(control, nullptr);
    auto hint = [&] { return control->guideObj() && control->guideObj()->activeInHierarchy(); };
    driver.RunFor(2.8);
    EXPECT_FALSE(hint());
    driver.RunFor(0.3);
    ASSERT_TRUE(hint());
    EXPECT_EQ(control->guideObj()->transform().parent()->gameObject(), root->Find("Machine/SpinBtn"));
    ASSERT_TRUE(engine::EventSystem::ClickObject(*root->Find("Machine/SpinBtn")));
    EXPECT_FALSE(hint());
    driver.RunFor(5);
    EXPECT_FALSE(hint());
    EvtCenter::Emit(Evt::finish_roll, Args{});
    driver.RunFor(2.9);
    EXPECT_FALSE(hint());
    driver.RunFor(0.2);
    EXPECT_TRUE(hint());
}

// The spin button hands the press to the round's spin while spins are left; once the last one is
// taken it says so and looks it (greyed, deaf) for as long as the machine stays up.
TEST_F(SlotMachineTest, TheSpinButtonAsksTheRoundAndLooksSpentWithNoSpinLeft) {
    Open();
    engine::GameObject* btn = root->Find("Machine/SpinBtn");
    ASSERT_NE(btn, nullptr);
    auto spent = [&] {
        auto* b = btn->GetComponent<engine::Button>();
        auto* img = btn->GetComponent<engine::Image>();
        return !b->interactable() && img->material() != nullptr;
    };
    game->slotTimes = 1;
    driver.Step();
    EXPECT_FALSE(spent());
    ASSERT_TRUE(engine::EventSystem::ClickObject(*btn));
    EXPECT_EQ(game->slotTimes, 0) << "the round took the spin";
    driver.Step();
    EXPECT_TRUE(spent());
    EXPECT_FALSE(engine::EventSystem::ClickObject(*btn));
    // A line paid meanwhile gives the button back.
    game->slotTimes = 1;
    driver.Step();
    EXPECT_FALSE(spent());
}

// ---- the machine's template ----

class SlotTemplateTest : public SceneFixture {};

TEST_F(SlotTemplateTest, ASpeedCurveThatWouldStallAReelFailsTheLoad) {
    struct Case {
        const char* what;
        const char* extra;
        bool loads;
    };
    // A speed of 0 would leave a reel standing for good. A curve going from 5 to -5 without a
    // break has to pass 0 on the way, while two keys at the same time 9 jump over it. A reel also
    // needs two strips, so that one can follow the other.
    for (const Case& c :
         {Case{"the built-in curve", "", true},
          Case{"a curve with a jump where it turns", R"(, "_curve": [[0, 5], [9, 5], [9, -5], [9.5, -5]])",
               true},
          Case{"a key at zero", R"(, "_curve": [[0, 0], [9.5, 40]])", false},
          Case{"a turn without a jump", R"(, "_curve": [[0, 5], [9.5, -5]])", false},
          Case{"no keys", R"(, "_curve": [])", false}, Case{"too short a roll", R"(, "_time": 1.5)", false},
          Case{"no speed", R"(, "_speed": 0)", false},
          Case{"a reel of one strip", R"(, "_column3": ["A"])", false}}) {
        SCOPED_TRACE(c.what);
        // The extra text goes inside the component, after its column lists. In the one-strip case
        // _column3 therefore appears twice and the later list is the one that counts. The children
        // A and B give the names something to refer to.
        std::string json =
            R"({"components": [{"type": "SlotsGame", "_column1": ["A", "B"], "_column2": ["A", "B"],
            "_column3": ["A", "B"])" +
            std::string(c.extra) + R"(}], "children": [{"name": "A"}, {"name": "B"}]})";
        auto tpl = engine::TemplateLoader::Parse(json, "test");
        EXPECT_EQ(tpl != nullptr, c.loads);
    }
}

// The machine's pictures and every skin a collectible names have a recipe: a missing one would show
// the grey stand-in tile in the win row.
TEST_F(SlotTemplateTest, EveryReelAndWinPictureHasARecipe) {
    auto read = [](const std::string& file) {
        std::ifstream in(std::string(BINGO_SOURCE_DIR) + "/" + file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    engine::render::SpriteLibrary lib;
    lib.LoadManifest(read("assets/sprites/manifest.json"));
    std::set<std::string> paths;
    std::string tpl = read("assets/UI/GameItems/SlotGame.json");
    // The first pattern collects quoted texture paths from the template, the second the skin names
    // from the collectibles. A skin such as coin then becomes Texture/slots/win_coin, the path the
    // animated symbol uses.
    std::regex picture("\"(Texture/[^\"]+)\""), skin("\"spine_ani_name\": \"([^\"]+)\"");
    for (std::sregex_iterator it(tpl.begin(), tpl.end(), picture), end; it != end; ++it)
        if ((*it)[1].str().back() != '_') paths.insert((*it)[1]);  // not the skin prefix
    std::string collect = read("assets/config/CollectConfig.json");
    for (std::sregex_iterator it(collect.begin(), collect.end(), skin), end; it != end; ++it)
        paths.insert("Texture/slots/win_" + (*it)[1].str());
    // Without this check, a file that was not found or a pattern that matched nothing would leave
    // an empty set, and the test would pass having looked at no picture.
    ASSERT_GT(paths.size(), 14u);
    // The names are gathered first so that one failure lists every picture without a recipe.
    std::string without;
    for (auto& p : paths)
        if (!lib.HasRecipe(p)) without += " " + p;
    EXPECT_EQ(without, "");
}

TEST_F(SlotTemplateTest, TheAnimatedSymbolShowsItsSkinAndGoesBackToRest) {
    auto* go = engine::GameObject::Create("Symbol");
    // The skin is set while the object is inactive, which must already choose the picture; an
    // empty skin shows none.
    go->SetActive(false);
    auto* view = go->AddComponent<AnimatedSymbol>();
    view->skin("coin");
    EXPECT_EQ(view->spritePath(), "Texture/slots/win_coin");
    view->skin("");
    EXPECT_EQ(view->sprite(), nullptr);
    view->skin("key");
    go->SetActive(true);
    driver.RunFor(view->period() / 2);
    EXPECT_GT(go->transform().localScale().x, 1.05f);  // half way through a pulse
    // Switching off in mid-pulse must put the scale back at once, with no frame in between;
    // otherwise the next win would start from an enlarged symbol.
    go->SetActive(false);
    EXPECT_EQ(go->transform().localScale().x, 1);
}

}  // namespace
