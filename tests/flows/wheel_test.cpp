#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <variant>

#include "engine/draw/SceneDraw.h"
#include "engine/render/Frame.h"
#include "game/bonus/DLTurntablePanel.h"
#include "game/home/Top.h"
#include "services/ADS.h"
#include "support/BonusHost.h"
#include "ui/SmallPanels.h"

namespace {

constexpr const char* kPanel = "layer:5/DLTurntablePanel";

// Where the frames kept for a look go: build/shots.
std::string Shot(const std::string& name) {
    auto dir = std::filesystem::path(BINGO_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The lucky wheel opened by name over the home screen of a returning player, with the dollars it
// pays and the finish_roll events recorded. The ad service never completes a video, so a spin is
// started the way the video's completion starts it.
class LuckyWheelTest : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        ASSERT_TRUE(BootToHome());
        GameData::SetEffectSeam([this](int type, double count, Action, engine::GameObject*, bool) {
            paid.push_back({type, count});
        });
        EvtCenter::On(Evt::finish_roll, [this](const Payload&) { ++finished; });
    }

    DLTurntablePanel* Open(float amount) {
        auto* p = dynamic_cast<DLTurntablePanel*>(
            UIManager::Instance()->ShowByName("DLTurntablePanel", 5, {Value(amount)}));
        driver.Step();
        return p;
    }
    // The spin button's request, answered by a stand-in ad network that completes the video.
    void Spin(DLTurntablePanel& p) {
        Action completion;
        ADS::SetNetwork([&](AdPosition pos, int, Action done) {
            if (pos == AdPosition::Show_Vedio) completion = std::move(done);
        });
        p.AskVideo();
        ADS::SetNetwork(nullptr);
        ASSERT_TRUE(completion) << "the spin button asked for no video";
        completion();
    }
    // Seeds the generator so that the next ordinary spin stops on `cell`.
    void NextSpinLandsOn(int cell) {
        for (int seed = 1; seed < 1000; ++seed) {
            engine::Random::InitState(seed);
            int drawn = DLTurntablePanel::key[size_t(engine::Random::Range(0, 5))];
            if (drawn != cell) continue;
            engine::Random::InitState(seed);
            return;
        }
        FAIL() << "no seed lands on " << cell;
    }
    float WheelAngle() const {
        return UI(std::string(kPanel) + "/Box/Wheel/Table")->transform().localRotationZ();
    }
    bool Locked() const {
        auto* go = UIManager::Instance()->FindUI<LockPanel>();
        auto* lock = go ? go->GetComponent<LockPanel>() : nullptr;
        return lock && lock->_lock && lock->_lock->activeInHierarchy();
    }
    bool IsOpen() const { return UIManager::Instance()->FindUIByName("DLTurntablePanel") != nullptr; }
    // The frame as drawn: the label's text command, by its text.
    static const engine::render::Text* Label(const engine::render::DrawList& list, const std::string& s) {
        for (auto& c : list.commands())
            if (auto* t = std::get_if<engine::render::Text>(&c); t && t->text == s) return t;
        return nullptr;
    }

    struct Paid {
        int type;
        double count;
    };
    std::vector<Paid> paid;
    int finished = 0;
};

// The eight cells carry their factors, the amount shows with two decimals, and the video button
// stays covered (no video is ever ready): a press asks for one and nothing turns.
TEST_F(LuckyWheelTest, OpensWithTheCellsTheAmountAndTheCoveredVideoButton) {
    DLTurntablePanel* p = Open(2.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->CellCount(), 8u);
    const char* labels[] = {"x4", "x0", "x2", "x1.5", "x3", "x1.2", "x2.5", "x1.8"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TextAt(std::string(kPanel) + "/Box/Wheel/Table/Cell" + std::to_string(i) + "/count"),
                  labels[i]);
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Box/Amount/DlTxt"), "2.00");
    EXPECT_TRUE(ActiveAt(std::string(kPanel) + "/Box/NoAd"));
    EXPECT_FALSE(Click(std::string(kPanel) + "/Box/SpinBtn"));  // under the cover
    UI(std::string(kPanel) + "/Box/SpinBtn")->GetComponent<engine::Button>()->onClick.Invoke();
    driver.RunFor(8);
    EXPECT_EQ(WheelAngle(), 0);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(GameData::GetData<int>("FistDlTable", 0), 0);
}

// A spin: locked while it turns, seven turns and more to the stop cell in 5 s, the amount counted up
// to the new one over 1.2 s, then 2.2 s after the stop the lock goes, the amount is paid in dollars
// and the panel closes. The first spin ever lands on x3; later ones on the cells of `key`, x0 keeping
// the amount.
TEST_F(LuckyWheelTest, ASpinTurnsToItsCellMultipliesAndPays) {
    struct Case {
        const char* name;
        bool firstEver;
        int cell;
        const char* shown;  // the amount after the count-up
        double pays;
    } cases[] = {
        {"first spin ever: x3", true, 4, "6.00", 6.0},
        {"x1.5", false, 3, "3.00", 3.0},
        {"x0 counts as x1", false, 1, "2.00", 2.0},
        {"x2", false, 2, "4.00", 4.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        paid.clear();
        finished = 0;
        GameData::SetData<int>("FistDlTable", c.firstEver ? 0 : 1);
        if (!c.firstEver) NextSpinLandsOn(c.cell);
        DLTurntablePanel* p = Open(2.0f);
        ASSERT_NE(p, nullptr);
        Spin(*p);
        driver.Step();
        EXPECT_TRUE(Locked());
        EXPECT_EQ(GameData::GetData<int>("FistDlTable", 0), 1);
        driver.RunFor(2.5);
        float mid = WheelAngle();
        EXPECT_NE(mid, 0);
        driver.RunFor(2.6);  // stopped: the chosen cell under the pointer
        EXPECT_NEAR(std::remainder(WheelAngle() - 45.f * float(c.cell), 360.f), 0, 1e-2);
        EXPECT_TRUE(Locked());
        EXPECT_TRUE(paid.empty());
        driver.RunFor(1.3);  // counted up, still showing
        EXPECT_EQ(TextAt(std::string(kPanel) + "/Box/Amount/DlTxt"), c.shown);
        EXPECT_TRUE(IsOpen());
        driver.RunFor(1.0);
        EXPECT_FALSE(IsOpen());
        EXPECT_FALSE(Locked());
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].type, 1);
        EXPECT_NEAR(paid[0].count, c.pays, 1e-6);
        EXPECT_EQ(finished, 1);
    }
}

// The count-up passes through amounts between the old and the new, two decimals each.
TEST_F(LuckyWheelTest, TheAmountCountsUpAfterTheStop) {
    GameData::SetData<int>("FistDlTable", 1);
    NextSpinLandsOn(3);
    DLTurntablePanel* p = Open(2.0f);
    Spin(*p);
    driver.RunFor(4.9);
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Box/Amount/DlTxt"), "2.00");
    driver.RunFor(0.5);
    std::string between = TextAt(std::string(kPanel) + "/Box/Amount/DlTxt");
    EXPECT_GT(std::stof(between), 2.0f);
    EXPECT_LT(std::stof(between), 3.0f);
    EXPECT_EQ(between.size(), 4u);  // "2.xx"
}

// Leaving without a spin pays exactly the amount given, by the collect button or by Escape, once.
TEST_F(LuckyWheelTest, LeavingWithoutASpinPaysTheAmountGiven) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "collect button");
        paid.clear();
        finished = 0;
        ASSERT_NE(Open(1.37f), nullptr);
        if (escape)
            engine::EventSystem::PressKey(engine::KeyCode::Escape);
        else
            ASSERT_TRUE(Click(std::string(kPanel) + "/Box/CollectBtn"))
                << engine::EventSystem::ClickObject(*UI(std::string(kPanel) + "/Box/CollectBtn")).reason;
        driver.Step();
        EXPECT_FALSE(IsOpen());
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].type, 1);
        EXPECT_EQ(paid[0].count, double(1.37f));
        EXPECT_EQ(finished, 1);
    }
    EXPECT_EQ(GameData::GetData<int>("FistDlTable", 0), 0);
}

// The amount reaches the balance through the top bar: its dollar pictures fly from the screen and
// the dollars are credited when they land, after the panel has gone.
TEST_F(LuckyWheelTest, TheDollarsLandOnTheTopBar) {
    GameData::SetEffectSeam([](int type, double count, Action func, engine::GameObject* parent, bool fly) {
        if (Top* top = Top::Current()) top->PlayGetEffect(type, count, std::move(func), parent, fly);
    });
    float before = GameData::DL();
    ASSERT_NE(Open(2.5f), nullptr);
    ASSERT_TRUE(Click(std::string(kPanel) + "/Box/CollectBtn"));
    EXPECT_FLOAT_EQ(GameData::DL(), before);
    driver.RunFor(1.5);
    EXPECT_FALSE(IsOpen());
    EXPECT_FLOAT_EQ(GameData::DL(), before + 2.5f);
    driver.RunFor(1.5);  // the counter's own count-up
    EXPECT_EQ(TextAt("layer:1/HomePanel/Top/DlBtn/DlTxt"), "2.50");
}

// While the wheel turns nothing leaves it: Escape and the collect button are under the lock, and a
// second completion does not spin again.
TEST_F(LuckyWheelTest, NothingLeavesOrSpinsAgainWhileItTurns) {
    DLTurntablePanel* p = Open(2.0f);
    Spin(*p);
    driver.RunFor(1.0);
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(Click(std::string(kPanel) + "/Box/CollectBtn"));
    Spin(*p);
    driver.RunFor(0.5);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(paid.empty());
    driver.RunFor(6.0);
    EXPECT_FALSE(IsOpen());
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_NEAR(paid[0].count, 6.0, 1e-6);  // one spin, the first: x3
}

// The cell labels turn with the wheel: mid-spin each label is drawn at its cell's angle plus the
// wheel's, where its object stands. The frames are kept for a look (build/shots).
TEST_F(LuckyWheelTest, TheLabelsTurnWithTheWheel) {
    DLTurntablePanel* p = Open(2.0f);
    engine::render::SaveScreenshot(Shot("lucky_wheel_rest.png"));
    engine::render::DrawList list;
    engine::BuildDrawList(list);
    ASSERT_NE(Label(list, "x3"), nullptr);
    EXPECT_NEAR(std::remainder(Label(list, "x3")->rotation - (-180.f), 360.f), 0, 1e-2);  // upside down
    EXPECT_EQ(Label(list, "x4")->rotation, 0);

    Spin(*p);
    driver.RunFor(3.7);
    engine::render::SaveScreenshot(Shot("lucky_wheel_spin.png"));
    engine::BuildDrawList(list);
    float wheel = WheelAngle();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const char* labels[] = {"x4", "x0", "x2", "x1.5", "x3", "x1.2", "x2.5", "x1.8"};
        const engine::render::Text* t = Label(list, labels[i]);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(std::remainder(t->rotation - (wheel - 45.f * float(i)), 360.f), 0, 0.05);
        auto at = UI(std::string(kPanel) + "/Box/Wheel/Table/Cell" + std::to_string(i) + "/count")
                      ->transform()
                      .position();
        EXPECT_NEAR(t->rect.x + t->rect.w / 2, at.x, 0.5);
        EXPECT_NEAR(t->rect.y + t->rect.h / 2, at.y, 0.5);
    }
}

// The game's own award wheel: its segment labels, set on items turned to their segments, turn with
// the wheel as it spins (drawn at the label's own world angle, where it stands), not upright.
class InGameWheelTest : public BonusHost {};

TEST_F(InGameWheelTest, TheSegmentLabelsTurnWithTheWheel) {
    PlainAwardsAndNoTutorials();
    GamePanel* game = BootAndOpenGame(1);
    ASSERT_NE(game, nullptr);
    game->OpenTurnTable(1);
    driver.RunFor(1.25 + 2.0);  // slid in, two seconds into the spin
    engine::render::SaveScreenshot(Shot("game_wheel_spin.png"));
    engine::render::DrawList list;
    engine::BuildDrawList(list);
    const std::string items = std::string(kWheel) + "/Track/WheelPosition/Wheel/Items/Item";
    int turned = 0;
    for (int j = 0; j < 12; ++j) {
        SCOPED_TRACE(j);
        auto& num = UI(items + std::to_string(j) + "/num")->transform();
        std::string s = num.gameObject()->GetComponent<engine::Text>()->text();
        if (s.empty()) continue;
        engine::Vector3 at = num.position();
        const engine::render::Text* drawn = nullptr;
        for (auto& c : list.commands())
            if (auto* t = std::get_if<engine::render::Text>(&c);
                t && t->text == s && std::fabs(t->rect.x + t->rect.w / 2 - at.x) < 1 &&
                std::fabs(t->rect.y + t->rect.h / 2 - at.y) < 1)
                drawn = t;
        ASSERT_NE(drawn, nullptr) << s;
        EXPECT_NEAR(std::remainder(drawn->rotation - num.eulerAngles().z, 360.f), 0, 0.05);
        turned += std::fabs(std::remainder(drawn->rotation, 360.f)) > 1;
    }
    EXPECT_GT(turned, 6);
}

}  // namespace
