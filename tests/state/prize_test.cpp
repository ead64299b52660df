#include <gtest/gtest.h>

#include <algorithm>

#include "data/ConfigRecords.h"
#include "support/StateFixture.h"

namespace {

// Ten prizes; prize i has cap `max`, thresholds [3, 7] and bands [5, 10) below 3 and [1, 2) below 7.
class PrizeTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        TableBuilder prizes;  // id, name, chips, path, description, puzzlePath, puzzleName
        for (int id = 1; id <= 10; ++id)
            prizes.Rec().I(id).S("Prize " + std::to_string(id)).I(10).S("p").S("d").S("pp").S("pn");
        prizes.Install("PrizeConfig");
        Servers(10.0f);
    }
    static void Servers(float max, int cellOfPrize10 = 8) {
        TableBuilder t;  // id, name, range, award_rang, cell, max
        for (int id = 1; id <= 10; ++id)
            t.Rec()
                .I(id)
                .S("s")
                .FA({3, 7})
                .IA({5, 10, 1, 2})
                .I(id == 10 ? cellOfPrize10 : (id - 1) % 8 + 1)
                .F(max);
        t.Install("PrizeServerConfig");
    }
    static std::shared_ptr<const PrizeServerConfig> Server(int id) {
        return ConfigMgr::Instance()->GetConfig<PrizeServerConfig>(id);
    }
    static float Progress(int id) { return GameData::GetData<float>("Prize_" + std::to_string(id), 0.0f); }
    static void SetProgress(int id, float v) { GameData::SetData<float>("Prize_" + std::to_string(id), v); }
};

TEST_F(PrizeTest, StepsFollowTheThresholdBands) {
    struct Case {
        float progress, lo, hi;
    };
    for (auto c : std::vector<Case>{
             {0.0f, 0.05f, 0.09f}, {2.5f, 0.05f, 0.09f}, {3.0f, 0.01f, 0.01f}, {7.0f, 0, 0}, {9.95f, 0, 0}}) {
        SetProgress(1, c.progress);
        float lo = 1e9f, hi = -1;
        for (int i = 0; i < 300; ++i) {
            float a = GameData::GetPuzzleAward(*Server(1));
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        EXPECT_FLOAT_EQ(lo, c.lo) << c.progress;
        EXPECT_FLOAT_EQ(hi, c.hi) << c.progress;
    }
    Servers(10.0f);
    SetProgress(1, 9.95f);  // at the cap (9.95 >= 10 - 0.1) even below a threshold
    EXPECT_EQ(GameData::GetPuzzleAward(*Server(1)), 0.0f);
}

TEST_F(PrizeTest, TheWheelPaysItsCellOrFallsBackToPrizeTen) {
    for (int i = 0; i < 40; ++i) {
        auto answer = GameData::RequestPrizeData(3, 0);
        ASSERT_EQ(answer.size(), 4u);
        int prize = std::stoi(answer[1]), cell = std::stoi(answer[3]);
        EXPECT_TRUE(prize >= 1 && prize <= 10);
        EXPECT_EQ(Server(prize)->cell(), cell);
    }
    // Every prize but 10 full: every spin falls back to prize 10 and names its cell.
    for (int id = 1; id <= 9; ++id) SetProgress(id, 10.0f);
    float before = Progress(10);
    auto answer = GameData::RequestPrizeData(3, 0);
    EXPECT_EQ(answer[1], "10");
    EXPECT_EQ(answer[3], "8");
    EXPECT_GT(Progress(10), before);
    const auto* r = Last(Evt::prize_response);
    ASSERT_TRUE(r);
    EXPECT_EQ(ArgAs<std::string>(r->payload, 0), "3");
    EXPECT_EQ(ArgAs<int>(r->payload, 1), 10);
    EXPECT_EQ(ArgAs<int>(r->payload, 3), 8);
    EXPECT_TRUE(ArgAs<bool>(r->payload, 4));
}

TEST_F(PrizeTest, SlotsOfferAtMostFiveUnfinishedPrizes) {
    for (int id = 1; id <= 9; ++id) SetProgress(id, id <= 6 ? 10.0f : 1.0f);  // only 7, 8, 9 open
    GameData::RequestPrizeData(1, 0);
    std::vector<int> slots;
    for (int s = 1; s <= 6; ++s) slots.push_back(GameData::GetData<int>("MyPuzzle_" + std::to_string(s), -1));
    std::vector<int> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{7, 8, 9, 11, 11, 11}));
    auto& data = GameData::Instance().MyPrizeData;
    ASSERT_TRUE(data._prizeList && data._puzzleList);
    EXPECT_EQ(data._prizeList->size(), 10u);
    EXPECT_EQ((*data._prizeList)[0].Count, "10");
    EXPECT_EQ((*data._prizeList)[6].Count, "1");
    // With every prize open, five are dealt: the sixth slot is emptied before the shuffle.
    for (int id = 1; id <= 10; ++id) SetProgress(id, 0);
    for (int i = 0; i < 20; ++i) {
        GameData::RequestPrizeData(1, 0);
        std::vector<int> dealt;
        for (int s = 1; s <= 6; ++s)
            dealt.push_back(GameData::GetData<int>("MyPuzzle_" + std::to_string(s), -1));
        std::sort(dealt.begin(), dealt.end());
        EXPECT_EQ(dealt, (std::vector<int>{1, 2, 3, 4, 5, 11}));
    }
    // A holder of an old list sees it emptied when the data is rebuilt.
    auto old = data._prizeList;
    GameData::RequestPrizeData(1, 0);
    EXPECT_TRUE(old->empty());
    EXPECT_EQ(data._prizeList->size(), 10u);
}

TEST_F(PrizeTest, OpeningASlot) {
    GameData::SetData<int>("MyPuzzle_2", 4);
    SetProgress(4, 1.0f);
    auto answer = GameData::RequestPrizeData(2, 2);
    EXPECT_EQ(answer[1], "4");
    EXPECT_GE(Progress(4), 1.05f);
    EXPECT_TRUE(ArgAs<bool>(Last(Evt::prize_response)->payload, 4));

    // No slot given: nothing opened, ok is false.
    answer = GameData::RequestPrizeData(2, 0);
    EXPECT_EQ(answer[1], "-1");
    EXPECT_FALSE(ArgAs<bool>(Last(Evt::prize_response)->payload, 4));

    // A slot whose prize is full answers empty texts; the response reads its id as -1.
    GameData::SetData<int>("MyPuzzle_3", 5);
    SetProgress(5, 10.0f);
    answer = GameData::RequestPrizeData(2, 3);
    EXPECT_EQ(answer[1], "");
    EXPECT_EQ(ArgAs<int>(Last(Evt::prize_response)->payload, 1, 99), -1);
}

TEST_F(PrizeTest, RedeemingPrizeTenTakesItsChips) {
    SetProgress(10, 12.0f);
    GameData::RequestPrizeData(4, 0);
    EXPECT_FLOAT_EQ(Progress(10), 2.0f);
    SetProgress(10, 8.0f);
    GameData::RequestPrizeData(4, 0);
    EXPECT_FLOAT_EQ(Progress(10), 0.0f);
}

}  // namespace
