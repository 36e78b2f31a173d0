/*
 * Gives the inlined make and unmake bodies one out-of-line copy for ordinary callers, makes and
 * unmakes null moves, and offers the same board changes as separate do_ steps. Those steps pass
 * piece codes signed, white positive and black negative, while a move word carries an unsigned
 * type that the side to move gives its sign. Several steps toggle bits with XOR, so they depend on
 * the state an earlier step left. Null moves share the history stack with real moves, and undoing
 * must run strictly last in, first out.
 */
#include "moveprocess.h"

#include <iostream>

#include "commonboards.h"
#include "move.h"

void makeunmake::refuseForFullHistory(const std::string& what) {
    std::cerr << what << " refused: the game history has no room for another move" << std::endl;
}

// A false answer comes before anything is saved or moved, so the board is unchanged and the move
// must not be unmade.
bool processMove(ChessBoard* board, Move move) { return makeunmake::make(board, move); }

// The move must be the one made last: the saved position is taken from the top of the history, and
// the word tells which men to put back.
void unprocessMove(ChessBoard* board, Move move) { makeunmake::unmake(board, move); }

// Sets the bits rather than toggling them, so it gives the right result whether or not the square
// already counts as occupied. Each rotated view has its own numbering of the squares, hence the
// lookups.
static void setOccupancy(ChessBoard* board, short square) {
    board->occupied |= MASK[square];
    board->occupied90R |= MASK[rotate90R[square]];
    board->occupied45L |= MASK[rotate45L[square]];
    board->occupied45R |= MASK[rotate45R[square]];
}

void makeunmake::reportColoursTogether(ChessBoard* board, Move move, bool white, bool undoing) {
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

// The captured man must be dealt with while the old en passant square and the old contents of the
// target square still stand, since do_processCapture reads both. The new en passant square and the
// mailbox are therefore written last.
void do_processMove(ChessBoard* board, short piece, short from, short to, short captured, bool white) {
    u64 m = MASK[from] | MASK[to];
    short enPassant = -1;
    *pieceBitboard(board, piece) ^= m;
    // White moves towards lower squares: a pawn going from 52 to 36 leaves 44 as the en passant
    // square.
    if (piece == WHITE_PAWN && to == from - 16) enPassant = from - 8;
    if (piece == BLACK_PAWN && to == from + 16) enPassant = from + 8;
    if (piece == WHITE_KING) board->whiteKingOffset = to;
    if (piece == BLACK_KING) board->blackKingOffset = to;
    piecesOf(board, white) ^= m;
    if (captured != 0) {
        do_processCapture(board, piece, from, to, captured, board->whiteToMove);
        // In an ordinary capture the target square stays occupied, one man replacing another, so
        // it is not toggled. For en passant, do_processCapture has already toggled it.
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

// En passant is recognised by a pawn taking a pawn on the en passant square while that square is
// empty. After a black pawn goes from 11 to 27 the en passant square is 19; a white pawn landing
// there takes the man on 19 + 8 = 27.
void do_processCapture(ChessBoard* board, short piece, short, short to, short captured, bool) {
    short target = to;
    bool enPassant = false;
    if (to == board->enPassantOffset && board->boardContents[to] == EMPTY) {
        if (piece == BLACK_PAWN && captured == WHITE_PAWN) {
            target = to - 8;
            enPassant = true;
        }
        if (piece == WHITE_PAWN && captured == BLACK_PAWN) {
            target = to + 8;
            enPassant = true;
        }
    }
    *pieceBitboard(board, captured) &= ~MASK[target];
    // An offset of -1 marks a king that is off the board; updateChecks tests for it before using
    // the king squares.
    if (captured == WHITE_KING) board->whiteKingOffset = -1;
    if (captured == BLACK_KING) board->blackKingOffset = -1;
    piecesOf(board, captured > 0) &= ~MASK[target];
    if (enPassant) {
        toggleOccupancy(board, target);
        toggleOccupancy(board, to);
    }
    set_board_contents(board, target, EMPTY);
}

// The en passant square must already be back to its value before the move, or the pawn taken en
// passant would return to the wrong square.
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

// Expects the pawn to stand on the target square already: the XOR that removes it would otherwise
// add one. Colour and occupancy stay as they are, because one man replaces another of the same
// side.
void do_processPromotion(ChessBoard* board, short promotion, short to, short, bool white) {
    set_board_contents(board, to, promotion);
    pawnsOf(board, white) ^= MASK[to];
    *pieceBitboard(board, promotion) ^= MASK[to];
}

// The pawn's bit comes back on the target square, while the mailbox gets the pawn on the square it
// came from; moving the bit back is left to the caller.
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

// Swapping the two squares undoes the step, so castling and its undoing share it. The rook must
// stand on the first square and the second must be empty. The king is not moved here.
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

// The side is read from the king's signed code here, not from the flag as when castling.
void do_unprocessKingsideCastle(ChessBoard* board, short king, bool) {
    if (king == WHITE_KING) moveCastlingRook(board, true, 61, 63);
    else moveCastlingRook(board, false, 5, 7);
}

void do_unprocessQueensideCastle(ChessBoard* board, short king, bool) {
    if (king == WHITE_KING) moveCastlingRook(board, true, 59, 56);
    else moveCastlingRook(board, false, 3, 0);
}

// The rook squares are the fixed corners: 56 and 63 for white, 0 and 7 for black, the lower of
// each pair being queenside. With no right left there is nothing to lose, so it returns at once.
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

// Flips the side and its hash term together; a second call restores both, which is how a null move
// is undone.
u64 toggleWhiteToMove(ChessBoard* board) {
    board->whiteToMove = !board->whiteToMove;
    board->zobristHashKey ^= zobristWhiteToMove;
    return board->zobristHashKey;
}

// The history entries above the new top are cleared and the saved state of the
// move comes back.
static void popHistory(ChessBoard* board, int k) {
    makeunmake::popCheckHistory(board, k);
    // Entry k was written by saveMiscInfo before the move, while moveIndex was still k.
    MiscBoardInfo& saved = board->miscInfoHistory[k];
    // Most moves change no castling right; the setters run only when one did.
    if (saved.whiteCanCastleKingside != board->whiteCanCastleKingside ||
        saved.whiteCanCastleQueenside != board->whiteCanCastleQueenside ||
        saved.blackCanCastleKingside != board->blackCanCastleKingside ||
        saved.blackCanCastleQueenside != board->blackCanCastleQueenside)
        revertCastlingPrivileges(board, &saved);
    board->gamePhase = saved.gamePhase;
}

// A refusal leaves the board unchanged and returns nothing to the caller, so room must be checked
// beforehand if the null move is to be undone later.
void processNullMove(ChessBoard* board) {
    if (makeunmake::historyFull(board)) {
        makeunmake::refuseForFullHistory("null move");
        return;
    }
    int k = board->moveIndex;
    // Must come before the en passant square is cleared and the index moves on, since it saves
    // that square in the entry at moveIndex.
    makeunmake::saveMiscInfo(board);
    toggleWhiteToMove(board);
    board->enPassantOffset = -1;
    // No man moves, so both in-check flags stay as they are.
    setGamePhase(board);
    board->moveHistory[k] = 0;
    board->moveIndex = k + 1;
    // Undoing the next move reads its in-check flags from this entry, so it must be filled even
    // though nothing changed.
    board->whiteCheckHistory[k + 1] = board->whiteInCheck;
    board->blackCheckHistory[k + 1] = board->blackInCheck;
}

// Null moves store no savedPositions entry, so the fields are put back one by one instead of
// through restorePosition.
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

// Must run before the move is made, as the side to move supplies the signs. For a black knight (2)
// taking a pawn (1), it expects -2 on the from square and 1 on the target.
void sanityCheckMove(ChessBoard* board, Move move) {
    short sign = board->whiteToMove ? 1 : -1;
    short mover = sign * (short)(movePiece(move) == CASTLING_KING ? WHITE_KING : movePiece(move));
    short victim = -sign * (short)moveCaptured(move);
    short from = (short)moveFrom(move), to = (short)moveTo(move);
    if (board->boardContents[from] != mover)
        failSanity(board, "internal error: moved piece is not at that square: ", move, "");
    if (movePromotion(move) != 0 && movePiece(move) != WHITE_PAWN)
        failSanity(board, "internal error: promotion a piece that is not a pawn: ", move, "");
    // An en passant capture lands on an empty square, so a mismatch there is accepted when the
    // target is the en passant square.
    if (moveCaptured(move) != 0 && board->boardContents[to] != victim && to != board->enPassantOffset)
        failSanity(board, "internal error: capture piece is not at that square: ", move,
                   "expected: " + int_to_string(victim) + "\ngot: " + int_to_string(board->boardContents[to]) + "\n");
}
