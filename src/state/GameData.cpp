#include "state/GameData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/core/DateTime.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "state/Identity.h"

namespace {
// The fallback date is written and parsed with this one format, so the two must stay the same.
constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
}

// ---- checked reads and sums ----

namespace {
std::string Text(int v) {
    return std::to_string(v);
}
std::string Text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

// Out of range: warned once, as the clamped value is stored in its place.
template <class T>
T Ranged(const std::string& key, T value, T lo, T hi) {
    // NaN fails this test and the comparison after it, so it ends as lo.
    if (value >= lo && value <= hi) return value;
    T kept = value > hi ? hi : lo;
    engine::Debug::LogWarning("Player data \"" + key + "\" = " + Text(value) + " is outside " + Text(lo) +
                              " ... " + Text(hi) + "; using " + Text(kept));
    // A read can therefore write to the store; the next read finds a value in range and stays
    // silent.
    GameData::SetData<T>(key, kept);
    return kept;
}
}  // namespace

int GameData::GetRanged(const std::string& key, int def, int lo, int hi) {
    return Ranged(key, GetData<int>(key, def), lo, hi);
}

float GameData::GetRanged(const std::string& key, float def, float lo, float hi) {
    return Ranged(key, GetData<float>(key, def), lo, hi);
}

int GameData::SaturatedAdd(int value, double amount) {
    // NaN would pass both limit tests below and reach the cast to int, which is undefined for it.
    if (std::isnan(amount)) return value;
    // The sum is made in double, which holds it without int overflow. The fraction is cut towards
    // zero: 5 plus 2.9 gives 7.
    double sum = static_cast<double>(value) + std::trunc(amount);
    return sum <= 0 ? 0 : sum >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(sum);
}

GameData& GameData::Instance() {
    static GameData instance;
    return instance;
}

// ---- currencies ----

int GameData::Gold() {
    return GetRanged(keys::Gold, 0, INT_MAX);
}

void GameData::Gold(int value) {
    int old = Gold();
    int now = std::max(value, 0);
    Set(keys::Gold, now);
    EvtCenter::Emit(Evt::currency_change);
    Utils::AppFlyerEvent("get_gold", "");
    if (now > old) EvtCenter::Emit(Evt::currency_record, {Value(2), Value(now - old)});
}

float GameData::DL() {
    return GetRanged(keys::DL, 0.0f, kMaxDL);
}

void GameData::DL(float value) {
    float old = DL();
    // Whole cents on every change, so that many small wins add up to what they show.
    float now = !(value > 0) ? 0.0f
                : value >= kMaxDL
                    ? kMaxDL
                    : static_cast<float>(std::round(static_cast<double>(value) * 100.0) / 100.0);
    Set(keys::DL, now);
    EvtCenter::Emit(Evt::currency_change, {Value(old)});
    Utils::AppFlyerEvent("get_doller", "");
    if (now > old) EvtCenter::Emit(Evt::currency_record, {Value(1), Value(now - old)});
}

int GameData::Hp() {
    return GetRanged(keys::Hp, StartHp, 0, StartHp);
}

void GameData::Hp(int value) {
    if (value <= 0) {
        Utils::AppFlyerEvent("RUN_OUT", "");
        value = 0;
    }
    Set(keys::Hp, std::min(value, StartHp));
    EvtCenter::Emit(Evt::hp_change, Args{});
}

int GameData::ScratchCard() {
    return Get(keys::ScratchCard);
}
void GameData::ScratchCard(int value) {
    Set(keys::ScratchCard, std::max(value, 0));
}

// ---- level ----

int GameData::Lv() {
    return Get(keys::Lv);
}

void GameData::Lv(int) {
    int level = Lv();
    if (level + 1 >= static_cast<int>(levelConfigs.size())) return;
    const LevelConfig& c = *levelConfigs[static_cast<size_t>(level)];
    int e = Get(keys::CurExp) + level * levelConfigs[0]->once_exp();
    if (e < c.exp()) {
        Set(keys::CurExp, e);
        return;
    }
    Set(keys::Lv, level + 1);
    Set(keys::CurExp, 0);
    if (c.unlock() > 0) Set(keys::UnlockGame(c.unlock()), 1);
    Utils::AppFlyerEvent("level_upgrade", "upgrade," + std::to_string(level + 1));
    EvtCenter::Emit(Evt::lv_up, {Value(level + 1)});
}

float GameData::GetLvExp() {
    int level = Lv();
    if (level + 1 >= static_cast<int>(levelConfigs.size())) return 1.0f;
    int need = levelConfigs[static_cast<size_t>(level)]->exp();
    return need == 0 ? 1.0f : static_cast<float>(Get(keys::CurExp)) / static_cast<float>(need);
}

void GameData::LoadLevelConfigs() {
    levelConfigs = ConfigMgr::Instance()->GetAllConfig<LevelConfig>();
}

// ---- spins and skins ----

bool GameData::AutoDaub() {
    return Get(keys::AutoDaub) > 0;
}

void GameData::AutoDaub(bool on) {
    Set(keys::AutoDaub, on ? 1 : 0);
}

bool GameData::SpinInters() {
    if (GetRanged(keys::SpinIntersTime, 0, 20) > 0) return false;
    Set(keys::SpinIntersTime, 5);
    return true;
}

void GameData::SpinInters(bool) {
    Set(keys::SpinIntersTime, std::max(GetRanged(keys::SpinIntersTime, 0, 20) - 1, 0));
}

void GameData::SetSkin(int tp, const std::string& val) {
    Set(tp == 101 ? keys::CardSkin : keys::SceneSkin, val);
    EvtCenter::Emit(Evt::skin_change, Args{});
}

std::string GameData::GetSkin(int tp) {
    return tp == 101 ? Get(keys::CardSkin) : Get(keys::SceneSkin);
}

// ---- day change and first start ----

int GameData::CrossDayCheck(std::optional<engine::DateTime> lastPlay) {
    // Calendar days between the last play date and today. Counting by day of the year would go
    // negative across New Year and skip the daily reset on 1 January; an unreadable date counts as now.
    engine::DateTime now = engine::Clock::Now();
    auto last = lastPlay ? lastPlay
                         : engine::DateTime::ParseExact(Get(keys::LastPlayDate, now.ToString(kDateFormat)),
                                                        kDateFormat);
    if (!last) return 0;
    return static_cast<int>((now.Date().TotalMilliseconds() - last->Date().TotalMilliseconds()) / 86400000LL);
}

void GameData::Init(std::optional<engine::DateTime> lastPlay) {
    // A kill part-way must not leave half a reset or half a first start behind.
    engine::PlayerPrefs::Batch batch;
    // The level table feeds the level steps; it is read once, at the first start-up.
    if (levelConfigs.empty()) LoadLevelConfigs();
    auto ads = ConfigMgr::Instance()->GetAllConfig<ADRestriction>();
    if (CrossDayCheck(lastPlay) > 0) {
        Set(keys::ScratchMaxPlayTimes, ScratchTimes);
        Set(keys::ScratchFreePlayTimes, 2);
        Set(keys::GameDays, Get(keys::GameDays) + 1);
        Set(keys::SpinIntersTime, 5);
        Set(keys::GetSpinTimes, 0);
        Set(keys::BuffTimes, 5);
        Set(keys::UserAdCount, 0);
        Set(keys::DailyFreeBall, DailyFreeBall);
        for (auto& ad : ads)
            if (ad->key()) Set(keys::AdViews(*ad->key()), 0);
    }
    const bool first = Get(keys::FirstLoging) == 0;
    // Older builds could be stopped part-way through the first start, leaving "FirstLoging" without
    // the rest: what is missing is filled in at the next start.
    auto missing = [first](const std::string& key) { return first || !engine::PlayerPrefs::HasKey(key); };
    if (first) {
        Utils::AppFlyerEvent("fist_open", "");
        Set(keys::SpinIntersTime, 20);
        Set(keys::ScratchFreePlayTimes, 4);
    }
    for (int id : {6, 7, 8})
        if (auto key = keys::YmxLimit(id); missing(key.name)) Set(key, engine::Random::Range(1, 26));
    for (int kind : {1, 2, 3})
        if (auto key = keys::DailyFreeBuff(kind); missing(key.name)) Set(key, 1);
    for (auto& ad : ads)
        if (ad->key() && missing(keys::AdLimit(*ad->key()).name)) Set(keys::AdLimit(*ad->key()), ad->max());
    if (first) Set(keys::FirstLoging, 1);
    Utils::CreatUid();
}
