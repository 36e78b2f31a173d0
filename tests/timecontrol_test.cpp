// Planning the time of one move from the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "timecontrol.h"

TEST(TimeControl, PlansAShareOfTheClockKeepingAReserve) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double clock, increment;
        int movesToGo;
        float expected;
        const char* why;
    } cases[] = {
        // Periods: the clock shared evenly over the moves to go.
        {300, 0, 40, 7.5f, "first move of 40"},
        {300, 0, 41, 300.0f / 41, "41 to go"},
        {300, 0, 1, 299, "last move of a period keeps a second"},
        {0.68, 0, 1, 0.544f, "a short clock keeps a fifth"},
        {61, 0, 1, 60, "last move before the refill"},
        {61, 0, 40, 1.525f, "first move after the refill"},
        {300, 2, 40, 9, "most of the increment added"},
        {1, 10, 1, 0.8f, "the increment comes after the move"},
        // Sudden death: a share for the moves still ahead, at most a quarter of the clock.
        {60, 0, 0, 2, "one minute"},
        {30, 0, 0, 1, "thirty seconds"},
        {120, 1, 0, 4.75f, "two minutes plus one second"},
        {15, 0.5, 0, 0.875f, "fifteen seconds plus half a second"},
        {2, 1, 0, 0.5f, "increment above a quarter of a short clock"},
        {0.1, 0, 0, 0.1f / 30, "a tenth of a second"},
        // Nothing to plan from, and absurd figures.
        {0, 0, 0, 0, "empty clock"},
        {0, 0, 40, 0, "empty clock, periods"},
        {-5, 0, 40, 0, "negative clock"},
        {60, -3, 0, 2, "negative increment"},
        {nan, 0, 40, 0, "clock not a number"},
        {60, nan, 0, 2, "increment not a number"},
        {21474836.47, 0, 40, 86400, "a clock of months: a day at most"},
        {infinity, 0, 0, 86400, "endless clock"},
        {100, infinity, 0, 25, "endless increment"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(planMoveSeconds(c.clock, c.increment, c.movesToGo), c.expected) << c.why;
}

TEST(TimeControl, FixedTimeLeavesASmallMargin) {
    struct Case {
        double seconds;
        float expected;
    } cases[] = {
        {5, 4.9f}, {1, 0.9f}, {0.5, 0.45f}, {0, 0}, {-1, 0}, {1e9, 86400},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(planFixedMoveSeconds(c.seconds), c.expected) << c.seconds;
}
