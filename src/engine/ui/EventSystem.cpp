#include "engine/ui/EventSystem.h"

#include <deque>
#include <exception>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/Warnings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

constexpr int kScriptFinger = 1000;  // the finger ClickObject taps with
constexpr int kMouseFinger = 0;      // keeps hovering after a release; touches leave with the finger

// One finger's state between events. enter is the object hit last, rawPress the object hit when
// the press began, press the handler object chosen for that press and drag the one that would take
// a drag.
struct Pointer {
    bool down = false;
    Vector2 position{};
    Vector2 pressPosition{};
    Ref<GameObject> enter, press, rawPress, drag;
    bool dragging = false;
    bool eligibleForClick = false;
};

struct State {
    std::deque<InputEvent> queue;
    std::map<int, Pointer> pointers;
    Ref<GameObject> selected;
    float dragThreshold = 10;
    std::function<std::string()> clipboardSource;
    std::string clipboard;
    // ClickObject's view of its own tap, taken when the click is delivered (the click may destroy
    // what it lands on).
    const GameObject* probeTarget = nullptr;
    bool probeClicked = false, probeRelated = false, probeInert = false;
    bool probeWhy = true;  // the caller reads why a tap was not received
    std::string probeReceiver;
    std::map<uint64_t, EventSystem::KeyListener> keyListeners;
    uint64_t nextKeyListener = 1;
    // The scene's raycast targets in drawing order, good while the scene's change stamp holds: the
    // presses, moves and releases of a frame test against one list instead of walking the scene each.
    std::vector<DrawItem> targets;
    uint64_t targetsStamp = 0;
    bool targetsValid = false;
    // The first points asked of a scene are looked up alone, from the top down, stopping at the
    // first target (a tap between frames asks one or two, and the scene has changed by the next; a
    // look that finds every glowing number under a shade asks one a number); more points at the
    // same stamp build the list. The last point's answer is kept.
    Vector2 lonePoint{};
    GameObject* loneHit = nullptr;
    uint64_t loneStamp = 0;
    int loneWalks = 0;
};
constexpr int kLoneWalks = 16;

State& S() {
    static State s;
    return s;
}

// Disabled behaviours and components on inactive objects get no events.
bool Usable(const Component& c) {
    if (c.IsBehaviour()) return static_cast<const Behaviour&>(c).isActiveAndEnabled();
    return c.gameObject() && c.gameObject()->activeInHierarchy();
}

// Which handler interfaces a component implements, worked out by casts once per component and kept
// in its kind cache: looking for handlers up the tree on every event used to cast every component.
enum HandlerBit : uint32_t {
    // Tells a component found to have no handlers from one not examined yet, whose cache lacks
    // this bit.
    kKnown = 1u << 31,
    kDown = 1u << 0,
    kUp = 1u << 1,
    kClick = 1u << 2,
    kEnter = 1u << 3,
    kExit = 1u << 4,
    kBeginDrag = 1u << 5,
    kDrag = 1u << 6,
    kEndDrag = 1u << 7,
    kScroll = 1u << 8,
    kSelect = 1u << 9,
    kDeselect = 1u << 10,
    kTextInput = 1u << 11,
};

// An interface not listed here gives 0 and so matches no component. A new handler interface needs
// a bit in the enum, a line here and a cast in HandlerBits.
template <class I>
constexpr uint32_t BitOf() {
    if constexpr (std::is_same_v<I, IPointerDownHandler>) return kDown;
    if constexpr (std::is_same_v<I, IPointerUpHandler>) return kUp;
    if constexpr (std::is_same_v<I, IPointerClickHandler>) return kClick;
    if constexpr (std::is_same_v<I, IPointerEnterHandler>) return kEnter;
    if constexpr (std::is_same_v<I, IPointerExitHandler>) return kExit;
    if constexpr (std::is_same_v<I, IBeginDragHandler>) return kBeginDrag;
    if constexpr (std::is_same_v<I, IDragHandler>) return kDrag;
    if constexpr (std::is_same_v<I, IEndDragHandler>) return kEndDrag;
    if constexpr (std::is_same_v<I, IScrollHandler>) return kScroll;
    if constexpr (std::is_same_v<I, ISelectHandler>) return kSelect;
    if constexpr (std::is_same_v<I, IDeselectHandler>) return kDeselect;
    if constexpr (std::is_same_v<I, ITextInputHandler>) return kTextInput;
    return 0;
}

uint32_t HandlerBits(Component& c) {
    uint32_t k = c.kindCache();
    if (k & kKnown) return k;
    // Every copy of a panel brings new components of the same few classes: the casts are made once
    // a class.
    thread_local std::unordered_map<const std::type_info*, uint32_t> byClass;
    const std::type_info* type = &typeid(c);
    if (auto it = byClass.find(type); it != byClass.end()) {
        c.kindCache(it->second);
        return it->second;
    }
    k = kKnown;
    Component* p = &c;
    if (dynamic_cast<IPointerDownHandler*>(p)) k |= kDown;
    if (dynamic_cast<IPointerUpHandler*>(p)) k |= kUp;
    if (dynamic_cast<IPointerClickHandler*>(p)) k |= kClick;
    if (dynamic_cast<IPointerEnterHandler*>(p)) k |= kEnter;
    if (dynamic_cast<IPointerExitHandler*>(p)) k |= kExit;
    if (dynamic_cast<IBeginDragHandler*>(p)) k |= kBeginDrag;
    if (dynamic_cast<IDragHandler*>(p)) k |= kDrag;
    if (dynamic_cast<IEndDragHandler*>(p)) k |= kEndDrag;
    if (dynamic_cast<IScrollHandler*>(p)) k |= kScroll;
    if (dynamic_cast<ISelectHandler*>(p)) k |= kSelect;
    if (dynamic_cast<IDeselectHandler*>(p)) k |= kDeselect;
    if (dynamic_cast<ITextInputHandler*>(p)) k |= kTextInput;
    c.kindCache(k);
    byClass.emplace(type, k);
    return k;
}

template <class I>
bool HasHandler(const GameObject* g) {
    for (auto& c : g->components())
        if ((HandlerBits(*c) & BitOf<I>()) && Usable(*c)) return true;
    return false;
}

// A failure inside an input handler (a tap's, a key's) is reported and the event goes on, as a
// failing frame callback is: one broken handler must not end the game. Handlers that change the
// player's state check what they need before they change anything, so what this stops is whole.
template <class F>
void Guarded(const char* what, const Component* c, LifeToken life, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        std::string where = c && IsAlive(life) && c->gameObject() ? " on " + c->gameObject()->Path() : "";
        Debug::LogException(std::string(what) + where + ": " + e.what());
    }
}

// Every usable handler of kind I on one object; any of them may destroy things on the way.
template <class I, class F>
bool ExecuteOn(GameObject* g, F&& f) {
    if (!g) return false;
    std::vector<std::tuple<I*, const Component*, LifeToken>> hs;
    for (auto& c : g->components())
        if ((HandlerBits(*c) & BitOf<I>()) && Usable(*c))
            hs.emplace_back(dynamic_cast<I*>(c.get()), c.get(), c->life());
    // Not structured bindings: clang 14 cannot capture those in a lambda.
    for (auto& entry : hs) {
        I* h = std::get<0>(entry);
        if (IsAlive(std::get<2>(entry)))
            Guarded("Input handler", std::get<1>(entry), std::get<2>(entry), [&] { f(*h); });
    }
    return !hs.empty();
}

// The nearest object, starting with g itself, that has a usable handler of this kind; null when
// the chain has none.
template <class I>
GameObject* HandlerUp(GameObject* g) {
    for (; g; g = g->parent())
        if (HasHandler<I>(g)) return g;
    return nullptr;
}

// The top-most raycast target under a point, from the frame's list while the scene is unchanged.
GameObject* Raycast(Vector2 point) {
    State& s = S();
    const uint64_t stamp = Scene::changeStamp();
    if (s.targetsValid && s.targetsStamp == stamp) return UiScene::Raycast(point, s.targets);
    if (s.loneStamp != stamp) s.loneWalks = 0;
    if (s.loneWalks > 0 && s.lonePoint == point) return s.loneHit;
    if (s.loneWalks < kLoneWalks) {
        s.lonePoint = point;
        s.loneHit = UiScene::Raycast(point);
        s.loneStamp = stamp;
        ++s.loneWalks;
        return s.loneHit;
    }
    UiScene::Collect(s.targets);
    s.targetsStamp = stamp;
    s.targetsValid = true;
    return UiScene::Raycast(point, s.targets);
}

// A snapshot: later changes to the pointer do not show in data already made, so callers patch
// single fields where they need newer values.
PointerEventData MakeData(int finger, const Pointer& p, Vector2 delta, GameObject* current) {
    PointerEventData d;
    d.pointerId = finger;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.pointerEnter = p.enter.get();
    d.pointerPress = p.press.get();
    d.rawPointerPress = p.rawPress.get();
    d.pointerDrag = p.drag.get();
    d.pointerCurrentRaycast = current;
    d.dragging = p.dragging;
    d.eligibleForClick = p.eligibleForClick;
    return d;
}

// Gives null when either object is null or the two share no root, and the caller then treats both
// chains in full.
GameObject* CommonAncestor(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parent())
        if (x == b || (b && b->IsChildOf(x))) return x;
    return nullptr;
}

// Tells only the objects whose hover state changes. Moving from Panel/A to Panel/B sends exit to A
// and enter to B, while Panel hears nothing. Both chains run from the inner object outwards, exits
// first.
void UpdateEnter(int finger, Pointer& p, GameObject* hit, Vector2 delta) {
    GameObject* old = p.enter.get();
    if (old == hit) return;
    GameObject* common = CommonAncestor(old, hit);
    auto data = MakeData(finger, p, delta, hit);
    // Both chains are fixed before the first call, since handlers may move or destroy objects and
    // change the parent links.
    std::vector<Ref<GameObject>> exits, enters;
    for (GameObject* t = old; t && t != common; t = t->parent()) exits.emplace_back(t);
    for (GameObject* t = hit; t && t != common; t = t->parent()) enters.emplace_back(t);
    p.enter = Ref<GameObject>(hit);
    for (auto& r : exits) ExecuteOn<IPointerExitHandler>(r.get(), [&](auto& h) { h.OnPointerExit(data); });
    for (auto& r : enters) ExecuteOn<IPointerEnterHandler>(r.get(), [&](auto& h) { h.OnPointerEnter(data); });
}

// Null clears the selection. Selecting the same object again sends nothing.
void Select(GameObject* g) {
    State& s = S();
    GameObject* old = s.selected.get();
    if (old == g) return;
    // Stored before the callbacks, so a handler that asks for the selection sees the new object.
    s.selected = Ref<GameObject>(g);
    ExecuteOn<IDeselectHandler>(old, [](auto& h) { h.OnDeselect(); });
    ExecuteOn<ISelectHandler>(g, [](auto& h) { h.OnSelect(); });
}

// Hovering is updated for every move; drag handling follows only while the pointer is down.
void HandleMove(int finger, Pointer& p, Vector2 pos) {
    Vector2 delta = pos - p.position;
    p.position = pos;
    GameObject* hit = Raycast(pos);
    UpdateEnter(finger, p, hit, delta);
    if (!p.down) return;
    GameObject* drag = p.drag.get();
    // Measured from where the press began, not from the last move, so slow drags count too. With a
    // threshold of 10, a press at (0, 0) turns into a drag on reaching (6, 8).
    if (drag && !p.dragging && (pos - p.pressPosition).magnitude() >= S().dragThreshold) {
        p.dragging = true;
        auto data = MakeData(finger, p, delta, hit);
        ExecuteOn<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(data); });
        // A drag taken by another object ends the press: no click will follow.
        if (GameObject* press = p.press.get(); press && press != p.drag.get()) {
            ExecuteOn<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(data); });
            p.press.reset();
        }
        // Applies even when the same object takes both press and drag: once a drag has begun, the
        // release is not a click.
        p.eligibleForClick = false;
    }
    // Read again because OnBeginDrag may have destroyed the object. The move that begins a drag
    // also delivers its first OnDrag.
    if (p.dragging && (drag = p.drag.get())) {
        auto data = MakeData(finger, p, delta, hit);
        ExecuteOn<IDragHandler>(drag, [&](auto& h) { h.OnDrag(data); });
    }
}

void HandleDown(int finger, Pointer& p, Vector2 pos) {
    // A second press of a finger already down is treated as a move, which keeps the running press
    // intact.
    if (p.down) {
        HandleMove(finger, p, pos);
        return;
    }
    Vector2 delta = pos - p.position;
    p.position = pos;
    GameObject* hit = Raycast(pos);
    UpdateEnter(finger, p, hit, delta);
    p.down = true;
    p.pressPosition = pos;
    p.dragging = false;
    p.eligibleForClick = true;
    p.rawPress = Ref<GameObject>(hit);
    // The handlers called by Select may destroy the object, so it is read back through a reference
    // before further use.
    Ref<GameObject> hitRef(hit);

    // Pressing where nothing up the tree can be selected clears the selection.
    Select(HandlerUp<ISelectHandler>(hit));
    hit = hitRef.get();

    auto data = MakeData(finger, p, delta, hit);
    GameObject* press = HandlerUp<IPointerDownHandler>(hit);
    GameObject* dragObj = HandlerUp<IDragHandler>(hit);
    if (press) {
        // The data was made before p.press was set, so the field is filled in by hand for the
        // handler.
        data.pointerPress = press;
        ExecuteOn<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(data); });
    } else {
        // Without a press handler the click handler stands in, so that HandleUp has an object to
        // compare its click target with.
        press = HandlerUp<IPointerClickHandler>(hit);
    }
    p.press = Ref<GameObject>(press);
    p.drag = Ref<GameObject>(dragObj);
}

// The same object, or one an ancestor of the other, in either direction.
bool Related(const GameObject* a, const GameObject* b) {
    return a && b && (a == b || a->IsChildOf(b) || b->IsChildOf(a));
}

void HandleUp(int finger, Pointer& p, Vector2 pos) {
    if (!p.down) {
        HandleMove(finger, p, pos);
        return;
    }
    if (!(pos == p.position)) HandleMove(finger, p, pos);
    GameObject* hit = Raycast(pos);
    auto data = MakeData(finger, p, {}, hit);
    // The finger still counts as touching while its release is delivered.
    Ref<GameObject> press = p.press;
    if (GameObject* g = press.get()) ExecuteOn<IPointerUpHandler>(g, [&](auto& h) { h.OnPointerUp(data); });
    hit = Raycast(pos);
    GameObject* clickTarget = HandlerUp<IPointerClickHandler>(hit);
    if (GameObject* g = press.get(); g && g == clickTarget && p.eligibleForClick) {
        data.pointerCurrentRaycast = hit;
        State& s = S();
        if (s.probeTarget && !s.probeClicked) {
            s.probeClicked = true;
            if (s.probeWhy) s.probeReceiver = g->Path();
            s.probeRelated = Related(g, s.probeTarget);
            auto* sel = g->GetComponent<Selectable>();
            s.probeInert = sel && !sel->IsInteractable();
        }
        ExecuteOn<IPointerClickHandler>(g, [&](auto& h) { h.OnPointerClick(data); });
    }
    if (p.dragging)
        if (GameObject* d = p.drag.get()) ExecuteOn<IEndDragHandler>(d, [&](auto& h) { h.OnEndDrag(data); });
    p.down = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.press.reset();
    p.rawPress.reset();
    p.drag.reset();
    if (finger != kMouseFinger) UpdateEnter(finger, p, nullptr, {});
}

// Moves the stored position but leaves hovering and dragging to the next move event.
void HandleWheel(int finger, Pointer& p, Vector2 pos, Vector2 delta) {
    p.position = pos;
    GameObject* hit = Raycast(pos);
    auto data = MakeData(finger, p, {}, hit);
    data.scrollDelta = delta;
    if (GameObject* g = HandlerUp<IScrollHandler>(hit))
        ExecuteOn<IScrollHandler>(g, [&](auto& h) { h.OnScroll(data); });
}

// The initialiser registers the input hook as a side effect, so no other code has to start the
// event system.
const bool g_hook = [] {
    // What the window collected since the last frame joins the queue first, in the order it came.
    Runtime::AddHook(Runtime::Phase::Input, [] {
        for (auto& e : InputQueue::Main().Drain()) EventSystem::Inject(std::move(e));
        EventSystem::Process();
    });
    return true;
}();

}  // namespace

// Only queues; nothing is delivered until Process runs.
void EventSystem::Inject(InputEvent e) {
    S().queue.push_back(std::move(e));
}

void EventSystem::PointerDown(Vector2 pos, int finger) {
    Inject({InputEvent::Kind::PointerDown, finger, pos, {}, {}, KeyCode::None});
}
void EventSystem::PointerUp(Vector2 pos, int finger) {
    Inject({InputEvent::Kind::PointerUp, finger, pos, {}, {}, KeyCode::None});
}
void EventSystem::PointerMove(Vector2 pos, int finger) {
    Inject({InputEvent::Kind::PointerMove, finger, pos, {}, {}, KeyCode::None});
}
void EventSystem::Wheel(Vector2 pos, Vector2 delta) {
    Inject({InputEvent::Kind::Wheel, kMouseFinger, pos, delta, {}, KeyCode::None});
}
void EventSystem::TypeText(std::string utf8) {
    Inject({InputEvent::Kind::Text, 0, {}, {}, std::move(utf8), KeyCode::None});
}
void EventSystem::PressKey(KeyCode key) {
    Inject({InputEvent::Kind::Key, 0, {}, {}, {}, key});
}

void EventSystem::Process() {
    State& s = S();
    if (s.queue.empty()) return;
    // Positions must be current before any ray cast. It is done once per batch, so layout changes
    // made by a handler are not worked in here for the events after it.
    LayoutRebuilder::RebuildAll();
    // Handlers may queue more; those wait for the next frame.
    auto batch = std::move(s.queue);
    // A moved-from deque has unspecified contents, so it is emptied explicitly before handlers can
    // add to it.
    s.queue.clear();
    for (auto& e : batch) Dispatch(e);
}

void EventSystem::Dispatch(const InputEvent& e) {
    State& s = S();
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            if (e.finger != kScriptFinger) Focus::PointerPressed();
            HandleDown(e.finger, s.pointers[e.finger], e.position);
            break;
        case InputEvent::Kind::PointerUp:
            HandleUp(e.finger, s.pointers[e.finger], e.position);
            break;
        case InputEvent::Kind::PointerMove:
            HandleMove(e.finger, s.pointers[e.finger], e.position);
            break;
        case InputEvent::Kind::Wheel:
            HandleWheel(e.finger, s.pointers[e.finger], e.position, e.delta);
            break;
        case InputEvent::Kind::Text:
            ExecuteOn<ITextInputHandler>(s.selected.get(), [&](auto& h) { h.OnTextInput(e.text); });
            break;
        case InputEvent::Kind::Key: {
            bool taken = false;
            ExecuteOn<ITextInputHandler>(s.selected.get(), [&](auto& h) {
                if (!h.TakesKeys()) return;
                taken = true;
                h.OnKey(e.key);
            });
            if (taken) break;
            bool pressed = true;  // a press that failed was still this key's
            Guarded("Key press", nullptr, {}, [&] { pressed = Focus::HandleKey(e); });
            if (pressed) break;
            // A listener may join or leave others: call a copy, skipping those removed meanwhile.
            auto listeners = s.keyListeners;
            for (auto& listener : listeners)
                if (s.keyListeners.count(listener.first))
                    Guarded("Key listener", nullptr, {}, [&] { listener.second(e.key, e.text); });
            break;
        }
    }
}

ClickResult EventSystem::ClickObject(GameObject& go, bool why) {
    ClickResult r;
    if (!go.alive() || !go.inScene() || !go.activeInHierarchy()) {
        if (why) r.reason = "'" + go.name() + "' is not active in the scene";
        return r;
    }
    LayoutRebuilder::RebuildAll();
    Vector2 c = go.transform().worldCenter();
    r.hit = Raycast(c);
    if (!r.hit) {
        if (why) r.reason = "nothing that takes pointer events is at the centre of '" + go.Path() + "'";
        return r;
    }
    if (!Related(r.hit, &go)) {
        BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
        if (why) r.reason = "'" + go.Path() + "' is covered by '" + r.hit->Path() + "'";
        BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
        return r;
    }
    std::string path = why ? go.Path() : std::string();  // the tap may destroy it
    State& s = S();
    s.probeTarget = &go;
    s.probeWhy = why;
    s.probeClicked = s.probeRelated = s.probeInert = false;
    Dispatch({InputEvent::Kind::PointerDown, kScriptFinger, c, {}, {}, KeyCode::None});
    Dispatch({InputEvent::Kind::PointerUp, kScriptFinger, c, {}, {}, KeyCode::None});
    s.pointers.erase(kScriptFinger);
    s.probeTarget = nullptr;
    r.hit = nullptr;  // it may be gone by now
    if (!s.probeClicked) {
        if (why) r.reason = "no click handler took the tap on '" + path + "'";
        return r;
    }
    if (!s.probeRelated) {
        if (why) r.reason = "the tap was taken by '" + s.probeReceiver + "'";
        return r;
    }
    if (s.probeInert) {
        if (why) r.reason = "'" + s.probeReceiver + "' is not interactable";
        return r;
    }
    r.received = true;
    return r;
}

// The check ClickObject makes before tapping, without sending any event.
bool EventSystem::Reaches(GameObject& go) {
    if (!go.alive() || !go.inScene() || !go.activeInHierarchy()) return false;
    LayoutRebuilder::RebuildAll();
    GameObject* hit = Raycast(go.transform().worldCenter());
    return hit && Related(hit, &go);
}

GameObject* EventSystem::currentSelectedGameObject() {
    return S().selected.get();
}
void EventSystem::SetSelectedGameObject(GameObject* go) {
    Select(go);
}

float EventSystem::dragThreshold() {
    return S().dragThreshold;
}
void EventSystem::dragThreshold(float units) {
    S().dragThreshold = units;
}

bool EventSystem::IsPointerDown(int finger) {
    auto it = S().pointers.find(finger);
    return it != S().pointers.end() && it->second.down;
}

uint64_t EventSystem::AddKeyListener(KeyListener listener) {
    State& s = S();
    // Ids start at 1 and are not reused, so 0 can stand for no listener. The map sorts by id, so
    // listeners are called in the order they joined.
    uint64_t id = s.nextKeyListener++;
    s.keyListeners.emplace(id, std::move(listener));
    return id;
}

void EventSystem::RemoveKeyListener(uint64_t id) {
    S().keyListeners.erase(id);
}

void EventSystem::Reset() {
    State& s = S();
    s.queue.clear();
    InputQueue::Main().Clear();
    s.pointers.clear();
    s.selected.reset();
    s.probeTarget = nullptr;
    s.targets.clear();
    s.targetsValid = false;
    s.loneWalks = 0;
    Focus::Reset();
}

// Counts pointers held down, including the mouse while its button is pressed; hovering ones do not
// count.
int Input::touchCount() {
    int n = 0;
    for (auto& [id, p] : S().pointers)
        if (p.down) ++n;
    return n;
}

Vector2 Input::mousePosition() {
    auto it = S().pointers.find(kMouseFinger);
    // Gives (0, 0) until the first event of that pointer arrives.
    return it == S().pointers.end() ? Vector2{} : it->second.position;
}

bool Input::GetMouseButton(int button) {
    // Only button 0 is tracked; other buttons read as not pressed.
    return button == 0 && EventSystem::IsPointerDown(kMouseFinger);
}

std::string Clipboard::GetText() {
    State& s = S();
    // A source, when set, takes precedence over the stored text and is asked anew on each call.
    return s.clipboardSource ? s.clipboardSource() : s.clipboard;
}
void Clipboard::SetText(std::string text) {
    // The source is dropped so that the text just set is what GetText returns.
    S().clipboardSource = nullptr;
    S().clipboard = std::move(text);
}
void Clipboard::SetSource(std::function<std::string()> reader) {
    // The stored text stays and is used again if an empty reader is set.
    S().clipboardSource = std::move(reader);
}

}  // namespace engine
