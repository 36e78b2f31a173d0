#include "nnueaccumulator.h"

#include "moveprocess.h"
#include "nnuekernels.h"

namespace {

void removeMan(NnueMoveChange& change, short piece, short square) {
    change.removedPiece[change.removedCount] = piece;
    change.removedSquare[change.removedCount++] = square;
}

void addMan(NnueMoveChange& change, short piece, short square) {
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

// The ply's pair from its parent's and the move between them.
void applyChange(NnueAccumulatorStack& stack, int ply) {
    const NnueNet& net = *stack.net;
    const NnueMoveChange& change = stack.plies[ply].change;
    for (bool white : {true, false}) {
        const int16_t* added[NnueMoveChange::MAX_MEN];
        const int16_t* removed[NnueMoveChange::MAX_MEN];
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
    int base = ply, columns = 0;
    while (!stack.plies[base].computed) {
        const NnueMoveChange& change = stack.plies[base].change;
        columns += change.addedCount + change.removedCount;
        base--;
    }
    if (base < ply && columns > NumOnes(board->occupied)) {
        refreshPly(stack, ply, board);
        return;
    }
    for (int p = base + 1; p <= ply; p++) applyChange(stack, p);
}

}  // namespace

NnueMoveChange nnueChangeOfMove(ChessBoard* board, Move move) {
    NnueMoveChange change;
    bool white = board->whiteToMove;
    short sign = white ? 1 : -1;
    short type = (short)movePiece(move), from = (short)moveFrom(move), to = (short)moveTo(move);
    short captured = (short)moveCaptured(move), promotion = (short)movePromotion(move);
    removeMan(change, sign * type, from);
    addMan(change, sign * (promotion ? promotion : type), to);
    if (captured) {
        bool enPassant = type == WHITE_PAWN && captured == WHITE_PAWN && to == board->enPassantOffset &&
                         board->boardContents[to] == EMPTY;
        removeMan(change, -sign * captured, enPassant ? (short)(to + 8 * sign) : to);
        return change;
    }
    short rookFrom, rookTo;
    bool castles = white ? makeunmake::castlingRookSquares<true>(type, from, to, rookFrom, rookTo)
                         : makeunmake::castlingRookSquares<false>(type, from, to, rookFrom, rookTo);
    if (castles) {
        removeMan(change, sign * WHITE_ROOK, rookFrom);
        addMan(change, sign * WHITE_ROOK, rookTo);
    }
    return change;
}

void resetNnueStack(NnueAccumulatorStack& stack, const NnueNet& net, int plies, ChessBoard* root) {
    stack.net = &net;
    stack.values.assign((size_t)plies * 2 * net.hidden, 0);
    stack.plies.assign(plies, NnueAccumulatorPly());
    refreshPly(stack, 0, root);
}

void recordNnueMove(NnueAccumulatorStack& stack, int ply, ChessBoard* board, Move move) {
    stack.plies[ply].computed = false;
    stack.plies[ply].change = nnueChangeOfMove(board, move);
}

void recordNnueNullMove(NnueAccumulatorStack& stack, int ply) {
    stack.plies[ply].computed = false;
    stack.plies[ply].change = NnueMoveChange();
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
