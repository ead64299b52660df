#pragma once
#include <vector>

#include "core/Value.h"
#include "engine/GameObject.h"

// Base of every panel: receives the arguments it was opened with and closes itself through the panel
// manager. The panel manager defines Hide and DestorySelf.
class BaseUI : public engine::Behaviour {
public:
    virtual bool HasMask() const { return false; }
    virtual int UILayer() const { return 0; }
    virtual void Init(const Args& args) { (void)args; }
    // Shows or hides the objects of AuditList: hidden for organic players.
    virtual void AuitInit();

    void Hide();
    void DestorySelf();

    // Objects that only non-organic players see; set by the panel's template.
    std::vector<engine::Ref<engine::GameObject>> AuditList;
};
