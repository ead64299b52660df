#include "game/bingo/BoostPanels.h"

#include <string>

#include "core/EvtCenter.h"
#include "services/ADS.h"
#include "state/GameData.h"

BINGO_REGISTER_COMPONENT(ItemTipsPanel);
BINGO_REGISTER_COMPONENT(CatPanel);

namespace {
// The cat's tag for the ad service (the boost tips use kind + 1).
constexpr int kCatVideo = 5;

bool VideoReady() {
    ADS* ads = ADS::Instance();
    return ads && ads->IsLoaded(AdPosition::Show_Vedio);
}
void AskVideo(int id) {
    if (ADS* ads = ADS::Instance()) ads->ShowAD(AdPosition::Show_Vedio, id, nullptr);
}
}  // namespace

// ---- boost tip ----

void ItemTipsPanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_collectBtn", _collectBtn);
    b("_freeBtn", _freeBtn);
    b("_noadBtn", _noadBtn);
    b.List("_types", _types);
}

void ItemTipsPanel::Awake() {
    MonoSingleton<ItemTipsPanel>::Awake();
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    if (_freeBtn) _freeBtn->onClick += [this] { FreeClick(); };
    if (_collectBtn) _collectBtn->onClick += [this] { CollectClick(); };
}

void ItemTipsPanel::Init(const Args& args) {
    type = ArgAs<int>(args, 0);
    for (size_t k = 1; k < _types.size(); ++k)
        if (_types[k]) _types[k]->SetActive(static_cast<int>(k) == type);
    free = GameData::Get(keys::DailyFreeBuff(type)) == 1;
    if (_freeBtn) _freeBtn->gameObject()->SetActive(free);
}

void ItemTipsPanel::Update() {
    // Polled because a video can finish loading while the tip is open.
    if (!free && _noadBtn) _noadBtn->SetActive(!VideoReady());
}

void ItemTipsPanel::FreeClick() {
    if (free) {
        GameData::Set(keys::DailyFreeBuff(type), 0);
        EvtCenter::Emit(Evt::Buff, {Value(true), Value(type)});
    }
    DestorySelf();
}

void ItemTipsPanel::CollectClick() {
    // Only the loading tip shows: no video completes, so no boost is given.
    AskVideo(type + 1);
    DestorySelf();
}

// ---- cat offer ----

void CatPanel::BindFields(FieldBinder& b) {
    b("_claimBtn", _claimBtn);
    b("_noadBtn", _noadBtn);
    b("_backBtn", _backBtn);
}

void CatPanel::Awake() {
    MonoSingleton<CatPanel>::Awake();
    if (_claimBtn) _claimBtn->onClick += [] { AskVideo(kCatVideo); };
    if (_backBtn) _backBtn->onClick += [this] { DestorySelf(); };
}

void CatPanel::Update() {
    if (_noadBtn) _noadBtn->SetActive(true);
}
