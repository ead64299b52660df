#include "game/bingo/EndPanel.h"

#include <cstdio>

#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "core/NumberFormat.h"
#include "game/home/HomePanel.h"
#include "services/ADS.h"
#include "state/GameData.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(EndPanel);
BINGO_REGISTER_COMPONENT(AddBallPanel);

namespace {
// A float in its shortest decimal form that reads back the same: 1.5, 0, 2.5.
std::string Shortest(float v) {
    char buf[32];
    // Nine significant digits bring back any finite float exactly, so the last pass is enough. 2.5
    // does not survive one digit and stops at two.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        float back = 0;
        if (std::sscanf(buf, "%f", &back) == 1 && back == v) break;
    }
    return buf;
}
}  // namespace

void EndPanel::BindFields(FieldBinder& b) {
    b("_againBtn", _againBtn);
    b("_homeBtn", _homeBtn);
    b("_closeBtn", _closeBtn);
    b("_gold", _gold);
    b("_dl", _dl);
    b("_key", _key);
    b("_playAgainCardTxt", _playAgainCardTxt);
    b("_double", _double);
    b("_doubleCloseBtn", _doubleCloseBtn);
    b("_doubleBtn", _doubleBtn);
    b("_noadDoubtBtn", _noadDoubtBtn);
    b("_dlDouble", _dlDouble);
}

void EndPanel::Awake() {
    MonoSingleton<EndPanel>::Awake();
    if (_againBtn) _againBtn->onClick += [this] { PlayAgain(); };
    if (_homeBtn) _homeBtn->onClick += [this] { GoHome(); };
    if (_closeBtn) _closeBtn->onClick += [this] { GoHome(); };
    if (_doubleCloseBtn)
        _doubleCloseBtn->onClick += [this] {
            if (_double) _double->SetActive(false);
        };
    if (_doubleBtn)
        _doubleBtn->onClick += [] { ADS::Instance()->ShowAD(AdPosition::Show_Vedio, 7, nullptr); };

    getDL = GameData::lastDL;
    if (_key) _key->text(Shortest(GameData::lastKey / 10));
    if (_dl) _dl->text(Utils::NumberFormat(getDL, true, false));
    if (_gold) _gold->text(std::to_string(GameData::lastGold));
    if (_double) _double->SetActive(getDL > 0);
    if (getDL > 0 && _dlDouble) _dlDouble->text("$" + Utils::NumberFormat(getDL, true, false));
    language_.Listen([this] { ShowPlayAgain(); });
}

void EndPanel::OnDestroy() {
    language_.Stop();
}

void EndPanel::Init(const Args& args) {
    cardNum = ArgAs<int>(args, 0, 1);
    ShowPlayAgain();
}

void EndPanel::ShowPlayAgain() {
    if (_playAgainCardTxt)
        _playAgainCardTxt->text(I18NMgr::Format("game.end.play_again", {{"count", std::to_string(cardNum)}}));
}

void EndPanel::Update() {
    if (_double && _double->activeSelf() && _noadDoubtBtn) _noadDoubtBtn->SetActive(true);
}

void EndPanel::CloseGame() {
    // The value itself is not read, but it must be sent: on a null payload the game panel opens
    // the home screen on its own.
    EvtCenter::Emit(Evt::close_game, {Value(false)});
    DestorySelf();
}

void EndPanel::PlayAgain() {
    if (GameData::Hp() - cardNum < 0) {
        if (GameData::CheckAdLimit(1))
            Utils::ShowTips(I18NMgr::GetStr("game.end.no_cards"));
        else
            UIManager::Instance()->Show<AddCardPanel>(5);
        return;
    }
    int n = cardNum;
    CloseGame();
    // A game that cannot open (a damaged table: the error names it) leaves the player at home.
    if (!UIManager::Instance()->ShowByName("GamePanel", 2, {Value(n)}))
        UIManager::Instance()->ShowByName("HomePanel", 5);
}

void EndPanel::GoHome() {
    CloseGame();
    UIManager::Instance()->ShowByName("HomePanel", 5);
}

// ---- more balls ----

void AddBallPanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_collectBtn", _collectBtn);
    b("_noadBtn", _noadBtn);
}

void AddBallPanel::Awake() {
    MonoSingleton<AddBallPanel>::Awake();
    if (_closeBtn) _closeBtn->onClick += [this] { Close(); };
    if (_collectBtn)
        _collectBtn->onClick += [] { ADS::Instance()->ShowAD(AdPosition::Show_Vedio, 7, nullptr); };
}

void AddBallPanel::Close() {
    // Zero balls means the offer was declined; the game panel then ends the game.
    EvtCenter::Emit(Evt::add_ball, {Value(0)});
    DestorySelf();
}

void AddBallPanel::Update() {
    if (_noadBtn) _noadBtn->SetActive(true);
}
