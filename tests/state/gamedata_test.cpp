/*
 * Checks the static GameData accessors against a player store, config tables and the events,
 * analytics and console lines that the fixture records. Tests write a key directly or go through a
 * setter, then read it back and look at what was announced. InitTest adds an ad limit table and a
 * helper that sets the last play date and the clock before calling Init, so that day changes can
 * be played out. Order matters within a test: later expectations build on the values and events
 * that earlier lines left, unless these are cleared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <variant>

#include "data/ConfigRecords.h"
#include "support/StateFixture.h"

namespace {

using engine::DateTime;
using engine::PlayerPrefs;

class GameDataTest : public StateFixture {};

TEST_F(GameDataTest, ANewPlayerReadsTheDefaults) {
    EXPECT_EQ(GameData::Gold(), 0);
    EXPECT_EQ(GameData::DL(), 0.0f);
    EXPECT_EQ(GameData::Hp(), 10);
    EXPECT_EQ(GameData::Lv(), 1);
    EXPECT_EQ(GameData::GetSkin(101), "Texture/bg/zhudiban");
    EXPECT_EQ(GameData::GetSkin(102), "Texture/bg/bj");
    // Nothing has stored this key, so the caller's own fallback comes back unchanged and an exact
    // comparison holds.
    EXPECT_EQ(GameData::GetData<float>("LastBoxProgress", 0.33333334f), 0.33333334f);
    // A key read as another type than it holds gives 0 or the empty text, not the default.
    GameData::SetData<std::string>("gold", "lots");
    EXPECT_EQ(GameData::Gold(), 0);
    // Skin 101 is read as text from "CardSkin", so an int under that key gives the empty text
    // instead of the default path.
    GameData::SetData<int>("CardSkin", 3);
    EXPECT_EQ(GameData::GetSkin(101), "");
}

TEST_F(GameDataTest, CurrencySettersClampAndAnnounce) {
    // From 0, a set of -5 ends at 0 again: the change is still announced, but without a gain there
    // is no record.
    GameData::Gold(-5);
    EXPECT_EQ(GameData::Gold(), 0);
    EXPECT_EQ(Count(Evt::currency_change), 1u);
    EXPECT_FALSE(Last(Evt::currency_change)->payload.has_value());  // no payload at all
    EXPECT_EQ(Count(Evt::currency_record), 0u);
    EXPECT_TRUE(Reported("get_gold"));

    GameData::Gold(120);
    ASSERT_EQ(Count(Evt::currency_record), 1u);
    EXPECT_EQ(ArgAs<int>(Last(Evt::currency_record)->payload, 0), 2);
    EXPECT_EQ(ArgAs<int>(Last(Evt::currency_record)->payload, 1), 120);

    events.clear();
    GameData::DL(1.5f);
    GameData::DL(2.0f);
    // The change event carries the balance before the set, 1.5, while the record carries currency
    // 1 and the rise, 2.0 - 1.5 = 0.5.
    EXPECT_FLOAT_EQ(ArgAs<float>(Last(Evt::currency_change)->payload, 0), 1.5f);
    EXPECT_EQ(ArgAs<int>(Last(Evt::currency_record)->payload, 0), 1);
    EXPECT_FLOAT_EQ(ArgAs<float>(Last(Evt::currency_record)->payload, 1), 0.5f);
    GameData::DL(-3);  // a fall: stored as 0, no record
    EXPECT_EQ(GameData::DL(), 0.0f);
    EXPECT_EQ(Count(Evt::currency_record), 2u);
    EXPECT_TRUE(Reported("get_doller"));
}

TEST_F(GameDataTest, EnergyIsClampedAndRunningOutIsReported) {
    struct Case {
        int set, stored;
        bool runOut;
    };
    // 15 is cut to the maximum of 10, and -4 ends at 0 and is reported just like a plain 0.
    for (auto c : std::vector<Case>{{15, 10, false}, {7, 7, false}, {0, 0, true}, {-4, 0, true}}) {
        // Without this, a "RUN_OUT" from an earlier case could answer for the current one.
        analytics.clear();
        GameData::Hp(c.set);
        EXPECT_EQ(GameData::Hp(), c.stored) << c.set;
        EXPECT_EQ(Reported("RUN_OUT"), c.runOut) << c.set;
        ASSERT_TRUE(Last(Evt::hp_change)->payload.has_value());
        EXPECT_TRUE(Last(Evt::hp_change)->payload->empty());  // an empty payload, not an absent one
    }
    GameData::ScratchCard(-2);
    EXPECT_EQ(GameData::ScratchCard(), 0);
}

TEST_F(GameDataTest, SpinIntersCountsDownAndRearms) {
    // Seven steps are more than the 5 a re-arm sets, so this also shows that the count stops at 0
    // and does not go negative.
    for (int i = 0; i < 7; ++i) GameData::SpinInters(true);
    EXPECT_EQ(GameData::GetData<int>("SpinIntersTime", -1), 0);
    // This call both answers and changes state: at 0 it returns true and sets the count to 5,
    // which is why the same call two lines on returns false.
    EXPECT_TRUE(GameData::SpinInters());
    EXPECT_EQ(GameData::GetData<int>("SpinIntersTime", -1), 5);
    EXPECT_FALSE(GameData::SpinInters());
}

TEST_F(GameDataTest, SkinsAreStoredByKind) {
    GameData::SetSkin(101, "Texture/skins/card2");
    // The id only selects the kind: what is written through 205 is read back through 102, because
    // both share one stored scene skin.
    GameData::SetSkin(205, "Texture/skins/scene3");
    EXPECT_EQ(GameData::GetSkin(101), "Texture/skins/card2");
    EXPECT_EQ(GameData::GetSkin(102), "Texture/skins/scene3");
    EXPECT_EQ(Count(Evt::skin_change), 2u);
}

TEST_F(GameDataTest, LevelStepsFromTheLevelTable) {
    // id, exp, unlock, once_exp, upgrade_awards_id, upgrade_award_count
    TableBuilder t;
    // The exp values 3, 2 and 5 differ so that a need taken from the wrong record shows up: at
    // level 1 it is 2, from the second record. The once_exp of 9 in the later records would
    // likewise overshoot that need in a single step.
    t.Rec().I(1).I(3).I(0).I(1).IA({}).FA({});
    t.Rec().I(2).I(2).I(7).I(9).IA({}).FA({});
    t.Rec().I(3).I(5).I(0).I(9).IA({}).FA({});
    t.Install("LevelConfig");
    // Lv(0) earns experience instead of setting the level to 0. Installing the table is not enough
    // for it; levelConfigs must first be filled by LoadLevelConfigs.
    GameData::Lv(0);  // no table yet: nothing happens
    EXPECT_EQ(GameData::GetData<int>("CurExp", -1), -1);
    EXPECT_EQ(GameData::GetLvExp(), 1.0f);

    GameData::LoadLevelConfigs();
    ASSERT_EQ(GameData::levelConfigs.size(), 3u);
    GameData::Lv(0);  // level 1: +1 × once_exp of the first record, need 2 (record at position 1)
    EXPECT_EQ(GameData::Lv(), 1);
    EXPECT_FLOAT_EQ(GameData::GetLvExp(), 0.5f);
    // The second point makes 1 + 1 = 2, which meets the need, so the level rises and the
    // experience starts again at 0.
    GameData::Lv(0);
    EXPECT_EQ(GameData::Lv(), 2);
    EXPECT_EQ(GameData::GetData<int>("CurExp", -1), 0);
    // The 7 is the unlock column of the record with id 2, the level just reached, and becomes the
    // end of the key.
    EXPECT_EQ(GameData::GetData<int>("UnlockGame_7", 0), 1);
    EXPECT_TRUE(Reported("level_upgrade"));
    // This needs the upgrade to be the last report sent; at() throws if the field is missing.
    EXPECT_EQ(analytics.back().second.at("upgrade"), "2");
    EXPECT_EQ(ArgAs<int>(Last(Evt::lv_up)->payload, 0), 2);
    GameData::Lv(0);  // level 2 is the last step the table allows
    EXPECT_EQ(GameData::Lv(), 2);
    EXPECT_EQ(GameData::GetLvExp(), 1.0f);
}

// A value the store holds outside its range (a hand edit, an older build) is clamped to the nearest
// sound one with a warning naming the key: never used as it is, never silently replaced.
TEST_F(GameDataTest, StoredValuesOutOfRangeAreClampedWithAWarning) {
    struct Case {
        const char* key;
        // The held type must match the type the getter reads, since a mismatched key reads as 0 or
        // empty text and would never reach the range check.
        std::variant<int, float> stored;
        // A callable delays the read until the bad value is in the store; double holds both int
        // and float results exactly.
        std::function<double()> read;
        double want;
        const char* warning;
    };
    // In the "SpinIntersTime" case the value itself is not visible, only its effect: INT_MIN
    // becomes 0, which means a spin ad is due, so the read gives 1.
    for (auto& c : std::vector<Case>{
             {"Hp", INT_MAX, [] { return GameData::Hp(); }, 10,
              "Player data \"Hp\" = 2147483647 is outside 0 ... 10; using 10"},
             {"Hp", -3, [] { return GameData::Hp(); }, 0,
              "Player data \"Hp\" = -3 is outside 0 ... 10; using 0"},
             {"gold", INT_MIN, [] { return GameData::Gold(); }, 0,
              "Player data \"gold\" = -2147483648 is outside 0 ... 2147483647; using 0"},
             {"dl", 1e30f, [] { return GameData::DL(); }, 100000,
              "Player data \"dl\" = 1e+30 is outside 0 ... 100000; using 100000"},
             {"SpinIntersTime", INT_MIN, [] { return GameData::SpinInters() ? 1 : 0; }, 1,
              "Player data \"SpinIntersTime\" = -2147483648 is outside 0 ... 20; using 0"},
             {"Key", 1e30f, [] { return GameData::GetRanged("Key", 0.0f, 0.0f, GameData::kMaxKeyPieces); },
              1000, "Player data \"Key\" = 1e+30 is outside 0 ... 1000; using 1000"},
         }) {
        SCOPED_TRACE(c.key);
        // Each case must produce its own warning, not find one left by the case before.
        console.clear();
        if (auto* i = std::get_if<int>(&c.stored))
            GameData::SetData<int>(c.key, *i);
        else
            GameData::SetData<float>(c.key, std::get<float>(c.stored));
        EXPECT_EQ(c.read(), c.want);
        EXPECT_TRUE(Logged(engine::LogType::Warning, c.warning))
            << (console.empty() ? "" : console.back().text);
    }
}

// Sums at the limit stay there instead of wrapping round; dollars move in whole cents, so 2,000 small
// wins add up to exactly what they show.
TEST_F(GameDataTest, CurrencySumsSaturateAndDollarsStayInCents) {
    GameData::Gold(2147483000);
    // 2147483000 + 18473 is 17826 over INT_MAX, so a plain int sum would overflow.
    GameData::CollectAward(2, 18473);
    EXPECT_EQ(GameData::Gold(), INT_MAX);
    // This award is beyond the int range on its own, so it has to be limited before any conversion
    // to int.
    GameData::CollectAward(2, 1e12);
    EXPECT_EQ(GameData::Gold(), INT_MAX);
    // The sum is held at the lower end too: 5 - 20 = -15 gives 0. A NaN amount, below, adds
    // nothing.
    EXPECT_EQ(GameData::SaturatedAdd(5, -20), 0);
    EXPECT_EQ(GameData::SaturatedAdd(5, std::nan("")), 5);
    GameData::ScratchCard(INT_MAX);
    GameData::CollectAward(4, 3);
    EXPECT_EQ(GameData::ScratchCard(), INT_MAX);

    GameData::DL(0);
    long cents = 0;
    for (int i = 0; i < 2000; ++i) {
        // 37 and 50 share no factor, so every 50 rounds pay each amount from 1 to 50 cents once,
        // 1275 cents in total. 40 such cycles make 51000 cents, and the balance must read exactly
        // 510.
        int c = 1 + (i * 37) % 50;  // 0.01 ... 0.50
        cents += c;
        GameData::CollectAward(1, c / 100.0);
    }
    EXPECT_EQ(GameData::DL(), static_cast<float>(cents / 100.0));
    // The setter rounds to whole cents as well, so 299.999 becomes 300.00.
    GameData::DL(299.999f);
    EXPECT_EQ(GameData::DL(), 300.0f);
    GameData::DL(1e9f);
    EXPECT_EQ(GameData::DL(), GameData::kMaxDL);
    GameData::DL(std::nanf(""));
    EXPECT_EQ(GameData::DL(), 0.0f);
}

class InitTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // id, name, key, max, free
        TableBuilder t;
        // Init is expected to store the max column under the record's key plus "_Ad_Limit": 6 for
        // the balloon and 4 for the cat.
        t.Rec().I(1).S("balloon").S("AD_balloon").I(6).I(0);
        t.Rec().I(50).S("cat").S("AD_cat").I(4).I(0);
        t.Install("ADRestriction");
    }
    // Starts the game at `now` for a player last seen at `last`. Both have to be in place before
    // Init, which compares them.
    void Play(DateTime last, DateTime now) {
        GameData::SetData<std::string>("LastPlayDate", last.ToString());
        engine::Clock::SetManual(now);
        GameData::Init();
    }
};

TEST_F(InitTest, TheFirstStartGrantsItsGiftsAndSkipsTheDailyBlock) {
    GameData::Init();
    EXPECT_TRUE(Reported("fist_open"));
    EXPECT_EQ(GameData::GetData<int>("FirstLoging", 0), 1);
    EXPECT_EQ(GameData::GetData<int>("SpinIntersTime", 0), 20);
    EXPECT_EQ(GameData::GetData<int>("SCRATCH_FREE_PLAY_TIMES", 0), 4);
    // HasKey is used because GetData would hide a missing key behind its fallback.
    EXPECT_FALSE(PlayerPrefs::HasKey("GameDays"));
    EXPECT_FALSE(PlayerPrefs::HasKey("SCRATCH_MAX_PLAY_TIMES"));
    for (int id : {6, 7, 8}) {
        int limit = GameData::GetData<int>("YMX_Limit_" + std::to_string(id), 0);
        // Only the range is fixed, and the fallback 0 lies outside it, so a missing key fails as
        // well.
        EXPECT_GE(limit, 1);
        EXPECT_LE(limit, 25);
    }
    for (int kind : {1, 2, 3})
        EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_" + std::to_string(kind), 0), 1);
    EXPECT_EQ(GameData::GetData<int>("AD_balloon_Ad_Limit", 0), 6);
    EXPECT_EQ(GameData::GetData<int>("AD_cat_Ad_Limit", 0), 4);
    // A GUID written out is 32 hex digits and 4 hyphens.
    EXPECT_EQ(GameData::GetData<std::string>("UserGuid", "").size(), 36u);

    analytics.clear();
    GameData::Init();  // a second start the same day changes nothing
    EXPECT_FALSE(Reported("fist_open"));
    EXPECT_EQ(GameData::GetData<int>("SpinIntersTime", 0), 20);
}

TEST_F(InitTest, ANewCalendarDayResetsTheDailyCounters) {
    // The first start is done here, so that the cases below run as a returning player.
    GameData::Init();
    struct Case {
        const char* what;
        DateTime last, now;
        bool newDay;
    };
    // The calendar date decides, not the time passed: 23 hours 58 minutes within one day reset
    // nothing, while 90 seconds across midnight do. A clock moved back two days does not count as
    // a new day.
    for (auto c : std::vector<Case>{
             {"same day", DateTime(2026, 6, 15, 0, 1, 0), DateTime(2026, 6, 15, 23, 59, 0), false},
             {"next morning", DateTime(2026, 6, 15, 23, 59, 0), DateTime(2026, 6, 16, 0, 0, 30), true},
             {"across New Year", DateTime(2026, 12, 31, 23, 0, 0), DateTime(2027, 1, 1, 8, 0, 0), true},
             {"clock set back", DateTime(2026, 6, 20, 9, 0, 0), DateTime(2026, 6, 18, 9, 0, 0), false},
         }) {
        SCOPED_TRACE(c.what);
        // These three values differ from what a reset leaves (0, 0 and 5), so both a reset and its
        // absence are visible.
        GameData::SetData<int>("UserAdCount", 9);
        GameData::SetData<int>("AD_cat", 3);
        GameData::SetData<int>("SpinIntersTime", 1);
        // The cases share one store, so the count carries over; it has to be read before Play. The
        // fallback 1 stands for a key not yet written, which makes the first new day number 2.
        int days = GameData::GetData<int>("GameDays", 1);
        Play(c.last, c.now);
        EXPECT_EQ(GameData::GetData<int>("UserAdCount", -1), c.newDay ? 0 : 9);
        EXPECT_EQ(GameData::GetData<int>("AD_cat", -1), c.newDay ? 0 : 3);
        EXPECT_EQ(GameData::GetData<int>("SpinIntersTime", -1), c.newDay ? 5 : 1);
        EXPECT_EQ(GameData::GetData<int>("GameDays", 1), days + (c.newDay ? 1 : 0));
        if (c.newDay) {
            EXPECT_EQ(GameData::GetData<int>("SCRATCH_MAX_PLAY_TIMES", 0), 50);
            EXPECT_EQ(GameData::GetData<int>("DailyFreeBall", 0), 20);
            EXPECT_EQ(GameData::GetData<int>("BuffTimes", 0), 5);
        }
    }
}

// A store from a first start that was stopped part-way (older builds saved "FirstLoging" first) gets
// what is missing at the next start; what is there, a used free boost included, is kept.
TEST_F(InitTest, AHalfDoneFirstStartIsCompletedAtTheNextStart) {
    GameData::SetData<int>("FirstLoging", 1);
    GameData::SetData<int>("DailyFreeBuff_1", 0);
    GameData::SetData<int>("YMX_Limit_6", 9);
    GameData::Init();
    EXPECT_FALSE(Reported("fist_open"));
    // The fallback -1 tells a kept 0 apart from a missing key.
    EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_1", -1), 0);
    EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_2", -1), 1);
    EXPECT_EQ(GameData::GetData<int>("DailyFreeBuff_3", -1), 1);
    EXPECT_EQ(GameData::GetData<int>("YMX_Limit_6", -1), 9);
    for (int id : {7, 8}) EXPECT_TRUE(PlayerPrefs::HasKey("YMX_Limit_" + std::to_string(id)));
    EXPECT_EQ(GameData::GetData<int>("AD_balloon_Ad_Limit", 0), 6);
    EXPECT_EQ(GameData::GetData<int>("AD_cat_Ad_Limit", 0), 4);
    EXPECT_FALSE(PlayerPrefs::HasKey("SCRATCH_FREE_PLAY_TIMES"));  // a first-start gift, not a gap
}

TEST_F(InitTest, AnUnreadableLastPlayDateCountsAsToday) {
    GameData::SetData<std::string>("LastPlayDate", "yesterday-ish");
    EXPECT_EQ(GameData::CrossDayCheck(), 0);
    // "FirstLoging" is not set yet, so this Init also has to get through a whole first start with
    // the bad date in the store.
    EXPECT_NO_THROW(GameData::Init());
    EXPECT_EQ(GameData::GetData<int>("FirstLoging", 0), 1);
}

}  // namespace
