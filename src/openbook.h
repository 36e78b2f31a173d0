// The opening book: positions keyed by hash, each with weighted moves.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "board.h"

struct Coord {
    int move;
    int weight;
};

extern std::multimap<u64, Coord> openingBook;

bool loadOpeningBook(std::string fileName);
// A book move for the position, or NO_MOVE.
Move getMoveForPosition(ChessBoard* board);

// The book entries of a position key, in file order.
std::vector<Coord> getBookEntries(u64 key);
// The weighted pick among several entries for a draw r in [0, total of the
// weights): the first entry whose running sum passes r. NO_MOVE if none does.
Move chooseBookEntry(const std::vector<Coord>& entries, long long r);
