#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class RectTransform;

// Something attached to a scene object. Copies (by Instantiate) copy the derived class's fields through
// its copy assignment; identity and attachment are never copied.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o) {}
    Component& operator=(const Component&) { return *this; }
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    RectTransform& transform() const;
    const std::string& name() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Internal lifecycle hooks, driven by the scene.
    virtual void InternalAwake() {}
    virtual void InternalEnable() {}
    virtual void InternalDisable() {}
    virtual void InternalDestroy() {}
    virtual bool IsBehaviour() const { return false; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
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
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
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
    size_t sceneIndex_ = static_cast<size_t>(-1);
};

}  // namespace engine
