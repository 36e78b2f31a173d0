// FEN text into the loader; for every playable position, the legal moves of
// the position and of each position one move on are compared with the
// reference generator (a perft to depth 2 that checks every node). The same
// text is read under Chess960 rules too: both generators agree on its moves,
// its FEN reads back to itself, and every move made and unmade leaves the
// position as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board.h"
#include "commonboards.h"
#include "movegen.h"
#include "moveprocess.h"
#include "reference_movegen.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    return 0;
}

static void checkChess960(const std::string& fen) {
    static std::unique_ptr<ChessBoard> board = newChessBoard(), before = newChessBoard(), again = newChessBoard();
    if (!loadBoardFromFEN(board.get(), fen, true) || !isPlayablePosition(board.get())) return;
    loadBoardFromFEN(before.get(), fen, true);
    std::string written = boardToFEN(board.get());
    if (!loadBoardFromFEN(again.get(), written, true) || boardToFEN(again.get()) != written) abort();
    checkMovesAgree(board.get());
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board.get(), white, generateCaptures(board.get(), white, moves));
    for (Move* m = moves; m < end; m++) {
        processMove(board.get(), *m);
        unprocessMove(board.get(), *m);
        if (!boardsEqual(board.get(), before.get())) abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<ChessBoard> board = newChessBoard();
    std::string fen(reinterpret_cast<const char*>(data), size);
    checkChess960(fen);
    if (!loadBoardFromFEN(board.get(), fen) || !isPlayablePosition(board.get())) return 0;
    checkMovesAgree(board.get());
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board.get(), white, generateCaptures(board.get(), white, moves));
    for (Move* m = moves; m < end; m++) {
        processMove(board.get(), *m);
        if (!isKingInCheck(board.get(), white ? WHITE_KING : BLACK_KING)) checkMovesAgree(board.get());
        unprocessMove(board.get(), *m);
    }
    return 0;
}
