// The opening book: positions keyed by hash, each with weighted moves.
#pragma once

#include <map>
#include <string>

#include "board.h"

struct Coord {
    int move;
    int weight;
};

extern std::multimap<u64, Coord> openingBook;

bool loadOpeningBook(std::string fileName);
// A book move for the position, or NO_MOVE.
Move getMoveForPosition(ChessBoard* board);
