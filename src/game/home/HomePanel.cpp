#include "game/home/HomePanel.h"

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "engine/app/Resources.h"
#include "game/home/MainGame.h"
#include "services/ADS.h"
#include "settings/CommentPanel.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(HomePanel);
BINGO_REGISTER_COMPONENT(HelpPanel);
BINGO_REGISTER_COMPONENT(OtherBtns);
BINGO_REGISTER_COMPONENT(AddCardPanel);

namespace {
// Does nothing when the lock panel has not been shown yet, so callers need no check of their own.
void Lock(bool on) {
    if (auto* go = UIManager::Instance()->FindUI<LockPanel>())
        if (auto* lock = go->GetComponent<LockPanel>()) on ? lock->Lock() : lock->UnLock();
}
}  // namespace

// ---- home screen ----

void HomePanel::BindFields(FieldBinder& b) {
    b("_scratchBtn", _scratchBtn);
    b("_prizeBtn", _prizeBtn);
    b("_playBtn1", _playBtn1);
    b("_playBtn2", _playBtn2);
    b("_playBtn3", _playBtn3);
    b("_helpBtn", _helpBtn);
    b("_shopBtn", _shopBtn);
    b("_leftTxt", _leftTxt);
    b("_cutdown", _cutdown);
    b("_cardTips", _cardTips);
    b("_cardNum", _cardNum);
    b.Optional("_addBtn", _addBtn);
    b.Optional("_cutdownBtn", _cutdownBtn);
    b("_anim", _anim);
    b.List("pos", pos);
    b.Optional("_bgSkin", _bgSkin);
    b.Optional("_cardSkin", _cardSkin);
}

void HomePanel::Awake() {
    MonoSingleton<HomePanel>::Awake();
    if (_scratchBtn)
        _scratchBtn->onClick += [] {
            UIManager::Instance()->ShowByName("ScratchPanel", 5);
            Utils::AppFlyerEvent("Scratch_click", "");
        };
    if (_prizeBtn)
        _prizeBtn->onClick += [] {
            UIManager::Instance()->ShowByName("PrizePanel", 5);
            Utils::AppFlyerEvent("Prize_click", "");
        };
    if (_playBtn1) _playBtn1->onClick += [this] { Play(1); };
    if (_playBtn2) _playBtn2->onClick += [this] { Play(2); };
    if (_playBtn3) _playBtn3->onClick += [this] { Play(4); };
    if (_helpBtn) _helpBtn->onClick += [] { UIManager::Instance()->Show<HelpPanel>(5); };
    if (_shopBtn) _shopBtn->onClick += [] { UIManager::Instance()->ShowByName("ShopPanel", 5); };
    // The cards' "+" and the refill countdown both lead to the card offer, which also says when the
    // next card comes.
    for (auto* btn : {_addBtn.get(), _cutdownBtn.get()})
        if (btn) btn->onClick += [this] { OpenCardOffer(); };
    EvtCenter::On(Evt::hp_change, this, [this](const Payload&) { RefreshHp(); });
    EvtCenter::On(Evt::hp_cutdown, this, [this](const Payload& p) { RefreshHpCutDown(p); });
    if (auto* audio = AudioManager::Instance()) audio->PlayMusic("bgm");
    RefreshHp();
    if (_cutdown) _cutdown->gameObject()->SetActive(false);
    ShowCardCount();
    language_.Listen([this] { ShowCardCount(); });
    CheckHelpGuide();
    EvtCenter::On(Evt::skin_change, this, [this](const Payload&) { SkinChange(); });
    SkinChange();
    // Between games, after a good one: the rare rating prompt.
    CommentPanel::PromptIfDue();
}

void HomePanel::OnDestroy() {
    language_.Stop();
}

void HomePanel::ShowCardCount() {
    if (_cardNum) _cardNum->text(std::to_string(cardNum));
    if (_cardTips)
        _cardTips->text(I18NMgr::Format("home.cards_played", {{"count", std::to_string(cardNum)}}));
}

void HomePanel::SkinChange() {
    if (_bgSkin) _bgSkin->sprite(engine::Resources::Load<engine::Sprite>(GameData::GetSkin(102)));
    if (_cardSkin) _cardSkin->sprite(engine::Resources::Load<engine::Sprite>(GameData::GetSkin(101)));
}

void HomePanel::Play(int n) {
    StartCoroutine(AddCardClick(true, n));
}

engine::Routine HomePanel::AddCardClick(bool, int adNumber) {
    Lock(true);
    isClickAddCard = true;
    if (_anim) {
        _anim->Play("Cut" + std::to_string(cardNum), 0, 1);
        _anim->SetFloat("sp", -1);
    }
    cardNum = adNumber;
    ShowCardCount();
    co_await engine::WaitForSeconds{0.34};
    if (_anim) {
        _anim->Play("Card" + std::to_string(cardNum), 0, 0);
        _anim->SetFloat("sp", 1);
    }
    isClickAddCard = false;
    co_await engine::WaitForSeconds{0.84};
    Lock(false);
    PlayBtnClick();
}

void HomePanel::OpenCardOffer() {
    if (isClickAddCard) return;  // the play routine is choosing the count: it decides what opens
    UIManager::Instance()->Show<AddCardPanel>(5);
}

void HomePanel::PlayBtnClick() {
    if (GameData::Hp() - cardNum < 0) {
        UIManager::Instance()->Show<AddCardPanel>(5);
        return;
    }
    // Home stays when the game could not open (a damaged table: the error names it).
    if (UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cardNum)})) DestorySelf();
}

void HomePanel::RefreshHp() {
    if (_leftTxt) _leftTxt->text(std::to_string(GameData::Hp()));
}

void HomePanel::RefreshHpCutDown(const Payload& p) {
    if (!_cutdown) return;
    // At StartHp or above the label is hidden, though its text is still kept current for when it
    // reappears.
    _cutdown->gameObject()->SetActive(GameData::Hp() < GameData::StartHp);
    _cutdown->text(ArgAs<std::string>(p, 0));
}

void HomePanel::CheckHelpGuide() {
    Utils::CheckGuide(1, _helpBtn ? _helpBtn->gameObject() : nullptr,
                      [] { UIManager::Instance()->Show<HelpPanel>(5); });
}

void HomePanel::CheckPlayGuide() {
    // The guide may call back after this screen is gone; the reference then tests false and the
    // step is dropped instead of touching a dead panel.
    engine::Ref<HomePanel> self(this);
    Utils::CheckGuide(2, _playBtn1 ? _playBtn1->gameObject() : nullptr, [self] {
        if (self) self->Play(1);
    });
}

// Sends the shop button along a curve through the marker positions. Empty entries in pos are
// skipped, and without a button or markers nothing moves.
void HomePanel::DoObjPath() {
    if (!_shopBtn || pos.empty()) return;
    std::vector<engine::Vector3> points;
    for (auto& p : pos)
        if (p) points.push_back(p->transform().position());
    engine::DOPath(_shopBtn->transform(), points, 10, engine::PathType::CatmullRom, 10);
}

// ---- help page ----

void HelpPanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
}

void HelpPanel::Awake() {
    MonoSingleton<HelpPanel>::Awake();
    if (_closeBtn)
        _closeBtn->onClick += [this] {
            DestorySelf();
            // The page can be closed with no home screen up; the tutorial step is then simply not
            // offered.
            if (auto* go = UIManager::Instance()->FindUI<HomePanel>())
                if (auto* home = go->GetComponent<HomePanel>()) home->CheckPlayGuide();
        };
}

// ---- side buttons ----

void OtherBtns::BindFields(FieldBinder& b) {
    b("_prizeBtn", _prizeBtn);
    b("_scratchBtn", _scratchBtn);
    b.Optional("_guideObj", _guideObj);
}

void OtherBtns::Awake() {
    if (_scratchBtn)
        _scratchBtn->onClick += [] {
            UIManager::Instance()->ShowByName("ScratchPanel", 5);
            Utils::AppFlyerEvent("Scratch_click_InsideGame", "");
        };
    if (_prizeBtn)
        _prizeBtn->onClick += [this] {
            UIManager::Instance()->ShowByName("PrizePanel", 10);
            Utils::AppFlyerEvent("Prize_click_InsideGame", "");
            // The hint has done its job once the prize panel is opened from here; on later clicks
            // the reference is empty and this is skipped.
            if (_guideObj) engine::Destroy(_guideObj.get());
        };
}

// ---- extra cards ----

void AddCardPanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_collectBtn", _collectBtn);
    b("_noadBtn", _noadBtn);
    b.Optional("_nextTxt", _nextTxt);
}

void AddCardPanel::Awake() {
    MonoSingleton<AddCardPanel>::Awake();
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    if (_collectBtn)
        _collectBtn->onClick += [] { ADS::Instance()->ShowAD(AdPosition::Show_Vedio, 7, nullptr); };
    // The countdown ticks every second; a card that arrives (or is spent) changes the line at once.
    EvtCenter::On(Evt::hp_cutdown, this, [this](const Payload& p) { RefreshNext(ArgAs<std::string>(p, 0)); });
    EvtCenter::On(Evt::hp_change, this, [this](const Payload&) { RefreshNext(lastCountdown_); });
    // Looked up, never made: a second boot object would start the game over.
    auto* boot = engine::GameObject::FindObjectOfType<MainGame>();
    RefreshNext(boot ? boot->CutDownText() : "");
    language_.Listen([this] { RefreshNext(lastCountdown_); });
}

void AddCardPanel::OnDestroy() {
    language_.Stop();
}

void AddCardPanel::RefreshNext(const std::string& countdown) {
    lastCountdown_ = countdown;
    if (!_nextTxt) return;
    if (GameData::Hp() >= GameData::StartHp)
        _nextTxt->text(I18NMgr::GetStr("home.add_cards.full"));
    else
        _nextTxt->text(countdown.empty() ? ""
                                         : I18NMgr::Format("home.add_cards.next", {{"time", countdown}}));
}

void AddCardPanel::Update() {
    // Set again each frame, so code that hides the button elsewhere does not keep it hidden.
    if (_noadBtn) _noadBtn->SetActive(true);
}
