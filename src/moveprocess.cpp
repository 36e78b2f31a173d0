#include "moveprocess.h"

#include <iostream>

#include "commonboards.h"
#include "move.h"

// Make and unmake run at every node: their steps are inlined whatever the
// compiler would choose.
#define ALWAYS_INLINE inline __attribute__((always_inline))

// The history needs entry moveIndex + 1 for the position after the move.
static inline bool historyFull(ChessBoard* board) { return board->moveIndex + 1 >= HISTORY_SIZE; }

static void refuse(const std::string& what) {
    std::cerr << what << " refused: the game history has no room for another move" << std::endl;
}

static ALWAYS_INLINE void saveMiscInfo(ChessBoard* board) {
    MiscBoardInfo& info = board->miscInfoHistory[board->moveIndex];
    info.whiteCanCastleKingside = board->whiteCanCastleKingside;
    info.blackCanCastleKingside = board->blackCanCastleKingside;
    info.whiteCanCastleQueenside = board->whiteCanCastleQueenside;
    info.blackCanCastleQueenside = board->blackCanCastleQueenside;
    info.enPassantOffset = board->enPassantOffset;
    info.gamePhase = board->gamePhase;
}



static void setOccupancy(ChessBoard* board, short square) {
    board->occupied |= MASK[square];
    board->occupied90R |= MASK[rotate90R[square]];
    board->occupied45L |= MASK[rotate45L[square]];
    board->occupied45R |= MASK[rotate45R[square]];
}

static void reportColoursTogether(ChessBoard* board, Move move, bool white, bool undoing) {
    u64 both = board->whitePieces & board->blackPieces;
    std::string who = std::string(" -- was white to move? ") + (white ? "1" : "0");
    if (undoing) {
        abortWith("get unerror after processing " + MoveToString(move) + who + "\n" + board_to_string(board) + "\n" +
                  bitboard_to_string(board->whitePieces) + "\n" + bitboard_to_string(board->blackPieces));
    } else {
        abortWith("white and black piece occupy the same space after processing " + MoveToString(move) + who + "\n" +
                  board_to_string(board) + "\nwhite pieces\n" + bitboard_to_string(board->whitePieces) +
                  "\nblack pieces \n" + bitboard_to_string(board->blackPieces) + "\nintersection \n" +
                  bitboard_to_string(both));
    }
}

static inline void checkColoursApart(ChessBoard* board, Move move, bool white, bool undoing) {
    if (__builtin_expect((board->whitePieces & board->blackPieces) != 0, 0))
        reportColoursTogether(board, move, white, undoing);
}

// ---- The fast path of make and unmake ----
//
// processMove and unprocessMove do the work of the do_ steps below in one pass
// for each colour, with the hash key kept in a register and every view of
// the position corrected by the masks of the squares the move touches.


// The bitboard and the hash key term of a man; the code must name a piece.
static ALWAYS_INLINE u64& menOf(ChessBoard* board, short piece) { return board->*pieceBitboardMember[piece + 7]; }
static ALWAYS_INLINE u64 keyOf(short piece, short square) {
    return zobristArray[zobristRowOfPiece[piece + 7]][square];
}

static ALWAYS_INLINE void toggleOccupancies(ChessBoard* board, short a, short b) {
    const OccupancyBits &first = occupancyBits[a], &second = occupancyBits[b];
    board->occupied ^= first.normal | second.normal;
    board->occupied90R ^= first.rotated90R | second.rotated90R;
    board->occupied45L ^= first.rotated45L | second.rotated45L;
    board->occupied45R ^= first.rotated45R | second.rotated45R;
}

// Moves a man between two empty-or-own squares: bitboard, colour, mailbox, occupancies and key.
template <bool white>
static ALWAYS_INLINE void shiftMan(ChessBoard* board, short piece, short from, short to, u64& key) {
    u64 fromTo = MASK[from] | MASK[to];
    menOf(board, piece) ^= fromTo;
    piecesOf(board, white) ^= fromTo;
    board->boardContents[from] = EMPTY;
    board->boardContents[to] = piece;
    toggleOccupancies(board, from, to);
    key ^= keyOf(piece, from) ^ keyOf(piece, to);
}

// The castling rook's squares for a king move of two files, or false for any other move.
template <bool white>
static ALWAYS_INLINE bool castlingRookSquares(short type, short from, short to, short& rookFrom, short& rookTo) {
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

// Whether a slider of the given sets attacks the square along a line that
// runs through one of the `opened` squares.
static ALWAYS_INLINE bool sliderAttacksThrough(ChessBoard* board, short square, u64 opened, u64 diagonal,
                                               u64 straight) {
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
static ALWAYS_INLINE void updateChecks(ChessBoard* board, short type, short from, short to, bool unusual) {
    short moverKing = kingOffsetOf(board, white);
    short otherKing = kingOffsetOf(board, !white);
    if (unusual || moverKing < 0 || otherKing < 0) {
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
    } else {
        u64 queens = queensOf(board, white);
        u64 leapers = (pawnsOf(board, white) & (white ? pawnAttacksBlack[otherKing] : pawnAttacksWhite[otherKing])) |
                      (knightsOf(board, white) & knightMoves[otherKing]) |
                      (kingOf(board, white) & kingMoves[otherKing]);
        otherInCheck =
            leapers || sliderAttacksThrough(board, otherKing, MASK[from] | MASK[to], bishopsOf(board, white) | queens,
                                            rooksOf(board, white) | queens);
    }
}

template <bool white>
static ALWAYS_INLINE void makeMove(ChessBoard* board, Move move) {
    const short sign = white ? 1 : -1;
    short type = (short)movePiece(move), from = (short)moveFrom(move), to = (short)moveTo(move);
    short captured = (short)moveCaptured(move), promotion = (short)movePromotion(move);
    if (promotion != 0 && type != WHITE_PAWN) abortWith("WHAT THE HELL -- NON-PAWN PROMOTES? " + MoveToString(move));
    short piece = sign * type;
    u64 key = board->zobristHashKey ^ zobristWhiteToMove;
    bool unusual = promotion != 0;
    if (captured != 0) {
        short victim = -sign * captured, target = to;
        if (type == WHITE_PAWN && captured == WHITE_PAWN && to == board->enPassantOffset &&
            board->boardContents[to] == EMPTY) {
            target = (short)(to + 8 * sign);
            unusual = true;
        }
        menOf(board, victim) &= ~MASK[target];
        piecesOf(board, !white) &= ~MASK[target];
        if (captured == WHITE_KING) {
            kingOffsetOf(board, !white) = -1;
            unusual = true;
        }
        board->boardContents[target] = EMPTY;
        key ^= keyOf(victim, target);
        // Moving the man below toggles the to square: it stays occupied after
        // an ordinary capture, and the pawn taken en passant leaves its square.
        toggleOccupancy(board, target);
    }
    shiftMan<white>(board, piece, from, to, key);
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
    board->whiteToMove = !white;
    board->enPassantOffset = enPassant;
    board->zobristHashKey = key;
    // Only king and rook moves can lose a castling right.
    if (type == WHITE_KING || type == WHITE_ROOK) do_updateCastlingPrivileges(board, piece, from);
    if (!white) board->fullMoveNumber++;
    updateChecks<white>(board, type, from, to, unusual);
}

template <bool white>
static ALWAYS_INLINE void unmakeMove(ChessBoard* board, Move move, int k) {
    const short sign = white ? 1 : -1;
    short type = (short)movePiece(move), from = (short)moveFrom(move), to = (short)moveTo(move);
    short captured = (short)moveCaptured(move), promotion = (short)movePromotion(move);
    short piece = sign * type;
    u64 key = board->zobristHashKey ^ zobristWhiteToMove;
    if (promotion != 0 && type == WHITE_PAWN) {
        short promoted = sign * promotion;
        menOf(board, promoted) ^= MASK[to];
        menOf(board, piece) ^= MASK[to];
        board->boardContents[to] = piece;
        key ^= keyOf(promoted, to) ^ keyOf(piece, to);
    }
    shiftMan<white>(board, piece, to, from, key);
    if (type == WHITE_KING) kingOffsetOf(board, white) = from;
    board->enPassantOffset = board->miscInfoHistory[k].enPassantOffset;
    short rookFrom, rookTo;
    if (captured != 0) {
        short victim = -sign * captured, target = to;
        if (type == WHITE_PAWN && captured == WHITE_PAWN && to == board->enPassantOffset)
            target = (short)(to + 8 * sign);
        menOf(board, victim) |= MASK[target];
        piecesOf(board, !white) |= MASK[target];
        if (captured == WHITE_KING) kingOffsetOf(board, !white) = to;
        board->boardContents[target] = victim;
        key ^= keyOf(victim, target);
        // The man moved back left the to square empty: the captured man fills its square again.
        toggleOccupancy(board, target);
    } else if (castlingRookSquares<white>(type, from, to, rookFrom, rookTo)) {
        shiftMan<white>(board, sign * WHITE_ROOK, rookTo, rookFrom, key);
        hasCastledOf(board, white) = false;
    }
    board->whiteToMove = white;
    board->zobristHashKey = key;
    if (!white) board->fullMoveNumber--;
}

bool processMove(ChessBoard* board, Move move) {
    if (historyFull(board)) {
        refuse("move " + MoveToString(move));
        return false;
    }
    bool white = board->whiteToMove;
    int k = board->moveIndex;
    saveMiscInfo(board);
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

void do_processMove(ChessBoard* board, short piece, short from, short to, short captured, bool white) {
    u64 m = MASK[from] | MASK[to];
    short enPassant = -1;
    *pieceBitboard(board, piece) ^= m;
    if (piece == WHITE_PAWN && to == from - 16) enPassant = from - 8;
    if (piece == BLACK_PAWN && to == from + 16) enPassant = from + 8;
    if (piece == WHITE_KING) board->whiteKingOffset = to;
    if (piece == BLACK_KING) board->blackKingOffset = to;
    piecesOf(board, white) ^= m;
    if (captured != 0) {
        do_processCapture(board, piece, from, to, captured, board->whiteToMove);
        toggleOccupancy(board, from);
    } else {
        toggleOccupancy(board, from);
        toggleOccupancy(board, to);
    }
    toggleWhiteToMove(board);
    board->enPassantOffset = enPassant;
    set_board_contents(board, from, EMPTY);
    set_board_contents(board, to, piece);
}

void do_processCapture(ChessBoard* board, short piece, short, short to, short captured, bool) {
    short target = to;
    bool enPassant = false;
    if (to == board->enPassantOffset && board->boardContents[to] == EMPTY) {
        if (piece == BLACK_PAWN && captured == WHITE_PAWN) { target = to - 8; enPassant = true; }
        if (piece == WHITE_PAWN && captured == BLACK_PAWN) { target = to + 8; enPassant = true; }
    }
    *pieceBitboard(board, captured) &= ~MASK[target];
    if (captured == WHITE_KING) board->whiteKingOffset = -1;
    if (captured == BLACK_KING) board->blackKingOffset = -1;
    piecesOf(board, captured > 0) &= ~MASK[target];
    if (enPassant) {
        toggleOccupancy(board, target);
        toggleOccupancy(board, to);
    }
    set_board_contents(board, target, EMPTY);
}

void do_unprocessCapture(ChessBoard* board, short piece, short, short to, short captured, bool) {
    short target = to;
    if (to == board->enPassantOffset) {
        if (piece == BLACK_PAWN && captured == WHITE_PAWN) target = to - 8;
        if (piece == WHITE_PAWN && captured == BLACK_PAWN) target = to + 8;
    }
    *pieceBitboard(board, captured) |= MASK[target];
    if (captured == WHITE_KING) board->whiteKingOffset = to;
    if (captured == BLACK_KING) board->blackKingOffset = to;
    piecesOf(board, captured > 0) |= MASK[target];
    setOccupancy(board, target);
    set_board_contents(board, target, captured);
}

void do_processPromotion(ChessBoard* board, short promotion, short to, short, bool white) {
    set_board_contents(board, to, promotion);
    pawnsOf(board, white) ^= MASK[to];
    *pieceBitboard(board, promotion) ^= MASK[to];
}

void do_unprocessPromotion(ChessBoard* board, short promotion, short pawn, short from, short to, bool white) {
    set_board_contents(board, from, pawn);
    pawnsOf(board, white) |= MASK[to];
    if (!white && promotion != BLACK_KNIGHT && promotion != BLACK_BISHOP && promotion != BLACK_ROOK &&
        promotion != BLACK_QUEEN) {
        std::cerr << "couldn't find piece to replace??" << std::endl;
        return;
    }
    u64* promoted = pieceBitboard(board, promotion);
    if (promoted) *promoted ^= MASK[to];
}

static void moveCastlingRook(ChessBoard* board, bool white, short from, short to) {
    u64 m = MASK[from] | MASK[to];
    rooksOf(board, white) ^= m;
    piecesOf(board, white) ^= m;
    set_board_contents(board, from, EMPTY);
    set_board_contents(board, to, white ? WHITE_ROOK : BLACK_ROOK);
    toggleOccupancy(board, from);
    toggleOccupancy(board, to);
}

void do_processKingsideCastle(ChessBoard* board, short, bool white) {
    if (white) moveCastlingRook(board, true, 63, 61);
    else moveCastlingRook(board, false, 7, 5);
}

void do_processQueensideCastle(ChessBoard* board, short, bool white) {
    if (white) moveCastlingRook(board, true, 56, 59);
    else moveCastlingRook(board, false, 0, 3);
}

void do_unprocessKingsideCastle(ChessBoard* board, short king, bool) {
    if (king == WHITE_KING) moveCastlingRook(board, true, 61, 63);
    else moveCastlingRook(board, false, 5, 7);
}

void do_unprocessQueensideCastle(ChessBoard* board, short king, bool) {
    if (king == WHITE_KING) moveCastlingRook(board, true, 59, 56);
    else moveCastlingRook(board, false, 3, 0);
}

void do_updateCastlingPrivileges(ChessBoard* board, short piece, short from) {
    if (!(board->whiteCanCastleKingside | board->whiteCanCastleQueenside | board->blackCanCastleKingside |
          board->blackCanCastleQueenside))
        return;
    if (piece == WHITE_KING) {
        setWhiteCanCastleKingside(board, false);
        setWhiteCanCastleQueenside(board, false);
    } else if (piece == WHITE_ROOK && from == 56) {
        setWhiteCanCastleQueenside(board, false);
    } else if (piece == WHITE_ROOK && from == 63) {
        setWhiteCanCastleKingside(board, false);
    } else if (piece == BLACK_ROOK && from == 0) {
        setBlackCanCastleQueenside(board, false);
    } else if (piece == BLACK_ROOK && from == 7) {
        setBlackCanCastleKingside(board, false);
    } else if (piece == BLACK_KING) {
        setBlackCanCastleKingside(board, false);
        setBlackCanCastleQueenside(board, false);
    }
}

void revertCastlingPrivileges(ChessBoard* board, MiscBoardInfo* record) {
    setWhiteCanCastleKingside(board, record->whiteCanCastleKingside);
    setWhiteCanCastleQueenside(board, record->whiteCanCastleQueenside);
    setBlackCanCastleKingside(board, record->blackCanCastleKingside);
    setBlackCanCastleQueenside(board, record->blackCanCastleQueenside);
}

u64 toggleWhiteToMove(ChessBoard* board) {
    board->whiteToMove = !board->whiteToMove;
    board->zobristHashKey ^= zobristWhiteToMove;
    return board->zobristHashKey;
}

// The history entries above the new top are cleared and the saved state of the
// move comes back.
static ALWAYS_INLINE void popHistory(ChessBoard* board, int k) {
    board->whiteCheckHistory[k + 1] = false;
    board->blackCheckHistory[k + 1] = false;
    board->moveIndex = k;
    board->whiteInCheck = board->whiteCheckHistory[k];
    board->blackInCheck = board->blackCheckHistory[k];
    MiscBoardInfo& saved = board->miscInfoHistory[k];
    // Most moves change no castling right; the setters run only when one did.
    if (saved.whiteCanCastleKingside != board->whiteCanCastleKingside ||
        saved.whiteCanCastleQueenside != board->whiteCanCastleQueenside ||
        saved.blackCanCastleKingside != board->blackCanCastleKingside ||
        saved.blackCanCastleQueenside != board->blackCanCastleQueenside)
        revertCastlingPrivileges(board, &saved);
    board->gamePhase = saved.gamePhase;
}

void unprocessMove(ChessBoard* board, Move move) {
    bool white = !board->whiteToMove;
    int k = board->moveIndex - 1;
    if (white) unmakeMove<true>(board, move, k);
    else unmakeMove<false>(board, move, k);
    board->zobristKeyHistory[k + 1] = 0;
    popHistory(board, k);
    checkColoursApart(board, move, white, true);
}

void processNullMove(ChessBoard* board) {
    if (historyFull(board)) {
        refuse("null move");
        return;
    }
    int k = board->moveIndex;
    saveMiscInfo(board);
    toggleWhiteToMove(board);
    board->enPassantOffset = -1;
    // No man moves, so both in-check flags stay as they are.
    setGamePhase(board);
    board->moveHistory[k] = 0;
    board->moveIndex = k + 1;
    board->whiteCheckHistory[k + 1] = board->whiteInCheck;
    board->blackCheckHistory[k + 1] = board->blackInCheck;
}

void unprocessNullMove(ChessBoard* board) {
    int k = board->moveIndex - 1;
    toggleWhiteToMove(board);
    board->enPassantOffset = board->miscInfoHistory[k].enPassantOffset;
    popHistory(board, k);
}

static void failSanity(ChessBoard* board, const std::string& message, Move move, const std::string& extra) {
    abortWith(message + MoveToString(move) + "\nFROM : " + offset_to_string((short)moveFrom(move)) +
              "\nTO : " + offset_to_string((short)moveTo(move)) + "\n" + extra + board_to_string(board));
}

void sanityCheckMove(ChessBoard* board, Move move) {
    short sign = board->whiteToMove ? 1 : -1;
    short mover = sign * (short)movePiece(move);
    short victim = -sign * (short)moveCaptured(move);
    short from = (short)moveFrom(move), to = (short)moveTo(move);
    if (board->boardContents[from] != mover)
        failSanity(board, "internal error: moved piece is not at that square: ", move, "");
    if (movePromotion(move) != 0 && movePiece(move) != WHITE_PAWN)
        failSanity(board, "internal error: promotion a piece that is not a pawn: ", move, "");
    if (moveCaptured(move) != 0 && board->boardContents[to] != victim && to != board->enPassantOffset)
        failSanity(board, "internal error: capture piece is not at that square: ", move,
                   "expected: " + int_to_string(victim) + "\ngot: " + int_to_string(board->boardContents[to]) + "\n");
}
