#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/scene/Routine.h"

namespace engine {

class GameObject;
class RectTransform;
class Props;
class Component;

// The scene changed in a way hit testing may see (Scene::NoteChange, for headers that cannot include
// the scene's).
void NoteSceneChange();

// Where each object and component of a copied tree went, so that references between parts of the tree
// can point into the copy. References to anything outside the tree are left as they are.
class ObjectRemap {
public:
    void Add(const GameObject* from, GameObject* to) { objects_[from] = to; }
    void Add(const Component* from, Component* to) { components_[from] = to; }
    GameObject* Map(const GameObject* g) const {
        auto it = objects_.find(g);
        return it == objects_.end() ? const_cast<GameObject*>(g) : it->second;
    }
    Component* Map(const Component* c) const {
        auto it = components_.find(c);
        return it == components_.end() ? const_cast<Component*>(c) : it->second;
    }
    template <class T>
    void Apply(Ref<T>& ref) const {
        T* p = ref.get();
        if (!p) return;
        if constexpr (std::is_base_of_v<Component, T>)
            ref = Ref<T>(dynamic_cast<T*>(Map(static_cast<const Component*>(p))));
        else
            ref = Ref<T>(Map(p));
    }

private:
    std::unordered_map<const GameObject*, GameObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

// What the engine's own passes look for on an object, known without a cast: a class sets its tags in
// its constructor, and every object keeps the union of its components' tags (updated when a component
// is added or removed). The layout pass and hit testing used to find these by dynamic_cast over every
// component of every object, every frame.
enum ComponentTag : uint32_t {
    kTagLayoutGroup = 1u << 0,    // places its object's children
    kTagLayoutElement = 1u << 1,  // what a child asks of its parent's layout group
    kTagSizeFitter = 1u << 2,     // sizes its own object
    kTagLayout = kTagLayoutGroup | kTagLayoutElement | kTagSizeFitter,
    // What the interface's walk (drawing order, hit testing) looks for.
    kTagCanvas = 1u << 3,
    kTagGraphic = 1u << 4,
    kTagCanvasGroup = 1u << 5,
    kTagRectMask = 1u << 6,
    kTagMask = 1u << 7,  // a rect mask that may hide its own graphic
    // What the draw list makes of a graphic.
    kTagImage = 1u << 8,
    kTagText = 1u << 9,
    kTagScratchMask = 1u << 10,
    kTagParticles = 1u << 11,
};

// Something attached to a scene object. Copies (by Instantiate) copy the derived class's fields through
// its copy assignment; identity and attachment are never copied.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), tags_(o.tags_) {}
    Component& operator=(const Component&) { return *this; }
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    RectTransform& transform() const;
    uint32_t tags() const { return tags_; }
    // A cache the interface's passes keep of what this component is to them (worked out once per
    // component by a cast, then read as bits); 0 until they look.
    uint32_t kindCache() const { return kindCache_; }
    void kindCache(uint32_t bits) const { kindCache_ = bits; }
    const std::string& name() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Reads the properties a template gives this component. Runs once the whole template tree exists,
    // so references to other parts of it can be resolved.
    virtual void ReadProps(const Props&) {}
    // After a copy of a tree: points references to parts of the original at the copy's parts.
    virtual void RemapReferences(const ObjectRemap&) {}

    // Internal lifecycle hooks, driven by the scene.
    virtual void InternalAwake() {}
    virtual void InternalEnable() {}
    virtual void InternalDisable() {}
    virtual void InternalDestroy() {}
    virtual bool IsBehaviour() const { return false; }

protected:
    void AddTags(uint32_t t) { tags_ |= t; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    uint32_t tags_ = 0;
    mutable uint32_t kindCache_ = 0;
    bool destroyPending_ = false;
    bool destroying_ = false;  // its OnDisable/OnDestroy are running
};

// A component with the frame lifecycle: Awake when its object first becomes active in the scene,
// OnEnable/OnDisable with its enabled state, Start before its first Update, Update, FixedUpdate,
// LateUpdate, and OnDestroy when it is destroyed (only if it was awoken).
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}
    Behaviour& operator=(const Behaviour& o) {
        enabled_ = o.enabled_;
        return *this;
    }
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void enabled(bool on);
    bool isActiveAndEnabled() const;

    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();

    bool IsBehaviour() const override { return true; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults note that the class has no such call, so the scene stops making it: most
    // behaviours (every image and text) have none, and calling them all three times a frame was a
    // good part of a frame's cost.
    virtual void Update() { unused_ |= kNoUpdate; }
    virtual void FixedUpdate() { unused_ |= kNoFixedUpdate; }
    virtual void LateUpdate() { unused_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    void InternalAwake() override;
    void InternalEnable() override;
    void InternalDisable() override;
    void InternalDestroy() override;

private:
    friend class Scene;
    friend class Runtime;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable called and not yet matched by OnDisable
    enum : uint8_t { kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4 };
    uint8_t unused_ = 0;  // frame calls the class does not override (found when the default runs)
    size_t sceneIndex_ = static_cast<size_t>(-1);
    size_t startIndex_ = static_cast<size_t>(-1);  // in the scene's list of those waiting for Start
    size_t callIndex_[3] = {static_cast<size_t>(-1), static_cast<size_t>(-1), static_cast<size_t>(-1)};
};

}  // namespace engine
