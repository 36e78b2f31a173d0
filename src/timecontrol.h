// How long to think about one move, from what the clock says: shared by every
// protocol front end so that they all keep time alike.
#pragma once

// Seconds to plan for the next move with `clockSeconds` left on the engine's
// clock, `incrementSeconds` added after each move, and `movesToGo` moves to
// play before the clock is refilled (0: never, the clock is the whole game).
// Part of the clock is always kept back for the move overhead.
float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo);

// Seconds to plan when every move is given exactly `seconds`: a little less,
// so that the move arrives within its time.
float planFixedMoveSeconds(double seconds);
