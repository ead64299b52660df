#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

BINGO_REGISTER_COMPONENT(FocusRing);

namespace {

struct State {
    Focus::ScopeProvider provider;
    Ref<GameObject> scope;
    Ref<GameObject> current;
    bool shown = false;
    // Each scope's last focused control, so that closing a dialog brings the ring back where it was.
    std::map<const GameObject*, std::pair<Ref<GameObject>, Ref<GameObject>>> memory;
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

bool Focusable(Selectable& s) {
    GameObject* go = s.gameObject();
    return go && s.isActiveAndEnabled() && s.IsInteractable() && EventSystem::Reaches(*go);
}

// The focusable controls under a root, in reading order.
std::vector<Selectable*> ControlsOf(GameObject& root) {
    std::vector<Selectable*> out;
    for (Selectable* s : root.GetComponentsInChildren<Selectable>())
        if (Focusable(*s)) out.push_back(s);
    return Focus::ReadingOrder(std::move(out));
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

void Remember() {
    State& s = S();
    if (s.scope && s.current) s.memory[s.scope.get()] = {s.scope, s.current};
    std::erase_if(s.memory, [](const auto& kv) { return !kv.second.first; });
}

// Puts the state on the top-most scope that has controls, and the focus on a control of it: the one
// it had there before when it still can, else the first. Returns that scope's controls.
std::vector<Selectable*> Sync() {
    State& s = S();
    std::vector<Selectable*> controls;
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
        return controls;
    }
    auto listed = [&](GameObject* go) {
        return std::any_of(controls.begin(), controls.end(), [&](Selectable* c) { return c->gameObject() == go; });
    };
    if (s.scope.get() != scope) {
        s.scope = scope;
        s.current = nullptr;
        if (auto it = s.memory.find(scope);
            it != s.memory.end() && it->second.first.get() == scope && listed(it->second.second.get()))
            s.current = it->second.second;
    }
    // A control that is inert for a moment (a button waiting out an animation) keeps the focus while
    // it is still shown in the scope; one that went away gives it to the first.
    GameObject* cur = s.current.get();
    if (!cur || !cur->activeInHierarchy() || !Within(cur, scope)) s.current = controls.front()->gameObject();
    Remember();
    return controls;
}

// The focus list with the focused control in it, in reading order, and its place there.
std::vector<Selectable*> WithCurrent(std::vector<Selectable*> controls, size_t& at) {
    State& s = S();
    GameObject* cur = s.current.get();
    auto has = [&] {
        return std::find_if(controls.begin(), controls.end(), [&](Selectable* c) { return c->gameObject() == cur; });
    };
    if (has() == controls.end())
        if (auto* sel = cur ? cur->GetComponent<Selectable>() : nullptr) {
            controls.push_back(sel);
            controls = Focus::ReadingOrder(std::move(controls));
        }
    auto it = has();
    at = it == controls.end() ? 0 : size_t(it - controls.begin());
    return controls;
}

}  // namespace

void Focus::SetScopeProvider(ScopeProvider provider) {
    S().provider = std::move(provider);
}

GameObject* Focus::Scope() {
    Sync();
    return S().scope.get();
}

std::vector<Selectable*> Focus::Controls() {
    return Sync();
}

std::vector<Selectable*> Focus::ReadingOrder(std::vector<Selectable*> controls) {
    struct Item {
        Selectable* s;
        Box box;
    };
    std::vector<Item> items;
    for (Selectable* s : controls)
        if (s && s->gameObject()) items.push_back({s, BoxOf(*s->gameObject())});
    // Higher first (y grows upwards); ties left to right, so the order never depends on the input's.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        Vector2 ca = a.box.centre(), cb = b.box.centre();
        if (ca.y != cb.y) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    std::vector<Selectable*> out;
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
    for (Selectable* c : controls)
        if (c->gameObject() == control) {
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
    s.current = controls[next]->gameObject();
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
    for (Selectable* c : controls) {
        GameObject* go = c->gameObject();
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
    if (S().shown) Sync();
}

void Focus::Reset() {
    State& s = S();
    s.scope = nullptr;
    s.current = nullptr;
    s.shown = false;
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
        if (ring->activeSelf()) ring->SetActive(false);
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
    rt.position({c.x, c.y, 0});
    rt.SetSize({(b.right - b.left) / sx, (b.top - b.bottom) / sy});
    if (!ring->activeSelf()) ring->SetActive(true);
}

void FocusRing::OnDestroy() {
    ring_ = nullptr;
}

}  // namespace engine
