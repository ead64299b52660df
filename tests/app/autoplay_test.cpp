#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Autoplay.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "game/home/CommonAwardPanel.h"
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
    autoplay::Outcome Play(int games, int cards, double watchdog = 600) {
        autoplay::Options o;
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
    // card at most.
    EXPECT_GT(s.balls_called, 30);
    EXPECT_LE(s.balls_called, 90);
    EXPECT_GT(s.lines_paid, 0);
    EXPECT_LE(s.lines_paid, 4 + 8 + 8);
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

TEST_F(AutoplayTest, SummaryIsOneLineOfJsonWithEveryField) {
    autoplay::Summary s;
    s.games = 2;
    s.cards_per_game = 4;
    s.dollars_won = 1.5;
    s.key_pieces_won = 12.5;
    s.final_dl = 0.1f;
    s.sim_seconds = 61.25;
    EXPECT_EQ(s.ToJson(),
              "{\"games\": 2, \"cards_per_game\": 4, \"balls_called\": 0, \"daubs\": 0, \"lines_paid\": 0, "
              "\"slot_spins\": 0, \"wheel_spins\": 0, \"treasure_boxes\": 0, \"coins_won\": 0, "
              "\"dollars_won\": 1.50, \"key_pieces_won\": 12.5, \"final_gold\": 0, \"final_dl\": 0.10, "
              "\"final_hp\": 0, \"sim_seconds\": 61.250, \"wall_seconds\": 0.000, \"frames\": 0}");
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

// Stand-ins for the slot machine, the wheel, the boosts and the cat button at the paths a build
// without them will have: the bot taps each as a player would, once they show. A build with the
// real ones plays those instead (below).
TEST_F(AutoplayTest, TapsTheBonusBoostAndCatControlsWhenTheyShow) {
    if (GameHasBonusControls()) GTEST_SKIP() << "the game screen has the real controls";
    int spins = 0, cats = 0, boosts[4] = {0, 0, 0, 0};
    engine::Ref<GamePanel> dressed;
    engine::Ref<engine::GameObject> wheel;
    double wheelUntil = 0;
    auto box = [](const std::string& name, engine::GameObject* parent, engine::Vector2 pos,
                  engine::Vector2 size) {
        auto* go = engine::GameObject::Create(name, parent);
        go->transform().anchoredPosition(pos);
        go->transform().sizeDelta(size);
        go->AddComponent<engine::Image>();
        return go;
    };
    Start([&] {
        if (wheel && wheel->activeSelf() && driver.simulatedSeconds() > wheelUntil) wheel->SetActive(false);
        GamePanel* game = GamePanel::Running();
        if (!game || game == dressed.get()) return;
        dressed = game;
        engine::GameObject* root = game->gameObject();
        // A slot machine that is up as the game starts; its one spin brings the wheel for a second.
        auto* slot = box("SlotGame", root, {0, 0}, {1080, 1920});
        auto* spin = box("SpinBtn", box("Machine", slot, {0, 0}, {600, 400}), {0, 0}, {200, 100})
                         ->AddComponent<engine::Button>();
        wheel = engine::GameObject::Create("Turntable", root);
        wheel->SetActive(false);
        spin->onClick += [&, slot] {
            ++spins;
            slot->SetActive(false);
            wheel->SetActive(true);
            wheelUntil = driver.simulatedSeconds() + 1;
            EvtCenter::Emit(Evt::finish_roll, Args{});
        };
        engine::GameObject* bottom = root->Find("Bottom");
        for (int k = 1; k <= 3; ++k) {
            auto* parent = engine::GameObject::Create("Buff" + std::to_string(k), bottom);
            parent->transform().anchoredPosition({-400.0f + 200.0f * static_cast<float>(k), 0});
            box("Btn", parent, {0, 0}, {100, 100})->AddComponent<engine::Button>()->onClick +=
                [&, k] { ++boosts[k]; };
        }
        box("CatBtn", root, {320, -875}, {80, 80})->AddComponent<engine::Button>()->onClick +=
            [&] { ++cats; };
    });
    auto out = Play(2, 1);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(spins, 2);
    EXPECT_EQ(out.summary.slot_spins, 2);
    EXPECT_EQ(out.summary.wheel_spins, 2);
    EXPECT_EQ(cats, 2);  // once a game
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(boosts[k], 2) << "boost " << k;  // no tip came up: tried once a game
}

// The real bonus rounds: paid lines turn into slot spins, the box bar spins the wheel, and the
// tutorial game uses each boost's free use.
TEST_F(AutoplayTest, PlaysTheSlotSpinsTheWheelAndTheFreeBoosts) {
    if (!GameHasBonusControls())
        GTEST_SKIP() << "the game screen has no slot machine, boosts or cat button yet";
    Start();
    auto out = Play(5, 1);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_GT(out.summary.slot_spins, 0);
    EXPECT_LE(out.summary.slot_spins, out.summary.lines_paid);  // one spin a paid line at most
    EXPECT_GT(out.summary.wheel_spins, 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_" + std::to_string(k), 1), 0) << k;
}

}  // namespace
