#include "moderneval.h"

#include <iomanip>
#include <memory>

#include "commonboards.h"
#include "modernpawns.h"

using namespace ModernSlot;

namespace {

const int KNIGHT_PHASE = 1, BISHOP_PHASE = 1, ROOK_PHASE = 2, QUEEN_PHASE = 4;

// The endgame scales of the drawish endings.
const int OPPOSITE_BISHOPS_ALONE_SCALE = 48;
const int OPPOSITE_BISHOPS_WITH_PIECES_SCALE = 96;
const int NO_PAWNS_MINOR_AHEAD_SCALE = 0;
const int NO_PAWNS_LITTLE_AHEAD_SCALE = 16;
const int WRONG_BISHOP_SCALE = 0;
// The kinds of the king-zone, safe-check and pawn-threat slots, in their order.
enum AttackerKind { KNIGHT_KIND, BISHOP_KIND, ROOK_KIND, QUEEN_KIND };
// Material in pawns, for telling how far a side is ahead.
const int MINOR_POINTS = 3, ROOK_POINTS = 5, QUEEN_POINTS = 9;

// One side's men and the squares they attack, kind by kind.
struct SideMaps {
    u64 men;
    u64 pawnAttacks;
    u64 knightAttacks;
    u64 bishopAttacks;
    u64 rookAttacks;
    u64 queenAttacks;
    u64 kingAttacks;
    u64 attacks;
    // The king and the squares around it.
    u64 kingZone;
};

int phaseOf(ChessBoard* board) {
    int phase = KNIGHT_PHASE * NumOnes(board->whiteKnights | board->blackKnights) +
                BISHOP_PHASE * NumOnes(board->whiteBishops | board->blackBishops) +
                ROOK_PHASE * NumOnes(board->whiteRooks | board->blackRooks) +
                QUEEN_PHASE * NumOnes(board->whiteQueens | board->blackQueens);
    return std::min(phase, MODERN_PHASE_MAX);
}

// Where each kind's square values would start if it had all eight ranks:
// the pawn's begin at rank 7, as no pawn stands on rank 8 or 1.
const int SQUARE_ROWS_START[SQUARE_KINDS] = {PAWN_SQUARE - HALF_ROW, KNIGHT_SQUARE, BISHOP_SQUARE, ROOK_SQUARE,
                                             QUEEN_SQUARE,           KING_SQUARE};

// The piece-square slot of a man on a square, from its own side's view.
int pieceSquareSlot(int kind, int square, bool white) {
    int own = white ? square : offset_vflip((short)square);
    int file = fileOf(own);
    return SQUARE_ROWS_START[kind] + own / 8 * HALF_ROW + std::min(file, 7 - file);
}

template <bool Trace>
void addMen(u64 men, int kind, bool white, ModernScore<Trace>& score) {
    int count = NumOnes(men);
    if (kind < PIECE_KINDS && count) score.add(MATERIAL + kind, white, count);
    for (; men; men &= men - 1) score.add(pieceSquareSlot(kind, FirstOne(men), white), white);
}

template <bool Trace>
void addMaterial(ChessBoard* board, bool white, ModernScore<Trace>& score) {
    const u64 men[SQUARE_KINDS] = {pawnsOf(board, white), knightsOf(board, white), bishopsOf(board, white),
                                   rooksOf(board, white), queensOf(board, white),  kingOf(board, white)};
    for (int kind = 0; kind < SQUARE_KINDS; kind++) addMen(men[kind], kind, white, score);
    u64 bishops = bishopsOf(board, white);
    if ((bishops & lightSquares) && (bishops & darkSquares)) score.add(BISHOP_PAIR, white);
}

bool onOpenFile(u64 pawns, int square) { return !(pawns & fileSquares(fileOf(square))); }

// What the evaluation reads of both sides.
struct Context {
    ChessBoard* board;
    const ModernPawnEntry* pawns;
    SideMaps side[2];
};

// A knight or bishop on an outpost: on the enemy's half, out of reach of
// the enemy's pawns for good, and defended by an own pawn.
bool isOutpost(const Context& c, int square, bool white) {
    int rank = relativeRank(square, white);
    return rank >= 3 && rank <= 5 && !(c.pawns->attackSpan[!white] & MASK[square]) &&
           (c.pawns->pawnAttacks[white] & MASK[square]);
}

// A rook or queen on the seventh rank where it bears on enemy pawns there or
// holds the enemy king on its last rank.
bool onSeventh(ChessBoard* board, int square, bool white) {
    if (relativeRank(square, white) != 6) return false;
    u64 enemyLastRank = rankSquares(white ? 0 : 63);
    return (pawnsOf(board, !white) & rankSquares(square)) || (kingOf(board, !white) & enemyLastRank);
}

// Each piece of one kind: its attacks, its mobility, its attack on the enemy
// king's zone, and the kind's own terms; returns the union of the attacks.
template <bool Trace, typename Attacks, typename Extra>
u64 addPieces(Context& c, u64 pieces, bool white, int mobilitySlot, int kind, Attacks attacksFrom, Extra extra,
              ModernScore<Trace>& score) {
    u64 area = ~c.side[white].men & ~c.pawns->pawnAttacks[!white];
    u64 all = 0;
    for (; pieces; pieces &= pieces - 1) {
        int square = FirstOne(pieces);
        u64 attacks = attacksFrom(square);
        all |= attacks;
        score.add(mobilitySlot + NumOnes(attacks & area), white);
        if (attacks & c.side[!white].kingZone) score.add(KING_ZONE_ATTACKER + kind, white);
        extra(square);
    }
    return all;
}

template <bool Trace>
void addPieceTerms(Context& c, bool white, ModernScore<Trace>& score) {
    ChessBoard* board = c.board;
    SideMaps& maps = c.side[white];
    u64 ownPawns = pawnsOf(board, white), enemyPawns = pawnsOf(board, !white);
    // The half-open file's slot follows the open file's.
    auto fileTerms = [&](int square, int openSlot) {
        if (onOpenFile(ownPawns, square)) score.add(onOpenFile(enemyPawns, square) ? openSlot : openSlot + 1, white);
    };
    maps.knightAttacks = addPieces(
        c, knightsOf(board, white), white, KNIGHT_MOBILITY, KNIGHT_KIND, [](int s) { return knightMoves[s]; },
        [&](int s) {
            if (isOutpost(c, s, white)) score.add(KNIGHT_OUTPOST, white);
        },
        score);
    maps.bishopAttacks = addPieces(
        c, bishopsOf(board, white), white, BISHOP_MOBILITY, BISHOP_KIND,
        [&](int s) { return get_bishop_attack_board(board, (short)s); },
        [&](int s) {
            if (isOutpost(c, s, white)) score.add(BISHOP_OUTPOST, white);
        },
        score);
    maps.rookAttacks = addPieces(
        c, rooksOf(board, white), white, ROOK_MOBILITY, ROOK_KIND,
        [&](int s) { return get_rook_attack_board(board, (short)s); },
        [&](int s) {
            fileTerms(s, ROOK_OPEN_FILE);
            if (onSeventh(board, s, white)) score.add(ROOK_ON_SEVENTH, white);
        },
        score);
    maps.queenAttacks = addPieces(
        c, queensOf(board, white), white, QUEEN_MOBILITY, QUEEN_KIND,
        [&](int s) { return get_queen_attack_board(board, (short)s); },
        [&](int s) {
            fileTerms(s, QUEEN_OPEN_FILE);
            if (onSeventh(board, s, white)) score.add(QUEEN_ON_SEVENTH, white);
        },
        score);
    maps.attacks = maps.pawnAttacks | maps.knightAttacks | maps.bishopAttacks | maps.rookAttacks | maps.queenAttacks |
                   maps.kingAttacks;
}

void initSideMaps(Context& c, bool white) {
    SideMaps& maps = c.side[white];
    short king = kingOffsetOf(c.board, white);
    maps.men = piecesOf(c.board, white);
    maps.pawnAttacks = c.pawns->pawnAttacks[white];
    maps.kingAttacks = king >= 0 ? kingMoves[king] : 0;
    maps.kingZone = king >= 0 ? maps.kingAttacks | MASK[king] : 0;
}

// Attacks on enemy men: by pawns and by lesser pieces, and on men left
// undefended.
template <bool Trace>
void addThreats(const Context& c, bool white, ModernScore<Trace>& score) {
    ChessBoard* board = c.board;
    const SideMaps &own = c.side[white], &enemy = c.side[!white];
    const u64 targets[ATTACKING_KINDS] = {knightsOf(board, !white), bishopsOf(board, !white), rooksOf(board, !white),
                                          queensOf(board, !white)};
    for (int kind = 0; kind < ATTACKING_KINDS; kind++)
        if (int count = NumOnes(own.pawnAttacks & targets[kind])) score.add(PAWN_THREAT + kind, white, count);
    u64 minorAttacks = own.knightAttacks | own.bishopAttacks;
    if (int count = NumOnes(minorAttacks & targets[ROOK_KIND])) score.add(MINOR_THREAT_ON_ROOK, white, count);
    if (int count = NumOnes(minorAttacks & targets[QUEEN_KIND])) score.add(MINOR_THREAT_ON_QUEEN, white, count);
    if (int count = NumOnes(own.rookAttacks & targets[QUEEN_KIND])) score.add(ROOK_THREAT_ON_QUEEN, white, count);
    u64 undefended = own.attacks & ~enemy.attacks;
    u64 enemyPieces = targets[KNIGHT_KIND] | targets[BISHOP_KIND] | targets[ROOK_KIND] | targets[QUEEN_KIND];
    if (int count = NumOnes(undefended & enemyPieces)) score.add(HANGING_PIECE, white, count);
    if (int count = NumOnes(undefended & pawnsOf(board, !white))) score.add(HANGING_PAWN, white, count);
}

// Checks the side can give on squares the enemy does not attack.
template <bool Trace>
void addSafeChecks(const Context& c, bool white, ModernScore<Trace>& score) {
    short king = kingOffsetOf(c.board, !white);
    if (king < 0) return;
    const SideMaps &own = c.side[white], &enemy = c.side[!white];
    u64 safe = ~own.men & ~enemy.attacks;
    u64 diagonal = get_bishop_attack_board(c.board, king), straight = get_rook_attack_board(c.board, king);
    const u64 checks[ATTACKING_KINDS] = {own.knightAttacks & knightMoves[king], own.bishopAttacks & diagonal,
                                         own.rookAttacks & straight, own.queenAttacks & (diagonal | straight)};
    for (int kind = 0; kind < ATTACKING_KINDS; kind++)
        if (int count = NumOnes(checks[kind] & safe)) score.add(SAFE_CHECK + kind, white, count);
}

// The passed pawns' way ahead: the stop square blocked, or the whole path
// empty and out of the enemy's reach.
template <bool Trace>
void addPassedPaths(const Context& c, bool white, ModernScore<Trace>& score) {
    for (u64 passed = c.pawns->passed[white]; passed; passed &= passed - 1) {
        int square = FirstOne(passed), rank = relativeRank(square, white);
        u64 stop = stepAhead(MASK[square], white);
        u64 path = fillAhead(stop, white);
        if (stop & c.board->occupied) score.add(PASSED_BLOCKED + rank - 1, white);
        else if (!(path & (c.board->occupied | c.side[!white].attacks))) score.add(PASSED_FREE_PATH + rank - 1, white);
    }
}

// With pawns alone left, a passed pawn the enemy king cannot catch (the rule
// of the square) and that its own king does not stand in the way of.
bool hasUnstoppablePasser(ChessBoard* board, const ModernPawnEntry& pawns, bool white) {
    short enemyKing = kingOffsetOf(board, !white);
    if (enemyKing < 0) return false;
    int tempo = board->whiteToMove == white ? 0 : 1;
    for (u64 passed = pawns.passed[white]; passed; passed &= passed - 1) {
        int square = FirstOne(passed);
        int promotion = white ? fileOf(square) : 56 + fileOf(square);
        int pawnDistance = std::min(5, 7 - relativeRank(square, white));
        u64 path = fillAhead(stepAhead(MASK[square], white), white);
        if (squareDistance(enemyKing, promotion) - tempo > pawnDistance && !(path & kingOf(board, white))) return true;
    }
    return false;
}

int points(ChessBoard* board, bool white) {
    return MINOR_POINTS * NumOnes(knightsOf(board, white) | bishopsOf(board, white)) +
           ROOK_POINTS * NumOnes(rooksOf(board, white)) + QUEEN_POINTS * NumOnes(queensOf(board, white));
}

bool hasHeavyOrKnight(ChessBoard* board, bool white) {
    return (knightsOf(board, white) | rooksOf(board, white) | queensOf(board, white)) != 0;
}

// Pawns only on the rook's file whose promotion square the side's bishops
// never reach, with the enemy king at that corner.
bool isWrongBishopEnding(ChessBoard* board, bool strong) {
    u64 pawns = pawnsOf(board, strong), bishops = bishopsOf(board, strong);
    if (!pawns || !bishops || hasHeavyOrKnight(board, strong)) return false;
    int file = fileOf(FirstOne(pawns));
    if ((file != 0 && file != 7) || (pawns & ~fileSquares(file))) return false;
    int promotion = strong ? file : 56 + file;
    u64 promotionColour = (lightSquares & MASK[promotion]) ? lightSquares : darkSquares;
    short enemyKing = kingOffsetOf(board, !strong);
    return !(bishops & promotionColour) && enemyKing >= 0 && squareDistance(enemyKing, promotion) <= 1;
}

// The scale of the endgame value for the side it favours.
int endgameScale(ChessBoard* board, int endgame) {
    bool strong = endgame > 0;
    int strongPoints = points(board, strong), weakPoints = points(board, !strong);
    if (!pawnsOf(board, strong) && strongPoints - weakPoints <= MINOR_POINTS)
        return strongPoints <= MINOR_POINTS ? NO_PAWNS_MINOR_AHEAD_SCALE : NO_PAWNS_LITTLE_AHEAD_SCALE;
    if (isWrongBishopEnding(board, strong)) return WRONG_BISHOP_SCALE;
    u64 whiteBishops = board->whiteBishops, blackBishops = board->blackBishops;
    bool oppositeBishops = NumOnes(whiteBishops) == 1 && NumOnes(blackBishops) == 1 &&
                           !!(whiteBishops & lightSquares) != !!(blackBishops & lightSquares);
    if (!oppositeBishops) return MODERN_SCALE_NORMAL;
    bool bishopsAlone = !hasHeavyOrKnight(board, true) && !hasHeavyOrKnight(board, false);
    return bishopsAlone ? OPPOSITE_BISHOPS_ALONE_SCALE : OPPOSITE_BISHOPS_WITH_PIECES_SCALE;
}

bool onlyPawnsLeft(ChessBoard* board) {
    return !(board->whiteKnights | board->blackKnights | board->whiteBishops | board->blackBishops | board->whiteRooks |
             board->blackRooks | board->whiteQueens | board->blackQueens);
}

struct Blend {
    int phase;
    int scale;
    int whiteScore;
};

// The evaluation from White's side, its terms summed into `score`: one code
// path for the search (without a trace) and the tuner and printout (with one).
// Without a cache the terms of pawns and kings are computed afresh.
template <bool Trace>
Blend evaluateForWhite(ChessBoard* board, ModernEvalCache* cache, ModernScore<Trace>& score) {
    ModernPawnEntry fresh;
    Context c{board, &fresh, {}};
    if (Trace || !cache) {
        addPawnKingTerms(board, fresh, score);
    } else {
        c.pawns = &probePawnKingTerms(board, *cache);
        score.middlegame += c.pawns->middlegame;
        score.endgame += c.pawns->endgame;
    }
    for (bool white : {true, false}) {
        addMaterial(board, white, score);
        initSideMaps(c, white);
    }
    for (bool white : {true, false}) addPieceTerms(c, white, score);
    for (bool white : {true, false}) {
        addThreats(c, white, score);
        addSafeChecks(c, white, score);
        addPassedPaths(c, white, score);
        if (onlyPawnsLeft(board) && hasUnstoppablePasser(board, *c.pawns, white)) score.add(UNSTOPPABLE_PASSER, white);
    }
    score.add(TEMPO, board->whiteToMove);
    Blend blend{phaseOf(board), endgameScale(board, score.endgame), 0};
    blend.whiteScore = (score.middlegame * blend.phase +
                        score.endgame * blend.scale / MODERN_SCALE_NORMAL * (MODERN_PHASE_MAX - blend.phase)) /
                       MODERN_PHASE_MAX;
    return blend;
}

// A traced evaluation; a position where neither side can mate is a draw
// whose trace is all zeros.
Blend traceInto(ChessBoard* board, ModernTrace* trace, ModernBreakdown* breakdown) {
    *trace = ModernTrace{};
    if (checkForInsufficientMatingMaterial(board)) return Blend{0, 0, 0};
    ModernScore<true> score;
    score.coefficients = trace->coefficients;
    score.breakdown = breakdown;
    Blend blend = evaluateForWhite(board, nullptr, score);
    trace->phase = blend.phase;
    trace->scale = blend.scale;
    trace->whiteScore = blend.whiteScore;
    return blend;
}

}  // namespace

int modernEvaluate(ChessBoard* board, ModernEvalCache* cache) {
    if (checkForInsufficientMatingMaterial(board)) return 0;
    ModernScore<false> score;
    int white = evaluateForWhite(board, cache, score).whiteScore;
    return board->whiteToMove ? white : -white;
}

void traceModernEvaluation(ChessBoard* board, ModernTrace* trace) { traceInto(board, trace, nullptr); }

namespace {

const int NAME_WIDTH = 14, VALUE_WIDTH = 8;

void printRow(std::ostream& out, const std::string& name, const int (&sums)[2][2]) {
    out << std::left << std::setw(NAME_WIDTH) << name << std::right;
    for (int side : {1, 0})
        for (int part : {0, 1}) out << std::setw(VALUE_WIDTH) << (side ? sums[side][part] : -sums[side][part]);
    out << std::endl;
}

}  // namespace

void printModernEvaluation(ChessBoard* board, std::ostream& out) {
    auto trace = std::make_unique<ModernTrace>();
    ModernBreakdown breakdown{};
    Blend blend = traceInto(board, trace.get(), &breakdown);
    out << "modern evaluation, each side's terms from its own view" << std::endl;
    out << std::left << std::setw(NAME_WIDTH) << "" << std::right << std::setw(2 * VALUE_WIDTH) << "White"
        << std::setw(2 * VALUE_WIDTH) << "Black" << std::endl;
    out << std::left << std::setw(NAME_WIDTH) << "term" << std::right;
    for (int side = 0; side < 2; side++) out << std::setw(VALUE_WIDTH) << "mg" << std::setw(VALUE_WIDTH) << "eg";
    out << std::endl;
    int sums[2][2] = {{0, 0}, {0, 0}};
    for (int group = 0; group < MODERN_GROUP_COUNT; group++) {
        printRow(out, MODERN_GROUP_NAMES[group], breakdown.values[group]);
        for (int side : {0, 1})
            for (int part : {0, 1}) sums[side][part] += breakdown.values[group][side][part];
    }
    printRow(out, "sum", sums);
    out << "phase: " << blend.phase << " of " << MODERN_PHASE_MAX << std::endl;
    out << "scale: " << blend.scale << " of " << MODERN_SCALE_NORMAL << std::endl;
    out << "modern total: " << blend.whiteScore << std::endl;
}

bool printModernEvaluationOfFen(const std::string& fen, std::ostream& out) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    if (!loadPlayablePosition(board.get(), fen)) return false;
    printModernEvaluation(board.get(), out);
    return true;
}
