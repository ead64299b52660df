#pragma once
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

// Member names of an enum, for text encodings. Specialise with BINGO_ENUM_NAMES.
template <class E>
struct EnumNames;  // static constexpr std::array<std::pair<std::string_view, E>, N> members

template <class E>
concept NamedEnum = requires {
    EnumNames<E>::members;
};

// The member name of value, nothing for a value without a member. The names are string literals, so
// data() of one ends in '\0'.
template <NamedEnum E>
constexpr std::optional<std::string_view> EnumMemberName(E value) {
    for (auto& [name, v] : EnumNames<E>::members)
        if (v == value) return name;
    return std::nullopt;
}

template <NamedEnum E>
std::string EnumToString(E value) {
    if (auto name = EnumMemberName(value)) return std::string(*name);
    return std::to_string(static_cast<long long>(value));  // a value without a member prints as its number
}

// A member name, or a decimal number (of any value of the underlying type).
template <NamedEnum E>
std::optional<E> EnumParse(std::string_view text) {
    for (auto& [name, v] : EnumNames<E>::members)
        if (name == text) return v;
    // A number in the range of the enum's underlying type, with an optional sign.
    using U = std::underlying_type_t<E>;
    long long n = 0;
    auto* first = text.data();
    auto* last = text.data() + text.size();
    if (!text.empty() && *first == '+') {
        ++first;
        if (first != last && *first == '-') return std::nullopt;
    }
    auto [p, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || p != last || first == last) return std::nullopt;
    if (n < static_cast<long long>(std::numeric_limits<U>::min()) ||
        (n > 0 &&
         static_cast<unsigned long long>(n) > static_cast<unsigned long long>(std::numeric_limits<U>::max())))
        return std::nullopt;
    return static_cast<E>(n);
}

}  // namespace engine

#define BINGO_ENUM_NAMES(E, ...)                                                                      \
    template <>                                                                                       \
    struct engine::EnumNames<E> {                                                                     \
        static constexpr auto members = std::to_array<std::pair<std::string_view, E>>({__VA_ARGS__}); \
    }
