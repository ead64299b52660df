// The prize center's data: progress per prize, the puzzle slots, and the request/answer exchange the
// panels use. Everything is computed here from the tables and the store.
#include <charconv>

#include "core/EvtCenter.h"
#include "core/NumberFormat.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/DataError.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/GameData.h"

namespace {

// The + 1 is there so that b itself can come up: Draw(1, 6) hands Range the bounds 1 and 7, and
// its result serves as a slot number from 1 to 6.
int Draw(int a, int b) {
    return engine::Random::Range(a, b + 1);
}

// The prize id of an answer text; an empty text (an opened slot that yields nothing) reads as -1.
int ParseId(const std::string& s) {
    // from_chars leaves v alone when it finds no number. Text after the digits is refused as well,
    // so "12" gives 12 while "12x" gives -1.
    int v = -1;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : -1;
}

// Takes a zero-based table position, not an id. Callers treat the record at position n as prize n
// + 1, so the table has to stay in id order.
std::shared_ptr<const PrizeServerConfig> ServerAt(size_t position) {
    auto all = ConfigMgr::Instance()->GetAllConfig<PrizeServerConfig>();
    if (position >= all.size())
        throw DataError("PrizeServerConfig: no record at position " + std::to_string(position));
    return all[position];
}

}  // namespace

std::vector<std::string> GameData::RequestPrizeData(int type, int pos) {
    // Both tables are checked before anything is written: a damaged one stops the request whole.
    ServerAt(9);
    if (ConfigMgr::Instance()->GetConfigSize<PrizeConfig>() < 10)
        throw DataError("PrizeConfig: fewer than 10 prizes");
    // A piece won or an exchange and the reshuffled slots after it are saved together.
    engine::PlayerPrefs::Batch batch;
    std::string typeText = std::to_string(type), prize = "-1", amount = "1", cell = "1";
    bool ok = true;
    if (type == 4) {
        RequestAward();
    } else if (type == 3) {
        auto t = RequestTurntable();
        prize = t[0];
        amount = t[1];
        cell = t[2];
    } else if (type == 2) {
        ok = false;
        if (pos > 0) {
            auto a = RequestPuzzleData(pos);
            ok = true;
            prize = a[0];
            amount = a[1];
        }
    }
    SelectAll();
    EvtCenter::Emit(Evt::prize_response,
                    {Value(typeText), Value(ParseId(prize)), Value(amount), Value(ParseId(cell)), Value(ok)});
    return {typeText, prize, amount, cell};
}

void GameData::SetPrizeData(std::shared_ptr<std::vector<Prize>> prizeList,
                            std::shared_ptr<std::vector<MyPuzzle>> puzzleList,
                            std::shared_ptr<PrizwCenter> prizwCenter) {
    auto& data = Instance().MyPrizeData;
    data.ClearData();
    data._prizeList = std::move(prizeList);
    data._puzzleList = std::move(puzzleList);
    data._prizeCenter = std::move(prizwCenter);
}

float GameData::GetPuzzleAward(const PrizeServerConfig& conf) {
    float p = Get(keys::Prize(conf.id()));
    if (p >= conf.max() - 0.1f) return 0;
    const auto& range = conf.range();
    const auto& bands = conf.award_rang();
    for (size_t j = 0; j < range.size(); ++j) {
        if (p < range[j]) {
            if (bands.size() < 2 * (j + 1))
                throw DataError("PrizeServerConfig " + std::to_string(conf.id()) +
                                ": award_rang has no band " + std::to_string(j));
            int lo = bands[2 * j], hi = bands[2 * j + 1];
            int v = lo == hi ? lo : engine::Random::Range(lo, hi);
            return static_cast<float>(v) / 100.0f;
        }
    }
    return 0;
}

std::vector<std::string> GameData::RequestTurntable() {
    int c = Draw(1, 8);
    int prize = 0;
    float a = 0;
    for (auto& rec : ConfigMgr::Instance()->GetAllConfig<PrizeServerConfig>()) {
        if (rec->cell() != c) continue;
        a = GetPuzzleAward(*rec);
        if (a > 0) prize = rec->id();
        break;
    }
    if (prize == 0) {
        auto last = ServerAt(9);
        a = GetPuzzleAward(*last);
        prize = 10;
        c = last->cell();
    }
    Set(keys::Prize(prize), Get(keys::Prize(prize)) + a);
    engine::Debug::Log("请求转盘：" + std::to_string(prize) + "***" + Utils::FloatText(a) + "*****" +
                       std::to_string(c));
    return {std::to_string(prize), Utils::FloatText(a), std::to_string(c)};
}

std::vector<std::string> GameData::RequestPuzzleData(int pos) {
    std::vector<std::string> answer(2);
    int s = Get(keys::MyPuzzle(pos));
    if (s < 10) {
        float p = Get(keys::Prize(s));
        float a = s >= 1 ? GetPuzzleAward(*ServerAt(static_cast<size_t>(s - 1))) : 0.0f;
        if (a > 0) {
            Set(keys::Prize(s), p + a);
            answer = {std::to_string(s), Utils::FloatText(a)};
        }
    } else {
        int b = Draw(0, 9);
        float a = GetPuzzleAward(*ServerAt(static_cast<size_t>(b)));
        int prize = b + 1;
        if (a <= 0) {
            a = GetPuzzleAward(*ServerAt(9));
            prize = 10;
        }
        answer = {std::to_string(prize), Utils::FloatText(a)};
    }
    engine::Debug::Log("请求泡泡：" + answer[0] + "***" + answer[1]);
    return answer;
}

void GameData::RequestAward() {
    auto conf = ConfigMgr::Instance()->GetConfig<PrizeConfig>(10);
    if (!conf) throw DataError("PrizeConfig: no record 10");
    float p = Get(keys::Prize(10));
    Set(keys::Prize(10), std::max(p - static_cast<float>(conf->chips()), 0.0f));
}

void GameData::SelectAll() {
    auto prizes = std::make_shared<std::vector<Prize>>();
    auto all = ConfigMgr::Instance()->GetAllConfig<PrizeConfig>();
    if (all.size() < 10) throw DataError("PrizeConfig: fewer than 10 prizes");
    for (size_t i = 0; i < 10; ++i) {
        int id = all[i]->id();
        prizes->push_back({id, Utils::NumberFormat(Get(keys::Prize(id)), true, false)});
    }
    RandPuzzleId();
    auto slots = std::make_shared<std::vector<MyPuzzle>>();
    for (int slot = 1; slot <= 6; ++slot) slots->push_back({Get(keys::MyPuzzle(slot)), slot});
    SetPrizeData(prizes, slots, nullptr);
}

void GameData::RandPuzzleId() {
    auto all = ConfigMgr::Instance()->GetAllConfig<PrizeServerConfig>();
    int n = 1;
    for (size_t i = 0; i < all.size() && i <= 8 && n < 7; ++i) {
        const auto& rec = *all[i];
        if (Get(keys::Prize(rec.id())) < rec.max() - 0.1f) Set(keys::MyPuzzle(n++), rec.id());
    }
    for (int slot = n; slot <= 6; ++slot) Set(keys::MyPuzzle(slot), 11);
    Set(keys::MyPuzzle(6), 11);
    for (int k = 0; k < 4; ++k) {
        int a = Draw(1, 6), b = Draw(1, 6);
        int va = Get(keys::MyPuzzle(a)), vb = Get(keys::MyPuzzle(b));
        Set(keys::MyPuzzle(a), vb);
        Set(keys::MyPuzzle(b), va);
    }
}
