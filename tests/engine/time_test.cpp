/*
 * Checks frame time, the driver's run calls and the wall clock against exact frame counts. A
 * driver advances the engine by a fixed frame time, and the tests then read the static Time and
 * Clock values it moved. Because that state is shared by the whole process, loops reset it before
 * making a new driver and the fixture clears the clock and the quit request after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Records what Time says in each of its frame calls.
class TimeReader : public Behaviour {
public:
    struct Reading {
        std::string where;
        int frame;
        double time;
    };
    // Start, Update, LateUpdate and the coroutine append to this one list, so its order is the
    // order in which they ran.
    std::vector<Reading> readings;
    std::function<void()> onUpdate;

protected:
    void Start() override { Read("Start"); }
    void Update() override {
        Read("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Read("LateUpdate"); }

private:
    void Read(const char* where) { readings.push_back({where, Time::frameCount(), Time::timeAsDouble()}); }
};

// Waits before its first reading, so starting it records nothing and each later frame adds one
// entry. The vector is held by pointer and must live as long as the routine runs.
Routine ReadInRoutine(std::vector<TimeReader::Reading>* out) {
    for (;;) {
        co_await NextFrame{};
        out->push_back({"Routine", Time::frameCount(), Time::timeAsDouble()});
    }
}

class TimeTest : public SceneFixture {
protected:
    void TearDown() override {
        Clock::ClearManual();
        Application::ResetQuit();
        SceneFixture::TearDown();
    }
};

TEST_F(TimeTest, DeltaTimeTimeAndFrameCount) {
    for (double ft : {1.0 / 60, 1.0 / 30, 0.05, 0.25}) {
        SCOPED_TRACE(ft);
        // Without this the frames of the previous frame time would still be counted.
        Runtime::ResetTime();
        headless::HeadlessDriver d(ft);
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(Time::time(), 0.0f);
        d.RunFrames(12);
        EXPECT_EQ(Time::frameCount(), 12);
        EXPECT_FLOAT_EQ(Time::deltaTime(), static_cast<float>(ft));
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(ft));
        EXPECT_NEAR(Time::timeAsDouble(), 12 * ft, 1e-9);
        EXPECT_NEAR(Time::unscaledTime(), 12 * ft, 1e-9);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    }
}

TEST_F(TimeTest, TimeScaleSlowsGameTimeOnly) {
    driver.RunFrames(60);
    Time::timeScale(0.5f);
    driver.RunFrames(60);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 120);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60);
    // One second at full speed plus one at half speed gives 1.5 s of game time, against 2 s
    // unscaled.
    EXPECT_NEAR(Time::timeAsDouble(), 1.5, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
    Time::timeScale(-3);
    // A negative scale is clamped to zero, so the next step adds no game time.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    driver.Step();
    EXPECT_NEAR(Time::timeAsDouble(), 1.5, 1e-9);
}

TEST_F(TimeTest, EveryPartOfAFrameSeesTheSameTime) {
    auto* reader = GameObject::Create("Reader")->AddComponent<TimeReader>();
    reader->StartCoroutine(ReadInRoutine(&reader->readings));
    driver.RunFrames(3);
    ASSERT_EQ(reader->readings.size(), 10u);  // Start once, then Update, routine, LateUpdate per frame
    for (auto& r : reader->readings) {
        SCOPED_TRACE(r.where + " of frame " + std::to_string(r.frame));
        // Each reading is compared with its own frame number, so a part that saw the time of the
        // frame before would fail here.
        EXPECT_DOUBLE_EQ(r.time, r.frame / 60.0);
    }
    EXPECT_EQ(reader->readings[0].where, "Start");
    EXPECT_EQ(reader->readings[1].where, "Update");
    EXPECT_EQ(reader->readings[2].where, "Routine");
    EXPECT_EQ(reader->readings[3].where, "LateUpdate");
}

TEST_F(TimeTest, RunForRunsWholeFrames) {
    struct Case {
        double frameTime, seconds;
        long frames;
    };
    // A part frame at the end is run whole: 0.25 s at 0.1 s is 2.5 frames and takes 3.
    for (auto c : std::vector<Case>{{1.0 / 60, 1.0, 60},
                                    {1.0 / 60, 0.5, 30},
                                    {1.0 / 60, 0.0, 0},
                                    {1.0 / 30, 10.0, 300},
                                    {0.1, 0.25, 3},
                                    {1.0 / 60, 600.0, 36000},
                                    {1.0 / 144, 600.0, 86400}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.frameTime);
        Runtime::ResetTime();
        headless::HeadlessDriver d(c.frameTime);
        d.RunFor(c.seconds);
        EXPECT_EQ(d.frames(), c.frames);
        EXPECT_EQ(Time::frameCount(), c.frames);
        d.RunFor(c.seconds);  // and again from where it stopped
        // Each call rounds for itself: twice 0.25 s at 0.1 s runs 6 frames, not the 5 that 0.5 s
        // would need.
        EXPECT_EQ(d.frames(), 2 * c.frames);
    }
}

TEST_F(TimeTest, RunUntilStopsOnTheFrameTheConditionHolds) {
    EXPECT_TRUE(driver.RunUntil([] { return Time::frameCount() == 10; }, 5.0));
    EXPECT_EQ(driver.frames(), 10);
    EXPECT_FALSE(driver.RunUntil([] { return false; }, 1.0));
    // The condition never holds, so the full second runs: 10 + 60 frames.
    EXPECT_EQ(driver.frames(), 70);
    EXPECT_TRUE(driver.RunUntil([] { return true; }, 0.0));  // already true: no frame needed
}

TEST_F(TimeTest, RunUntilQuitEndsOnQuit) {
    auto* reader = GameObject::Create("Reader")->AddComponent<TimeReader>();
    reader->onUpdate = [] {
        if (Time::frameCount() == 5) Application::Quit();
    };
    driver.RunUntilQuit(10.0);
    EXPECT_EQ(driver.frames(), 5);
    // The request outlasts the run it ended, so it is cleared before the driver runs again.
    Application::ResetQuit();
    driver.RunUntilQuit(1.0);
    // Frame 5 is past and Update doesn't quit again, so the time limit ends this run after 60 more
    // frames.
    EXPECT_EQ(driver.frames(), 65);
}

TEST_F(TimeTest, AManualClockAdvancesWithTheDriverWithoutDrift) {
    const DateTime start(2026, 1, 2, 3, 4, 5);
    // Most of these frames are no whole number of milliseconds. Cutting 1/144 s (6.94 ms) down to
    // 6 ms would lose over 80 s in the 86400 frames of ten minutes.
    for (double ft : {1.0 / 60, 1.0 / 30, 1.0 / 50, 1.0 / 144, 0.1}) {
        SCOPED_TRACE(ft);
        Clock::SetManual(start);
        headless::HeadlessDriver d(ft);
        d.RunFor(600);
        EXPECT_EQ(Clock::Now(), start.AddMinutes(10)) << Clock::Now().ToString("HH:mm:ss.fff");
    }
    // Frame by frame, checking on every whole second.
    Clock::SetManual(start);
    headless::HeadlessDriver d(1.0 / 60);
    for (int s = 1; s <= 600; ++s) {
        d.RunFrames(60);
        // ASSERT stops at the first second that is off, instead of reporting all those after it.
        ASSERT_EQ(Clock::Now(), start.AddSeconds(s)) << "after " << s << " s";
    }
}

TEST_F(TimeTest, ManualClockAdvanceAndTheSystemClock) {
    // One millisecond before the end of a leap day, so a small advance carries through every field
    // up to the month.
    const DateTime start(2024, 2, 29, 23, 59, 59, 999);
    Clock::SetManual(start);
    EXPECT_TRUE(Clock::IsManual());
    EXPECT_EQ(Clock::Now(), start);
    // Five times 0.4 ms is 2 ms; rounding each step by itself would leave the clock standing
    // still.
    for (int i = 0; i < 5; ++i) Clock::Advance(0.0004);  // fractions of a millisecond add up
    EXPECT_EQ(Clock::Now(), start.AddMilliseconds(2));
    EXPECT_EQ(Clock::Now().ToString(), "2024-03-01 00:00:00");
    Clock::Advance(-1.5);
    EXPECT_EQ(Clock::Now(), start.AddMilliseconds(2 - 1500));
    Clock::ClearManual();
    EXPECT_FALSE(Clock::IsManual());
    DateTime real = Clock::Now();
    Clock::Advance(3600);  // ignored by the system clock
    // Had the hour been added, the difference would be at least 3600 s; the bound leaves room for
    // a slow run.
    EXPECT_LT(Clock::Now().SecondsSince(real), 3000);
}

}  // namespace
