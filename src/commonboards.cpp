/*
 * Fills the lookup tables that turn a square into attacks, rays, directions and pawn masks, and
 * draws the Zobrist keys. Row 0 is rank 8, so White's pawns move towards lower square numbers.
 * Sliding attacks are indexed by square and by a six-bit pattern of the occupied squares on the
 * line. The shift tables and walkRay agree on which square a pattern bit means, so they must be
 * changed together. initialize_common_boards has to run before the tables are read.
 */
#include "commonboards.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

u64 knightMoves[64];
u64 kingMoves[64];
u64 pawnAttacksWhite[64];
// First index 1 for White and 0 for Black, second the unsigned piece code. Codes other than pawn,
// knight and king are not filled and stay zero.
u64 leaperAttacks[2][8][64];
u64 pawnAttacksBlack[64];
// Each ray is named after the step between its square numbers: plus7 goes one row down the board
// and one column left, minus7 the opposite way.
u64 plus1[64], plus7[64], plus8[64], plus9[64];
u64 minus1[64], minus7[64], minus8[64], minus9[64];
u64 rookRays[64], bishopRays[64];
// The step from the first square towards the second, such as 9 from a8 to c6; 0 when no rank, file
// or diagonal joins them.
short direction[64][64];
u64 rankAttacks[64][64];
u64 fileAttacks[64][64];
u64 diag45RAttacks[64][64];
u64 diag45LAttacks[64][64];
u64 whitePassedPawnMask[64], blackPassedPawnMask[64];
u64 whiteDoubledPawnMask[64], blackDoubledPawnMask[64];
u64 lightSquares, darkSquares, centerSquares;
u64 zobristArray[12][64];
u64 zobristWhiteToMove;
u64 zobristWhiteCanCastleKingside, zobristWhiteCanCastleQueenside;
u64 zobristBlackCanCastleKingside, zobristBlackCanCastleQueenside;
ChessBoard defaultStartingBoard;
// -1 means that none was chosen. Once a seed has been taken it is stored here, so a later
// initializeZobristArray draws the same keys again.
int randomSeed = -1;

// Each file becomes one byte, file a the top byte, rank 8 in its lowest bit.
// clang-format off
const short rotate90R[64] = {
    56, 48, 40, 32, 24, 16, 8,  0,  57, 49, 41, 33, 25, 17, 9,  1,
    58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35, 27, 19, 11, 3,
    60, 52, 44, 36, 28, 20, 12, 4,  61, 53, 45, 37, 29, 21, 13, 5,
    62, 54, 46, 38, 30, 22, 14, 6,  63, 55, 47, 39, 31, 23, 15, 7};

// Diagonals of constant row + column in consecutive bits, a8 first, h1 last.
const short rotate45R[64] = {
    0,  2,  5,  9,  14, 20, 27, 35, 1,  4,  8,  13, 19, 26, 34, 42,
    3,  7,  12, 18, 25, 33, 41, 48, 6,  11, 17, 24, 32, 40, 47, 53,
    10, 16, 23, 31, 39, 46, 52, 57, 15, 22, 30, 38, 45, 51, 56, 60,
    21, 29, 37, 44, 50, 55, 59, 62, 28, 36, 43, 49, 54, 58, 61, 63};

// rotate45R with the ranks mirrored.
const short rotate45L[64] = {
    28, 36, 43, 49, 54, 58, 61, 63, 21, 29, 37, 44, 50, 55, 59, 62,
    15, 22, 30, 38, 45, 51, 56, 60, 10, 16, 23, 31, 39, 46, 52, 57,
    6,  11, 17, 24, 32, 40, 47, 53, 3,  7,  12, 18, 25, 33, 41, 48,
    1,  4,  8,  13, 19, 26, 34, 42, 0,  2,  5,  9,  14, 20, 27, 35};

// 8 * row + 1, so a right shift drops the rank's first square and puts its six inner squares in
// bits 0 to 5. For e4 it is 33, the number of b4. Edge squares can be left out because a ray ends
// there, occupied or not.
const short shiftRank[64] = {
    1,  1,  1,  1,  1,  1,  1,  1,  9,  9,  9,  9,  9,  9,  9,  9,
    17, 17, 17, 17, 17, 17, 17, 17, 25, 25, 25, 25, 25, 25, 25, 25,
    33, 33, 33, 33, 33, 33, 33, 33, 41, 41, 41, 41, 41, 41, 41, 41,
    49, 49, 49, 49, 49, 49, 49, 49, 57, 57, 57, 57, 57, 57, 57, 57};

// 57 - 8 * column, for bits numbered by rotate90R. File a fills bits 56 to 63 starting with a8, so
// 57 brings a7 to bit 0.
const short shiftFile[64] = {
    57, 49, 41, 33, 25, 17, 9, 1, 57, 49, 41, 33, 25, 17, 9, 1,
    57, 49, 41, 33, 25, 17, 9, 1, 57, 49, 41, 33, 25, 17, 9, 1,
    57, 49, 41, 33, 25, 17, 9, 1, 57, 49, 41, 33, 25, 17, 9, 1,
    57, 49, 41, 33, 25, 17, 9, 1, 57, 49, 41, 33, 25, 17, 9, 1};

// For bits numbered by rotate45R, the shift brings the inner square in column c to bit c - 1, even
// on diagonals that begin past column 0. On the diagonal c1-h6, c1 has bit 43 and shift 42, which
// makes it bit 1. Bit 0 then comes from another diagonal and has no effect, since walkRay does not
// visit column 1 here.
const short shift45R[64] = {
    1,  2,  4,  7,  11, 16, 22, 29, 2,  4,  7,  11, 16, 22, 29, 36,
    4,  7,  11, 16, 22, 29, 36, 42, 7,  11, 16, 22, 29, 36, 42, 47,
    11, 16, 22, 29, 36, 42, 47, 51, 16, 22, 29, 36, 42, 47, 51, 54,
    22, 29, 36, 42, 47, 51, 54, 56, 29, 36, 42, 47, 51, 54, 56, 57};

// shift45R with the rows mirrored, to go with rotate45L.
const short shift45L[64] = {
    29, 36, 42, 47, 51, 54, 56, 57, 22, 29, 36, 42, 47, 51, 54, 56,
    16, 22, 29, 36, 42, 47, 51, 54, 11, 16, 22, 29, 36, 42, 47, 51,
    7,  11, 16, 22, 29, 36, 42, 47, 4,  7,  11, 16, 22, 29, 36, 42,
    2,  4,  7,  11, 16, 22, 29, 36, 1,  2,  4,  7,  11, 16, 22, 29};
// clang-format on

void initialize_common_boards() {
    initializeZobristArray();
    // MASK entries start as zero, and tables built before this call would stay empty without any
    // error. Likewise the king, knight and pawn tables must precede initializeLeaperAttacks, and
    // the rays the direction and line attack tables.
    initializeMask();
    initializeFirstOne();
    initializeKingMoves();
    initializeKnightMoves();
    initializePawnMoves();
    initializeLeaperAttacks();
    initializeDirectionMasks();
    initializeDirection();
    initializeFileAttacks();
    initializeRankAttacks();
    initializeDiag45RAttacks();
    initializeDiag45LAttacks();
    initializePassedPawnMask();
    initializeDoubledPawnMask();
    lightSquares = darkSquares = 0;
    for (int s = 0; s < 64; s++) {
        if ((s / 8 + s % 8) % 2 == 0) lightSquares |= (u64)1 << s;
        else darkSquares |= (u64)1 << s;
    }
    loadBoardFromFEN(&defaultStartingBoard, START_POSITION);
    centerSquares = 0;
    for (int s : {19, 20, 27, 28, 35, 36, 43, 44}) centerSquares |= MASK[s];
}

void initializeZobristArray() {
    // Written as the command line takes it, so that a run can be repeated.
    int seed = randomSeed != -1 ? randomSeed : (int)time(nullptr);
    // The seed in force from now on, which a session's own random choices take too.
    randomSeed = seed;
    std::cerr << "seed: " << seed << std::endl;
    // The keys come from random(), so it is seeded before the first draw. Adding or moving a draw
    // below changes the keys after it for the same seed.
    srandom((unsigned int)seed);
    srand((unsigned int)seed);
    for (int row = 0; row < 12; row++)
        for (int square = 0; square < 64; square++) zobristArray[row][square] = random_int64();
    zobristWhiteToMove = random_int64();
    zobristWhiteCanCastleKingside = random_int64();
    zobristWhiteCanCastleQueenside = random_int64();
    zobristBlackCanCastleKingside = random_int64();
    zobristBlackCanCastleQueenside = random_int64();
}

static bool onBoard(int row, int column) { return row >= 0 && row < 8 && column >= 0 && column < 8; }

static u64 leaperTargets(int square, const int (*steps)[2], int count) {
    u64 targets = 0;
    for (int i = 0; i < count; i++) {
        int row = square / 8 + steps[i][0], column = square % 8 + steps[i][1];
        // Testing row and column separately prevents wrapping round the edge: one column right of
        // h4, square 39, would be 40, which is a3.
        if (onBoard(row, column)) targets |= MASK[row * 8 + column];
    }
    return targets;
}

void initializeKingMoves() {
    static const int steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (int s = 0; s < 64; s++) kingMoves[s] = leaperTargets(s, steps, 8);
}

void initializeKnightMoves() {
    static const int steps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    for (int s = 0; s < 64; s++) knightMoves[s] = leaperTargets(s, steps, 8);
}

// Captures only, no pushes. From e4, square 36, White attacks 27 and 29 (d5 and f5), Black 43 and
// 45 (d3 and f3).
void initializePawnMoves() {
    for (int s = 0; s < 64; s++) {
        int row = s / 8, column = s % 8;
        pawnAttacksWhite[s] = pawnAttacksBlack[s] = 0;
        if (row > 0) {
            if (column > 0) pawnAttacksWhite[s] |= MASK[s - 9];
            if (column < 7) pawnAttacksWhite[s] |= MASK[s - 7];
        }
        if (row < 7) {
            if (column > 0) pawnAttacksBlack[s] |= MASK[s + 7];
            if (column < 7) pawnAttacksBlack[s] |= MASK[s + 9];
        }
    }
}

void initializeLeaperAttacks() {
    for (int s = 0; s < 64; s++) {
        for (int white = 0; white < 2; white++) {
            leaperAttacks[white][WHITE_PAWN][s] = white ? pawnAttacksWhite[s] : pawnAttacksBlack[s];
            leaperAttacks[white][WHITE_KNIGHT][s] = knightMoves[s];
            leaperAttacks[white][WHITE_KING][s] = kingMoves[s];
        }
    }
}

static u64 rayFrom(int square, int rowStep, int columnStep) {
    u64 ray = 0;
    int row = square / 8 + rowStep, column = square % 8 + columnStep;
    while (onBoard(row, column)) {
        ray |= MASK[row * 8 + column];
        row += rowStep;
        column += columnStep;
    }
    return ray;
}

void initializeDirectionMasks() {
    for (int s = 0; s < 64; s++) {
        plus1[s] = rayFrom(s, 0, 1);
        plus7[s] = rayFrom(s, 1, -1);
        plus8[s] = rayFrom(s, 1, 0);
        plus9[s] = rayFrom(s, 1, 1);
        minus1[s] = rayFrom(s, 0, -1);
        minus7[s] = rayFrom(s, -1, 1);
        minus8[s] = rayFrom(s, -1, 0);
        minus9[s] = rayFrom(s, -1, -1);
        rookRays[s] = plus1[s] | minus1[s] | plus8[s] | minus8[s];
        bishopRays[s] = plus7[s] | minus7[s] | plus9[s] | minus9[s];
    }
}

void fillInDirection(short square, u64 ray, short step) {
    while (ray) {
        short target = FirstOne(ray);
        ray ^= MASK[target];
        direction[square][target] = step;
    }
}

void initializeDirection() {
    for (short s = 0; s < 64; s++) {
        fillInDirection(s, plus1[s], 1);
        fillInDirection(s, plus7[s], 7);
        fillInDirection(s, plus8[s], 8);
        fillInDirection(s, plus9[s], 9);
        fillInDirection(s, minus1[s], -1);
        fillInDirection(s, minus7[s], -7);
        fillInDirection(s, minus8[s], -8);
        fillInDirection(s, minus9[s], -9);
    }
}

// Walks a ray nearest square first, stopping after the first square whose
// line position (column or row) is marked occupied in the pattern.
static u64 walkRay(u64 ray, bool ascending, int pattern, bool byRow) {
    u64 attacks = 0;
    // Pattern bit n stands for line position n + 1, and doubling moves it there. With pattern 4, q
    // is 8: from a8 along the rank the walk takes b8 and c8 and stops after d8, position 3. The
    // blocker's square is included whatever its colour, which the pattern does not tell.
    int q = pattern * 2;
    while (ray) {
        short t = ascending ? FirstOne(ray) : LastOne(ray);
        ray ^= MASK[t];
        attacks |= MASK[t];
        int position = byRow ? t / 8 : t % 8;
        if (q & (1 << position)) break;
    }
    return attacks;
}

static void fillLineAttacks(u64 table[64][64], const u64* up, const u64* down, bool byRow) {
    for (int s = 0; s < 64; s++)
        for (int p = 0; p < 64; p++) table[s][p] = walkRay(up[s], true, p, byRow) | walkRay(down[s], false, p, byRow);
}

// Squares of a file share one column, so their positions are rows; ranks and diagonals count by
// column, as their shift tables do.
void initializeFileAttacks() { fillLineAttacks(fileAttacks, plus8, minus8, true); }
void initializeRankAttacks() { fillLineAttacks(rankAttacks, plus1, minus1, false); }
void initializeDiag45RAttacks() { fillLineAttacks(diag45RAttacks, plus7, minus7, false); }
void initializeDiag45LAttacks() { fillLineAttacks(diag45LAttacks, plus9, minus9, false); }

// Squares in front of a pawn (towards rank 8 for White), on the files within
// `spread` of its own.
static u64 frontSpan(int square, bool white, int spread) {
    u64 mask = 0;
    int row = square / 8, column = square % 8;
    for (int r = 0; r < 8; r++) {
        // The pawn's own row is left out for both colours. For White on e4 rows 0 to 3 remain: 12
        // squares with spread 1, the four from e5 to e8 with spread 0.
        if (white ? r >= row : r <= row) continue;
        for (int c = column - spread; c <= column + spread; c++)
            if (c >= 0 && c < 8) mask |= MASK[r * 8 + c];
    }
    return mask;
}

// A pawn is passed when no enemy pawn stands on its mask. No pawn can stand on the first or last
// rank, so those squares get an empty mask.
void initializePassedPawnMask() {
    for (int s = 0; s < 64; s++) {
        bool inner = s / 8 >= 1 && s / 8 <= 6;
        whitePassedPawnMask[s] = inner ? frontSpan(s, true, 1) : 0;
        blackPassedPawnMask[s] = inner ? frontSpan(s, false, 1) : 0;
    }
}

void initializeDoubledPawnMask() {
    for (int s = 0; s < 64; s++) {
        bool inner = s / 8 >= 1 && s / 8 <= 6;
        whiteDoubledPawnMask[s] = inner ? frontSpan(s, true, 0) : 0;
        blackDoubledPawnMask[s] = inner ? frontSpan(s, false, 0) : 0;
    }
}
