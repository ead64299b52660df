#include "engine/core/DateTime.h"
#include <cmath>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 0001-01-01 for a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
    int64_t yy = y - 1;
    static const int cum[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + cum[m - 1] + (d - 1);
    if (m > 2 && DateTime::IsLeapYear(y)) days += 1;
    return days;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    // Shift to the 0000-03-01 based algorithm (Howard Hinnant's civil_from_days).
    int64_t z = days - 719162 + 719468;  // days since 1970-01-01 shifted
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t yy = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool g_manual = false;
DateTime g_now;
double g_pendingMs = 0;  // fractions of a millisecond carried between advances

}  // namespace

bool DateTime::IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DateTime::DaysInMonth(int y, int m) {
    static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : dim[m - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // A month outside 1..12 carries into the year (month 13 of 2024 is January 2025).
    int carry = (month > 0 ? (month - 1) / 12 : -((12 - month) / 12));
    year += carry;
    month -= carry * 12;
    ms_ = DaysFromCivil(year, month, day) * kMsPerDay + hour * 3600000LL + minute * 60000LL +
          second * 1000LL + millisecond;
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(ms_ / kMsPerDay, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ms_ / kMsPerDay, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ms_ / kMsPerDay, y, m, d);
    return d;
}
int DateTime::DayOfWeek() const {
    return static_cast<int>((ms_ / kMsPerDay + 1) % 7);
}  // 0001-01-01 was a Monday
int DateTime::DayOfYear() const {
    int y, m, d;
    CivilFromDays(ms_ / kMsPerDay, y, m, d);
    return static_cast<int>(ms_ / kMsPerDay - DaysFromCivil(y, 1, 1)) + 1;
}

std::string DateTime::ToString(std::string_view f) const {
    int y, mo, d;
    CivilFromDays(ms_ / kMsPerDay, y, mo, d);
    int h = Hour(), mi = Minute(), s = Second(), ms = Millisecond();
    std::string out;
    char buf[16];
    auto num = [&](int v, int width) {
        std::snprintf(buf, sizeof buf, "%0*d", width, v);
        out += buf;
    };
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        size_t n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        switch (c) {
            case 'y':
                if (n <= 2)
                    num(y % 100, static_cast<int>(n));
                else
                    num(y, static_cast<int>(n));
                break;
            case 'M':
                num(mo, n >= 2 ? 2 : 1);
                break;
            case 'd':
                num(d, n >= 2 ? 2 : 1);
                break;
            case 'H':
                num(h, n >= 2 ? 2 : 1);
                break;
            case 'h':
                num(h % 12 == 0 ? 12 : h % 12, n >= 2 ? 2 : 1);
                break;
            case 'm':
                num(mi, n >= 2 ? 2 : 1);
                break;
            case 's':
                num(s, n >= 2 ? 2 : 1);
                break;
            case 'f': {
                int digits = static_cast<int>(n > 3 ? 3 : n);
                int v = ms;
                for (int k = 3; k > digits; --k) v /= 10;
                num(v, digits);
                for (size_t k = 3; k < n; ++k) out += '0';
                break;
            }
            case 't':
                out += h < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
                break;
            case '\'':
            case '"': {
                size_t j = i + 1;
                while (j < f.size() && f[j] != c) out += f[j++];
                i = j + 1;
                continue;
            }
            case '\\':
                if (i + 1 < f.size()) out += f[i + 1];
                i += 2;
                continue;
            default:
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view f) {
    int y = 1, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
    size_t ti = 0, i = 0;
    while (i < f.size()) {
        char c = f[i];
        size_t n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        int* field = nullptr;
        switch (c) {
            case 'y':
                field = &y;
                break;
            case 'M':
                field = &mo;
                break;
            case 'd':
                field = &d;
                break;
            case 'H':
                field = &h;
                break;
            case 'm':
                field = &mi;
                break;
            case 's':
                field = &s;
                break;
            case 'f':
                field = &ms;
                break;
            default:
                break;
        }
        if (field) {
            if (ti + n > text.size()) return std::nullopt;
            int v = 0;
            for (size_t k = 0; k < n; ++k) {
                char t = text[ti + k];
                if (t < '0' || t > '9') return std::nullopt;
                v = v * 10 + (t - '0');
            }
            if (c == 'f') {
                // Fractions of a second: "f" is tenths, "ff" hundredths, "fff" milliseconds.
                for (size_t k = n; k < 3; ++k) v *= 10;
                for (size_t k = 3; k < n; ++k) v /= 10;
            }
            *field = v;
            ti += n;
        } else {
            for (size_t k = 0; k < n; ++k, ++ti)
                if (ti >= text.size() || text[ti] != c) return std::nullopt;
        }
        i += n;
    }
    if (ti != text.size()) return std::nullopt;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return DateTime(y, mo, d, h, mi, s, ms);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    return ParseExact(text, "yyyy-MM-dd HH:mm:ss");
}

DateTime Clock::Now() {
    if (g_manual) return g_now;
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return DateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

namespace {
// The clock stays within the dates "yyyy-MM-dd HH:mm:ss" can write and read back: years 1 to 9999.
DateTime Readable(DateTime t) {
    static const int64_t last = DateTime(9999, 12, 31, 23, 59, 59, 999).TotalMilliseconds();
    return DateTime::FromMilliseconds(std::clamp<int64_t>(t.TotalMilliseconds(), 0, last));
}
}  // namespace

void Clock::SetManual(DateTime now) {
    g_manual = true;
    g_now = Readable(now);
    g_pendingMs = 0;
}
void Clock::ClearManual() {
    g_manual = false;
}
bool Clock::IsManual() {
    return g_manual;
}
void Clock::Advance(double seconds) {
    if (!g_manual) return;
    g_pendingMs += seconds * 1000.0;
    // A hair of tolerance so that 60 steps of 1/60 s make exactly one second.
    auto whole = static_cast<int64_t>(std::floor(g_pendingMs + 1e-6));
    g_pendingMs -= static_cast<double>(whole);
    g_now = Readable(g_now.AddMilliseconds(whole));
}

}  // namespace engine
