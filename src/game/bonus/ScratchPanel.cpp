#include "game/bonus/ScratchPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/EvtCenter.h"
#include "core/Utils.h"
#include "data/ConfigMgr.h"
#include "engine/core/Random.h"
#include "game/home/CommonAwardPanel.h"
#include "services/ADS.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(ScratchPanel);

namespace {

constexpr int kCells = 9;
constexpr int kSwaps = 5;
// Collect ids the card pays: a prize's puzzle piece, and the two currencies a balance can cap.
constexpr int kPuzzlePiece = 4;
constexpr int kDollars = 1, kCoins = 2;
// The award panel's source name, which sends the collect back here.
constexpr const char* kSource = "ScratchPanel";
// The video's tag for the second card.
constexpr int kSecondCardVideo = 8;

bool IsCardPiece(int collectId) {
    return collectId >= 6 && collectId <= 8;
}

}  // namespace

void ScratchPanel::BindFields(FieldBinder& b) {
    b("_group", _group);
    b("_closeBtn", _closeBtn);
    b("_helpBtn", _helpBtn);
    b("_helpCloseBtn", _helpCloseBtn);
    b("_adBtn", _adBtn);
    b("_nothanksBtn", _nothanksBtn);
    b.Optional("_noAdBtn", _noAdBtn);
    b("_helpPanel", _helpPanel);
    b("_guide", _guide);
    b("_lockPanel", _lockPanel);
    b("_erase", _erase);
    b("_card", _card);
    b("_scratchItem", _scratchItem);
}

engine::Button* ScratchPanel::EscapeButton() const {
    if (_helpPanel && _helpPanel->activeSelf()) return _helpCloseBtn.get();
    if (_lockPanel && _lockPanel->activeSelf()) return _nothanksBtn.get();
    return _closeBtn.get();
}

engine::GameObject* ScratchPanel::DefaultFocus() const {
    if (_helpPanel && _helpPanel->activeSelf()) return ObjectOf(_helpCloseBtn);
    if (_lockPanel && _lockPanel->activeSelf()) return ObjectOf(_nothanksBtn);
    if (_card && _card->TakesFocus()) return ObjectOf(_card);
    return nullptr;
}

void ScratchPanel::CloseClick() {
    // A card that has shown itself pays first: its award panel leads on from here.
    if (startCor) return;
    DestorySelf();
}

void ScratchPanel::Awake() {
    MonoSingleton<ScratchPanel>::Awake();
    scratchTimes = 2;
    if (_nothanksBtn) _nothanksBtn->onClick += [this] { DestorySelf(); };
    if (_closeBtn) _closeBtn->onClick += [this] { CloseClick(); };
    if (_helpBtn)
        _helpBtn->onClick += [this] {
            if (_card) _card->inputEnabled(false);
            if (_helpPanel) _helpPanel->SetActive(true);
        };
    if (_helpCloseBtn)
        _helpCloseBtn->onClick += [this] {
            if (_card) _card->inputEnabled(true);
            if (_helpPanel) _helpPanel->SetActive(false);
        };
    if (_adBtn)
        _adBtn->onClick += [this] {
            engine::Ref<ScratchPanel> self(this);
            if (ADS* ads = ADS::Instance())
                ads->ShowAD(AdPosition::Show_Vedio, kSecondCardVideo, [self] {
                    if (!self) return;
                    if (self->_card) self->_card->inputEnabled(true);
                    if (self->_lockPanel) self->_lockPanel->SetActive(false);
                    self->InitView();
                });
        };

    if (_group && _scratchItem)
        for (int i = 0; i < kCells; ++i) {
            engine::GameObject* cell = engine::Instantiate(*_scratchItem, _group.get());
            cell->SetActive(true);
            cells_.emplace_back(cell);
            engine::GameObject* icon = cell->Find("icon");
            img.emplace_back(icon ? icon->GetComponent<engine::Image>() : nullptr);
        }

    if (_erase) _erase->onProgress.Add([this](float erased) { OnProgress(erased); }, life());
    engine::Ref<ScratchPanel> self(this);
    CommonAwardPanel::ScratchResetView = [self] {
        if (self) self->AwardCollected();
    };
    try {
        InitView();
    } catch (const DataError& e) {
        UIManager::Instance()->Refuse(this, e);  // no card rather than one that cannot pay
        return;
    }
    if (_guide) _guide->SetActive(true);
}

void ScratchPanel::InitView() {
    // Rearms OnProgress for the new card.
    startCor = false;
    if (_card) _card->inputEnabled(true);
    win = GetAward();
    // -1 matches no symbol, so on a card without a prize Reveal greys each filled cell.
    winList = -1;
    iconIds.clear();
    // Undoes the greying Reveal left on the previous card.
    for (auto& cell : cells_)
        if (cell) Utils::AllGameObjectToGray(cell->transform(), false);

    if (win) {
        // Prize pieces are moved up by 10 to keep them apart from collect ids: prize 3 becomes
        // symbol 13, and SymbolSprite takes the 10 off again.
        int symbol = win->collect_id() == kPuzzlePiece ? win->prize_id() + 10 : win->collect_id();
        for (int i = 0; i < win->iconCount() && int(iconIds.size()) < kCells; ++i) iconIds.push_back(symbol);
        winList = symbol;
    }
    // Fillers: none may show three times, so only the prize makes a line of three. (A filler list
    // too short to fill the card leaves the rest empty rather than drawing for ever.)
    auto fillable = [this] {
        return std::any_of(ids.begin(), ids.end(),
                           [this](int id) { return std::count(iconIds.begin(), iconIds.end(), id) < 2; });
    };
    while (int(iconIds.size()) < kCells && fillable()) {
        int id = ids[size_t(engine::Random::Range(0, int(ids.size())))];
        // The prize's own symbol is counted too: with three placed, it is not added again as a
        // filler.
        if (std::count(iconIds.begin(), iconIds.end(), id) >= 2) continue;
        iconIds.push_back(id);
    }
    // The prize's symbols went in first, so they sit at the front until these swaps. a and b may
    // be equal, and that swap then changes nothing.
    for (int s = 0; s < kSwaps && !iconIds.empty(); ++s) {
        int n = int(iconIds.size());
        int a = engine::Random::Range(0, n), b = engine::Random::Range(0, n);
        std::swap(iconIds[size_t(a)], iconIds[size_t(b)]);
    }
    for (size_t i = 0; i < img.size() && i < iconIds.size(); ++i)
        if (img[i]) img[i]->sprite(Utils::LoadRes<engine::Sprite>(SymbolSprite(iconIds[i])));
}

std::string ScratchPanel::SymbolSprite(int id) {
    if (id <= 10) {
        auto conf = ConfigMgr::Instance()->GetConfig<CollectConfig>(id);
        if (conf && !conf->path().empty() && conf->path()[0]) return *conf->path()[0];
        return {};
    }
    auto prize = ConfigMgr::Instance()->GetConfig<PrizeConfig>(id - 10);
    return prize && prize->puzzlePath() ? *prize->puzzlePath() : std::string();
}

std::shared_ptr<ScratchCardConfig> ScratchPanel::GetAward() {
    auto records = ConfigMgr::Instance()->GetAllConfig<ScratchCardConfig>();
    if (records.empty()) return nullptr;
    int r = engine::Random::Range(1, 10001);
    int sum = 0;
    std::shared_ptr<ScratchCardConfig> won;
    for (auto& rec : records) {
        sum += rec->odds();
        if (sum >= r) {
            won = std::make_shared<ScratchCardConfig>(*rec);
            break;
        }
    }
    if (!won) return nullptr;
    int id = won->collect_id();
    if ((id == kDollars || id == kCoins) && GameData::IsLimit(id)) return nullptr;
    if (IsCardPiece(id)) {
        int piece = GameData::GetYmxAward(id);
        if (piece <= 0) return nullptr;
        won->awardCount(float(piece));
    }
    if (id == kPuzzlePiece) {
        float held = GameData::Get(keys::Prize(won->prize_id()));
        if (held + won->awardCount() > float(won->prize_max())) return nullptr;
    }
    return won;
}

void ScratchPanel::OnProgress(float erased) {
    if (erased >= kRevealAt && !startCor) {
        startCor = true;
        if (_closeBtn) _closeBtn->interactable(false);
        --scratchTimes;
        StartCoroutine(Reveal());
    }
    if (_guide && _guide->activeSelf()) _guide->SetActive(false);
}

engine::Routine ScratchPanel::Reveal() {
    if (_card) {
        _card->RevealAll();
        _card->inputEnabled(false);
    }
    for (size_t i = 0; i < cells_.size() && i < iconIds.size(); ++i)
        if (cells_[i] && iconIds[i] != winList) Utils::AllGameObjectToGray(cells_[i]->transform(), true);
    co_await engine::WaitForSeconds{1};
    if (!win) {
        ResetView();
        co_return;
    }
    int other = win->collect_id() == kPuzzlePiece ? win->prize_id() : 0;
    // Set before the panel is shown, so AwardCollected and Update find the award ready. Without a
    // UIManager awardPanel_ stays empty, and Update pays the award itself.
    pendingAward_ = CommonAward(win->collect_id(), win->awardCount(), other);
    awardPending_ = true;
    if (UIManager* ui = UIManager::Instance())
        awardPanel_ = ui->Show<CommonAwardPanel>(
            10, {Value(std::any(std::vector<CommonAward>{pendingAward_})), Value(std::string(kSource))});
}

void ScratchPanel::AwardCollected() {
    // Only the award this card opened moves the card on, and only once.
    if (!awardPending_) return;
    // Cleared before moving on, so that Update does not pay the same award again.
    awardPending_ = false;
    awardPanel_.reset();
    ResetView();
}

void ScratchPanel::Update() {
    // The free card's video offer is covered while no video is ready.
    if (_noAdBtn) {
        ADS* ads = ADS::Instance();
        _noAdBtn->SetActive(!(ads && ads->IsLoaded(AdPosition::Show_Vedio)));
    }
    if (!awardPending_) return;
    // The award panel went without its collect (closed from elsewhere, or shown again for another
    // award): pay what the card won as the collect would have, once, and move the card on.
    CommonAwardPanel* panel = awardPanel_.get();
    bool gone = !panel || !panel->gameObject() || panel->gameObject()->destroyPending() ||
                panel->fromPanel != kSource;
    if (!gone) return;
    awardPending_ = false;
    awardPanel_.reset();
    GameData::CollectAward(pendingAward_.collectId, pendingAward_.count, nullptr, true);
    ResetView();
}

void ScratchPanel::ResetView() {
    startCor = false;
    if (_closeBtn) _closeBtn->interactable(true);
    if (_card) {
        _card->inputEnabled(true);
        _card->Clear();
    }
    if (scratchTimes != 1) {
        DestorySelf();
        return;
    }
    if (_card) _card->inputEnabled(false);
    if (_lockPanel) _lockPanel->SetActive(true);
}

void ScratchPanel::OnDestroy() {
    // A collect after the panel has gone has nothing left to reset.
    CommonAwardPanel::ScratchResetView = nullptr;
    // Sent on destruction, so it does not depend on which path closed the panel.
    EvtCenter::Emit(Evt::finish_turntable, Args{});
}
