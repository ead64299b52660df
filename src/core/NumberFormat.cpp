#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Charconv.h"

namespace {

std::string Fixed2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The shortest text that reads back as the same double (500, 12.5, 0.05).
std::string Shortest(double v) {
    char buf[64];
    auto [p, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : Fixed2(v);
}

// Two decimals with the whole part grouped by thousands: 1,234,567.00.
std::string Grouped2(double v) {
    std::string t = Fixed2(v);
    bool negative = !t.empty() && t[0] == '-';
    std::string digits = t.substr(negative ? 1 : 0);
    size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot), frac = dot == std::string::npos ? "" : digits.substr(dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + frac;
}

// A whole number's digits grouped by thousands, as Grouped2 gives it once its ".00" is dropped.
std::string GroupedWhole(long long v) {
    char digits[24];
    unsigned long long m =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    std::string out;
    out.reserve(static_cast<size_t>(n + n / 3 + 1));
    if (v < 0) out += '-';
    for (int i = n - 1; i >= 0; --i) {
        out += digits[i];
        if (i > 0 && i % 3 == 0) out += ',';
    }
    return out;
}

}  // namespace

std::string Utils::FloatText(float v) {
    char buf[32];
    auto [p, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

std::string Utils::NumberFormat(double num, bool isUnit, bool isComma) {
    // Whole coin counts, grouped (the counters format one every frame while they count up): the
    // text the general way below makes, without printing and reading it back.
    if (isComma && !isUnit && num == std::trunc(num) && std::fabs(num) < 1e15 &&
        !(num == 0 && std::signbit(num)))
        return GroupedWhole(static_cast<long long>(num));
    std::string text, suffix;
    if (isUnit) {
        double divisor = 1;
        if (num > 999999999999.0) {
            suffix = "T";
            divisor = 1e12;
        } else if (num > 999999999.0) {
            suffix = "B";
            divisor = 1e9;
        } else if (num > 999999.0) {
            suffix = "M";
            divisor = 1e6;
        } else if (num > 999.0) {
            suffix = "K";
            divisor = 1e3;
        }
        text = Fixed2(num / divisor);
    } else {
        text = Shortest(num);
    }
    if (isComma) text = Grouped2(std::strtod(text.c_str(), nullptr));
    if (size_t dot = text.find('.'); dot != std::string::npos) {
        std::string second = text.substr(dot + 1);
        if (size_t next = second.find('.'); next != std::string::npos) second = second.substr(0, next);
        if (second == "00") text = text.substr(0, dot);
    }
    return text + suffix;
}

std::unordered_map<char, std::string> Utils::TmpDic;

void Utils::CreatTmpDic() {
    if (!TmpDic.empty()) return;
    for (int d = 0; d <= 9; ++d) TmpDic[static_cast<char>('0' + d)] = "<sprite=" + std::to_string(d) + ">";
    TmpDic['+'] = "<sprite=10>";
    TmpDic['-'] = "<sprite=11>";
    TmpDic[','] = "<sprite=12>";
    TmpDic['.'] = "<sprite=13>";
    TmpDic['*'] = "<sprite=14>";
}

std::string Utils::TMP(double num) {
    CreatTmpDic();
    std::string out;
    for (char ch : Shortest(num))
        if (auto it = TmpDic.find(ch); it != TmpDic.end()) out += it->second;
    return out;
}
