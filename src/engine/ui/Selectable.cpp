#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Props.h"

namespace engine {

namespace {
// Alpha is scaled along with the colour, so a multiplier below 1 also makes the graphic more
// transparent.
Color Scale(Color c, float m) {
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}
}  // namespace

// ---- Selectable ----

void Selectable::interactable(bool on) {
    interactable_ = on;
    ApplyState();
}

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    // Groups found by the tag their class sets: a cast of every component up the tree was most of a
    // tap's cost.
    for (GameObject* g = gameObject(); g; g = g->parent()) {
        if (!(g->componentTags() & kTagCanvasGroup)) continue;
        const std::vector<uint32_t>& tags = g->componentTagList();
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] & kTagCanvasGroup) {
                auto* cg = static_cast<const CanvasGroup*>(g->components()[i].get());
                if (cg->enabled() && !cg->interactable()) return false;
            }
    }
    return true;
}

void Selectable::transition(Transition t) {
    transition_ = t;
    // ApplyState does nothing for None, so the last state's tint would stay on the graphic if it
    // were not reset here.
    if (t == Transition::None)
        if (Graphic* g = targetGraphic()) g->tint(Color::white());
    ApplyState();
}

void Selectable::colors(const ColorBlock& c) {
    colors_ = c;
    ApplyState();
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = targetGraphic_.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::targetGraphic(Graphic* g) {
    targetGraphic_ = Ref<Graphic>(g);
}

Selectable::State Selectable::currentState() const {
    // The order of the tests is the priority. A selected control under the pointer counts as
    // Highlighted, and a pressed one stays Pressed when the pointer leaves it, until OnPointerUp.
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

void Selectable::ApplyState() {
    if (transition_ != Transition::ColorTint || !gameObject()) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    Color c = colors_.normalColor;
    switch (currentState()) {
        case State::Normal:
            c = colors_.normalColor;
            break;
        case State::Highlighted:
            c = colors_.highlightedColor;
            break;
        case State::Pressed:
            c = colors_.pressedColor;
            break;
        case State::Selected:
            c = colors_.selectedColor;
            break;
        case State::Disabled:
            c = colors_.disabledColor;
            break;
    }
    g->tint(Scale(c, colors_.colorMultiplier));
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    ApplyState();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState();
}
void Selectable::OnSelect() {
    selected_ = true;
    ApplyState();
}
void Selectable::OnDeselect() {
    selected_ = false;
    ApplyState();
}
void Selectable::OnEnable() {
    ApplyState();
}
void Selectable::OnDisable() {
    // A release or exit that is not delivered while the control is disabled would otherwise leave
    // it looking pressed or highlighted when it is enabled again.
    pointerDown_ = pointerInside_ = selected_ = false;
    if (transition_ == Transition::ColorTint)
        if (Graphic* g = targetGraphic()) g->tint(Color::white());
}

void Selectable::ReadProps(const Props& p) {
    // Fields are written directly and nothing is tinted here; the new colours show when ApplyState
    // next runs, for instance from OnEnable.
    interactable_ = p.GetBool("interactable", interactable_);
    transition_ = p.GetEnum("transition", transition_,
                            {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});
    colors_.normalColor = p.GetColor("normalColor", colors_.normalColor);
    colors_.highlightedColor = p.GetColor("highlightedColor", colors_.highlightedColor);
    colors_.pressedColor = p.GetColor("pressedColor", colors_.pressedColor);
    colors_.selectedColor = p.GetColor("selectedColor", colors_.selectedColor);
    colors_.disabledColor = p.GetColor("disabledColor", colors_.disabledColor);
    colors_.colorMultiplier = p.GetFloat("colorMultiplier", colors_.colorMultiplier);
    if (p.Has("targetGraphic")) targetGraphic_ = Ref<Graphic>(p.GetComponent<Graphic>("targetGraphic"));
}

void Selectable::RemapReferences(const ObjectRemap& m) {
    m.Apply(targetGraphic_);
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- Toggle ----

void Toggle::group(ToggleGroup* g) {
    // The old group has to let go before group_ is overwritten, or it would still count this
    // toggle among its own.
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = Ref<ToggleGroup>(g);
    // An inactive toggle is only remembered here, and OnEnable registers it later. A toggle that
    // is already on wins over the new group's current one.
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::graphic(Graphic* g) {
    graphic_ = Ref<Graphic>(g);
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.get()) g->enabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    ToggleGroup* g = group_.get();
    // Group rules hold only while both the group and this toggle are active; otherwise the toggle
    // switches freely.
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped && !on && !g->allowSwitchOff_ && !g->switchingAllOff_) {
        // The last toggle on stays on.
        bool otherOn = false;
        for (auto& t : g->toggles_)
            if (Toggle* o = t.get(); o && o != this && o->isOn_) otherOn = true;
        // With only A on, clicking A gets here with no other toggle on, so A stays on and no event
        // is raised.
        if (!otherOn) return;
    }
    // Listeners called through NotifyToggleOn can run any code, even code that destroys this
    // toggle, so self is tested again before the toggle's own event.
    Ref<Toggle> self(this);
    // Set before the group is told, so listeners of the toggles being switched off already find
    // this one on. When B replaces A, A's event (false) comes first, then B's (true).
    isOn_ = on;
    ShowGraphic();
    if (grouped && on) g->NotifyToggleOn(this, notify);
    if (notify && self) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    isOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        // Registration comes first, so the toggle is in the list when listeners of the others look
        // at the group.
        g->RegisterToggle(this);
        if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    // Once out of the list, a disabled toggle no longer counts as the other toggle that is on in
    // Toggle::Set.
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::ReadProps(const Props& p) {
    Selectable::ReadProps(p);
    // Bypasses Set, so loading raises no event and is not held back by the group. Conflicts
    // between loaded toggles are settled in OnEnable and ToggleGroup::Start.
    isOn_ = p.GetBool("isOn", isOn_);
    if (p.Has("graphic")) graphic_ = Ref<Graphic>(p.GetComponent<Graphic>("graphic"));
    if (p.Has("group")) group_ = Ref<ToggleGroup>(p.GetComponent<ToggleGroup>("group"));
    ShowGraphic();
}

void Toggle::RemapReferences(const ObjectRemap& m) {
    Selectable::RemapReferences(m);
    m.Apply(graphic_);
    m.Apply(group_);
}

// ---- ToggleGroup ----

void ToggleGroup::RegisterToggle(Toggle* t) {
    // A toggle can arrive here from both group() and OnEnable, so a second registration is
    // ignored.
    for (auto& r : toggles_)
        if (r.get() == t) return;
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Works on a copy, because listeners may register or unregister toggles and so invalidate
    // iterators into toggles_.
    auto list = toggles_;
    for (auto& r : list)
        if (Toggle* t = r.get(); t && t != on && t->isOn_) {
            // Lets Set switch a toggle off even if it is the last one on.
            switchingAllOff_ = true;
            t->Set(false, notify);
            switchingAllOff_ = false;
        }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn_) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn_) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    // A copy for the same reason as in NotifyToggleOn: listeners may change the group's list.
    auto list = toggles_;
    switchingAllOff_ = true;
    for (auto& r : list)
        if (Toggle* t = r.get()) t->Set(false, notify);
    switchingAllOff_ = false;
}

void ToggleGroup::Start() {
    // One on when switching off is not allowed; never more than one.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    auto on = ActiveToggles();
    // The earliest registered toggle wins: with B and C on, in that order, B stays on and C is
    // switched off with an event.
    if (on.size() > 1) NotifyToggleOn(on.front(), true);
    if (!allowSwitchOff_ && on.empty() && !toggles_.empty()) toggles_.front()->isOn(true);
}

void ToggleGroup::ReadProps(const Props& p) {
    allowSwitchOff_ = p.GetBool("allowSwitchOff", allowSwitchOff_);
}

// ---- Slider ----

float Slider::Clamp(float v) const {
    // NaN would pass through std::clamp unchanged, so it is replaced, as infinities are, by the
    // minimum.
    if (!std::isfinite(v)) v = min_;
    // std::clamp needs its bounds in order, and min_ may be larger than max_.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_) {
        // The value may be the same while the range is not. A value of 5 sits at 0.5 in 0..10 but
        // at 0.25 in 0..20, so the visuals are refreshed anyway.
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero for an empty range. A range that runs downwards works: with min 10,
    // max 0 and value 7.5 the result is -2.5 / -10 = 0.25.
    if (max_ == min_) return 0;
    return Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::normalizedValue(float n) {
    value(Lerp(min_, max_, Clamp01(n)));
}

void Slider::minValue(float v) {
    min_ = v;
    // Brings the value into the new range, with an event if that changes it: raising the minimum
    // to 2 turns a value of 0 into 2.
    Set(value_, true);
}
void Slider::maxValue(float v) {
    max_ = v;
    Set(value_, true);
}
void Slider::wholeNumbers(bool on) {
    whole_ = on;
    Set(value_, true);
}
void Slider::direction(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Slider::fillRect(GameObject* g) {
    fill_ = Ref<GameObject>(g);
    UpdateVisuals();
}
void Slider::handleRect(GameObject* g) {
    handle_ = Ref<GameObject>(g);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = horizontal() ? 0 : 1;
    // Changes one coordinate of a copy, so the anchors across the slider keep what the layout gave
    // them.
    auto set = [axis](Vector2 v, float x) {
        (axis == 0 ? v.x : v.y) = x;
        return v;
    };
    if (GameObject* f = fill_.get()) {
        auto& rt = f->transform();
        Vector2 lo = set(rt.anchorMin(), 0), hi = set(rt.anchorMax(), 1);
        // At n = 0.25 a normal slider fills 0..0.25 with the handle at 0.25; a reversed one fills
        // 0.75..1 with the handle at 0.75.
        if (reversed())
            lo = set(lo, 1 - n);
        else
            hi = set(hi, n);
        rt.anchorMin(lo);
        rt.anchorMax(hi);
    }
    if (GameObject* h = handle_.get()) {
        auto& rt = h->transform();
        float at = reversed() ? 1 - n : n;
        rt.anchorMin(set(rt.anchorMin(), at));
        rt.anchorMax(set(rt.anchorMax(), at));
    }
}

void Slider::UpdateFromPointer(Vector2 p) {
    GameObject* area = nullptr;
    // Anchors are fractions of the parent's rectangle, so measuring the pointer in the parent of
    // the handle, or else of the fill, puts the handle right under the pointer.
    if (GameObject* h = handle_.get()) area = h->parent();
    if (!area)
        if (GameObject* f = fill_.get()) area = f->parent();
    if (!area) area = gameObject();
    auto& rt = area->transform();
    Vector2 local = rt.InverseTransformPoint(p);
    Rect r = rt.rect();
    // An area without size gives 0 instead of a division by zero. A pointer 50 units into a width
    // of 200 gives 0.25, or 0.75 once reversed; positions past the ends are clamped by
    // normalizedValue.
    float n = horizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                           : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    normalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateFromPointer(e.position);
}
// Nothing to prepare, since OnDrag works from the pointer's absolute position.
void Slider::OnBeginDrag(PointerEventData&) {}
void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::ReadProps(const Props& p) {
    Selectable::ReadProps(p);
    min_ = p.GetFloat("minValue", min_);
    max_ = p.GetFloat("maxValue", max_);
    whole_ = p.GetBool("wholeNumbers", whole_);
    direction_ = p.GetEnum("direction", direction_,
                           {{"LeftToRight", Direction::LeftToRight},
                            {"RightToLeft", Direction::RightToLeft},
                            {"BottomToTop", Direction::BottomToTop},
                            {"TopToBottom", Direction::TopToBottom}});
    if (p.Has("fillRect")) fill_ = Ref<GameObject>(p.GetObject("fillRect"));
    if (p.Has("handleRect")) handle_ = Ref<GameObject>(p.GetObject("handleRect"));
    // Read after the limits and the whole-number flag, because Clamp depends on them. The value is
    // stored without an event.
    value_ = Clamp(p.GetFloat("value", value_));
    UpdateVisuals();
}

void Slider::RemapReferences(const ObjectRemap& m) {
    Selectable::RemapReferences(m);
    m.Apply(fill_);
    m.Apply(handle_);
}

BINGO_REGISTER_COMPONENT(Selectable);
BINGO_REGISTER_COMPONENT(Button);
BINGO_REGISTER_COMPONENT(Toggle);
BINGO_REGISTER_COMPONENT(ToggleGroup);
BINGO_REGISTER_COMPONENT(Slider);

}  // namespace engine
