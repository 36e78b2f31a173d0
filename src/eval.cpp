/*
 * Scores a position in centipawn-like units, where a pawn counts 100, from the view of the side to
 * move. evaluateBoard first refreshes the material counts and the game phase on the board, then
 * do_evaluateBoard adds the material score to the position score, unless the game is over, when a
 * fixed result replaces the sum. The phase chooses between king tables and passed-pawn sums, so it
 * has to be current before the scoring functions run. Pawn terms come from a cache kept in the
 * board itself, and the attack and mask tables of commonboards.h must be filled beforehand.
 * Repetition detection and a run mode that prints the evaluation of one FEN stand beside the
 * scoring.
 */
#include "eval.h"

#include <iostream>
#include <memory>

#include "commonboards.h"

namespace EvalParameters {
const int PawnScore = 100;
const int KnightScore = 325;
const int BishopScore = 325;
const int RookScore = 500;
const int QueenScore = 900;
const int middlegameKingCornerBonus = 15;
const int endgameCentralizedKingBonus = 15;
// The names ending in Bonus are added to a score, so a negative one is a deduction;
// doubledPawnPenalty is positive and is subtracted by sideScore. Changing the sign of one means
// changing the place that applies it.
const int noPawnCoverBonus = -20;
const int cannotCastleBonus = -50;
const int passedPawnBonus = 50;
const int doubledPawnPenalty = 30;
const int knight_onOriginalSquareBonus = -10;
const int bishop_onOriginalSquareBonus = -8;
const int rook_onOriginalSquareBonus = -2;

// Indexed by rank counted from zero at White's first rank, for both colours. A white pawn on the
// seventh rank reads entry 6 and a black one on the second rank reads entry 1, and both get 8.
const int whitePassedPawnRankScale[8] = {0, 1, 1, 1, 2, 3, 8, 0};
const int blackPassedPawnRankScale[8] = {0, 8, 3, 2, 1, 1, 1, 0};

// clang-format off
const int PawnSquareValue[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    15, 30, 30, 60, 60, 30, 30, 15,
    10, 20, 20, 50, 50, 20, 20, 10,
    0,  10, 10, 40, 40, 10, 10, 0,
    0,  5,  5,  30, 30, 5,  5,  0,
    0,  0,  0,  15, 15, 0,  0,  0,
    -5, -5, -5, -5, -5, -5, -5, 0,
    0,  0,  0,  0,  0,  0,  0,  0};

// Square 0 is a8 and square 63 is h1, so the first row is the eighth rank and the table reads as
// White sees the board. Black's men look up the square mirrored top to bottom.
const int KnightSquareValue[64] = {
    5,   10,  10,  10,  10,  10,  10,  5,
    15,  30,  30,  30,  30,  30,  30,  15,
    20,  35,  50,  70,  70,  50,  35,  20,
    10,  20,  20,  50,  50,  20,  20,  10,
    5,   20,  30,  40,  40,  30,  20,  5,
    0,   10,  20,  30,  30,  20,  10,  0,
    -5,  -5,  -5,  0,   0,   -5,  -5,  -5,
    -10, -10, -10, -10, -10, -10, -10, -10};

const int BishopSquareValue[64] = {
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    5,  10, 5,   5,   5,   5,   10, 5,
    5,  0,  -10, -10, -10, -10, 0,  5};

const int RookSquareValue[64] = {
    10, 10, 10, 10, 10, 10, 10, 10,
    50, 50, 50, 50, 50, 50, 50, 50,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    -5, 5,  5,  5,  5,  5,  5,  -5};

const int QueenSquareValue[64] = {
    10, 10, 10, 10, 10, 10, 10, 10,
    20, 20, 20, 20, 20, 20, 20, 20,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 15, 10, 10, 10, 10,
    10, 10, 10, 15, 15, 10, 10, 10,
    -5, -5, -5, -5, -5, -5, -5, -5};

// Serves the opening as well as the middlegame: kingSquareScore turns to the other table in the
// endgame phase alone.
const int KingSquareValue_Middlegame[64] = {
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -30, -30, -30, -30, -30, -30, -30, -30,
    5,   10,  -10, -20, -20, -10, 10,  5,
    10,  20,  10,  -20, -20, 10,  20,  10};

const int KingSquareValue_Endgame[64] = {
    -50, -30, -20, -20, -20, -20, -30, -50,
    -30, -20, -10, -10, -10, -10, -20, -30,
    -20, -10, 0,   5,   5,   0,   -10, -20,
    -15, -5,  10,  15,  15,  10,  5,   -15,
    -10, 0,   20,  30,  30,  20,  0,   -10,
    -15, -5,  10,  15,  15,  10,  5,   -15,
    -30, -20, -10, -10, -10, -10, -20, -30,
    -50, -30, -20, -20, -20, -20, -30, -50};

// Read with the king's own square for both colours, without mirroring, so the rows must stay
// symmetric from top to bottom. A king on g1 or g8 has scale 2, worth 2 * 15 = 30.
const int middlegameKingPositionalBonusScale[64] = {
    1,  2,  1,  -1, -1, -1, 2,  1,
    1,  1,  -1, -2, -2, -2, 1,  1,
    -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2,
    1,  1,  -1, -2, -2, -2, 1,  1,
    1,  2,  1,  -1, -1, -1, 2,  1};

// Also read without mirroring for Black, so it needs the same symmetry between upper and lower
// rows.
const int endgameKingPositionalBonusScale[64] = {
    -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 0,  1,  1,  1,  1,  0,  -1,
    -1, 0,  2,  2,  2,  2,  0,  -1,
    -1, 1,  2,  3,  3,  2,  1,  -1,
    -1, 1,  2,  3,  3,  2,  1,  -1,
    -1, 0,  2,  2,  2,  2,  0,  -1,
    -1, 0,  1,  1,  1,  1,  0,  -1,
    -1, -1, -1, -1, -1, -1, -1, -1};

// The weights grow towards the enemy side: for White 4 on the sixth rank down to 1 on the third.
// Black's table below is the same one mirrored, and the two should be changed together.
const int whiteCenterControlScale[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 4, 4, 4, 4, 0, 0,
    0, 0, 3, 3, 3, 3, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

const int blackCenterControlScale[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 0, 3, 3, 3, 3, 0, 0,
    0, 0, 4, 4, 4, 4, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};
// clang-format on
}  // namespace EvalParameters

using namespace EvalParameters;

// Piece value plus square value of every kind of man on every square, by
// colour (index 1: white) and piece type; black men read the mirrored square.
struct MaterialTables {
    // Entries of piece types that the initializer does not list stay zero. The king is left out
    // because its square value depends on the game phase; kingSquareScore adds it.
    int value[2][8][64];
};

// Built once during static initialization, so a static initializer in another source file must not
// count on these values being ready.
static const MaterialTables materialTables = [] {
    // Flipping the three rank bits of a square keeps its file and mirrors its rank: e2 is 52, and
    // 52 ^ 56 = 12, which is e7.
    const int MIRROR_RANKS = 56;
    MaterialTables tables{};
    struct Kind {
        int type, value;
        const int* squares;
    } kinds[] = {{WHITE_PAWN, PawnScore, PawnSquareValue},
                 {WHITE_KNIGHT, KnightScore, KnightSquareValue},
                 {WHITE_BISHOP, BishopScore, BishopSquareValue},
                 {WHITE_ROOK, RookScore, RookSquareValue},
                 {WHITE_QUEEN, QueenScore, QueenSquareValue}};
    for (const Kind& kind : kinds) {
        for (int s = 0; s < 64; s++) {
            tables.value[1][kind.type][s] = kind.value + kind.squares[s];
            // A black pawn on e2, one step from promotion, reads entry 12 of the pawn table and is
            // worth 100 + 60 = 160, as a white pawn on e7 is.
            tables.value[0][kind.type][s] = kind.value + kind.squares[s ^ MIRROR_RANKS];
        }
    }
    return tables;
}();

// Use this entry when the phase and material counts may be stale. do_evaluateBoard skips the
// refresh and relies on what the board already holds.
template <bool verbose>
int evaluateBoard(ChessBoard* board, std::ostream* out) {
    preprocessEvalInformation(board);
    return do_evaluateBoard<verbose>(board, out);
}

// Pawns are counted apart because the phase is set from the material of the pieces alone; the full
// totals with pawns are kept for other readers of evalInfo. The phase must be set here before a
// king or passed-pawn score is taken.
void preprocessEvalInformation(ChessBoard* board) {
    EvalInformation& info = board->evalInfo;
    info.whitePieceMaterial = pieceMaterial(board, true);
    info.blackPieceMaterial = pieceMaterial(board, false);
    info.whiteMaterial = info.whitePieceMaterial + NumOnes(board->whitePawns) * PawnScore;
    info.blackMaterial = info.blackPieceMaterial + NumOnes(board->blackPawns) * PawnScore;
    setGamePhaseForMaterial(board, info.whitePieceMaterial, info.blackPieceMaterial);
}

// The stream is touched only when verbose is true, so the silent instantiation may be given a null
// pointer. With verbose on, the partial scores are printed even for a finished game, whose result
// then replaces them.
template <bool verbose>
int do_evaluateBoard(ChessBoard* board, std::ostream* out) {
    int material = getMaterialScore(board);
    if (verbose) *out << "material score: " << material << std::endl;
    int position = getPositionScore<verbose>(board, out);
    if (verbose) *out << "position score: " << position << std::endl;
    switch (getGameResult(board)) {
        // The score is for the side to move. After White has mated, Black is to move, and the
        // answer is -MATE_SCORE.
        case WHITE_MATES: return board->whiteToMove ? MATE_SCORE : -MATE_SCORE;
        case BLACK_MATES: return board->whiteToMove ? -MATE_SCORE : MATE_SCORE;
        case STALEMATE:
        case INSUFFICIENT_MATERIAL: return 0;
        default: break;
    }
    if (verbose) *out << "total board score: " << material + position << std::endl;
    return material + position;
}

// Piece values and square values together, turned to the view of the side to move by swapping the
// difference.
int getMaterialScore(ChessBoard* board) {
    int white = getWhiteMaterialScore(board), black = getBlackMaterialScore(board);
    return board->whiteToMove ? white - black : black - white;
}

// Clearing the lowest set bit with men & (men - 1) visits one man a round, which relies on
// FirstOne naming that same lowest bit. An empty set gives 0.
static int menScore(u64 men, const int* values) {
    int sum = 0;
    for (; men; men &= men - 1) sum += values[FirstOne(men)];
    return sum;
}

// A negative offset means that the side has no king on the board, and indexing the table with it
// would read out of bounds. A black king on g8 is flipped to g1 and scores 20 before the endgame.
static int kingSquareScore(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return 0;
    const int* table = board->gamePhase == ENDGAME_PHASE ? KingSquareValue_Endgame : KingSquareValue_Middlegame;
    return table[white ? king : offset_vflip(king)];
}

// Piece values plus square values of every man of one side.
static int sideMaterialScore(ChessBoard* board, bool white) {
    const auto& values = materialTables.value[white];
    // The WHITE_ constants serve here as plain piece types for both sides; the colour has already
    // been chosen by the first index of the table.
    return menScore(pawnsOf(board, white), values[WHITE_PAWN]) +
           menScore(knightsOf(board, white), values[WHITE_KNIGHT]) +
           menScore(bishopsOf(board, white), values[WHITE_BISHOP]) +
           menScore(rooksOf(board, white), values[WHITE_ROOK]) + menScore(queensOf(board, white), values[WHITE_QUEEN]) +
           kingSquareScore(board, white);
}

int getWhiteMaterialScore(ChessBoard* board) { return sideMaterialScore(board, true); }

int getBlackMaterialScore(ChessBoard* board) { return sideMaterialScore(board, false); }

static const char* phaseName(short phase) {
    switch (phase) {
        case OPENING_PHASE: return "opening";
        case MIDDLEGAME_PHASE: return "middlegame";
        case ENDGAME_PHASE: return "endgame";
        default: return "";
    }
}

// The pawn terms are taken ready-made from the cache entry, which holds passed-pawn sums for both
// phases, and the phase is applied only here. The doubled-pawn term is a positive amount and is
// therefore subtracted.
template <bool verbose>
static int sideScore(ChessBoard* board, bool white, const PawnStructureEntry& pawns, std::ostream* out) {
    const char* label = white ? "(white): " : "(black): ";
    int passed = board->gamePhase == ENDGAME_PHASE ? pawns.passedEndgame[white] : pawns.passedMiddlegame[white];
    if (verbose) *out << "\tpassed pawns " << label << passed << std::endl;
    int king = getKingPlacementScore(board, white);
    if (verbose) *out << "\tking placement " << label << king << std::endl;
    int development = getDevelopmentScore(board, white);
    if (verbose) *out << "\tdevelopment " << label << development << std::endl;
    int doubled = pawns.doubledPenalty[white];
    if (verbose) *out << "\tdoubled pawns " << label << "-" << doubled << std::endl;
    return passed + king + development - doubled;
}

template <bool verbose>
int getPositionScore(ChessBoard* board, std::ostream* out) {
    if (verbose) *out << "\tgame phase: " << phaseName(board->gamePhase) << std::endl;
    // Already in the view of the side to move, so it is added with the same sign in both branches
    // of the return, while the two side scores are swapped.
    int center = getCenterControlScore(board, board->whiteToMove);
    if (verbose) *out << "\tcenter control: " << center << std::endl;
    const PawnStructureEntry& pawns = pawnStructureTerms(board);
    int white = sideScore<verbose>(board, true, pawns, out);
    int black = sideScore<verbose>(board, false, pawns, out);
    return board->whiteToMove ? center + white - black : center + black - white;
}

// The centre squares, d6, e6, d5, e5, d4, e4, d3 and e3, gathered from a set
// of squares into the eight bits of an index in that order: the multiplier
// moves each rank's pair to its two bits, and no two of its products meet.
static const int CENTER_ORDER[8] = {19, 20, 27, 28, 35, 36, 43, 44};
// Bits 3 and 4, the d- and e-files, in the four bytes for ranks six to three.
static const u64 CENTER = 0x0000181818180000ULL;
// Each shift lifts one rank's pair into the top byte: d6 and e6 go from 19 and 20 to 56 and 57, d5
// and e5 to 58 and 59, d4 and e4 to 60 and 61, d3 and e3 to 62 and 63. The shifts must match
// CENTER_ORDER.
static const u64 CENTER_GATHER = (1ULL << 37) | (1ULL << 31) | (1ULL << 25) | (1ULL << 19);
static const int CENTER_INDICES = 256;

// The mask comes before the multiplication because other squares would add stray products and
// carries. A set holding just e4, square 36, moves to bit 61 and gives index 1 << 5 = 32, and
// CENTER_ORDER[5] is 36.
static int centerIndex(u64 squares) { return (int)(((squares & CENTER) * CENTER_GATHER) >> 56); }

// The weighted number of centre squares in each set of them, by colour
// (index 1: white): each square counts its colour's centre control scale.
struct CenterWeights {
    // A short is ample: all eight squares together weigh 2 * (4 + 3 + 2 + 1) = 20.
    short weight[2][CENTER_INDICES];
};

static const CenterWeights centerWeights = [] {
    CenterWeights weights{};
    // Index 33 has bits 0 and 5 set, d6 and e4, and so weighs 4 + 2 = 6 for White and 1 + 3 = 4
    // for Black.
    for (int index = 0; index < CENTER_INDICES; index++) {
        for (int bit = 0; bit < 8; bit++) {
            if (!(index & (1 << bit))) continue;
            weights.weight[1][index] += (short)whiteCenterControlScale[CENTER_ORDER[bit]];
            weights.weight[0][index] += (short)blackCenterControlScale[CENTER_ORDER[bit]];
        }
    }
    return weights;
}();

// One side's centre control: every centre square its men attack, counted
// once for each man that attacks it, and every one they stand on counted
// twice more, each square at its weight. Each direction of the pawns'
// attacks is a set of its own, so that a square two pawns attack counts twice.
static int sideCenterControl(ChessBoard* board, bool white) {
    const short* weight = centerWeights.weight[white];
    auto weigh = [weight](u64 squares) { return (int)weight[centerIndex(squares)]; };
    u64 pawns = pawnsOf(board, white);
    // A lone white pawn on e4 attacks d5, worth 3, and f5, which lies outside the centre, and
    // stands on a square worth 2: 3 + 0 + 2 * 2 = 7.
    int total = weigh(pawnAttacksTowardsAFile(pawns, white)) + weigh(pawnAttacksTowardsHFile(pawns, white)) +
                2 * weigh(piecesOf(board, white));
    // Squares held by the side's own men are not removed from the attacks, so guarding a centre
    // square counts as much as attacking it.
    for (u64 men = knightsOf(board, white); men; men &= men - 1) total += weigh(knightMoves[FirstOne(men)]);
    // A slider none of whose lines crosses the centre attacks none of it.
    u64 queens = queensOf(board, white);
    // Queens go through both slider loops, once for their diagonals and once for their ranks and
    // files. The two sets share no square, so nothing is counted twice for one queen.
    for (u64 men = bishopsOf(board, white) | queens; men; men &= men - 1) {
        short square = FirstOne(men);
        if (bishopRays[square] & CENTER) total += weigh(get_bishop_attack_board(board, square));
    }
    for (u64 men = rooksOf(board, white) | queens; men; men &= men - 1) {
        short square = FirstOne(men);
        if (rookRays[square] & CENTER) total += weigh(get_rook_attack_board(board, square));
    }
    for (u64 men = kingOf(board, white); men; men &= men - 1) total += weigh(kingMoves[FirstOne(men)]);
    return total;
}

// The sides are totalled separately with their own weights, and whiteView merely sets the sign of
// the difference.
int getCenterControlScore(ChessBoard* board, bool whiteView) {
    int whiteTotal = sideCenterControl(board, true), blackTotal = sideCenterControl(board, false);
    return whiteView ? whiteTotal - blackTotal : blackTotal - whiteTotal;
}

// Passed pawns scored for both phases: the endgame's full bonus, and the
// quarter bonus of the other phases, its sum truncated at every pawn.
struct PassedPawnSums {
    int middlegame, endgame;
};

// A pawn earns nothing if an enemy pawn stands on its passed-pawn mask or a pawn of its own on its
// doubled-pawn mask. Both phases are summed in one pass so that the cached result does not depend
// on the phase.
static PassedPawnSums passedPawnSums(u64 own, u64 enemy, bool white) {
    const u64* passedMask = white ? whitePassedPawnMask : blackPassedPawnMask;
    const u64* doubledMask = white ? whiteDoubledPawnMask : blackDoubledPawnMask;
    const int* rankScale = white ? whitePassedPawnRankScale : blackPassedPawnRankScale;
    PassedPawnSums sums{0, 0};
    for (u64 pawns = own; pawns; pawns &= pawns - 1) {
        short square = FirstOne(pawns);
        if (passedMask[square] & enemy) continue;
        if (doubledMask[square] & own) continue;
        // Square 12, e7, gives 7 - 1 = 6. For a white pawn the scale is then 8, which adds 400 in
        // the endgame and 100 in the other phases.
        int scale = rankScale[7 - square / 8];
        sums.endgame += scale * passedPawnBonus;
        // The cast drops the half point at every pawn with an odd scale: two pawns of scale 1 give
        // 12 and then 24, not 25. Truncating once at the end would change scores.
        sums.middlegame = (int)(sums.middlegame + passedPawnBonus * 0.25 * scale);
    }
    return sums;
}

// Works straight from the pawns without the cache. sideScore reads the same sums through the
// cache, so both paths must keep using passedPawnSums.
int getPassedPawnScore(ChessBoard* board, bool white) {
    PassedPawnSums sums = passedPawnSums(pawnsOf(board, white), pawnsOf(board, !white), white);
    return board->gamePhase == ENDGAME_PHASE ? sums.endgame : sums.middlegame;
}

// In the endgame only the centralizing scale counts; pawn cover and castling matter in the earlier
// phases. A board without this side's king scores 0.
int getKingPlacementScore(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return 0;
    if (board->gamePhase == ENDGAME_PHASE) return endgameKingPositionalBonusScale[king] * endgameCentralizedKingBonus;
    int score =
        middlegameKingPositionalBonusScale[king] * middlegameKingCornerBonus + getKingPawnPlacementScore(board, white);
    bool castled = hasCastledOf(board, white);
    bool anyRight = white ? board->whiteCanCastleKingside || board->whiteCanCastleQueenside
                          : board->blackCanCastleKingside || board->blackCanCastleQueenside;
    // Lost rights cost 50 only while the side has not castled, since castling itself also ends the
    // rights.
    if (!castled && !anyRight) score += cannotCastleBonus;
    return score;
}

// Own pawns on any square next to the king count as cover, and three are enough. Each one short of
// three costs 20, so a single pawn gives -40 and none gives -60.
int getKingPawnPlacementScore(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return 0;
    int cover = NumOnes(kingMoves[king] & pawnsOf(board, white));
    return cover >= 3 ? 0 : noPawnCoverBonus * (3 - cover);
}

// Counts men standing on a starting square of their kind, whichever man it is: a rook that went
// from a1 to h1 still counts as at home. The starting position scores -16 - 20 - 4 = -40 for each
// side. defaultStartingBoard must have been set up first.
int getDevelopmentScore(ChessBoard* board, bool white) {
    ChessBoard* start = &defaultStartingBoard;
    u64 bishops = bishopsOf(board, white) & bishopsOf(start, white);
    u64 knights = knightsOf(board, white) & knightsOf(start, white);
    u64 rooks = rooksOf(board, white) & rooksOf(start, white);
    return NumOnes(bishops) * bishop_onOriginalSquareBonus + NumOnes(knights) * knight_onOriginalSquareBonus +
           NumOnes(rooks) * rook_onOriginalSquareBonus;
}

// For every pawn, the side's own pawns on its mask are counted at 30 apiece. The sum is returned
// positive, for the caller to subtract.
int getDoubledPawnPenalty(ChessBoard* board, bool white) {
    u64 own = pawnsOf(board, white);
    const u64* doubledMask = white ? whiteDoubledPawnMask : blackDoubledPawnMask;
    int sum = 0;
    for (u64 pawns = own; pawns; pawns &= pawns - 1)
        sum += NumOnes(doubledMask[FirstOne(pawns)] & own) * doubledPawnPenalty;
    return sum;
}

// The top bits of the mixed products form the index, which lies from 0 to 2^PAWN_CACHE_BITS - 1.
// Different multipliers keep the colours from being interchangeable. Different pawn sets may still
// share an index, so the entry must be checked against the pawns.
int pawnCacheIndex(u64 whitePawns, u64 blackPawns) {
    const u64 WHITE_MULTIPLIER = 0x9E3779B97F4A7C15ULL, BLACK_MULTIPLIER = 0xC2B2AE3D27D4EB4FULL;
    return (int)((whitePawns * WHITE_MULTIPLIER ^ blackPawns * BLACK_MULTIPLIER) >> (64 - PAWN_CACHE_BITS));
}

static void computePawnStructureTerms(ChessBoard* board, PawnStructureEntry& entry) {
    // The complete pawn sets are stored as the entry's key, which lets pawnStructureTerms tell a
    // true hit from a mere clash of indexes.
    entry.whitePawns = board->whitePawns;
    entry.blackPawns = board->blackPawns;
    for (bool white : {false, true}) {
        PassedPawnSums passed = passedPawnSums(pawnsOf(board, white), pawnsOf(board, !white), white);
        // The narrowing to short holds: even eight passed pawns at the highest scale make 8 * 400
        // = 3200.
        entry.passedMiddlegame[white] = (short)passed.middlegame;
        entry.passedEndgame[white] = (short)passed.endgame;
        entry.doubledPenalty[white] = (short)getDoubledPawnPenalty(board, white);
    }
}

// A mismatch recomputes the entry in place and drops its former content. The reference points into
// the board's own cache, so it must not be used after a call for other pawns, which may overwrite
// it. An all-zero entry matches a board without pawns, and its zero terms are right for it.
const PawnStructureEntry& pawnStructureTerms(ChessBoard* board) {
    PawnStructureEntry& entry = board->evalInfo.pawnCache[pawnCacheIndex(board->whitePawns, board->blackPawns)];
    if (entry.whitePawns != board->whitePawns || entry.blackPawns != board->blackPawns)
        computePawnStructureTerms(board, entry);
    return entry;
}

// Plain piece values, positive for White and negative for Black, with 0 for other codes, kings
// among them. The second argument is ignored.
int getElementScore(short pieceCode, short) {
    switch (pieceCode) {
        case WHITE_PAWN: return PawnScore;
        case WHITE_KNIGHT: return KnightScore;
        case WHITE_BISHOP: return BishopScore;
        case WHITE_ROOK: return RookScore;
        case WHITE_QUEEN: return QueenScore;
        case BLACK_PAWN: return -PawnScore;
        case BLACK_KNIGHT: return -KnightScore;
        case BLACK_BISHOP: return -BishopScore;
        case BLACK_ROOK: return -RookScore;
        case BLACK_QUEEN: return -QueenScore;
        default: return 0;
    }
}

// The key of the position after `index` moves. A null move leaves its history
// slot unwritten, so the key after one is that of the position before it with
// the other side to move (a null move changes nothing else the key covers).
static u64 historyKey(ChessBoard* board, int index) {
    // The present position's key is held on the board, so the history is not consulted for it.
    if (index == board->moveIndex) return board->zobristHashKey;
    u64 sideToggle = 0;
    // Goes back over consecutive null moves to a position whose key was stored. Each one flips the
    // side to move, so two in a row cancel out.
    while (index > 0 && board->moveHistory[index - 1] == 0) {
        sideToggle ^= zobristWhiteToMove;
        index--;
    }
    return board->zobristKeyHistory[index] ^ sideToggle;
}

// True when some position since the last capture or pawn move, the present
// one included, has occurred three times.
bool checkForRepetition(ChessBoard* board) {
    // Takes one key for the present position and up to one for each earlier move, so moveIndex
    // must stay below HISTORY_SIZE.
    u64 window[HISTORY_SIZE];
    int n = 0;
    window[n++] = historyKey(board, board->moveIndex);
    for (int i = board->moveIndex - 1; i >= 0; i--) {
        window[n++] = historyKey(board, i);
        Move m = board->moveHistory[i];
        // The search stops after taking the position before a capture or pawn move. That position
        // cannot come back later, so the extra key makes no false repetition, and nothing older
        // needs comparing.
        if (moveCaptured(m) != 0 || movePiece(m) == WHITE_PAWN) break;
    }
    if (n < 3) return false;
    // The windows are short: each key is compared with the later ones.
    for (int i = 0; i + 2 < n; i++) {
        // Two later matches and the key itself make three occurrences, which is why the outer loop
        // ends once fewer than two later keys remain.
        int later = 0;
        for (int j = i + 1; j < n; j++) later += window[j] == window[i];
        if (later >= 2) return true;
    }
    return false;
}

EvalModule::EvalModule(std::string fen) : fen(fen), accepted(false) {}

// Returns 0 for a refused FEN as well as for a level position; accepted tells the two apart. The
// score is for the side to move, and its breakdown goes to standard output.
int EvalModule::run() {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    accepted = loadPlayablePosition(board.get(), fen);
    if (!accepted) return 0;
    // A FEN does not record whether a side has castled. Marking both as castled keeps
    // getKingPlacementScore from charging 50 for rights that are absent from it.
    board->whiteHasCastled = true;
    board->blackHasCastled = true;
    return evaluateBoard<true>(board.get(), &std::cout);
}

// The template bodies live in this source file, so other files can link only to the instantiations
// named here. The static sideScore needs no line, since getPositionScore instantiates it.
template int evaluateBoard<true>(ChessBoard*, std::ostream*);
template int evaluateBoard<false>(ChessBoard*, std::ostream*);
template int do_evaluateBoard<true>(ChessBoard*, std::ostream*);
template int do_evaluateBoard<false>(ChessBoard*, std::ostream*);
template int getPositionScore<true>(ChessBoard*, std::ostream*);
template int getPositionScore<false>(ChessBoard*, std::ostream*);
