#include "ui/ButtonPress.h"

#include "engine/core/Time.h"
#include "engine/ui/Props.h"

BINGO_REGISTER_COMPONENT(ButtonPress);

void ButtonPress::OnPointerDown(engine::PointerEventData&) {
    isDown = true;
}

void ButtonPress::OnPointerUp(engine::PointerEventData&) {
    isDown = false;
}

void ButtonPress::OnPointerExit(engine::PointerEventData&) {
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
}

void ButtonPress::ReadProps(const engine::Props& p) {
    pressDuringTime = p.GetFloat("pressDuringTime", pressDuringTime);
}
