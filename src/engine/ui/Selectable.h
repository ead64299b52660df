#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The colours a control's target graphic is tinted with in each state.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Applied to the colour of every state, alpha included.
    float colorMultiplier = 1;
};

// A control: interactable or not, with a state tint on its target graphic (its own graphic unless
// the template names another).
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    // The order here is not the priority; currentState decides which state wins when several
    // apply.
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    // Only the control's own flag; use IsInteractable to learn whether input should have an
    // effect.
    bool interactable() const { return interactable_; }
    void interactable(bool on);
    // Interactable and not inside a non-interactable canvas group.
    bool IsInteractable() const;
    Transition transition() const { return transition_; }
    void transition(Transition t);
    const ColorBlock& colors() const { return colors_; }
    void colors(const ColorBlock& c);
    // Falls back to a Graphic on the control's own object, so the result may be null if there is
    // none.
    Graphic* targetGraphic() const;
    void targetGraphic(Graphic* g);
    // Worked out from the flags and the canvas groups on each call, not stored.
    State currentState() const;
    // The raw flag, set by pointer events even while the control is not interactable.
    bool isPointerDown() const { return pointerDown_; }
    bool isPointerInside() const { return pointerInside_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    void ReadProps(const Props& p) override;
    void RemapReferences(const ObjectRemap& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Has to run after a change to anything currentState depends on, or the tint stays behind.
    void ApplyState();

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    Ref<Graphic> targetGraphic_;
    bool pointerDown_ = false, pointerInside_ = false, selected_ = false;
};

// Raises onClick for a click only while it is active and interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

// An on/off control whose group, if it has one, may refuse to let it go off or switch it off when
// another goes on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    // Carries the state after the change. In a group, the toggles switched off raise theirs before
    // the one switched on.
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void isOn(bool on) { Set(on, true); }
    // The silence extends to the group: toggles switched off as a result raise no event either.
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void group(ToggleGroup* g);
    // The checkmark: shown (enabled) exactly while the toggle is on.
    Graphic* graphic() const { return graphic_.get(); }
    void graphic(Graphic* g);

    void OnPointerClick(PointerEventData& e) override;
    void ReadProps(const Props& p) override;
    void RemapReferences(const ObjectRemap& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The group reads isOn_ and calls the private Set; in return Toggle reads the group's list and
    // flags.
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    // Apart from loading in ReadProps, this changes only through Set, which keeps the graphic and
    // the group in step.
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
};

// Keeps at most one of its toggles on; unless switching off is allowed, exactly one once any is on.
class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void allowSwitchOff(bool on) { allowSwitchOff_ = on; }
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Switches the others off but not t on; the caller has already set t's own state.
    void NotifyToggleOn(Toggle* t, bool notify = true);
    bool AnyTogglesOn() const;
    // The pointers do not keep the toggles alive, so use them before running code that might
    // destroy one.
    std::vector<Toggle*> ActiveToggles() const;
    // Switches every toggle off, whatever allowSwitchOff says.
    void SetAllTogglesOff(bool notify = true);

    void ReadProps(const Props& p) override;

protected:
    void Start() override;

private:
    friend class Toggle;
    bool allowSwitchOff_ = false;
    // While true, Toggle::Set lets even the last toggle go off.
    bool switchingAllOff_ = false;
    // Kept in order of registration, which decides the toggle Start prefers. Entries can go empty
    // and stay until the next clean-up, so loops must test each one.
    std::vector<Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Event<float> onValueChanged;

    float value() const { return value_; }
    void value(float v) { Set(v, true); }
    // Skips the event only; the fill and handle still move.
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void normalizedValue(float n);
    float minValue() const { return min_; }
    // Fits the current value into the new range, which can raise onValueChanged.
    void minValue(float v);
    float maxValue() const { return max_; }
    void maxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void wholeNumbers(bool on);
    Direction direction() const { return direction_; }
    void direction(Direction d);
    // The filled part (stretched from the start to the value) and the handle (at the value).
    GameObject* fillRect() const { return fill_.get(); }
    void fillRect(GameObject* g);
    GameObject* handleRect() const { return handle_.get(); }
    void handleRect(GameObject* g);

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void ReadProps(const Props& p) override;
    void RemapReferences(const ObjectRemap& m) override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateFromPointer(Vector2 canvasPoint);
    // Chooses the axis for both drawing and pointer input, so the two stay in agreement.
    bool horizontal() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
    }
    // True when the minimum lies at the right or top end, where anchors and pointer fractions are
    // flipped to 1 - n.
    bool reversed() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    // min_ may be larger than max_; Clamp and normalizedValue handle both orders.
    float value_ = 0, min_ = 0, max_ = 1;
    bool whole_ = false;
    Direction direction_ = Direction::LeftToRight;
    Ref<GameObject> fill_, handle_;
};

}  // namespace engine
