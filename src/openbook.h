// The opening book: positions keyed by hash, each with weighted moves. Two
// formats are read, told apart by their content: the engine's own text
// format and the polyglot format of other engines and GUIs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "polyglot.h"

struct Coord {
    int move;
    int weight;
};

// The book in use holds one format: the text entries under the hash key of
// their position, in file order; or the records of a polyglot file, sorted
// by their polyglot key.
struct BookStore {
    std::multimap<u64, Coord> text;
    std::vector<PolyglotEntry> polyglot;

    void clear() {
        text.clear();
        polyglot.clear();
    }
    bool empty() const { return text.empty() && polyglot.empty(); }
    size_t size() const { return text.size() + polyglot.size(); }
};

extern BookStore openingBook;

// The largest polyglot file that is read (16,777,216 records).
const long long MAX_POLYGLOT_BOOK_BYTES = 256LL * 1024 * 1024;

// Replaces the book with the file's; false, with the reason on standard
// error and the book unchanged, when the file cannot be read or is a
// polyglot book that is damaged or too large.
bool loadOpeningBook(std::string fileName);
// A book move for the position, or NO_MOVE.
Move getMoveForPosition(ChessBoard* board);
// The position's legal book move of the greatest weight, found without a
// draw (the first of equals); NO_MOVE when the book has none.
Move heaviestBookMove(ChessBoard* board);

// The book's entries of the position whose moves are legal there.
std::vector<Coord> playableBookEntries(ChessBoard* board);
// The text book's entries of a position key, in file order.
std::vector<Coord> getBookEntries(u64 key);
// The polyglot book's entries of the position, the moves as move words. When
// every weight is 0, every move counts the same.
std::vector<Coord> getPolyglotEntries(ChessBoard* board);
// The weighted pick among several entries for a draw r in [0, total of the
// weights): the first entry whose running sum passes r. NO_MOVE if none does.
Move chooseBookEntry(const std::vector<Coord>& entries, long long r);
