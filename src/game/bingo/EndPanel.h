#pragma once
#include "core/LanguageWatch.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The summary at the end of a game: coins, dollars and keys won, play again with the same cards,
// home, and the dollar multiplier offer for a video.
class EndPanel : public MonoSingleton<EndPanel> {
public:
    int UILayer() const override { return 5; }
    // args[0]: the finished game's card count.
    void Init(const Args& args) override;
    void CloseGame();
    void PlayAgain();
    void GoHome();
    engine::Button* EscapeButton() const override { return _homeBtn.get(); }
    // Playing again: the dollar doubling beside it waits for a video that never comes.
    engine::GameObject* DefaultFocus() const override { return ObjectOf(_againBtn); }

    int cardNum = 1;
    float getDL = 0;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    // "PLAY AGAIN / n CARDS" on the again button, in the current language.
    void ShowPlayAgain();

    engine::Ref<engine::Button> _againBtn, _homeBtn, _closeBtn;
    engine::Ref<engine::Text> _gold, _dl, _key, _playAgainCardTxt;
    engine::Ref<engine::GameObject> _double;
    engine::Ref<engine::Button> _doubleCloseBtn, _doubleBtn;
    engine::Ref<engine::GameObject> _noadDoubtBtn;
    engine::Ref<engine::Text> _dlDouble;
    LanguageWatch language_;
};

// Offered when the balls are spent: more balls for a video; closing it ends the game.
class AddBallPanel : public MonoSingleton<AddBallPanel> {
public:
    int UILayer() const override { return 10; }
    void Close();
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }
    engine::GameObject* DefaultFocus() const override { return ObjectOf(_closeBtn); }

protected:
    void Awake() override;
    void Update() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _closeBtn, _collectBtn;
    engine::Ref<engine::GameObject> _noadBtn;
};
