#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/render/Frame.h"
#include "game/bonus/BalloonMoveCtroller.h"
#include "game/home/CommonAwardPanel.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"
#include "ui/SmallPanels.h"

namespace {

constexpr const char* kBalloon = "layer:1/HomePanel/Balloon/MoveObj";

// The balloon of the home screen, on a returning player's first minute. A video service is stood in
// for where a test needs one; the ad service itself never has a video.
class BalloonTest : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        GameData::isMove = false;
        ASSERT_TRUE(BootToHome());
        balloon = engine::GameObject::FindObjectOfType<BalloonMoveCtroller>();
        ASSERT_NE(balloon, nullptr);
        ASSERT_EQ(balloon->_targertPos.size(), 15u);
    }
    void TearDown() override {
        BalloonMoveCtroller::VideoReady = nullptr;
        BalloonMoveCtroller::AdLimitReached = nullptr;
        GameData::isMove = false;
        GameHost::TearDown();
        engine::Resources::ClearMemoryAssets();
    }

    engine::Vector3 Point(size_t i) const { return balloon->_targertPos[i]->transform().position(); }
    // Which path point p is, or -1.
    int PointIndex(engine::Vector3 p) const {
        for (size_t i = 0; i < 15; ++i) {
            engine::Vector3 q = Point(i);
            if (std::fabs(q.x - p.x) < 1e-3f && std::fabs(q.y - p.y) < 1e-3f) return int(i);
        }
        return -1;
    }
    engine::Vector3 BalloonAt() const { return balloon->balloon()->transform().position(); }
    CommonAwardPanel* AwardPanel() const {
        auto* go = UIManager::Instance()->FindUI<CommonAwardPanel>();
        return go ? go->GetComponent<CommonAwardPanel>() : nullptr;
    }
    // Award table 5 gives this one award (odds 0: nothing at all).
    static void BalloonTable(int collectId, float count, int odds = 10000) {
        TableBuilder t;
        t.Rec().I(5).S("balloon").IA({collectId}).FA({count}).IA({odds});
        t.Install("AwardConfig");
    }

    BalloonMoveCtroller* balloon = nullptr;
};

// A flight starts at one of the first three points and follows five points, the k-th one of points
// 3k .. 3k + 2, every one of them taken now and then; it ends at its last point, and the balloon
// hides and waits for the next.
TEST_F(BalloonTest, AFlightTakesOnePointOfEachGroupInOrder) {
    BalloonMoveCtroller::VideoReady = [] { return true; };
    std::set<int> seen;
    for (int seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::InitState(seed);
        GameData::isMove = true;
        balloon->DoLerpMove();
        EXPECT_FALSE(GameData::isMove);
        EXPECT_TRUE(ActiveAt(kBalloon));
        int start = PointIndex(BalloonAt());
        EXPECT_GE(start, 0);
        EXPECT_LT(start, 3);
        ASSERT_EQ(balloon->_pathV3.size(), 5u);
        for (size_t k = 0; k < 5; ++k) {
            int i = PointIndex(balloon->_pathV3[k]);
            EXPECT_GE(i, int(3 * k)) << k;
            EXPECT_LE(i, int(3 * k + 2)) << k;
            seen.insert(i);
        }
    }
    EXPECT_EQ(seen.size(), 15u);

    engine::Vector3 end = balloon->_pathV3.back();
    driver.RunFor(balloon->FlyTime * 0.5);
    EXPECT_TRUE(balloon->flying());
    EXPECT_GT(BalloonAt().x, Point(2).x);  // on its way across
    driver.RunFor(balloon->FlyTime * 0.5 - 0.05);
    EXPECT_NEAR(BalloonAt().x, end.x, 30);
    EXPECT_NEAR(BalloonAt().y, end.y, 30);
    driver.RunFor(0.2);
    EXPECT_FALSE(ActiveAt(kBalloon));
    EXPECT_FALSE(balloon->flying());
    EXPECT_NE(balloon->timeMgr, 0);
}

// The next balloon is due 10 s after the wait starts, unless the day's balloon videos are used up:
// then no wait starts at all.
TEST_F(BalloonTest, TheBalloonIsDueTenSecondsLaterUnlessItsVideosAreUsedUp) {
    for (bool usedUp : {false, true}) {
        SCOPED_TRACE(usedUp ? "used up" : "videos left");
        BalloonMoveCtroller::AdLimitReached = [usedUp] { return usedUp; };
        balloon->Reset();
        EXPECT_FALSE(GameData::isMove);
        EXPECT_EQ(balloon->timeMgr != 0, !usedUp);
        driver.RunFor(9.9);
        EXPECT_FALSE(GameData::isMove);
        driver.RunFor(0.2);
        EXPECT_EQ(GameData::isMove, !usedUp);
        driver.RunFor(60);
        EXPECT_EQ(GameData::isMove, !usedUp);
        EXPECT_FALSE(ActiveAt(kBalloon));  // due, but no video to offer
    }
}

// The balloon shows only while a video can be offered for it: with the ad service as it is, a due
// balloon never appears; with a video ready it flies, and once none is, the next physics step hides
// it and the next balloon waits its 10 s.
TEST_F(BalloonTest, ItFliesOnlyWhileAVideoCanBeShown) {
    driver.RunFor(10.5);
    EXPECT_TRUE(GameData::isMove);
    driver.RunFor(30);
    EXPECT_FALSE(ActiveAt(kBalloon));
    EXPECT_FALSE(balloon->flying());

    bool ready = true;
    BalloonMoveCtroller::VideoReady = [&ready] { return ready; };
    driver.Step();
    EXPECT_TRUE(ActiveAt(kBalloon));
    EXPECT_TRUE(balloon->flying());
    EXPECT_FALSE(GameData::isMove);
    engine::Vector3 before = BalloonAt();
    driver.RunFor(4);
    EXPECT_NE(BalloonAt().x, before.x);
    EXPECT_TRUE(engine::Rect(0, 0, 1080, 1920).Contains({BalloonAt().x, BalloonAt().y}));  // on screen
    auto shots = std::filesystem::path(BINGO_BINARY_DIR) / "shots";
    std::filesystem::create_directories(shots);
    engine::render::SaveScreenshot((shots / "home_balloon.png").string());  // kept for a look
    // A tap asks for the video (the ad service answers with its tip and nothing more).
    ASSERT_TRUE(Click(kBalloon));
    EXPECT_EQ(AwardPanel(), nullptr);

    ready = false;
    driver.RunFor(0.05);
    EXPECT_FALSE(ActiveAt(kBalloon));
    EXPECT_FALSE(balloon->flying());
    driver.RunFor(10.1);
    EXPECT_TRUE(GameData::isMove);
}

// The reward: table 5's draw, or coins when it gives nothing, at least one.
TEST_F(BalloonTest, TheAwardComesFromTableFiveOrIsAtLeastOneCoin) {
    struct Case {
        const char* name;
        int odds;      // of table 5's one entry: 2 energy cards
        int gold;      // the player's coins
        int id;        // expected award
        float lo, hi;  // its count, both ends included
    } cases[] = {
        {"from the table", 10000, 0, 9, 2, 2},
        {"coins by the balance", 0, 500, 2, 100, 199},
        {"a balance above every band: one coin", 0, 5000, 2, 1, 1},
    };
    TableBuilder gold;
    gold.Rec().I(1).F(1000).IA({100, 200});
    gold.Install("GoldConfig");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        BalloonTable(9, 2, c.odds);
        GameData::Gold(c.gold);
        for (int n = 0; n < 20; ++n) {
            CommonAward a = BalloonMoveCtroller::DrawBalloonAward();
            EXPECT_EQ(a.collectId, c.id);
            EXPECT_GE(a.count, c.lo);
            EXPECT_LE(a.count, c.hi);
        }
    }
}

// After the video: the view is counted against the day's balloon videos, the award panel shows the
// award for the balloon, and the next balloon waits its turn.
TEST_F(BalloonTest, TheVideosRewardCountsTheViewShowsTheAwardAndWaits) {
    BalloonTable(9, 2);
    BalloonMoveCtroller::VideoReady = [] { return true; };
    GameData::isMove = true;
    driver.Step();
    ASSERT_TRUE(balloon->flying());
    balloon->RewardAfterVideo();
    driver.Step();
    EXPECT_EQ(GameData::GetData<int>("AdViews_Balloon", 0), 1);
    CommonAwardPanel* panel = AwardPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(ActiveAt("layer:10/CommonAwardPanel"));
    EXPECT_EQ(panel->fromPanel, "GetBalloonAward");
    ASSERT_EQ(panel->award.size(), 1u);
    EXPECT_EQ(panel->award[0].collectId, 9);
    EXPECT_EQ(panel->award[0].count, 2);
    EXPECT_FALSE(ActiveAt(kBalloon));
    EXPECT_FALSE(GameData::isMove);
    EXPECT_NE(balloon->timeMgr, 0);
}

}  // namespace
