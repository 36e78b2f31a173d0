// Planning the time of one move from the clock.
#include "timecontrol.h"

#include <algorithm>
#include <cmath>

namespace {
// Moves that a game is assumed still to have ahead when the clock is never refilled.
const int SUDDEN_DEATH_HORIZON = 30;
// A clock that is never refilled keeps back the overhead of twice the moves
// the game is assumed still to have, this one included: in a long game the
// shares of the clock shrink towards nothing, but each move still costs its
// overhead, and once the shares are gone the reserve is all that pays for
// the moves answered at once (a reserve of ten moves' overhead ran out near
// move 100 when each move cost the interface 30 ms besides its thinking).
const int SUDDEN_DEATH_OVERHEAD_MOVES = 2 * SUDDEN_DEATH_HORIZON;
// The part of the increment spent on the move it is added after; the rest
// builds up the clock for later moves.
const double INCREMENT_SHARE = 0.75;
// With a clock that is never refilled, one move never takes more than this
// part of what is left.
const double SUDDEN_DEATH_MAX_FRACTION = 0.25;
// Of the clock left after the overheads, this part, at most
// RESERVE_CAP_SECONDS, is kept back for the search's overrun of its plan.
const double RESERVE_FRACTION = 0.2;
const double RESERVE_CAP_SECONDS = 1.0;
// The shortest plan worth searching: a depth-2 search of a middlegame fits.
// A shorter share is answered at once rather than raised to it, since every
// move that takes more than its share brings the end of the clock nearer.
const double MIN_SEARCH_SECONDS = 0.01;
// Taken off a fixed time per move when more than the overhead, so that the
// answer arrives within it.
const double FIXED_MOVE_MARGIN_SECONDS = 0.1;
const double FIXED_MOVE_MARGIN_FRACTION = 0.1;
// A lag learnt from one move fades by this factor with each move after it,
// so that a passing stall of the machine is forgotten within a few dozen
// moves while a steady lag stays in the plan.
const double LAG_FADE = 0.95;
// A lag beyond this is not the machine's but a clock set anew (a new game, a
// time control changed between the moves): not learnt.
const double MAX_LEARNT_LAG_SECONDS = 5.0;
// No search is planned longer than a day, whatever the clock says.
const double MAX_PLANNED_SECONDS = 86400.0;

// Negative or not-a-number figures count as nothing.
double nonNegative(double seconds) { return std::isnan(seconds) ? 0.0 : std::max(0.0, seconds); }

float boundedPlan(double seconds) { return (float)std::min(nonNegative(seconds), MAX_PLANNED_SECONDS); }

// The clock less the overhead of this move and of the later moves expected
// before a refill, each of those repaid in part by its increment.
double clockLessOverheads(double clock, double increment, int movesToGo, double overhead) {
    int laterMoves = (movesToGo > 0 ? movesToGo : SUDDEN_DEATH_OVERHEAD_MOVES) - 1;
    return nonNegative(clock - overhead - laterMoves * nonNegative(overhead - increment));
}
}  // namespace

float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo, double overheadSeconds) {
    double increment = nonNegative(incrementSeconds);
    double clock = clockLessOverheads(nonNegative(clockSeconds), increment, movesToGo, nonNegative(overheadSeconds));
    // Never more than the clock less its reserve: the increment arrives only after the move.
    double usable = clock - std::min(RESERVE_CAP_SECONDS, RESERVE_FRACTION * clock);
    double share = movesToGo > 0 ? clock / movesToGo + INCREMENT_SHARE * increment
                                 : std::min(clock / SUDDEN_DEATH_HORIZON + INCREMENT_SHARE * increment,
                                            SUDDEN_DEATH_MAX_FRACTION * clock);
    double plan = std::min(share, usable);
    if (plan < MIN_SEARCH_SECONDS) plan = 0;
    return boundedPlan(plan);
}

float planFixedMoveSeconds(double seconds, double overheadSeconds) {
    double given = nonNegative(seconds);
    double margin =
        std::max(nonNegative(overheadSeconds), std::min(FIXED_MOVE_MARGIN_SECONDS, FIXED_MOVE_MARGIN_FRACTION * given));
    return boundedPlan(given - margin);
}

void noteMoveSent(ClockLag& lag, double clockSeconds, double thinkingSeconds, double creditSeconds) {
    lag.expectedClock = nonNegative(clockSeconds) - nonNegative(thinkingSeconds) + nonNegative(creditSeconds);
}

void noteClockReport(ClockLag& lag, double clockSeconds) {
    if (lag.expectedClock < 0) return;
    double charged = lag.expectedClock - clockSeconds;
    lag.expectedClock = -1;
    lag.seconds *= LAG_FADE;
    if (charged > 0 && charged <= MAX_LEARNT_LAG_SECONDS) lag.seconds = std::max(lag.seconds, charged);
}

double plannedOverhead(const ClockLag& lag, double overheadSeconds) {
    return std::max(nonNegative(overheadSeconds), lag.seconds);
}
