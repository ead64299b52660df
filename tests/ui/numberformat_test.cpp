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
             // Whole numbers take a short way: the same text as the long one.
             {0, false, true, "0"},
             {-0.0, false, true, "-0"},
             {999, false, true, "999"},
             {1000, false, true, "1,000"},
             {1000000, false, true, "1,000,000"},
             {-1234, false, true, "-1,234"},
             {-100000, false, true, "-100,000"},
             {999999999999999, false, true, "999,999,999,999,999"},
             {1e15, false, true, "1,000,000,000,000,000"},
             {1234567.25, false, true, "1,234,567.25"},
             {12.5, false, true, "12.50"},
             {0.5, false, true, "0.50"},
             {1234.5, true, true, "1.23K"},
             {12.5, false, false, "12.5"},
             {7, false, false, "7"},
         }) {
        EXPECT_EQ(Utils::NumberFormat(c.num, c.unit, c.comma), c.text) << c.num << " " << c.unit << c.comma;
    }
}

}  // namespace
