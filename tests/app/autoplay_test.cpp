#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/Autoplay.h"
#include "engine/app/Resources.h"
#include "engine/core/Time.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "game/home/CommonAwardPanel.h"
#include "settings/SettingPanel.h"
#include "support/GameHost.h"

namespace {

// Runs a test's check on every frame of the bot's run.
class Watcher : public engine::Behaviour {
public:
    std::function<void()> tick;

protected:
    void Update() override {
        if (tick) tick();
    }
};

class AutoplayTest : public GameHost {
protected:
    // A new player's first launch, with a watcher in the scene.
    void Start(std::function<void()> tick = nullptr) {
        Boot();
        engine::GameObject::Create("Watcher")->AddComponent<Watcher>()->tick = std::move(tick);
    }
    autoplay::Outcome Play(int games, int cards, double watchdog = 600, bool autoDaub = false) {
        autoplay::Options o;
        o.autoDaub = autoDaub;
        o.games = games;
        o.cards = cards;
        o.watchdogSeconds = watchdog;
        return autoplay::Run(o, driver);
    }
    bool EndShowing() { return UIManager::Instance()->FindUI<EndPanel>() != nullptr; }
};

// A diligent player daubs every number a card holds as soon as it is called: at every end panel no
// unfinished card has a called number left undaubed.
int UndaubedCalls() {
    GamePanel* game = GamePanel::Running();
    if (!game) return 0;
    int missed = 0;
    for (auto& card : game->cards()) {
        if (!card || card->IsFinish) continue;
        for (int id = 1; id <= 25; ++id) {
            TableCell* c = card->Cell(id);
            if (c && !c->IsBingo() && !game->leftCallBalls.count(c->Number())) ++missed;
        }
    }
    return missed;
}

// A ball panel with nothing showing: it takes no taps, so only the checks see it.
void HideBallPanel() {
    auto* panel = UIManager::Instance()->Show<AddBallPanel>(5);
    if (!panel) return;
    for (const char* part : {"Shade", "Box"})
        if (auto* go = panel->gameObject()->Find(part)) go->SetActive(false);
}

TEST_F(AutoplayTest, PlaysWholeGamesDaubingEveryCallAndSumsWhatTheyPaid) {
    int ends = 0, missed = 0;
    bool wasEnd = false;
    Start([&] {
        bool end = EndShowing();
        if (end && !wasEnd) {
            ++ends;
            missed += UndaubedCalls();
        }
        wasEnd = end;
    });
    long framesBefore = driver.frames();
    auto out = Play(3, 2);
    ASSERT_TRUE(out.ok) << out.error;
    const auto& s = out.summary;
    EXPECT_EQ(s.games, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(s.cards_per_game, 2);
    EXPECT_EQ(GameData::GetData<int>("GameTime", 0), 3);
    // The first launch's tutorial game has one card, the two after it two: 30 balls and 4 lines a
    // card at most, whatever the card count.
    EXPECT_GT(s.balls_called, 30);
    EXPECT_LE(s.balls_called, 90);
    EXPECT_GT(s.lines_paid, 0);
    EXPECT_LE(s.lines_paid, 4 + 8 + 8);
    EXPECT_EQ(s.wait_seconds, 0);              // a new player's ten cards cover five cards' play
    EXPECT_GE(s.daubs, 5 * s.lines_paid / 4);  // a paid line takes five daubs, the corners four
    // A new player spends nothing: every coin and dollar won is in the balance.
    EXPECT_GT(s.coins_won, 0);
    EXPECT_EQ(s.final_gold, s.coins_won);
    EXPECT_NEAR(s.final_dl, s.dollars_won, 0.005);
    EXPECT_EQ(s.final_hp, GameData::Hp());
    EXPECT_EQ(s.frames, driver.frames() - framesBefore);
    EXPECT_NEAR(s.sim_seconds, static_cast<double>(s.frames) / 60, 1e-6);
    // The run ends on the home screen with the game closed.
    EXPECT_TRUE(UIManager::Instance()->FindUIByName("HomePanel"));
    EXPECT_EQ(GamePanel::Running(), nullptr);
    EXPECT_FALSE(EndShowing());
}

// Short of cards, the bot waits on the home screen for the refill, and the wait is counted: the
// cards the next game lacks, one refill interval each (the first one partly run down already).
TEST_F(AutoplayTest, CountsTheGameTimeSpentWaitingForTheRefill) {
    int hpAtFirstEnd = -1;
    Start([&] {
        if (hpAtFirstEnd < 0 && EndShowing()) hpAtFirstEnd = GameData::Hp();
    });
    GameData::Hp(1);  // the tutorial game takes it
    auto out = Play(2, 4);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_GE(hpAtFirstEnd, 0);
    ASSERT_LT(hpAtFirstEnd, 4);
    const auto& s = out.summary;
    const double interval = GameData::RecoverHpTimeInterval;
    EXPECT_GT(s.wait_seconds, (3 - hpAtFirstEnd) * interval);
    EXPECT_LE(s.wait_seconds, (4 - hpAtFirstEnd) * interval);
    EXPECT_LT(s.wait_seconds, s.sim_seconds);
}

TEST_F(AutoplayTest, SummaryIsOneLineOfJsonWithEveryField) {
    autoplay::Summary s;
    s.games = 2;
    s.cards_per_game = 4;
    s.dollars_won = 1.5;
    s.key_pieces_won = 12.5;
    s.final_dl = 0.1f;
    s.sim_seconds = 61.25;
    EXPECT_EQ(
        s.ToJson(),
        "{\"games\": 2, \"cards_per_game\": 4, \"balls_called\": 0, \"daubs\": 0, \"lines_paid\": 0, "
        "\"slot_spins\": 0, \"wheel_spins\": 0, \"treasure_boxes\": 0, \"cat_taps\": 0, \"coins_won\": 0, "
        "\"dollars_won\": 1.50, \"key_pieces_won\": 12.5, \"final_gold\": 0, \"final_dl\": 0.10, "
        "\"final_hp\": 0, \"wait_seconds\": 0.000, \"sim_seconds\": 61.250, \"wall_seconds\": 0.000, "
        "\"frames\": 0}");
}

// --jobs merges the workers' lines: each count, the cat taps too, adds up.
TEST_F(AutoplayTest, WorkerSummariesReadBackAndAddUpFieldByField) {
    autoplay::Summary a, b;
    a.games = 2;
    a.cat_taps = 2;
    a.daubs = 40;
    a.dollars_won = 0.35;
    b.games = 1;
    b.cat_taps = 1;
    b.daubs = 17;
    b.dollars_won = 0.1;
    auto ra = autoplay::Summary::FromJson(a.ToJson()), rb = autoplay::Summary::FromJson(b.ToJson());
    ASSERT_TRUE(ra && rb);
    ra->Add(*rb);
    EXPECT_EQ(ra->games, 3);
    EXPECT_EQ(ra->cat_taps, 3);
    EXPECT_EQ(ra->daubs, 57);
    EXPECT_DOUBLE_EQ(ra->dollars_won, 0.45);
    std::string old = a.ToJson();
    old.erase(old.find("\"cat_taps\""), std::string("\"cat_taps\": 2, ").size());
    EXPECT_FALSE(autoplay::Summary::FromJson(old)) << "a line without the cat taps is not a whole summary";
}

// With the auto-daub switch (which the bot turns on on the home screen's settings) the game does
// the daubing: at every end panel no unfinished card has a called number left, every line counted on
// a card is complete and was counted once, and each paid line gave its one slot spin.
TEST_F(AutoplayTest, AutoDaubDaubsEveryCalledNumberAndPaysEachCompletedLineOnce) {
    int ends = 0, missed = 0, miscounted = 0;
    bool wasEnd = false, measuring = false;
    Start([&] {
        bool end = EndShowing();
        if (end && !wasEnd && measuring) {
            ++ends;
            missed += UndaubedCalls();
            if (GamePanel* game = GamePanel::Running())
                for (auto& card : game->cards()) {
                    if (!card) continue;
                    int complete = 0;
                    for (const auto& line : BaseBingoGame::Lines())
                        complete += std::all_of(line.begin(), line.end(), [&](int id) {
                            TableCell* c = card->Cell(id);
                            return c && c->IsBingo();
                        });
                    // A finished card stops counting at its last paid line.
                    if (card->IsFinish ? card->bingoTimes > complete : card->bingoTimes != complete) ++miscounted;
                }
        }
        wasEnd = end;
    });
    // The first launch goes from the tutorial straight into a game, before the home screen's
    // settings can be reached: that one is tapped.
    ASSERT_TRUE(Play(1, 1).ok);
    ASSERT_FALSE(SettingPanel::AutoDaub());
    measuring = true;
    long before = BaseBingoGame::AutoDaubsMade();
    auto out = Play(3, 2, 600, true);
    ASSERT_TRUE(out.ok) << out.error;
    const auto& s = out.summary;
    EXPECT_TRUE(SettingPanel::AutoDaub());
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(miscounted, 0);
    EXPECT_GT(s.lines_paid, 0);
    EXPECT_EQ(s.slot_spins, s.lines_paid);
    EXPECT_EQ(s.daubs, BaseBingoGame::AutoDaubsMade() - before);  // the bot tapped no number itself
    EXPECT_GE(s.daubs, 5 * s.lines_paid / 4);
}

// An award panel whose collect button never takes a tap covers the screen: nothing can move, and
// the watchdog stops the run naming what is open instead of hanging.
TEST_F(AutoplayTest, WatchdogStopsAStuckRunNamingTheOpenPanels) {
    Start();
    ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
    std::vector<CommonAward> list{CommonAward(2, 500, 0)};
    auto* panel = UIManager::Instance()->Show<CommonAwardPanel>(
        10, {Value(std::any(list)), Value(std::string("AddScore"))});
    ASSERT_NE(panel, nullptr);
    UI("layer:10/CommonAwardPanel/Box/CollectBtn")->GetComponent<engine::Button>()->interactable(false);
    auto out = Play(1, 1, 30);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("no progress for 30 s of game time in game 1; open panels: "), std::string::npos)
        << out.error;
    EXPECT_NE(out.error.find("CommonAwardPanel"), std::string::npos) << out.error;
    EXPECT_LT(out.summary.sim_seconds, 35);
    EXPECT_EQ(out.summary.games, 0);
}

// A game that keeps changing without ever ending (the call button goes dead while the cards held
// keep moving) is stopped by its time limit.
TEST_F(AutoplayTest, AGameThatNeverEndsIsStoppedByItsTimeLimit) {
    Start([] {
        GamePanel* game = GamePanel::Running();
        if (!game) return;
        if (auto* call = game->gameObject()->Find("Rack/CallBallBtn"))
            call->GetComponent<engine::Button>()->interactable(false);
        GameData::SetData<int>("Hp", 9 + engine::Time::frameCount() / 60 % 2);
    });
    autoplay::Options o;
    o.gameSeconds = 60;
    auto out = autoplay::Run(o, driver);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error.rfind("game 1 has run for 60 s of game time without ending; open panels: ", 0), 0u)
        << out.error;
    EXPECT_NE(out.error.find("GamePanel"), std::string::npos) << out.error;
    EXPECT_NE(out.error.find("last taps: "), std::string::npos) << out.error;
}

// What the checks after a game catch: broken balances, a console error, a panel left open.
TEST_F(AutoplayTest, BrokenInvariantsStopTheRunWithTheReason) {
    struct Case {
        const char* name;
        int games;
        std::function<void()> atEnd;  // done once, when the first end panel shows
        const char* error;
    } cases[] = {
        {"coins", 1, [] { GameData::SetData<int>("gold", -5); }, "coins went negative (-5) after game 1"},
        {"dollars", 1, [] { GameData::SetData<float>("dl", -1.5f); },
         "dollars went negative (-1.5) after game 1"},
        {"cards", 1, [] { GameData::SetData<int>("Hp", 11); }, "cards out of 0 ... 10 (11) after game 1"},
        {"keys", 1, [] { GameData::SetData<float>("Key", -10.0f); },
         "key pieces went negative (-10) after game 1"},
        {"console", 1, [] { engine::Debug::LogError("boom"); }, "console error in game 1: boom"},
        {"home", 1, [] { HideBallPanel(); }, "AddBallPanel is still open on the home screen after game 1"},
        {"again", 2, [] { HideBallPanel(); }, "AddBallPanel is still open when game 2 starts"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        bool done = false;
        Start([&] {
            if (done || !EndShowing()) return;
            done = true;
            c.atEnd();
        });
        auto out = Play(c.games, 1);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
}

// Whether the game screen's template has the slot machine, the boosts and the cat button.
bool GameHasBonusControls() {
    auto tpl = engine::Resources::Load<engine::GameObject>("UI/GamePanel");
    return tpl && tpl->Find("SlotGame/Machine/SpinBtn") && tpl->Find("Bottom/Buff1/Btn") &&
           tpl->Find("CatBtn");
}

// The real bonus rounds: paid lines turn into slot spins, the box bar spins the wheel, the
// tutorial game uses each boost's free use, and the cat is tapped (once a game at most) when it shows.
TEST_F(AutoplayTest, PlaysTheSlotSpinsTheWheelAndTheFreeBoosts) {
    // The bot's policy finds these by path: a template that moved them would quietly go untapped.
    ASSERT_TRUE(GameHasBonusControls());
    Start();
    auto out = Play(5, 1);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_GT(out.summary.slot_spins, 0);
    EXPECT_LE(out.summary.slot_spins, out.summary.lines_paid);  // one spin a paid line at most
    EXPECT_GT(out.summary.wheel_spins, 0);
    EXPECT_GT(out.summary.cat_taps, 0);
    EXPECT_LE(out.summary.cat_taps, out.summary.games);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_" + std::to_string(k), 1), 0) << k;
}

}  // namespace
