// The modern evaluation's terms of pawns and kings alone (pawn structure,
// passed pawns and their kings, king shelter and pawn storm), the pawn-and-king
// hash that keeps them, and the sums every term of the evaluation adds to.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "board.h"
#include "modernweights.h"

const u64 FILE_A_SQUARES = 0x0101010101010101ULL;
const u64 FILE_H_SQUARES = FILE_A_SQUARES << 7;

inline u64 fileSquares(int file) { return FILE_A_SQUARES << file; }
inline int fileOf(int square) { return square % 8; }
inline u64 rankSquares(int square) { return 0xFFULL << (square / 8 * 8); }
// The rank from the side's own view: 0 for its first rank, 7 for its last.
inline int relativeRank(int square, bool white) { return white ? 7 - square / 8 : square / 8; }
// The square one step ahead for the side's pawns.
inline int squareAhead(int square, bool white) { return white ? square - 8 : square + 8; }
inline int squareDistance(int a, int b) { return std::max(std::abs(a / 8 - b / 8), std::abs(a % 8 - b % 8)); }

// The squares the side's pawns attack.
inline u64 pawnAttackSquares(u64 pawns, bool white) {
    u64 west = pawns & ~FILE_A_SQUARES, east = pawns & ~FILE_H_SQUARES;
    return white ? (west >> 9) | (east >> 7) : (west << 7) | (east << 9);
}

// The men's squares and every square ahead of them, from the side's view.
inline u64 fillAhead(u64 men, bool white) {
    if (white) {
        men |= men >> 8;
        men |= men >> 16;
        return men | men >> 32;
    }
    men |= men << 8;
    men |= men << 16;
    return men | men << 32;
}

inline u64 stepAhead(u64 men, bool white) { return white ? men >> 8 : men << 8; }

// The sums of the terms from White's side: each term adds its slot's weights
// times its count, positive for White and negative for Black. A traced
// evaluation also records the counts (`coefficients`) and, for the printout,
// each group's sums per side (`breakdown`, which may be null).
struct ModernBreakdown {
    // [group][side: 1 White, 0 Black][0 middlegame, 1 endgame]
    int values[MODERN_GROUP_COUNT][2][2];
};

template <bool Trace>
struct ModernScore {
    int middlegame = 0;
    int endgame = 0;
    int* coefficients = nullptr;
    ModernBreakdown* breakdown = nullptr;

    void add(int slot, bool white, int count = 1) {
        int signedCount = white ? count : -count;
        middlegame += MODERN_WEIGHTS[slot].middlegame * signedCount;
        endgame += MODERN_WEIGHTS[slot].endgame * signedCount;
        if (Trace) record(slot, white, signedCount);
    }
    void record(int slot, bool white, int signedCount) {
        coefficients[slot] += signedCount;
        if (!breakdown) return;
        int* sums = breakdown->values[modernWeightGroup(slot)][white];
        sums[0] += MODERN_WEIGHTS[slot].middlegame * signedCount;
        sums[1] += MODERN_WEIGHTS[slot].endgame * signedCount;
    }
};

// What the terms of pawns and kings leave for the rest of the evaluation,
// with the key it was computed for: both pawn bitboards and both king squares.
// Index 1 of the pairs is White's.
struct ModernPawnEntry {
    u64 whitePawns;
    u64 blackPawns;
    short whiteKing;
    short blackKing;
    // The terms' sums from White's side.
    int middlegame;
    int endgame;
    // The passed pawns.
    u64 passed[2];
    // The squares the side's pawns attack now, and those they may attack
    // as they advance.
    u64 pawnAttacks[2];
    u64 attackSpan[2];
};

const int MODERN_PAWN_CACHE_BITS = 12;
const int MODERN_PAWN_CACHE_SIZE = 1 << MODERN_PAWN_CACHE_BITS;

// The pawn-and-king hash of one search thread. A zero-filled entry matches
// no position: its two kings would share a square.
struct ModernEvalCache {
    ModernPawnEntry entries[MODERN_PAWN_CACHE_SIZE];
};

// Computes the terms of the board's pawns and kings into `entry` (its key
// included) and adds them to `score`.
template <bool Trace>
void addPawnKingTerms(ChessBoard* board, ModernPawnEntry& entry, ModernScore<Trace>& score);

// The board's entry in the cache, computed and stored when missing.
const ModernPawnEntry& probePawnKingTerms(ChessBoard* board, ModernEvalCache& cache);
