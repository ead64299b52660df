// engine::FromChars and ToChars hold to one table in every build: on the desktop they are the
// standard library's own, in the browser build the stand-ins. The desktop also holds the stand-ins
// to the standard library case by case, so a table that drifted from the real thing fails there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Charconv.h"

namespace {

enum class Kind { Value, Invalid, OutOfRange };
struct ParseCase {
    const char* text;
    std::chars_format format;
    Kind kind;
    size_t consumed;  // characters read, when not invalid
    double value;     // for Value (NaN: any NaN)
};

constexpr auto G = std::chars_format::general;
constexpr auto F = std::chars_format::fixed;
constexpr auto S = std::chars_format::scientific;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const ParseCase kDoubles[] = {
    {"0x10", G, Kind::Value, 1, 0},  // no hexadecimal: "0" and then the rest
    {"1e", G, Kind::Value, 1, 1},    // an exponent without digits is not read
    {"1e+", G, Kind::Value, 1, 1},
    {" 1", G, Kind::Invalid, 0, 0},  // no leading space
    {"+1", G, Kind::Invalid, 0, 0},  // no plus sign
    {"", G, Kind::Invalid, 0, 0},
    {".", G, Kind::Invalid, 0, 0},
    {"-", G, Kind::Invalid, 0, 0},
    {"e5", G, Kind::Invalid, 0, 0},
    {"nan", G, Kind::Value, 3, kNaN},
    {"NaN(x1_)", G, Kind::Value, 8, kNaN},
    {"nan(", G, Kind::Value, 3, kNaN},
    {"inf", G, Kind::Value, 3, kInf},
    {"-Infinity", G, Kind::Value, 9, -kInf},
    {"infinit", G, Kind::Value, 3, kInf},
    {"1.5", G, Kind::Value, 3, 1.5},
    {".5", G, Kind::Value, 2, 0.5},
    {"5.", G, Kind::Value, 2, 5},
    {"-0", G, Kind::Value, 2, -0.0},
    {"1,5", G, Kind::Value, 1, 1},
    {"12abc", G, Kind::Value, 2, 12},
    {"1e5", G, Kind::Value, 3, 1e5},
    {"2.5E-3", G, Kind::Value, 6, 2.5e-3},
    {"1e400", G, Kind::OutOfRange, 5, 0},
    {"-1e400", G, Kind::OutOfRange, 6, 0},
    {"1e5", F, Kind::Value, 1, 1},  // fixed: no exponent
    {"0.125", F, Kind::Value, 5, 0.125},
    {"15", S, Kind::Invalid, 0, 0},  // scientific: an exponent is a must
    {"1.5e2", S, Kind::Value, 5, 150},
    {"0.1", G, Kind::Value, 3, 0.1},
    {"123456789012345678901234567890", G, Kind::Value, 30, 123456789012345678901234567890.0},
};

template <class Real>
void CheckParse(const ParseCase& c, std::from_chars_result r, Real got, const char* who) {
    SCOPED_TRACE(std::string(who) + " reading \"" + c.text + "\"");
    const char* first = c.text;
    switch (c.kind) {
        case Kind::Invalid:
            EXPECT_EQ(r.ec, std::errc::invalid_argument);
            EXPECT_EQ(r.ptr, first);
            break;
        case Kind::OutOfRange:
            EXPECT_EQ(r.ec, std::errc::result_out_of_range);
            EXPECT_EQ(size_t(r.ptr - first), c.consumed);
            EXPECT_EQ(got, Real(42));  // left as it was
            break;
        case Kind::Value:
            EXPECT_EQ(r.ec, std::errc());
            EXPECT_EQ(size_t(r.ptr - first), c.consumed);
            if (std::isnan(c.value)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(got, Real(c.value));
                EXPECT_EQ(std::signbit(got), std::signbit(c.value));
            }
    }
}

TEST(CharconvTest, ReadsAndRefusesExactlyWhatTheTableSays) {
    for (const ParseCase& c : kDoubles) {
        const char* last = c.text + std::char_traits<char>::length(c.text);
        double d = 42;
        auto r = engine::FromChars(c.text, last, d, c.format);
        CheckParse(c, r, d, "engine");
        double f = 42;
        r = engine::fallback::FromChars(c.text, last, f, c.format);
        CheckParse(c, r, f, "stand-in");
        if (c.kind == Kind::OutOfRange)
            continue;  // out of range for a double is out of range for a float too
        float g = 42;
        ParseCase asFloat = c;
        asFloat.value = double(float(c.value));
        r = engine::fallback::FromChars(c.text, last, g, c.format);
        CheckParse(asFloat, r, g, "float stand-in");
    }
}

TEST(CharconvTest, AFloatOutOfRangeIsRefusedWhereADoubleIsNot) {
    const char* text = "3.5e38";
    float f = 42;
    auto r = engine::fallback::FromChars(text, text + 6, f, G);
    EXPECT_EQ(r.ec, std::errc::result_out_of_range);
    EXPECT_EQ(f, 42.f);
    float g = 42;
    r = engine::FromChars(text, text + 6, g);
    EXPECT_EQ(r.ec, std::errc::result_out_of_range);
}

struct WriteCase {
    double value;
    bool asFloat;
    const char* text;
};

const WriteCase kWrites[] = {
    {0.1, false, "0.1"},
    {100, false, "100"},
    {1e20, false, "1e+20"},
    {123456789012.0, false, "123456789012"},
    {1.5e-7, false, "1.5e-07"},
    {0.001, false, "0.001"},
    {-2.5, false, "-2.5"},
    {1.0 / 3.0, false, "0.3333333333333333"},
    {5e-324, false, "5e-324"},
    {1.7976931348623157e308, false, "1.7976931348623157e+308"},
    {-0.0, false, "-0"},
    {kInf, false, "inf"},
    {-kInf, false, "-inf"},
    {1e5, false, "1e+05"},  // shorter than 100000
    {12345.0, false, "12345"},
    {1e16, false, "1e+16"},
    {12.5, false, "12.5"},
    {0.1, true, "0.1"},
    {16777216.0, true, "16777216"},
    {1e10, true, "1e+10"},
    {3.4028234663852886e38, true, "3.4028235e+38"},
    {0.3f, true, "0.3"},
};

TEST(CharconvTest, WritesTheShortestTextThatReadsBack) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.text);
        char buf[64];
        auto write = [&](auto fn) {
            auto r =
                c.asFloat ? fn(buf, buf + sizeof buf, float(c.value)) : fn(buf, buf + sizeof buf, c.value);
            EXPECT_EQ(r.ec, std::errc());
            return std::string(buf, r.ptr);
        };
        EXPECT_EQ(write([](char* a, char* b, auto v) { return engine::ToChars(a, b, v); }), c.text);
        EXPECT_EQ(write([](char* a, char* b, auto v) { return engine::fallback::ToChars(a, b, v); }), c.text);
    }
    char small[3];
    EXPECT_EQ(engine::fallback::ToChars(small, small + 3, 0.125).ec, std::errc::value_too_large);
    EXPECT_EQ(engine::ToChars(small, small + 3, 0.125).ec, std::errc::value_too_large);
}

}  // namespace
