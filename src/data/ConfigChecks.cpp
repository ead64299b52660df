#include "data/ConfigChecks.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "data/ConfigRecords.h"

namespace {

// Weights are parts of 10,000, so 2500 is a quarter. The messages below spell 10000 out, so a
// change here must be made there too.
constexpr int64_t kWeightTotal = 10000;

std::string Str(int64_t v) {
    return std::to_string(v);
}

class Checker {
public:
    explicit Checker(const ConfigSet& tables) : _tables(tables) {}

    std::vector<ConfigProblem> Run() {
        for (const auto& c : ConfigClasses()) UniqueIds(c.name);
        ADRestrictions();
        Awards();
        Balls();
        Boxes();
        CardCounts();
        Bands();
        Emails();
        Levels();
        Prizes();
        PrizeBands();
        Scratch();
        Slots();
        Wheel();
        Collectibles();
        std::stable_sort(_out.begin(), _out.end(),
                         [](const ConfigProblem& a, const ConfigProblem& b) { return a.table < b.table; });
        return std::move(_out);
    }

private:
    template <class T>
    static std::string_view NameOf() {
        // "Configs/AwardConfig" gives "AwardConfig", the key used in ConfigSet. The view points
        // into the static configInfo, so it stays valid after the return. A path shorter than the
        // prefix would make substr throw.
        return std::string_view(T::configInfo.Path).substr(std::string_view("Configs/").size());
    }

    const std::vector<std::shared_ptr<const BaseConfig>>& Records(std::string_view table) const {
        // A static empty list lets an absent table be returned by reference just like a present
        // one.
        static const std::vector<std::shared_ptr<const BaseConfig>> none;
        auto it = _tables.find(table);
        return it == _tables.end() ? none : it->second;
    }

    // The records of T in table order (a record of another class, which only a broken caller can
    // put there, is skipped).
    template <class T>
    std::vector<const T*> All() const {
        // These are plain pointers; the caller's ConfigSet keeps ownership. An index into this
        // list is the table position that Balls, PrizeBands and Wheel go by.
        std::vector<const T*> out;
        for (const auto& r : Records(NameOf<T>()))
            if (auto* t = dynamic_cast<const T*>(r.get())) out.push_back(t);
        return out;
    }

    template <class T>
    const T* Find(int32_t id) const {
        // With a repeated id the first record is found, the same one that ConfigMap keeps.
        for (const T* r : All<T>())
            if (r->id() == id) return r;
        return nullptr;
    }

    template <class T>
    void Bad(const T* record, std::string field, std::string what) {
        _out.push_back({std::string(NameOf<T>()), record->id(), std::move(field), std::move(what)});
    }
    template <class T>
    void BadTable(std::string field, std::string what) {
        _out.push_back({std::string(NameOf<T>()), std::nullopt, std::move(field), std::move(what)});
    }
    template <class T>
    void Missing(int32_t id, const std::string& why) {
        // The id is that of the absent record, so there is no field to name.
        _out.push_back({std::string(NameOf<T>()), id, "", "missing: " + why});
    }
    template <class T>
    void AtLeast(size_t count, const std::string& why) {
        size_t have = All<T>().size();
        if (have < count)
            BadTable<T>("", "needs at least " + Str(static_cast<int64_t>(count)) + " records (" + why +
                                "), has " + Str(static_cast<int64_t>(have)));
    }

    // Each weight within 0 .. 10,000; true when all are.
    template <class T>
    bool WeightsInRange(const T* record, const std::string& field, const std::vector<int32_t>& weights) {
        // Goes on after a bad weight so that each one is reported. AwardList, Scratch, Slots and
        // Wheel use the result to skip the check of a total that a bad weight has already spoiled.
        bool ok = true;
        for (int32_t w : weights)
            if (w < 0 || w > kWeightTotal) {
                Bad(record, field, "weight " + Str(w) + " outside 0..10000");
                ok = false;
            }
        return ok;
    }
    static int64_t Sum(const std::vector<int32_t>& weights) {
        int64_t s = 0;
        for (int32_t w : weights) s += w;
        return s;
    }

    void UniqueIds(std::string_view table) {
        // The first record with an id passes and each later one is reported, so three records with
        // id 7 give two problems. ConfigClass::parse drops repeats itself, so this matters for
        // sets filled in another way.
        std::unordered_set<int32_t> seen;
        for (const auto& r : Records(table))
            if (!seen.insert(r->id()).second)
                _out.push_back({std::string(table), r->id(), "id",
                                "duplicate id: the game keeps the first record with it and drops this one"});
    }

    // Entry i of a weighted award list is (collect_ids[i], cout[i], odds[i]).
    template <class T>
    void AwardList(const T* r) {
        size_t n = r->collect_ids().size();
        if (r->cout().size() != n || r->odds().size() != n)
            Bad(r, "odds",
                "collect_ids, cout and odds must have one entry each per award, have " + Str(n) + ", " +
                    Str(static_cast<int64_t>(r->cout().size())) + " and " +
                    Str(static_cast<int64_t>(r->odds().size())));
        // A total below 10000 is accepted here. Weights of 6000, 3000 and 2000 are each in range
        // but add up to 11000 and are reported.
        if (WeightsInRange(r, "odds", r->odds()) && Sum(r->odds()) > kWeightTotal)
            Bad(r, "odds", "weights add up to " + Str(Sum(r->odds())) + ", more than 10000");
    }

    void ADRestrictions() {
        if (!Find<ADRestriction>(1)) Missing<ADRestriction>(1, "the balloon and extra-card placement");
        if (!Find<ADRestriction>(50)) Missing<ADRestriction>(50, "the cat gift placement");
    }

    void Awards() {
        for (const auto* r : All<AwardConfig>()) AwardList(r);
        // Indexed by id - 1, so the order must follow the record ids: "cat gift" is record 4.
        static const char* const uses[] = {"card cells", "treasure box", "bingo line", "cat gift", "balloon"};
        for (int32_t id = 1; id <= 5; ++id)
            if (!Find<AwardConfig>(id))
                Missing<AwardConfig>(id, std::string("the ") + uses[id - 1] + " award table");
    }

    void Balls() {
        auto all = All<BingoGameConfig>();
        AtLeast<BingoGameConfig>(10, "the records at positions 5 to 9 are the card columns");
        for (const auto* r : all) {
            WeightsInRange(r, "odds", {r->odds()});
            WeightsInRange(r, "odds_ball", {r->odds_ball()});
        }
        int64_t odds = 0, oddsBall = 0;
        // Columns go by position, not by id. Position 7 gives c = 2 and the range 31..45. The
        // bound on all.size() lets a short table, already reported by AtLeast, have the columns it
        // does hold checked.
        for (size_t pos = 5; pos < 10 && pos < all.size(); ++pos) {
            const auto* r = all[pos];
            const int c = static_cast<int>(pos) - 5;
            const int32_t low = 15 * c + 1, high = 15 * c + 15;
            // Repeats and numbers out of range do not count. As a column's range holds exactly 15
            // numbers, the test below passes only when all of them are listed.
            std::set<int32_t> distinct;
            for (int32_t n : r->ball_numbers()) {
                if (n < low || n > high)
                    Bad(r, "ball_numbers",
                        "number " + Str(n) + " outside the column's range " + Str(low) + ".." + Str(high));
                else
                    distinct.insert(n);
            }
            if (distinct.size() < 15)
                Bad(r, "ball_numbers",
                    "column " + Str(c + 1) + " needs at least 15 distinct numbers in " + Str(low) + ".." +
                        Str(high) + ", has " + Str(static_cast<int64_t>(distinct.size())));
            // Only the five column records enter these totals; the records at other positions have
            // just their single weights checked.
            odds += r->odds();
            oddsBall += r->odds_ball();
        }
        if (odds > kWeightTotal)
            BadTable<BingoGameConfig>(
                "odds", "column weights (positions 5 to 9) add up to " + Str(odds) + ", more than 10000");
        if (oddsBall > kWeightTotal)
            BadTable<BingoGameConfig>("odds_ball", "column weights (positions 5 to 9) add up to " +
                                                       Str(oddsBall) + ", more than 10000");
    }

    void Boxes() {
        for (const auto* r : All<BoxConfig>()) {
            AwardList(r);
            // Written as a negated comparison so that NaN is reported as well as 0 and negative
            // values.
            if (!(r->total_score() > 0)) Bad(r, "total_score", "a full bar needs a progress above 0");
        }
        if (!Find<BoxConfig>(1)) Missing<BoxConfig>(1, "the first box level");
    }

    // The home screen offers 1, 2 and 4 cards.
    void CardCounts() {
        for (const auto* r : All<CardCountConfig>()) {
            if (!(r->cell_coins() >= 0)) Bad(r, "cell_coins", "an amount below 0");
            if (r->cell_dollars().empty()) Bad(r, "cell_dollars", "needs the amount of at least one game");
            for (float d : r->cell_dollars())
                if (!(d >= 0)) Bad(r, "cell_dollars", "an amount below 0");
        }
        for (int32_t cards : {1, 2, 4})
            if (!Find<CardCountConfig>(cards))
                Missing<CardCountConfig>(cards, "the home screen's " + Str(cards) + "-card game");
    }

    // range_award is [low, high): two values, low < high.
    template <class T>
    void Band(const T* r) {
        // The size is tested first, so the two elements are read only when both exist. Equal
        // bounds are refused too, because [5, 5) holds no value.
        const auto& a = r->range_award();
        if (a.size() != 2)
            Bad(r, "range_award", "needs two values [low, high), has " + Str(static_cast<int64_t>(a.size())));
        else if (a[0] >= a[1])
            Bad(r, "range_award", "low " + Str(a[0]) + " must be below high " + Str(a[1]));
    }
    void Bands() {
        for (const auto* r : All<GoldConfig>()) Band(r);
        for (const auto* r : All<DLConfig>()) Band(r);
    }

    void Emails() {
        const auto* mail = Find<EmailConfig>(0);
        if (!mail) Missing<EmailConfig>(0, "the redeem mail's account");
        // A null password and an empty one both pass. The message does not repeat the value found.
        for (const auto* r : All<EmailConfig>())
            if (r->user_pwd() && !r->user_pwd()->empty())
                Bad(r, "user_pwd", "a password must not ship in the table; it belongs in the settings");
    }

    void Levels() { AtLeast<LevelConfig>(1, "the first record's once_exp is the experience unit"); }

    void Prizes() {
        for (int32_t id = 1; id <= 10; ++id)
            if (!Find<PrizeConfig>(id)) Missing<PrizeConfig>(id, "the prize center has prizes 1 to 10");
        // Together with the loop above and UniqueIds this allows exactly the ten records 1 to 10,
        // in any order.
        for (const auto* r : All<PrizeConfig>())
            if (r->id() < 1 || r->id() > 10) Bad(r, "id", "prize ids run from 1 to 10");
    }

    void PrizeBands() {
        auto all = All<PrizeServerConfig>();
        AtLeast<PrizeServerConfig>(10, "one per prize");
        for (size_t pos = 0; pos < all.size(); ++pos) {
            const auto* r = all[pos];
            // Here order counts: position 0 must hold id 1 and position 9 id 10. Records from
            // position 10 on skip this test but still go through the ones below.
            if (pos < 10 && r->id() != static_cast<int32_t>(pos) + 1)
                Bad(r, "id",
                    "the record at position " + Str(static_cast<int64_t>(pos)) + " belongs to prize " +
                        Str(static_cast<int64_t>(pos) + 1));
            const auto& range = r->range();
            const auto& award = r->award_rang();
            // Three thresholds in range need six values in award_rang, one low and one high for
            // each.
            if (award.size() != 2 * range.size())
                Bad(r, "award_rang",
                    "needs two values per threshold of range (" +
                        Str(static_cast<int64_t>(2 * range.size())) + "), has " +
                        Str(static_cast<int64_t>(award.size())));
            // Equal neighbours fail as well. One report per record is enough, so the loop stops at
            // the first breach.
            for (size_t i = 1; i < range.size(); ++i)
                if (!(range[i - 1] < range[i])) {
                    Bad(r, "range", "thresholds must ascend");
                    break;
                }
            // Steps by pairs: i = 4 compares values 4 and 5 and reports them as pair 2. An
            // unpaired last value is not read; the count check above has already reported it.
            for (size_t i = 0; i + 1 < award.size(); i += 2)
                if (award[i] >= award[i + 1])
                    Bad(r, "award_rang",
                        "pair " + Str(static_cast<int64_t>(i / 2)) + ": low " + Str(award[i]) +
                            " must be below high " + Str(award[i + 1]));
            if (r->cell() < 1 || r->cell() > 8)
                Bad(r, "cell", "prize-wheel cell " + Str(r->cell()) + " outside 1..8");
        }
    }

    void Scratch() {
        auto all = All<ScratchCardConfig>();
        int64_t sum = 0;
        bool inRange = true;
        for (const auto* r : all) {
            // The call stands left of && so that it runs for every record; the other way round,
            // one bad weight would keep the later records from being checked.
            inRange = WeightsInRange(r, "odds", {r->odds()}) && inRange;
            sum += r->odds();
            if (r->collect_id() == 4 && !Find<PrizeConfig>(r->prize_id()))
                Bad(r, "prize_id",
                    "puzzle piece of prize " + Str(r->prize_id()) + ", which PrizeConfig lacks");
        }
        if (inRange && sum > kWeightTotal)
            BadTable<ScratchCardConfig>("odds", "weights add up to " + Str(sum) + ", more than 10000");
    }

    // The draw walks the rows up to the first id above 10; a coin win re-draws among the rows with
    // id 11 and more.
    void Slots() {
        // The two sums are split by different rules. For rows with ids 1, 2, 11, 3, main takes
        // rows 1 and 2 and stops for good at 11, coins takes row 11, and row 3 counts in neither.
        int64_t main = 0, coins = 0;
        bool inRange = true, pastMain = false;
        for (const auto* r : All<SlotsGame1Config>()) {
            inRange = WeightsInRange(r, "odds", {r->odds()}) && inRange;
            if (r->id() > 10) pastMain = true;
            if (!pastMain) main += r->odds();
            if (r->id() >= 11) coins += r->odds();
        }
        if (inRange && main > kWeightTotal)
            BadTable<SlotsGame1Config>("odds", "weights of the rows before the first id above 10 add up to " +
                                                   Str(main) + ", more than 10000");
        if (inRange && coins > kWeightTotal)
            BadTable<SlotsGame1Config>("odds", "weights of the rows with id 11 and more add up to " +
                                                   Str(coins) + ", more than 10000");
    }

    void Wheel() {
        auto all = All<TurntableConfig>();
        AtLeast<TurntableConfig>(12, "the no-win fallback is at position 11");
        // Position 11 is the twelfth record, whatever its id.
        if (all.size() > 11 && all[11]->collect_id() != 0)
            Bad(all[11], "collect_id", "the segment at position 11 is the no-win fallback and must pay 0");
        int64_t sum = 0;
        bool inRange = true;
        for (const auto* r : all) {
            inRange = WeightsInRange(r, "probability", {r->probability()}) && inRange;
            sum += r->probability();
            if (r->localScale().size() != 3)
                Bad(r, "localScale",
                    "needs three values (x, y, z), has " + Str(static_cast<int64_t>(r->localScale().size())));
        }
        // Unlike the other tables, a total below 10000 is refused too. An empty table is left to
        // AtLeast, which has already reported it.
        if (inRange && !all.empty() && sum != kWeightTotal)
            BadTable<TurntableConfig>("probability", "weights add up to " + Str(sum) + ", not exactly 10000");
    }

    struct Payer {
        std::string table;
        int32_t id;
        std::string field;
    };

    // Works in three steps: gather which records pay each award, note through Need how many
    // pictures each award must have, then compare these needs with the CollectConfig records.
    void Collectibles() {
        // Award id -> the first place that pays or shows it.
        std::map<int32_t, std::vector<Payer>> paid;
        auto pay = [&](std::string_view table, int32_t recordId, const char* field, int32_t awardId) {
            // A record counts once per award: if its collect_ids name award 7 twice, a missing
            // award 7 gives one problem for it, not two.
            auto& list = paid[awardId];
            for (const auto& p : list)
                if (p.table == table && p.id == recordId) return;
            list.push_back({std::string(table), recordId, field});
        };
        for (const auto* r : All<AwardConfig>())
            for (int32_t a : r->collect_ids()) pay(NameOf<AwardConfig>(), r->id(), "collect_ids", a);
        for (const auto* r : All<BoxConfig>())
            for (int32_t a : r->collect_ids()) pay(NameOf<BoxConfig>(), r->id(), "collect_ids", a);
        for (const auto* r : All<SlotsGame1Config>())
            pay(NameOf<SlotsGame1Config>(), r->id(), "collect_id", r->collect_id());
        // A collect_id of 0 is a segment without a win, so it needs no CollectConfig record.
        for (const auto* r : All<TurntableConfig>())
            if (r->collect_id() != 0) pay(NameOf<TurntableConfig>(), r->id(), "collect_id", r->collect_id());
        for (const auto* r : All<ScratchCardConfig>())
            pay(NameOf<ScratchCardConfig>(), r->id(), "collect_id", r->collect_id());
        // An item_type above 100 is a skin and not an award id.
        for (const auto* r : All<ShopConfig>())
            if (r->item_type() <= 100) pay(NameOf<ShopConfig>(), r->id(), "item_type", r->item_type());

        for (const auto& [award, payers] : paid) {
            const auto* shown = Find<CollectConfig>(award);
            if (!shown) {
                for (const auto& p : payers)
                    _out.push_back(
                        {p.table, p.id, p.field, "award id " + Str(award) + " has no CollectConfig record"});
                // Need must not be called for an award without a record, since the last loop uses
                // the result of Find without testing it. The other calls of Need keep the same
                // rule.
                continue;
            }
            Need(award, 1, "its icon (path[0]) shows wherever it is paid");
        }

        // The scratch card's filler symbols show these awards' icons.
        for (int32_t award : {1, 2, 6, 7, 8}) {
            if (Find<CollectConfig>(award))
                Need(award, 1, "the scratch card shows its icon (path[0])");
            else
                Missing<CollectConfig>(award, "the scratch card shows award " + Str(award));
        }

        // Card cells show an award at three doubling levels: the cell awards and the boosts' coins and
        // dollars.
        std::set<int32_t> cells = {1, 2};
        if (const auto* cellAwards = Find<AwardConfig>(1))
            cells.insert(cellAwards->collect_ids().begin(), cellAwards->collect_ids().end());
        // Absent awards are passed over because they are already reported: 1 and 2 by the loop
        // above, those of AwardConfig record 1 through their payers.
        for (int32_t award : cells)
            if (Find<CollectConfig>(award))
                Need(award, 3, "card cells show it at three doubling levels (path[0..2])");

        for (const auto& [award, need] : _pictures) {
            const auto* r = Find<CollectConfig>(award);
            const auto& path = r->path();
            // Counts usable pictures from the front and stops at the first null or empty one,
            // because the screens pick them by index. With a need of 3, "a", "", "c" counts as 1.
            size_t have = 0;
            while (have < path.size() && have < need.count && path[have] && !path[have]->empty()) ++have;
            if (have < need.count)
                Bad(r, "path",
                    "needs " + Str(static_cast<int64_t>(need.count)) +
                        (need.count == 1 ? " picture" : " pictures") + ", " + need.why + "; has " +
                        Str(static_cast<int64_t>(have)));
        }
    }

    // The most pictures an award's record must have, and why.
    void Need(int32_t award, size_t count, std::string why) {
        // A new entry starts at count 0, so the first need is always stored. Later only a higher
        // count replaces it: award 1 goes from 1 to 3 and takes the card cells' reason, while an
        // equal count keeps the earlier one.
        auto& need = _pictures[award];
        if (count > need.count) need = {count, std::move(why)};
    }
    struct Pictures {
        size_t count = 0;
        std::string why;
    };

    // Held by reference, so the set must outlive the Checker.
    const ConfigSet& _tables;
    std::vector<ConfigProblem> _out;
    std::map<int32_t, Pictures> _pictures;
};

}  // namespace

std::vector<ConfigProblem> CheckConfigs(const ConfigSet& tables) {
    return Checker(tables).Run();
}

std::string FormatConfigProblem(const ConfigProblem& problem, std::string_view file) {
    std::string out(file);
    // Tests whether an id is present, not its value, so record id 0 is printed. For file
    // "A.bytes", id 3, field "odds" and what "x" the result is "A.bytes: record id 3: odds: x".
    if (problem.id) out += ": record id " + std::to_string(*problem.id);
    if (!problem.field.empty()) out += ": " + problem.field;
    out += ": " + problem.what;
    return out;
}
