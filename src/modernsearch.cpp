#include "modernsearch.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "commonboards.h"
#include "moderneval.h"
#include "modernpawns.h"
#include "moderntable.h"
#include "movegen.h"
#include "movepicker.h"
#include "moveprocess.h"
#include "nnueaccumulator.h"
#include "searchclock.h"
#include "searchlines.h"
#include "searchreport.h"
#include "searchthreads.h"
#include "tablebases.h"

namespace {

// Plies below the root the search may reach: the board's history keeps room
// for twice the classic search's rows on top of a full game.
const int MAX_SEARCH_PLY = 2 * MAX_PLY - 4;
// Scores beyond this are mates found in the tree, counted from the root.
const int MATE_IN_TREE = MATE_SCORE - MAX_SEARCH_PLY - 1;

// Aspiration windows: the first half-width, from this depth on.
const int ASPIRATION_DELTA = 20;
const int ASPIRATION_MIN_DEPTH = 4;
// Null move: the reduction grows with the depth and with the margin over beta.
const int NULL_MOVE_MIN_DEPTH = 2;
const int NULL_MOVE_BASE_REDUCTION = 3;
// A ply more for every four of depth, and for every 200 centipawns of the
// evaluation over beta up to three: the further the pass is likely to hold,
// the less it needs to see.
const int NULL_MOVE_DEPTH_PER_PLY = 4;
const int NULL_MOVE_MARGIN_PER_PLY = 200;
const int NULL_MOVE_MAX_MARGIN_PLIES = 3;
const int NULL_MOVE_VERIFY_DEPTH = 10;
// Futility: quiet moves that cannot lift the evaluation to alpha.
const int FUTILITY_BASE = 90;
const int FUTILITY_PER_DEPTH = 90;
const int FUTILITY_MAX_DEPTH = 6;
// Reverse futility: a node this far above beta per ply of depth.
const int REVERSE_FUTILITY_MAX_DEPTH = 7;
const int REVERSE_FUTILITY_PER_DEPTH = 80;
// Razoring: a node this far below alpha, searched by its captures alone.
const int RAZORING_MAX_DEPTH = 3;
const int RAZORING_BASE = 200;
const int RAZORING_PER_DEPTH = 150;
// Late move pruning: quiet moves after the base and the depth squared, half
// as many where the evaluation is not improving (the quiet moves matter less
// there), up to this depth.
const int LATE_MOVE_MAX_DEPTH = 7;
const int LATE_MOVE_BASE = 3;
const int LATE_MOVE_NOT_IMPROVING_DIVISOR = 2;
// Exchange pruning: quiet moves and captures that lose this much per ply.
const int QUIET_EXCHANGE_MARGIN = 60;
const int CAPTURE_EXCHANGE_MARGIN = 100;
const int EXCHANGE_PRUNING_MAX_DEPTH = 6;
// Late move reductions from this depth and move number on. The reduction
// grows with the logarithms of the depth and of the move number multiplied:
// the base rounds it (half a ply and a quarter) and the divisor sets how fast
// it grows, both as self-play settled them.
const int REDUCTION_MIN_DEPTH = 3;
const double REDUCTION_BASE = 0.75;
const double REDUCTION_DIVISOR = 2.25;
// History points worth one ply of reduction.
const int HISTORY_PER_REDUCTION = 6000;
// Quiescence: captures that cannot come near alpha even winning the man.
const int DELTA_MARGIN = 200;
// Internal iterative reduction: a node without a table move from this depth.
const int IIR_MIN_DEPTH = 4;
// Singular extension: from this depth, a table move stored at most this many
// plies shallower as a lower bound, that every other move falls short of by
// this much per ply in a search to half the depth, is searched a ply deeper.
const int SINGULAR_MIN_DEPTH = 8;
const int SINGULAR_TABLE_DEPTH_MARGIN = 3;
const int SINGULAR_MARGIN_PER_DEPTH = 2;
// The search of the other moves goes to the depth divided by this: enough to
// tell a lone good move, at a small part of the node's cost.
const int SINGULAR_DEPTH_DIVISOR = 2;
// Extensions stop this many times the iteration's depth below the root, so
// that a line of checks cannot grow the tree without end.
const int EXTENSION_PLIES_PER_DEPTH = 2;

// Time use: a best move that keeps changing, or a score that falls, buys time;
// a best move that stands for several iterations gives some back. The base
// lets an iteration start until 0.65 of the plan is spent (the soft limit is
// half of it); the hard limit still ends any iteration in time.
const double TIME_FACTOR_BASE = 1.3, TIME_FACTOR_MIN = 0.4, TIME_FACTOR_MAX = 2.0;
const int STABLE_ITERATIONS = 4;
// Each iteration halves the weight of the best move's earlier changes; each
// change weighs half the base again, as does a fall of a pawn's worth; a
// move stable for STABLE_ITERATIONS keeps 0.6 of the time.
const double CHANGE_DECAY = 0.5;
const double CHANGE_WEIGHT = 0.5;
const double FALL_WEIGHT = 0.5;
const double FALL_CENTIPAWNS = 100.0;
const double STABLE_FACTOR = 0.6;
// A time limit this long (about three years) is none: the search runs until
// it is told to stop.
const float UNLIMITED_SECONDS = 1e8f;

// Reductions by depth and move number, a table filled once.
struct ReductionTable {
    static const int SIZE = 64;
    int plies[SIZE][SIZE];
    ReductionTable() {
        for (int d = 0; d < SIZE; d++)
            for (int m = 0; m < SIZE; m++)
                plies[d][m] =
                    d == 0 || m == 0 ? 0 : (int)(REDUCTION_BASE + std::log(d) * std::log(m) / REDUCTION_DIVISOR);
    }
    int of(int depth, int moveNumber) const { return plies[std::min(depth, SIZE - 1)][std::min(moveNumber, SIZE - 1)]; }
};

const ReductionTable& reductions() {
    static const ReductionTable table;
    return table;
}

struct PlyState {
    Move move;  // the move that led below this ply; 0 for a null move
    int staticEval;
    Move killers[2];
    bool nullMoveBanned;  // a null move here would be the second in a row, or verifies one
    Move excluded;        // the move a search for a singular move leaves out, else 0
};

// Everything one thread of the search owns.
struct SearchThread {
    ChessBoard* board;
    search_options* options;
    ModernTable* table;
    search_info info;
    search_statistics stats;
    MoveHistory history;
    PlyState stack[MAX_SEARCH_PLY + 2];
    Move pv[MAX_SEARCH_PLY + 1][MAX_SEARCH_PLY + 1];
    int pvLength[MAX_SEARCH_PLY + 1];
    int rootMoveIndex;
    int rootDepth;
    // The root move searched first, and the best line's move so far: the
    // answer when the clock ends the search.
    Move rootFirst;
    Move rootBest;
    // The evaluation's pawn-and-king hash, made with the record.
    std::unique_ptr<ModernEvalCache> evalCache;
    // The network's accumulators by ply, when the network evaluates.
    NnueAccumulatorStack network;
};

int scoreToTable(int score, int ply) {
    return score > MATE_IN_TREE ? score + ply : score < -MATE_IN_TREE ? score - ply : score;
}

int scoreFromTable(int score, int ply) {
    return score > MATE_IN_TREE ? score - ply : score < -MATE_IN_TREE ? score + ply : score;
}

// Whether the move may check the enemy king: its man attacks the king from
// its target square, or it leaves a line from the king on which a slider
// may stand behind it. Told before the move is made, so that a move left
// out costs nothing.
bool mayGiveCheck(ChessBoard* board, Move move) {
    bool white = board->whiteToMove;
    short king = kingOffsetOf(board, !white);
    if (king < 0) return false;
    short from = (short)moveFrom(move), to = (short)moveTo(move);
    if (get_queen_attack_board(board, king) & MASK[from]) return true;
    switch (movePiece(move)) {
        case WHITE_PAWN: return ((white ? pawnAttacksWhite[to] : pawnAttacksBlack[to]) & MASK[king]) != 0;
        case WHITE_KNIGHT: return (knightMoves[to] & MASK[king]) != 0;
        case WHITE_BISHOP: return (get_bishop_attack_board(board, to) & MASK[king]) != 0;
        case WHITE_ROOK: return (get_rook_attack_board(board, to) & MASK[king]) != 0;
        case WHITE_QUEEN: return (get_queen_attack_board(board, to) & MASK[king]) != 0;
        // Castling may check with the rook.
        case CASTLING_KING: return true;
        default: return std::abs(to - from) == 2;
    }
}

bool hasPieces(ChessBoard* board, bool white) {
    return (knightsOf(board, white) | bishopsOf(board, white) | rooksOf(board, white) | queensOf(board, white)) != 0;
}

// A draw by the rules on the way here: the position stood before since the
// last capture or pawn move, or fifty moves passed without one. A null move
// on the way ends the look back: positions across it are not a repetition.
bool isDrawnByRule(ChessBoard* board) {
    u64 key = board->zobristHashKey;
    int reversible = reversibleHistoryPlies(board);
    for (int back = 2; back <= reversible; back += 2) {
        int index = board->moveIndex - back;
        bool keyKnown = index == 0 || board->moveHistory[index - 1] != 0;
        if (keyKnown && board->zobristKeyHistory[index] == key) return true;
    }
    return fiftyMoveRulePlies(board) >= FIFTY_MOVE_PLIES || checkForInsufficientMatingMaterial(board);
}

// The static evaluation: the search itself sees mate and stalemate, where a
// node has no legal move. The network's, like the handcrafted one, calls a
// position where neither side can mate a draw, and never claims a mate.
int evaluate(SearchThread& t, int ply) {
    if (!t.network.net) return modernEvaluate(t.board, t.evalCache.get());
    if (checkForInsufficientMatingMaterial(t.board)) return 0;
    return std::clamp(evaluateNnueStack(t.network, ply, t.board), -MATE_BOUND + 1, MATE_BOUND - 1);
}

// Whether the stored bound settles the window.
bool boundSettles(const ModernEntry& entry, int score, int alpha, int beta) {
    return entry.bound == EXACT_SCORE || (entry.bound == LOWER_BOUND && score >= beta) ||
           (entry.bound == UPPER_BOUND && score <= alpha);
}

void makeSearchMove(SearchThread& t, Move move, int ply) {
    if (t.network.net) recordNnueMove(t.network, ply + 1, t.board, move);
    processMove(t.board, move);
    t.table->prefetch(t.board->zobristHashKey);
    t.stack[ply].move = move;
}

void enterNode(SearchThread& t, int ply) {
    t.stats.nodes++;
    t.stats.maxQuiescentPly = std::max(t.stats.maxQuiescentPly, ply);
    countCallTowardsTimeCheck(t.board, &t.info, &t.stats, t.options);
}

// Quiescence: the captures and queen promotions that can change the score,
// in check every evasion, and with `quietChecks` the quiet moves that give
// check too. Those are for a search for a mate, at quiescence's first ply,
// so that it finds a mate just past the horizon; in play, leaving them out
// gained more than the mates they find.
int quiesce(SearchThread& t, int alpha, int beta, int ply, bool quietChecks) {
    t.pvLength[ply] = 0;
    enterNode(t, ply);
    ChessBoard* board = t.board;
    if (ply >= MAX_SEARCH_PLY) return evaluate(t, ply);
    bool pvNode = beta - alpha > 1;
    u64 key = board->zobristHashKey;
    ModernEntry entry{0, 0, 0, UPPER_BOUND};
    bool hit = t.table->probe(key, entry);
    int tableScore = hit ? scoreFromTable(entry.score, ply) : 0;
    if (hit && !pvNode && boundSettles(entry, tableScore, alpha, beta)) return tableScore;

    bool inCheck = sideToMoveIsInCheck(board);
    int bestScore = -MATE_SCORE + ply, standPat = 0;
    int originalAlpha = alpha;
    if (!inCheck) {
        standPat = bestScore = evaluate(t, ply);
        if (bestScore >= beta) return bestScore;
        alpha = std::max(alpha, bestScore);
    }
    short ownKing = board->whiteToMove ? WHITE_KING : BLACK_KING;
    MovePicker picker(board, t.history, hit ? entry.move : 0, quietChecks, inCheck);
    Move bestMove = 0, move;
    while ((move = picker.next()) != 0) {
        // Captures that cannot lift the score to alpha, or that lose material
        // by the exchange, are not tried.
        if (!inCheck && moveCaptured(move) != 0 && movePromotion(move) == 0 &&
            (standPat + PIECE_VALUE[moveCaptured(move)] + DELTA_MARGIN <= alpha ||
             (mayLoseTheCapturer(move) && getMoveExchangeEvaluation(board, move) < 0)))
            continue;
        makeSearchMove(t, move, ply);
        if (isKingInCheck(board, ownKing)) {
            unprocessMove(board, move);
            continue;
        }
        int score = -quiesce(t, -beta, -alpha, ply + 1, false);
        unprocessMove(board, move);
        if (score <= bestScore) continue;
        bestScore = score;
        if (score <= alpha) continue;
        bestMove = move;
        if (score >= beta) break;
        alpha = score;
    }
    int bound = bestScore >= beta ? LOWER_BOUND : bestScore > originalAlpha ? EXACT_SCORE : UPPER_BOUND;
    t.table->store(key, bestMove, scoreToTable(bestScore, ply), 0, bound);
    return bestScore;
}

int search(SearchThread& t, int alpha, int beta, int depth, int ply, bool cutNode);

// Whether the table's move at this node is singular: the table holds it as a
// lower bound from nearly this depth, and a search of every other move to
// half the depth stays below that bound by a margin. `multiCut` tells that
// another move too reaches beta there, so that the node fails high anyway.
bool isSingular(SearchThread& t, const ModernEntry& entry, int tableScore, int beta, int depth, int ply, bool cutNode,
                bool& multiCut) {
    multiCut = false;
    if (depth < SINGULAR_MIN_DEPTH || entry.move == 0 || entry.bound == UPPER_BOUND ||
        entry.depth < depth - SINGULAR_TABLE_DEPTH_MARGIN || std::abs(tableScore) >= MATE_IN_TREE ||
        ply >= EXTENSION_PLIES_PER_DEPTH * t.rootDepth)
        return false;
    int singularBeta = tableScore - SINGULAR_MARGIN_PER_DEPTH * depth;
    t.stack[ply].excluded = entry.move;
    int score = search(t, singularBeta - 1, singularBeta, (depth - 1) / SINGULAR_DEPTH_DIVISOR, ply, cutNode);
    t.stack[ply].excluded = 0;
    multiCut = score >= singularBeta && singularBeta >= beta;
    return score < singularBeta;
}

// The null move: a side that can pass and still hold beta at a reduced depth
// need not be searched further. Deep down, the cutoff is verified by a
// reduced search of this side's own moves, as zugzwang may fool the pass.
bool nullMoveFailsHigh(SearchThread& t, int beta, int depth, int ply, int staticEval, int& score) {
    ChessBoard* board = t.board;
    int reduction = NULL_MOVE_BASE_REDUCTION + depth / NULL_MOVE_DEPTH_PER_PLY +
                    std::min(NULL_MOVE_MAX_MARGIN_PLIES, (staticEval - beta) / NULL_MOVE_MARGIN_PER_PLY);
    if (t.network.net) recordNnueNullMove(t.network, ply + 1);
    processNullMove(board);
    t.stack[ply].move = 0;
    t.stack[ply + 1].nullMoveBanned = true;
    score = -search(t, -beta, -beta + 1, depth - 1 - reduction, ply + 1, false);
    t.stack[ply + 1].nullMoveBanned = false;
    unprocessNullMove(board);
    if (score < beta) return false;
    if (score > MATE_IN_TREE) score = beta;
    if (depth < NULL_MOVE_VERIFY_DEPTH) return true;
    t.stack[ply].nullMoveBanned = true;
    int verified = search(t, beta - 1, beta, depth - 1 - reduction, ply, false);
    t.stack[ply].nullMoveBanned = false;
    return verified >= beta;
}

void updatePV(SearchThread& t, int ply, Move move) {
    t.pv[ply][0] = move;
    int childLength = ply + 1 <= MAX_SEARCH_PLY ? t.pvLength[ply + 1] : 0;
    for (int i = 0; i < childLength; i++) t.pv[ply][i + 1] = t.pv[ply + 1][i];
    t.pvLength[ply] = childLength + 1;
}

// A quiet move caused a cutoff: it becomes a killer and the counter-move to
// the last move, and gains history; the quiet moves tried before it lose.
void rewardCutoff(SearchThread& t, Move move, int depth, int ply, const Move* quietsTried, int quietCount) {
    bool white = t.board->whiteToMove;
    PlyState& state = t.stack[ply];
    if (state.killers[0] != move) {
        state.killers[1] = state.killers[0];
        state.killers[0] = move;
    }
    Move previous = ply > 0 ? t.stack[ply - 1].move : 0;
    if (previous) t.history.counterMoves[white][movePiece(previous)][moveTo(previous)] = move;
    auto& butterfly = t.history.butterfly[white];
    rewardHistory(butterfly[moveFrom(move)][moveTo(move)], depth, true);
    for (int i = 0; i < quietCount; i++)
        if (quietsTried[i] != move)
            rewardHistory(butterfly[moveFrom(quietsTried[i])][moveTo(quietsTried[i])], depth, false);
}

int search(SearchThread& t, int alpha, int beta, int depth, int ply, bool cutNode) {
    if (depth <= 0) return quiesce(t, alpha, beta, ply, t.options->mateMoves != 0);
    // The line below a node is its own; whatever a sibling left there is not.
    t.pvLength[ply] = 0;
    ChessBoard* board = t.board;
    bool root = ply == 0;
    bool pvNode = beta - alpha > 1;
    enterNode(t, ply);
    if (!root) {
        if (isDrawnByRule(board)) return 0;
        if (ply >= MAX_SEARCH_PLY) return evaluate(t, ply);
        // No mate found deeper can be better than one already in hand.
        alpha = std::max(alpha, -MATE_SCORE + ply);
        beta = std::min(beta, MATE_SCORE - ply - 1);
        if (alpha >= beta) return alpha;
    }
    PlyState& state = t.stack[ply];
    // A search that leaves a move out neither takes nor leaves what the table
    // knows of the whole node.
    Move excluded = state.excluded;
    u64 key = board->zobristHashKey;
    ModernEntry entry{0, 0, 0, UPPER_BOUND};
    bool hit = t.table->probe(key, entry);
    int tableScore = hit ? scoreFromTable(entry.score, ply) : 0;
    if (hit && !pvNode && !excluded && entry.depth >= depth && boundSettles(entry, tableScore, alpha, beta)) {
        t.stats.hashHits++;
        return tableScore;
    }
    // The endgame tables' verdict settles a node they hold.
    int tablebaseValue;
    if (!root && !excluded && tablebaseScore(board, ply, tablebaseValue)) {
        t.table->store(key, 0, scoreToTable(tablebaseValue, ply), depth, EXACT_SCORE);
        return tablebaseValue;
    }
    Move tableMove = root && t.rootFirst ? t.rootFirst : entry.move;

    bool inCheck = sideToMoveIsInCheck(board);
    int staticEval = inCheck ? -INFINITE_SCORE : evaluate(t, ply);
    state.staticEval = staticEval;
    // The table's score is a better guess than the evaluation where its bound allows.
    int guess = staticEval;
    if (hit && !inCheck && (entry.bound == EXACT_SCORE || (entry.bound == LOWER_BOUND) == (tableScore > guess)))
        guess = tableScore;
    bool improving = !inCheck && ply >= 2 && staticEval > t.stack[ply - 2].staticEval;
    t.stack[ply + 1].killers[0] = t.stack[ply + 1].killers[1] = 0;

    // Far above beta, a node near the horizon is trusted to hold it (reverse
    // futility); far below alpha, one whose captures cannot lift it there is
    // left (razoring). Neither applies to a window at a mate's score, where
    // only a search tells a mate from a large advantage, nor in a search for
    // a mate, so that it finds the mate at the depth it has.
    if (!pvNode && !inCheck && !excluded && t.options->mateMoves == 0 && std::abs(guess) < MATE_IN_TREE &&
        std::abs(beta) < MATE_IN_TREE) {
        if (depth <= REVERSE_FUTILITY_MAX_DEPTH &&
            guess - REVERSE_FUTILITY_PER_DEPTH * (depth - (improving ? 1 : 0)) >= beta)
            return guess;
        if (depth <= RAZORING_MAX_DEPTH && guess + RAZORING_BASE + RAZORING_PER_DEPTH * depth <= alpha) {
            int score = quiesce(t, alpha, alpha + 1, ply, false);
            if (score <= alpha) return score;
        }
    }
    int nullScore;
    if (!pvNode && !inCheck && !excluded && depth >= NULL_MOVE_MIN_DEPTH && !state.nullMoveBanned && guess >= beta &&
        hasPieces(board, board->whiteToMove) && nullMoveFailsHigh(t, beta, depth, ply, guess, nullScore))
        return nullScore;
    if (depth >= IIR_MIN_DEPTH && tableMove == 0) depth--;
    bool singular = false, multiCut = false;
    if (!root && !excluded && hit && tableMove == entry.move) {
        singular = isSingular(t, entry, tableScore, beta, depth, ply, cutNode, multiCut);
        if (multiCut && !pvNode) return beta;
    }

    bool white = board->whiteToMove;
    short ownKing = white ? WHITE_KING : BLACK_KING;
    Move previous = ply > 0 ? t.stack[ply - 1].move : 0;
    Move counter = previous ? t.history.counterMoves[white][movePiece(previous)][moveTo(previous)] : 0;
    MovePicker picker(board, t.history, tableMove, state.killers, counter);
    Move quietsTried[MAX_MOVES];
    int quietCount = 0, quietsSeen = 0, legalMoves = 0;
    int bestScore = -INFINITE_SCORE, originalAlpha = alpha;
    Move bestMove = 0, move;
    int lateMoveLimit = (LATE_MOVE_BASE + depth * depth) / (improving ? 1 : LATE_MOVE_NOT_IMPROVING_DIVISOR);
    while ((move = picker.next()) != 0) {
        if ((root && t.info.rootFilter && !t.info.rootFilter->admits(move)) || move == excluded) continue;
        bool quiet = isQuietMove(move);
        bool losingCapture = picker.lastIsLosingCapture();
        quietsSeen += quiet;
        // Near the horizon, once a move holds off a mate, moves unlikely to
        // matter are left out, unless they may give check.
        bool prunable = false;
        if (!root && bestScore > -MATE_IN_TREE) {
            if (quiet && depth <= LATE_MOVE_MAX_DEPTH && quietsSeen > lateMoveLimit) prunable = true;
            else if (quiet && !inCheck && depth <= FUTILITY_MAX_DEPTH &&
                     staticEval + FUTILITY_BASE + FUTILITY_PER_DEPTH * depth <= alpha)
                prunable = true;
            else if (depth <= EXCHANGE_PRUNING_MAX_DEPTH && (quiet || losingCapture)) {
                int margin = quiet ? QUIET_EXCHANGE_MARGIN : CAPTURE_EXCHANGE_MARGIN;
                prunable = getMoveExchangeEvaluation(board, move) < -margin * depth;
            }
        }
        if (prunable && !mayGiveCheck(board, move)) continue;
        makeSearchMove(t, move, ply);
        bool givesCheck = sideToMoveIsInCheck(board);
        if (isKingInCheck(board, ownKing)) {
            unprocessMove(board, move);
            continue;
        }
        legalMoves++;
        if (root && t.options->rootMoveListener)
            t.options->rootMoveListener(move, legalMoves, getSecondsSinceSearchStarted(&t.info));
        bool extended =
            (givesCheck && ply < EXTENSION_PLIES_PER_DEPTH * t.rootDepth) || (singular && move == tableMove);
        int newDepth = depth - 1 + (extended ? 1 : 0);
        int score;
        if (depth >= REDUCTION_MIN_DEPTH && legalMoves > 1 + (pvNode ? 1 : 0) && quiet) {
            int reduction = reductions().of(depth, legalMoves);
            if (pvNode) reduction--;
            if (cutNode) reduction++;
            if (!improving) reduction++;
            if (givesCheck || inCheck) reduction--;
            if (move == state.killers[0] || move == state.killers[1] || move == counter) reduction--;
            reduction -= t.history.butterfly[white][moveFrom(move)][moveTo(move)] / HISTORY_PER_REDUCTION;
            reduction = std::max(0, std::min(reduction, newDepth - 1));
            score = -search(t, -alpha - 1, -alpha, newDepth - reduction, ply + 1, true);
            if (score > alpha && reduction > 0) score = -search(t, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
        } else if (!pvNode || legalMoves > 1) {
            score = -search(t, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
        } else {
            score = alpha + 1;  // the first move of a PV node: searched with the full window below
        }
        if (pvNode && (legalMoves == 1 || (score > alpha && score < beta)))
            score = -search(t, -beta, -alpha, newDepth, ply + 1, false);
        unprocessMove(board, move);

        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                bestMove = move;
                if (pvNode) updatePV(t, ply, move);
                if (score >= beta) {
                    t.stats.cutoffs++;
                    if (quiet) rewardCutoff(t, move, depth, ply, quietsTried, quietCount);
                    break;
                }
                alpha = score;
            }
        }
        if (quiet) quietsTried[quietCount++] = move;
    }
    // No move is left out before one has been searched: none searched is
    // checkmate or stalemate.
    // A search that left a move out fails low where no other move is legal.
    if (legalMoves == 0) bestScore = excluded ? alpha : inCheck ? -MATE_SCORE + ply : 0;
    // A root that searched only some of its moves has no score of its own to
    // keep, nor has a search that left a move out.
    if ((root && t.info.rootFilter) || excluded) return bestScore;
    int bound = bestScore >= beta ? LOWER_BOUND : pvNode && bestScore > originalAlpha ? EXACT_SCORE : UPPER_BOUND;
    t.table->store(key, bestMove, scoreToTable(bestScore, ply), depth, bound);
    t.stats.hashWrites++;
    return bestScore;
}

// Takes back every move the search left on the board when the clock ended it.
void returnToRoot(SearchThread& t) {
    while (t.board->moveIndex > t.rootMoveIndex) {
        Move move = t.board->moveHistory[t.board->moveIndex - 1];
        if (move == 0) unprocessNullMove(t.board);
        else unprocessMove(t.board, move);
    }
}

std::unique_ptr<SearchThread> newSearchThread(ChessBoard* board, search_options* options, ModernTable* table) {
    auto t = std::make_unique<SearchThread>();
    t->board = board;
    t->options = options;
    t->table = table;
    t->rootMoveIndex = board->moveIndex;
    t->rootFirst = t->rootBest = 0;
    t->evalCache = std::make_unique<ModernEvalCache>();
    if (options->network) resetNnueStack(t->network, *options->network, MAX_SEARCH_PLY + 1, board);
    return t;
}

// Tells of a root score outside the window of the iteration at `depth`.
void reportWindowMiss(SearchThread& t, int depth, int score, int beta) {
    if (!t.options->iterationListener) return;
    MoveLinkedList line;
    for (int i = 0; i < t.pvLength[0]; i++) line.add(t.pv[0][i]);
    reportBound(depth, score, beta, line, reportedStatistics(&t.info, t.stats), getSecondsSinceSearchStarted(&t.info),
                t.options);
}

// The root search of one iteration, its window widened step by step until
// the score falls inside it.
int aspirationSearch(SearchThread& t, int depth, int previousScore) {
    int delta = ASPIRATION_DELTA;
    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    if (depth >= ASPIRATION_MIN_DEPTH) {
        alpha = std::max(previousScore - delta, -INFINITE_SCORE);
        beta = std::min(previousScore + delta, INFINITE_SCORE);
    }
    while (true) {
        int score = search(t, alpha, beta, depth, 0, false);
        if (t.pvLength[0] > 0) {
            t.rootFirst = t.pv[0][0];
            if (t.info.searchesBestLine) t.rootBest = t.rootFirst;
        }
        if (score <= alpha || score >= beta) reportWindowMiss(t, depth, score, beta);
        if (score <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = std::max(score - delta, -INFINITE_SCORE);
        } else if (score >= beta) {
            beta = std::min(score + delta, INFINITE_SCORE);
        } else {
            return score;
        }
        delta += delta / 2;
    }
}

// The line of the last iteration: the search's own, and where that ends after
// one move, the table's answer to it, which pondering needs.
void principalLine(SearchThread& t, MoveLinkedList& line) {
    ChessBoard* board = t.board;
    int length = t.pvLength[0];
    for (int i = 0; i < length; i++) line.add(t.pv[0][i]);
    if (length != 1) return;
    processMove(board, t.pv[0][0]);
    ModernEntry entry;
    if (t.table->probe(board->zobristHashKey, entry) && entry.move != 0 && isLegalMove(board, entry.move))
        line.add(entry.move);
    unprocessMove(board, t.pv[0][0]);
}

// How the clock is spent: a share of the soft limit that grows while the
// best move changes or the score falls, and shrinks while one move stands.
class TimeUse {
public:
    void afterIteration(Move best, int score) {
        // Changes of the best move count less the longer ago they were.
        changes *= CHANGE_DECAY;
        if (best == lastBest) stableIterations++;
        else {
            stableIterations = 0;
            changes += 1.0;
        }
        fall = lastBest ? std::clamp((lastScore - score) / FALL_CENTIPAWNS, 0.0, 1.0) : 0.0;
        lastBest = best;
        lastScore = score;
    }
    double factor() const {
        double f = TIME_FACTOR_BASE * (1.0 + CHANGE_WEIGHT * changes) * (1.0 + FALL_WEIGHT * fall);
        if (stableIterations >= STABLE_ITERATIONS) f *= STABLE_FACTOR;
        return std::clamp(f, TIME_FACTOR_MIN, TIME_FACTOR_MAX);
    }

private:
    Move lastBest = 0;
    int lastScore = 0;
    int stableIterations = 0;
    double changes = 0, fall = 0;
};

// A mate for the side to move, searched twice as deep as it is long, where
// a shorter one would have shown.
bool mateFound(int score, int depth) { return score > FOUND_MATE_SCORE && depth >= 2 * (MATE_SCORE - score); }

// A helper thread: iterations on its own copy of the root, as deep as the
// deciding thread's or a ply deeper, until the search ends. All it finds
// reaches the deciding thread through the table.
void helpModernSearch(ChessBoard* board, HelperLink* link, search_statistics* stats, int lead, timeval searchStart) {
    timeToNextCheck = TIME_CHECK_INTERVAL;
    search_options options = fixedDepthSearchOptions(0);
    options.network = link->options->network;
    auto t = newSearchThread(board, &options, link->options->modernTable);
    t->info = search_info{searchStart, false, link, nullptr, nullptr};
    RootMoveFilter searchable{searchableRootMoves(board, *link->options)};
    if (restrictsRootMoves(board, *link->options)) t->info.rootFilter = &searchable;
    int score = 0;
    while (!link->stop->load(std::memory_order_relaxed)) {
        link->depth = std::max(link->depth + 1, link->deciderDepth->load(std::memory_order_relaxed) + lead);
        if (link->depth > link->maxDepth) break;
        t->rootDepth = link->depth;
        try {
            score = aspirationSearch(*t, link->depth, score);
        } catch (TimeoutException&) {
            returnToRoot(*t);
        }
    }
    link->nodes.store(t->stats.nodes, std::memory_order_relaxed);
    *stats = t->stats;
}

// Whether the search plays a move on a clock, which it may spend wisely:
// not in analysis, nor without a limit worth the name.
bool playsOnTheClock(const search_options* options) {
    return !options->analysisMode && options->softTimeLimit > 0 && options->timeLimit < UNLIMITED_SECONDS;
}

// The lines after the best one of a multi-line iteration at `depth`: each the
// best of the root moves the lines before it left, its window around its
// score of the iteration before (`previous`, best first).
void searchFurtherLines(SearchThread& t, int depth, const std::vector<Move>& searchable,
                        const std::vector<SearchLine>& previous, std::vector<SearchLine>& lines) {
    search_info bestLineInfo = t.info;
    t.info.searchesBestLine = false;
    while ((int)lines.size() < t.options->lines) {
        RootMoveFilter left = movesLeftForNextLine(searchable, lines);
        if (left.admitted.empty()) break;
        t.info.rootFilter = &left;
        size_t index = lines.size();
        bool known = index < previous.size() && left.admits(previous[index].moves.head->move);
        t.rootFirst = known ? previous[index].moves.head->move : 0;
        int score = aspirationSearch(t, depth, known ? previous[index].score : lines.back().score);
        SearchLine line{score, MoveLinkedList()};
        principalLine(t, line.moves);
        if (line.moves.size() == 0) break;
        lines.push_back(line);
    }
    t.info = bestLineInfo;
    t.rootFirst = t.rootBest;
}

Move iterate(SearchThread& t, HelperThreads& helpers, int maxDepth, timeval* searchStart) {
    search_options* options = t.options;
    std::vector<Move> searchable = searchableRootMoves(t.board, *options);
    RootMoveFilter searchableFilter{searchable};
    if (restrictsRootMoves(t.board, *options)) t.info.rootFilter = &searchableFilter;
    bool onlyMove = searchable.size() == 1;
    TimeUse timeUse;
    Move bestMove = 0;
    int score = 0;
    std::vector<SearchLine> lines;
    for (int depth = 1; depth <= maxDepth; depth++) {
        timeval iterationStart;
        getCurrentTime(&iterationStart);
        helpers.follow(depth);
        t.rootDepth = depth;
        score = aspirationSearch(t, depth, score);
        MoveLinkedList line;
        principalLine(t, line);
        if (line.size() == 0) break;
        bestMove = line.getFirst();
        std::vector<SearchLine> previous;
        previous.swap(lines);
        lines.push_back(SearchLine{score, line});
        if (options->lines > 1) {
            searchFurtherLines(t, depth, searchable, previous, lines);
            orderLines(lines);
        }
        timeval now;
        getCurrentTime(&now);
        reportLines(t.board, lines, depth, reportedStatistics(&t.info, t.stats), getSecondsDiff(&iterationStart, &now),
                    getSecondsDiff(searchStart, &now), options);
        timeUse.afterIteration(bestMove, score);
        if (mateFound(score, depth) || (options->mateMoves > 0 && mateWithin(score, options->mateMoves))) break;
        // The options are read anew: a ponder hit can start the clock during the search.
        if (!playsOnTheClock(options)) continue;
        if (onlyMove || pastSoftTimeLimit(*options, getSecondsDiff(searchStart, &now), timeUse.factor())) break;
    }
    return bestMove;
}

// The table follows the size the options ask for, else the default size;
// when the system cannot give it, the table keeps the size it has, or takes
// the smallest when it has none yet.
bool readyTable(ModernTable& table, const search_options& options) {
    int megabytes = options.tableMegabytes > 0 ? options.tableMegabytes : DEFAULT_HASH_MEGABYTES;
    if (table.resize(megabytes)) return true;
    return table.megabytes() > 0 || table.resize(MIN_HASH_MEGABYTES);
}

}  // namespace

Move modernSearch(ChessBoard* board, search_options* options, search_statistics* statistics) {
    timeval searchStart;
    getCurrentTime(&searchStart);
    std::unique_ptr<ModernTable> ownTable;
    if (!options->modernTable) {
        ownTable = std::make_unique<ModernTable>();
        options->modernTable = ownTable.get();
    }
    ModernTable* table = options->modernTable;
    if (!readyTable(*table, *options)) {
        std::cerr << "no memory for the modern search's table" << std::endl;
        return 0;
    }
    table->age();
    // The board's game phase follows the material, as at a classic search's
    // root: the game goes on with it, whichever search plays the next move.
    setGamePhase(board);
    int maxDepth = options->maxDepth > 0 ? std::min(options->maxDepth, MAX_SEARCH_PLY - 1) : MAX_SEARCH_PLY - 1;
    HelperThreads helpers(std::max(0, std::min(options->threads, MAX_SEARCH_THREADS) - 1), maxDepth, helpModernSearch);
    auto t = newSearchThread(board, options, table);
    t->info = search_info{searchStart, false, nullptr, &helpers, nullptr};
    timeToNextCheck = TIME_CHECK_INTERVAL;
    Move bestMove = 0;
    if (firstLegalMove(board) != 0) {
        helpers.start(board, searchStart, options);
        try {
            bestMove = iterate(*t, helpers, maxDepth, &searchStart);
        } catch (TimeoutException&) {
            returnToRoot(*t);
            bestMove = t->rootBest;
            if (options->printStatistics) std::cerr << "\ttimed out" << std::endl;
        }
    }
    helpers.stop();
    *statistics = t->stats;
    helpers.addStatistics(*statistics);
    if (ownTable) options->modernTable = nullptr;
    return bestMove;
}
