#include "ui/BaseUI.h"

#include "state/GameData.h"
#include "ui/UIManager.h"

void FieldBinder::List(std::string_view key, std::vector<engine::Ref<engine::GameObject>>& list) {
    // With a remap set there are no properties to read, so the existing references are redirected
    // in place.
    if (remap_) {
        for (auto& r : list) remap_->Apply(r);
        return;
    }
    // An absent key keeps the current list; a present one replaces it.
    if (!props_->Has(key)) return;
    list.clear();
    // A path that names nothing is a fault of the template, reported by the properties.
    for (engine::GameObject* g : props_->GetObjects(key))
        if (g) list.emplace_back(g);
}

void BaseUI::ReadProps(const engine::Props& p) {
    unbound_.clear();
    FieldBinder b(p, unbound_);
    b.List("AuditList", AuditList);
    BindFields(b);
    ReadValues(p);
}

void BaseUI::RemapReferences(const engine::ObjectRemap& m) {
    FieldBinder b(m);
    b.List("AuditList", AuditList);
    BindFields(b);
}

void BaseUI::AuitInit() {
    for (auto& r : AuditList)
        if (auto* go = r.get()) go->SetActive(!GameData::isOrganic);
}

void BaseUI::Hide() {
    if (auto* m = UIManager::Instance()) m->Hide(this);
}

void BaseUI::DestorySelf() {
    if (auto* m = UIManager::Instance()) m->ClosePanel(this);
}
