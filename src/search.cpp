#include "search.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include "eval.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "transpositiontable.h"

// Deepest iteration whose plies, killer slots and rows all fit the board's per-ply rows.
static const int MAX_ITERATION_DEPTH = MAX_PLY - 2;

// ---- Move ordering and the move picker ----

// Priorities of one node share its table move and killers, looked up once.
struct PriorityContext {
    bool ordered;
    Move tableMove, killer1, killer2;
};

static inline PriorityContext priorityContext(ChessBoard* board) {
    if (board->searchDepth == -1) return PriorityContext{false, 0, 0, 0};
    // A null-move search below this node can leave its depth under zero: no
    // killer row belongs to it then.
    int depth = board->searchDepth;
    bool hasKillerRow = depth >= 0 && depth < MAX_PLY;
    return PriorityContext{true, transpositionTable.getMove(board->zobristHashKey),
                           hasKillerRow ? board->killerMoves1[depth] : 0,
                           hasKillerRow ? board->killerMoves2[depth] : 0};
}

static inline int priorityIn(const PriorityContext& context, ChessBoard* board, Move move) {
    if (context.ordered) {
        if (move == context.tableMove) return 90;
        if (move == context.killer1 || move == context.killer2) return 89;
    }
    return getPriorityForMove_MVVLVA(board, move);
}

int getPriorityForMove(ChessBoard* board, Move move) { return priorityIn(priorityContext(board), board, move); }

Move* getAndSortMovesForBoard(ChessBoard* board, bool white, bool quiescent, int ply) {
    Move* moves = board->sortedMoves[ply];
    int* priorities = board->sortedMovePriorities[ply];
    Move* end = quiescent ? getQuiescentMoves(board, white, moves)
                          : generateNonCaptures(board, white, generateCaptures(board, white, moves));
    PriorityContext context = priorityContext(board);
    int count = (int)(end - moves);
    for (int i = 0; i < count; i++) {
        Move move = moves[i];
        int priority = priorityIn(context, board, move);
        int j = i;
        for (; j > 0 && priorities[j - 1] < priority; j--) {
            moves[j] = moves[j - 1];
            priorities[j] = priorities[j - 1];
        }
        moves[j] = move;
        priorities[j] = priority;
    }
    return end;
}

Move getNextMove(ChessBoard* board, bool white, bool quiescent, int ply) {
    int stage = board->nextMovePhase[ply];
    if (stage == PICKER_START) board->nextMovePhase[ply] = stage = PICKER_SERVING;
    if (stage != PICKER_SERVING) {
        std::cerr << "don't know what to do!!  phase is " << stage << std::endl;
        return NO_MOVE;
    }
    Move* row = board->sortedMoves[ply];
    if (board->nextMoveIndex[ply] == -1) {
        board->nextMoveEnd[ply] = getAndSortMovesForBoard(board, white, quiescent, ply);
        if (board->nextMoveEnd[ply] == row) {
            board->nextMovePhase[ply] = PICKER_EXHAUSTED;
            return NO_MOVE;
        }
        board->nextMoveIndex[ply] = 0;
    }
    Move move = row[board->nextMoveIndex[ply]++];
    if (row + board->nextMoveIndex[ply] == board->nextMoveEnd[ply]) {
        board->nextMovePhase[ply] = PICKER_EXHAUSTED;
        board->nextMoveIndex[ply] = -1;
        board->nextMoveEnd[ply] = row;
    }
    return move;
}

void addKillerMove(ChessBoard* board, Move move, int depth) {
    if (moveCaptured(move) != 0) return;
    if (move == board->killerMoves1[depth] || move == board->killerMoves2[depth]) return;
    board->killerMoves2[depth] = board->killerMoves1[depth];
    board->killerMoves1[depth] = move;
}

// ---- Alpha-beta and quiescence search ----

bool playerToMoveIsInCheck(ChessBoard* board) {
    return (board->whiteInCheck && board->whiteToMove) || (board->blackInCheck && !board->whiteToMove);
}

static bool pawnMovesOnto(int move, int whiteFirst, int blackFirst, bool white) {
    if (movePiece(move) != WHITE_PAWN) return false;
    int to = moveTo(move), first = white ? whiteFirst : blackFirst;
    return to >= first && to < first + 8;
}

bool movePushesPawnToSeventhRank(ChessBoard*, int move, bool white) { return pawnMovesOnto(move, 8, 48, white); }

bool movePushesPawnToSixthRank(ChessBoard*, int move, bool white) { return pawnMovesOnto(move, 16, 40, white); }

int getSearchDepthWithExtensions(short& depth, ChessBoard*& board, int& move) {
    int d = depth - 1;
    bool moverIsWhite = !board->whiteToMove;
    if (playerToMoveIsInCheck(board)) return d + 1;
    if (movePushesPawnToSeventhRank(board, move, moverIsWhite)) return d + 1;
    if (movePushesPawnToSixthRank(board, move, moverIsWhite)) return d + 1;
    return d;
}

bool shouldDoNullMove(ChessBoard* board, search_info* info) {
    return !board->whiteInCheck && !board->blackInCheck && !info->nullMoveInProgress &&
           board->gamePhase != ENDGAME_PHASE;
}

// The key of the position a move leads to, worked out as for a plain move or
// capture: castling, en passant and a lost castling right change the key in
// ways this leaves out.
static inline u64 plainChildKey(ChessBoard* board, Move m) {
    if (movePiece(m) == CASTLING_KING) return board->zobristHashKey;
    int sign = board->whiteToMove ? 1 : -1;
    int piece = sign * movePiece(m), from = moveFrom(m), to = moveTo(m);
    int placed = movePromotion(m) ? sign * movePromotion(m) : piece;
    u64 key = board->zobristHashKey ^ zobristWhiteToMove ^ zobristArray[getZobristOffsetForContents(piece)][from] ^
              zobristArray[getZobristOffsetForContents(placed)][to];
    if (moveCaptured(m)) key ^= zobristArray[getZobristOffsetForContents(-sign * moveCaptured(m))][to];
    return key;
}

// Makes a move, with the load of its table slot started before the move is
// made, so that making it hides part of the wait; the slot is asked for again
// when the key came out otherwise.
static inline void makeMoveAndPrefetch(ChessBoard* board, Move move) {
    u64 expected = plainChildKey(board, move);
    transpositionTable.prefetch(expected);
    processMove(board, move);
    if (board->zobristHashKey != expected) transpositionTable.prefetch(board->zobristHashKey);
}

// Takes back a made move (or null move) when it leaves scope, so that a
// TimeoutException unwinding the search leaves every board as it found it.
const Move NULL_MOVE_MADE = 0;
class MadeMoveGuard {
public:
    MadeMoveGuard(ChessBoard* board, Move move) : board(board), move(move) {}
    MadeMoveGuard(const MadeMoveGuard&) = delete;
    MadeMoveGuard& operator=(const MadeMoveGuard&) = delete;
    ~MadeMoveGuard() {
        if (board) takeBack();
    }
    // Takes the move back now, on the normal path.
    void takeBack() {
        if (move == NULL_MOVE_MADE) unprocessNullMove(board);
        else unprocessMove(board, move);
        board = nullptr;
    }

private:
    ChessBoard* board;
    Move move;
};

// ---- Moves another thread is searching ----

// Below this depth a thread never puts a move off: the subtrees are too small
// for two threads to get in each other's way.
static const int DEFER_MIN_DEPTH = 3;
// The most moves a node puts off.
static const int MAX_DEFERRED_MOVES = 32;

// The moves of a node that a thread put off because another thread was
// searching their positions. They come after the picker's other moves, when
// the other thread has often left their scores in the table.
struct DeferredMoves {
    Move moves[MAX_DEFERRED_MOVES];
    int count = 0, next = 0;
    bool pickerDone = false;

    bool canPutOff() const { return !pickerDone && count < MAX_DEFERRED_MOVES; }
    void putOff(Move move) { moves[count++] = move; }
};

// The next move a node searches: the picker's, then the ones put off.
static inline Move nextMoveToSearch(ChessBoard* board, int ply, DeferredMoves& deferred) {
    if (!deferred.pickerDone) {
        if (board->nextMovePhase[ply] != PICKER_EXHAUSTED) {
            Move move = getNextMove(board, board->whiteToMove, false, ply);
            if (move != NO_MOVE) return move;
        }
        deferred.pickerDone = true;
    }
    return deferred.next < deferred.count ? deferred.moves[deferred.next++] : NO_MOVE;
}

// Marks a position busy while this thread searches it, until the search of
// it ends, also by an exception.
class BusyMark {
public:
    BusyMark(BusyPositions* busy, u64 key) : busy(busy), key(key) {
        if (busy) busy->enter(key);
    }
    ~BusyMark() {
        if (busy) busy->leave(key);
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    BusyPositions* busy;
    u64 key;
};

static void storeScore(u64 key, int move, int depth, int score, short flag, search_statistics* stats) {
    transpositionTable.recordHash(key, move, (short)depth, (short)score, flag, stats);
}

static void printRootMove(ChessBoard* board, Move move, int score, u64 nodes, short iterationDepth) {
    std::cerr << "\t " << MoveToString(move) << " " << score << " " << (int)nodes
              << "  K1: " << MoveToString(board->killerMoves1[iterationDepth])
              << " K2: " << MoveToString(board->killerMoves2[iterationDepth]) << std::endl;
}

static void reportRootImprovement(ChessBoard* board, Move move, int score, short iterationDepth, search_info* info,
                                  search_statistics* stats, search_options* options) {
    MoveLinkedList line;
    line.add(move);
    extractPV(board, line);
    outputStats(board, reportedStatistics(info, *stats), iterationDepth, score, line,
                getSecondsSinceSearchStarted(info), options);
}

// The null move: a side that can pass and still hold beta need not be searched further.
static bool nullMoveFailsHigh(ChessBoard* board, short iterationDepth, short depth, short ply, int alpha, int beta,
                              int& score, search_info* info, search_statistics* stats, search_options* options) {
    processNullMove(board);
    transpositionTable.prefetch(board->zobristHashKey);
    stats->nodes++;
    info->nullMoveInProgress = true;
    MadeMoveGuard made(board, NULL_MOVE_MADE);
    score = -alphaBetaSearch(board, iterationDepth, depth - 3, ply + 1, false, -beta, -alpha, info, stats, options);
    info->nullMoveInProgress = false;
    made.takeBack();
    // The reduced search leaves its own depth behind (negative after a table
    // hit); the move ordering of this node needs this node's depth.
    board->searchDepth = depth;
    return score >= beta;
}

// Where a quiescence node starts: its node count, its move picker and its
// share of the clock checks.
static inline void enterQuiescentNode(ChessBoard* board, int ply, search_info* info, search_statistics* stats,
                                      search_options* options) {
    stats->nodes++;
    if (ply < MAX_PLY) {
        board->nextMovePhase[ply] = PICKER_NODE_ENTERED;
        board->nextMoveIndex[ply] = -1;
    }
    countCallTowardsTimeCheck(board, info, stats, options);
}

static int searchEvaluatedQuiescentNode(ChessBoard* board, int e, int alpha, int beta, int ply, search_info* info,
                                        search_statistics* stats, search_options* options);

// A node at the horizon: quiescence decides its score. As in quiescence, the
// evaluation comes before the table read and hides the wait for the slot the
// parent prefetched. With no depth left, the table read with this node's
// depth settles at least what quiescence's own read would, so quiescence goes
// on without one.
static int searchHorizonNode(ChessBoard* board, short depth, int alpha, int beta, int ply, search_info* info,
                             search_statistics* stats, search_options* options) {
    u64 key = board->zobristHashKey;
    int e = evaluateBoard<false>(board);
    int tableScore;
    if (transpositionTable.probeHash(key, depth, alpha, beta, tableScore)) {
        stats->hashHits++;
        return tableScore;
    }
    enterQuiescentNode(board, ply, info, stats, options);
    int v;
    // Only at the last per-ply row can a node with depth left get here; its
    // quiescence must still read the table for depth 0.
    if (depth > 0 && transpositionTable.probeHash(key, 0, alpha, beta, tableScore)) {
        stats->hashHits++;
        v = tableScore;
    } else {
        v = searchEvaluatedQuiescentNode(board, e, alpha, beta, ply, info, stats, options);
    }
    short bound = v >= beta ? LOWER_BOUND : (v <= alpha ? UPPER_BOUND : EXACT_SCORE);
    storeScore(key, transpositionTable.getMove(key), 1, v, bound, stats);
    return v;
}

int alphaBetaSearch(ChessBoard* board, short iterationDepth, short depth, short ply, bool isRoot, int alpha, int beta,
                    search_info* info, search_statistics* stats, search_options* options) {
    short flag = UPPER_BOUND;
    u64 key = board->zobristHashKey;
    board->searchDepth = depth;
    board->nextMovePhase[ply] = PICKER_NODE_ENTERED;
    board->nextMoveIndex[ply] = -1;
    countCallTowardsTimeCheck(board, info, stats, options);
    // The last per-ply row is the horizon whatever depth is left.
    if (depth <= 0 || ply >= MAX_PLY - 1)
        return searchHorizonNode(board, depth, alpha, beta, ply, info, stats, options);
    int tableScore;
    // A root that searches only some of its moves cannot take the score of
    // the whole position.
    bool filteredRoot = isRoot && info->rootFilter;
    if (!filteredRoot && transpositionTable.probeHash(key, depth, alpha, beta, tableScore)) {
        stats->hashHits++;
        return tableScore;
    }
    board->nextMovePhase[ply] = PICKER_BEFORE_NULL_MOVE;
    int nullScore;
    if (shouldDoNullMove(board, info) &&
        nullMoveFailsHigh(board, iterationDepth, depth, ply, alpha, beta, nullScore, info, stats, options))
        return nullScore;

    short ownKing = board->whiteToMove ? WHITE_KING : BLACK_KING;
    bool legalFound = false, repetition = false;
    Move bestMove = 0, move;
    // With helpers, a move after the first whose position another thread is
    // searching waits until the node's other moves are through.
    BusyPositions* busy = depth >= DEFER_MIN_DEPTH ? info->busy : nullptr;
    DeferredMoves deferred;
    int rootMoveNumber = 0;
    board->nextMovePhase[ply] = PICKER_START;
    while ((move = nextMoveToSearch(board, ply, deferred)) != NO_MOVE) {
        if (filteredRoot && !info->rootFilter->admits(move)) continue;
        makeMoveAndPrefetch(board, move);
        MadeMoveGuard made(board, move);
        if (isNotPawnMoveOrCapture(move) && checkForRepetition(board)) repetition = true;
        if (busy && legalFound && deferred.canPutOff() && busy->busy(board->zobristHashKey)) {
            deferred.putOff(move);
            made.takeBack();
            continue;
        }
        stats->nodes++;
        if (isKingInCheck(board, ownKing)) {
            made.takeBack();
            continue;
        }
        int childDepth = getSearchDepthWithExtensions(depth, board, move);
        u64 nodesBefore = stats->nodes;
        legalFound = true;
        if (isRoot && options->rootMoveListener)
            options->rootMoveListener(move, ++rootMoveNumber, getSecondsSinceSearchStarted(info));
        info->nullMoveInProgress = false;
        BusyMark searching(busy, board->zobristHashKey);
        int v = -alphaBetaSearch(board, iterationDepth, (short)childDepth, ply + 1, false, -beta, -alpha, info, stats,
                                 options);
        board->searchDepth = depth;
        if (v >= beta) {
            stats->cutoffs++;
            made.takeBack();
            addKillerMove(board, move, depth);
            storeScore(key, move, depth, beta, LOWER_BOUND, stats);
            return beta;
        }
        if (v > alpha) {
            if (isRoot) {
                info->bestRootMove = move;
                if (options->analysisMode && info->searchesBestLine)
                    reportRootImprovement(board, move, v, iterationDepth, info, stats, options);
            }
            alpha = v;
            bestMove = move;
            flag = EXACT_SCORE;
        }
        if (isRoot && options->printRootMoves)
            printRootMove(board, move, v, stats->nodes - nodesBefore, iterationDepth);
        made.takeBack();
    }
    if (!legalFound) {
        alpha = isKingInCheck(board, ownKing) ? ply - MATE_SCORE : 0;
        flag = EXACT_SCORE;
    } else if (repetition) {
        alpha = 0;
        flag = EXACT_SCORE;
    }
    storeScore(key, bestMove, depth, alpha, flag, stats);
    return alpha;
}

int quiescentSearch(ChessBoard* board, int alpha, int beta, int ply, search_info* info, search_statistics* stats,
                    search_options* options) {
    enterQuiescentNode(board, ply, info, stats, options);
    // The position is evaluated before the table is read: the parent asked for
    // the table slot after making the move, and the evaluation hides most of
    // the wait for it. An evaluation that the table makes unneeded changes
    // nothing the parent keeps: the game phase it may set is restored when
    // the move is taken back.
    int e = evaluateBoard<false>(board);
    int tableScore;
    if (transpositionTable.probeHash(board->zobristHashKey, 0, alpha, beta, tableScore)) {
        stats->hashHits++;
        return tableScore;
    }
    return searchEvaluatedQuiescentNode(board, e, alpha, beta, ply, info, stats, options);
}

// The rest of a quiescence node once its evaluation `e` is known and the table
// has nothing that settles it.
static int searchEvaluatedQuiescentNode(ChessBoard* board, int e, int alpha, int beta, int ply, search_info* info,
                                        search_statistics* stats, search_options* options) {
    u64 key = board->zobristHashKey;
    bool searchesMoves = ply < MAX_PLY;
    short flag = searchesMoves ? UPPER_BOUND : EXACT_SCORE;
    board->searchDepth = -1;
    if (e > MATE_BOUND || e < -MATE_BOUND) {
        e = e > 0 ? e - ply : e + ply;
        storeScore(key, 0, 0, e, EXACT_SCORE, stats);
        return e;
    }
    stats->maxQuiescentPly = std::max(stats->maxQuiescentPly, ply);
    if (e >= beta) {
        storeScore(key, 0, 0, beta, LOWER_BOUND, stats);
        return beta;
    }
    if (e > alpha) {
        alpha = e;
        flag = EXACT_SCORE;
    }
    Move bestMove = 0;
    if (searchesMoves) {
        board->nextMovePhase[ply] = PICKER_START;
        while (board->nextMovePhase[ply] != PICKER_EXHAUSTED) {
            Move move = getNextMove(board, board->whiteToMove, true, ply);
            if (move == NO_MOVE) continue;
            short ownKing = board->whiteToMove ? WHITE_KING : BLACK_KING;
            makeMoveAndPrefetch(board, move);
            MadeMoveGuard made(board, move);
            stats->nodes++;
            if (!isKingInCheck(board, ownKing)) {
                int v = -quiescentSearch(board, -beta, -alpha, ply + 1, info, stats, options);
                if (v >= beta) {
                    made.takeBack();
                    stats->cutoffs++;
                    storeScore(key, move, 1, beta, LOWER_BOUND, stats);
                    return beta;
                }
                if (v > alpha) {
                    alpha = v;
                    bestMove = move;
                    flag = EXACT_SCORE;
                }
            }
            made.takeBack();
        }
    }
    storeScore(key, bestMove, 1, alpha, flag, stats);
    return alpha;
}

// ---- Iterative deepening ----

// The first helper searches the depth the deciding thread searches, every
// other one a ply deeper, the rest alternate. Threads on one depth race:
// each finds in the table the subtrees the other has finished, and the
// search moves on as soon as either is through (the deciding thread then
// takes the helper's finished iteration, below). A helper that falls behind
// the deciding thread drops its iteration, whose results the deciding
// thread could no longer use, and catches up. Keeping every helper a ply
// ahead instead was slower: the deciding thread's iterations grew.
//
// A helper's search: full-window iterations, each `lead` plies deeper than
// the deciding thread's current one (and deeper than the helper's last),
// until the deciding thread's search ends or the depth bound is reached. Their results
// reach the deciding thread through the table; the full window gives the
// root an exact score, which the deciding thread can take whatever its own
// window.
static void helpSearch(ChessBoard* board, HelperLink* link, search_statistics* stats, int lead, timeval searchStart) {
    timeToNextCheck = TIME_CHECK_INTERVAL;
    search_options options = fixedDepthSearchOptions(0);
    search_info info{searchStart, false, link, nullptr, link->busy};
    RootMoveFilter searchable{searchableRootMoves(board, *link->options)};
    if (restrictsRootMoves(board, *link->options)) info.rootFilter = &searchable;
    while (!link->stop->load(std::memory_order_relaxed)) {
        link->depth = std::max(link->depth + 1, link->deciderDepth->load(std::memory_order_relaxed) + lead);
        if (link->depth > link->maxDepth) break;
        info.nullMoveInProgress = false;
        try {
            int score = alphaBetaSearch(board, (short)link->depth, (short)link->depth, 0, true, -INFINITE_SCORE,
                                        INFINITE_SCORE, &info, stats, &options);
            reportFinishedIteration(link, link->depth, score);
        } catch (TimeoutException&) {
        }
    }
    link->nodes.store(stats->nodes, std::memory_order_relaxed);
}

bool shouldAbortIterativeDeepening(int score) { return score > FOUND_MATE_SCORE; }

static bool deepestIterationDone(int depth, search_options* options) {
    return depth >= MAX_ITERATION_DEPTH || (options->maxDepth > 0 && depth >= options->maxDepth);
}

// The next iteration takes a few times as long as all before it together:
// started this late, it would only be cut off by the clock.
static bool noTimeForAnotherIteration(timeval* searchStart, search_options* options) {
    if (options->analysisMode || options->softTimeLimit <= 0) return false;
    timeval now;
    getCurrentTime(&now);
    return pastSoftTimeLimit(*options, getSecondsDiff(searchStart, &now));
}

// The line the root's table entry starts, after the root move `move`.
static MoveLinkedList lineAfterRootMove(ChessBoard* board, Move move) {
    MoveLinkedList line;
    line.add(move);
    processMove(board, move);
    extractPV(board, line);
    unprocessMove(board, move);
    return line;
}

// A root score outside the iteration's window, with the line the root's
// table entry starts (none after a fail low).
static void reportRootBound(ChessBoard* board, int depth, int score, int beta, search_info* info,
                            const search_statistics& statistics, search_options* options) {
    if (!options->iterationListener) return;
    MoveLinkedList line;
    extractPV(board, line);
    reportBound(depth, score, beta, line, reportedStatistics(info, statistics), getSecondsSinceSearchStarted(info),
                options);
}

// Puts a table of its own in the place of the search's table while it
// lives, also when a timeout ends it.
class TableExchange {
public:
    explicit TableExchange(TranspositionTable& other) : other(other) { transpositionTable.swap(other); }
    ~TableExchange() { transpositionTable.swap(other); }
    TableExchange(const TableExchange&) = delete;
    TableExchange& operator=(const TableExchange&) = delete;

private:
    TranspositionTable& other;
};

// The lines after the best one of a multi-line iteration at `depth`: each the
// best of the root moves the lines before it left, searched with the full
// window. They search on a table and killers of their own, with the helpers
// held, so that the best line searches on what it would have had alone and
// gives the single line's move and score.
static void searchFurtherLines(ChessBoard* board, int depth, const std::vector<Move>& searchable,
                               std::vector<SearchLine>& lines, TranspositionTable& furtherTable, HelperThreads& helpers,
                               search_info* info, search_statistics& statistics, search_options* options) {
    search_info further = *info;
    further.searchesBestLine = false;
    Move killers1[MAX_PLY], killers2[MAX_PLY];
    memcpy(killers1, board->killerMoves1, sizeof(killers1));
    memcpy(killers2, board->killerMoves2, sizeof(killers2));
    helpers.stop();
    TableExchange exchange(furtherTable);
    while ((int)lines.size() < options->lines) {
        RootMoveFilter left = movesLeftForNextLine(searchable, lines);
        if (left.admitted.empty()) break;
        further.rootFilter = &left;
        further.bestRootMove = 0;
        further.nullMoveInProgress = false;
        int score = alphaBetaSearch(board, (short)depth, (short)depth, 0, true, -INFINITE_SCORE, INFINITE_SCORE,
                                    &further, &statistics, options);
        if (further.bestRootMove == 0) break;
        lines.push_back(SearchLine{score, lineAfterRootMove(board, further.bestRootMove)});
    }
    memcpy(board->killerMoves1, killers1, sizeof(killers1));
    memcpy(board->killerMoves2, killers2, sizeof(killers2));
}

// The table of the further lines of a multi-line search, made at its first
// use; false when the system cannot give the memory (the search then
// reports its best line alone).
static bool readyFurtherTable(std::unique_ptr<TranspositionTable>& table) {
    if (table) return true;
    try {
        table = std::make_unique<TranspositionTable>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Searches depth 2, 3, ... until a mate, the depth bound or the clock ends it;
// leaves the first move of the last completed iteration's line in bestMove,
// which keeps it when the time-out ends an iteration.
static void deepen(ChessBoard* board, search_options* options, timeval* searchStart, search_statistics& statistics,
                   Move& bestMove, HelperThreads& helpers) {
    int depth = FIRST_ITERATION_DEPTH - 1, lastScore = 0;
    bool haveScore = false;
    std::vector<Move> searchable = searchableRootMoves(board, *options);
    RootMoveFilter searchableFilter{searchable};
    std::unique_ptr<TranspositionTable> furtherTable;
    while (true) {
        depth++;
        timeval iterationStart;
        getCurrentTime(&iterationStart);
        search_info info{*searchStart, false, nullptr, &helpers, helpers.busy()};
        if (restrictsRootMoves(board, *options)) info.rootFilter = &searchableFilter;
        helpers.follow(depth);
        timeToNextCheck = TIME_CHECK_INTERVAL;
        int alpha = haveScore ? lastScore - 50 : -INFINITE_SCORE;
        int beta = haveScore ? lastScore + 50 : INFINITE_SCORE;
        int score;
        bool takenFromHelper = false;
        try {
            score =
                alphaBetaSearch(board, (short)depth, (short)depth, 0, true, alpha, beta, &info, &statistics, options);
        } catch (const HelperFinishedFirst&) {
            // The helper's exact score stands for this iteration, and its
            // line starts at the root's table entry, which it wrote last.
            auto finished = *helpers.finishedFirst();
            depth = finished.depth;
            score = finished.score;
            takenFromHelper = true;
        }
        if (!takenFromHelper &&
            ((score == alpha && alpha != -INFINITE_SCORE) || (score == beta && beta != INFINITE_SCORE))) {
            reportRootBound(board, depth, score, beta, &info, statistics, options);
            haveScore = false;
            depth--;
            continue;
        }
        lastScore = score;
        haveScore = true;
        MoveLinkedList line;
        extractPV(board, line);
        if (line.size() == 0) {
            // The helpers are held while the table is emptied under them.
            helpers.stop();
            transpositionTable.clear();
            helpers.start(board, *searchStart, options);
            depth--;
            // Such a retry may be too small to reach the clock check inside the search.
            if (!options->analysisMode && pastTimeLimit(*options, getSecondsSinceSearchStarted(&info)))
                throw TimeoutException();
            continue;
        }
        bestMove = line.getFirst();
        std::vector<SearchLine> lines{{score, line}};
        if (options->lines > 1 && readyFurtherTable(furtherTable)) {
            searchFurtherLines(board, depth, searchable, lines, *furtherTable, helpers, &info, statistics, options);
            helpers.start(board, *searchStart, options);
            orderLines(lines);
        }
        timeval now;
        getCurrentTime(&now);
        reportLines(board, lines, depth, reportedStatistics(&info, statistics), getSecondsDiff(&iterationStart, &now),
                    getSecondsDiff(searchStart, &now), options);
        if (shouldAbortIterativeDeepening(score) || deepestIterationDone(depth, options) ||
            noTimeForAnotherIteration(searchStart, options))
            break;
    }
}

int getMove_iterativeDeepening(ChessBoard* board, search_options* options) {
    search_statistics statistics;
    return classicSearch(board, options, &statistics);
}

Move classicSearch(ChessBoard* board, search_options* options, search_statistics* statistics) {
    timeval searchStart;
    getCurrentTime(&searchStart);
    evaluateBoard<false>(board);
    Move bestMove = 0;
    int maxDepth = options->maxDepth > 0 ? std::min(options->maxDepth, MAX_ITERATION_DEPTH) : MAX_ITERATION_DEPTH;
    HelperThreads helpers(std::max(0, std::min(options->threads, MAX_SEARCH_THREADS) - 1), maxDepth, helpSearch);
    if (firstLegalMove(board) != 0) {
        helpers.start(board, searchStart, options);
        try {
            deepen(board, options, &searchStart, *statistics, bestMove, helpers);
        } catch (TimeoutException&) {
            if (options->printStatistics) std::cerr << "\ttimed out" << std::endl;
        }
    }
    helpers.stop();
    helpers.addStatistics(*statistics);
    transpositionTable.clear();
    ancientSwitch = !ancientSwitch;
    return bestMove;
}
