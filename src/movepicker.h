// The move order of the modern search: at a node, the table's move first,
// then the captures that win or hold material by the exchange evaluation,
// the two killer moves of the ply, the counter-move to the opponent's last
// move, the other quiet moves by their history, and the losing captures last.
// In quiescence: the captures alone, the most valuable victim first.
#pragma once

#include "board.h"

// The quiet moves' record of success of one thread, which orders quiet moves
// and guides their reductions.
struct MoveHistory {
    // By the mover's colour (1: white), from and to square: how often the
    // move caused a cutoff, weighted by depth, and failed to.
    int butterfly[2][64][64];
    // By the mover's colour, the piece type and target square of the
    // opponent's last move: the quiet move that refuted it last.
    Move counterMoves[2][8][64];
};

// Bounds of a history score.
const int MAX_HISTORY = 16384;

// A quiet move that caused a cutoff at `depth` gains, every quiet move tried
// before it loses; the score stays within MAX_HISTORY.
void rewardHistory(int& score, int depth, bool gained);

class MovePicker {
public:
    // The moves of the board's side to move. `killers` are the ply's two,
    // `counter` the counter-move to the last move, 0 where none.
    MovePicker(ChessBoard* board, const MoveHistory& history, Move tableMove, const Move killers[2], Move counter);
    // The moves of quiescence: the captures, then with `checks` the quiet
    // moves that give check, or with `allMoves` (the side to move is in
    // check) every other move.
    MovePicker(ChessBoard* board, Move tableMove, bool checks, bool allMoves);

    // The next move by its order, 0 once all are served.
    Move next();
    // Whether the move served last is a capture the exchange evaluation says loses.
    bool lastIsLosingCapture() const { return lastScore < 0 && lastScore > LOSING_CAPTURE_FLOOR; }

private:
    static const int TABLE_MOVE_SCORE = 1 << 30;
    static const int GOOD_CAPTURE_SCORE = 1 << 28;
    static const int KILLER_SCORE = 1 << 27;
    static const int COUNTER_SCORE = KILLER_SCORE - 2;
    static const int LOSING_CAPTURE_FLOOR = -(1 << 29);
    static const int LOSING_CAPTURE_SCORE = -(1 << 28);

    int scoreCapture(ChessBoard* board, Move move, bool exchangeChecked);

    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    int count = 0;
    int served = 0;
    int lastScore = 0;
};
