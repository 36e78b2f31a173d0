// The opening book. The file holds records of two lines: a FEN line, then a
// line of moves in coordinate notation, each followed by its weight in braces
// (e2e4{35} d2d4{20}). A line "#END#" in the place of a FEN line ends it.
#include "openbook.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "move.h"
#include "movegen.h"
#include "xboard.h"

std::multimap<u64, Coord> openingBook;

static bool readBookLine(std::istream& in, std::string& line, const std::string& fileName) {
    return bool(readTextLine(in, line, fileName));
}

// Adds the entries of one moves line under the key of the position they belong to.
static void addBookMoves(ChessBoard* position, u64 key, const std::string& movesLine) {
    std::istringstream tokens(movesLine);
    std::string token;
    while (tokens >> token) {
        size_t open = token.find('{');
        size_t close = token.find('}');
        if (open == std::string::npos || close == std::string::npos || close < open) {
            std::cerr << "ERROR: opening book contains invalid move entry: " << token << std::endl;
            continue;
        }
        Coord entry;
        entry.move = CoordStringToMove(position, token.substr(0, open));
        entry.weight = string_to_int(token.substr(open + 1, close - open - 1));
        openingBook.insert(std::make_pair(key, entry));
    }
}

bool loadOpeningBook(std::string fileName) {
    std::cerr << "loading opening book " << fileName << "..." << std::endl;
    std::ifstream in(fileName);
    // A directory opens like a file but cannot be read.
    if (!in || (in.peek(), in.bad())) {
        std::cerr << "could not load opening book " << fileName << std::endl;
        return false;
    }
    std::unique_ptr<ChessBoard> position = newChessBoard();
    std::string line;
    while (true) {
        std::memset(static_cast<void*>(position.get()), 0, sizeof(ChessBoard));
        if (!readBookLine(in, line, fileName)) break;
        if (line == "#END#") break;
        if (!loadBoardFromFEN(position.get(), line)) {
            std::cerr << "ERROR: opening book contains invalid FEN: " << line << std::endl;
            readBookLine(in, line, fileName);  // the record's moves line goes with it
            continue;
        }
        u64 key = position->zobristHashKey;
        if (!readBookLine(in, line, fileName)) break;
        addBookMoves(position.get(), key, line);
    }
    std::cerr << "finished loading opening book " << fileName << std::endl;
    return true;
}

std::vector<Coord> getBookEntries(u64 key) {
    std::vector<Coord> entries;
    auto range = openingBook.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) entries.push_back(it->second);
    return entries;
}

Move chooseBookEntry(const std::vector<Coord>& entries, long long r) {
    long long sum = 0;
    for (const Coord& entry : entries) {
        if (sum + entry.weight > r) return entry.move;
        sum += entry.weight;
    }
    return NO_MOVE;
}

Move getMoveForPosition(ChessBoard* board) {
    std::cerr << board_to_string(board) << std::endl;
    std::vector<Coord> entries = getBookEntries(board->zobristHashKey);
    if (entries.empty()) return NO_MOVE;
    Move chosen;
    if (entries.size() == 1) {
        chosen = entries.front().move;
    } else {
        long long total = 0;
        for (const Coord& entry : entries) total += entry.weight;
        // Weights that leave nothing to draw from give no book move.
        if (total <= 0) return NO_MOVE;
        chosen = chooseBookEntry(entries, rand() % total);
        if (chosen == NO_MOVE) return NO_MOVE;
    }
    if (!MoveIsLegal(board, chosen) || !isLegalMove(board, chosen)) {
        std::cerr << "move from opening book: " << MoveToString(chosen) << " is not legal!" << std::endl;
        return NO_MOVE;
    }
    return chosen;
}
