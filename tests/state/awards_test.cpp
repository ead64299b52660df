#include <gtest/gtest.h>

#include <set>

#include "core/NumberFormat.h"
#include "data/ConfigRecords.h"
#include "data/DataError.h"
#include "support/StateFixture.h"

namespace {

class AwardsTest : public StateFixture {
protected:
    // AwardConfig: id, name, collect_ids, cout, odds
    static void Awards(int id, std::vector<int> ids, std::vector<float> counts, std::vector<int> odds) {
        TableBuilder t;
        t.Rec().I(id).S("t").IA(std::move(ids)).FA(std::move(counts)).IA(std::move(odds));
        t.Install("AwardConfig");
    }
    // GoldConfig: id, range, range_award
    static void GoldBands() {
        TableBuilder t;
        t.Rec().I(1).F(1000).IA({100, 200});
        t.Rec().I(2).F(5000).IA({20, 50});
        t.Install("GoldConfig");
    }
    // DLConfig: id, range, range_award, is_specil_range
    static void DlBands() {
        TableBuilder t;
        t.Rec().I(1).F(5).IA({900, 901}).B(true);  // skipped by the draw
        t.Rec().I(2).F(10).IA({1, 51}).B(false);
        t.Install("DLConfig");
    }
};

TEST_F(AwardsTest, TheWeightWalkChoosesByRunningSum) {
    Awards(1, {2, 9}, {0.0f, 3.0f}, {0, 10000});
    for (int i = 0; i < 200; ++i) {
        auto a = GameData::GetRandomAward(1);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->collectId, 9);  // a zero weight is never chosen
        EXPECT_EQ(a->count, 3.0f);
    }
    // Weights adding up to 6,000: the draws above them give nothing.
    Awards(1, {9, 10}, {1.0f, 2.0f}, {3000, 3000});
    int none = 0, nine = 0, ten = 0;
    for (int i = 0; i < 4000; ++i) {
        auto a = GameData::GetRandomAward(1);
        if (!a)
            ++none;
        else
            (a->collectId == 9 ? nine : ten)++;
    }
    EXPECT_NEAR(none / 4000.0, 0.4, 0.04);
    EXPECT_NEAR(nine / 4000.0, 0.3, 0.04);
    EXPECT_NEAR(ten / 4000.0, 0.3, 0.04);
    EXPECT_FALSE(GameData::GetRandomAward(77));  // no such table
}

TEST_F(AwardsTest, DrawnAmountsFollowTheBalanceBands) {
    GoldBands();
    struct Case {
        int gold;
        int lo, hi;  // drawn from lo to hi - 1; 0/0: nothing
    };
    for (auto c : std::vector<Case>{{0, 100, 200}, {1000, 100, 200}, {1001, 20, 50}, {6000, 0, 0}}) {
        GameData::SetData<int>("gold", c.gold);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) seen.insert(static_cast<int>(GameData::GetGoldAward()));
        if (c.hi == 0) {
            EXPECT_EQ(seen, std::set<int>{0}) << c.gold;
            continue;
        }
        EXPECT_GE(*seen.begin(), c.lo) << c.gold;
        EXPECT_LE(*seen.rbegin(), c.hi - 1) << c.gold;
        EXPECT_EQ(*seen.rbegin(), c.hi - 1) << c.gold;  // the top of the band is reached
    }
    DlBands();
    GameData::SetData<float>("dl", 3.0f);
    float lo = 1, hi = 0;
    for (int i = 0; i < 1000; ++i) {
        float v = GameData::GetDlAward();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_FLOAT_EQ(lo, 0.01f);
    EXPECT_FLOAT_EQ(hi, 0.50f);
    // Every amount is a whole number of cents and reads as one in the award rows.
    std::set<std::string> texts;
    for (int i = 0; i < 1000; ++i) texts.insert(Utils::FloatText(GameData::GetDlAward()));
    for (auto& t : texts) EXPECT_LE(t.size(), 4u) << t;  // "0.xx" at most
    EXPECT_TRUE(texts.count("0.1")) << "10 cents";
    GameData::SetData<float>("dl", 10.5f);
    EXPECT_EQ(GameData::GetDlAward(), 0.0f);
}

TEST_F(AwardsTest, CoinEntriesWithoutAnAmountDependOnTheBalance) {
    GoldBands();
    Awards(1, {2}, {0.0f}, {10000});
    GameData::SetData<int>("gold", 9000);
    EXPECT_FALSE(GameData::GetRandomAward(1));  // above every band: no award
    Awards(1, {2}, {50.0f}, {10000});
    EXPECT_EQ(GameData::GetRandomAward(1)->count, 50.0f);
    EXPECT_FALSE(GameData::GetSingleAward(2));  // a single coin award with nothing to draw
    GameData::SetData<int>("gold", 10);
    auto single = GameData::GetSingleAward(2);
    ASSERT_TRUE(single);
    EXPECT_GE(single->count, 100.0f);
}

TEST_F(AwardsTest, GiftCardPiecesWithholdOnePieceAndNeedANonOrganicPlayer) {
    GameData::SetData<int>("YMX_Limit_6", 7);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(GameData::GetYmxAward(6), 0);  // organic: never a piece
    EXPECT_FALSE(GameData::GetSingleAward(6));
    GameData::isOrganic = false;
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) seen.insert(GameData::GetYmxAward(6));
    EXPECT_FALSE(seen.count(7));
    EXPECT_TRUE(seen.count(0));  // the withheld draw gives no piece
    EXPECT_EQ(*seen.rbegin(), 25);
    EXPECT_EQ(seen.size(), 25u);  // 0 and every piece but 7
}

TEST_F(AwardsTest, CollectAwardPaysEachKind) {
    GameData::Hp(8);
    GameData::CollectAward(4, 2.7);
    EXPECT_EQ(GameData::ScratchCard(), 2);
    EXPECT_EQ(GameData::GetData<int>("SCRATCH_MAX_PLAY_TIMES", 0), 52);
    GameData::CollectAward(9, 5);
    EXPECT_EQ(GameData::Hp(), 10);
    // Without a top bar the effect credits at once.
    GameData::CollectAward(1, 0.25);
    GameData::CollectAward(2, 30.9);
    GameData::CollectAward(7, 12.0);
    GameData::CollectAward(3, 1, nullptr, false);
    GameData::CollectAward(10, 4, nullptr, true);
    EXPECT_FLOAT_EQ(GameData::DL(), 0.25f);
    EXPECT_EQ(GameData::Gold(), 30);
    EXPECT_EQ(GameData::GetYmx(7, 12), 1);
    EXPECT_FLOAT_EQ(GameData::GetData<float>("Key", 0), 10.0f);  // keys that do not fly land at once
    ASSERT_EQ(Count(Evt::add_key), 2u);
    EXPECT_FLOAT_EQ(ArgAs<float>(Last(Evt::add_key)->payload, 0), 4.0f);
    GameData::CollectAward(42, 9);  // unknown ids pay nothing

    // With a top bar the effect decides when the credit happens.
    std::vector<int> played;
    GameData::SetEffectSeam([&](int type, double, Action func, engine::GameObject*, bool) {
        played.push_back(type);
        if (func) func();
    });
    GameData::CollectAward(6, 3);
    GameData::CollectAward(1, 5);
    EXPECT_EQ(played, (std::vector<int>{6, 1}));
    EXPECT_EQ(GameData::GetYmx(6, 3), 1);
    EXPECT_FLOAT_EQ(GameData::DL(), 0.25f);  // the bar credits dollars itself
}

TEST_F(AwardsTest, AdCountersAndTables) {
    TableBuilder t;
    t.Rec().I(1).S("balloon").S("AD_balloon").I(6).I(0);
    t.Install("ADRestriction");
    GameData::SetAdPlayTimes(1);
    GameData::SetAdPlayTimes(1);
    GameData::SetAdPlayTimes(99);
    EXPECT_EQ(GameData::GetData<int>("AD_balloon", 0), 2);
    EXPECT_FALSE(GameData::CheckAdLimit(1));
    struct Case {
        int ads;
        float odds;
        int cd;
    };
    for (auto c : std::vector<Case>{{0, 1.0f, 0},
                                    {19, 1.0f, 0},
                                    {20, 0.8f, 120},
                                    {35, 0.6f, 300},
                                    {45, 0.3f, 600},
                                    {49, 0.3f, 600},
                                    {50, 1.0f, 0}}) {
        GameData::SetData<int>("UserAdCount", c.ads);
        EXPECT_FLOAT_EQ(GameData::GetOddsByAd(), c.odds) << c.ads;
        EXPECT_EQ(GameData::GetAdCD(), c.cd) << c.ads;
    }
}

TEST_F(AwardsTest, RandWithOutArryAvoidsTheListUntilItGivesUp) {
    EXPECT_EQ(GameData::RandWithOutArry(0, 3, {0, 1, 2}), 0);
    EXPECT_EQ(GameData::RandWithOutArry(5, 8, {5, 6, 7}), 0);  // 0 even when out of range
    for (int i = 0; i < 100; ++i) EXPECT_EQ(GameData::RandWithOutArry(1, 4, {1, 3}), 2);
}

TEST_F(AwardsTest, ShortParallelArraysAreADataError) {
    Awards(1, {2}, {5.0f}, {5000, 5000});
    GameData::SetData<int>("gold", 0);
    bool thrown = false;
    for (int i = 0; i < 50 && !thrown; ++i) {
        try {
            GameData::GetRandomAward(1);
        } catch (const DataError&) {
            thrown = true;
        }
    }
    EXPECT_TRUE(thrown);
}

}  // namespace
