// Reading moves in standard algebraic notation (Nf3, exd5, O-O, e8=Q, Nbd7+)
// by matching them against the legal moves of the position.
#pragma once

#include <string>

#include "board.h"

struct SanReading {
    Move move;            // the legal move the text names, NO_MOVE if none
    const char* problem;  // why there is none: "not a move", "no legal move matches" or "ambiguous"
};

// Also takes the usual export variants: 0-0 castling, a promotion without
// "=" (e8Q), a leading P for pawns, "e.p." after an en-passant capture,
// long algebraic (Ng1-f3, e2e4), ":" for captures, and trailing + # ! ?.
SanReading readSanMove(ChessBoard* board, std::string text);
