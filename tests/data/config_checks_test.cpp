#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "configc/ConfigJson.h"
#include "data/ConfigChecks.h"
#include "data/ConfigRecords.h"

namespace {

// The shipped sources: the baseline every case changes in one place.
ConfigSet Sources() {
    ConfigSet set;
    // Collected over the whole loop, so that one run shows the read errors of all tables together.
    std::vector<std::string> errors;
    for (const auto& c : ConfigClasses()) {
        std::string file = std::string(BINGO_SOURCE_DIR) + "/assets/config/" + std::string(c.name) + ".json";
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        set[std::string(c.name)] = ReadJsonTable(c, text, file, errors);
    }
    // An ASSERT macro returns without a value and does not compile in a function with a result.
    // With EXPECT a read error fails the test and the set is still handed back.
    EXPECT_THAT(errors, ::testing::IsEmpty());
    return set;
}

// Gives the key of T's table in a ConfigSet by cutting the eight characters of "Configs/" from its
// path: "Configs/AwardConfig" becomes "AwardConfig".
template <class T>
std::string NameOf() {
    return std::string(T::configInfo.Path).substr(8);
}

// Changes a copy of a record (found by id, or by position when byPosition) in place of the original.
template <class T>
std::function<void(ConfigSet&)> Edit(int32_t key, std::function<void(T&)> change, bool byPosition = false) {
    // Captures by value, because the returned function is stored in the case table and runs after
    // this call has ended.
    return [=](ConfigSet& set) {
        auto& list = set[NameOf<T>()];
        for (size_t pos = 0; pos < list.size(); ++pos) {
            // Passes over the records that don't match. The loop returns after the first match, so
            // with duplicate ids only the first record is edited.
            if (byPosition ? pos != static_cast<size_t>(key) : list[pos]->id() != key) continue;
            // The set shares its records with the baseline, so a change made in place would show
            // in the cases that follow. The cast relies on the list under T's name holding only T
            // records.
            auto copy = std::make_shared<T>(static_cast<const T&>(*list[pos]));
            change(*copy);
            list[pos] = copy;
            return;
        }
        // Reached when nothing matched. It fails the test, or else a case that expects no problems
        // could pass on unchanged data.
        ADD_FAILURE() << NameOf<T>() << " has no record " << key;
    };
}
// For tables whose rules go by position. Positions count from 0, so position 7 of BingoGameConfig
// is the record with id 8.
template <class T>
std::function<void(ConfigSet&)> EditAt(size_t pos, std::function<void(T&)> change) {
    return Edit<T>(static_cast<int32_t>(pos), change, true);
}
// Drops all records with the id and, unlike Edit, stays silent if there is none. The records
// behind a removed one move up a place, which matters where a rule goes by position.
template <class T>
std::function<void(ConfigSet&)> Remove(int32_t id) {
    return [=](ConfigSet& set) {
        auto& list = set[NameOf<T>()];
        std::erase_if(list, [&](const auto& r) { return r->id() == id; });
    };
}
// Without a change this produces a duplicate id; with a change that sets field 0 it produces an
// additional record under a new id.
template <class T>
std::function<void(ConfigSet&)> CopyToEnd(int32_t id, std::function<void(T&)> change = nullptr) {
    return [=](ConfigSet& set) {
        auto& list = set[NameOf<T>()];
        for (const auto& r : list)
            if (r->id() == id) {
                auto copy = std::make_shared<T>(static_cast<const T&>(*r));
                if (change) change(*copy);
                list.push_back(copy);
                // The return has to follow push_back directly: growing the list can invalidate the
                // iterators of the loop around it.
                return;
            }
    };
}

// One row of the table below. An empty expect means that the change is allowed and nothing may be
// reported.
struct Case {
    const char* name;
    std::function<void(ConfigSet&)> change;
    std::vector<std::string> expect;  // the start of each problem, in order
};

TEST(ConfigChecksTest, EachBrokenExpectationIsReportedWhereItIs) {
    const Case cases[] = {
        {"shipped data", [](ConfigSet&) {}, {}},
        {"parallel arrays differ",
         Edit<AwardConfig>(2,
                           [](auto& r) {
                               r.collect_ids({2, 1});
                               r.cout({0});
                               r.odds({1, 1});
                           }),
         {"AwardConfig: record id 2: odds: collect_ids, cout and odds must have one entry each per award, "
          "have 2, 1 "
          "and 2"}},
        {"award weights over 10000",
         Edit<AwardConfig>(2,
                           [](auto& r) {
                               r.collect_ids({2, 1});
                               r.cout({0, 0});
                               r.odds({5000, 5001});
                           }),
         {"AwardConfig: record id 2: odds: weights add up to 10001, more than 10000"}},
        {"negative weight",
         Edit<BoxConfig>(3,
                         [](auto& r) {
                             r.odds({-1, 0, 0, 0, 0, 0});
                         }),
         {"BoxConfig: record id 3: odds: weight -1 outside 0..10000"}},
        {"award table in use missing",
         Remove<AwardConfig>(5),
         {"AwardConfig: record id 5: missing: the balloon award table"}},
        {"first box level missing",
         Remove<BoxConfig>(1),
         {"BoxConfig: record id 1: missing: the first box level"}},
        {"card count the home screen offers missing",
         Remove<CardCountConfig>(4),
         {"CardCountConfig: record id 4: missing: the home screen's 4-card game"}},
        {"card count's values out of reach",
         Edit<CardCountConfig>(2,
                               [](auto& r) {
                                   r.cell_coins(-1);
                                   r.cell_dollars({});
                               }),
         {"CardCountConfig: record id 2: cell_coins: an amount below 0",
          "CardCountConfig: record id 2: cell_dollars: needs the amount of at least one game"}},
        {"ball outside its column",
         EditAt<BingoGameConfig>(7,
                                 [](auto& r) {
                                     ConfigInts n;
                                     for (int32_t b = 30; b <= 44; ++b) n.push_back(b);
                                     r.ball_numbers(n);
                                 }),
         {"BingoGameConfig: record id 8: ball_numbers: number 30 outside the column's range 31..45",
          "BingoGameConfig: record id 8: ball_numbers: column 3 needs at least 15 distinct numbers in "
          "31..45, has 14"}},
        {"too few ball records",
         Remove<BingoGameConfig>(10),
         {"BingoGameConfig: needs at least 10 records (the records at positions 5 to 9 are the card "
          "columns), has "
          "9"}},
        {"column weights over 10000",
         [](ConfigSet& set) {
             for (size_t pos = 5; pos < 10; ++pos)
                 EditAt<BingoGameConfig>(pos, [](auto& r) { r.odds_ball(2001); })(set);
         },
         {"BingoGameConfig: odds_ball: column weights (positions 5 to 9) add up to 10005, more than 10000"}},
        {"fallback segment pays",
         EditAt<TurntableConfig>(11, [](auto& r) { r.collect_id(2); }),
         {"TurntableConfig: record id 12: collect_id: the segment at position 11 is the no-win fallback"}},
        {"wheel weights miss 10000",
         EditAt<TurntableConfig>(0, [](auto& r) { r.probability(r.probability() + 1); }),
         {"TurntableConfig: probability: weights add up to 10001, not exactly 10000"}},
        {"wheel icon scale",
         Edit<TurntableConfig>(3,
                               [](auto& r) {
                                   r.localScale({1, 1});
                               }),
         {"TurntableConfig: record id 3: localScale: needs three values (x, y, z), has 2"}},
        {"too few wheel segments",
         Remove<TurntableConfig>(12),
         {"TurntableConfig: needs at least 12 records (the no-win fallback is at position 11), has 11",
          "TurntableConfig: probability: weights add up to"}},
        {"empty coin band",
         Edit<GoldConfig>(1,
                          [](auto& r) {
                              r.range_award({5, 5});
                          }),
         {"GoldConfig: record id 1: range_award: low 5 must be below high 5"}},
        {"dollar band of one value",
         Edit<DLConfig>(2, [](auto& r) { r.range_award({1}); }),
         {"DLConfig: record id 2: range_award: needs two values [low, high), has 1"}},
        {"prize outside 1..10",
         CopyToEnd<PrizeConfig>(3, [](auto& r) { r.SetField(0, 11); }),
         {"PrizeConfig: record id 11: id: prize ids run from 1 to 10"}},
        {"prize missing",
         [](ConfigSet& set) {
             Remove<PrizeConfig>(10)(set);
             Remove<ScratchCardConfig>(19)(set);  // the piece of prize 10
         },
         {"PrizeConfig: record id 10: missing: the prize center has prizes 1 to 10"}},
        {"prize bands",
         EditAt<PrizeServerConfig>(0,
                                   [](auto& r) {
                                       r.range({2, 1});
                                       r.award_rang({5, 3, 1, 2, 3});
                                       r.cell(9);
                                   }),
         {"PrizeServerConfig: record id 1: award_rang: needs two values per threshold of range (4), has 5",
          "PrizeServerConfig: record id 1: range: thresholds must ascend",
          "PrizeServerConfig: record id 1: award_rang: pair 0: low 5 must be below high 3",
          "PrizeServerConfig: record id 1: cell: prize-wheel cell 9 outside 1..8"}},
        {"prize band out of place",
         EditAt<PrizeServerConfig>(0, [](auto& r) { r.SetField(0, 5); }),
         {"PrizeServerConfig: record id 5: id: duplicate id",
          "PrizeServerConfig: record id 5: id: the record at position 0 belongs to prize 1"}},
        {"shipped mail password",
         Edit<EmailConfig>(0, [](auto& r) { r.user_pwd("secret"); }),
         {"EmailConfig: record id 0: user_pwd: a password must not ship in the table"}},
        {"no mail account",
         Remove<EmailConfig>(0),
         {"EmailConfig: record id 0: missing: the redeem mail's account"}},
        {"paid award without display",
         Edit<SlotsGame1Config>(4, [](auto& r) { r.collect_id(42); }),
         {"SlotsGame1Config: record id 4: collect_id: award id 42 has no CollectConfig record"}},
        {"shop collectible without display",
         Edit<ShopConfig>(12, [](auto& r) { r.item_type(42); }),
         {"ShopConfig: record id 12: item_type: award id 42 has no CollectConfig record"}},
        {"shop skins are not awards", Edit<ShopConfig>(12, [](auto& r) { r.item_type(150); }), {}},
        {"cell award with two pictures",
         Edit<CollectConfig>(2,
                             [](auto& r) {
                                 r.path({"a", "b"});
                             }),
         {"CollectConfig: record id 2: path: needs 3 pictures, card cells show it at three doubling levels"}},
        {"paid award without icon",
         Edit<CollectConfig>(9, [](auto& r) { r.path({std::nullopt}); }),
         {"CollectConfig: record id 9: path: needs 1 picture"}},
        {"scratch filler without display",
         Remove<CollectConfig>(7),
         {"CollectConfig: record id 7: missing: the scratch card shows award 7"}},
        {"scratch piece of an unknown prize",
         Edit<ScratchCardConfig>(10, [](auto& r) { r.prize_id(99); }),
         {"ScratchCardConfig: record id 10: prize_id: puzzle piece of prize 99, which PrizeConfig lacks"}},
        {"scratch weights over 10000",
         Edit<ScratchCardConfig>(1, [](auto& r) { r.odds(9000); }),
         {"ScratchCardConfig: odds: weights add up to"}},
        {"slot rows over 10000",
         [](ConfigSet& set) {
             Edit<SlotsGame1Config>(1, [](auto& r) { r.odds(6000); })(set);
             Edit<SlotsGame1Config>(2, [](auto& r) { r.odds(6000); })(set);
         },
         {"SlotsGame1Config: odds: weights of the rows before the first id above 10 add up to"}},
        {"slot coin rows over 10000",
         Edit<SlotsGame1Config>(11, [](auto& r) { r.odds(9000); }),
         {"SlotsGame1Config: odds: weights of the rows with id 11 and more add up to"}},
        {"ad placement missing",
         Remove<ADRestriction>(50),
         {"ADRestriction: record id 50: missing: the cat gift placement"}},
        {"duplicate id",
         CopyToEnd<YmxConfig>(6),
         {"YmxConfig: record id 6: id: duplicate id: the game keeps the first record with it and drops this "
          "one"}},
    };
    const ConfigSet baseline = Sources();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSet set = baseline;
        c.change(set);
        std::vector<std::string> got;
        for (const auto& p : CheckConfigs(set)) got.push_back(FormatConfigProblem(p, p.table));
        ASSERT_EQ(got.size(), c.expect.size()) << ::testing::PrintToString(got);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_THAT(got[i], ::testing::StartsWith(c.expect[i]));
    }
}

}  // namespace
