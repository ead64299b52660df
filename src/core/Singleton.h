#pragma once
#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/scene/GameObject.h"

// What the managed singleton bases throw to their caller.
class ManagerError : public std::runtime_error {
public:
    explicit ManagerError(const std::string& what) : std::runtime_error(what) {}
};

// A singleton whose creation and life cycle a manager controller drives.
class IBaseManager {
public:
    virtual ~IBaseManager() = default;
    virtual std::type_index GetManagerType() = 0;
    virtual void OnInitialize() = 0;
    virtual void OnInitialized() = 0;
    virtual void Destroy() = 0;
    virtual void OnCreate() = 0;
};

// The door to the managed bases' private CreateInstance: the manager controller goes through it.
struct ManagerFactory;

// A plain object made on first access, living to the end of the run.
template <class T>
class NormalSingleScript {
public:
    virtual ~NormalSingleScript() = default;
    static T* Instance() {
        if (!_instance) {
            _instance.reset(new T());
            _instance->OnInitialize();
        }
        return _instance.get();
    }
    virtual void OnInitialize() {}

protected:
    static inline std::unique_ptr<T> _instance;
};

// A scene component; found in the scene, or made on a new unnamed object.
template <class T>
class NormalSingleMono : public engine::Behaviour {
public:
    static T* Instance() {
        if (!m_instance) {
            if (T* found = engine::GameObject::FindObjectOfType<T>()) {
                m_instance = found;
            } else {
                auto* go = engine::GameObject::Create();
                go->AddComponent<T>();  // its creation step records it
                if (!m_instance) m_instance = go->GetComponent<T>();
            }
        }
        return m_instance.get();
    }

protected:
    void Awake() override { m_instance = static_cast<T*>(this); }
    static inline engine::Ref<T> m_instance;
};

// The lookup behind the scene singletons: `instance` when set, else the T found in the scene, else a
// new object named after T carrying T under "CommonManager" (null when there is none). Its Awake may
// set `instance` itself; the made one is kept otherwise.
template <class T>
T* FindOrMakeInstance(engine::Ref<T>& instance) {
    if (!instance) {
        if (T* found = engine::GameObject::FindObjectOfType<T>()) {
            instance = found;
        } else if (auto* common = engine::GameObject::FindByName("CommonManager")) {
            auto* go = engine::GameObject::Create(std::string(engine::TypeFullName<T>()), common);
            T* made = go->AddComponent<T>();
            if (!instance) instance = made;
        }
    }
    return instance.get();
}

// The scene singleton: found in the scene, or made under "CommonManager". Base is what the class
// is besides: a plain behaviour (ADS), or a panel (ui/BaseUI.h names that form MonoSingleton).
template <class T, class Base = engine::Behaviour>
class SceneSingleton : public Base {
public:
    static T* Instance() { return FindOrMakeInstance(m_Instance); }

protected:
    // Panels with a creation step of their own do not call this; the scene search finds them.
    void Awake() override {
        if (!m_Instance) m_Instance = static_cast<T*>(this);
    }
    static inline engine::Ref<T> m_Instance;
};

// A managed plain singleton.
template <class T>
class SingleScript : public IBaseManager {
public:
    static T* Get() {
        if (!m_instance) throw ManagerError("无法获取未初始化的引用!");
        return m_instance.get();
    }
    static bool HasExist() { return m_instance != nullptr; }

    std::type_index GetManagerType() override {
        if (!m_type) m_type = std::type_index(typeid(T));
        return *m_type;
    }
    void OnInitialize() override {}
    void OnInitialized() override {}
    void OnCreate() override {}
    // Forgets (and frees) the instance; nothing of it may be used afterwards.
    void Destroy() override {
        OnDestroying();
        std::unique_ptr<T> gone = std::move(m_instance);
    }

    engine::Event<bool> OnEnableChanged;

protected:
    virtual void OnDestroying() {}

private:
    friend struct ManagerFactory;
    static T* CreateInstance() {
        if (m_instance) throw ManagerError("当前引用存在无法创建管理器引用!");
        m_instance.reset(new T());
        return m_instance.get();
    }
    static inline std::unique_ptr<T> m_instance;
    static inline std::optional<std::type_index> m_type;
};

// A managed scene-component singleton.
template <class T>
class SingleMono : public engine::Behaviour, public IBaseManager {
public:
    static T* Get() {
        if (!m_instance)
            throw ManagerError("无法获取未初始化的引用:" + std::string(engine::TypeFullName<T>()));
        return m_instance.get();
    }
    static bool HasExist() { return static_cast<bool>(m_instance); }

    std::type_index GetManagerType() override {
        if (!m_type) m_type = std::type_index(typeid(T));
        return *m_type;
    }
    void OnInitialize() override {}
    void OnInitialized() override {}
    void OnCreate() override {}
    void Destroy() override {
        OnDestroying();
        if (T* inst = m_instance.get()) engine::Destroy(inst);
        m_instance.reset();
    }

    engine::RectTransform& GetTransform() {
        if (!m_transform) m_transform = &transform();
        return *m_transform;
    }
    engine::GameObject* GetGameObject() {
        if (!m_gameObject) m_gameObject = gameObject();
        return m_gameObject.get();
    }

    engine::Event<bool> OnEnableChanged;

protected:
    virtual void OnDestroying() {}

private:
    friend struct ManagerFactory;
    // The parameter, when it is a scene object (GameObject*), receives the component; otherwise a new
    // object named after the class holds it.
    static T* CreateInstance(const std::any& param) {
        if (m_instance) throw ManagerError("当前引用存在无法创建管理器引用!");
        engine::GameObject* host = nullptr;
        if (auto* p = std::any_cast<engine::GameObject*>(&param)) host = *p;
        if (!host) host = engine::GameObject::Create(std::string(engine::TypeShortName<T>()));
        m_instance = host->AddComponent<T>();
        return m_instance.get();
    }
    static inline engine::Ref<T> m_instance;
    static inline std::optional<std::type_index> m_type;
    engine::RectTransform* m_transform = nullptr;
    engine::Ref<engine::GameObject> m_gameObject;
};

struct ManagerFactory {
    template <class T>
    static T* CreateScript() {
        return SingleScript<T>::CreateInstance();
    }
    template <class T>
    static T* CreateMono(const std::any& param) {
        return SingleMono<T>::CreateInstance(param);
    }
};
