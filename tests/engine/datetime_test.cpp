#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"

using engine::DateTime;

namespace {

TEST(DateTimeFormat, CustomFormats) {
    const DateTime afternoon(2024, 3, 7, 15, 4, 9, 45);
    // Half past midnight reads as 12:30 AM on the 12-hour clock and 00:30 on the 24-hour one; noon
    // below covers the other 12.
    const DateTime midnight(2005, 11, 23, 0, 30, 0, 999);
    const DateTime noon(2024, 12, 31, 12, 0, 5);
    struct Case {
        DateTime when;
        const char* format;
        const char* expected;
    };
    // Fraction digits are cut, not rounded: 45 ms is .045, so fff, ff and f give 045, 04 and 0.
    // Quoted or backslashed letters are copied as text, and a quote that is never closed runs to
    // the end of the format.
    for (auto& c : std::vector<Case>{
             {afternoon, "yyyy-MM-dd HH:mm:ss", "2024-03-07 15:04:09"},
             {afternoon, "HH:mm:ss", "15:04:09"},
             {afternoon, "yy_M_d_hh_mm", "24_3_7_03_04"},
             {afternoon, "H:m:s", "15:4:9"},
             {afternoon, "h:mm tt", "3:04 PM"},
             {afternoon, "fff|ff|f", "045|04|0"},
             {afternoon, "yyyyMMddHHmmssfff", "20240307150409045"},
             {afternoon, "'Day' d 'of' M", "Day 7 of 3"},
             {afternoon, "\"yyyy\" yyyy", "yyyy 2024"},
             {afternoon, "\\H\\H HH", "HH 15"},
             {afternoon, "dd/MM/yyyy", "07/03/2024"},
             {midnight, "hh:mm tt", "12:30 AM"},
             {midnight, "h", "12"},
             {midnight, "HH", "00"},
             {midnight, "yy y yyyy", "05 5 2005"},
             {midnight, "fff", "999"},
             {midnight, "yy_M_d_hh_mm", "05_11_23_12_30"},
             {noon, "hh tt", "12 PM"},
             {noon, "yy_M_d_hh_mm", "24_12_31_12_00"},
             {DateTime(7, 1, 2), "yyyy-MM-dd", "0007-01-02"},
             {DateTime(2024, 1, 1), "'unterminated", "unterminated"},
             {DateTime(2024, 1, 1), "", ""},
         }) {
        EXPECT_EQ(c.when.ToString(c.format), c.expected) << c.format;
    }
    EXPECT_EQ(afternoon.ToString(), "2024-03-07 15:04:09");
}

TEST(DateTimeParse, AcceptsOnlyWellFormedRealDates) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Each field needs its full width in digits, which rules out signs, single-digit months and
    // blanks, and the values must form a real date and time. Hour 24 and second 60 are refused
    // rather than carried, unlike in the constructor.
    for (auto c : std::vector<Case>{
             {"2024-03-07 15:04:09", true},
             {"2024-02-29 00:00:00", true},   // leap year
             {"2000-02-29 12:00:00", true},   // divisible by 400
             {"2023-02-29 00:00:00", false},  // not a leap year
             {"1900-02-29 00:00:00", false},  // century, not a leap year
             {"2024-02-30 00:00:00", false},
             {"2024-04-31 00:00:00", false},
             {"2024-04-30 23:59:59", true},
             {"2024-12-31 23:59:59", true},
             {"2024-13-01 00:00:00", false},
             {"2024-00-10 00:00:00", false},
             {"2024-01-00 00:00:00", false},
             {"2024-01-32 00:00:00", false},
             {"2024-01-01 24:00:00", false},
             {"2024-01-01 23:60:00", false},
             {"2024-01-01 23:59:60", false},
             {"0000-01-01 00:00:00", false},
             {"0001-01-01 00:00:00", true},
             {"9999-12-31 23:59:59", true},
             {"2024-01-01 00:00:00x", false},  // trailing junk
             {"2024-01-01 00:00:00 ", false},
             {" 2024-01-01 00:00:00", false},
             {"2024-01-01", false},
             {"2024-1-01 00:00:00", false},
             {"2024/01/01 00:00:00", false},
             {"2024-01-01T00:00:00", false},
             {"+024-01-01 00:00:00", false},
             {"-024-01-01 00:00:00", false},
             {"", false},
         }) {
        auto parsed = DateTime::Parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            // An accepted text must come back unchanged from the default format, so a field read
            // wrongly shows up here even though parsing succeeded.
            EXPECT_EQ(parsed->ToString(), c.text);
        }
    }
    EXPECT_EQ(DateTime::Parse("2024-03-07 15:04:09"), DateTime(2024, 3, 7, 15, 4, 9));
}

TEST(DateTimeParse, ParseExactWithCustomFormats) {
    struct Case {
        const char* text;
        const char* format;
        std::optional<DateTime> expected;
    };
    // Fields the format does not mention default to 1 January of year 1 at midnight. Fraction
    // digits count from the decimal point: "5" read with f is 500 ms, "05" read with ff is 50 ms.
    // MM insists on two digits, so "3x" does not match.
    for (auto& c : std::vector<Case>{
             {"20240307", "yyyyMMdd", DateTime(2024, 3, 7)},
             {"2024-03-07T15:04:09.045", "yyyy-MM-ddTHH:mm:ss.fff", DateTime(2024, 3, 7, 15, 4, 9, 45)},
             {"15:04", "HH:mm", DateTime(1, 1, 1, 15, 4)},
             {"09.5", "ss.f", DateTime(1, 1, 1, 0, 0, 9, 500)},
             {"09.05", "ss.ff", DateTime(1, 1, 1, 0, 0, 9, 50)},
             {"07/03/2024", "dd/MM/yyyy", DateTime(2024, 3, 7)},
             {"29022023", "ddMMyyyy", std::nullopt},
             {"2024030", "yyyyMMdd", std::nullopt},
             {"202403071", "yyyyMMdd", std::nullopt},
             {"2024-03-07", "yyyy/MM/dd", std::nullopt},
             {"2024x3x07", "yyyyxMMxdd", std::nullopt},
         }) {
        EXPECT_EQ(DateTime::ParseExact(c.text, c.format), c.expected) << c.text << " as " << c.format;
    }
}

TEST(DateTimeParse, RoundTrips) {
    for (auto d :
         {DateTime(2024, 2, 29, 23, 59, 59, 999), DateTime(1, 1, 1), DateTime(9999, 12, 31, 23, 59, 59, 999),
          DateTime(1970, 1, 1), DateTime(2026, 1, 2, 3, 4, 5, 6)}) {
        const char* f = "yyyy-MM-dd HH:mm:ss.fff";
        EXPECT_EQ(DateTime::ParseExact(d.ToString(f), f), d) << d.ToString(f);
        // The default format has no milliseconds, so parsing it back gives the time less its
        // millisecond part: 23:59:59.999 returns as 23:59:59.000.
        EXPECT_EQ(DateTime::Parse(d.ToString()), d.AddMilliseconds(-d.Millisecond()));
        EXPECT_EQ(DateTime::FromMilliseconds(d.TotalMilliseconds()), d);
    }
}

// Every day from 1599 to 2401: fields read back as built, and consecutive days are one day apart.
TEST(DateTimeCalendar, FieldsReadBackForEveryDay) {
    DateTime prev(1599, 1, 1);
    // Starting from 31 December 1598 lets the first day of the loop pass the same "one day after
    // the previous" check as the others.
    prev = prev.AddDays(-1);
    // The starting weekday comes from DateTime itself, so the loop proves only that weekdays
    // advance by one; DayOfWeekOfKnownDates ties them to the real calendar.
    int dayOfWeek = prev.DayOfWeek();
    for (int y = 1599; y <= 2401; ++y) {
        int dayOfYear = 0;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DateTime::DaysInMonth(y, m); ++d) {
                // A time other than midnight makes sure that it does not disturb the date fields
                // and that Date() strips it.
                DateTime t(y, m, d, 13, 14, 15);
                ASSERT_EQ(t.Year(), y);
                ASSERT_EQ(t.Month(), m);
                ASSERT_EQ(t.Day(), d);
                // The macro evaluates its arguments once, so the counter goes up by one per day
                // and restarts at 0 each year.
                ASSERT_EQ(t.DayOfYear(), ++dayOfYear);
                ASSERT_EQ(t.Date().AddDays(-1), prev) << t.ToString();
                dayOfWeek = (dayOfWeek + 1) % 7;
                ASSERT_EQ(t.DayOfWeek(), dayOfWeek) << t.ToString();
                prev = t.Date();
            }
        }
        // After December the counter equals the number of days walked, which ties DaysInMonth to
        // IsLeapYear.
        ASSERT_EQ(dayOfYear, DateTime::IsLeapYear(y) ? 366 : 365) << y;
    }
}

TEST(DateTimeCalendar, DayOfWeekOfKnownDates) {
    struct Case {
        DateTime date;
        int dayOfWeek;  // 0 = Sunday
    };
    // The dates reach from the first to the last supported year and include a leap day; one
    // carries a late time, which must not push it to the next weekday.
    for (auto c : std::vector<Case>{{DateTime(1, 1, 1), 1},
                                    {DateTime(1970, 1, 1), 4},
                                    {DateTime(2000, 1, 1), 6},
                                    {DateTime(2000, 2, 29), 2},
                                    {DateTime(2024, 1, 1), 1},
                                    {DateTime(2026, 1, 2, 23, 59, 59), 5},
                                    {DateTime(2038, 1, 19), 2},
                                    {DateTime(9999, 12, 31), 5}}) {
        EXPECT_EQ(c.date.DayOfWeek(), c.dayOfWeek) << c.date.ToString();
    }
}

TEST(DateTimeArithmetic, AddingCrossesMonthAndYearEnds) {
    struct Case {
        DateTime from;
        DateTime got;
        DateTime expected;
    };
    // Ten in the evening on the last day of a month: three more hours give 01:00 on 1 February. As
    // 2024 is a leap year, 29 days lead to 29 February and 30 days to 1 March.
    const DateTime jan31(2024, 1, 31, 22, 0, 0);
    // Amounts may be fractions or negative: -0.5 days from 1 January is noon on 31 December. 0.29
    // and 4.35 have no exact binary form, yet must land on 290 and 350 ms, not one millisecond
    // short.
    for (auto& c : std::vector<Case>{
             {jan31, jan31.AddDays(1), DateTime(2024, 2, 1, 22, 0, 0)},
             {jan31, jan31.AddHours(3), DateTime(2024, 2, 1, 1, 0, 0)},
             {jan31, jan31.AddDays(29), DateTime(2024, 2, 29, 22, 0, 0)},
             {jan31, jan31.AddDays(30), DateTime(2024, 3, 1, 22, 0, 0)},
             {DateTime(2023, 2, 28), DateTime(2023, 2, 28).AddDays(1), DateTime(2023, 3, 1)},
             {DateTime(2024, 3, 1), DateTime(2024, 3, 1).AddDays(-1), DateTime(2024, 2, 29)},
             {DateTime(2024, 12, 31, 23, 59, 59), DateTime(2024, 12, 31, 23, 59, 59).AddSeconds(1),
              DateTime(2025, 1, 1)},
             {DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddDays(366), DateTime(2025, 1, 1)},
             {DateTime(2025, 1, 1), DateTime(2025, 1, 1).AddDays(-0.5), DateTime(2024, 12, 31, 12, 0, 0)},
             {DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddMinutes(90.5), DateTime(2024, 1, 1, 1, 30, 30)},
             {DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddSeconds(0.29),
              DateTime(2024, 1, 1, 0, 0, 0, 290)},
             {DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddSeconds(-0.29),
              DateTime(2023, 12, 31, 23, 59, 59, 710)},
             {DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddSeconds(4.35),
              DateTime(2024, 1, 1, 0, 0, 4, 350)},
             {DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddMilliseconds(86400000), DateTime(2024, 1, 2)},
         }) {
        // Compared as text with milliseconds, so a small error is not hidden and a failure prints
        // readable dates.
        EXPECT_EQ(c.got.ToString("yyyy-MM-dd HH:mm:ss.fff"), c.expected.ToString("yyyy-MM-dd HH:mm:ss.fff"))
            << "from " << c.from.ToString();
    }
}

TEST(DateTimeArithmetic, SecondsSinceAndOrdering) {
    DateTime a(2024, 2, 28, 12, 0, 0), b(2024, 3, 1, 12, 0, 0, 500);
    // 29 February lies between the two, so they are two days and half a second apart: 172800.5
    // seconds, negative when asked the other way round.
    EXPECT_DOUBLE_EQ(b.SecondsSince(a), 2 * 86400 + 0.5);
    EXPECT_DOUBLE_EQ(a.SecondsSince(b), -(2 * 86400 + 0.5));
    EXPECT_DOUBLE_EQ(a.SecondsSince(a), 0);
    EXPECT_LT(a, b);
    EXPECT_EQ(b.Date(), DateTime(2024, 3, 1));
    EXPECT_EQ(b.Hour(), 12);
    EXPECT_EQ(b.Millisecond(), 500);
}

TEST(DateTimeCalendar, OutOfRangeMonthsCarryIntoTheYear) {
    // Computed dates ("next month") must never read outside the month tables.
    EXPECT_EQ(DateTime(2024, 13, 1), DateTime(2025, 1, 1));
    // Month 0 is the December before and month -1 the November before; in the same way month 25 is
    // 24 + 1, January two years on.
    EXPECT_EQ(DateTime(2024, 0, 15), DateTime(2023, 12, 15));
    EXPECT_EQ(DateTime(2024, 25, 1), DateTime(2026, 1, 1));
    EXPECT_EQ(DateTime(2024, -1, 1), DateTime(2023, 11, 1));
    EXPECT_EQ(DateTime(2024, 1, 32), DateTime(2024, 2, 1));  // days and times carry as well
    EXPECT_EQ(DateTime(2024, 1, 1, 25, 0, 0), DateTime(2024, 1, 2, 1, 0, 0));
}

TEST(DateTimeCalendar, LeapYearsAndMonthLengths) {
    struct Case {
        int year;
        bool leap;
    };
    for (auto c : std::vector<Case>{
             {2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false}, {2400, true}})
        EXPECT_EQ(DateTime::IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    // A month outside 1 to 12 has no days, so a loop up to this value simply does not run.
    EXPECT_EQ(DateTime::DaysInMonth(2023, 0), 0);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 13), 0);
}

}  // namespace
