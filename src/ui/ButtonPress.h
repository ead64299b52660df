#pragma once
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

// Long press on a control: once held for pressDuringTime seconds, onPress fires in every frame while
// the pointer stays down. Listeners that want one action guard against the repeats.
class ButtonPress : public engine::Behaviour,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerExitHandler {
public:
    float pressDuringTime = 1;
    engine::Event<> onPress;
    engine::Event<> onPressExit;
    bool isDown = false;
    bool isPress = false;
    float pressTime = 0;

    void OnPointerDown(engine::PointerEventData& e) override;
    // Lifting the finger stops the repeats but keeps the time held.
    void OnPointerUp(engine::PointerEventData& e) override;
    // Leaving the control starts the count again.
    void OnPointerExit(engine::PointerEventData& e) override;

    // "pressDuringTime" (seconds).
    void ReadProps(const engine::Props& p) override;

protected:
    void Update() override;
};
