// Squares, pieces, move words, bitboards and the small conversions between them.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

typedef uint64_t u64;
typedef int Move;

// Piece codes: white positive, black negative, 0 empty. There is no piece 4:
// a move word with that code is a Chess960 castling, from the king's square
// to its rook's.
const short EMPTY = 0;
const short WHITE_PAWN = 1;
const short WHITE_KNIGHT = 2;
const short WHITE_KING = 3;
const short WHITE_BISHOP = 5;
const short WHITE_ROOK = 6;
const short WHITE_QUEEN = 7;
const short BLACK_PAWN = -1;
const short BLACK_KNIGHT = -2;
const short BLACK_KING = -3;
const short BLACK_BISHOP = -5;
const short BLACK_ROOK = -6;
const short BLACK_QUEEN = -7;
const short CASTLING_KING = 4;

const Move NO_MOVE = -1;

// Room for every list that receives generated moves; no position reaches it.
const int MAX_MOVES = 256;

// Move word fields.
inline int movePiece(Move m) { return m & 7; }
inline int moveFrom(Move m) { return (m >> 3) & 63; }
inline int moveTo(Move m) { return (m >> 9) & 63; }
inline int moveCaptured(Move m) { return (m >> 15) & 7; }
inline int movePromotion(Move m) { return (m >> 19) & 7; }
inline Move makeMoveWord(int piece, int from, int to, int captured = 0, int promotion = 0) {
    return piece | from << 3 | to << 9 | captured << 15 | promotion << 19;
}

extern u64 MASK[64];
extern short firstOnePrecomputed[65536];
extern short lastOnePrecomputed[65536];
extern const short offset_vflip_table[64];

void initializeMask();
void initializeFirstOne();

// Lowest set bit; the bitboard must not be empty.
inline short FirstOne(u64 b) { return b ? (short)__builtin_ctzll(b) : (short)47; }
// Highest set bit, -1 for an empty bitboard.
inline short LastOne(u64 b) { return b ? (short)(63 - __builtin_clzll(b)) : (short)-1; }
inline int NumOnes(u64 b) { return __builtin_popcountll(b); }
inline short offset_vflip(short offset) { return offset_vflip_table[offset]; }

int get_offset(int column, int row);
short file_to_column(char c);
std::string file_to_string(short column);
std::string offset_to_string(short offset);
short string_to_offset(const std::string& text);
std::string item_to_string(short piece);
short piece_from_char(char c);
bool is_digit(char c);
int char_to_int(char c);
std::string int_to_string(int value);
int string_to_int(const std::string& text);
std::string bitboard_to_string(u64 bitboard);
u64 random_int64();

// The longest line a text file of the engine (book, EPD) may have.
const std::streamsize MAX_LINE_LENGTH = 64 * 1024;
// std::getline for the engine's text files: a carriage return before the line
// end is dropped, and a line longer than MAX_LINE_LENGTH is reported once on
// standard error (naming `fileName`), skipped and counted in `overlongLines`
// when given. A line that has no end within MAX_SKIPPED_LENGTH is taken as
// the end of the file.
const std::streamsize MAX_SKIPPED_LENGTH = 64 * 1024 * 1024;
std::istream& readTextLine(std::istream& in, std::string& line, const std::string& fileName,
                           long long* overlongLines = nullptr);

// The blank-separated words of a text.
std::vector<std::string> splitWords(const std::string& text);

// The longest command line a GUI may send on standard input.
const size_t MAX_COMMAND_LENGTH = 64 * 1024;
// Reads one command line in bounded memory; false at the end of input. A
// carriage return before the line end is dropped. A line longer than
// MAX_COMMAND_LENGTH is passed over to its end and comes back cut to
// MAX_COMMAND_LENGTH + 1 bytes, which isOverlongCommand recognises.
bool readCommandLine(std::istream& in, std::string& line);
bool isOverlongCommand(const std::string& line);
// The start of a command line, for replies that quote a line too long to repeat.
std::string commandExcerpt(const std::string& line);

// An internal inconsistency: writes `message` to standard error and stops the
// process with the abort signal.
[[noreturn]] void abortWith(const std::string& message);

// Creates (or empties) the run mode's log file; nothing is logged to it.
void setupLogging(std::string fileName);
