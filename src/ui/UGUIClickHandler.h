#pragma once
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

// Relays taps on a list item to whoever listens, with the item's object.
class UGUIClickHandler : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    // The handler of an object, added when it has none. The sound flag is accepted and not used.
    static UGUIClickHandler* Get(engine::GameObject* go);
    static UGUIClickHandler* Get(engine::GameObject* go, bool sound);
    static UGUIClickHandler* Get(engine::RectTransform& tran);
    static UGUIClickHandler* Get(engine::RectTransform& tran, bool sound);

    // (the handler's object, the tap)
    engine::Event<engine::GameObject*, engine::PointerEventData&> onPointerClick;

    // Ignored while two or more fingers touch; without listeners it says the feature is not open.
    void OnPointerClick(engine::PointerEventData& eventData) override;
    // Drops every listener; with isDestroy also removes the handler at once.
    void RemoveAllHandler(bool isDestroy);
};
