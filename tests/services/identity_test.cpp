#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/Analytics.h"
#include "core/Utils.h"
#include "state/Identity.h"
#include "support/StateFixture.h"

namespace {

class IdentityTest : public StateFixture {};

TEST_F(IdentityTest, EventValuesParseIntoAParameterMap) {
    struct Case {
        const char* key;
        const char* values;
        bool delivered;
        Utils::AnalyticsMap map;
    };
    // Pairs are split at "|" and then at ",". A piece without a comma is dropped, as is anything
    // after a second comma, so "k,v,extra" gives k=v. Empty values still send an event, but an
    // empty key sends none.
    for (auto& c : std::vector<Case>{
             {"spin", "rewardid,0", true, {{"rewardid", "0"}}},
             {"game_login", "doller,12.5|gold,300", true, {{"doller", "12.5"}, {"gold", "300"}}},
             {"x", "rewardid,", true, {{"rewardid", ""}}},
             {"x", "a|b,c", true, {{"b", "c"}}},
             {"x", "||k,v,extra|", true, {{"k", "v"}}},
             {"fist_open", "", true, {}},
             {"", "k,v", false, {}},
         }) {
        analytics.clear();
        Utils::AppFlyerEvent(c.key, c.values);
        ASSERT_EQ(analytics.size(), c.delivered ? 1u : 0u) << c.values;
        if (c.delivered) {
            EXPECT_EQ(analytics[0].second, c.map) << c.values;
        }
    }
    analytics.clear();
    // An absent map still delivers the event, with no parameters.
    Utils::AppFlyerEventDic("k", std::nullopt);
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_TRUE(analytics[0].second.empty());
}

TEST_F(IdentityTest, ThePlayerIdIsMadeOnceAtTheFirstLaunch) {
    Utils::CreatUid();
    std::string id = GameData::GetData<std::string>("UserGuid", "");
    // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(GameData::GetData<std::string>("FistLoginTime", ""), "2026-06-15 12:00:00");
    EXPECT_FALSE(GameData::GetData<std::string>("FistLoginAppVersion", "").empty());
    // Moving the clock on makes a second first-launch record visible, since its time would differ
    // from the saved one.
    engine::Clock::SetManual(engine::DateTime(2027, 1, 1));
    Utils::CreatUid();
    EXPECT_EQ(GameData::GetData<std::string>("UserGuid", ""), id);
    EXPECT_EQ(GameData::GetData<std::string>("FistLoginTime", ""), "2026-06-15 12:00:00");
}

TEST(Identity, GeneratedIdsDoNotRepeat) {
    std::set<int64_t> ids;
    for (int i = 0; i < 10000; ++i) ids.insert(Utils::GenerateId());
    // The set drops duplicates, so the full count is reached only if all the ids differ.
    EXPECT_EQ(ids.size(), 10000u);
}

TEST(Identity, Base64) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The inputs cover each padding length: one leftover byte gives "==", two give "=". The
    // Chinese character is three bytes in UTF-8 and so needs none.
    for (auto c : std::vector<Case>{{"", ""},
                                    {"f", "Zg=="},
                                    {"fo", "Zm8="},
                                    {"foo", "Zm9v"},
                                    {"foob", "Zm9vYg=="},
                                    {"中", "5Lit"}}) {
        EXPECT_EQ(Utils::Base64Code(c.in), c.out) << c.in;
    }
}

}  // namespace
