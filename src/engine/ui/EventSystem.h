#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/InputEvent.h"

namespace engine {

class GameObject;

// What a pointer handler is told.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position{};
    Vector2 delta{};  // since the previous event of this pointer
    Vector2 pressPosition{};
    Vector2 scrollDelta{};
    GameObject* pointerEnter = nullptr;           // the object under the pointer
    GameObject* pointerPress = nullptr;           // the object that took the press
    GameObject* rawPointerPress = nullptr;        // the object hit by the press
    GameObject* pointerDrag = nullptr;            // the object that takes the drag
    GameObject* pointerCurrentRaycast = nullptr;  // the object hit by this event
    bool dragging = false;
    bool eligibleForClick = false;
};

// Handlers: a component (behaviour) of the hit object or of one of its ancestors implements them.
// The nearest object up the hierarchy that has a handler of a kind gets that event, on every one of
// its enabled handlers of that kind.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// A press and a release on the same handler object (without a drag taken by another object).
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
// The pointer left the object it was over (moved off it, or the object went away under it).
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
// Receiving drags: implement this one; IBeginDragHandler and IEndDragHandler are told the ends.
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Selection: a press selects the nearest selectable handler up from what it hit (or nothing).
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Keyboard input goes to the selected object.
struct ITextInputHandler {
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKey(KeyCode key) = 0;
    // Whether keys go to it instead of the key listeners: a field being typed into takes them, one
    // whose entry has ended lets them pass (so Escape can close its dialog).
    virtual bool TakesKeys() const { return true; }
};

// The outcome of ClickObject.
struct ClickResult {
    bool received = false;
    GameObject* hit = nullptr;  // what covers the object, when that is why it was not received
    std::string reason;         // why it was not received
    explicit operator bool() const { return received; }
};

// Pointer and keyboard delivery. Drivers and tests queue events; the queue is processed in the Input
// phase of the next frame, in order, against the scene as laid out at that moment.
class EventSystem {
public:
    static void Inject(InputEvent e);
    static void PointerDown(Vector2 position, int finger = 0);
    static void PointerUp(Vector2 position, int finger = 0);
    static void PointerMove(Vector2 position, int finger = 0);
    static void Wheel(Vector2 position, Vector2 delta);
    static void TypeText(std::string utf8);
    static void PressKey(KeyCode key);

    // Processes everything queued (the runtime calls it every frame, after taking in InputQueue::Main).
    static void Process();
    // Processes one event at once.
    static void Dispatch(const InputEvent& e);

    // Taps the centre of an object now: a press and a release through hit testing. Received when the
    // tap hit the object (or a part of it, or the control it is part of) and a click handler of that
    // group took it; a covered, inactive or inert control does not receive it. Without `why`, the
    // result's reason is left empty (a bot tries thousands of taps and reads none).
    static ClickResult ClickObject(GameObject& go, bool why = true);
    // Whether a tap at the object's centre would land on it (or on a part of it): it is active and
    // nothing covers it there.
    static bool Reaches(GameObject& go);

    static GameObject* currentSelectedGameObject();
    static void SetSelectedGameObject(GameObject* go);

    // Pointer travel (canvas units) before a press becomes a drag.
    static float dragThreshold();
    static void dragThreshold(float units);

    static bool IsPointerDown(int finger);

    // Keys that no selected text input took (shortcuts of a screen): the key and, for Other, its
    // name ("Space"). Listeners are called in the order they joined, after the focus ring (Focus.h)
    // has had its keys.
    using KeyListener = std::function<void(KeyCode key, const std::string& name)>;
    static uint64_t AddKeyListener(KeyListener listener);
    static void RemoveKeyListener(uint64_t id);
    // Forgets pointers, selection and the queues, the window's included (tests, scene changes).
    static void Reset();
};

// Polling state of the pointers.
class Input {
public:
    // Fingers touching the screen now. While a release is being delivered its finger still counts.
    static int touchCount();
    // The last position of finger 0 (the mouse).
    static Vector2 mousePosition();
    static bool GetMouseButton(int button = 0);
};

// The system clipboard as the interface reads it. The driver installs a source (SDL's clipboard);
// tests put text in directly.
class Clipboard {
public:
    static std::string GetText();
    static void SetText(std::string text);
    static void SetSource(std::function<std::string()> reader);
};

}  // namespace engine
