// Planning the time of one move from the clock.
#include "timecontrol.h"

#include <algorithm>

namespace {
// Moves that a game is assumed still to have ahead when the clock is never refilled.
const int SUDDEN_DEATH_HORIZON = 30;
// Time kept back on every move for reading, writing and the search's overrun.
const double MOVE_OVERHEAD_SECONDS = 0.05;
}  // namespace

float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo) {
    double clock = std::max(0.0, clockSeconds);
    double usable = clock - std::min(1.0, 0.2 * clock);
    int moves = movesToGo > 0 ? movesToGo : SUDDEN_DEATH_HORIZON;
    double share = clock / moves + incrementSeconds;
    return (float)std::max(0.0, std::min(share, usable));
}

float planFixedMoveSeconds(double seconds) { return (float)std::max(0.0, seconds - MOVE_OVERHEAD_SECONDS); }
