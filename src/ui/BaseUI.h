#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Singleton.h"
#include "core/Value.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Props.h"

namespace engine {
class Button;
}

// A component whose fields point at parts of its template, and which can tell the fields that found
// nothing: the check over every shipped template asks each one, so a renamed node cannot slip by.
class IFieldBinding {
public:
    virtual ~IFieldBinding() = default;
    virtual std::vector<std::string> UnboundFields() const = 0;
};

// One pass over a component's object fields, either reading them from the template (each property
// holds a child path, named like the field) or pointing them at a copied tree's parts. A required
// field without a path, or whose path finds no object (or no component of the field's class), is
// unbound.
class FieldBinder {
public:
    FieldBinder(const engine::Props& props, std::vector<std::string>& unbound)
        : props_(&props), unbound_(&unbound) {}
    explicit FieldBinder(const engine::ObjectRemap& remap) : remap_(&remap) {}

    template <class T>
    void operator()(std::string_view key, engine::Ref<T>& field) {
        Bind(key, field, true);
    }
    // A field the template may leave out.
    template <class T>
    void Optional(std::string_view key, engine::Ref<T>& field) {
        Bind(key, field, false);
    }
    // A list of objects: an array of paths, possibly empty or absent.
    void List(std::string_view key, std::vector<engine::Ref<engine::GameObject>>& list);

    bool reading() const { return props_ != nullptr; }

private:
    template <class T>
    void Bind(std::string_view key, engine::Ref<T>& field, bool required) {
        if (remap_) {
            remap_->Apply(field);
            return;
        }
        T* found = nullptr;
        if (props_->Has(key)) {
            if constexpr (std::is_same_v<T, engine::GameObject>)
                found = props_->GetObject(key);
            else
                found = props_->GetComponent<T>(key);
            field = found;
        }
        if (!found && required) unbound_->push_back(std::string(key));
    }

    const engine::Props* props_ = nullptr;
    std::vector<std::string>* unbound_ = nullptr;
    const engine::ObjectRemap* remap_ = nullptr;
};

// Base of every panel: receives the arguments it was opened with and closes itself through the panel
// manager (which defines Hide and DestorySelf). Its template names the panel's parts by child path.
class BaseUI : public engine::Behaviour, public IFieldBinding {
public:
    virtual bool HasMask() const { return false; }
    virtual int UILayer() const { return 0; }
    virtual void Init(const Args& args) { (void)args; }
    // The button that Escape taps on this panel when it is the top-most one that has one (its close
    // or back button), or null.
    virtual engine::Button* EscapeButton() const { return nullptr; }
    // The control the focus ring goes to when this panel comes to the top, or a box inside it opens
    // or closes: the one the player most likely wants next. Null: back where it was, else the first.
    virtual engine::GameObject* DefaultFocus() const { return nullptr; }
    // The object of a control field, or null: what DefaultFocus hands over.
    template <class T>
    static engine::GameObject* ObjectOf(const engine::Ref<T>& control) {
        return control ? control->gameObject() : nullptr;
    }
    // Shows or hides the objects of AuditList: hidden for organic players.
    virtual void AuitInit();

    void Hide();
    void DestorySelf();

    // Objects that only non-organic players see; set by the panel's template ("AuditList": [paths]).
    std::vector<engine::Ref<engine::GameObject>> AuditList;

    // Panels read their template through BindFields and ReadValues.
    void ReadProps(const engine::Props& p) final;
    void RemapReferences(const engine::ObjectRemap& m) final;
    std::vector<std::string> UnboundFields() const override { return unbound_; }

protected:
    // The panel's fields that point into its template, one line each: b("_slider", _slider).
    virtual void BindFields(FieldBinder& b) { (void)b; }
    // The panel's plain values from its template (numbers, texts).
    virtual void ReadValues(const engine::Props& p) { (void)p; }

private:
    std::vector<std::string> unbound_;
};

// The panel and scene-manager singleton: a panel found in the scene, or made under "CommonManager".
template <class T>
using MonoSingleton = SceneSingleton<T, BaseUI>;
