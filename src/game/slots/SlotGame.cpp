#include "game/slots/SlotGame.h"

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "game/bingo/GamePanel.h"
#include "game/slots/SlotsGame.h"
#include "game/slots/SpinBtnControl.h"
#include "state/GameData.h"

BINGO_REGISTER_COMPONENT(SlotGame1);

// ---- shared machine ----

template <class T>
T* BaseSlotGame<T>::Instance() {
    return FindOrMakeInstance(m_Instance);
}

template <class T>
void BaseSlotGame<T>::BindFields(FieldBinder& b) {
    b("_spinBtn", _spinBtn);
    b("_mainSlots", _mainSlots);
}

template <class T>
void BaseSlotGame<T>::Awake() {
    m_Instance = static_cast<T*>(this);
    EvtCenter::On(Evt::finish_roll, this, [this](const Payload&) { OnFinishRoll(); });
}

template <class T>
void BaseSlotGame<T>::OnFinishRoll() {
    EvtCenter::Emit(Evt::finish_turntable, Args{});
}

template <class T>
void BaseSlotGame<T>::SpinBtnClick() {
    GameData::SpinInters(false);
    SlotsGame* slots = _mainSlots.get();
    if (!slots) {
        engine::Debug::LogError("slot machine without reels");
        return;
    }
    auto outcome = RandomAward();
    if (outcome) {
        slots->InitWinConfig(outcome->collect_id, outcome->award);
        // The drawn id is reported even when the player may not collect it.
        Utils::AppFlyerEvent("spin", "rewardid," + std::to_string(outcome->collect_id));
    } else {
        // A win left from the previous spin would otherwise be shown and paid again.
        slots->ClearWinConfig();
        Utils::AppFlyerEvent("spin", "rewardid,0");
    }
    slots->DoRoll(false);
}

template <class T>
std::optional<ComSlotsGameConfig> BaseSlotGame<T>::RandomAward() {
    return AwardAt(engine::Random::Range(1, 10000));
}

template <class T>
std::optional<ComSlotsGameConfig> BaseSlotGame<T>::AwardAt(int r) {
    const ComSlotsGameConfig* chosen = nullptr;
    int sum = 0;
    for (const auto& row : _allConfig) {
        if (row.id > 10) break;  // the coin re-draw rows close the main table
        // Each row owns as many numbers as its odds: with odds 100 then 200, r = 100 takes the
        // first row and 101 to 300 the second. An r past the last sum leaves chosen null, which
        // means no win.
        if (r <= sum + row.odds) {
            chosen = &row;
            break;
        }
        sum += row.odds;
    }
    if (!chosen) return std::nullopt;
    ComSlotsGameConfig copy(0, chosen->name, chosen->odds, chosen->collect_id, chosen->award);
    copy.award_type = chosen->award_type;
    if (copy.collect_id == 1) {
        // Dollars only while the dollar table pays at the player's balance.
        if (chosen->award > 0) {
            if (GameData::GetDlAward() <= 0) return std::nullopt;
            return copy;
        }
        copy.award = GameData::GetDlAward();
        if (copy.award <= 0) return std::nullopt;
        return copy;
    }
    if (copy.collect_id == 2) {
        // The same r is matched again, now against a sum that starts at 0 over the rows from id 11
        // on. A match returns that row with its own id; past their total, the main row's copy with
        // id 0 stands.
        int coins = 0;
        for (const auto& row : _allConfig) {
            if (row.id < 11) continue;
            coins += row.odds;
            if (r <= coins) return row;
        }
    }
    return copy;
}

// The member bodies live here, so a further machine type needs its own instantiation line.
template class BaseSlotGame<SlotGame1>;

// ---- the round's machine ----

std::vector<ComSlotsGameConfig> SlotGame1::ConvertData(
    const std::vector<std::shared_ptr<const SlotsGame1Config>>& configs) {
    std::vector<ComSlotsGameConfig> rows;
    rows.reserve(configs.size());
    for (const auto& c : configs)
        rows.emplace_back(c->id(), c->name().value_or(""), c->odds(), c->collect_id(), c->award());
    return rows;
}

void SlotGame1::InitConfig(std::vector<ComSlotsGameConfig> configs) {
    BaseSlotGame<SlotGame1>::InitConfig(std::move(configs));
}

void SlotGame1::BindFields(FieldBinder& b) {
    BaseSlotGame<SlotGame1>::BindFields(b);
    b("_testBtn", _testBtn);
    b.Optional("_spinsTxt", _spinsTxt);
}

void SlotGame1::Awake() {
    BaseSlotGame<SlotGame1>::Awake();
    _allConfig = ConfigMgr::Instance()->GetAllConfig<SlotsGame1Config>();
    InitConfig(ConvertData(_allConfig));
    if (_testBtn)
        _testBtn->onClick += [] {
            if (GamePanel* game = GamePanel::Running()) game->DoSpin();
        };
    language_.Listen([this] { ShowSpins(); });
}

void SlotGame1::Update() {
    if (!_spinsTxt) return;
    GamePanel* game = GamePanel::Running();
    int spins = game ? game->slotTimes : 0;
    if (spins == shownSpins_) return;
    shownSpins_ = spins;
    if (_spinBtn) _spinBtn->ShowSpent(spins <= 0);
    ShowSpins();
}

void SlotGame1::ShowSpins() {
    if (!_spinsTxt || shownSpins_ < 0) return;
    _spinsTxt->text(shownSpins_ == 1
                        ? I18NMgr::GetStr("game.slot.one_spin_left")
                        : I18NMgr::Format("game.slot.spins_left", {{"count", std::to_string(shownSpins_)}}));
}

void SlotGame1::OnDestroy() {
    language_.Stop();
}
