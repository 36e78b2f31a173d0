// The opening book. The engine's text format holds records of two lines: a
// FEN line, then a line of moves in coordinate notation, each followed by its
// weight in braces (e2e4{35} d2d4{20}). A line "#END#" in the place of a FEN
// line ends it. A polyglot book is a series of 16-byte records sorted by key.
#include "openbook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "move.h"
#include "movegen.h"
#include "xboard.h"

BookStore openingBook;

namespace {

const char* const END_MARKER = "#END#";
// The letters of a FEN line's board field, and the slashes between its ranks.
const char* const FEN_BOARD_LETTERS = "pnbrqkPNBRQK12345678/";
const long FEN_RANK_SEPARATORS = 7;
// How much of the file's start is looked at to tell the formats apart.
const std::streamsize FORMAT_PROBE_BYTES = 64 * 1024;

bool readBookLine(std::istream& in, std::string& line, const std::string& fileName) {
    return bool(readTextLine(in, line, fileName));
}

// Adds the entries of one moves line under the key of the position they belong to.
void addBookMoves(ChessBoard* position, u64 key, const std::string& movesLine, std::multimap<u64, Coord>& book) {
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
        book.insert(std::make_pair(key, entry));
    }
}

void readTextBook(std::istream& in, const std::string& fileName, std::multimap<u64, Coord>& book) {
    std::unique_ptr<ChessBoard> position = newChessBoard();
    std::string line;
    while (true) {
        std::memset(static_cast<void*>(position.get()), 0, sizeof(ChessBoard));
        if (!readBookLine(in, line, fileName)) break;
        if (line == END_MARKER) break;
        if (!loadBoardFromFEN(position.get(), line)) {
            std::cerr << "ERROR: opening book contains invalid FEN: " << line << std::endl;
            readBookLine(in, line, fileName);  // the record's moves line goes with it
            continue;
        }
        u64 key = position->zobristHashKey;
        if (!readBookLine(in, line, fileName)) break;
        addBookMoves(position.get(), key, line, book);
    }
}

// Whether the file starts as a text book does: with the end marker or with
// the board field of a FEN line.
bool startsLikeTextBook(const std::string& head) {
    std::string firstLine = head.substr(0, head.find_first_of("\r\n"));
    if (firstLine == END_MARKER) return true;
    std::string board = firstLine.substr(0, firstLine.find(' '));
    return !board.empty() && board.find_first_not_of(FEN_BOARD_LETTERS) == std::string::npos &&
           std::count(board.begin(), board.end(), '/') == FEN_RANK_SEPARATORS;
}

// Bytes no text file holds: NUL and the other control codes but white space.
bool holdsBinaryBytes(const std::string& head) {
    for (unsigned char c : head)
        if ((c < ' ' && !std::strchr("\t\n\v\f\r", c)) || c == 0x7F) return true;
    return false;
}

// A text book starts with a FEN line, or at least holds only text; anything
// else is taken for a polyglot book. Leaves the file at its start.
bool isPolyglotFile(std::istream& in) {
    std::string head(FORMAT_PROBE_BYTES, '\0');
    in.read(&head[0], FORMAT_PROBE_BYTES);
    head.resize((size_t)in.gcount());
    in.clear();
    in.seekg(0);
    return !startsLikeTextBook(head) && holdsBinaryBytes(head);
}

bool rejectBook(const std::string& fileName, const std::string& reason) {
    std::cerr << "opening book " << fileName << ": " << reason << std::endl;
    return false;
}

// Reads every record of a file of `size` bytes, checking that it is a whole
// number of records sorted by key.
bool readPolyglotBook(std::istream& in, long long size, const std::string& fileName,
                      std::vector<PolyglotEntry>& records) {
    const long long recordBytes = (long long)POLYGLOT_RECORD_BYTES;
    if (size % recordBytes != 0)
        return rejectBook(fileName, "not a polyglot book (size " + std::to_string(size) + " is not a multiple of " +
                                        std::to_string(recordBytes) + ")");
    if (size > MAX_POLYGLOT_BOOK_BYTES)
        return rejectBook(fileName, "polyglot book too large (size " + std::to_string(size) + ", at most " +
                                        std::to_string(MAX_POLYGLOT_BOOK_BYTES) + " bytes are read)");
    records.reserve((size_t)(size / recordBytes));
    unsigned char bytes[POLYGLOT_RECORD_BYTES];
    while (in.read(reinterpret_cast<char*>(bytes), recordBytes)) {
        PolyglotEntry entry = readPolyglotEntry(bytes);
        if (!records.empty() && entry.key < records.back().key)
            return rejectBook(fileName, "not a polyglot book (record " + std::to_string(records.size() + 1) +
                                            " is out of order: its key is lower than the one before)");
        records.push_back(entry);
    }
    if ((long long)records.size() * recordBytes != size) return rejectBook(fileName, "read error");
    return true;
}

// The file's size, or -1 when it cannot seek (a pipe). Leaves the file at its start.
long long seekableSize(std::istream& in) {
    in.seekg(0, std::ios::end);
    if (!in) {
        in.clear();
        return -1;
    }
    long long size = (long long)in.tellg();
    in.seekg(0);
    return size;
}

}  // namespace

bool loadOpeningBook(std::string fileName) {
    std::cerr << "loading opening book " << fileName << "..." << std::endl;
    std::ifstream in(fileName, std::ios::binary);
    // A directory opens like a file but cannot be read.
    if (!in || (in.peek(), in.bad())) {
        std::cerr << "could not load opening book " << fileName << std::endl;
        return false;
    }
    in.clear();
    BookStore book;
    // A pipe cannot be looked at twice; it is read as text, as it always was.
    long long size = seekableSize(in);
    if (size >= 0 && isPolyglotFile(in)) {
        if (!readPolyglotBook(in, size, fileName, book.polyglot)) return false;
        std::cerr << "finished loading opening book " << fileName << " (polyglot, " << book.polyglot.size()
                  << " entries)" << std::endl;
    } else {
        readTextBook(in, fileName, book.text);
        std::cerr << "finished loading opening book " << fileName << std::endl;
    }
    openingBook = std::move(book);
    return true;
}

std::vector<Coord> getBookEntries(u64 key) {
    std::vector<Coord> entries;
    auto range = openingBook.text.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) entries.push_back(it->second);
    return entries;
}

std::vector<Coord> getPolyglotEntries(ChessBoard* board) {
    const std::vector<PolyglotEntry>& records = openingBook.polyglot;
    u64 key = polyglotKey(board);
    auto first = std::lower_bound(records.begin(), records.end(), key,
                                  [](const PolyglotEntry& entry, u64 k) { return entry.key < k; });
    std::vector<Coord> entries;
    bool allZero = true;
    for (auto it = first; it != records.end() && it->key == key; ++it) {
        entries.push_back(Coord{polyglotFieldToMove(board, it->move), it->weight});
        allZero = allZero && it->weight == 0;
    }
    if (allZero)
        for (Coord& entry : entries) entry.weight = 1;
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

// The book's entries of the position, from whichever format the book holds;
// none in a Chess960 game, which the book's lines do not know.
static std::vector<Coord> bookEntriesOf(ChessBoard* board) {
    if (board->chess960) return {};
    return openingBook.polyglot.empty() ? getBookEntries(board->zobristHashKey) : getPolyglotEntries(board);
}

static bool isPlayableBookMove(ChessBoard* board, Move move) {
    return MoveIsLegal(board, move) && isLegalMove(board, move);
}

std::vector<Coord> playableBookEntries(ChessBoard* board) {
    std::vector<Coord> playable;
    for (const Coord& entry : bookEntriesOf(board))
        if (isPlayableBookMove(board, entry.move)) playable.push_back(entry);
    return playable;
}

Move heaviestBookMove(ChessBoard* board) {
    Move heaviest = NO_MOVE;
    int heaviestWeight = -1;
    for (const Coord& entry : bookEntriesOf(board))
        if (entry.weight > heaviestWeight && isPlayableBookMove(board, entry.move)) {
            heaviest = entry.move;
            heaviestWeight = entry.weight;
        }
    return heaviest;
}

Move getMoveForPosition(ChessBoard* board) {
    std::cerr << board_to_string(board) << std::endl;
    std::vector<Coord> entries = bookEntriesOf(board);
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
    if (!isPlayableBookMove(board, chosen)) {
        std::cerr << "move from opening book: " << MoveToString(chosen) << " is not legal!" << std::endl;
        return NO_MOVE;
    }
    return chosen;
}
