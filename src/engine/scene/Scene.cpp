#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

// A failure inside a frame callback is reported and the frame goes on, as the engine always does.
// The callback may have destroyed its own component, so only a live one is asked for its name (one
// that did not die meanwhile is still there to ask whether it lives).
template <class F>
void Guarded(const char* what, Component& c, F&& f) {
    DeathWatch watch(c);
    try {
        f();
    } catch (const std::exception& e) {
        const bool alive = !watch.died() && c.alive();
        Debug::LogException(std::string(what) + " of " + (alive ? c.name() : std::string("(destroyed)")) +
                            ": " + e.what());
    }
}

}  // namespace

// ---- Component / Behaviour ----

void NoteSceneChange() {
    Scene::NoteChange();
}

RectTransform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->inScene() && gameObject()->activeInHierarchy();
}

void Behaviour::enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Scene::NoteChange();
    if (gameObject() && (tags() & kTagLayout)) {
        gameObject()->MarkLayoutDirty();
        gameObject()->LayoutPlaceChanged();
    }
    if (!awoken_ || !gameObject() || !gameObject()->inScene() || !gameObject()->activeInHierarchy()) return;
    if (on)
        InternalEnable();
    else
        InternalDisable();
}

void Behaviour::InternalAwake() {
    if (awoken_) return;
    awoken_ = true;
    Scene::Active().Register(*this);
    Guarded("Awake", *this, [&] { Awake(); });
}

void Behaviour::InternalEnable() {
    if (enableCalled_ || !enabled_) return;
    enableCalled_ = true;
    Guarded("OnEnable", *this, [&] { OnEnable(); });
}

void Behaviour::InternalDisable() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    Guarded("OnDisable", *this, [&] { OnDisable(); });
}

Behaviour::~Behaviour() {
    // Freed without a destroy call (an object moved out of the scene and dropped with its holder):
    // the scene must not keep calling it.
    if (sceneIndex_ != static_cast<size_t>(-1)) Scene::Active().Unregister(*this);
}

void Behaviour::InternalDestroy() {
    InternalDisable();
    StopAllCoroutines();
    if (awoken_) Guarded("OnDestroy", *this, [&] { OnDestroy(); });
    Scene::Active().Unregister(*this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() +
                        "' is inactive!");
        return {};
    }
    return Routines::Start(std::move(routine), life(), this);
}

void Behaviour::StopCoroutine(const Coroutine& c) {
    Routines::Stop(c);
}
void Behaviour::StopAllCoroutines() {
    Routines::StopAll(this);
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, so nothing sees a half-destroyed parent.
    children_.clear();
    componentTagList_.clear();  // a walk meanwhile sees no components rather than dying ones
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto* go = new GameObject(std::move(name));
    std::unique_ptr<GameObject> owned(go);
    Scene& s = Scene::Active();
    Scene::NoteChange();
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(std::move(owned));
        go->RefreshActive();
        go->SetSceneRecursive(parent->scene_);
        go->LayoutPlaceChanged();
        if (go->activeInHierarchy() && go->inScene()) s.Activate(*go);
    } else {
        s.roots_.push_back(std::move(owned));
        go->SetSceneRecursive(&s);
        s.Activate(*go);
    }
    return go;
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

void GameObject::RefreshActive() {
    bool on = active_ && (!parent_ || parent_->activeInHierarchy_);
    if (on == activeInHierarchy_) return;  // the subtree's flags follow from this one's
    activeInHierarchy_ = on;
    for (auto& c : children_)
        if (c->active_) c->RefreshActive();
}

void GameObject::RefreshTags() {
    uint32_t t = 0;
    for (auto& c : components_) t |= c->tags();
    bool had = (tags_ & kTagLayout) != 0, has = (t & kTagLayout) != 0;
    tags_ = t;
    if (had == has) return;
    layoutBelow_ += has ? 1 : -1;
    AddLayoutBelowToAncestors(has ? 1 : -1);
}

void GameObject::AddLayoutBelowToAncestors(int n) {
    if (n == 0) return;
    for (GameObject* g = parent_; g; g = g->parent_) g->layoutBelow_ += n;
}

void GameObject::MarkLayoutDirty() {
    // A layout group's preferred size follows its children, so the groups above that place it (and
    // may size it) run again too.
    for (GameObject* g = this; g; g = g->parent_) {
        if (g->tags_ & kTagLayout) g->layoutDirt_ |= kLayoutSelf;
        if (!g->parent_ || !(g->parent_->tags_ & kTagLayoutGroup)) break;
    }
    Scene::layoutPending_ = true;
}

void GameObject::LayoutSizeChanged() {
    if (layoutBelow_ > 0) {
        layoutDirt_ |= kLayoutSubtree;
        Scene::layoutPending_ = true;
    }
    LayoutPlaceChanged();
}

void GameObject::LayoutPlaceChanged() {
    if (parent_ && (parent_->tags_ & kTagLayoutGroup)) parent_->MarkLayoutDirty();
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    // The flag changes first: callbacks see the new state, and may destroy this object.
    active_ = on;
    RefreshActive();
    Scene::NoteChange();
    LayoutSizeChanged();  // a subtree that was skipped while off is laid out again
    if (!inScene() || !parentActive) return;
    if (on)
        Scene::Active().Activate(*this);
    else
        Scene::Active().Deactivate(*this);
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

void GameObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->SetSceneRecursive(s);
}

GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    raw->RefreshActive();
    raw->AddLayoutBelowToAncestors(raw->layoutBelow_);
    Scene::NoteChange();
    raw->LayoutSizeChanged();
    raw->SetSceneRecursive(scene_);
    if (inScene() && raw->activeInHierarchy()) Scene::Active().Activate(*raw);
    return raw;
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            auto owned = std::move(*it);
            children_.erase(it);
            owned->AddLayoutBelowToAncestors(-owned->layoutBelow_);
            owned->LayoutPlaceChanged();
            Scene::NoteChange();
            owned->parent_ = nullptr;
            owned->RefreshActive();
            return owned;
        }
    return nullptr;
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == this || (newParent && newParent->IsChildOf(this))) {
        Debug::LogError("Cannot make '" + name_ + "' a child of itself or of its own descendant");
        return;
    }
    Scene& s = Scene::Active();
    bool wasActive = inScene() && activeInHierarchy();
    std::unique_ptr<GameObject> owned;
    if (parent_) {
        owned = parent_->DetachChild(this);
    } else {
        for (auto it = s.roots_.begin(); it != s.roots_.end(); ++it)
            if (it->get() == this) {
                owned = std::move(*it);
                s.roots_.erase(it);
                break;
            }
    }
    if (!owned) {
        Debug::LogError("SetParent: '" + name_ + "' is owned elsewhere (a template cannot be moved)");
        return;
    }
    Scene* target = newParent ? newParent->scene_ : &s;
    bool willBeActive = target && active_ && (!newParent || newParent->activeInHierarchy());
    if (wasActive && !willBeActive) s.Deactivate(*this);
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(owned));
    else
        s.roots_.push_back(std::move(owned));
    RefreshActive();
    AddLayoutBelowToAncestors(layoutBelow_);
    Scene::NoteChange();
    LayoutSizeChanged();
    SetSceneRecursive(target);
    if (!wasActive && willBeActive) s.Activate(*this);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : Scene::Active().roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : Scene::Active().roots_;
    int cur = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) cur = static_cast<int>(i);
    if (cur < 0) return;
    int last = static_cast<int>(list.size()) - 1;
    if (index < 0 || index > last) index = last;
    if (index == cur) return;
    auto owned = std::move(list[cur]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(owned));
    Scene::NoteChange();
    LayoutPlaceChanged();
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = parent_; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.gameObject_ = this;
    components_.push_back(std::move(c));
    componentTagList_.push_back(ref.tags());
    Scene::NoteChange();
    if (ref.tags() & kTagLayout) {
        RefreshTags();
        MarkLayoutDirty();
        LayoutPlaceChanged();
    } else {
        tags_ |= ref.tags();
    }
    if (inScene() && activeInHierarchy()) Scene::Active().AwakeComponent(ref);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.createComponent) return nullptr;
    auto c = type.createComponent();
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

GameObject* GameObject::FindByName(std::string_view nameOrPath) {
    Scene& s = Scene::Active();
    if (nameOrPath.find('/') != std::string_view::npos) {
        auto p = nameOrPath;
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        auto slash = p.find('/');
        auto rootName = p.substr(0, slash);
        for (auto& r : s.roots_)
            if (r->name_ == rootName && r->active_) {
                GameObject* g = slash == std::string_view::npos ? r.get() : r->Find(p.substr(slash + 1));
                if (g && g->activeInHierarchy()) return g;
            }
        return nullptr;
    }
    GameObject* found = nullptr;
    s.ForEachObject(
        [&](GameObject& g) {
            if (!found && g.name_ == nameOrPath) found = &g;
        },
        false);
    return found;
}

// ---- Scene ----

Scene& Scene::Active() {
    static Scene scene;
    return scene;
}

Scene::~Scene() {
    // At exit: the objects go without callbacks, and their behaviours must find no list to leave.
    behaviours_.clear();
    pendingStart_.clear();
    for (auto& l : calls_) l.clear();
    destroyObjects_.clear();
    destroyComponents_.clear();
    roots_.clear();
}

void Scene::Register(Behaviour& b) {
    b.sceneIndex_ = behaviours_.size();
    behaviours_.push_back(&b);
    if (!b.started_) {
        b.startIndex_ = pendingStart_.size();
        pendingStart_.push_back(&b);
    }
    for (int k = 0; k < 3; ++k) {
        if (b.unused_ & (1 << k)) continue;
        b.callIndex_[k] = calls_[k].size();
        calls_[k].push_back(&b);
    }
}

namespace {
constexpr size_t kNoIndex = static_cast<size_t>(-1);
void Unlist(std::vector<Behaviour*>& list, size_t& index, Behaviour* b, bool& compact) {
    if (index < list.size() && list[index] == b) {
        list[index] = nullptr;
        compact = true;
    }
    index = kNoIndex;
}
// Drops the empty slots, keeping the order, and tells each behaviour its new place.
template <class Index>
void Compact(std::vector<Behaviour*>& list, Index index) {
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) index(*list[i]) = i;
}
}  // namespace

void Scene::Unregister(Behaviour& b) {
    Unlist(behaviours_, b.sceneIndex_, &b, compact_);
    Unlist(pendingStart_, b.startIndex_, &b, compact_);
    for (int k = 0; k < 3; ++k) Unlist(calls_[k], b.callIndex_[k], &b, compact_);
}

size_t Scene::behaviourCount() const {
    return static_cast<size_t>(
        std::count_if(behaviours_.begin(), behaviours_.end(), [](auto* b) { return b; }));
}

void Scene::AwakeComponent(Component& c) {
    // Awake may destroy the component or switch its object off; OnEnable only follows for a live,
    // still active one.
    LifeToken life = c.life();
    c.InternalAwake();
    if (IsAlive(life) && !c.destroying_ && c.gameObject_ && c.gameObject_->activeInHierarchy())
        c.InternalEnable();
}

void Scene::Activate(GameObject& go) {
    // Awake and OnEnable for every active object of the subtree, parent before children. Components
    // added during these calls are handled by AddComponent itself. Any callback may destroy the object
    // or switch it off, which ends the walk.
    if (!go.active_ || go.destroying_) return;
    LifeToken life = go.life();
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.destroyPending_ || c.destroying_) continue;
        AwakeComponent(c);
        if (!IsAlive(life) || !go.active_) return;
    }
    for (size_t i = 0; i < go.children_.size(); ++i) {
        Activate(*go.children_[i]);
        if (!IsAlive(life) || !go.activeInHierarchy()) return;
    }
}

void Scene::Deactivate(GameObject& go) {
    // go itself may already be flagged off (SetActive); its inactive children were never on.
    LifeToken life = go.life();
    for (size_t i = 0; i < go.children_.size(); ++i) {
        GameObject& child = *go.children_[i];
        if (child.active_) Deactivate(child);
        if (!IsAlive(life)) return;
    }
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        LifeToken cl = c.life();
        c.InternalDisable();
        if (IsAlive(cl) && c.IsBehaviour()) static_cast<Behaviour&>(c).StopAllCoroutines();
        if (!IsAlive(life)) return;
    }
}

template <class F>
void Scene::ForEachBehaviour(int call, F&& f) {
    // Behaviours awoken during the walk wait for the next frame; a Clear during the walk shrinks it.
    auto& list = calls_[call];
    const uint8_t unused = static_cast<uint8_t>(1 << call);
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        f(*b);
        // The class's default ran: it has no such call, so it leaves the list. (Still ours only if
        // the slot still holds it: the call may have destroyed it.)
        if (i < list.size() && list[i] == b && (b->unused_ & unused))
            Unlist(list, b->callIndex_[call], b, compact_);
    }
}

void Scene::RunStarts() {
    // In order of awakening, as the whole list would give them; those not active yet stay waiting.
    bool dropped = false;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (!b) continue;
        if (b->started_) {
            Unlist(pendingStart_, b->startIndex_, b, dropped);
            continue;
        }
        if (!b->isActiveAndEnabled()) continue;
        b->started_ = true;
        Unlist(pendingStart_, b->startIndex_, b, dropped);
        Guarded("Start", *b, [&] { b->Start(); });
    }
    if (dropped) Compact(pendingStart_, [](Behaviour& b) -> size_t& { return b.startIndex_; });
}

bool Scene::HasStartsDue() const {
    return std::any_of(pendingStart_.begin(), pendingStart_.end(),
                       [](const Behaviour* b) { return b && !b->started_ && b->isActiveAndEnabled(); });
}

void Scene::RunUpdates() {
    ForEachBehaviour(0, [](Behaviour& b) { Guarded("Update", b, [&] { b.Update(); }); });
}
void Scene::RunFixedUpdates() {
    ForEachBehaviour(1, [](Behaviour& b) { Guarded("FixedUpdate", b, [&] { b.FixedUpdate(); }); });
}
void Scene::RunLateUpdates() {
    ForEachBehaviour(2, [](Behaviour& b) { Guarded("LateUpdate", b, [&] { b.LateUpdate(); }); });
}

void Scene::QueueDestroy(GameObject& go) {
    if (go.destroyPending_) return;
    go.destroyPending_ = true;
    destroyObjects_.emplace_back(&go);
    Runtime::WakeIn(0);  // what watched it finds it gone in the next frame
}

void Scene::QueueDestroy(Component& c) {
    if (c.destroyPending_) return;
    c.destroyPending_ = true;
    destroyComponents_.emplace_back(&c);
    Runtime::WakeIn(0);
}

void Scene::DestroyTree(GameObject& go) {
    // OnDisable for everything still enabled, then OnDestroy, children before parents. The callbacks
    // may destroy (at once) parts of the tree, or add to it, so the walk goes over references and
    // anything already being destroyed is left to the walk that owns it.
    go.destroying_ = true;
    auto destroyChildren = [&] {
        std::vector<Ref<GameObject>> kids;
        for (auto& ch : go.children_) kids.emplace_back(ch.get());
        for (auto& k : kids)
            if (GameObject* g = k.get(); g && !g->destroying_) DestroyTree(*g);
    };
    destroyChildren();
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->destroying_) continue;
        c->destroying_ = true;
        c->InternalDestroy();
        c->Kill();
    }
    destroyChildren();  // created by an OnDestroy
    go.Kill();
}

void Scene::DestroyNow(GameObject& go) {
    if (!go.alive() || go.destroying_) return;
    go.destroyPending_ = true;
    if (go.inScene())
        DestroyTree(go);
    else
        go.Kill();
    std::unique_ptr<GameObject> owned;
    if (go.parent_) {
        owned = go.parent_->DetachChild(&go);
    } else {
        for (auto it = roots_.begin(); it != roots_.end(); ++it)
            if (it->get() == &go) {
                owned = std::move(*it);
                roots_.erase(it);
                break;
            }
    }
    // Objects owned outside the scene (templates) are only marked dead; their owner frees them.
}

void Scene::DestroyNow(Component& c) {
    if (!c.alive() || c.destroying_) return;
    c.destroying_ = true;
    GameObject* go = c.gameObject_;
    LifeToken life = c.life();
    if (go && go->inScene()) c.InternalDestroy();
    if (!IsAlive(life)) return;  // its object went with it
    c.Kill();
    if (!go) return;
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            auto owned = std::move(*it);
            go->componentTagList_.erase(go->componentTagList_.begin() + (it - list.begin()));
            list.erase(it);
            Scene::NoteChange();
            if (owned->tags() & kTagLayout) {
                go->RefreshTags();
                go->MarkLayoutDirty();
                go->LayoutPlaceChanged();
            } else {
                go->RefreshTags();
            }
            break;
        }
}

void Scene::FlushDestroyed() {
    // Destruction during OnDestroy queues more; keep going until nothing is left.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyNow(*c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.get()) DestroyNow(*g);
    }
    if (compact_) {
        Compact(behaviours_, [](Behaviour& b) -> size_t& { return b.sceneIndex_; });
        Compact(pendingStart_, [](Behaviour& b) -> size_t& { return b.startIndex_; });
        for (int k = 0; k < 3; ++k)
            Compact(calls_[k], [k](Behaviour& b) -> size_t& { return b.callIndex_[k]; });
        compact_ = false;
    }
}

void Scene::Clear() {
    while (!roots_.empty()) DestroyNow(*roots_.back());
    destroyObjects_.clear();
    destroyComponents_.clear();
    FlushDestroyed();
    behaviours_.clear();
    pendingStart_.clear();
    for (auto& l : calls_) l.clear();
    compact_ = false;
}

// ---- Destroy / Instantiate ----

void Destroy(GameObject* go) {
    if (go && go->alive()) Scene::Active().QueueDestroy(*go);
}
void Destroy(Component* c) {
    if (c && c->alive()) Scene::Active().QueueDestroy(*c);
}
void DestroyImmediate(GameObject* go) {
    if (go) Scene::Active().DestroyNow(*go);
}
void DestroyImmediate(Component* c) {
    if (c) Scene::Active().DestroyNow(*c);
}

namespace {

std::unique_ptr<GameObject> CopyNode(const GameObject& src, ObjectRemap& remap,
                                     std::vector<std::pair<const Component*, Component*>>& comps) {
    auto copy = GameObject::CreateDetached(src.name());
    remap.Add(&src, copy.get());
    copy->transform().CopyFrom(src.transform());
    copy->SetActive(src.activeSelf());
    for (auto& c : src.components()) {
        const Component& comp = *c;
        const TypeInfo* t = TypeRegistry::Find(typeid(comp));
        if (!t || !t->createComponent) {
            Debug::LogError(std::string("Instantiate: component class not registered: ") +
                            typeid(comp).name());
            continue;
        }
        auto nc = t->createComponent();
        t->copyComponent(*c, *nc);
        remap.Add(c.get(), nc.get());
        comps.emplace_back(c.get(), nc.get());
        copy->AddComponent(std::move(nc));
    }
    for (size_t i = 0; i < src.childCount(); ++i) {
        auto child = CopyNode(*src.GetChild(i), remap, comps);
        copy->AdoptChild(std::move(child));
    }
    return copy;
}

// A detached deep copy whose internal references point into the copy itself.
std::unique_ptr<GameObject> CopyTree(const GameObject& src) {
    ObjectRemap remap;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto copy = CopyNode(src, remap, comps);
    for (auto& [from, to] : comps) to->RemapReferences(remap);
    return copy;
}

}  // namespace

std::unique_ptr<GameObject> CloneDetached(const GameObject& original) {
    return CopyTree(original);
}

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    auto copy = CopyTree(original);
    GameObject* raw = copy.get();
    Scene& s = Scene::Active();
    raw->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(copy));
    else
        s.roots_.push_back(std::move(copy));
    raw->RefreshActive();
    raw->AddLayoutBelowToAncestors(raw->layoutBelow_);
    Scene::NoteChange();
    raw->LayoutSizeChanged();
    Scene* target = parent ? parent->scene_ : &s;
    raw->SetSceneRecursive(target);
    if (target && raw->activeInHierarchy()) s.Activate(*raw);
    return raw;
}

}  // namespace engine
