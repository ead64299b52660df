#include "core/BaseUI.h"

#include "engine/GameObject.h"

namespace {
// Every player of this build counts as organic, so audit-list objects stay hidden.
constexpr bool kIsOrganic = true;
}  // namespace

void BaseUI::AuitInit() {
    for (auto& r : AuditList)
        if (auto* go = r.get()) go->SetActive(!kIsOrganic);
}

void BaseUI::Hide() {
    if (auto* go = gameObject()) go->SetActive(false);
}

void BaseUI::DestorySelf() { engine::Destroy(gameObject()); }
