#pragma once
#include <vector>

#include "core/LanguageWatch.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The screen between games: cards held and the refill countdown, the card-count choice and the play
// buttons, links to the scratch cards, the prize center, the help page and the shop; the first two
// steps of the first-launch tutorial.
class HomePanel : public MonoSingleton<HomePanel> {
public:
    void CheckHelpGuide();
    void CheckPlayGuide();
    void DoObjPath();
    void PlayBtnClick();
    // The cards' "+" and the refill countdown: the card offer (not while the play routine runs).
    void OpenCardOffer();
    engine::Routine AddCardClick(bool unused, int adNumber);

    int cardNum = 1;
    bool isClickAddCard = false;

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    // The chosen card count and its caption ("4 Cards Played"), in the current language.
    void ShowCardCount();
    void RefreshHp();
    void RefreshHpCutDown(const Payload& p);
    void Play(int n);
    // The background and the card frame follow the skins in use.
    void SkinChange();

    engine::Ref<engine::Button> _scratchBtn, _prizeBtn, _playBtn1, _playBtn2, _playBtn3, _helpBtn, _shopBtn,
        _addBtn, _cutdownBtn;
    engine::Ref<engine::Text> _leftTxt, _cutdown, _cardTips, _cardNum;
    engine::Ref<engine::Animator> _anim;
    std::vector<engine::Ref<engine::GameObject>> pos;
    engine::Ref<engine::Image> _bgSkin, _cardSkin;
    LanguageWatch language_;
};

// The help page; closing it continues the tutorial.
class HelpPanel : public MonoSingleton<HelpPanel> {
public:
    int UILayer() const override { return 3; }
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _closeBtn;
};

// The in-game pair of side buttons: scratch cards and prize center.
class OtherBtns : public BaseUI {
public:
    void Guide(const Args&) {}

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _prizeBtn, _scratchBtn;
    engine::Ref<engine::GameObject> _guideObj;
};

// Offered when the player wants to play with more cards than held, or asks for cards from the home
// screen: cards for a video, and when the next card comes by itself.
class AddCardPanel : public MonoSingleton<AddCardPanel> {
public:
    int UILayer() const override { return 10; }
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }
    engine::GameObject* DefaultFocus() const override { return ObjectOf(_closeBtn); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    // "Next card in mm:ss" below the full amount, "Your cards are full" at it.
    void RefreshNext(const std::string& countdown);

    engine::Ref<engine::Button> _closeBtn, _collectBtn;
    engine::Ref<engine::GameObject> _noadBtn;
    engine::Ref<engine::Text> _nextTxt;
    std::string lastCountdown_;
    LanguageWatch language_;
};
