#include "redeem/RedeemPanel.h"

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "core/NumberFormat.h"
#include "redeem/EmailPanel.h"
#include "redeem/RedeemMail.h"
#include "state/GameData.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(RedeemPanel);

namespace {
// Has to agree with the constant of the same name in RedeemMail.cpp, and with the 25 written into
// the labels and the tip below.
constexpr int kPieces = 25;

void SetText(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::Text>() : nullptr) t->text(text);
}
}  // namespace

void RedeemPanel::BindFields(FieldBinder& b) {
    b("_pay200Txt", _pay200Txt);
    b("_pay200Btn", _pay200Btn);
    b("_pay5Txt", _pay5Txt);
    b("_pay5Btn", _pay5Btn);
    b("_amazon2Txt", _amazon2Txt);
    b("_amazon2Btn", _amazon2Btn);
    b("_amazon5Txt", _amazon5Txt);
    b("_amazon5Btn", _amazon5Btn);
    b("_amazon10Txt", _amazon10Txt);
    b("_amazon10Btn", _amazon10Btn);
    b("_amazonPanelCloseBtn", _amazonPanelCloseBtn);
    b("_amazonRedeemBtn", _amazonRedeemBtn);
    b("_amazonPanel", _amazonPanel);
    b("_chip", _chip);
    b("_closeBtn", _closeBtn);
    // The order of both lists matters: entries 0, 1 and 2 stand for cards 8, 7 and 6.
    b.List("amazonTypes", amazonTypes);
    b.List("amazonProgress", amazonProgress);
    b("amazonLeftDay", amazonLeftDay);
}

// Counts the pieces held at least once, by adding each comparison as 0 or 1. Three copies of piece
// 1 and one of piece 2 give 2, so duplicates do not help to complete a set.
int RedeemPanel::DistinctPieces(int card) {
    int n = 0;
    for (int k = 1; k <= kPieces; ++k) n += GameData::GetYmx(card, k) > 0;
    return n;
}

void RedeemPanel::Awake() {
    MonoSingleton<RedeemPanel>::Awake();
    RefreshView();
    if (_pay200Btn) _pay200Btn->onClick += [this] { Pay200(); };
    if (_pay5Btn) _pay5Btn->onClick += [this] { Pay5(); };
    if (_amazon2Btn) _amazon2Btn->onClick += [this] { ShowAmazon(8); };
    if (_amazon5Btn) _amazon5Btn->onClick += [this] { ShowAmazon(7); };
    if (_amazon10Btn) _amazon10Btn->onClick += [this] { ShowAmazon(6); };
    if (_amazonPanelCloseBtn)
        _amazonPanelCloseBtn->onClick += [this] {
            if (_amazonPanel) _amazonPanel->SetActive(false);
        };
    if (_amazonRedeemBtn) _amazonRedeemBtn->onClick += [this] { AmazonRedeem(); };
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    if (amazonLeftDay) amazonLeftDay->text(std::to_string(9 - GameData::Get(keys::GameDays)));
    EvtCenter::On(Evt::redeem_finish, this, [this](const Payload&) { RedeemFinish(); });
    Utils::AppFlyerEvent("redeem_click", "");
}

// The gift card window lies over the main view, so escape closes it first.
engine::Button* RedeemPanel::EscapeButton() const {
    if (_amazonPanel && _amazonPanel->activeSelf()) return _amazonPanelCloseBtn.get();
    return _closeBtn.get();
}

void RedeemPanel::RefreshView() {
    if (_amazonPanel) _amazonPanel->SetActive(false);
    if (_pay200Txt) _pay200Txt->text(std::to_string(pay200) + "$");
    if (_pay5Txt)
        _pay5Txt->text("<color=#F29218>" + Utils::NumberFormat(GameData::Gold(), false, true) + "</color>/" +
                       Utils::NumberFormat(pay5, false, true));
    // These counts are kept for ShowAmazon, which displays them without counting again.
    amazon2 = DistinctPieces(8);
    amazon5 = DistinctPieces(7);
    amazon10 = DistinctPieces(6);
    if (_amazon2Txt) _amazon2Txt->text(std::to_string(amazon2) + "/25");
    if (_amazon5Txt) _amazon5Txt->text(std::to_string(amazon5) + "/25");
    if (_amazon10Txt) _amazon10Txt->text(std::to_string(amazon10) + "/25");
}

void RedeemPanel::Pay200() {
    // In whole cents: 300 dollars stored as 299.99998 still reach 300.
    if (redeem::DollarCents() < 100LL * pay200) {
        // Appended, not "$" + text: g++ 12 at -O3 warns falsely (-Wrestrict) on that sum.
        std::string amount = "$";
        amount += std::to_string(pay200);
        Utils::ShowTips(I18NMgr::Format("prize.redeem.need_usd", {{"amount", amount}}));
        return;
    }
    UIManager::Instance()->Show<EmailPanel>(10, {Value(redeem::kDollars), Value(pay200), Value(0)});
}

void RedeemPanel::Pay5() {
    if (GameData::Gold() < pay5) {
        Utils::ShowTips(
            I18NMgr::Format("prize.redeem.need_gold", {{"amount", Utils::NumberFormat(pay5, true, false)}}));
        return;
    }
    UIManager::Instance()->Show<EmailPanel>(10, {Value(redeem::kCoins), Value(5), Value(pay5)});
}

void RedeemPanel::ShowAmazon(int card) {
    if (_amazonPanel) _amazonPanel->SetActive(true);
    // A mark covers each missing piece.
    for (int k = 1; k <= kPieces; ++k)
        if (_chip && static_cast<size_t>(k - 1) < _chip->childCount())
            _chip->GetChild(static_cast<size_t>(k - 1))->SetActive(GameData::GetYmx(card, k) <= 0);
    // Same order as the lists: 8, 7, 6. The counts date from the last RefreshView, whereas the
    // marks above are read fresh.
    int counts[3] = {amazon2, amazon5, amazon10};
    for (size_t i = 0; i < amazonProgress.size() && i < 3; ++i)
        SetText(amazonProgress[i].get(), std::to_string(counts[i]) + "/25");
    curAmazon = card;
    // For i = 0, 1, 2 the test compares with 8, 7, 6, so only the picture of the chosen card is
    // shown.
    for (size_t i = 0; i < amazonTypes.size() && i < 3; ++i)
        if (amazonTypes[i]) amazonTypes[i]->SetActive(card == 8 - static_cast<int>(i));
}

void RedeemPanel::AmazonRedeem() {
    int value = curAmazon == 8 ? 2 : curAmazon == 7 ? 5 : curAmazon == 6 ? 10 : 0;
    if (value == 0) return;
    if (DistinctPieces(curAmazon) < kPieces) {
        Utils::ShowTips(I18NMgr::Format("prize.redeem.need_pieces", {{"count", std::to_string(kPieces)}}));
        return;
    }
    UIManager::Instance()->Show<EmailPanel>(10, {Value(redeem::kGiftCard), Value(value), Value(curAmazon)});
    if (_amazonPanel) _amazonPanel->SetActive(false);
}

void RedeemPanel::RedeemFinish() {
    RefreshView();
}
