/*
 * Serves a position's moves one at a time, likeliest first, and generates each group only when the
 * search asks that far, so an early cutoff saves the rest. The main search gets the table's move,
 * captures and queen promotions, killers, the counter-move, quiet moves by history, and last the
 * captures that lose material. Quiescence goes from captures straight to checks or all other
 * moves, if asked for. The groups share one array, through which `current` and `end` move, and
 * next() answers 0 when nothing is left.
 */
#include "movepicker.h"

#include <cstdlib>

#include "movegen.h"

namespace {

const int QUEEN_TYPE = 7;
// Under-promotions come after every other quiet move.
const int UNDER_PROMOTION_SCORE = -2 * MAX_HISTORY - 1;

bool isQuietQueenPromotion(Move move) { return moveCaptured(move) == 0 && movePromotion(move) == QUEEN_TYPE; }

// The exchange is worked out only when the capturer is worth more than its victim. En passant,
// pawn for pawn, therefore never reaches it.
bool losesMaterial(ChessBoard* board, Move move) {
    return movePromotion(move) != QUEEN_TYPE && mayLoseTheCapturer(move) && getMoveExchangeEvaluation(board, move) < 0;
}

}  // namespace

bool isQuietMove(Move move) { return moveCaptured(move) == 0 && movePromotion(move) == 0; }

bool mayLoseTheCapturer(Move move) { return PIECE_VALUE[movePiece(move)] > PIECE_VALUE[moveCaptured(move)]; }

// At 0 a bonus counts in full; at MAX_HISTORY a reward adds nothing and a penalty takes off twice
// the bonus. Depth 3 gives a bonus of 9, unless the cap is lower.
void rewardHistory(int& score, int depth, bool gained) {
    int bonus = std::min(depth * depth, MAX_HISTORY_BONUS);
    if (!gained) bonus = -bonus;
    // The more extreme the score, the less a new result moves it.
    score += bonus - score * std::abs(bonus) / MAX_HISTORY;
}

MovePicker::MovePicker(ChessBoard* board, const MoveHistory& history, Move tableMove, const Move killers[2],
                       Move counter)
    : board(board),
      history(history),
      stage(Stage::TableMove),
      quiescence(false),
      checks(false),
      allMoves(false),
      tableMove(tableMove),
      killers{killers[0], killers[1]},
      counter(counter) {}

MovePicker::MovePicker(ChessBoard* board, const MoveHistory& history, Move tableMove, bool checks, bool allMoves)
    : board(board),
      history(history),
      stage(Stage::TableMove),
      quiescence(true),
      checks(checks),
      allMoves(allMoves),
      tableMove(tableMove),
      killers{0, 0},
      counter(0) {
    // Quiescence serves the table's move first only where it would serve it at all.
    bool served =
        allMoves ||
        (moveCaptured(tableMove) != 0 && (movePromotion(tableMove) == 0 || movePromotion(tableMove) == QUEEN_TYPE)) ||
        isQuietQueenPromotion(tableMove);
    // With 0 the move is neither served first nor skipped as a duplicate if a later stage
    // generates it.
    if (!served) this->tableMove = 0;
}

// The moves served before the quiet moves are generated, which the quiet
// stage leaves out.
bool MovePicker::isRemembered(Move move) const {
    // Skipping these loses nothing: a generated move is pseudo-legal, so its own stage has already
    // served it.
    return move == tableMove || (isQuietMove(move) && (move == killers[0] || move == killers[1] || move == counter));
}

// A killer or counter-move, served when it is a quiet move of this position
// not served already.
Move MovePicker::rememberedMove(Move move) {
    if (move == 0 || move == tableMove || !isQuietMove(move) || !isPseudoLegalMove(board, move)) return 0;
    return move;
}

Move MovePicker::takeBest() {
    // One step of a selection sort, so only moves actually asked for cost a scan. The caller must
    // ensure that current < end.
    int best = current;
    for (int i = current + 1; i < end; i++)
        if (scores[i] > scores[best]) best = i;
    Move move = moves[best];
    moves[best] = moves[current];
    scores[best] = scores[current];
    current++;
    return move;
}

void MovePicker::scoreCaptures() {
    // The 900 lifts queen promotions above other captures, which stay below 100: a quiet one
    // scores 940, one that takes a rook 972.
    for (int i = current; i < end; i++)
        scores[i] = getPriorityForMove_MVVLVA(board, moves[i]) + (movePromotion(moves[i]) == QUEEN_TYPE ? 900 : 0);
}

// Drops the moves served before, and scores the rest by their history.
void MovePicker::scoreQuiets() {
    const int(*butterfly)[64] = history.butterfly[board->whiteToMove];
    int kept = current;
    for (int i = current; i < end; i++) {
        Move move = moves[i];
        // Queen promotions by a step were served with the captures, and generateNonCaptures gives
        // them again.
        if (isRemembered(move) || isQuietQueenPromotion(move)) continue;
        moves[kept] = move;
        scores[kept++] = movePromotion(move) != 0 ? UNDER_PROMOTION_SCORE : butterfly[moveFrom(move)][moveTo(move)];
    }
    end = kept;
}

Move MovePicker::nextGoodCapture() {
    while (current < end) {
        Move move = takeBest();
        if (move == tableMove) continue;
        if (!quiescence && losesMaterial(board, move)) {
            // Losing captures collect at the front of the array, in slots takeBest has already
            // emptied, and keep their order. Quiescence does not sort them out.
            moves[losingEnd++] = move;
            continue;
        }
        return move;
    }
    return 0;
}

Move MovePicker::next() {
    Move move;
    switch (stage) {
        case Stage::TableMove:
            // The stage advances before any return, so the next call resumes after this move.
            stage = Stage::GenerateCaptures;
            if (tableMove != 0 && isPseudoLegalMove(board, tableMove)) return tableMove;
            // Cleared so that later stages do not treat it as served.
            tableMove = 0;
            [[fallthrough]];
        case Stage::GenerateCaptures:
            end = (int)(generateQuietQueenPromotions(board, board->whiteToMove,
                                                     generateCaptures(board, board->whiteToMove, moves)) -
                        moves);
            scoreCaptures();
            stage = Stage::GoodCaptures;
            [[fallthrough]];
        case Stage::GoodCaptures:
            if ((move = nextGoodCapture()) != 0) return move;
            if (quiescence) {
                stage = Stage::GenerateQuiescenceQuiets;
                // The quiescence stages stand further down, past the killers, so a single nested
                // call jumps there.
                return next();
            }
            stage = Stage::FirstKiller;
            [[fallthrough]];
        case Stage::FirstKiller:
            stage = Stage::SecondKiller;
            if ((move = rememberedMove(killers[0])) != 0) return move;
            [[fallthrough]];
        case Stage::SecondKiller:
            stage = Stage::Counter;
            // Equal killers are tried once; the counter-move below is compared with both for the
            // same reason.
            if (killers[1] != killers[0] && (move = rememberedMove(killers[1])) != 0) return move;
            [[fallthrough]];
        case Stage::Counter:
            stage = Stage::GenerateQuiets;
            if (counter != killers[0] && counter != killers[1] && (move = rememberedMove(counter)) != 0) return move;
            [[fallthrough]];
        case Stage::GenerateQuiets:
            // Quiet moves go behind the used captures, leaving the losing ones at the front
            // intact.
            current = end;
            end = (int)(generateNonCaptures(board, board->whiteToMove, moves + end) - moves);
            scoreQuiets();
            stage = Stage::Quiets;
            [[fallthrough]];
        case Stage::Quiets:
            if (current < end) return takeBest();
            stage = Stage::LosingCaptures;
            // Back to the front of the array, where the losing captures wait.
            current = 0;
            end = losingEnd;
            [[fallthrough]];
        case Stage::LosingCaptures:
            if (current < end) return moves[current++];
            stage = Stage::Done;
            return 0;
        case Stage::GenerateQuiescenceQuiets:
            stage = Stage::Done;
            if (!allMoves && !checks) return 0;
            current = end;
            // Every non-capture takes precedence over checks alone when both are asked for.
            end = (int)((allMoves ? generateNonCaptures(board, board->whiteToMove, moves + end)
                                  : generateChecks(board, board->whiteToMove, moves + end)) -
                        moves);
            scoreQuiets();
            stage = Stage::QuiescenceQuiets;
            [[fallthrough]];
        case Stage::QuiescenceQuiets:
            if (current < end) return takeBest();
            stage = Stage::Done;
            return 0;
        case Stage::Done: break;
    }
    return 0;
}
