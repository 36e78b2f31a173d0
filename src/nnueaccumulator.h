// The network's accumulators for both perspectives, one pair a ply of a
// search: each move is recorded on the way down, and a ply's pair is brought
// up to date from its parent's (or afresh, where that is cheaper) only when
// the ply is evaluated. Nothing is undone on the way up.
#pragma once

#include <cstdint>
#include <vector>

#include "board.h"
#include "nnue.h"

// The move that led to a ply, with what the word alone does not tell: the
// side that made it and whether it took en passant. Move 0 is a null move.
struct NnueAccumulatorPly {
    bool computed = false;
    bool white = false;
    bool enPassant = false;
    Move move = 0;
};

struct NnueAccumulatorStack {
    const NnueNet* net = nullptr;
    // int16[plies][2][hidden]: White's perspective, then Black's.
    std::vector<int16_t> values;
    std::vector<NnueAccumulatorPly> plies;
};

// Sizes the stack for plies 0 .. plies - 1 of `net` (the one allocation) and
// computes ply 0 from the root board.
void resetNnueStack(NnueAccumulatorStack& stack, const NnueNet& net, int plies, ChessBoard* root);
// The move from `ply - 1` to `ply`, told before it is made; a null move changes no man.
void recordNnueMove(NnueAccumulatorStack& stack, int ply, ChessBoard* board, Move move);
void recordNnueNullMove(NnueAccumulatorStack& stack, int ply);
// The accumulator of a perspective at a ply, brought up to date first; the
// board is the one at that ply.
const int16_t* nnueStackValues(NnueAccumulatorStack& stack, int ply, ChessBoard* board, bool whitePerspective);
// The net's evaluation of the board at `ply`, side to move's view.
int evaluateNnueStack(NnueAccumulatorStack& stack, int ply, ChessBoard* board);
