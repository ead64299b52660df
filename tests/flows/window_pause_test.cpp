#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "game/home/MainGame.h"
#include "support/GameHost.h"

namespace {

using engine::DateTime;

// While the window is minimised no frame runs, so the once-a-second countdown stands still; the
// refill follows the wall clock, so on the way back it counts the time away as if it had ticked.
class PauseTest : public GameHost {
protected:
    std::vector<std::string> countdowns;
    void Start(int cutDown, int hp) {
        GameData::SetData<std::string>("LastPlayDate", engine::Clock::Now().ToString());
        GameData::SetData<int>("HpCutDown", cutDown);
        GameData::SetData<int>("Hp", hp);
        Boot();
        EvtCenter::On(Evt::hp_cutdown,
                      [this](const Payload& p) { countdowns.push_back(ArgAs<std::string>(p, 0)); });
    }
    void Away(double seconds) {
        engine::Runtime::Pause();
        engine::Clock::SetManual(engine::Clock::Now().AddSeconds(seconds));
        engine::Runtime::Resume();
    }
};

TEST_F(PauseTest, TheRefillCountsOnAcrossAPause) {
    struct Case {
        const char* what;
        int cutDown, hp;
        double away;
        int hpAfter, cutDownAfter;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"less than the countdown", 50, 3, 20, 3, 30, "00:30"},
             {"exactly the countdown", 50, 3, 50, 4, 90, "01:30"},
             {"one card and a part", 50, 3, 100, 4, 40, "00:40"},
             {"three cards", 10, 3, 10 + 90 + 90 + 5, 6, 85, "01:25"},
             {"a day: full", 90, 0, 86400, 10, 90 - 86400 % 90, nullptr},
             {"a clock set back: nothing", 50, 3, -3600, 3, 50, nullptr},
         }) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        countdowns.clear();
        Start(c.cutDown, c.hp);
        EXPECT_EQ(MainGame::Instance()->cutDownSec, c.cutDown);
        Away(c.away);
        EXPECT_EQ(GameData::Hp(), c.hpAfter);
        EXPECT_EQ(MainGame::Instance()->cutDownSec, c.cutDownAfter);
        // Saved for the next run, too.
        EXPECT_EQ(GameData::GetData<int>("HpCutDown", -1), c.cutDownAfter);
        EXPECT_EQ(GameData::GetData<std::string>("LastPlayDate", ""), engine::Clock::Now().ToString());
        if (c.text) {
            ASSERT_FALSE(countdowns.empty());
            EXPECT_EQ(countdowns.back(), c.text);
        }
    }
}

// Fractions of a second away add up over pauses instead of being lost each time.
TEST_F(PauseTest, PartsOfASecondAddUp) {
    Start(50, 3);
    for (int i = 0; i < 4; ++i) Away(0.5);
    EXPECT_EQ(MainGame::Instance()->cutDownSec, 48);
}

// A pause into the next day runs the daily reset when the window comes back.
TEST_F(PauseTest, ANewDayWhileMinimisedRunsTheDailyReset) {
    engine::Clock::SetManual(DateTime(2026, 12, 31, 23, 50, 0));
    Start(90, 3);
    GameData::SetData<int>("UserAdCount", 7);
    Away(20 * 60);
    EXPECT_EQ(GameData::GetData<int>("UserAdCount", -1), 0);
}

// While paused the game's clock and timers stand still; after the pause they go on.
TEST_F(PauseTest, GameTimeDoesNotCountThePause) {
    Start(50, 3);
    double before = engine::Time::timeAsDouble();
    engine::Runtime::Pause();
    EXPECT_TRUE(engine::Runtime::paused());
    EXPECT_EQ(engine::Time::timeAsDouble(), before);
    engine::Runtime::Resume();
    driver.RunFor(2.05);
    EXPECT_EQ(MainGame::Instance()->cutDownSec, 48);
}

}  // namespace
