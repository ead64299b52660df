#pragma once
#include <cstdint>

#include "core/Value.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseUI.h"

// The spin button with its auto-spin partner, and a hint over the spin button after 3 s of waiting.
class SpinBtnControl : public BaseUI {
public:
    void CancelAutoSpin();
    // True with auto-spin on; otherwise locks the input and answers false.
    bool IsLock();
    bool isBtnPress() const { return isPress; }
    void SetPressEffectActive(bool b);
    void SetAutoBtnActicve(bool b);
    void SetSpinBtnActicve(bool b);
    // With no spin left the button stays in view, greyed and deaf, while the last spin rolls.
    void ShowSpent(bool spent);
    // Stops the idle hint's timer.
    void Guide(const Args& args);

    int64_t cutDown = 0;
    bool isPress = false;
    bool isAutoSpin = false;
    engine::GameObject* guideObj() const { return _guideObj.get(); }
    engine::Button* spinButton() const { return _spinBtn.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    // A repeating 3 s timer whose ticks show the hint.
    void StartIdleTimer();
    void ShowGuide();

    engine::Ref<engine::Button> _spinBtn, _autoBtn;
    engine::Ref<engine::GameObject> _pressEffect, _mask;
    engine::Ref<engine::GameObject> _guideObj;
};
