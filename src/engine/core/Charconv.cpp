#include "engine/core/Charconv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// libc++ before 17 has no floating-point from_chars, before 14 no floating-point to_chars.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
#define BINGO_STD_FLOAT_FROM_CHARS 0
#else
#define BINGO_STD_FLOAT_FROM_CHARS 1
#endif
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define BINGO_STD_FLOAT_TO_CHARS 0
#else
#define BINGO_STD_FLOAT_TO_CHARS 1
#endif

namespace engine {

namespace fallback {
namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}
bool SameWord(const char* p, const char* last, const char* word) {
    size_t n = std::strlen(word);
    if (size_t(last - p) < n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((p[i] | 0x20) != word[i]) return false;
    return true;
}

template <class F>
std::from_chars_result Parse(const char* first, const char* last, F& value, std::chars_format format) {
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative) ++p;
    // inf, infinity, nan and nan(letters, digits and _), in any case.
    if (SameWord(p, last, "inf")) {
        p += SameWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return {p, std::errc()};
    }
    if (SameWord(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (Digit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();
        return {p, std::errc()};
    }
    // Digits, an optional point and more digits: at least one digit in all.
    const char* start = p;
    size_t digits = 0;
    while (p != last && Digit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && Digit(*p)) ++p, ++digits;
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    // The exponent counts only when it is whole; a scientific number must have one.
    const bool fixedOnly = format == std::chars_format::fixed;
    const bool needsExponent = format == std::chars_format::scientific;
    bool exponent = false;
    if (!fixedOnly && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && Digit(*q)) {
            while (q != last && Digit(*q)) ++q;
            p = q;
            exponent = true;
        }
    }
    if (needsExponent && !exponent) return {first, std::errc::invalid_argument};
    std::string text(negative ? "-" : "");
    text.append(start, p);
    errno = 0;
    char* end = nullptr;
    F v;
    if constexpr (std::is_same_v<F, float>)
        v = std::strtof(text.c_str(), &end);
    else
        v = std::strtod(text.c_str(), &end);
    // Out of range either way (too large, or so small it rounds to zero): the value is left as it was.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

template <class F>
std::to_chars_result Shortest(char* first, char* last, F value) {
    std::string out;
    if (std::isnan(value)) {
        out = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        out = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        out = std::signbit(value) ? "-0" : "0";
    } else {
        // The fewest significant digits that read back as the same value...
        constexpr int kMax = std::numeric_limits<F>::max_digits10;
        char sci[64];
        int precision = 1;
        for (; precision <= kMax; ++precision) {
            std::snprintf(sci, sizeof sci, "%.*e", precision - 1, double(value));
            F back;
            if constexpr (std::is_same_v<F, float>)
                back = std::strtof(sci, nullptr);
            else
                back = std::strtod(sci, nullptr);
            if (back == value) break;
        }
        // ...then written fixed or scientific, whichever is shorter (fixed on a tie).
        std::string s = sci;
        bool negative = s[0] == '-';
        if (negative) s.erase(0, 1);
        size_t e = s.find('e');
        int exp = std::atoi(s.c_str() + e + 1);
        std::string digits = s.substr(0, 1) + (e > 1 ? s.substr(2, e - 2) : "");
        std::string scientific = digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        scientific += ex;
        std::string fixed;
        int n = int(digits.size());
        if (exp >= 0) {
            if (exp + 1 >= n)
                fixed = digits + std::string(size_t(exp + 1 - n), '0');
            else
                fixed = digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
        } else {
            fixed = "0." + std::string(size_t(-exp - 1), '0') + digits;
        }
        out = (negative ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
    }
    if (out.size() > size_t(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
    return Parse(first, last, value, format);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
    return Parse(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return Shortest(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return Shortest(first, last, value);
}

}  // namespace fallback

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
#if BINGO_STD_FLOAT_FROM_CHARS
    return std::from_chars(first, last, value, format);
#else
    return fallback::FromChars(first, last, value, format);
#endif
}
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
#if BINGO_STD_FLOAT_FROM_CHARS
    return std::from_chars(first, last, value, format);
#else
    return fallback::FromChars(first, last, value, format);
#endif
}
std::to_chars_result ToChars(char* first, char* last, double value) {
#if BINGO_STD_FLOAT_TO_CHARS
    return std::to_chars(first, last, value);
#else
    return fallback::ToChars(first, last, value);
#endif
}
std::to_chars_result ToChars(char* first, char* last, float value) {
#if BINGO_STD_FLOAT_TO_CHARS
    return std::to_chars(first, last, value);
#else
    return fallback::ToChars(first, last, value);
#endif
}

}  // namespace engine
