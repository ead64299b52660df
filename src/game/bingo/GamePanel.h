#pragma once
#include "core/Singleton.h"
#include "engine/ui/Ui.h"

// The bingo round's screen. For now it greets the round with its card count and leads back home;
// the cards, the caller and the bonus flow come next.
class GamePanel : public MonoSingleton<GamePanel> {
public:
    void Init(const Args& args) override;
    int cardNum = 1;

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Text> _info;
    engine::Ref<engine::Button> _homeBtn;
};
