#include "ui/ButtonPress.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Props.h"

BINGO_REGISTER_COMPONENT(ButtonPress);

void ButtonPress::OnPointerDown(engine::PointerEventData&) {
    isDown = true;
}

void ButtonPress::OnPointerUp(engine::PointerEventData&) {
    isDown = false;
}

void ButtonPress::OnPointerExit(engine::PointerEventData&) {
    // isDown stays as it is, so a pointer still held starts a new count from 0.
    isPress = false;
    pressTime = 0;
    onPressExit.Invoke();
}

void ButtonPress::Update() {
    if (!isDown) return;
    pressTime += engine::Time::deltaTime();
    if (pressTime >= pressDuringTime) {
        isPress = true;
        onPress.Invoke();
    }
    // Held long enough, the press repeats every frame; until then it is due when the hold is.
    engine::Runtime::WakeInGameTime(std::max(0.0f, pressDuringTime - pressTime));
}

void ButtonPress::ReadProps(const engine::Props& p) {
    pressDuringTime = p.GetFloat("pressDuringTime", pressDuringTime);
}
