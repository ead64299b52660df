#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Random.h"

using engine::Random;

namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before seeding; the other way round, TearDown would restore the test's own seed.
        saved_ = Random::state();
        Random::InitState(12345);
    }
    void TearDown() override { Random::state(saved_); }

    // A state whose next NextUInt() returns exactly `out` (with x = 0 the step is w ^ (w >> 19)).
    static Random::State StateYielding(uint32_t out) { return {0, 1, 2, out ^ (out >> 19)}; }

private:
    Random::State saved_{};
};

TEST_F(RandomTest, InitStateRepeatsTheSequence) {
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 20; ++i) {
            // Whole numbers below 1000 are exact as floats, so both kinds of draw can share one
            // vector and be compared exactly.
            v.push_back(static_cast<float>(Random::Range(0, 1000)));
            v.push_back(Random::Range(-1.0f, 1.0f));
        }
        return v;
    };
    Random::InitState(42);
    auto first = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), first);
    Random::InitState(43);
    EXPECT_NE(draw(), first);
    Random::InitState(0);  // a zero seed still gives a working generator
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; ++i) seen.insert(Random::NextUInt());
    EXPECT_GT(seen.size(), 95u);
    // Saving and restoring the state repeats as well.
    auto s = Random::state();
    auto a = Random::NextUInt();
    Random::state(s);
    EXPECT_EQ(Random::NextUInt(), a);
}

TEST_F(RandomTest, StateYieldingHelperWorks) {
    // The helper stores w = 0xDEADBEEF ^ 0x1BD5 = 0xDEADA53A. The step folds in w >> 19, again
    // 0x1BD5, which cancels the first; two shifts by 19 leave no bits over.
    Random::state(StateYielding(0xDEADBEEF));
    EXPECT_EQ(Random::NextUInt(), 0xDEADBEEFu);
}

TEST_F(RandomTest, IntRangeExcludesTheUpperBound) {
    struct Case {
        int32_t min, max;
        int32_t lo, hi;  // every result lies in [lo, hi]
        bool allSeen;    // and, drawing enough, every value in it appears
    };
    for (auto c : std::vector<Case>{
             {0, 2, 0, 1, true},
             {-3, 0, -3, -1, true},
             {5, 6, 5, 5, true},
             {7, 7, 7, 7, true},    // empty range: min
             {10, 5, 6, 10, true},  // reversed: (max, min]
             {0, 75, 0, 74, true},
             {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},
             {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX, false},
             {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1, true},
             {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1, true},
         }) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            int32_t v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        // Range(10, 5) must show 10 - 6 + 1 = 5 values. The widest ranges hold billions, so there
        // 2000 draws need only be nearly all different.
        size_t values = c.allSeen ? static_cast<size_t>(static_cast<int64_t>(c.hi) - c.lo + 1) : 1900;
        EXPECT_GE(seen.size(), values);
    }
}

TEST_F(RandomTest, IntRangeAtTheExtremesOfTheGenerator) {
    // The largest raw draw must still land below the exclusive bound.
    for (uint32_t raw : {0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        Random::state(StateYielding(raw));
        // This span holds 2^32 - 1 results, one fewer than the possible raw draws, so some draws
        // must share a result instead of reaching INT_MAX.
        int32_t v = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX) << raw;
        Random::state(StateYielding(raw));
        EXPECT_LT(Random::Range(0, 10), 10);
    }
}

TEST_F(RandomTest, FloatRangeIncludesBothEnds) {
    // The generator's lowest and highest draws give exactly min and max.
    struct Case {
        float min, max;
    };
    for (auto c :
         std::vector<Case>{{0, 1}, {-1, 1}, {2.5f, 7.25f}, {-3.4e38f, 3.4e38f}, {1e-30f, 1e30f}, {5, -5}}) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        Random::state(StateYielding(0));
        EXPECT_EQ(Random::Range(c.min, c.max), c.min);
        Random::state(StateYielding(0x7FFFFF));
        EXPECT_EQ(Random::Range(c.min, c.max), c.max);
        // The pair {5, -5} runs backwards: the lowest draw gives 5 and the highest -5, so the
        // bounds are sorted first.
        float lo = std::fmin(c.min, c.max), hi = std::fmax(c.min, c.max);
        Random::InitState(99);
        for (int i = 0; i < 5000; ++i) {
            float v = Random::Range(c.min, c.max);
            // For the widest pair max - min is 6.8e38, beyond the largest float, so a plain
            // subtraction would give infinity.
            ASSERT_TRUE(std::isfinite(v)) << v;
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    Random::state(StateYielding(0));
    EXPECT_EQ(Random::value(), 0.0f);
    Random::state(StateYielding(0xFFFFFFFF));
    EXPECT_EQ(Random::value(), 1.0f);
}

TEST_F(RandomTest, AnEmptyFloatRangeGivesItsValue) {
    for (float x : {0.1f, -7.3f, 3.4e38f, 1e-38f, 0.0f}) {
        Random::InitState(7);
        // Exact equality matters: blending x with itself by two rounded weights can miss x by a
        // last bit.
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random::Range(x, x), x) << x;
    }
}

TEST_F(RandomTest, FloatRangeIsSpreadOverTheWholeInterval) {
    int buckets[10] = {};
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(0.0f, 10.0f);
        // The upper end is included, so a draw of exactly 10 would index past the array without
        // the cap at 9.
        ++buckets[std::min(9, static_cast<int>(v))];
    }
    // An even spread puts about 1000 in each bucket, give or take 30, so 800 leaves ample room for
    // chance.
    for (int b : buckets) EXPECT_GT(b, 800);
}

}  // namespace
