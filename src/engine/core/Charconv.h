#pragma once
#include <charconv>
#include <system_error>
#include <type_traits>

namespace engine {

// std::from_chars and std::to_chars for every number type, floating point included. Where the
// standard library lacks the floating-point ones (the browser build's libc++ 13), stand-ins give the
// same results: the same text accepted and the same end pointer, the same shortest round-trip text.
// Integers always go to the standard library's own.
template <class T>
requires std::is_integral_v<T> std::from_chars_result FromChars(const char* first, const char* last,
                                                                T& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format = std::chars_format::general);

template <class T>
requires std::is_integral_v<T> std::to_chars_result ToChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}
// The shortest text that reads back as the same value, as std::to_chars(first, last, value).
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);

namespace fallback {
// The stand-ins themselves, built everywhere so the desktop's tests hold them to the real ones.
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format);
std::from_chars_result FromChars(const char* first, const char* last, float& value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
}  // namespace fallback

}  // namespace engine
