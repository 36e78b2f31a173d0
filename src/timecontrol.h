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
// The overhead of this move and of the moves still expected (in sudden
// death, twice as many as a game is assumed still to have), less what their
// increments repay, is kept back, and so is part of the rest for the
// search's overrun. With moves to go, what remains is shared evenly over
// them; with none, over the moves a game is assumed still to have, and one
// move takes at most a quarter of it. Most of the increment is added. A
// share shorter than a depth-2 search needs gives the plan 0: answer at
// once. No plan exceeds a day.
float planMoveSeconds(double clockSeconds, double incrementSeconds, int movesToGo, double overheadSeconds);

// Seconds to plan when every move is given exactly `seconds`: less the
// overhead, or a small margin when that is larger, so that the move arrives
// within its time.
float planFixedMoveSeconds(double seconds, double overheadSeconds);

// What the interface's clock charges a move beyond the engine's own measure of
// it: the time the move spends in pipes and waiting for a processor on a
// crowded machine, and the interface's own handling. Learnt from every clock
// report that follows one of the engine's moves, it takes the place of the
// move overhead where it is larger.
struct ClockLag {
    // Seconds a move has cost beyond its thinking, as learnt: the largest
    // recent lag, fading by LAG_FADE a move.
    double seconds = 0;
    // What the clock should read at its next report after the engine's move
    // if nothing but the thinking were charged; negative when unknown.
    double expectedClock = -1;
};

// The engine sent its move: `clockSeconds` were on its clock when the move
// was asked for, `thinkingSeconds` passed until the move was sent, and
// `creditSeconds` (the increment) are added after it.
void noteMoveSent(ClockLag& lag, double clockSeconds, double thinkingSeconds, double creditSeconds);
// The interface reported the engine's clock: what it charged beyond the
// thinking is learnt. A clock that reads more than expected (refilled at the
// end of a period) teaches nothing.
void noteClockReport(ClockLag& lag, double clockSeconds);
// The overhead to plan with: the setting, or the learnt lag when larger.
double plannedOverhead(const ClockLag& lag, double overheadSeconds);
