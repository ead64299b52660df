#include "redeem/RedeemVariants.h"

#include <cmath>

#include "core/Analytics.h"
#include "core/I18NMgr.h"
#include "core/NumberFormat.h"
#include "engine/app/Application.h"
#include "engine/app/Settings.h"
#include "redeem/EmailPanel.h"
#include "redeem/RedeemMail.h"
#include "state/GameData.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(Redeem6Panel);
BINGO_REGISTER_COMPONENT(ExchangePanel);

namespace {
constexpr int kCoinThreshold = 10000000;
constexpr int kDiamondThreshold = 5000000;

// Writes the small print into label now and at every change of language, while watch listens.
void FollowPlatformTips(LanguageWatch& watch, engine::Ref<engine::Text> label) {
    if (label) label->text(PlatformTips());
    watch.Listen([label] {
        if (label) label->text(PlatformTips());
    });
}
}  // namespace

std::string PlatformTips() {
    std::string product = engine::Settings::Get("product_name", engine::Application::productName());
    return I18NMgr::Format("prize.platform_tips", {{"product", product}});
}

// ---- Redeem6Panel ----

void Redeem6Panel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_rulesBtn", _rulesBtn);
    b("_rulesCloseBtn", _rulesCloseBtn);
    b("_trans1Btn", _trans1Btn);
    b("_trans2Btn", _trans2Btn);
    b("_myDL", _myDL);
    b("_rules", _rules);
    b("_platforTips", _platforTips);
}

void Redeem6Panel::Awake() {
    MonoSingleton<Redeem6Panel>::Awake();
    FollowPlatformTips(_language, _platforTips);
    // The click sound comes from each button's SoundButton, which runs before these.
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    if (_rulesBtn)
        _rulesBtn->onClick += [this] {
            if (_rules) _rules->SetActive(true);
        };
    if (_rulesCloseBtn)
        _rulesCloseBtn->onClick += [this] {
            if (_rules) _rules->SetActive(false);
        };
    if (_trans1Btn) _trans1Btn->onClick += [this] { Trans1(); };
    if (_trans2Btn) _trans2Btn->onClick += [this] { Trans2(); };
    if (_myDL) _myDL->text("$" + Utils::NumberFormat(GameData::DL(), true, false));
}

void Redeem6Panel::OnDestroy() {
    _language.Stop();
}

engine::Button* Redeem6Panel::EscapeButton() const {
    if (_rules && _rules->activeSelf()) return _rulesCloseBtn.get();
    return _closeBtn.get();
}

void Redeem6Panel::Trans1() {
    if (redeem::DollarCents() < 200 * 100) {
        Utils::ShowTips(I18NMgr::Format("prize.redeem.need_usd", {{"amount", "200"}}));
        return;
    }
    UIManager::Instance()->Show<EmailPanel>(5, {Value(redeem::kDollars), Value(200), Value(0)});
    clickCoat = 200;
}

void Redeem6Panel::Trans2() {
    if (GameData::Gold() <= kCoinThreshold - 1) {
        Utils::ShowTips(I18NMgr::Format("prize.redeem.need_gold",
                                        {{"amount", Utils::NumberFormat(kCoinThreshold, true, false)}}));
        return;
    }
    // The coins checked are the coins taken.
    UIManager::Instance()->Show<EmailPanel>(5, {Value(redeem::kCoins), Value(5), Value(kCoinThreshold)});
    clickCoat = 5;
}

// ---- ExchangePanel ----

void ExchangePanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_ymxBtn", _ymxBtn);
    b("_zsBtn", _zsBtn);
    b("_platforTips", _platforTips);
    b("_selfYmx", _selfYmx);
    b("_selfZs", _selfZs);
}

void ExchangePanel::Awake() {
    MonoSingleton<ExchangePanel>::Awake();
    FollowPlatformTips(_language, _platforTips);
    if (_ymxBtn) _ymxBtn->onClick += [this] { Ymx(); };
    if (_zsBtn) _zsBtn->onClick += [this] { Zs(); };
    if (_closeBtn)
        _closeBtn->onClick += [this] {
            DestorySelf();
            UIManager::Instance()->ShowByName("ScratchPanel", 5);
        };
    Refresh();
    Utils::AppFlyerEvent("redeem_click", "");
}

void ExchangePanel::OnDestroy() {
    _language.Stop();
}

void ExchangePanel::Refresh() {
    if (_selfYmx)
        _selfYmx->text(Utils::NumberFormat(GameData::Get(keys::Ymx), true, false) +
                       "/<color=#ffffff>100</color>");
    if (_selfZs) _selfZs->text(std::to_string(GameData::Get(keys::Zs)) + "/<color=#ffffff>5,000,000</color>");
}

void ExchangePanel::Ymx() {
    if (std::llround(GameData::Get(keys::Ymx) * 100.0) < 100 * 100) {
        Utils::ShowTips(I18NMgr::Format("prize.need_gift_balance", {{"amount", "100"}}));
        return;
    }
    // No gift card named: the request takes 100 of the "YMX" balance it checked.
    UIManager::Instance()->Show<EmailPanel>(10, {Value(redeem::kGiftCard), Value(100), Value(0)});
}

void ExchangePanel::Zs() {
    if (GameData::Get(keys::Zs) >= kDiamondThreshold) {
        UIManager::Instance()->Show<EmailPanel>(
            10, {Value(redeem::kDiamonds), Value(2), Value(kDiamondThreshold)});
        return;
    }
    Utils::ShowTips(I18NMgr::Format("prize.need_diamonds", {{"amount", std::to_string(kDiamondThreshold)}}));
}
