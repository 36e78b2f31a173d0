// Report notation of moves (Nf3, exd5, O-O, e8=Q) and the fit test of a move word.
#pragma once

#include <string>

#include "board.h"

std::string MoveToString(Move move);
std::string piece_to_notation_string(short piece, short square, bool isCapture);
// The men the word records stand on its squares; nothing else is tested.
bool MoveIsLegal(ChessBoard* board, Move move);
bool isCapture(ChessBoard* board, short piece, short square);
