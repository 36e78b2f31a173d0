/*
 * Pseudo-legal moves are read off bitboards and appended to a caller's buffer, each generator
 * returning the pointer past its last move so that the next can go on from there. Captures and
 * non-captures together give the full list, with captures that promote to less than a queen left
 * to the second. A remembered move word is tested against the board directly, and legality is
 * settled by making the move and looking at the king. The exchange evaluation plays out the
 * captures on one square in attacker bitboards alone, without changing the board.
 */
#include "movegen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "commonboards.h"
#include "eval.h"
#include "moveprocess.h"

// Square 0 is a8 and square 63 is h1, so rank 8 is the lowest byte and White's pawns move towards
// lower numbers: e2 is 52 and e4 is 36.
static const u64 RANK_8 = 0xFFULL;
static const u64 RANK_7 = 0xFF00ULL;
static const u64 RANK_6 = 0xFF0000ULL;
static const u64 RANK_3 = 0xFF0000000000ULL;
static const u64 RANK_2 = 0xFF000000000000ULL;
static const u64 RANK_1 = 0xFF00000000000000ULL;

// The board stores these types signed, positive for White and negative for Black. No man has type
// 4, which wellFormed uses to refuse a word.
static const int KNIGHT = 2, KING = 3, BISHOP = 5, ROOK = 6, QUEEN = 7, PAWN = 1;

static inline int capturedType(ChessBoard* board, short square) { return std::abs(board->boardContents[square]); }

// One move per target square of every man in `men`, targets given by `targetsOf`.
template <typename Targets>
static inline Move* emitPieceMoves(ChessBoard* board, u64 men, int type, bool captures, Targets targetsOf, Move* out) {
    // Clearing the lowest bit each time takes men and targets in rising square order. Nothing
    // checks for room: the caller's buffer must hold all the moves.
    while (men) {
        short from = FirstOne(men);
        men &= men - 1;
        u64 targets = targetsOf(from);
        while (targets) {
            short to = FirstOne(targets);
            targets &= targets - 1;
            *out++ = makeMoveWord(type, from, to, captures ? capturedType(board, to) : 0);
        }
    }
    return out;
}

// Knight, bishop, rook and queen moves onto the allowed squares, in that order.
static Move* generatePieceMoves(ChessBoard* board, bool white, u64 allowed, bool captures, Move* out) {
    // The allowed mask does the choosing: enemy men for captures, empty squares for quiet moves.
    // Own men are in neither, so the attack boards need no further filter.
    out = emitPieceMoves(
        board, knightsOf(board, white), KNIGHT, captures, [&](short s) { return knightMoves[s] & allowed; }, out);
    out = emitPieceMoves(
        board, bishopsOf(board, white), BISHOP, captures,
        [&](short s) { return get_bishop_attack_board(board, s) & allowed; }, out);
    out = emitPieceMoves(
        board, rooksOf(board, white), ROOK, captures,
        [&](short s) { return get_rook_attack_board(board, s) & allowed; }, out);
    return emitPieceMoves(
        board, queensOf(board, white), QUEEN, captures,
        [&](short s) { return get_queen_attack_board(board, s) & allowed; }, out);
}

Move* generateCaptures(ChessBoard* board, bool white, Move* out) {
    u64 enemy = piecesOf(board, !white);
    u64 pawns = pawnsOf(board, white);
    out = generatePieceMoves(board, white, enemy, true, out);
    short ep = board->enPassantOffset;
    // The en passant square is empty, so it has to be added to the enemy men, and only for pawns.
    // -1 means there is none and must not index MASK.
    u64 pawnTargets = enemy | (ep != -1 ? MASK[ep] : 0);
    u64 lastRank = white ? RANK_8 : RANK_1;
    while (pawns) {
        short from = FirstOne(pawns);
        pawns &= pawns - 1;
        u64 targets = pawnTargets & (white ? pawnAttacksWhite[from] : pawnAttacksBlack[from]);
        while (targets) {
            short to = FirstOne(targets);
            targets &= targets - 1;
            // Only the queen promotion is given here; generateUnderPromotionCaptures has the other
            // three. En passant reads the captured man from behind the target: a white pawn going
            // from 28 to 21 takes the pawn on 29.
            if (MASK[to] & lastRank) *out++ = makeMoveWord(PAWN, from, to, capturedType(board, to), QUEEN);
            else if (to == ep) *out++ = makeMoveWord(PAWN, from, to, capturedType(board, white ? to + 8 : to - 8));
            else *out++ = makeMoveWord(PAWN, from, to, capturedType(board, to));
        }
    }
    return emitPieceMoves(
        board, kingOf(board, white), KING, true, [&](short s) { return kingMoves[s] & enemy; }, out);
}

// Captures onto the last rank that promote to rook, bishop or knight; the
// queen promotion of the same capture is one of the captures.
static Move* generateUnderPromotionCaptures(ChessBoard* board, bool white, Move* out) {
    // Only pawns one step from the last rank can promote. A white pawn on 9 with enemies on 0 and
    // 2 gives six words, three for each target.
    u64 pawns = pawnsOf(board, white) & (white ? RANK_7 : RANK_2);
    u64 enemyOnLastRank = piecesOf(board, !white) & (white ? RANK_8 : RANK_1);
    static const int whiteOrder[3] = {ROOK, BISHOP, KNIGHT};
    static const int blackOrder[3] = {ROOK, KNIGHT, BISHOP};
    const int* order = white ? whiteOrder : blackOrder;
    while (pawns) {
        short from = FirstOne(pawns);
        pawns &= pawns - 1;
        u64 targets = enemyOnLastRank & (white ? pawnAttacksWhite[from] : pawnAttacksBlack[from]);
        while (targets) {
            short to = FirstOne(targets);
            targets &= targets - 1;
            for (int i = 0; i < 3; i++) *out++ = makeMoveWord(PAWN, from, to, capturedType(board, to), order[i]);
        }
    }
    return out;
}

// A shift by a whole rank keeps each pawn on its file.
static inline u64 pawnStep(u64 pawns, bool white) { return white ? pawns >> 8 : pawns << 8; }

// Pawn steps onto `targets`; a step onto `promotionSquares` gives the four promotions.
static Move* emitPawnPushes(u64 targets, int back, u64 promotionSquares, Move* out) {
    // Adding `back` to the target gives the origin: a white double step to 36 has 16, hence 52.
    while (targets) {
        short to = FirstOne(targets);
        targets &= targets - 1;
        short from = (short)(to + back);
        if (MASK[to] & promotionSquares) {
            *out++ = makeMoveWord(PAWN, from, to, 0, QUEEN);
            *out++ = makeMoveWord(PAWN, from, to, 0, ROOK);
            *out++ = makeMoveWord(PAWN, from, to, 0, KNIGHT);
            *out++ = makeMoveWord(PAWN, from, to, 0, BISHOP);
        } else {
            *out++ = makeMoveWord(PAWN, from, to);
        }
    }
    return out;
}

static bool squaresEmpty(ChessBoard* board, std::initializer_list<short> squares) {
    for (short s : squares)
        if (board->boardContents[s] != EMPTY) return false;
    return true;
}

static bool squaresSafe(ChessBoard* board, bool white, std::initializer_list<short> squares) {
    for (short s : squares)
        if (isSquareAttackedBy(board, s, !white)) return false;
    return true;
}

// The squares of one rank from one square to another, both included.
static u64 rankSpan(short a, short b) {
    // Shifting 2 by `high` keeps the shift below 64: for 63 the bit falls out and 0 - 1 gives all
    // ones. Squares 58 and 60, in either order, give bits 58, 59 and 60.
    short low = std::min(a, b), high = std::max(a, b);
    return ((2ULL << high) - 1) ^ ((1ULL << low) - 1);
}

static bool noSquareAttacked(ChessBoard* board, bool white, u64 squares) {
    for (; squares; squares &= squares - 1)
        if (isSquareAttackedBy(board, FirstOne(squares), !white)) return false;
    return true;
}

// Castling under Chess960 rules: every square the king or the rook crosses
// or lands on is empty but for the two of them, and no square the king
// stands on, crosses or lands on is attacked. A rook that shields the king's
// last square leaves it open: the test of the made move catches that.
static Move* generateChess960Castling(ChessBoard* board, bool white, Move* out) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return out;
    for (bool kingside : {true, false}) {
        if (!castlingRightOf(board, white, kingside)) continue;
        short rook = castlingRookSquareOf(board, white, kingside);
        short kingTo = castledKingSquare(white, kingside), rookTo = castledRookSquare(white, kingside);
        // With the king on 57 and the rook on 56, bound for 58 and 59, the spans cover 56 to 59;
        // without the two men themselves, 58 and 59 must be empty.
        u64 crossed = (rankSpan(king, kingTo) | rankSpan(rook, rookTo)) & ~(MASK[king] | MASK[rook]);
        if ((board->occupied & crossed) || board->boardContents[rook] != (white ? WHITE_ROOK : BLACK_ROOK)) continue;
        // The span includes the king's present square, so there is no castling out of check. The
        // word's target is the rook's square, which keeps it distinct even when the king moves one
        // square or none.
        if (noSquareAttacked(board, white, rankSpan(king, kingTo))) *out++ = makeMoveWord(CASTLING_KING, king, rook);
    }
    return out;
}

// At most two words are written, which the buffer in isPseudoLegalCastling relies on. The standard
// branch reads only the rook's square and takes it that a held right means the king is at home.
static Move* generateCastling(ChessBoard* board, bool white, Move* out) {
    if (board->chess960) return generateChess960Castling(board, white, out);
    if (white) {
        short king = board->whiteKingOffset;
        if (board->whiteCanCastleKingside && squaresEmpty(board, {61, 62}) && board->boardContents[63] == WHITE_ROOK &&
            squaresSafe(board, true, {60, 61, 62}))
            *out++ = makeMoveWord(KING, king, 62);
        // Square 57 must be empty for the rook to pass but may be attacked, since the king never
        // touches it.
        if (board->whiteCanCastleQueenside && squaresEmpty(board, {59, 58, 57}) &&
            board->boardContents[56] == WHITE_ROOK && squaresSafe(board, true, {60, 59, 58}))
            *out++ = makeMoveWord(KING, king, 58);
    } else {
        short king = board->blackKingOffset;
        if (board->blackCanCastleKingside && squaresEmpty(board, {5, 6}) && board->boardContents[7] == BLACK_ROOK &&
            squaresSafe(board, false, {4, 5, 6}))
            *out++ = makeMoveWord(KING, king, 6);
        if (board->blackCanCastleQueenside && squaresEmpty(board, {3, 2, 1}) && board->boardContents[0] == BLACK_ROOK &&
            squaresSafe(board, false, {4, 3, 2}))
            *out++ = makeMoveWord(KING, king, 2);
    }
    return out;
}

Move* generateNonCaptures(ChessBoard* board, bool white, Move* out) {
    u64 empty = ~board->occupied;
    out = generatePieceMoves(board, white, empty, false, out);
    u64 single = pawnStep(pawnsOf(board, white), white) & empty;
    // Stepping on only those pawns that reached the third rank (the sixth for Black) ensures both
    // that they began on their start rank and that the square passed over is empty: 52 to 44, then
    // to 36.
    u64 doubles = pawnStep(single & (white ? RANK_3 : RANK_6), white) & empty;
    int back = white ? 8 : -8;
    out = emitPawnPushes(doubles, 2 * back, 0, out);
    out = emitPawnPushes(single, back, white ? RANK_8 : RANK_1, out);
    // These are captures, but generateCaptures leaves them out, so the full list would lack them
    // without this call.
    out = generateUnderPromotionCaptures(board, white, out);
    short kingSquare = kingOffsetOf(board, white);
    // -1 means there is no king, and must not index MASK.
    if (kingSquare != -1)
        out = emitPieceMoves(
            board, MASK[kingSquare], KING, false, [&](short s) { return kingMoves[s] & empty; }, out);
    return generateCastling(board, white, out);
}

// Looks outwards from the enemy king: a man landing where its own kind would reach from the king's
// square attacks him. Only such direct checks are found, not discovered ones or those by castling.
Move* generateChecks(ChessBoard* board, bool white, Move* out) {
    short enemyKing = kingOffsetOf(board, !white);
    if (enemyKing == -1) return out;
    u64 empty = ~board->occupied;
    u64 knightChecks = knightMoves[enemyKing] & empty;
    out = emitPieceMoves(
        board, knightsOf(board, white), KNIGHT, false, [&](short s) { return knightMoves[s] & knightChecks; }, out);
    u64 diagonalChecks = get_bishop_attack_board(board, enemyKing) & empty;
    out = emitPieceMoves(
        board, bishopsOf(board, white), BISHOP, false,
        [&](short s) { return get_bishop_attack_board(board, s) & diagonalChecks; }, out);
    u64 straightChecks = get_rook_attack_board(board, enemyKing) & empty;
    out = emitPieceMoves(
        board, rooksOf(board, white), ROOK, false,
        [&](short s) { return get_rook_attack_board(board, s) & straightChecks; }, out);
    u64 queenChecks = get_queen_attack_board(board, enemyKing) & empty;
    out = emitPieceMoves(
        board, queensOf(board, white), QUEEN, false,
        [&](short s) { return get_queen_attack_board(board, s) & queenChecks; }, out);
    // White's checking squares are those a black pawn on the king's square would attack: 11 and 13
    // for a king on 4. They never lie on the promotion rank, so the pushes below pass no promotion
    // squares.
    u64 pawnChecks = (white ? pawnAttacksBlack[enemyKing] : pawnAttacksWhite[enemyKing]) & empty;
    u64 single = pawnStep(pawnsOf(board, white), white) & empty;
    u64 doubles = pawnStep(single & (white ? RANK_3 : RANK_6), white);
    int back = white ? 8 : -8;
    out = emitPawnPushes(doubles & pawnChecks, 2 * back, 0, out);
    out = emitPawnPushes(single & pawnChecks, back, 0, out);
    // Added whether or not they give check.
    return generateUnderPromotionCaptures(board, white, out);
}

// generateNonCaptures gives the same words, so a caller using both must drop one copy, as
// MovePicker::scoreQuiets does.
Move* generateQuietQueenPromotions(ChessBoard* board, bool white, Move* out) {
    u64 steps = pawnStep(pawnsOf(board, white), white) & ~board->occupied & (white ? RANK_8 : RANK_1);
    int back = white ? 8 : -8;
    for (; steps; steps &= steps - 1) {
        short to = FirstOne(steps);
        *out++ = makeMoveWord(PAWN, to + back, to, 0, QUEEN);
    }
    return out;
}

// Whether a move word from nowhere has the fields a generated move can have.
static bool wellFormed(Move move) {
    static const int LAST_FIELD_BITS = 22;
    int piece = movePiece(move), promotion = movePromotion(move);
    if (piece == CASTLING_KING)
        return move > 0 && (move >> LAST_FIELD_BITS) == 0 && moveCaptured(move) == 0 && promotion == 0;
    // A promotion can only be to type 2, 5, 6 or 7, so 1, 3 and 4 are refused.
    return move > 0 && (move >> LAST_FIELD_BITS) == 0 && piece != 0 && moveCaptured(move) != 4 &&
           (promotion == 0 || promotion == KNIGHT || promotion >= BISHOP);
}

static u64 pieceReach(ChessBoard* board, int type, short from) {
    // Pawns and castling are handled before this is called, which leaves the king for the default.
    switch (type) {
        case KNIGHT: return knightMoves[from];
        case BISHOP: return get_bishop_attack_board(board, from);
        case ROOK: return get_rook_attack_board(board, from);
        case QUEEN: return get_queen_attack_board(board, from);
        default: return kingMoves[from];
    }
}

// Relies on isPseudoLegalMove having matched the captured field with the board: without a capture
// the target is known to be empty, so mostly geometry is left to test.
static bool isPseudoLegalPawnMove(ChessBoard* board, Move move, bool white) {
    short from = (short)moveFrom(move), to = (short)moveTo(move);
    bool promotes = (MASK[to] & (white ? RANK_8 : RANK_1)) != 0;
    if (promotes != (movePromotion(move) != 0)) return false;
    if (moveCaptured(move) != 0) return ((white ? pawnAttacksWhite[from] : pawnAttacksBlack[from]) & MASK[to]) != 0;
    int forward = white ? -8 : 8;
    if (to == from + forward) return true;
    u64 startRank = white ? RANK_2 : RANK_7;
    return to == from + 2 * forward && (MASK[from] & startRank) && board->boardContents[from + forward] == EMPTY;
}

static bool isCastling(Move move) {
    // A plain king step changes the square number by 1, 7, 8 or 9, so a difference of 2 marks
    // standard castling.
    return movePiece(move) == CASTLING_KING ||
           (movePiece(move) == KING && std::abs(moveTo(move) - moveFrom(move)) == 2);
}

static bool isPseudoLegalCastling(ChessBoard* board, Move move, bool white) {
    // Generating the castlings anew tests rights, empty squares and attacks by the same rules.
    // Only CASTLING_KING words can match in Chess960, only KING words otherwise.
    Move castlings[2];
    Move* end = generateCastling(board, white, castlings);
    return std::find(castlings, end, move) != end;
}

// What a capture by the move word takes: the man on its target square, or
// the pawn beside it en passant; EMPTY for none.
static short capturedMan(ChessBoard* board, Move move, bool white) {
    short to = (short)moveTo(move);
    if (movePiece(move) == PAWN && to == board->enPassantOffset && board->boardContents[to] == EMPTY)
        return board->boardContents[white ? to + 8 : to - 8];
    return board->boardContents[to];
}

bool isPseudoLegalMove(ChessBoard* board, Move move) {
    if (!wellFormed(move)) return false;
    bool white = board->whiteToMove;
    int type = movePiece(move);
    short from = (short)moveFrom(move), target = capturedMan(board, move, white);
    int man = type == CASTLING_KING ? KING : type;
    if (board->boardContents[from] != (white ? man : -man)) return false;
    // This must precede the captured test: a Chess960 word targets its own rook's square, which
    // would look like an occupied target without a capture.
    if (isCastling(move))
        return moveCaptured(move) == 0 && movePromotion(move) == 0 && isPseudoLegalCastling(board, move, white);
    int captured = moveCaptured(move);
    // The captured type must match exactly: a word that takes a knight is refused when a bishop,
    // an own man or nothing stands there now.
    if (captured == 0 ? target != EMPTY : (target == EMPTY || (target > 0) == white || std::abs(target) != captured))
        return false;
    if (type == PAWN) return isPseudoLegalPawnMove(board, move, white);
    return movePromotion(move) == 0 && (pieceReach(board, type, from) & MASK[moveTo(move)]) != 0;
}

Move* getQuiescentMoves(ChessBoard* board, bool white, Move* out) {
    Move* end = generateCaptures(board, white, out);
    // In check any move may be the way out, so all non-captures follow. The test reads the side to
    // move, with which `white` must agree.
    if (sideToMoveIsInCheck(board)) return generateNonCaptures(board, white, end);
    return generateChecks(board, white, end);
}

// ---- Legal moves ----

static bool leavesOwnKingSafe(ChessBoard* board, Move move) {
    // Taken before the move is made, while whiteToMove still names the mover.
    short ownKing = board->whiteToMove ? WHITE_KING : BLACK_KING;
    if (!processMove(board, move)) return false;
    bool safe = !isKingInCheck(board, ownKing);
    unprocessMove(board, move);
    return safe;
}

Move firstLegalMove(ChessBoard* board) {
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    // Captures come first in the list, so a quiet move is returned only when no capture is legal.
    // 0 means mate or stalemate.
    for (Move* m = moves; m < end; m++)
        if (leavesOwnKingSafe(board, *m)) return *m;
    return 0;
}

bool isLegalMove(ChessBoard* board, Move move) {
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    // The whole word is compared, so its captured and promotion fields must be right too.
    return std::find(moves, end, move) != end && leavesOwnKingSafe(board, move);
}

// ---- Capture priorities ----

// clang-format off
const int mvvPriority[64] = {
    0, 6, 12, 0, 0, 18, 24, 30,
    0, 5, 11, 0, 0, 17, 23, 29,
    0, 4, 10, 0, 0, 16, 22, 28,
    0, 3, 9,  0, 0, 15, 21, 27,
    0, 2, 8,  0, 0, 14, 20, 26,
    0, 1, 7,  0, 0, 13, 19, 25,
    0, 0, 0,  0, 0, 0,  0,  0,
    0, 0, 0,  0, 0, 0,  0,  0};
// clang-format on

short getPriorityForMove_MVVLVA(ChessBoard*, Move move) {
    int captured = moveCaptured(move);
    if (captured == 0) return 40;
    // Rows are the capturing type, columns the captured one: pawn takes queen reads entry 1 * 8 +
    // 7, which is 29, and scores 78; bishop takes queen reads 25 and scores 74. The 49 keeps
    // captures above the 40 of other moves.
    return (short)(mvvPriority[movePiece(move) * 8 + captured] + 49);
}

int getPriorityForMove_SEE(ChessBoard* board, Move move, bool) {
    if (moveCaptured(move) == 0) return 40;
    // The en passant target is empty, so an exchange there would not count the captured pawn.
    if (movePiece(move) == PAWN && moveTo(move) == board->enPassantOffset) return 49;
    // Only the target square is passed, so ordinary captures on the same square score alike,
    // whichever man makes them. A balance of 300 gives 53, one of -300 gives 47.
    short balance = (short)getStaticExchangeEvaluation(board, (short)moveTo(move));
    if (balance == 0) return 49;
    return 50 + balance / 100;
}

static inline int manValue(ChessBoard* board, short square) {
    return std::abs(getElementScore(board->boardContents[square], square));
}

// Of equal values the lowest square is kept. -1 tells the exchange that this side has nothing left
// to capture with.
short getSmallestAttacker(ChessBoard* board, u64 attackers, short, bool white) {
    attackers &= piecesOf(board, white);
    short best = -1;
    int bestValue = INT_MAX;
    while (attackers) {
        short square = FirstOne(attackers);
        attackers &= attackers - 1;
        int value = manValue(board, square);
        if (value < bestValue) {
            bestValue = value;
            best = square;
        }
    }
    return best;
}

// Sliders of the capturing side that stand behind the man that just captured.
static u64 xrayAttackers(ChessBoard* board, short target, short from, bool white) {
    u64 straight = rooksOf(board, white) | queensOf(board, white);
    u64 diagonal = bishopsOf(board, white) | queensOf(board, white);
    // The distance names the line: 1 the rank, 8 the file, 7 and 9 the diagonals. When a rook on
    // 44 takes on 36, a rook on 52 behind it joins in; a knight's jump opens no line.
    switch (std::abs(direction[target][from])) {
        case 1: return get_rank_attacks(board, from) & straight;
        case 8: return get_file_attacks(board, from) & straight;
        case 7: return get_diag45R_attacks(board, from) & diagonal;
        case 9: return get_diag45L_attacks(board, from) & diagonal;
        default: return 0;
    }
}

// The exchange on `target` that the side to move starts with the man on
// `firstMover`, or with its smallest attacker when that is -1.
static int exchangeOnSquare(ChessBoard* board, short target, short firstMover) {
    int gain[32];
    // gain[d] is the balance, for the side that would recapture, once capture d has been made and
    // its man can be taken.
    gain[0] = manValue(board, target);
    bool side = board->whiteToMove;
    u64 attackers = get_attacksto_bitboard(board, target);
    int d = 1;
    // The chosen first mover need not attack the target, as with a pawn push, so the first round
    // runs even without attackers. The bound on d stays within gain.
    while ((attackers || (d == 1 && firstMover != -1)) && d <= 31) {
        short from = d == 1 && firstMover != -1 ? firstMover : getSmallestAttacker(board, attackers, target, side);
        if (from == -1) break;
        attackers &= ~MASK[from];
        gain[d] = manValue(board, from) - gain[d - 1];
        attackers |= xrayAttackers(board, target, from, side);
        side = !side;
        d++;
    }
    // Works back from the end, letting each side stop when going on is worse; the last entry is
    // skipped because nobody recaptures. Rook (500) takes pawn (100), pawn retakes: the gains are
    // 100, 400, -300, and gain[0] becomes -max(-100, 400), or -400.
    for (int j = d - 2; j >= 1; j--) gain[j - 1] = -std::max(-gain[j - 1], gain[j]);
    return gain[0];
}

int getStaticExchangeEvaluation(ChessBoard* board, short target) { return exchangeOnSquare(board, target, -1); }

// The move must belong to the side to move, from which the exchange takes its first side.
int getMoveExchangeEvaluation(ChessBoard* board, Move move) {
    return exchangeOnSquare(board, (short)moveTo(move), (short)moveFrom(move));
}
