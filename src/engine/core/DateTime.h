#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date-time with millisecond resolution, formatted and parsed in the invariant
// culture. Stored as milliseconds since 0001-01-01 00:00:00.
class DateTime {
public:
    DateTime() = default;
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    static DateTime FromMilliseconds(int64_t ms) {
        DateTime d;
        d.ms_ = ms;
        return d;
    }
    int64_t TotalMilliseconds() const { return ms_; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ms_ / 3600000) % 24); }
    int Minute() const { return static_cast<int>((ms_ / 60000) % 60); }
    int Second() const { return static_cast<int>((ms_ / 1000) % 60); }
    int Millisecond() const { return static_cast<int>(ms_ % 1000); }
    int DayOfWeek() const;  // 0 = Sunday
    int DayOfYear() const;
    DateTime Date() const { return FromMilliseconds(ms_ - ms_ % 86400000); }

    DateTime AddMilliseconds(int64_t ms) const { return FromMilliseconds(ms_ + ms); }
    DateTime AddSeconds(double s) const { return FromMilliseconds(ms_ + static_cast<int64_t>(s * 1000.0)); }
    DateTime AddMinutes(double m) const { return AddSeconds(m * 60.0); }
    DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
    DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }

    // Seconds from other to this (negative when this is earlier).
    double SecondsSince(const DateTime& other) const { return static_cast<double>(ms_ - other.ms_) / 1000.0; }

    auto operator<=>(const DateTime&) const = default;

    // Custom format in the manner of the common date patterns: yyyy yy MM M dd d HH H hh h mm m ss s
    // fff ff f tt; text in single or double quotes and a backslash escape are copied literally.
    std::string ToString(std::string_view format = "yyyy-MM-dd HH:mm:ss") const;

    // Exact "yyyy-MM-dd HH:mm:ss" (invariant); nothing on malformed text or an impossible date.
    static std::optional<DateTime> Parse(std::string_view text);
    // Exact match against a custom format of fixed-width fields (yyyy MM dd HH mm ss fff and literals).
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view format);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

private:
    int64_t ms_ = 0;
};

// The local clock. It reads the system's local time unless a manual time is set, which tests, the
// headless driver and --now use; a manual clock moves only when advanced. It stops at the last
// moment of the year 9999, the last one a stored date can hold.
class Clock {
public:
    static DateTime Now();
    static void SetManual(DateTime now);
    static void ClearManual();
    static bool IsManual();
    static void Advance(double seconds);  // manual clock only
};

}  // namespace engine
