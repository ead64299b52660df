#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class GameObject;

namespace detail {
// The compiler's own spelling of T, which may leave out namespaces the function shares with T.
template <class T>
constexpr std::string_view PrettyTypeName() {
    std::string_view p = __PRETTY_FUNCTION__;
    auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}
std::string Demangle(const char* mangled);
}  // namespace detail

// The class name of T with its whole namespace ("engine::Image", "HomePanel").
template <class T>
std::string_view TypeFullName() {
    static const std::string name = detail::Demangle(typeid(T).name());
    return name;
}

// The class name without its namespace (template arguments kept as written).
template <class T>
constexpr std::string_view TypeShortName() {
    auto full = detail::PrettyTypeName<T>();
    auto head = full.substr(0, full.find('<'));
    auto colon = head.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

// One constructible class known by name: the registry behind templates, copies of scene objects and
// creation by class name.
struct TypeInfo {
    std::string name;      // short class name
    std::string fullName;  // with namespace
    std::string module;    // "engine" for the engine's own classes, "game" for the rest
    std::type_index id = typeid(void);
    // Plain objects: a new instance from constructor arguments (empty when not constructible so).
    std::function<std::shared_ptr<void>(const std::vector<std::any>&)> create;
    // Components: a new, unattached instance, and a copy of one instance's properties onto another.
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<void(const Component& from, Component& to)> copyComponent;
    // Marks a class carries (names of attribute-like tags), for scans over the registry.
    std::vector<std::string> marks;
    bool isComponent() const { return static_cast<bool>(createComponent); }
};

class TypeRegistry {
public:
    // Adds a type; a second registration of the same class is ignored and returns the first.
    static const TypeInfo& Add(TypeInfo info);
    static const TypeInfo* Find(std::type_index id);
    static const TypeInfo* FindByName(std::string_view shortName, bool ignoreCase = false);
    static const TypeInfo* FindByFullName(std::string_view fullName, bool ignoreCase = false);
    // In registration order.
    static std::vector<const TypeInfo*> All();
    static std::vector<const TypeInfo*> InModule(std::string_view module);
};

template <class T>
TypeInfo MakeTypeInfo() {
    TypeInfo t;
    t.fullName = std::string(TypeFullName<T>());
    t.name = std::string(TypeShortName<T>());
    t.module = t.fullName.rfind("engine::", 0) == 0 ? "engine" : "game";
    t.id = typeid(T);
    return t;
}

// Registers a plain class constructible without arguments.
template <class T>
const TypeInfo& RegisterType(std::vector<std::string> marks = {}) {
    auto t = MakeTypeInfo<T>();
    if constexpr (std::is_default_constructible_v<T>)
        t.create = [](const std::vector<std::any>&) -> std::shared_ptr<void> {
            return std::make_shared<T>();
        };
    t.marks = std::move(marks);
    return TypeRegistry::Add(std::move(t));
}

}  // namespace engine

#define BINGO_CAT2(a, b) a##b
#define BINGO_CAT(a, b) BINGO_CAT2(a, b)
// Registers a plain class at start-up (in a .cpp).
#define BINGO_REGISTER_TYPE(T, ...)                                         \
    static const ::engine::TypeInfo& BINGO_CAT(bingo_type_reg_, __LINE__) = \
        ::engine::RegisterType<T>(__VA_ARGS__)
