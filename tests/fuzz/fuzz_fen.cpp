// FEN text into the loader; for every playable position, the legal moves of
// the position and of each position one move on are compared with the
// reference generator (a perft to depth 2 that checks every node).
#include <cstdint>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<ChessBoard> board = newChessBoard();
    std::string fen(reinterpret_cast<const char*>(data), size);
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
