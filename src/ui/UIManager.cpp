#include "ui/UIManager.h"

#include <algorithm>

#include "data/DataError.h"
#include "engine/app/Resources.h"
#include "engine/core/Debug.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTweens.h"

BINGO_REGISTER_COMPONENT(UIManager);

namespace {

// Anchors on the parent's corners with a zero sizeDelta make the object fill its parent and follow
// its size.
void Stretch(engine::GameObject& go) {
    auto& rt = go.transform();
    rt.anchorMin({0, 0});
    rt.anchorMax({1, 1});
    rt.pivot({0.5f, 0.5f});
    rt.sizeDelta({0, 0});
    rt.anchoredPosition({0, 0});
    rt.localZ(0);
    rt.localScale({1, 1, 1});
}

}  // namespace

// Builds a layer and a mask template where none is set; a template that already exists is kept, so
// calling this again is harmless.
void UIManager::Inits() {
    engine::GameObject* self = gameObject();
    if (!self) return;
    if (!_layerPrefab) {
        auto* layer = engine::GameObject::Create("LayerTemplate", self);
        // The template stays inactive so that it never shows itself; CreateLayer activates each
        // copy.
        layer->SetActive(false);
        Stretch(*layer);
        layer->AddComponent<engine::Canvas>()->overrideSorting(true);
        layer->AddComponent<engine::GraphicRaycaster>();
        _layerPrefab = layer;
    }
    if (!_maskPrefab) {
        auto* mask = engine::GameObject::Create("MaskLayer", self);
        mask->SetActive(false);
        Stretch(*mask);
        mask->AddComponent<engine::Image>()->color({0, 0, 0, 0.5f});
        _maskPrefab = mask;
    }
}

engine::GameObject* UIManager::FindLayer(int layer) {
    // A layer whose object was destroyed leaves an empty reference behind and is built anew.
    if (auto it = _layerList.find(layer); it != _layerList.end() && it->second) return it->second.get();
    return CreateLayer(layer);
}

engine::GameObject* UIManager::CreateLayer(int layer) {
    if (!_layerPrefab) Inits();
    if (!_layerPrefab) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*_layerPrefab, gameObject());
    copy->SetActive(true);
    copy->name("layer:" + std::to_string(layer));
    // The layer number is also the drawing order, so layer 10 is drawn above layer 1.
    if (auto* canvas = copy->GetComponent<engine::Canvas>()) canvas->sortingOrder(layer);
    _layerList[layer] = copy;
    return copy;
}

// Forgets panels that went away without ClosePanel (destroyed with their layer, say).
void UIManager::Awake() {
    MonoSingleton<UIManager>::Awake();
    engine::Ref<UIManager> self(this);
    keyListener_ = engine::EventSystem::AddKeyListener([self](engine::KeyCode key, const std::string&) {
        if (self && key == engine::KeyCode::Escape) self->PressEscape();
    });
    // Keyboard focus moves through the top-most open panel's controls.
    engine::Focus::SetScopeProvider(
        [self] { return self ? self->PanelsTopFirst() : std::vector<engine::GameObject*>{}; });
    // Each panel names where the ring goes when it comes to it.
    engine::Focus::SetDefaultProvider([](engine::GameObject& panel) -> engine::GameObject* {
        for (auto& c : panel.components())
            if (auto* ui = dynamic_cast<BaseUI*>(c.get())) return ui->DefaultFocus();
        return nullptr;
    });
    if (engine::GameObject* go = gameObject(); go && !go->GetComponent<engine::FocusRing>())
        go->AddComponent<engine::FocusRing>();
}

// Goes through layers and children from last to first. ShowNamed moves a shown panel to the end of
// its layer, so the latest one shown there comes out first.
std::vector<engine::GameObject*> UIManager::PanelsTopFirst() const {
    std::vector<engine::GameObject*> out;
    for (auto layer = _layerList.rbegin(); layer != _layerList.rend(); ++layer) {
        engine::GameObject* container = layer->second.get();
        if (!container || !container->activeInHierarchy()) continue;
        for (size_t i = container->childCount(); i-- > 0;) {
            engine::GameObject* go = container->GetChild(i);
            if (go->activeInHierarchy() && go->GetComponent<BaseUI>()) out.push_back(go);
        }
    }
    return out;
}

void UIManager::OnDestroy() {
    engine::EventSystem::RemoveKeyListener(keyListener_);
    keyListener_ = 0;
    engine::Focus::SetScopeProvider(nullptr);
    engine::Focus::SetDefaultProvider(nullptr);
}

// Searches in the same order as PanelsTopFirst for a panel with an active escape button and clicks
// it. A panel without one is passed over, so Escape can reach a panel beneath it.
bool UIManager::PressEscape() {
    for (auto layer = _layerList.rbegin(); layer != _layerList.rend(); ++layer) {
        engine::GameObject* container = layer->second.get();
        if (!container || !container->activeInHierarchy()) continue;
        for (size_t i = container->childCount(); i-- > 0;) {
            engine::GameObject* go = container->GetChild(i);
            if (!go->activeInHierarchy()) continue;
            for (auto& c : go->components()) {
                auto* ui = dynamic_cast<BaseUI*>(c.get());
                if (!ui) continue;
                engine::Button* b = ui->EscapeButton();
                if (!b || !b->gameObject() || !b->gameObject()->activeInHierarchy()) continue;
                // The search ends at the first usable button, whatever the click returns.
                return static_cast<bool>(engine::EventSystem::ClickObject(*b->gameObject()));
            }
        }
    }
    return false;
}

void UIManager::Prune() {
    // Destroy leaves an object in place for a while, so destroyPending is tested too; otherwise
    // ShowNamed could reuse a panel that is about to vanish.
    std::erase_if(_panleList, [](const OpenPanel& p) { return !p.ui || !p.go || p.go->destroyPending(); });
    std::erase_if(_panlePrefeb, [](const auto& kv) {
        return !kv.second || !kv.second->gameObject() || kv.second->gameObject()->destroyPending();
    });
}

// Loads the template, copies it into the layer and lets pick find the panel on the copy. Each
// failure returns null and leaves panel null as well.
engine::GameObject* UIManager::MakeCopy(const std::string& name, int layar, const Picker& pick,
                                        BaseUI*& panel) {
    panel = nullptr;
    auto tpl = engine::Resources::Load<engine::GameObject>(_uiPath + "/" + name);
    if (!tpl) {
        engine::Debug::LogError("未加载到预设体！");
        // The fixed line above does not say which: the next one does.
        engine::Debug::LogError("no panel template " + _uiPath + "/" + name);
        return nullptr;
    }
    engine::GameObject* layer = FindLayer(layar);
    if (!layer) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*tpl, layer);
    panel = pick(*copy);
    if (!panel) {
        engine::Debug::LogError(_uiPath + "/" + name + ": the template's root has no " + name + " panel");
        // No record would ever lead back to this copy, so it is removed from the layer at once.
        engine::DestroyImmediate(copy);
        return nullptr;
    }
    return copy;
}

void UIManager::FadeIn(engine::GameObject& go) {
    // A quick fade in: the panel takes taps while it fades (a script's or a fast player's tap right
    // after opening lands as before), and nothing waits for it.
    engine::CanvasGroup* group = go.GetComponent<engine::CanvasGroup>();
    if (!group) group = go.AddComponent<engine::CanvasGroup>();
    engine::DOTween::Kill(group);
    group->alpha(0);
    engine::DOFade(*group, 1, kOpenSeconds).SetEase(engine::Ease::OutQuad);
}

BaseUI* UIManager::ShowNamed(const std::string& name, int layar, const Args& args, const Picker& pick) {
    Prune();
    BaseUI* panel = nullptr;
    engine::GameObject* go = nullptr;
    if (auto it = _panlePrefeb.find(name); it != _panlePrefeb.end()) {
        panel = it->second.get();
        go = panel->gameObject();
    } else {
        go = MakeCopy(name, layar, pick, panel);
        if (!go) return nullptr;
        go->name(name);
        _panlePrefeb[name] = panel;
    }
    go->SetActive(true);
    if (go->destroyPending()) {  // refused as it woke
        Prune();
        return nullptr;
    }
    go->SetAsLastSibling();
    FadeIn(*go);
    bool recorded = std::any_of(_panleList.begin(), _panleList.end(),
                                [&](const OpenPanel& p) { return p.ui.get() == panel; });
    if (!recorded) _panleList.push_back({panel, go});
    engine::Ref<BaseUI> keep(panel);
    try {
        panel->Init(args);
        if (keep) panel->AuitInit();
    } catch (const DataError& e) {
        // A damaged table the panel reads as it opens: it does not open, rather than show half of it.
        if (keep) Refuse(keep.get(), e);
        return nullptr;
    }
    return keep.get();
}

void UIManager::Refuse(BaseUI* panel, const DataError& e) {
    engine::GameObject* go = panel ? panel->gameObject() : nullptr;
    engine::Debug::LogError((go ? go->name() + ": " : std::string()) + e.what());
    if (!go) return;
    go->SetActive(false);  // out of this frame's taps and drawing at once
    ClosePanel(panel);
    if (!go->destroyPending()) engine::Destroy(go);  // still opening, or a copy: never recorded
}

BaseUI* UIManager::ShowByName(const std::string& className, int layar, const Args& args) {
    // A misspelt or unregistered name would otherwise open nothing without a word.
    const engine::TypeInfo* info = engine::TypeRegistry::FindByName(className);
    if (!info) {
        engine::Debug::LogError("ShowByName: no panel class named \"" + className + "\"");
        return nullptr;
    }
    if (!info->isComponent()) {
        engine::Debug::LogError("ShowByName: \"" + className + "\" is not a panel class");
        return nullptr;
    }
    std::type_index type = info->id;
    return ShowNamed(className, layar, args, [type](engine::GameObject& g) -> BaseUI* {
        for (auto& c : g.components()) {
            engine::Component& comp = *c;
            // Compares the exact runtime type, so a component of a derived class does not match.
            if (std::type_index(typeid(comp)) == type) return dynamic_cast<BaseUI*>(&comp);
        }
        return nullptr;
    });
}

BaseUI* UIManager::ShowCopy(const std::string& name, int layar, const Args& args, const Picker& pick) {
    BaseUI* panel = nullptr;
    engine::GameObject* go = MakeCopy(name, layar, pick, panel);
    if (!go) return nullptr;
    go->SetActive(true);
    if (go->destroyPending()) return nullptr;  // refused as it woke
    go->SetAsLastSibling();
    engine::Ref<BaseUI> keep(panel);
    try {
        panel->Init(args);
    } catch (const DataError& e) {
        if (keep) Refuse(keep.get(), e);
        return nullptr;
    }
    return keep.get();
}

// The panel stays in both records, so the next ShowNamed brings back the same object.
void UIManager::Hide(BaseUI* ui) {
    if (ui && ui->gameObject()) ui->gameObject()->SetActive(false);
}

void UIManager::ClosePanel(BaseUI* ui) {
    if (!ui) return;
    Prune();
    auto it = std::find_if(_panleList.begin(), _panleList.end(),
                           [&](const OpenPanel& p) { return p.ui.get() == ui; });
    // Only listed panels are closed here; for any other the call does nothing.
    if (it == _panleList.end()) return;
    // Taken before the erase, which invalidates the iterator.
    engine::GameObject* go = it->go.get();
    _panleList.erase(it);
    // The name is freed before the object goes, so the next ShowNamed builds a fresh panel.
    if (auto p = _panlePrefeb.find(go->name()); p != _panlePrefeb.end()) _panlePrefeb.erase(p);
    engine::Destroy(go);
}

void UIManager::CloseAllGame() {
    Prune();
    // Collected first, because ClosePanel erases from _panleList and would upset a loop running
    // over it. The name test is a prefix match: SlotGame3 counts, MySlotGame does not.
    std::vector<engine::Ref<BaseUI>> games;
    for (auto& p : _panleList)
        if (p.go->name().rfind("SlotGame", 0) == 0) games.push_back(p.ui);
    for (auto& g : games)
        if (g) ClosePanel(g.get());
}

// Hidden panels are found too, since Hide keeps their entry.
engine::GameObject* UIManager::FindUIByName(const std::string& name) {
    auto it = _panlePrefeb.find(name);
    if (it == _panlePrefeb.end() || !it->second) return nullptr;
    return it->second->gameObject();
}

// Hands out the live list, not a copy: opening or closing panels while looping over it would
// invalidate the loop.
const std::vector<UIManager::OpenPanel>& UIManager::panleList() {
    Prune();
    return _panleList;
}
