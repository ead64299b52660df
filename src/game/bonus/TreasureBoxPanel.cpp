#include "game/bonus/TreasureBoxPanel.h"

#include <charconv>
#include <type_traits>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "core/NumberFormat.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/ADS.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(TreasureBoxPanel);

namespace {
// The parts of one box, by child path from the box.
constexpr const char* kClosedBox = "TreasureBox";
constexpr const char* kAwardImage = "bx_jiangli_dx/kongzhi/tu/jaingli";
constexpr const char* kOpenedBox = "bx_jiangli_dx";
constexpr const char* kAwardText = "bx_jiangli_dx/Text";

// The award table of the box picks.
constexpr int kBoxAwards = 2;
// A prize puzzle piece, as the collect table types it.
constexpr int kPuzzlePiece = 4;

// The ad service, when the scene has one (a bare test scene may not).
bool VideoReady(AdPosition pos) {
    ADS* ads = ADS::Instance();
    return ads && ads->IsLoaded(pos);
}
void AskVideo(int id, Action done) {
    if (ADS* ads = ADS::Instance()) ads->ShowAD(AdPosition::Show_Vedio, id, std::move(done));
}

int ToInt(const std::string& s) {
    // from_chars throws nothing and leaves v alone when the text does not start with a number, so
    // "abc" gives 0, while "12x" gives 12.
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

template <class T>
T* Part(engine::GameObject& box, const char* path) {
    engine::GameObject* go = box.Find(path);
    // A GameObject is the child itself, not a component on it, so that case is split off at
    // compile time.
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return go;
    else
        return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

void TreasureBoxPanel::BindFields(FieldBinder& b) {
    b("_group", _group);
    b("_closeBtn", _closeBtn);
    b("_adBtn", _adBtn);
    b("_noAdBtn", _noAdBtn);
    b.List("_keys", _keys);
}

std::vector<std::string> TreasureBoxPanel::UnboundFields() const {
    auto out = BaseUI::UnboundFields();
    out.insert(out.end(), missingParts_.begin(), missingParts_.end());
    return out;
}

void TreasureBoxPanel::Awake() {
    MonoSingleton<TreasureBoxPanel>::Awake();
    isShowAD = false;
    if (_adBtn) _adBtn->onClick += [this] { AdBtnClick(); };
    if (_closeBtn) _closeBtn->onClick += [this] { CloseBtnClick(); };
    if (!_group) return;
    for (size_t i = 0; i < _group->childCount(); ++i) {
        engine::GameObject& box = *_group->GetChild(i);
        auto* btn = Part<engine::Button>(box, kClosedBox);
        auto* img = Part<engine::Image>(box, kAwardImage);
        auto* effect = Part<engine::GameObject>(box, kOpenedBox);
        auto* text = Part<engine::Text>(box, kAwardText);
        // Lists stay parallel to the boxes; a missing part is reported and its box just shows less.
        for (auto [found, path] : {std::pair<bool, const char*>{btn != nullptr, kClosedBox},
                                   {img != nullptr, kAwardImage},
                                   {effect != nullptr, kOpenedBox},
                                   {text != nullptr, kAwardText}})
            if (!found) missingParts_.push_back(box.name() + "/" + path);
        _itemBtns.emplace_back(btn);
        _itemBtnsImg.emplace_back(img);
        _itemEffect.emplace_back(effect);
        _itemTxt.emplace_back(text);
        emptyShown_.push_back(false);
        int index = static_cast<int>(i);
        if (btn) btn->onClick += [this, index] { TreasureBoxClick(index); };
    }
    language_.Listen([this] {
        for (size_t i = 0; i < _itemTxt.size(); ++i)
            if (emptyShown_[i] && _itemTxt[i]) _itemTxt[i]->text(I18NMgr::GetStr("game.box.none"));
    });
}

engine::GameObject* TreasureBoxPanel::DefaultFocus() const {
    if (keys > 0)
        for (const auto& btn : _itemBtns)
            if (btn && btn->gameObject()->activeInHierarchy()) return btn->gameObject();
    if (_closeBtn && _closeBtn->gameObject()->activeInHierarchy()) return ObjectOf(_closeBtn);
    return nullptr;
}

void TreasureBoxPanel::TreasureBoxClick(int index) {
    if (keys <= 0) return;
    if (index < 0 || static_cast<size_t>(index) >= _itemBtns.size()) return;
    try {
        Pick(index);
    } catch (const DataError& e) {
        // Nothing is written before the tables are read: the box closes with the key unspent.
        UIManager::Instance()->Refuse(this, e);
        return;
    }
    RefreshKeys();
}

void TreasureBoxPanel::Pick(int index) {
    // The tables are read before anything changes.
    auto award = GameData::GetRandomAward(kBoxAwards);
    auto conf = award ? ConfigMgr::Instance()->GetConfig<CollectConfig>(award->collectId) : nullptr;
    // The piece drawn for a puzzle award and the award itself are saved together.
    engine::PlayerPrefs::Batch batch;
    --keys;
    auto i = static_cast<size_t>(index);
    if (_itemBtns[i]) _itemBtns[i]->gameObject()->SetActive(false);
    if (_itemEffect[i]) _itemEffect[i]->SetActive(true);
    engine::Image* img = _itemBtnsImg[i].get();
    engine::Text* txt = _itemTxt[i].get();
    emptyShown_[i] = !award;
    if (award) {
        if (conf && img && !conf->path().empty() && conf->path()[0]) img->spritePath(*conf->path()[0]);
        if (txt) txt->text("+" + Utils::NumberFormat(award->count, true, false));
        if (conf && conf->type() == kPuzzlePiece) {
            auto answer = GameData::RequestPrizeData(3, 0);
            auto prize = ConfigMgr::Instance()->GetConfig<PrizeConfig>(ToInt(answer[1]));
            if (prize && img && prize->puzzlePath()) img->spritePath(*prize->puzzlePath());
            if (txt) txt->text(answer[2]);
            Utils::AppFlyerEvent("get_chip", "");
        }
        if (img) img->SetNativeSize();
        GameData::CollectAward(award->collectId, award->count, gameObject()->parent(), true);
    } else {
        if (img) img->spritePath("Texture/items/offbox");
        if (txt) txt->text(I18NMgr::GetStr("game.box.none"));
    }
}

void TreasureBoxPanel::RefreshKeys() {
    // With keys at 2, icons 0 and 1 stay on and icon 2 goes off.
    for (size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i]) _keys[i]->SetActive(static_cast<int>(i) < keys);
    // Each call with keys at 0 lowers adtimes and starts another KeysRunOut, so call this once per
    // change of keys. From 1, the first run-out gives 0 and the offer; the second gives -1 and the
    // panel closes.
    if (keys == 0) {
        --adtimes;
        StartCoroutine(KeysRunOut());
    }
}

engine::Routine TreasureBoxPanel::KeysRunOut() {
    if (adtimes >= 0) {
        if (_adBtn) _adBtn->gameObject()->SetActive(true);
        // The offer stands for three seconds before the close button joins it.
        co_await engine::WaitForSeconds{3};
        if (_closeBtn) _closeBtn->gameObject()->SetActive(true);
    } else {
        co_await engine::WaitForSeconds{2};
        DestorySelf();
    }
}

void TreasureBoxPanel::AdBtnClick() {
    if (_closeBtn) _closeBtn->gameObject()->SetActive(false);
    if (_adBtn) _adBtn->gameObject()->SetActive(false);
    // The reward may come after the panel has closed, hence the Ref tested in the callback.
    engine::Ref<TreasureBoxPanel> self(this);
    AskVideo(6, [self] {
        if (self) self->Refill();
    });
    StartCoroutine(AwaitRefill());
}

engine::Routine TreasureBoxPanel::AwaitRefill() {
    // No video came (none was ready, or it was left before its end): the offer and the way out are
    // back, as they were before the press.
    co_await engine::WaitForSeconds{kAdAnswerWait};
    // Refill has run, so both buttons stay hidden.
    if (isShowAD) co_return;
    if (_adBtn) _adBtn->gameObject()->SetActive(true);
    if (_closeBtn) _closeBtn->gameObject()->SetActive(true);
}

void TreasureBoxPanel::Refill() {
    if (isShowAD || keys > 0) return;  // one refill a visit, and only for spent keys
    isShowAD = true;
    // Must be set before RefreshKeys below, which would otherwise count another run-out.
    keys = 3;
    // The opened boxes close again, so the new keys have boxes to open whatever the template holds.
    for (size_t i = 0; i < _itemBtns.size(); ++i) {
        if (_itemBtns[i]) _itemBtns[i]->gameObject()->SetActive(true);
        if (_itemEffect[i]) _itemEffect[i]->SetActive(false);
    }
    // AwaitRefill may have shown both buttons again if the reward came after its wait.
    if (_adBtn) _adBtn->gameObject()->SetActive(false);
    if (_closeBtn) _closeBtn->gameObject()->SetActive(false);
    RefreshKeys();
}

void TreasureBoxPanel::Update() {
    if (_adBtn && _adBtn->gameObject()->activeSelf() && _noAdBtn)
        _noAdBtn->SetActive(!VideoReady(AdPosition::Show_Vedio));
}

void TreasureBoxPanel::CloseBtnClick() {
    DestorySelf();
    if (VideoReady(AdPosition::Show_inters) && !isShowAD) AskVideo(10, nullptr);
}

void TreasureBoxPanel::OnDestroy() {
    language_.Stop();
    EvtCenter::Emit(Evt::finish_turntable, Args{});
}
