// Placeholder until the search is built: answers the first legal move.
#include "search.h"
#include "movegen.h"
#include "moveprocess.h"
int timeToNextCheck = 5000;
std::deque<std::string> analysisMessages;
int getMove(ChessBoard* board, search_options*) {
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    for (Move* m = moves; m < end; m++) {
        processMove(board, *m);
        bool illegal = isKingInCheck(board, white ? WHITE_KING : BLACK_KING);
        unprocessMove(board, *m);
        if (!illegal) return *m;
    }
    return 0;
}
