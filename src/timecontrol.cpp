// Planning the time of one move from the clock.
#include "timecontrol.h"

#include <algorithm>
#include <cmath>

namespace {
// Moves that a game is assumed still to have ahead when the clock is never refilled.
const int SUDDEN_DEATH_HORIZON = 30;
// The part of the increment spent on the move it is added after; the rest
// builds up the clock for later moves.
const double INCREMENT_SHARE = 0.75;
// With a clock that is never refilled, one move never takes more than this
// part of what is left.
const double SUDDEN_DEATH_MAX_FRACTION = 0.25;
// The clock always keeps this part of itself, at most RESERVE_CAP_SECONDS,
// back for reading the move, writing the answer and the search's overrun: it
// keeps the last move of a period from losing on time.
const double RESERVE_FRACTION = 0.2;
const double RESERVE_CAP_SECONDS = 1.0;
// Taken off a fixed time per move, so that the answer arrives within it.
const double FIXED_MOVE_MARGIN_SECONDS = 0.1;
const double FIXED_MOVE_MARGIN_FRACTION = 0.1;
// No search is planned longer than a day, whatever the clock says.
const double MAX_PLANNED_SECONDS = 86400.0;

// Negative or not-a-number figures count as nothing.
double nonNegative(double seconds) { return std::isnan(seconds) ? 0.0 : std::max(0.0, seconds); }

float boundedPlan(double seconds) { return (float)std::min(nonNegative(seconds), MAX_PLANNED_SECONDS); }
}  // namespace

float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo) {
    double clock = nonNegative(clockSeconds);
    double increment = nonNegative(incrementSeconds);
    // Never more than the clock less its reserve: the increment arrives only after the move.
    double usable = clock - std::min(RESERVE_CAP_SECONDS, RESERVE_FRACTION * clock);
    if (movesToGo > 0) return boundedPlan(std::min(clock / movesToGo + INCREMENT_SHARE * increment, usable));
    double share = clock / SUDDEN_DEATH_HORIZON + INCREMENT_SHARE * increment;
    return boundedPlan(std::min({share, SUDDEN_DEATH_MAX_FRACTION * clock, usable}));
}

float planFixedMoveSeconds(double seconds) {
    double given = nonNegative(seconds);
    return boundedPlan(given - std::min(FIXED_MOVE_MARGIN_SECONDS, FIXED_MOVE_MARGIN_FRACTION * given));
}
