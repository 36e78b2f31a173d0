#include "nnueaccumulator.h"

#include "moveprocess.h"
#include "nnuekernels.h"

namespace {

// The men a move takes off squares and puts on squares: two of each at most
// (a capture takes two off, castling moves two men).
struct MoveChange {
    static const int MAX_MEN = 2;
    int removedCount = 0, addedCount = 0;
    short removedPiece[MAX_MEN], removedSquare[MAX_MEN];
    short addedPiece[MAX_MEN], addedSquare[MAX_MEN];
};

void removeMan(MoveChange& change, short piece, short square) {
    change.removedPiece[change.removedCount] = piece;
    change.removedSquare[change.removedCount++] = square;
}

void addMan(MoveChange& change, short piece, short square) {
    change.addedPiece[change.addedCount] = piece;
    change.addedSquare[change.addedCount++] = square;
}

int16_t* valuesAt(NnueAccumulatorStack& stack, int ply, bool whitePerspective) {
    size_t hidden = (size_t)stack.net->hidden;
    return stack.values.data() + ((size_t)ply * 2 + (whitePerspective ? 0 : 1)) * hidden;
}

const int16_t* columnOf(const NnueNet& net, bool whitePerspective, short piece, short square) {
    return net.featureWeights.data() + (size_t)nnueFeature(whitePerspective, piece, square) * net.hidden;
}

// What the move that led to a ply changed.
MoveChange changeOf(const NnueAccumulatorPly& recorded) {
    MoveChange change;
    Move move = recorded.move;
    if (move == 0) return change;
    short sign = recorded.white ? 1 : -1;
    short type = (short)movePiece(move), from = (short)moveFrom(move), to = (short)moveTo(move);
    short captured = (short)moveCaptured(move), promotion = (short)movePromotion(move);
    if (type == CASTLING_KING) {
        // A Chess960 castling: the word goes from the king to its rook.
        bool kingside = to > from;
        removeMan(change, sign * WHITE_KING, from);
        removeMan(change, sign * WHITE_ROOK, to);
        addMan(change, sign * WHITE_KING, castledKingSquare(recorded.white, kingside));
        addMan(change, sign * WHITE_ROOK, castledRookSquare(recorded.white, kingside));
        return change;
    }
    removeMan(change, sign * type, from);
    addMan(change, sign * (promotion ? promotion : type), to);
    if (captured) {
        removeMan(change, -sign * captured, recorded.enPassant ? (short)(to + 8 * sign) : to);
        return change;
    }
    short rookFrom, rookTo;
    bool castles = recorded.white ? makeunmake::castlingRookSquares<true>(type, from, to, rookFrom, rookTo)
                                  : makeunmake::castlingRookSquares<false>(type, from, to, rookFrom, rookTo);
    if (castles) {
        removeMan(change, sign * WHITE_ROOK, rookFrom);
        addMan(change, sign * WHITE_ROOK, rookTo);
    }
    return change;
}

// The ply's pair from its parent's and the move between them.
void applyChange(NnueAccumulatorStack& stack, int ply) {
    const NnueNet& net = *stack.net;
    MoveChange change = changeOf(stack.plies[ply]);
    for (bool white : {true, false}) {
        const int16_t* added[MoveChange::MAX_MEN];
        const int16_t* removed[MoveChange::MAX_MEN];
        for (int k = 0; k < change.addedCount; k++)
            added[k] = columnOf(net, white, change.addedPiece[k], change.addedSquare[k]);
        for (int k = 0; k < change.removedCount; k++)
            removed[k] = columnOf(net, white, change.removedPiece[k], change.removedSquare[k]);
        nnueKernels().updateColumns(valuesAt(stack, ply, white), valuesAt(stack, ply - 1, white), added,
                                    change.addedCount, removed, change.removedCount, net.hidden);
    }
    stack.plies[ply].computed = true;
}

void refreshPly(NnueAccumulatorStack& stack, int ply, ChessBoard* board) {
    for (bool white : {true, false}) refreshNnueAccumulator(*stack.net, board, white, valuesAt(stack, ply, white));
    stack.plies[ply].computed = true;
}

// Brings the ply up to date: from the nearest computed ply below it, move by
// move, or afresh from the board where that adds more columns than the board
// has men.
void bringUpToDate(NnueAccumulatorStack& stack, int ply, ChessBoard* board) {
    // A move changes at most four columns, and most two or three.
    const int COLUMNS_PER_MOVE = 3;
    int base = ply, columns = 0;
    for (; !stack.plies[base].computed; base--) columns += stack.plies[base].move ? COLUMNS_PER_MOVE : 0;
    if (base < ply && columns > NumOnes(board->occupied)) {
        refreshPly(stack, ply, board);
        return;
    }
    for (int p = base + 1; p <= ply; p++) applyChange(stack, p);
}

}  // namespace

void resetNnueStack(NnueAccumulatorStack& stack, const NnueNet& net, int plies, ChessBoard* root) {
    stack.net = &net;
    stack.values.assign((size_t)plies * 2 * net.hidden, 0);
    stack.plies.assign(plies, NnueAccumulatorPly());
    refreshPly(stack, 0, root);
}

void recordNnueMove(NnueAccumulatorStack& stack, int ply, ChessBoard* board, Move move) {
    NnueAccumulatorPly& recorded = stack.plies[ply];
    recorded.computed = false;
    recorded.white = board->whiteToMove;
    // A pawn that takes onto an empty square takes en passant.
    recorded.enPassant =
        movePiece(move) == WHITE_PAWN && moveCaptured(move) != 0 && board->boardContents[moveTo(move)] == EMPTY;
    recorded.move = move;
}

void recordNnueNullMove(NnueAccumulatorStack& stack, int ply) {
    stack.plies[ply].computed = false;
    stack.plies[ply].move = 0;
}

const int16_t* nnueStackValues(NnueAccumulatorStack& stack, int ply, ChessBoard* board, bool whitePerspective) {
    if (!stack.plies[ply].computed) bringUpToDate(stack, ply, board);
    return valuesAt(stack, ply, whitePerspective);
}

int evaluateNnueStack(NnueAccumulatorStack& stack, int ply, ChessBoard* board) {
    if (!stack.plies[ply].computed) bringUpToDate(stack, ply, board);
    bool white = board->whiteToMove;
    return nnueOutput(*stack.net, valuesAt(stack, ply, white), valuesAt(stack, ply, !white), NumOnes(board->occupied));
}
