#include "app/StartScene.h"

#include "core/EvtCenter.h"
#include "core/TimerManager.h"
#include "engine/GameObject.h"

void BuildStartScene() {
    auto* events = engine::GameObject::Create("EvtCenter");
    events->AddComponent<EvtCenter>();
    EvtCenter::Instance();  // records the center so the first emits reach their listeners
    engine::GameObject::Create("TimerManager")->AddComponent<TimerManager>();
}
