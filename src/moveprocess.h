// Making and unmaking moves and null moves, with every view of the position,
// the hash key and the histories kept in step.
#pragma once

#include "board.h"

class InternalEngineError {};

// Answers false, with a message, when the history has no room for another move.
bool processMove(ChessBoard* board, Move move);
void unprocessMove(ChessBoard* board, Move move);
void processNullMove(ChessBoard* board);
void unprocessNullMove(ChessBoard* board);

void do_processMove(ChessBoard* board, short piece, short from, short to, short captured, bool white);
void do_processCapture(ChessBoard* board, short piece, short from, short to, short captured, bool white);
void do_unprocessCapture(ChessBoard* board, short piece, short from, short to, short captured, bool white);
void do_processPromotion(ChessBoard* board, short promotion, short to, short pawn, bool white);
void do_unprocessPromotion(ChessBoard* board, short promotion, short pawn, short from, short to, bool white);
void do_processKingsideCastle(ChessBoard* board, short king, bool white);
void do_processQueensideCastle(ChessBoard* board, short king, bool white);
void do_unprocessKingsideCastle(ChessBoard* board, short king, bool white);
void do_unprocessQueensideCastle(ChessBoard* board, short king, bool white);
void do_updateCastlingPrivileges(ChessBoard* board, short piece, short from);
void revertCastlingPrivileges(ChessBoard* board, MiscBoardInfo* record);
u64 toggleWhiteToMove(ChessBoard* board);

// Checks a move word against the board before it is made; aborts on a mismatch.
void sanityCheckMove(ChessBoard* board, Move move);
