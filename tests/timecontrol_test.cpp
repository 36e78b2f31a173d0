// Planning the time of one move from the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "searchclock.h"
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
        {0.6, 0, 0, 0.02f, "six tenths of a second: a short search"},
        {0.25, 0, 0, 0, "a share below the shortest search: at once, not raised to it"},
        {0.012, 0, 0, 0, "too little for the shortest search: at once"},
        {0.1, 0, 1, 0.08f, "the last move of a period may still search"},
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
        EXPECT_FLOAT_EQ(planMoveSeconds(c.clock, c.increment, c.movesToGo, 0), c.expected) << c.why;
}

// The overhead of this move and of the moves still expected (in sudden death
// twice the thirty a game is assumed still to have) is kept back; an increment
// repays the later ones. A clock that cannot pay them answers at once.
TEST(TimeControl, KeepsBackTheMoveOverhead) {
    const double overhead = 0.03;
    struct Case {
        double clock, increment;
        int movesToGo;
        float expected;
    } cases[] = {
        {60, 0, 0, 1.94f},
        {60, 0, 40, 1.47f},
        {60, 0, 1, 58.97f},
        {60, 0.1, 0, 2.074f},
        {60, 0.1, 40, 1.57425f},
        {60, 0.1, 1, 58.97f},
        {1, 0, 0, 0},
        {1, 0, 40, 0},
        {1, 0, 1, 0.776f},
        {1, 0.1, 0, 0.97f / 30 + 0.075f},
        {1, 0.1, 40, 0.09925f},
        {1, 0.1, 1, 0.776f},
        {0.2, 0, 0, 0},
        {0.2, 0, 40, 0},
        {0.2, 0, 1, 0.136f},
        {0.2, 0.1, 0, 0.0425f},
        {0.2, 0.1, 40, 0.07925f},
        {0.2, 0.1, 1, 0.136f},
        {0.02, 0, 0, 0},
        {0.02, 0.1, 0, 0},
        {0.02, 0.1, 1, 0},
        {0, 0, 0, 0},
        {0, 0.1, 0, 0},
        {0, 0.1, 40, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(planMoveSeconds(c.clock, c.increment, c.movesToGo, overhead), c.expected)
            << c.clock << " s + " << c.increment << " s, " << c.movesToGo << " to go";
}

TEST(TimeControl, FixedTimeLeavesAMarginOrTheOverhead) {
    struct Case {
        double seconds, overhead;
        float expected;
    } cases[] = {
        {5, 0, 4.9f},    {1, 0, 0.9f},    {0.5, 0, 0.45f},    {0, 0, 0},       {-1, 0, 0},
        {1e9, 0, 86400}, {5, 0.03, 4.9f}, {0.1, 0.03, 0.07f}, {0.02, 0.03, 0}, {5, 0.5, 4.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(planFixedMoveSeconds(c.seconds, c.overhead), c.expected) << c.seconds << " " << c.overhead;
}

// The clock of a search that pondered starts at the ponder hit: the time
// pondered before it is free, and the move gets its whole plan from then on,
// however long the pondering was and however settled the search thinks its
// move (the modern search's share of the soft limit). A miss starts a search
// of its own, with the limits of a search without pondering.
TEST(TimeControl, PonderHitStartsTheClockOfTheMove) {
    const float plan = planMoveSeconds(60, 0, 40, 0.03);  // 40 moves in a minute: 1.47 s
    const double soft = plan / 2;
    const double margin = 0.01;
    struct Case {
        const char* what;
        double hitAt;  // seconds into the search; 0 for a search on the clock from its start
        double share;
        double softAt, hardAt;  // seconds into the search at which the limits pass
    } cases[] = {
        {"hit after 0.2 s", 0.2, 1, 0.2 + soft, 0.2 + plan},
        {"hit after 5 s", 5, 1, 5 + soft, 5 + plan},
        {"hit after 5 s, a settled move", 5, 0.4, 5 + 0.4 * soft, 5 + plan},
        {"hit after 5 s, a changing move", 5, 2, 5 + plan, 5 + plan},
        {"miss", 0, 1, soft, plan},
        {"miss, a settled move", 0, 0.4, 0.4 * soft, plan},
    };
    for (const Case& c : cases) {
        search_options options = timedSearchOptions(1e9f);
        if (c.hitAt > 0) startSearchClock(options, c.hitAt, plan);
        else options = timedSearchOptions(plan);
        EXPECT_FALSE(pastSoftTimeLimit(options, c.softAt - margin, c.share)) << c.what;
        EXPECT_TRUE(pastSoftTimeLimit(options, c.softAt + margin, c.share)) << c.what;
        EXPECT_FALSE(pastTimeLimit(options, c.hardAt - margin)) << c.what;
        EXPECT_TRUE(pastTimeLimit(options, c.hardAt + margin)) << c.what;
    }
}

// The lag is what the interface's clock charged beyond the thinking: learnt
// from each report after a move, kept at the largest recent one as it fades,
// and planned with where it exceeds the overhead setting. A refilled clock, a
// report without a move before it and an absurd charge teach nothing.
TEST(TimeControl, ClockLagIsLearntFromTheReportsAfterTheMoves) {
    struct Step {
        const char* what;
        double clockAsked, thinking, credit;  // the move sent (thinking < 0: no move)
        double reported;
        double lagAfter;
    } steps[] = {
        {"no lag", 20, 1, 0, 19, 0},
        {"charged 0.15 s more", 19, 1, 0, 17.85, 0.15},
        {"a smaller lag: the larger fades", 17.85, 1, 0, 16.8, 0.1425},
        {"the increment is credited", 16.8, 1, 2, 17.6, 0.2},
        {"a refilled clock teaches nothing", 17.6, 1, 0, 60, 0.19},
        {"a report without a move", 60, -1, 0, 50, 0.19},
        {"a clock set anew", 60, 1, 0, 30, 0.1805},
    };
    ClockLag lag;
    for (const Step& s : steps) {
        if (s.thinking >= 0) noteMoveSent(lag, s.clockAsked, s.thinking, s.credit);
        noteClockReport(lag, s.reported);
        EXPECT_NEAR(lag.seconds, s.lagAfter, 1e-9) << s.what;
    }
    EXPECT_DOUBLE_EQ(plannedOverhead(lag, 0.03), lag.seconds);
    EXPECT_DOUBLE_EQ(plannedOverhead(lag, 0.5), 0.5);
}

// A long sudden-death game on a crowded machine where every move costs the
// interface 20 ms besides its thinking: 20 seconds last 180 moves, the last
// ones answered at once (a reserve of ten moves' overhead lasted 117).
TEST(TimeControl, ASuddenDeathClockOutlastsALongGame) {
    const double overhead = 0.03, lag = 0.02;
    double clock = 20;
    int answeredAtOnce = 0;
    for (int move = 1; move <= 180; move++) {
        float plan = planMoveSeconds(clock, 0, 0, overhead);
        answeredAtOnce += plan == 0;
        clock -= plan + lag;
        ASSERT_GT(clock, 0) << "move " << move;
    }
    EXPECT_GT(answeredAtOnce, 0);
}
