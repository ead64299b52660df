// Rewards: what each award id pays, the weighted draws over the award tables, the balance-dependent
// amounts, the gift-card pieces and the daily ad counters.
#include <algorithm>

#include "core/EvtCenter.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/DataError.h"
#include "engine/core/Random.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/GameData.h"

namespace {

// A whole number from a to b, both ends included.
int Draw(int a, int b) {
    // Range leaves out its upper end for whole numbers, hence the + 1.
    return engine::Random::Range(a, b + 1);
}

// A bounds-checked read of a table list. A list that is too short throws a DataError naming the
// table, row and field instead of reading past its end.
template <class V>
const typename V::value_type& At(const V& v, size_t i, const char* table, int id, const char* field) {
    if (i >= v.size())
        throw DataError(std::string(table) + " " + std::to_string(id) + ": " + field + " has no entry " +
                        std::to_string(i));
    return v[i];
}

GameData::EffectSeam& Seam() {
    static GameData::EffectSeam seam;
    return seam;
}

// Credits at once what the top bar's effect would credit when it lands.
void CreditAtOnce(int type, double count, const Action& func, bool isFlyKey) {
    switch (type) {
        case 1:
            GameData::DL(GameData::DL() + static_cast<float>(count));
            break;
        case 2:
            GameData::Gold(GameData::SaturatedAdd(GameData::Gold(), count));
            break;
        case 3:
        case 10: {
            float k = static_cast<float>(type == 3 ? count * 10 : count);
            EvtCenter::Emit(Evt::add_key, {Value(k)});
            if (!isFlyKey)
                GameData::Set(
                    keys::KeyPieces,
                    std::min(GameData::GetRanged(keys::KeyPieces, 0.0f, GameData::kMaxKeyPieces) + k,
                             GameData::kMaxKeyPieces));
            if (isFlyKey && func) func();
            break;
        }
        case 6:
        case 7:
        case 8:
            if (func) func();
            break;
        default:
            break;
    }
}

}  // namespace

void GameData::SetEffectSeam(EffectSeam seam) {
    Seam() = std::move(seam);
}

// A seam that is set takes over the whole job, including crediting and running func; CreditAtOnce
// is not called as well.
void GameData::PlayGetEffect(int type, double count, Action func, engine::GameObject* parent, bool isFlyKey) {
    if (Seam())
        Seam()(type, count, std::move(func), parent, isFlyKey);
    else
        CreditAtOnce(type, count, func, isFlyKey);
}

void GameData::CollectAward(int awarType, double awards, engine::GameObject* parent, bool isFlyKey) {
    // An award that moves several keys (cards and their play limit) is saved whole or not at all.
    engine::PlayerPrefs::Batch batch;
    switch (awarType) {
        case 1:
        case 2:
            PlayGetEffect(awarType, awards, nullptr, parent, true);
            break;
        case 3:
        case 10:
            PlayGetEffect(awarType, awards, nullptr, parent, isFlyKey);
            break;
        case 4: {
            ScratchCard(SaturatedAdd(ScratchCard(), awards));
            Set(keys::ScratchMaxPlayTimes,
                SaturatedAdd(Get(keys::ScratchMaxPlayTimes, ScratchTimes), awards));
            break;
        }
        case 6:
        case 7:
        case 8: {
            int piece = static_cast<int>(awards);
            PlayGetEffect(
                awarType, awards, [awarType, piece] { SetYmx(awarType, piece, 1); }, parent, true);
            break;
        }
        case 9:
            Hp(Hp() + static_cast<int>(awards));
            break;
        default:
            break;
    }
}

// Draws one entry of an award row by weight, in parts of 10000. An empty result means an unknown
// id, a draw beyond the weights, an amount of zero or a kind the player may not collect.
std::optional<CommonAward> GameData::GetRandomAward(int id) {
    auto conf = ConfigMgr::Instance()->GetConfig<AwardConfig>(id);
    if (!conf) return std::nullopt;
    int r = Draw(1, 10000);
    const auto& odds = conf->odds();
    int sum = 0;
    size_t chosen = odds.size();
    for (size_t i = 0; i < odds.size(); ++i) {
        // The weights are summed until they reach the draw: with odds 2000, 3000, 5000 and r =
        // 2500, the sums 2000 and 5000 choose index 1.
        sum += odds[i];
        if (r <= sum) {
            chosen = i;
            break;
        }
    }
    // Odds that total less than 10000 leave the remainder as the chance of no award.
    if (chosen == odds.size()) return std::nullopt;
    CommonAward award;
    award.collectId = At(conf->collect_ids(), chosen, "AwardConfig", id, "collect_ids");
    // For ids 1 and 2 a table count of zero or less asks for an amount that depends on the
    // balance; a positive count is paid as it stands.
    award.count = At(conf->cout(), chosen, "AwardConfig", id, "cout");
    if (award.collectId == 5 || award.collectId == 6 || award.collectId == 7)
        award.count = static_cast<float>(GetYmxAward(award.collectId));
    else if (award.collectId == 2 && award.count <= 0)
        award.count = GetGoldAward();
    else if (award.collectId == 1 && award.count <= 0)
        award.count = GetDlAward();
    if (award.count <= 0) return std::nullopt;
    if (!CanbeCollect(award.collectId)) return std::nullopt;
    return award;
}

// Here the caller names the kind, and only the amount is drawn. Ids outside the cases below keep a
// count of 0 and are still returned if CanbeCollect allows them.
std::optional<CommonAward> GameData::GetSingleAward(int id) {
    CommonAward award(id, 0, 0);
    switch (id) {
        case 1:
            award.count = GetDlAward();
            break;
        case 2:
            award.count = GetGoldAward();
            break;
        case 5:
        case 6:
        case 7:
            award.count = static_cast<float>(GetYmxAward(id));
            if (award.count <= 0) return std::nullopt;
            break;
        default:
            break;
    }
    if ((id == 1 || id == 2) && IsLimit(id)) return std::nullopt;
    if (!CanbeCollect(id)) return std::nullopt;
    return award;
}

// Takes the first band whose range reaches the balance, so the bands must come in rising order:
// with ranges 1000 and 5000, a balance of 1200 uses the second. The upper award value is itself
// never drawn. A balance above the last band gets 0, which IsLimit reads as the limit.
float GameData::GetGoldAward() {
    int balance = Gold();
    for (auto& band : ConfigMgr::Instance()->GetAllConfig<GoldConfig>()) {
        if (band->range() >= static_cast<float>(balance)) {
            int lo = At(band->range_award(), 0, "GoldConfig", band->id(), "range_award");
            int hi = At(band->range_award(), 1, "GoldConfig", band->id(), "range_award");
            return static_cast<float>(engine::Random::Range(lo, hi));
        }
    }
    return 0;
}

namespace {
// The balance's band of DLConfig: its award range in cents, the upper end left out.
std::optional<std::pair<int, int>> DlBand(float balance) {
    for (auto& band : ConfigMgr::Instance()->GetAllConfig<DLConfig>()) {
        if (band->is_specil_range()) continue;
        if (band->range() >= balance)
            return std::pair{At(band->range_award(), 0, "DLConfig", band->id(), "range_award"),
                             At(band->range_award(), 1, "DLConfig", band->id(), "range_award")};
    }
    return std::nullopt;
}
}  // namespace

float GameData::GetDlAward() {
    auto band = DlBand(DL());
    if (!band) return 0;
    // Cents to dollars by division: 79 cents is the float nearest 0.79 and reads "0.79"
    // (times 0.01f gives 0.78999996, which the award rows would show as it is).
    return static_cast<float>(engine::Random::Range(band->first, band->second)) / 100.0f;
}

std::optional<std::pair<int, int>> GameData::DlAwardCents() {
    auto band = DlBand(DL());
    if (!band) return std::nullopt;
    int lo = band->first, hi = std::max(band->first, band->second - 1);
    return std::pair{lo, hi};
}

int GameData::GetYmxAward(int id) {
    int p = Draw(1, 25);
    if (p == Get(keys::YmxLimit(id))) return 0;
    return CanbeCollect(id) ? p : 0;
}

void GameData::SetYmx(int id, int index, int val) {
    auto key = keys::YmxPiece(id, index);
    Set(key, Get(key) + val);
    EvtCenter::Emit(Evt::currency_change);
}

int GameData::GetYmx(int id, int index) {
    return Get(keys::YmxPiece(id, index));
}

// While isOrganic is true, as it is by default, kinds 4 to 8 are refused; GetRandomAward,
// GetSingleAward and GetYmxAward depend on this.
bool GameData::CanbeCollect(int collectid) {
    return !isOrganic || collectid < 4 || collectid > 8;
}

// Finds out by computing an award, so a call also uses up a random draw whenever a band matches.
bool GameData::IsLimit(int collectId) {
    if (collectId == 2) return GetGoldAward() <= 0;
    if (collectId == 1) return GetDlAward() <= 0;
    return false;
}

void GameData::SetAdPlayTimes(int id) {
    auto conf = ConfigMgr::Instance()->GetConfig<ADRestriction>(id);
    if (!conf || !conf->key()) return;
    Set(keys::AdViews(*conf->key()), Get(keys::AdViews(*conf->key())) + 1);
}

bool GameData::CheckAdLimit(int) {
    return false;
}

float GameData::GetOddsByAd() {
    int n = Get(keys::UserAdCount);
    if (n < 20) return 1.0f;
    if (n < 30) return 0.8f;
    if (n < 40) return 0.6f;
    if (n < 50) return 0.3f;
    return 1.0f;
}

int GameData::GetAdCD() {
    int n = Get(keys::UserAdCount);
    if (n < 20) return 0;
    if (n < 30) return 120;
    if (n < 40) return 300;
    if (n < 50) return 600;
    return 0;
}

// Draws again until a value is not in withOut; to itself is never drawn. After 199 failed tries
// the result is 0, even if 0 lies outside the range.
int GameData::RandWithOutArry(int from, int to, const std::vector<int>& withOut) {
    for (int i = 1; i < 200; ++i) {
        int v = engine::Random::Range(from, to);
        if (std::find(withOut.begin(), withOut.end(), v) == withOut.end()) return v;
    }
    engine::Random::Range(from, to);  // the 200th draw is made, and its value dropped
    return 0;
}
