// Tables computed once at start: leaper and pawn attacks, rays, the rotated
// bitboard lookups, pawn-structure masks, hash keys and the starting board.
#pragma once

#include "board.h"
#include "common.h"

extern u64 knightMoves[64];
extern u64 kingMoves[64];
extern u64 pawnAttacksWhite[64];
extern u64 pawnAttacksBlack[64];
// The squares a man that leaps attacks, by colour (1 for white), piece type
// and square: pawn, knight and king; empty for the sliders.
extern u64 leaperAttacks[2][8][64];
// The squares the pawns of one colour attack, one set for each direction,
// towards the a-file and towards the h-file: a square that two pawns attack
// lies in both sets. These are the squares of pawnAttacksWhite/Black.
const u64 FILE_A = 0x0101010101010101ULL;
const u64 FILE_H = 0x8080808080808080ULL;
inline u64 pawnAttacksTowardsAFile(u64 pawns, bool white) {
    return white ? (pawns & ~FILE_A) >> 9 : (pawns & ~FILE_A) << 7;
}
inline u64 pawnAttacksTowardsHFile(u64 pawns, bool white) {
    return white ? (pawns & ~FILE_H) >> 7 : (pawns & ~FILE_H) << 9;
}
extern u64 plus1[64], plus7[64], plus8[64], plus9[64];
extern u64 minus1[64], minus7[64], minus8[64], minus9[64];
// All squares on the rook's and on the bishop's lines through a square.
extern u64 rookRays[64], bishopRays[64];
extern short direction[64][64];
extern u64 rankAttacks[64][64];
extern u64 fileAttacks[64][64];
extern u64 diag45RAttacks[64][64];
extern u64 diag45LAttacks[64][64];
extern const short rotate90R[64];
extern const short rotate45R[64];
extern const short rotate45L[64];
extern const short shiftRank[64];
extern const short shiftFile[64];
extern const short shift45R[64];
extern const short shift45L[64];
extern u64 whitePassedPawnMask[64], blackPassedPawnMask[64];
extern u64 whiteDoubledPawnMask[64], blackDoubledPawnMask[64];
extern u64 lightSquares, darkSquares, centerSquares;
extern u64 zobristArray[12][64];
extern u64 zobristWhiteToMove;
extern u64 zobristWhiteCanCastleKingside, zobristWhiteCanCastleQueenside;
extern u64 zobristBlackCanCastleKingside, zobristBlackCanCastleQueenside;
extern ChessBoard defaultStartingBoard;

// -1 takes the seed from the clock; once the tables are filled, the seed
// they were filled with.
extern int randomSeed;

void initialize_common_boards();

void initializeZobristArray();
void initializeKingMoves();
void initializeKnightMoves();
void initializePawnMoves();
void initializeLeaperAttacks();
void initializeDirectionMasks();
void initializeDirection();
void fillInDirection(short square, u64 ray, short step);
void initializeFileAttacks();
void initializeRankAttacks();
void initializeDiag45RAttacks();
void initializeDiag45LAttacks();
void initializePassedPawnMask();
void initializeDoubledPawnMask();
