#include "ui/UGUIClickHandler.h"

#include "engine/core/Debug.h"

BINGO_REGISTER_COMPONENT(UGUIClickHandler);

UGUIClickHandler* UGUIClickHandler::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* h = go->GetComponent<UGUIClickHandler>()) return h;
    return go->AddComponent<UGUIClickHandler>();
}

UGUIClickHandler* UGUIClickHandler::Get(engine::GameObject* go, bool) {
    return Get(go);
}
UGUIClickHandler* UGUIClickHandler::Get(engine::RectTransform& tran) {
    return Get(tran.gameObject());
}
UGUIClickHandler* UGUIClickHandler::Get(engine::RectTransform& tran, bool) {
    return Get(tran.gameObject());
}

void UGUIClickHandler::OnPointerClick(engine::PointerEventData& eventData) {
    // A second finger means a pinch or a stray palm, not a choice.
    if (engine::Input::touchCount() >= 2) return;
    if (onPointerClick.Empty()) {
        engine::Debug::LogError("系统暂未开放");
        return;
    }
    onPointerClick.Invoke(gameObject(), eventData);
}

void UGUIClickHandler::RemoveAllHandler(bool isDestroy) {
    onPointerClick.Clear();
    // The handler is destroyed during this call, so neither this method nor its caller may use it
    // afterwards.
    if (isDestroy) engine::DestroyImmediate(this);
}
