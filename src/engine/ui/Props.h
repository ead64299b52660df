#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

namespace detail {
struct PropsContext;
}

// The properties a template gives one component (or one nested object of them), read by name. It
// hides the template's file format from the classes that read it. A value of the wrong kind is an
// error of the template: it is reported with the file and the property's place, the default is
// returned, and the load fails as a whole.
//
// Object references are child paths from the component's own object ("Viewport/Content"); ".." climbs
// to the parent, a leading "/" starts at the template's root, "" or "." is the object itself.
class Props {
public:
    bool Has(std::string_view key) const;
    std::vector<std::string> Keys() const;

    std::string GetString(std::string_view key, std::string def = {}) const;
    float GetFloat(std::string_view key, float def = 0) const;
    int GetInt(std::string_view key, int def = 0) const;
    bool GetBool(std::string_view key, bool def = false) const;
    Vector2 GetVector2(std::string_view key, Vector2 def = {}) const;
    Vector3 GetVector3(std::string_view key, Vector3 def = {}) const;
    // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    Color GetColor(std::string_view key, Color def = Color::white()) const;
    std::vector<std::string> GetStrings(std::string_view key) const;
    std::vector<float> GetFloats(std::string_view key) const;
    std::vector<int> GetInts(std::string_view key) const;
    std::vector<Vector2> GetVector2s(std::string_view key) const;

    // A name out of a fixed set (an enum's members); anything else is an error.
    template <class E>
    E GetEnum(std::string_view key, E def,
              std::initializer_list<std::pair<std::string_view, E>> names) const {
        if (!Has(key)) return def;
        std::string s = GetString(key);
        for (auto& [n, v] : names)
            if (n == s) return v;
        Error(key, "unknown value \"" + s + "\"");
        return def;
    }

    // The object at the path the property holds (null when absent; an error when it names nothing).
    GameObject* GetObject(std::string_view key) const;
    std::vector<GameObject*> GetObjects(std::string_view key) const;
    template <class T>
    T* GetComponent(std::string_view key) const;
    // A path resolved from the component's object as above.
    GameObject* Resolve(std::string_view path) const;

    // Nested objects: one under a key, or each element of an array under a key.
    Props Child(std::string_view key) const;
    std::vector<Props> Children(std::string_view key) const;

    // Reports a bad value of this property set (fails the load).
    void Error(std::string_view key, std::string_view what) const;

    GameObject* self() const { return self_; }
    const std::string& file() const;

private:
    friend class TemplateLoader;
    Props(const void* node, std::string where, GameObject* self, detail::PropsContext* ctx)
        : node_(node), where_(std::move(where)), self_(self), ctx_(ctx) {}
    const void* Find(std::string_view key) const;

    const void* node_;
    std::string where_;  // the node's place in the file, as a JSON pointer
    GameObject* self_;
    detail::PropsContext* ctx_;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <class T>
T* Props::GetComponent(std::string_view key) const {
    GameObject* g = GetObject(key);
    if (!g) return nullptr;
    T* c = g->GetComponent<T>();
    if (!c) Error(key, "the object has no component of the wanted class");
    return c;
}
}  // namespace engine
