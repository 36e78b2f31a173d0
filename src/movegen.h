// Pseudo-legal move generation in a fixed order, and the capture priorities
// with the static exchange evaluation.
#pragma once

#include "board.h"

// Each writes its moves from `out` on and answers one past the last written.
Move* generateCaptures(ChessBoard* board, bool white, Move* out);
Move* generateNonCaptures(ChessBoard* board, bool white, Move* out);
Move* generateChecks(ChessBoard* board, bool white, Move* out);
Move* getQuiescentMoves(ChessBoard* board, bool white, Move* out);

// The queen promotions by a step forward, which generateNonCaptures also gives.
Move* generateQuietQueenPromotions(ChessBoard* board, bool white, Move* out);
// Whether the move word is one the generators give the side to move here
// (its own king may still be left in check): the test of a remembered move,
// such as the table's or a killer, before it is played without generating.
bool isPseudoLegalMove(ChessBoard* board, Move move);

// The first legal move in generation order, 0 when there is none.
Move firstLegalMove(ChessBoard* board);
// Whether the move is one the side to move may play here.
bool isLegalMove(ChessBoard* board, Move move);

extern const int mvvPriority[64];
short getPriorityForMove_MVVLVA(ChessBoard* board, Move move);
int getPriorityForMove_SEE(ChessBoard* board, Move move, bool white);
int getStaticExchangeEvaluation(ChessBoard* board, short target);
// What the side to move wins (negative: loses) on the move's target square
// when the move starts the exchange there; a quiet move risks only its man.
int getMoveExchangeEvaluation(ChessBoard* board, Move move);
short getSmallestAttacker(ChessBoard* board, u64 attackers, short target, bool white);
