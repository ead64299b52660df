#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

BINGO_REGISTER_COMPONENT(FocusRing);

namespace {

struct State {
    Focus::ScopeProvider provider;
    Focus::DefaultProvider defaults;
    Ref<GameObject> scope;
    Ref<GameObject> current;
    Ref<GameObject> lastDefault;  // the scope's default at the last look, to see it change
    bool shown = false;
    bool synced = false;  // Refresh's last look, and the scene's change stamp then
    uint64_t syncStamp = 0;
    // Each scope's recently focused controls, the latest last, so that closing a dialog (a panel on
    // top, or a box inside the panel) brings the ring back where it was.
    struct History {
        Ref<GameObject> scope;
        std::vector<Ref<GameObject>> controls;
    };
    std::map<const GameObject*, History> memory;
};

State& S() {
    static State s;
    return s;
}

struct Box {
    float left, bottom, right, top;
    Vector2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
};

Box BoxOf(const GameObject& go) {
    auto c = go.transform().GetWorldCorners();
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

bool Within(const GameObject* go, const GameObject* root) {
    return go && root && (go == root || go->IsChildOf(root));
}

// The focusable controls under a root, in reading order: Selectables and focus-press handlers.
std::vector<GameObject*> ControlsOf(GameObject& root) {
    std::vector<GameObject*> out;
    auto add = [&](GameObject* go) {
        if (go && std::find(out.begin(), out.end(), go) == out.end() && EventSystem::Reaches(*go))
            out.push_back(go);
    };
    for (Selectable* s : root.GetComponentsInChildren<Selectable>())
        if (s->isActiveAndEnabled() && s->IsInteractable()) add(s->gameObject());
    for (Behaviour* b : root.GetComponentsInChildren<Behaviour>())
        if (auto* h = dynamic_cast<IFocusPressHandler*>(b); h && b->isActiveAndEnabled() && h->TakesFocus())
            add(b->gameObject());
    return Focus::ReadingOrder(std::move(out));
}

IFocusPressHandler* PressHandlerOf(GameObject& go) {
    for (auto& c : go.components())
        if (auto* h = dynamic_cast<IFocusPressHandler*>(c.get())) return h;
    return nullptr;
}

std::vector<GameObject*> Scopes() {
    State& s = S();
    if (s.provider) return s.provider();
    std::vector<GameObject*> roots;
    for (auto& r : Scene::Active().roots())
        if (r->activeInHierarchy()) roots.push_back(r.get());
    // Later roots draw over earlier ones.
    std::reverse(roots.begin(), roots.end());
    return roots;
}

constexpr size_t kHistory = 8;

void Remember() {
    State& s = S();
    std::erase_if(s.memory, [](const auto& kv) { return !kv.second.scope; });
    if (!s.scope || !s.current) return;
    auto& h = s.memory[s.scope.get()];
    if (h.scope.get() != s.scope.get()) h = {s.scope, {}};
    GameObject* cur = s.current.get();
    std::erase_if(h.controls, [&](const Ref<GameObject>& r) { return !r || r.get() == cur; });
    h.controls.push_back(s.current);
    if (h.controls.size() > kHistory) h.controls.erase(h.controls.begin());
}

// The latest control of the scope's history that can take focus now, or null.
GameObject* Recall(GameObject* scope, const std::vector<GameObject*>& controls) {
    State& s = S();
    auto it = s.memory.find(scope);
    if (it == s.memory.end() || it->second.scope.get() != scope) return nullptr;
    auto& list = it->second.controls;
    for (auto r = list.rbegin(); r != list.rend(); ++r)
        if (GameObject* go = r->get();
            go && std::find(controls.begin(), controls.end(), go) != controls.end())
            return go;
    return nullptr;
}

// The scope's default control when it can have the ring now: shown in the scope and uncovered. It
// may be inert for a moment (the call button while a ball rolls in), as a kept control may.
GameObject* DefaultOf(GameObject* scope, const std::vector<GameObject*>& controls) {
    State& s = S();
    if (!s.defaults || !scope) return nullptr;
    GameObject* go = s.defaults(*scope);
    if (!go || !Within(go, scope) || !go->activeInHierarchy()) return nullptr;
    if (std::find(controls.begin(), controls.end(), go) != controls.end() || EventSystem::Reaches(*go))
        return go;
    return nullptr;
}

// Where the ring goes in a scope when it has no control there to keep: the scope's default, else
// the latest control it had there, else the first.
GameObject* Arrive(GameObject* scope, const std::vector<GameObject*>& controls) {
    if (GameObject* d = DefaultOf(scope, controls)) return d;
    if (GameObject* back = Recall(scope, controls)) return back;
    return controls.front();
}

// Puts the state on the top-most scope that has controls, and the focus on a control of it: the one
// it had there before when it still can, else as Arrive says. Returns that scope's controls.
std::vector<GameObject*> Sync() {
    State& s = S();
    std::vector<GameObject*> controls;
    GameObject* scope = nullptr;
    for (GameObject* root : Scopes()) {
        if (!root || !root->activeInHierarchy()) continue;
        controls = ControlsOf(*root);
        if (!controls.empty()) {
            scope = root;
            break;
        }
    }
    if (!scope) {
        s.scope = nullptr;
        s.current = nullptr;
        s.lastDefault = nullptr;
        return controls;
    }
    GameObject* wanted = DefaultOf(scope, controls);
    if (s.scope.get() != scope) {
        s.scope = scope;
        s.current = Arrive(scope, controls);
    } else if (wanted && wanted != s.lastDefault.get()) {
        // The panel moved on (a box opened or closed inside it, a pick was spent): the ring follows
        // to what it offers now.
        s.current = wanted;
    }
    s.lastDefault = wanted;
    // A control that is inert for a moment (a button waiting out an animation) keeps the focus while
    // it is shown and uncovered in the scope; one that went away, or that a box inside the panel now
    // covers, gives it to the scope's default, else to the latest control before it that can take
    // it, else to the first.
    GameObject* cur = s.current.get();
    bool listed = cur && std::find(controls.begin(), controls.end(), cur) != controls.end();
    if (!listed && (!cur || !Within(cur, scope) || !EventSystem::Reaches(*cur)))
        s.current = Arrive(scope, controls);
    Remember();
    return controls;
}

// The focus list with the focused control in it, in reading order, and its place there.
std::vector<GameObject*> WithCurrent(std::vector<GameObject*> controls, size_t& at) {
    GameObject* cur = S().current.get();
    if (cur && std::find(controls.begin(), controls.end(), cur) == controls.end()) {
        controls.push_back(cur);
        controls = Focus::ReadingOrder(std::move(controls));
    }
    auto it = std::find(controls.begin(), controls.end(), cur);
    at = it == controls.end() ? 0 : size_t(it - controls.begin());
    return controls;
}

}  // namespace

void Focus::SetScopeProvider(ScopeProvider provider) {
    S().provider = std::move(provider);
}

void Focus::SetDefaultProvider(DefaultProvider provider) {
    S().defaults = std::move(provider);
}

GameObject* Focus::Scope() {
    Sync();
    return S().scope.get();
}

std::vector<GameObject*> Focus::Controls() {
    return Sync();
}

std::vector<GameObject*> Focus::ReadingOrder(std::vector<GameObject*> controls) {
    struct Item {
        GameObject* s;
        Box box;
    };
    std::vector<Item> items;
    for (GameObject* go : controls)
        if (go) items.push_back({go, BoxOf(*go)});
    // Higher first (y grows upwards); ties left to right, so the order never depends on the input's.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        Vector2 ca = a.box.centre(), cb = b.box.centre();
        if (ca.y != cb.y) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    std::vector<GameObject*> out;
    for (size_t i = 0; i < items.size();) {
        // A row: the first control left and every later one whose centre is within its height.
        size_t end = i + 1;
        while (end < items.size() && items[end].box.centre().y >= items[i].box.bottom) ++end;
        std::stable_sort(items.begin() + long(i), items.begin() + long(end),
                         [](const Item& a, const Item& b) { return a.box.centre().x < b.box.centre().x; });
        for (; i < end; ++i) out.push_back(items[i].s);
    }
    return out;
}

GameObject* Focus::Current() {
    Sync();
    return S().current.get();
}

bool Focus::RingShown() {
    return S().shown && Current();
}

bool Focus::Set(GameObject* control) {
    auto controls = Sync();
    State& s = S();
    for (GameObject* c : controls)
        if (c == control) {
            s.current = control;
            s.shown = true;
            Remember();
            return true;
        }
    return false;
}

bool Focus::Step(int direction) {
    auto controls = Sync();
    State& s = S();
    if (controls.empty()) return false;
    if (!s.shown) {
        s.shown = true;
        return true;
    }
    size_t at = 0;
    controls = WithCurrent(std::move(controls), at);
    size_t n = controls.size();
    size_t next = direction >= 0 ? (at + 1) % n : (at + n - 1) % n;
    s.current = controls[next];
    Remember();
    return true;
}

bool Focus::MoveToward(Vector2 direction) {
    auto controls = Sync();
    State& s = S();
    if (controls.empty()) return false;
    if (!s.shown) {
        s.shown = true;
        return true;
    }
    GameObject* cur = s.current.get();
    Vector2 from = BoxOf(*cur).centre();
    // Along the way counts once and off it twice, so a straight neighbour beats a diagonal one; those
    // within 45 degrees of the way come first, then anything ahead at all.
    GameObject* best = nullptr;
    bool bestInCone = false;
    float bestScore = 0;
    for (GameObject* go : controls) {
        if (go == cur) continue;
        Vector2 d = BoxOf(*go).centre() - from;
        float along = d.x * direction.x + d.y * direction.y;
        float across = std::fabs(d.x * direction.y - d.y * direction.x);
        if (along <= 0.5f) continue;
        bool inCone = across <= along;
        float score = along + 2 * across;
        if (!best || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = go;
            bestInCone = inCone;
            bestScore = score;
        }
    }
    if (best) {
        s.current = best;
        Remember();
    }
    return true;
}

bool Focus::Press() {
    Sync();
    State& s = S();
    GameObject* cur = s.current.get();
    if (!cur) return false;
    if (IFocusPressHandler* h = PressHandlerOf(*cur)) {
        if (!h->TakesFocus() || !EventSystem::Reaches(*cur)) return false;
        h->OnFocusPress();
        return true;
    }
    return static_cast<bool>(EventSystem::ClickObject(*cur));
}

void Focus::HideRing() {
    S().shown = false;
}

bool Focus::HandleKey(const InputEvent& e) {
    switch (e.key) {
        case KeyCode::Tab:
            Step(e.shift ? -1 : 1);
            return true;
        case KeyCode::Left:
            return MoveToward({-1, 0});
        case KeyCode::Right:
            return MoveToward({1, 0});
        case KeyCode::Up:
            return MoveToward({0, 1});
        case KeyCode::Down:
            return MoveToward({0, -1});
        case KeyCode::Return:
            if (!RingShown()) return false;
            Press();
            return true;
        case KeyCode::Other:
            // Space presses the focused control only while the ring is shown; otherwise it is the
            // screen's own shortcut.
            if (e.text != "Space" || !RingShown()) return false;
            Press();
            return true;
        default:
            return false;
    }
}

void Focus::PointerPressed() {
    S().shown = false;
}

void Focus::Refresh() {
    // Where the ring belongs changes only with what hit testing sees (keys look for themselves).
    State& s = S();
    if (!s.shown) return;
    uint64_t stamp = Scene::changeStamp();
    if (s.synced && stamp == s.syncStamp) return;
    Sync();
    s.synced = true;
    s.syncStamp = Scene::changeStamp();
}

void Focus::Reset() {
    State& s = S();
    s.scope = nullptr;
    s.current = nullptr;
    s.lastDefault = nullptr;
    s.shown = false;
    s.synced = false;
    s.memory.clear();
}

// ---- the ring ----

void FocusRing::Awake() {
    GameObject* self = gameObject();
    if (!self) return;
    GameObject* ring = GameObject::Create("FocusRing", self);
    auto& rt = ring->transform();
    rt.anchorMin({0.5f, 0.5f});
    rt.anchorMax({0.5f, 0.5f});
    rt.pivot({0.5f, 0.5f});
    auto* canvas = ring->AddComponent<Canvas>();
    canvas->overrideSorting(true);
    canvas->sortingOrder(kSortingOrder);
    auto* img = ring->AddComponent<Image>();
    img->spritePath(kSprite);
    img->type(Image::Type::Sliced);
    img->raycastTarget(false);
    ring->SetActive(false);
    ring_ = ring;
}

void FocusRing::LateUpdate() {
    Focus::Refresh();
    GameObject* ring = ring_.get();
    if (!ring) return;
    State& s = S();
    GameObject* target = s.shown ? s.current.get() : nullptr;
    if (!target || !target->activeInHierarchy()) {
        if (ring->activeSelf()) {
            ring->SetActive(false);
            Runtime::WakeIn(0);
        }
        return;
    }
    Box b = BoxOf(*target);
    b = {b.left - kPadding, b.bottom - kPadding, b.right + kPadding, b.top + kPadding};
    // A control as big as the screen (a guide's shade) still shows its ring, at the screen's edge.
    if (GameObject* parent = ring->parent()) {
        Box area = BoxOf(*parent);
        if (area.right > area.left && area.top > area.bottom)
            b = {std::max(b.left, area.left), std::max(b.bottom, area.bottom), std::min(b.right, area.right),
                 std::min(b.top, area.top)};
    }
    auto& rt = ring->transform();
    Vector3 scale = ring->parent() ? ring->parent()->transform().lossyScale() : Vector3{1, 1, 1};
    float sx = scale.x != 0 ? scale.x : 1, sy = scale.y != 0 ? scale.y : 1;
    Vector2 c = b.centre();
    // The ring follows its control a frame late (layout settles after this), so a move is looked at
    // again in the next frame.
    const std::array<float, 4> box{b.left, b.bottom, b.right, b.top};
    if (!ring->activeSelf() || box != shownBox_) Runtime::WakeIn(0);
    shownBox_ = box;
    rt.position({c.x, c.y, 0});
    rt.SetSize({(b.right - b.left) / sx, (b.top - b.bottom) / sy});
    if (!ring->activeSelf()) ring->SetActive(true);
}

void FocusRing::OnDestroy() {
    ring_ = nullptr;
}

}  // namespace engine
