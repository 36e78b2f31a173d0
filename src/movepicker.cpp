#include "movepicker.h"

#include <cstdlib>

#include "movegen.h"

// Rough values of the piece types (pawn 1, knight 2, king 3, bishop 5, rook 6,
// queen 7), to tell a capture of a man at least as valuable as the capturer,
// which cannot lose material, from one the exchange must decide.
static const int TYPE_VALUE[8] = {0, 100, 320, 20000, 0, 330, 500, 900};
static const int QUEEN_TYPE = 7;

void rewardHistory(int& score, int depth, bool gained) {
    int bonus = std::min(depth * depth, MAX_HISTORY / 16);
    if (!gained) bonus = -bonus;
    // The more extreme the score, the less a new result moves it.
    score += bonus - score * std::abs(bonus) / MAX_HISTORY;
}

int MovePicker::scoreCapture(ChessBoard* board, Move move, bool exchangeChecked) {
    int order = getPriorityForMove_MVVLVA(board, move);
    if (movePromotion(move) == QUEEN_TYPE) return GOOD_CAPTURE_SCORE + order + TYPE_VALUE[QUEEN_TYPE];
    if (!exchangeChecked || TYPE_VALUE[movePiece(move)] <= TYPE_VALUE[moveCaptured(move)] ||
        getMoveExchangeEvaluation(board, move) >= 0)
        return GOOD_CAPTURE_SCORE + order;
    return LOSING_CAPTURE_SCORE + order;
}

MovePicker::MovePicker(ChessBoard* board, const MoveHistory& history, Move tableMove, const Move killers[2],
                       Move counter) {
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    count = (int)(end - moves);
    const int(*butterfly)[64] = history.butterfly[white];
    for (int i = 0; i < count; i++) {
        Move move = moves[i];
        int promotion = movePromotion(move);
        if (move == tableMove) scores[i] = TABLE_MOVE_SCORE;
        else if (moveCaptured(move) != 0 || promotion == QUEEN_TYPE) scores[i] = scoreCapture(board, move, true);
        else if (promotion != 0) scores[i] = LOSING_CAPTURE_FLOOR + 1;  // an under-promotion
        else if (move == killers[0]) scores[i] = KILLER_SCORE;
        else if (move == killers[1]) scores[i] = KILLER_SCORE - 1;
        else if (move == counter) scores[i] = COUNTER_SCORE;
        else scores[i] = butterfly[moveFrom(move)][moveTo(move)];
    }
}

MovePicker::MovePicker(ChessBoard* board, Move tableMove, bool checks, bool allMoves) {
    bool white = board->whiteToMove;
    Move* end = generateCaptures(board, white, moves);
    if (allMoves) end = generateNonCaptures(board, white, end);
    else if (checks) end = generateChecks(board, white, end);
    count = (int)(end - moves);
    for (int i = 0; i < count; i++) {
        Move move = moves[i];
        if (move == tableMove) scores[i] = TABLE_MOVE_SCORE;
        else if (moveCaptured(move) != 0) scores[i] = scoreCapture(board, move, false);
        else scores[i] = movePromotion(move) == QUEEN_TYPE ? KILLER_SCORE : 0;
    }
}

// Selection: the best of the moves not yet served, swapped to the front. A
// node usually ends after a few moves, before a full sort would pay.
Move MovePicker::next() {
    if (served >= count) return 0;
    int best = served;
    for (int i = served + 1; i < count; i++)
        if (scores[i] > scores[best]) best = i;
    Move move = moves[best];
    lastScore = scores[best];
    moves[best] = moves[served];
    scores[best] = scores[served];
    served++;
    return move;
}
