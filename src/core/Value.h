#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/scene/GameObject.h"

// A loosely typed value: what event payloads and panel arguments carry. Records that travel as
// arguments (award lists and the like) ride in the std::any alternative.
using Action = std::function<void()>;
using Value = std::variant<int, float, bool, std::string, int64_t, double, engine::Ref<engine::GameObject>,
                           Action, std::any>;
// An absent payload (nullopt) and an empty one differ.
using Payload = std::optional<std::vector<Value>>;
using Args = std::vector<Value>;

// The value as T when it holds a T; otherwise the fallback.
namespace detail {
template <class T, class V>
struct IsAlternative;
template <class T, class... Ts>
struct IsAlternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};
}  // namespace detail

template <class T>
T ValueAs(const Value& v, T fallback = T{}) {
    if constexpr (detail::IsAlternative<T, Value>::value) {
        if (auto* p = std::get_if<T>(&v)) return *p;
    }
    if constexpr (!std::is_same_v<T, std::any>) {
        if (auto* a = std::get_if<std::any>(&v))
            if (auto* t = std::any_cast<T>(a)) return *t;
    }
    return fallback;
}

// Element i of an argument list as T, or the fallback when it is missing or of another kind.
template <class T>
T ArgAs(const std::vector<Value>& args, size_t i, T fallback = T{}) {
    return i < args.size() ? ValueAs<T>(args[i], fallback) : fallback;
}
template <class T>
T ArgAs(const Payload& p, size_t i, T fallback = T{}) {
    return p ? ArgAs<T>(*p, i, fallback) : fallback;
}

// Numbers read across the int and float alternatives (a payload's 3 and 3.0f mean the same amount).
inline double ValueNumber(const Value& v, double fallback = 0) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* l = std::get_if<int64_t>(&v)) return static_cast<double>(*l);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return fallback;
}
