#include "engine/core/FrameStats.h"

#include <gtest/gtest.h>

#include "engine/headless/HeadlessDriver.h"

namespace {

class FrameStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameStats::Enable();
        engine::FrameStats::Reset();
    }
    void TearDown() override { engine::FrameStats::Disable(); }
};

// Nearest rank: the smallest recorded time that at least a share q of the frames do not exceed.
TEST_F(FrameStatsTest, QuantilesAreNearestRanksOfTheRecordedFrames) {
    for (int ms = 1; ms <= 100; ++ms) engine::FrameStats::Record(ms);
    struct Case {
        double q, expected;
    };
    for (Case c : {Case{0.0, 1}, {0.01, 1}, {0.5, 50}, {0.9, 90}, {0.99, 99}, {0.995, 100}, {1.0, 100}})
        EXPECT_DOUBLE_EQ(engine::FrameStats::Quantile(c.q), c.expected) << "q " << c.q;
    EXPECT_EQ(engine::FrameStats::frames(), 100);
}

TEST_F(FrameStatsTest, TheReportCountsEveryFrameInItsHistogramRow) {
    for (double ms : {0.2, 0.3, 3.5, 7.9, 250.0}) engine::FrameStats::Record(ms);
    std::string report = engine::FrameStats::Report();
    EXPECT_NE(report.find("5 frames; p50 3.50 ms"), std::string::npos) << report;
    EXPECT_NE(report.find("max 250.00 ms"), std::string::npos) << report;
    EXPECT_NE(report.find("<=   0.5 ms       2 "), std::string::npos) << report;
    EXPECT_NE(report.find("<=   4.0 ms       1 "), std::string::npos) << report;
    EXPECT_NE(report.find("<=   8.0 ms       1 "), std::string::npos) << report;
    EXPECT_NE(report.find(" > 100.0 ms       1 "), std::string::npos) << report;
    EXPECT_EQ(report.find("first frame"), std::string::npos) << "no frame was shown";
}

// Headless frames are painted and timed while the figures are on, one record a frame.
TEST_F(FrameStatsTest, EveryHeadlessFrameIsTimedWhileOn) {
    engine::headless::HeadlessDriver driver;
    driver.RunFrames(12);
    EXPECT_EQ(engine::FrameStats::frames(), 12);
    EXPECT_NE(engine::FrameStats::Report().find("first frame shown"), std::string::npos);
}

}  // namespace
