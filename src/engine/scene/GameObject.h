#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"

namespace engine {

class Scene;

// A node of the scene: a name, an active flag, ordered children, components and one RectTransform.
// Objects are owned by their parent (roots by the scene, templates by whoever loaded them).
class GameObject : public Object {
public:
    // A new object at the root of the scene, active.
    static GameObject* Create(std::string name = "New Game Object", GameObject* parent = nullptr);
    // A new object outside the scene (a template); it has no lifecycle until copied into the scene.
    static std::unique_ptr<GameObject> CreateDetached(std::string name = "New Game Object");

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    // Paths find objects by name: a new one is a change to the scene's order.
    void name(std::string n) {
        name_ = std::move(n);
        NoteSceneChange();
    }

    bool activeSelf() const { return active_; }
    // Itself and all its parents active; kept up to date by SetActive and reparenting, so it is a
    // read, not a walk up the tree.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    bool inScene() const { return scene_ != nullptr; }
    bool destroyPending() const { return destroyPending_; }

    RectTransform& transform() { return rect_; }
    const RectTransform& transform() const { return rect_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // A descendant by child path ("Viewport/Content"); the first child of each name is taken.
    GameObject* Find(std::string_view path) const;
    // Moves this object under another (null: to the scene root), as its last child.
    void SetParent(GameObject* newParent);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    bool IsChildOf(const GameObject* ancestor) const;
    // "Root/Panel/Button"
    std::string Path() const;

    // Components.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponent(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Appends an object built outside the scene as the last child (template building, copies).
    GameObject* AdoptChild(std::unique_ptr<GameObject> child);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && inScene()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_) {
            if (!includeInactive && !ch->active_) continue;
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The union of its components' tags (ComponentTag).
    uint32_t componentTags() const { return tags_; }
    // Each component's tags, in the order of components(): the walks read these without touching
    // the components themselves.
    const std::vector<uint32_t>& componentTagList() const { return componentTagList_; }
    // The first component with all of these tags, or null: a cast-free lookup for the engine's passes.
    Component* FindTagged(uint32_t tags) const {
        if ((tags_ & tags) != tags) return nullptr;
        for (auto& c : components_)
            if ((c->tags() & tags) == tags) return c.get();
        return nullptr;
    }

    // Layout bookkeeping, so that the layout pass visits only what a change may have moved.
    // Objects in this subtree (itself included) that carry a layout component.
    int layoutBelow() const { return layoutBelow_; }
    enum LayoutDirt : uint8_t { kLayoutSelf = 1, kLayoutSubtree = 2 };
    uint8_t layoutDirt() const { return layoutDirt_; }
    void ClearLayoutDirt(uint8_t bits) { layoutDirt_ = static_cast<uint8_t>(layoutDirt_ & ~bits); }
    // Its own layout components must run again (their inputs changed); the layout groups above that
    // size or place it follow.
    void MarkLayoutDirty();
    // Its rectangle's size may have changed: every layout in its subtree runs again, and its parent's
    // group places it again.
    void LayoutSizeChanged();
    // Its place in its parent's layout group may have changed (position, pivot, active flag, order).
    void LayoutPlaceChanged();

    // Scene queries over active objects (or all of them). A name with '/' is a path from a root.
    static GameObject* FindByName(std::string_view nameOrPath);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Visits this object and its descendants, parent before children (depth first).
    template <class F>
    void Walk(F&& f, bool includeInactive = true) {
        if (!includeInactive && !active_) return;
        f(*this);
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(f, includeInactive);
    }

private:
    friend class Scene;
    friend GameObject* Instantiate(const GameObject&, GameObject*);
    friend std::unique_ptr<GameObject> CloneDetached(const GameObject&);
    explicit GameObject(std::string name);

    void Attach(std::unique_ptr<Component> c);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void SetSceneRecursive(Scene* s);
    // After a change of its own flag or of its parent: the cached flags of the subtree.
    void RefreshActive();
    // After a component came or went.
    void RefreshTags();
    // Adds n to the layout counts of its ancestors (a subtree came or went below them).
    void AddLayoutBelowToAncestors(int n);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !active_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    uint8_t layoutDirt_ = 0;
    uint32_t tags_ = 0;
    int layoutBelow_ = 0;
    bool destroyPending_ = false;
    bool destroying_ = false;  // its subtree's OnDisable/OnDestroy are running
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<uint32_t> componentTagList_;
    RectTransform rect_{this};
};

// The one scene: root objects, the behaviours that receive frame calls, and pending destruction.
class Scene {
public:
    static Scene& Active();
    ~Scene();

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Moves on whenever something hit testing depends on may have changed (a rectangle, an active or
    // enabled flag, the hierarchy, a component, a raycast setting), so a list of targets built at one
    // value stays good while it holds.
    static uint64_t changeStamp() { return stamp_; }
    static void NoteChange() {
        ++stamp_;
        ++orderStamp_;
    }
    // A rectangle moved, turned or resized: the change stamp moves, the order stamp stays.
    static void NoteMove() { ++stamp_; }
    // Moves on with every change but those of rectangles: which objects are active, enabled and in
    // the hierarchy, their canvases and settings. Which canvases open their own drawing batch, and in
    // what order those draw, holds while it holds, however the rectangles animate.
    static uint64_t orderStamp() { return orderStamp_; }
    // Some object's layout is marked dirty (GameObject::layoutDirt).
    static bool layoutPending() { return layoutPending_; }
    static void layoutPending(bool on) { layoutPending_ = on; }
    // Destroys every object at once (tests and shutdown), with the usual OnDisable/OnDestroy calls.
    void Clear();

    template <class F>
    void ForEachObject(F&& f, bool includeInactive) {
        for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->Walk(f, includeInactive);
    }

    // Frame phases, called by the runtime.
    void RunStarts();
    // A behaviour that became active since the last RunStarts waits for its Start in the next frame.
    bool HasStartsDue() const;
    void RunUpdates();
    void RunFixedUpdates();
    void RunLateUpdates();
    void FlushDestroyed();

    // Lifecycle plumbing.
    void Activate(GameObject& go);    // go became active in the scene
    void Deactivate(GameObject& go);  // go stops being active in the scene
    void AwakeComponent(Component& c);
    void QueueDestroy(GameObject& go);
    void QueueDestroy(Component& c);
    void DestroyNow(GameObject& go);
    void DestroyNow(Component& c);
    size_t behaviourCount() const;

private:
    friend class GameObject;
    friend class Behaviour;
    friend GameObject* Instantiate(const GameObject&, GameObject*);
    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    void DestroyTree(GameObject& go);
    template <class F>
    void ForEachBehaviour(int call, F&& f);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Behaviour*> behaviours_;  // in order of awakening; null slots are compacted each frame
    // The same order, only those still waiting for Start, and for each frame call (Update,
    // FixedUpdate, LateUpdate) only those whose class has it.
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> calls_[3];
    static inline uint64_t stamp_ = 0;
    static inline uint64_t orderStamp_ = 0;
    static inline bool layoutPending_ = false;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    bool compact_ = false;
};

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    Scene::Active().ForEachObject(
        [&](GameObject& g) {
            if (!found) found = g.GetComponent<T>();
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    Scene::Active().ForEachObject(
        [&](GameObject& g) {
            for (auto* t : g.GetComponents<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

// Destroys an object (with its children) or a component at the end of the frame. Null is ignored.
void Destroy(GameObject* go);
void Destroy(Component* c);
// Destroys at once; for tests and for objects outside the frame loop.
void DestroyImmediate(GameObject* go);
void DestroyImmediate(Component* c);

// A deep copy of an object, as the last child of parent (null: scene root). Components are copied
// through the type registry so copies keep their classes and properties; Awake and OnEnable run for
// what is active.
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
// The same, returning the copy's component that corresponds to the given one.
template <class T>
T* Instantiate(const T& component, GameObject* parent = nullptr) {
    // Matched as the n-th component of the same class, since classes that cannot be copied are
    // left out of the copy.
    const GameObject* src = component.gameObject();
    const std::type_info& type = typeid(component);
    size_t nth = 0;
    for (auto& c : src->components()) {
        if (c.get() == &component) break;
        const Component& other = *c;
        if (typeid(other) == type) ++nth;
    }
    GameObject* copy = Instantiate(*src, parent);
    for (auto& c : copy->components()) {
        const Component& other = *c;
        if (typeid(other) == type && nth-- == 0) return dynamic_cast<T*>(c.get());
    }
    return nullptr;
}
// A deep copy kept outside the scene (templates).
std::unique_ptr<GameObject> CloneDetached(const GameObject& original);

// Registers a component class so it can be copied and built from templates by name.
template <class T>
const TypeInfo& RegisterComponent(std::vector<std::string> marks = {}) {
    auto t = MakeTypeInfo<T>();
    t.createComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    t.copyComponent = [](const Component& from, Component& to) {
        if constexpr (std::is_copy_assignable_v<T>) static_cast<T&>(to) = static_cast<const T&>(from);
    };
    t.marks = std::move(marks);
    return TypeRegistry::Add(std::move(t));
}

}  // namespace engine

#define BINGO_REGISTER_COMPONENT(T, ...)                                         \
    static const ::engine::TypeInfo& BINGO_CAT(bingo_component_reg_, __LINE__) = \
        ::engine::RegisterComponent<T>(__VA_ARGS__)
