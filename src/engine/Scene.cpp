#include <algorithm>
#include <exception>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// A failure inside a frame callback is reported and the frame goes on, as the engine always does.
// The callback may have destroyed its own component, so only a live one is asked for its name.
template <class F>
void Guarded(const char* what, Component& c, F&& f) {
    LifeToken life = c.life();
    // Only exceptions derived from std::exception stop here; anything else thrown passes on to the
    // caller.
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(std::string(what) + " of " +
                            (IsAlive(life) ? c.name() : std::string("(destroyed)")) + ": " + e.what());
    }
}

}  // namespace

// ---- Component / Behaviour ----

RectTransform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    // The name is returned by reference, so a component without an object needs an empty string
    // that outlives the call.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->inScene() && gameObject()->activeInHierarchy();
}

void Behaviour::enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!awoken_ || !gameObject() || !gameObject()->inScene() || !gameObject()->activeInHierarchy()) return;
    if (on)
        InternalEnable();
    else
        InternalDisable();
}

// Runs once in a behaviour's life. It registers before calling Awake, so if Awake destroys the
// component, Unregister finds the list entries to take out.
void Behaviour::InternalAwake() {
    if (awoken_) return;
    awoken_ = true;
    Scene::Active().Register(*this);
    Guarded("Awake", *this, [&] { Awake(); });
}

// enableCalled_ pairs the callbacks: OnDisable runs only after an OnEnable, and neither runs twice
// in a row. It is set before the callback, so a behaviour that disables itself inside OnEnable
// still gets its OnDisable.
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

// OnDisable comes before OnDestroy, and the routines stop between them. A behaviour that was never
// awoken gets no OnDestroy, since it had no Awake to undo.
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
    // The life token ends the routine when this behaviour dies; the pointer is the key by which
    // StopAllCoroutines finds it.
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
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto* go = new GameObject(std::move(name));
    std::unique_ptr<GameObject> owned(go);
    Scene& s = Scene::Active();
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(std::move(owned));
        go->SetSceneRecursive(parent->scene_);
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

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->active_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    // The flag changes first: callbacks see the new state, and may destroy this object.
    active_ = on;
    if (!inScene() || !parentActive) return;
    if (on)
        Scene::Active().Activate(*this);
    else
        Scene::Active().Deactivate(*this);
}

// Follows the path one name at a time, taking the first child that matches, active or not, without
// going back to try a later namesake. Empty parts are skipped, so "a//b" equals "a/b", and an
// empty path gives this object itself.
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
    raw->SetSceneRecursive(scene_);
    if (inScene() && raw->activeInHierarchy()) Scene::Active().Activate(*raw);
    return raw;
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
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
    auto owned = std::move(list[cur]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(owned));
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = parent_; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

// Names from the root down, joined by slashes with none in front, such as "UI/Menu/Ok".
std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.gameObject_ = this;
    components_.push_back(std::move(c));
    if (inScene() && activeInHierarchy()) Scene::Active().AwakeComponent(ref);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.createComponent) return nullptr;
    auto c = type.createComponent();
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

// A name with a slash is a path from an active root: "/UI/Menu" looks for the root "UI", then
// "Menu" below it. If that is missing or inactive, the next root of the same name is tried. A
// plain name gives the first match of the walk over objects.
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
    destroyObjects_.clear();
    destroyComponents_.clear();
    roots_.clear();
}

void Scene::Register(Behaviour& b) {
    b.sceneIndex_ = behaviours_.size();
    behaviours_.push_back(&b);
}

void Scene::Unregister(Behaviour& b) {
    if (b.sceneIndex_ < behaviours_.size() && behaviours_[b.sceneIndex_] == &b) {
        behaviours_[b.sceneIndex_] = nullptr;
        compact_ = true;
    }
    b.sceneIndex_ = static_cast<size_t>(-1);
}

size_t Scene::behaviourCount() const {
    // Slots emptied since the last compaction are still in the list, so only non-null ones count.
    return static_cast<size_t>(
        std::count_if(behaviours_.begin(), behaviours_.end(), [](auto* b) { return b; }));
}

void Scene::AwakeComponent(Component& c) {
    // Awake may destroy the component or switch its object off; OnEnable only follows for a live,
    // still active one.
    LifeToken life = c.life();
    // A behaviour awoken earlier returns from this at once, so switching its object back on brings
    // only OnEnable.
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
    // Walks by index and reads the size anew, because a callback may add components and move the
    // array. Reaching one that Attach has already woken does no harm: awoken_ and enableCalled_
    // stop a second call.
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

// Goes the opposite way to Activate: children are disabled before the object's own components.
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
        // Routines stop when the object goes off, but not when only the behaviour is disabled: the
        // enabled setter calls InternalDisable alone.
        if (IsAlive(cl) && c.IsBehaviour()) static_cast<Behaviour&>(c).StopAllCoroutines();
        if (!IsAlive(life)) return;
    }
}

template <class F>
void Scene::ForEachBehaviour(F&& f) {
    // Behaviours awoken during the walk wait for the next frame; a Clear during the walk shrinks it.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        f(*b);
    }
}

void Scene::RunStarts() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        Guarded("Start", *b, [&] { b->Start(); });
    }
}

void Scene::RunUpdates() {
    ForEachBehaviour([](Behaviour& b) { Guarded("Update", b, [&] { b.Update(); }); });
}
void Scene::RunFixedUpdates() {
    ForEachBehaviour([](Behaviour& b) { Guarded("FixedUpdate", b, [&] { b.FixedUpdate(); }); });
}
void Scene::RunLateUpdates() {
    ForEachBehaviour([](Behaviour& b) { Guarded("LateUpdate", b, [&] { b.LateUpdate(); }); });
}

void Scene::QueueDestroy(GameObject& go) {
    // A second request changes nothing. Until the flush the object stays alive and goes on getting
    // its calls; the queue holds a Ref, which gives null if the object is gone by then.
    if (go.destroyPending_) return;
    go.destroyPending_ = true;
    destroyObjects_.emplace_back(&go);
}

void Scene::QueueDestroy(Component& c) {
    if (c.destroyPending_) return;
    c.destroyPending_ = true;
    destroyComponents_.emplace_back(&c);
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
        // Set before the callbacks, so destroying the same component again from its own OnDestroy
        // returns at once.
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
    // Outside the scene no callbacks run; the object is only marked dead.
    if (go.inScene())
        DestroyTree(go);
    else
        go.Kill();
    // Holds the object until the function returns, so it is freed only after the callbacks have
    // run and it has left its owner's list.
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
            list.erase(it);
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
        std::erase(behaviours_, nullptr);
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->sceneIndex_ = i;
        compact_ = false;
    }
}

void Scene::Clear() {
    while (!roots_.empty()) DestroyNow(*roots_.back());
    destroyObjects_.clear();
    destroyComponents_.clear();
    FlushDestroyed();
    behaviours_.clear();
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

// Copies one object with its components, then its children. Every source and copy pair goes into
// remap for the later redirecting of references. The copy stays detached meanwhile, so no Awake
// sees half-copied data. A component whose class is not registered is logged and left out, and the
// rest is still copied.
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
    // Waits for the whole tree, because a component may refer to an object that is copied after
    // it.
    for (auto& [from, to] : comps) to->RemapReferences(remap);
    return copy;
}

}  // namespace

// The caller owns the result, and nothing in it is awoken until it is placed in the scene.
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
    Scene* target = parent ? parent->scene_ : &s;
    raw->SetSceneRecursive(target);
    if (target && raw->activeInHierarchy()) s.Activate(*raw);
    return raw;
}

}  // namespace engine
