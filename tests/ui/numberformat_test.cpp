#include <gtest/gtest.h>

#include "core/NumberFormat.h"

namespace {

TEST(NumberFormat, UnitsCommasAndDroppedZeroFractions) {
    struct Case {
        double num;
        bool unit, comma;
        const char* text;
    };
    for (auto c : std::vector<Case>{
             {500, true, false, "500"},
             {999, true, false, "999"},
             {1000, true, false, "1K"},
             {1500, true, false, "1.50K"},
             {999.999, true, false, "1K"},
             {10000000, true, false, "10M"},
             {2500000000.0, true, false, "2.50B"},
             {1e13, true, false, "10T"},
             {0.25, true, false, "0.25"},
             {-5000, true, false, "-5000"},
             {123456, false, true, "123,456"},
             {1234567, false, true, "1,234,567"},
             {12.5, false, true, "12.50"},
             {0.5, false, true, "0.50"},
             {1234.5, true, true, "1.23K"},
             {12.5, false, false, "12.5"},
             {7, false, false, "7"},
         }) {
        EXPECT_EQ(Utils::NumberFormat(c.num, c.unit, c.comma), c.text) << c.num << " " << c.unit << c.comma;
    }
}

// One dollar text on every screen: two decimals always, thousands grouped, never a minus zero.
TEST(NumberFormat, DollarsAlwaysHaveTwoDecimals) {
    struct Case {
        double num;
        const char* text;
    };
    for (auto c : std::vector<Case>{
             {1, "1.00"},
             {0.5, "0.50"},
             {0.1f, "0.10"},  // a float balance widened to double
             {0, "0.00"},
             {-0.001, "0.00"},
             {12.345, "12.35"},
             {999.999, "1,000.00"},
             {1234.5, "1,234.50"},
             {100000, "100,000.00"},
             {-2.5, "-2.50"},
         }) {
        EXPECT_EQ(Utils::DollarFormat(c.num), c.text) << c.num;
    }
}

}  // namespace
