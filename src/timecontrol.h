// How long to think about one move, from what the clock says: shared by every
// protocol front end so that they all keep time alike.
#pragma once

// The time a move costs besides its search (reading the command, emptying
// the table, writing the answer, the interface's own handling), which the
// clock pays all the same; a setting of both protocols.
const char* const MOVE_OVERHEAD_OPTION = "Move Overhead";
const int DEFAULT_MOVE_OVERHEAD_MILLISECONDS = 30;
const int MAX_MOVE_OVERHEAD_MILLISECONDS = 5000;

// Seconds to plan for the next move with `clockSeconds` left on the engine's
// clock, `incrementSeconds` added after each move, and `movesToGo` moves to
// play before the clock is refilled (0: never, the clock is the whole game).
// The overhead of this move and of the moves still expected (the next few in
// sudden death), less what their increments repay, is kept back, and so is
// part of the rest for the search's overrun. With moves to go, what remains
// is shared evenly over them; with none, over the moves a game is assumed
// still to have, and one move takes at most a quarter of it. Most of the
// increment is added. A plan is never shorter than a depth-2 search needs;
// when even that does not fit, the plan is 0: answer at once. No plan
// exceeds a day.
float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo, double overheadSeconds);

// Seconds to plan when every move is given exactly `seconds`: less the
// overhead, or a small margin when that is larger, so that the move arrives
// within its time.
float planFixedMoveSeconds(double seconds, double overheadSeconds);
