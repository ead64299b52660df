#pragma once
#include <string>
#include <vector>

#include "core/LanguageWatch.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The pick-a-box bonus the round opens at three keys: each pick spends a key, opens the box and pays
// its award at once. With the keys gone it offers three more for a video, then lets the player leave;
// after a second set of keys it closes by itself. Its end lets the round's bonus flow go on.
class TreasureBoxPanel : public MonoSingleton<TreasureBoxPanel> {
public:
    // How long a pressed refill offer waits for the video's answer before the way out comes back.
    static constexpr float kAdAnswerWait = 2;

    // Escape leaves only while the close button is offered.
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }
    // The first closed box while keys are left; then the way out once it is offered.
    engine::GameObject* DefaultFocus() const override;
    void TreasureBoxClick(int index);
    void RefreshKeys();
    // The refill video's reward: three fresh keys, and the boxes closed again for them.
    void Refill();

    // Boxes found under the group (a template may hold any number).
    size_t BoxCount() const { return _itemBtns.size(); }
    // The parts of each box that were missing from the template, besides the panel's own fields.
    std::vector<std::string> UnboundFields() const override;

    int keys = 3;
    bool isShowAD = false;
    int adtimes = 1;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    void Pick(int index);  // opens one box and pays it; a damaged table stops it before anything is paid
    engine::Routine KeysRunOut();
    engine::Routine AwaitRefill();
    void AdBtnClick();
    void CloseBtnClick();

    engine::Ref<engine::GameObject> _group;
    engine::Ref<engine::Button> _closeBtn, _adBtn;
    engine::Ref<engine::GameObject> _noAdBtn;  // the cover shown while no video is ready: no button
    std::vector<engine::Ref<engine::GameObject>> _keys;
    std::vector<engine::Ref<engine::Button>> _itemBtns;
    std::vector<engine::Ref<engine::Image>> _itemBtnsImg;
    std::vector<engine::Ref<engine::GameObject>> _itemEffect;
    std::vector<engine::Ref<engine::Text>> _itemTxt;
    std::vector<bool>
        emptyShown_;  // the box's text says it held nothing, written again on a change of language
    std::vector<std::string> missingParts_;
    LanguageWatch language_;
};
