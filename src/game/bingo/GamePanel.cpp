#include "game/bingo/GamePanel.h"

#include "core/EvtCenter.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(GamePanel);

void GamePanel::BindFields(FieldBinder& b) {
    b("_info", _info);
    b("_homeBtn", _homeBtn);
}

void GamePanel::Awake() {
    MonoSingleton<GamePanel>::Awake();
    auto home = [this] {
        DestorySelf();
        UIManager::Instance()->ShowByName("HomePanel", 1);
    };
    if (_homeBtn) _homeBtn->onClick += home;
    EvtCenter::On(Evt::close_game, this, [this](const Payload&) { DestorySelf(); });
}

void GamePanel::Init(const Args& args) {
    cardNum = ArgAs<int>(args, 0, 1);
    if (_info)
        _info->text("A round with " + std::to_string(cardNum) + (cardNum == 1 ? " card" : " cards") +
                    " is about to start.\nThe caller is warming up!");
}
