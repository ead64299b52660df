/*
 * Checks the game's start-up: the loading steps, the cards gained while the player was away, the
 * running countdown and the daily reset. A test writes what an earlier run would have left, sets
 * the clock where the date matters, and then calls Boot, which works from both. Results are read
 * back from GameData, the log and the events recorded by Listen. Stored values must therefore be
 * in place before Boot, while Listen records only what is sent after it is called.
 */
#include <gtest/gtest.h>

#include "game/home/MainGame.h"
#include "support/GameHost.h"

namespace {

using engine::DateTime;

class BootTest : public GameHost {
protected:
    // Handlers append, so the values stand in the order they were sent and a test can compare the
    // whole sequence.
    std::vector<float> loading;
    std::vector<std::string> countdowns;
    void Listen() {
        EvtCenter::On(Evt::loading, [this](const Payload& p) { loading.push_back(ArgAs<float>(p, 0)); });
        EvtCenter::On(Evt::hp_cutdown,
                      [this](const Payload& p) { countdowns.push_back(ArgAs<std::string>(p, 0)); });
    }
    // Call this before Boot, which works out the gain from these three values. A test that leaves
    // it out starts as a first run.
    void Returning(DateTime last, int cutDown, int hp) {
        GameData::SetData<std::string>("LastPlayDate", last.ToString());
        GameData::SetData<int>("HpCutDown", cutDown);
        GameData::SetData<int>("Hp", hp);
    }
};

TEST_F(BootTest, AFirstRunAddsNoCardsAndLoadsInFourSteps) {
    EvtCenter::evtCenter.reset();
    BuildStartScene();
    // Registered before the first frame runs, so that the 0.25 step is recorded too.
    Listen();
    driver.RunFrames(8);
    EXPECT_TRUE(Logged(engine::LogType::Log, "离线体力:0"));
    EXPECT_EQ(loading, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(Reported("game_open"));
    EXPECT_TRUE(Reported("game_login"));
    EXPECT_EQ(GameData::Hp(), 10);
    // With no earlier date there is no absence to count: the countdown starts at the full 90
    // seconds.
    EXPECT_EQ(GameData::GetData<int>("HpCutDown", -1), 90);
    EXPECT_EQ(GameData::GetData<std::string>("LastPlayDate", ""), "2026-06-15 12:00:00");
    EXPECT_TRUE(ActiveAt("layer:10/LoadingPanel"));
    ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
    EXPECT_EQ(UI("layer:10/LoadingPanel"), nullptr);
    // The countdown ticks once a second from the full interval.
    driver.RunFor(1.0);
    ASSERT_FALSE(countdowns.empty());
    EXPECT_EQ(GameData::Hp(), 10);
}

TEST_F(BootTest, CardsGainedWhileAway) {
    struct Case {
        const char* what;
        double secondsAway;
        int cutDown, hp;
        int gained, cutDownAfter;
    };
    // Time away below the stored countdown gains nothing. Otherwise there is one card for that
    // countdown and one for each further full 90 seconds: 1800 s with 50 left gives 1750 / 90 =
    // 19, plus 1 is 20. The 40 s left over are dropped, as the countdown restarts at 90.
    for (auto c : std::vector<Case>{
             {"30 minutes with 50 s left", 1800, 50, 3, 20, 90},
             {"away exactly the countdown", 120, 120, 3, 1, 90},
             {"less than the countdown", 60, 80, 3, 0, 20},
             {"2 h 30 min counted once", 9000, 90, 0, 100, 90},
             {"clock set back two hours", -7200, 70, 3, 0, 70},
             // Counted in 64 bits and clamped to a year: no wrap-round into a huge countdown.
             {"clock moved 68 years ahead", 68 * 365.25 * 86400, 50, 0, 351360, 90},
             {"a stored countdown beyond the interval", 0, 1959748206, 3, 0, 90},
             {"a stored countdown below zero", 0, -40, 3, 0, 1},
         }) {
        SCOPED_TRACE(c.what);
        // gtest has already run SetUp once, so each case closes that host before opening a fresh
        // one; gtest's own TearDown closes the last.
        TearDown();
        SetUp();
        DateTime now = engine::Clock::Now();
        // A negative secondsAway stores a date in the future: -7200 puts the last play two hours
        // after now.
        Returning(now.AddSeconds(-c.secondsAway), c.cutDown, c.hp);
        Boot();
        // The log gives the gain before the cap of 10. The year's limit is 366 days: 31622400 s
        // less 50 holds 351359 full intervals, plus the first card makes 351360.
        EXPECT_TRUE(Logged(engine::LogType::Log, "离线体力:" + std::to_string(c.gained)));
        EXPECT_EQ(GameData::Hp(), std::min(10, c.hp + c.gained));
        EXPECT_EQ(GameData::GetData<int>("HpCutDown", -1), c.cutDownAfter);
    }
}

TEST_F(BootTest, CountdownTextsAndTheRefill) {
    Returning(engine::Clock::Now(), 3, 8);
    Boot();
    Listen();
    // Three ticks from 3 give 2, 1 and 0; the extra 0.1 s leaves room for the third.
    driver.RunFor(3.1);
    ASSERT_GE(countdowns.size(), 3u);
    EXPECT_EQ(countdowns[0], "00:02");
    EXPECT_EQ(countdowns[2], "01:30");  // 0 reached: a card, and the full interval again
    EXPECT_EQ(GameData::Hp(), 9);
    auto* boot = MainGame::Instance();
    boot->cutDownSec = 5;
    // Sends the countdown as it stands, without taking a second off, hence "00:05" and not
    // "00:04".
    boot->OutCutDownTime();
    EXPECT_EQ(countdowns.back(), "00:05");
}

// After a jump far ahead and back, the countdown and the cards are as sound as ever.
TEST_F(BootTest, AClockThatJumpsAheadAndBackLeavesASoundCountdown) {
    Returning(DateTime(2026, 3, 4, 10, 0, 0), 90, 0);
    engine::Clock::SetManual(DateTime(2100, 3, 4, 10, 0, 0));
    Boot();
    EXPECT_EQ(GameData::Hp(), 10);
    // The next run, with what this one left.
    auto last = GameData::GetData<std::string>("LastPlayDate", "");
    int cutDown = GameData::GetData<int>("HpCutDown", -1);
    EXPECT_EQ(cutDown, 90);
    TearDown();
    SetUp();
    GameData::SetData<std::string>("LastPlayDate", last);
    GameData::SetData<int>("HpCutDown", cutDown);
    // The stored date now lies in 2100, far ahead of the clock, so the absence is negative and the
    // countdown goes on from the stored 90.
    engine::Clock::SetManual(DateTime(2026, 3, 5, 10, 0, 0));
    Boot();
    Listen();
    driver.RunFor(1.0);
    // The tick lowers only the running countdown, sent as "01:29"; the stored value is still 90.
    EXPECT_EQ(GameData::GetData<int>("HpCutDown", -1), 90);
    ASSERT_FALSE(countdowns.empty());
    EXPECT_EQ(countdowns.back(), "01:29");
}

// A game closed every night still gets each new day: the start-up compares with the date the
// previous run stored (not the one the offline check has just written), and resets once.
TEST_F(BootTest, AStartOnANewDayRunsTheDailyResetOnce) {
    struct Case {
        const char* what;
        DateTime last, now;
        bool newDay;
    };
    for (auto c : std::vector<Case>{
             {"later the same day", DateTime(2026, 3, 4, 10, 0, 0), DateTime(2026, 3, 4, 22, 0, 0), false},
             {"the next day", DateTime(2026, 3, 4, 10, 0, 0), DateTime(2026, 3, 5, 9, 0, 0), true},
             {"a week later", DateTime(2026, 3, 4, 10, 0, 0), DateTime(2026, 3, 11, 10, 0, 0), true},
             {"across New Year", DateTime(2026, 12, 31, 23, 30, 0), DateTime(2027, 1, 1, 0, 10, 0), true},
         }) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GameData::SetData<int>("FirstLoging", 1);
        // The starting values differ from what a reset leaves (4, 2 and 0), so both a missing and
        // an unwanted reset show up.
        GameData::SetData<int>("GameDays", 3);
        GameData::SetData<int>("SCRATCH_FREE_PLAY_TIMES", 0);
        GameData::SetData<int>("UserAdCount", 7);
        Returning(c.last, 90, 5);
        engine::Clock::SetManual(c.now);
        Boot();
        driver.RunFrames(8);
        EXPECT_EQ(GameData::GetData<int>("GameDays", -1), c.newDay ? 4 : 3);
        EXPECT_EQ(GameData::GetData<int>("SCRATCH_FREE_PLAY_TIMES", -1), c.newDay ? 2 : 0);
        EXPECT_EQ(GameData::GetData<int>("UserAdCount", -1), c.newDay ? 0 : 7);
        EXPECT_EQ(GameData::GetData<std::string>("LastPlayDate", ""), c.now.ToString());
        // Once: the minute tick that follows finds the same day.
        GameData::SetData<int>("UserAdCount", 7);
        // Long enough for one minute tick. A second reset would clear the 7 just written and raise
        // GameDays again.
        driver.RunFor(61.0);
        EXPECT_EQ(GameData::GetData<int>("GameDays", -1), c.newDay ? 4 : 3);
        EXPECT_EQ(GameData::GetData<int>("UserAdCount", -1), 7);
    }
}

TEST_F(BootTest, TheMinuteTickRunsTheDailyResetOnANewDayAlsoAtNewYear) {
    engine::Clock::SetManual(DateTime(2026, 12, 31, 23, 59, 0));
    Boot();
    // Written after Boot, so only the tick can bring it back to 0. From 23:59:00, 61 seconds lead
    // to 00:00:01 on 1 January.
    GameData::SetData<int>("UserAdCount", 7);
    driver.RunFor(61.0);
    EXPECT_EQ(GameData::GetData<int>("UserAdCount", -1), 0);
    EXPECT_EQ(GameData::GetData<std::string>("LastPlayDate", "").substr(0, 10), "2027-01-01");
}

}  // namespace
