#include "game/slots/SpinBtnControl.h"

#include "core/EvtCenter.h"
#include "core/TimerManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(SpinBtnControl);

namespace {
void LockInput() {
    auto* ui = UIManager::Instance();
    if (auto* go = ui ? ui->FindUI<LockPanel>() : nullptr)
        if (auto* lock = go->GetComponent<LockPanel>()) lock->Lock();
}
}  // namespace

void SpinBtnControl::BindFields(FieldBinder& b) {
    b("_spinBtn", _spinBtn);
    b("_autoBtn", _autoBtn);
    b("_pressEffect", _pressEffect);
    b("_mask", _mask);
}

void SpinBtnControl::Awake() {
    if (_autoBtn) _autoBtn->onClick += [this] { CancelAutoSpin(); };
    // A press puts the hint away until the spin is over; the spin itself is the round's business.
    if (_spinBtn)
        _spinBtn->onClick += [this] {
            TimerManager::CancelITimer(cutDown);
            cutDown = 0;
            if (_guideObj) _guideObj->SetActive(false);
        };
    EvtCenter::On(Evt::finish_roll, this, [this](const Payload&) {
        // Cancel before the restart: StartIdleTimer overwrites cutDown, and a timer whose id is
        // lost would go on repeating.
        TimerManager::CancelITimer(cutDown);
        StartIdleTimer();
    });
    StartIdleTimer();
}

void SpinBtnControl::OnDestroy() {
    TimerManager::CancelITimer(cutDown);
    cutDown = 0;
}

void SpinBtnControl::StartIdleTimer() {
    engine::Ref<SpinBtnControl> self(this);
    cutDown = TimerManager::AddTimerEvent(
        3.0f,
        [self](int) {
            if (self) self->ShowGuide();
        },
        nullptr, -1);
}

void SpinBtnControl::ShowGuide() {
    // The hint object is made on the first tick and reused, so later ticks only switch it on
    // again.
    if (!_guideObj && _spinBtn) _guideObj = Utils::CreatGuide(_spinBtn->gameObject());
    if (_guideObj) _guideObj->SetActive(true);
}

void SpinBtnControl::CancelAutoSpin() {
    isPress = false;
    isAutoSpin = false;
    SetSpinBtnActicve(true);
    SetAutoBtnActicve(false);
    LockInput();
    EvtCenter::Emit(Evt::cancel_auto, Args{});
}

bool SpinBtnControl::IsLock() {
    if (isAutoSpin) return true;
    LockInput();
    return false;
}

void SpinBtnControl::SetPressEffectActive(bool b) {
    if (_pressEffect) _pressEffect->SetActive(b);
}

void SpinBtnControl::SetAutoBtnActicve(bool b) {
    if (_autoBtn) _autoBtn->gameObject()->SetActive(b);
    if (_mask) _mask->SetActive(b);
}

void SpinBtnControl::SetSpinBtnActicve(bool b) {
    if (!_spinBtn) return;
    _spinBtn->gameObject()->SetActive(b);
    _spinBtn->interactable(b);
}

void SpinBtnControl::ShowSpent(bool spent) {
    if (!_spinBtn) return;
    _spinBtn->interactable(!spent);
    Utils::AllGameObjectToGray(_spinBtn->transform(), spent);
}

void SpinBtnControl::Guide(const Args& args) {
    (void)args;
    // Stops the timer only: a hint already on screen stays, and the next finish_roll starts the
    // wait again.
    TimerManager::CancelITimer(cutDown);
    cutDown = 0;
}
