#include <gtest/gtest.h>

#include "engine/web/FrameClock.h"

using engine::web::FrameClock;

namespace {

struct Step {
    double at;      // ms, the frame's stamp
    double slept;   // s asked before it
    bool byTimer;   // that sleep ran out
    double expect;  // s of game time the frame gets
};

// A countdown's sleep read a little short by the page's coarse clock still counts in full (else the
// countdown is not yet due and asks for one more frame), and game time keeps to the clock over a run.
TEST(WebFrameClock, SleepsCountInFullAndGameTimeKeepsToTheClock) {
    const Step steps[] = {
        {100.0, 0, false, 0.0},      // the first frame
        {1099.9, 1.0, true, 1.0},    // asked a second, the stamp says 999.9 ms
        {1116.6, 0, false, 0.0166},  // the 0.1 ms counted ahead comes off the next frame
        {2116.5, 1.0, true, 1.0},
        {3116.4, 1.0, true, 1.0},  // two short sleeps in a row: the lead grows, still paid back
        {3300.0, 0, false, 0.1834},
        {3700.0, 1.0, false, 0.4},  // input cut the sleep short: the clock's own time
        {4684.0, 1.0, true, 1.0},   // a stamp of the last refresh, 16 ms short: a lead larger
        {4690.0, 0, false, 0.0},    // than the next frame is paid back over the frames after it
        {5200.0, 0, false, 0.5},
    };
    FrameClock clock;
    double game = 0;
    for (const Step& s : steps) {
        const double dt = clock.Next(s.at, s.slept, s.byTimer);
        EXPECT_NEAR(dt, s.expect, 1e-9) << "frame at " << s.at;
        game += dt;
    }
    EXPECT_NEAR(game, (5200.0 - 100.0) / 1000.0, 1e-9);
}

TEST(WebFrameClock, RestartDropsTheTimeAwayAndTheLead) {
    FrameClock clock;
    clock.Next(0, 0, false);
    clock.Next(999.9, 1.0, true);  // 0.1 ms ahead
    clock.Restart();
    EXPECT_EQ(clock.Next(60000, 0, false), 0.0);
    EXPECT_NEAR(clock.Next(60016, 0, false), 0.016, 1e-9);
}

}  // namespace
