// How long to think about one move, from what the clock says: shared by every
// protocol front end so that they all keep time alike.
#pragma once

// Seconds to plan for the next move with `clockSeconds` left on the engine's
// clock, `incrementSeconds` added after each move, and `movesToGo` moves to
// play before the clock is refilled (0: never, the clock is the whole game).
// With moves to go, the clock is shared evenly over them; with none, it is
// shared over the moves a game is assumed still to have, and one move takes
// at most a quarter of it. Most of the increment is added. Part of the clock
// is always kept back for the move overhead, and no plan exceeds a day.
float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo);

// Seconds to plan when every move is given exactly `seconds`: a little less,
// so that the move arrives within its time.
float planFixedMoveSeconds(double seconds);
