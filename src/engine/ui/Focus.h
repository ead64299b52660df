#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/InputEvent.h"

namespace engine {

class GameObject;

// A control that is no Selectable (no button to tap) but takes the ring: Return or Space while it is
// focused calls OnFocusPress, a keyboard's stand-in for what a finger does to it.
struct IFocusPressHandler {
    virtual ~IFocusPressHandler() = default;
    // Whether it takes the ring now (it must also be active and reachable by a tap).
    virtual bool TakesFocus() const { return true; }
    virtual void OnFocusPress() = 0;
};

// Keyboard focus: a ring over one control of the top-most panel that Tab, Shift+Tab and the arrows
// move and Return (or Space) presses, so that every screen can be played without a pointer.
//
// A control can take focus when it is a Selectable (or an IFocusPressHandler) that is active in the
// scene, interactable and not covered where a tap would land (its centre reaches it through hit testing). The
// controls are taken from the first scope, top-most first, that has any; each scope remembers its last
// focused control, so the ring moves to a dialog when it opens and comes back where it was when it closes,
// unless the scope names a default control (SetDefaultProvider), which then takes it.
class Focus {
public:
    // The roots whose controls are focused together (the open panels), the top-most first. Without a
    // provider every root of the scene is one scope.
    using ScopeProvider = std::function<std::vector<GameObject*>()>;
    static void SetScopeProvider(ScopeProvider provider);
    // The control a scope wants the ring on when the ring comes to it without a control of its own
    // to keep: a dialog opens, or a box opens inside the scope over the control the ring was on, or
    // closes taking it away. Its main action (SPIN, COLLECT, the first pick) is what the player most
    // likely wants, so a key-only player never has to hunt for it. Null (or a control that cannot be
    // focused now) lets the ring go back to the scope's last focused control, else its first.
    using DefaultProvider = std::function<GameObject*(GameObject& scope)>;
    static void SetDefaultProvider(DefaultProvider provider);

    // The scope the ring is in now, and its focusable controls in reading order.
    static GameObject* Scope();
    static std::vector<GameObject*> Controls();
    // Top to bottom, then left to right, by the controls' screen rectangles: a control belongs to a
    // row when its centre lies within the height of the row's first control.
    static std::vector<GameObject*> ReadingOrder(std::vector<GameObject*> controls);

    // The focused control (kept while the ring is hidden, null when it left the scope) and whether
    // the ring is shown.
    static GameObject* Current();
    static bool RingShown();
    // Puts the focus on a control (shown) when it can take it; false otherwise.
    static bool Set(GameObject* control);
    // The next (+1) or previous (-1) control in reading order, wrapping. A hidden ring shows up on the
    // focused control first.
    static bool Step(int direction);
    // The nearest control that way (a unit screen direction, y up): on a grid the neighbouring cell.
    static bool MoveToward(Vector2 direction);
    // Taps the focused control as a finger would (or calls its OnFocusPress). False when nothing is
    // focused or the tap missed.
    static bool Press();
    static void HideRing();

    // The keys the ring takes: Tab (Shift+Tab backwards), the arrows, Return, and Space while the ring
    // is shown. True when the key was taken (listeners then do not hear it).
    static bool HandleKey(const InputEvent& e);
    // A press of a pointer: the player went back to the mouse, so the ring hides.
    static void PointerPressed();

    // Follows the scope and the focused control once a frame (the FocusRing calls it).
    static void Refresh();
    // Forgets everything (tests, scene changes); the provider stays.
    static void Reset();
};

// Draws the ring: an outline over the focused control's rectangle, on its own canvas above every
// panel. One per interface; it calls Focus::Refresh every frame.
class FocusRing : public Behaviour {
public:
    // The outline's picture (sliced to any size) and how far it stands out of the control.
    static constexpr const char* kSprite = "Texture/ui/focus_ring";
    static constexpr float kPadding = 10;
    static constexpr int kSortingOrder = 30000;

    GameObject* ring() const { return ring_.get(); }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Ref<GameObject> ring_;
    std::array<float, 4> shownBox_{};  // where the ring was put last (left, bottom, right, top)
};

}  // namespace engine
