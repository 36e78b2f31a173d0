// The polyglot opening-book format: the position key, the move field and the
// 16-byte record (key, move, weight, learn; all big-endian).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board.h"

const size_t POLYGLOT_RECORD_BYTES = 16;
const int POLYGLOT_RANDOM_COUNT = 781;

// The fixed numbers the key is made of: 0-767 the men (64 * kind + square,
// kinds black pawn, white pawn, black knight, ... white king; square a1 = 0,
// h8 = 63), 768-771 the castling rights K Q k q, 772-779 the en passant file,
// 780 white to move.
extern const u64 polyglotRandom[POLYGLOT_RANDOM_COUNT];

struct PolyglotEntry {
    u64 key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};

// The key of the position. The en passant file counts only when a pawn of
// the side to move stands beside the pawn that has just stepped two squares.
u64 polyglotKey(const ChessBoard* board);

// The move word a move field names in the position: castling, written as the
// king taking its own rook, is the king's two-square move. A field that names
// no move (a promotion code over 4, the unused top bit) gives NO_MOVE; a field
// that does not fit the position gives a word no generator produces.
Move polyglotFieldToMove(ChessBoard* board, uint16_t field);
// The move field of a move word of the position (castling as king takes rook).
uint16_t moveToPolyglotField(Move move);

PolyglotEntry readPolyglotEntry(const unsigned char* bytes);
void writePolyglotEntry(const PolyglotEntry& entry, unsigned char* bytes);
