// Making and unmaking moves and null moves, with every view of the position,
// the hash key and the histories kept in step.
#pragma once

#include <cstddef>
#include <cstring>

#include "board.h"
#include "commonboards.h"
#include "move.h"

class InternalEngineError {};

// Answers false, with a message, when the history has no room for another move.
bool processMove(ChessBoard* board, Move move);
void unprocessMove(ChessBoard* board, Move move);
void processNullMove(ChessBoard* board);
void unprocessNullMove(ChessBoard* board);

void do_processMove(ChessBoard* board, short piece, short from, short to, short captured, bool white);
void do_processCapture(ChessBoard* board, short piece, short from, short to, short captured, bool white);
void do_unprocessCapture(ChessBoard* board, short piece, short from, short to, short captured, bool white);
void do_processPromotion(ChessBoard* board, short promotion, short to, short pawn, bool white);
void do_unprocessPromotion(ChessBoard* board, short promotion, short pawn, short from, short to, bool white);
void do_processKingsideCastle(ChessBoard* board, short king, bool white);
void do_processQueensideCastle(ChessBoard* board, short king, bool white);
void do_unprocessKingsideCastle(ChessBoard* board, short king, bool white);
void do_unprocessQueensideCastle(ChessBoard* board, short king, bool white);
void do_updateCastlingPrivileges(ChessBoard* board, short piece, short from);
void revertCastlingPrivileges(ChessBoard* board, MiscBoardInfo* record);
u64 toggleWhiteToMove(ChessBoard* board);

// Checks a move word against the board before it is made; aborts on a mismatch.
void sanityCheckMove(ChessBoard* board, Move move);

// ---- Make and unmake ----
//
// Both run at every node of every tree, so they are defined here, where the
// perft loop and the search inline them together with every step below.
// Make does the work of the do_ steps above in one pass for each colour, with
// the hash key kept in a register and every view of the position corrected by
// the masks of the squares the move touches; unmake copies back the position
// that make saved.
namespace makeunmake {

#define ALWAYS_INLINE inline __attribute__((always_inline))
// For the rare moves kept out of the hot make and unmake code.
#define RARE_PATH __attribute__((noinline, cold))

// The history needs entry moveIndex + 1 for the position after the move.
ALWAYS_INLINE bool historyFull(ChessBoard* board) { return board->moveIndex + 1 >= HISTORY_SIZE; }

// The rare ways out, kept out of line.
void refuseForFullHistory(const std::string& what);
void reportColoursTogether(ChessBoard* board, Move move, bool white, bool undoing);

ALWAYS_INLINE void saveMiscInfo(ChessBoard* board) {
    MiscBoardInfo& info = board->miscInfoHistory[board->moveIndex];
    memcpy(&info.whiteCanCastleKingside, &board->whiteCanCastleKingside, 4 * sizeof(bool));
    info.enPassantOffset = board->enPassantOffset;
    info.gamePhase = board->gamePhase;
}

// The history entries above the new top are cleared and the in-check flags
// of the position below come back.
ALWAYS_INLINE void popCheckHistory(ChessBoard* board, int k) {
    board->whiteCheckHistory[k + 1] = false;
    board->blackCheckHistory[k + 1] = false;
    board->moveIndex = k;
    board->whiteInCheck = board->whiteCheckHistory[k];
    board->blackInCheck = board->blackCheckHistory[k];
}

ALWAYS_INLINE unsigned char* savedFieldsOf(ChessBoard* board) {
    return reinterpret_cast<unsigned char*>(board) + offsetof(ChessBoard, whitePieces);
}

ALWAYS_INLINE void savePosition(ChessBoard* board, int k) {
    SavedPosition& saved = board->savedPositions[k];
    memcpy(saved.fromWhitePieces, savedFieldsOf(board), SAVED_FIELDS_BYTES);
    saved.zobristHashKey = board->zobristHashKey;
}

ALWAYS_INLINE void restorePosition(ChessBoard* board, int k) {
    const SavedPosition& saved = board->savedPositions[k];
    memcpy(savedFieldsOf(board), saved.fromWhitePieces, SAVED_FIELDS_BYTES);
    board->zobristHashKey = saved.zobristHashKey;
    board->enPassantOffset = board->miscInfoHistory[k].enPassantOffset;
}

ALWAYS_INLINE void checkColoursApart(ChessBoard* board, Move move, bool white, bool undoing) {
    if (__builtin_expect((board->whitePieces & board->blackPieces) != 0, 0))
        reportColoursTogether(board, move, white, undoing);
}

// The bitboard and the hash key term of a man; the code must name a piece.
ALWAYS_INLINE u64& menOf(ChessBoard* board, short piece) { return board->*pieceBitboardMember[piece + 7]; }
ALWAYS_INLINE u64 keyOf(short piece, short square) { return zobristArray[zobristRowOfPiece[piece + 7]][square]; }

// Two occupancy views side by side, toggled in one step.
typedef u64 OccupancyPair __attribute__((vector_size(2 * sizeof(u64))));

// Toggles the bits of two squares in a pair of views. The pairs are passed by
// address only: 32-bit x86 without SSE returns vectors differently.
ALWAYS_INLINE void toggleOccupancyPair(u64* views, const u64* first, const u64* second) {
    OccupancyPair pair, firstBits, secondBits;
    memcpy(&pair, views, sizeof pair);
    memcpy(&firstBits, first, sizeof firstBits);
    memcpy(&secondBits, second, sizeof secondBits);
    pair ^= firstBits | secondBits;
    memcpy(views, &pair, sizeof pair);
}

// Toggles two squares in the four occupancy views, which lie side by side in
// the position record, as in the table: two views at a time.
ALWAYS_INLINE void toggleOccupancies(ChessBoard* board, short a, short b) {
    const OccupancyBits &first = occupancyBits[a], &second = occupancyBits[b];
    toggleOccupancyPair(&board->occupied, &first.normal, &second.normal);
    toggleOccupancyPair(&board->occupied45R, &first.rotated45R, &second.rotated45R);
}

// Moves a man from its square to another: bitboard, colour, mailbox,
// occupancies and key. The to square is empty, or, when `toStaysOccupied`,
// held by an enemy man whose removal has left the occupancies alone.
template <bool white>
ALWAYS_INLINE void shiftMan(ChessBoard* board, short piece, short from, short to, u64& key,
                            bool toStaysOccupied = false) {
    u64 fromTo = MASK[from] | MASK[to];
    menOf(board, piece) ^= fromTo;
    piecesOf(board, white) ^= fromTo;
    board->boardContents[from] = EMPTY;
    board->boardContents[to] = piece;
    if (toStaysOccupied) toggleOccupancy(board, from);
    else toggleOccupancies(board, from, to);
    key ^= keyOf(piece, from) ^ keyOf(piece, to);
}

// The castling rook's squares for a king move of two files, or false for any other move.
template <bool white>
ALWAYS_INLINE bool castlingRookSquares(short type, short from, short to, short& rookFrom, short& rookTo) {
    if (type != WHITE_KING) return false;
    if (from == to - 2) {
        rookFrom = white ? 63 : 7;
        rookTo = white ? 61 : 5;
        return true;
    }
    if (from == to + 2) {
        rookFrom = white ? 56 : 0;
        rookTo = white ? 59 : 3;
        return true;
    }
    return false;
}

// A rook that leaves its castling square, by moving or by being taken there,
// takes that square's castling right with it, so that no rook that later
// stands there can castle. A lost right leaves the key.
template <bool owner>
ALWAYS_INLINE void loseRightOfRookSquare(ChessBoard* board, short square, u64& key) {
    bool& kingside = owner ? board->whiteCanCastleKingside : board->blackCanCastleKingside;
    bool& queenside = owner ? board->whiteCanCastleQueenside : board->blackCanCastleQueenside;
    if (kingside && square == castlingRookSquareOf(board, owner, true)) {
        kingside = false;
        key ^= owner ? zobristWhiteCanCastleKingside : zobristBlackCanCastleKingside;
    }
    if (queenside && square == castlingRookSquareOf(board, owner, false)) {
        queenside = false;
        key ^= owner ? zobristWhiteCanCastleQueenside : zobristBlackCanCastleQueenside;
    }
}

// A king move loses both of its side's castling rights, a rook move the one
// of the square it leaves.
template <bool white>
ALWAYS_INLINE void loseCastlingRights(ChessBoard* board, short type, short from, u64& key) {
    if (type != WHITE_KING) return loseRightOfRookSquare<white>(board, from, key);
    bool& kingside = white ? board->whiteCanCastleKingside : board->blackCanCastleKingside;
    bool& queenside = white ? board->whiteCanCastleQueenside : board->blackCanCastleQueenside;
    if (kingside) {
        kingside = false;
        key ^= white ? zobristWhiteCanCastleKingside : zobristBlackCanCastleKingside;
    }
    if (queenside) {
        queenside = false;
        key ^= white ? zobristWhiteCanCastleQueenside : zobristBlackCanCastleQueenside;
    }
}

// Whether a slider of the given sets attacks the square along a line that
// runs through one of the `opened` squares.
ALWAYS_INLINE bool sliderAttacksThrough(ChessBoard* board, short square, u64 opened, u64 diagonal, u64 straight) {
    if ((bishopRays[square] & opened) && (diagonal & bishopRays[square]) &&
        (diagonal & get_bishop_attack_board(board, square)))
        return true;
    return (rookRays[square] & opened) && (straight & rookRays[square]) &&
           (straight & get_rook_attack_board(board, square));
}

// The in-check flags after an ordinary move, worked out from the flags
// before it: a king that was not in check can only be attacked now by the
// man that moved or by a slider whose line ran through the square it left.
// Castling, en passant, promotions and captured kings take the full test.
template <bool white>
ALWAYS_INLINE void updateChecks(ChessBoard* board, short type, short from, short to, bool unusual) {
    short moverKing = kingOffsetOf(board, white);
    short otherKing = kingOffsetOf(board, !white);
    if (unusual || (moverKing | otherKing) < 0) {
        compute_checks(board);
        return;
    }
    bool& moverInCheck = inCheckOf(board, white);
    bool& otherInCheck = inCheckOf(board, !white);
    if (type == WHITE_KING || moverInCheck) {
        moverInCheck = isSquareAttackedBy(board, moverKing, !white);
    } else {
        u64 queens = queensOf(board, !white);
        moverInCheck = sliderAttacksThrough(board, moverKing, MASK[from], bishopsOf(board, !white) | queens,
                                            rooksOf(board, !white) | queens);
    }
    if (otherInCheck) {
        otherInCheck = isSquareAttackedBy(board, otherKing, white);
        return;
    }
    // No man leaped at that king before the move: only the one that moved can
    // now. A leaper on its new square can only close a line; a slider there
    // may attack along its own.
    u64 queens = queensOf(board, white);
    bool leaps = type == WHITE_PAWN || type == WHITE_KNIGHT || type == WHITE_KING;
    otherInCheck = (leaps && (leaperAttacks[white][type][to] & kingOf(board, !white))) ||
                   sliderAttacksThrough(board, otherKing, leaps ? MASK[from] : MASK[from] | MASK[to],
                                        bishopsOf(board, white) | queens, rooksOf(board, white) | queens);
}

template <bool white>
ALWAYS_INLINE void makeMoveOf(ChessBoard* board, Move move, short type) {
    const short sign = white ? 1 : -1;
    short from = (short)moveFrom(move), to = (short)moveTo(move);
    short captured = (short)moveCaptured(move), promotion = (short)movePromotion(move);
    if (promotion != 0 && type != WHITE_PAWN) abortWith("WHAT THE HELL -- NON-PAWN PROMOTES? " + MoveToString(move));
    short piece = sign * type;
    u64 key = board->zobristHashKey ^ zobristWhiteToMove;
    bool unusual = promotion != 0;
    bool takesOnTo = false;
    if (captured != 0) {
        short victim = -sign * captured, target = to;
        if (type == WHITE_PAWN && captured == WHITE_PAWN && to == board->enPassantOffset &&
            board->boardContents[to] == EMPTY) {
            // The pawn taken en passant leaves its square; the mover lands on an empty one.
            target = (short)(to + 8 * sign);
            toggleOccupancy(board, target);
            unusual = true;
        } else {
            takesOnTo = true;
        }
        menOf(board, victim) &= ~MASK[target];
        piecesOf(board, !white) &= ~MASK[target];
        if (captured == WHITE_KING) {
            kingOffsetOf(board, !white) = -1;
            unusual = true;
        }
        board->boardContents[target] = EMPTY;
        key ^= keyOf(victim, target);
        if (captured == WHITE_ROOK) loseRightOfRookSquare<!white>(board, target, key);
    }
    shiftMan<white>(board, piece, from, to, key, takesOnTo);
    short enPassant = -1;
    short rookFrom, rookTo;
    if (type == WHITE_PAWN) {
        if (to == from - 16 * sign) enPassant = (short)(from - 8 * sign);
        if (promotion != 0) {
            short promoted = sign * promotion;
            menOf(board, piece) ^= MASK[to];
            menOf(board, promoted) ^= MASK[to];
            board->boardContents[to] = promoted;
            key ^= keyOf(piece, to) ^ keyOf(promoted, to);
        }
    } else if (type == WHITE_KING) {
        kingOffsetOf(board, white) = to;
        if (castlingRookSquares<white>(type, from, to, rookFrom, rookTo)) {
            hasCastledOf(board, white) = true;
            shiftMan<white>(board, sign * WHITE_ROOK, rookFrom, rookTo, key);
            unusual = true;
        }
    }
    if (type == WHITE_KING || type == WHITE_ROOK) loseCastlingRights<white>(board, type, from, key);
    board->whiteToMove = !white;
    board->enPassantOffset = enPassant;
    board->zobristHashKey = key;
    if (!white) board->fullMoveNumber++;
    updateChecks<white>(board, type, from, to, unusual);
}

// Takes a man off its square, or puts one on an empty square: bitboard,
// colour, mailbox, occupancies and key.
template <bool white>
ALWAYS_INLINE void toggleMan(ChessBoard* board, short piece, short square, u64& key) {
    menOf(board, piece) ^= MASK[square];
    piecesOf(board, white) ^= MASK[square];
    board->boardContents[square] = board->boardContents[square] == EMPTY ? piece : EMPTY;
    toggleOccupancy(board, square);
    key ^= keyOf(piece, square);
}

// A Chess960 castling: the word goes from the king's square to its rook's.
// Both men leave their squares before either lands, since the king's or the
// rook's destination may be the other's square.
template <bool white>
RARE_PATH void makeChess960Castling(ChessBoard* board, Move move) {
    const short sign = white ? 1 : -1;
    short kingFrom = (short)moveFrom(move), rookFrom = (short)moveTo(move);
    bool kingside = rookFrom > kingFrom;
    short kingTo = castledKingSquare(white, kingside), rookTo = castledRookSquare(white, kingside);
    u64 key = board->zobristHashKey ^ zobristWhiteToMove;
    toggleMan<white>(board, sign * WHITE_KING, kingFrom, key);
    toggleMan<white>(board, sign * WHITE_ROOK, rookFrom, key);
    toggleMan<white>(board, sign * WHITE_KING, kingTo, key);
    toggleMan<white>(board, sign * WHITE_ROOK, rookTo, key);
    kingOffsetOf(board, white) = kingTo;
    hasCastledOf(board, white) = true;
    loseCastlingRights<white>(board, WHITE_KING, kingFrom, key);
    board->whiteToMove = !white;
    board->enPassantOffset = -1;
    board->zobristHashKey = key;
    if (!white) board->fullMoveNumber++;
    compute_checks(board);
}

// Each kind of man gets its own copy of the steps, with the branches on the
// kind decided and its bitboard, key row and attack table fixed.
template <bool white>
ALWAYS_INLINE void makeMove(ChessBoard* board, Move move) {
    switch (movePiece(move)) {
        case CASTLING_KING: return makeChess960Castling<white>(board, move);
        case WHITE_PAWN: return makeMoveOf<white>(board, move, WHITE_PAWN);
        case WHITE_KNIGHT: return makeMoveOf<white>(board, move, WHITE_KNIGHT);
        case WHITE_BISHOP: return makeMoveOf<white>(board, move, WHITE_BISHOP);
        case WHITE_ROOK: return makeMoveOf<white>(board, move, WHITE_ROOK);
        case WHITE_QUEEN: return makeMoveOf<white>(board, move, WHITE_QUEEN);
        case WHITE_KING: return makeMoveOf<white>(board, move, WHITE_KING);
        default: return makeMoveOf<white>(board, move, (short)movePiece(move));
    }
}

// Unmaking a move copies the saved fields back; the men the move touched are
// put back here, in their bitboards, in the mailbox and, for kings, in the
// king squares: the mover returns to its square (a pawn again after a
// promotion), and the captured man or the castling rook to theirs. The move
// number steps back after a black move. The en passant square is already
// the one before the move.
template <bool white>
ALWAYS_INLINE void restoreMenOf(ChessBoard* board, Move move, short type) {
    const short sign = white ? 1 : -1;
    short from = (short)moveFrom(move), to = (short)moveTo(move);
    short captured = (short)moveCaptured(move), promotion = (short)movePromotion(move);
    short piece = sign * type;
    if (promotion != 0) {
        menOf(board, piece) ^= MASK[from];
        menOf(board, sign * promotion) ^= MASK[to];
    } else {
        menOf(board, piece) ^= MASK[from] | MASK[to];
    }
    board->boardContents[from] = piece;
    board->boardContents[to] = EMPTY;
    if (type == WHITE_KING) kingOffsetOf(board, white) = from;
    if (!white) board->fullMoveNumber--;
    short rookFrom, rookTo;
    if (captured != 0) {
        short victim = -sign * captured, target = to;
        if (type == WHITE_PAWN && captured == WHITE_PAWN && to == board->enPassantOffset)
            target = (short)(to + 8 * sign);
        menOf(board, victim) |= MASK[target];
        board->boardContents[target] = victim;
        if (captured == WHITE_KING) kingOffsetOf(board, !white) = target;
    } else if (castlingRookSquares<white>(type, from, to, rookFrom, rookTo)) {
        rooksOf(board, white) ^= MASK[rookFrom] | MASK[rookTo];
        board->boardContents[rookFrom] = sign * WHITE_ROOK;
        board->boardContents[rookTo] = EMPTY;
    }
}

// The men of a Chess960 castling go back; the occupancies and colour unions
// came back with the saved fields.
template <bool white>
RARE_PATH void restoreChess960Castling(ChessBoard* board, Move move) {
    const short sign = white ? 1 : -1;
    short kingFrom = (short)moveFrom(move), rookFrom = (short)moveTo(move);
    bool kingside = rookFrom > kingFrom;
    short kingTo = castledKingSquare(white, kingside), rookTo = castledRookSquare(white, kingside);
    kingOf(board, white) = MASK[kingFrom];
    rooksOf(board, white) = (rooksOf(board, white) & ~MASK[rookTo]) | MASK[rookFrom];
    board->boardContents[kingTo] = EMPTY;
    board->boardContents[rookTo] = EMPTY;
    board->boardContents[kingFrom] = sign * WHITE_KING;
    board->boardContents[rookFrom] = sign * WHITE_ROOK;
    kingOffsetOf(board, white) = kingFrom;
    if (!white) board->fullMoveNumber--;
}

template <bool white>
ALWAYS_INLINE void restoreMen(ChessBoard* board, Move move) {
    switch (movePiece(move)) {
        case CASTLING_KING: return restoreChess960Castling<white>(board, move);
        case WHITE_PAWN: return restoreMenOf<white>(board, move, WHITE_PAWN);
        case WHITE_KNIGHT: return restoreMenOf<white>(board, move, WHITE_KNIGHT);
        case WHITE_BISHOP: return restoreMenOf<white>(board, move, WHITE_BISHOP);
        case WHITE_ROOK: return restoreMenOf<white>(board, move, WHITE_ROOK);
        case WHITE_QUEEN: return restoreMenOf<white>(board, move, WHITE_QUEEN);
        case WHITE_KING: return restoreMenOf<white>(board, move, WHITE_KING);
        default: return restoreMenOf<white>(board, move, (short)movePiece(move));
    }
}

// The bodies of processMove and unprocessMove. Those two compile them once
// for every caller but the perft loop, which has them compiled into it: a
// copy at each of the search's calls would crowd the instruction cache.
ALWAYS_INLINE bool make(ChessBoard* board, Move move) {
    if (historyFull(board)) {
        refuseForFullHistory("move " + MoveToString(move));
        return false;
    }
    bool white = board->whiteToMove;
    int k = board->moveIndex;
    saveMiscInfo(board);
    savePosition(board, k);
    if (white) makeMove<true>(board, move);
    else makeMove<false>(board, move);
    board->moveHistory[k] = move;
    board->moveIndex = k + 1;
    board->zobristKeyHistory[k + 1] = board->zobristHashKey;
    board->whiteCheckHistory[k + 1] = board->whiteInCheck;
    board->blackCheckHistory[k + 1] = board->blackInCheck;
    checkColoursApart(board, move, white, false);
    return true;
}

ALWAYS_INLINE void unmake(ChessBoard* board, Move move) {
    bool white = !board->whiteToMove;
    int k = board->moveIndex - 1;
    restorePosition(board, k);
    if (white) restoreMen<true>(board, move);
    else restoreMen<false>(board, move);
    board->zobristKeyHistory[k + 1] = 0;
    popCheckHistory(board, k);
    checkColoursApart(board, move, white, true);
}

#undef ALWAYS_INLINE

}  // namespace makeunmake
