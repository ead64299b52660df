#pragma once
#include <vector>

#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The tip of one boost kind (1 random awards on empty cells, 2 doubled cell awards, 3 two free daubs):
// which boost it is, and using it, free once per kind or for a video.
class ItemTipsPanel : public MonoSingleton<ItemTipsPanel> {
public:
    // args[0]: the boost kind, 1 ... 3.
    void Init(const Args& args) override;
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }
    // The free use while there is one; else the way back to the game.
    engine::GameObject* DefaultFocus() const override {
        return free ? ObjectOf(_freeBtn) : ObjectOf(_closeBtn);
    }

    int type = 0;
    bool free = true;

protected:
    void Awake() override;
    void Update() override;
    void BindFields(FieldBinder& b) override;

private:
    void FreeClick();
    void CollectClick();

    engine::Ref<engine::Button> _closeBtn, _collectBtn, _freeBtn;
    engine::Ref<engine::GameObject> _noadBtn;
    // One picture per kind; element k shows kind k, element 0 is a placeholder.
    std::vector<engine::Ref<engine::GameObject>> _types;
};

// The cat's offer, opened by the round's cat button: a gift for a video.
class CatPanel : public MonoSingleton<CatPanel> {
public:
    int UILayer() const override { return 3; }
    engine::Button* EscapeButton() const override { return _backBtn.get(); }
    engine::GameObject* DefaultFocus() const override { return ObjectOf(_backBtn); }

protected:
    void Awake() override;
    void Update() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _claimBtn, _backBtn;
    engine::Ref<engine::GameObject> _noadBtn;
};
