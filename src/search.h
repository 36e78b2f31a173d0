// Move ordering, alpha-beta and quiescence search, iterative deepening, the
// search records with the clock and time-out check, and the statistics line.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include <sys/time.h>

#include "board.h"
#include "eval.h"
#include "movelinkedlist.h"

struct search_info;
struct search_statistics;
struct search_options;

// Answers one line that arrived on standard input while a search runs
// (nullptr at the end of input); true ends the search.
typedef std::function<bool(const std::string* line, search_info* info, search_statistics* stats,
                           search_options* options)>
    SearchInputHandler;
// Told of every completed iteration: its depth, score and line, the counters
// of the whole search and the seconds since it started.
typedef std::function<void(int depth, int score, MoveLinkedList& line, const search_statistics& stats,
                           double seconds)>
    IterationListener;

struct search_options {
    bool analysisMode;
    bool printStatistics;
    bool printRootMoves;
    float timeLimit;
    // Depth at which iterative deepening stops; 0 for none (the clock decides).
    int maxDepth;
    // Seconds after which no new iteration is started, as it could not finish
    // within timeLimit; 0 for none (every iteration runs until timeLimit).
    float softTimeLimit;
    // Nodes after which the search ends at its next clock check; 0 for none.
    u64 maxNodes;
    // Threads that search together, sharing the transposition table: the
    // calling thread decides the move, the others only fill the table.
    int threads;
    // Standard input is polled during the search only when this is set.
    SearchInputHandler inputHandler;
    IterationListener iterationListener;
    search_options()
        : analysisMode(false), printStatistics(false), printRootMoves(false), timeLimit(0), maxDepth(0),
          softTimeLimit(0), maxNodes(0), threads(1) {}
};

// A search for the move to play within `seconds`, reporting each iteration
// on standard error. Once half the time is spent, the search plays the move
// of its last completed iteration instead of starting another.
search_options timedSearchOptions(float seconds);
// A silent search that the clock never stops, ended by its depth.
search_options fixedDepthSearchOptions(int depth);

const int MIN_SEARCH_THREADS = 1;
const int MAX_SEARCH_THREADS = 256;

// The positions the threads of one search are searching right now, one slot
// per key's low bits; a slot another position took over only makes a thread
// miss a busy position.
class BusyPositions {
public:
    bool busy(u64 key) const { return slot(key).load(std::memory_order_relaxed) == key; }
    void enter(u64 key) { slot(key).store(key, std::memory_order_relaxed); }
    void leave(u64 key) { slot(key).compare_exchange_strong(key, 0, std::memory_order_relaxed); }

private:
    static const int SLOTS = 1 << 14;
    std::atomic<u64>& slot(u64 key) const { return slots[key & (SLOTS - 1)]; }
    mutable std::array<std::atomic<u64>, SLOTS> slots{};
};

// What ties a helper thread to the search it helps: the signal that ends it,
// the depth the deciding thread is searching, where it tells of the
// iterations it finishes, and the nodes it has searched so far, for the
// reports of the whole search.
struct HelperLink {
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<int>* deciderDepth = nullptr;
    std::atomic<u64>* deepestFinished = nullptr;
    BusyPositions* busy = nullptr;
    // The deepest iteration the search may run.
    int maxDepth = 0;
    // The depth of the helper's own iteration; only the helper touches it.
    int depth = 0;
    std::atomic<u64> nodes{0};
};
class HelperThreads;

struct search_info {
    timeval startTime;
    bool nullMoveInProgress;
    // Set in a helper thread.
    HelperLink* helper = nullptr;
    // Set in the deciding thread of a search with helpers.
    const HelperThreads* helpers = nullptr;
    // Set in every thread of a search with helpers.
    BusyPositions* busy = nullptr;
};

struct search_statistics {
    u64 nodes = 0;
    u64 cutoffs = 0;
    u64 hashHits = 0;
    u64 hashWrites = 0;
    int maxQuiescentPly = 0;
};

class TimeoutException {};

// The stages of the move picker at a ply (nextMovePhase): the search sets the
// first three, the picker the last two; the move loop ends at PICKER_EXHAUSTED.
const int PICKER_NODE_ENTERED = 0;
const int PICKER_BEFORE_NULL_MOVE = 1;
const int PICKER_START = 2;
const int PICKER_SERVING = 3;
const int PICKER_EXHAUSTED = 4;

// A side mated p plies below the root scores p - MATE_SCORE; a root score
// above FOUND_MATE_SCORE is a mate found for the side to move.
const int FOUND_MATE_SCORE = MATE_SCORE - 50;
// An evaluation beyond MATE_BOUND is a mate on the board.
const int MATE_BOUND = MATE_SCORE - 1000;

// Search calls left until the next clock check, one count per thread.
extern thread_local int timeToNextCheck;
extern std::deque<std::string> analysisMessages;

// Clock and time-out check.
void getCurrentTime(timeval* time);
double getSecondsDiff(timeval* from, timeval* to);
double getSecondsSinceSearchStarted(search_info* info);
bool checkForInputDuringSearch();
// The input handler of analysis mode: answers ".", queues any other command in
// analysisMessages and ends the search for it.
bool answerAnalysisLine(const std::string* line, search_info* info, search_statistics* stats,
                        search_options* options);
// The nodes of the whole search so far: this thread's and its helpers'.
u64 nodesOfAllThreads(search_info* info, const search_statistics& stats);
void checkTimeout(ChessBoard* board, search_info* info, search_statistics* stats, search_options* options);

// Move ordering and the move picker.
Move getNextMove(ChessBoard* board, bool white, bool quiescent, int ply);
Move* getAndSortMovesForBoard(ChessBoard* board, bool white, bool quiescent, int ply);
int getPriorityForMove(ChessBoard* board, Move move);
void addKillerMove(ChessBoard* board, Move move, int depth);

// Alpha-beta and quiescence search.
int alphaBetaSearch(ChessBoard* board, short iterationDepth, short depth, short ply, bool isRoot, int alpha, int beta,
                    search_info* info, search_statistics* stats, search_options* options);
int quiescentSearch(ChessBoard* board, int alpha, int beta, int ply, search_info* info, search_statistics* stats,
                    search_options* options);
int getSearchDepthWithExtensions(short& depth, ChessBoard*& board, int& move);
bool playerToMoveIsInCheck(ChessBoard* board);
bool movePushesPawnToSeventhRank(ChessBoard* board, int move, bool white);
bool movePushesPawnToSixthRank(ChessBoard* board, int move, bool white);
bool shouldDoNullMove(ChessBoard* board, search_info* info);

// Iterative deepening.
int getMove(ChessBoard* board, search_options* options);
// The move that getMove gives when the book does not know the position.
int getMoveWithoutBook(ChessBoard* board, search_options* options);
int getMoveFromSearch(ChessBoard* board, search_options* options);
int getMove_iterativeDeepening(ChessBoard* board, search_options* options);
bool shouldAbortIterativeDeepening(int score);
// The iterative deepening of a search without the book, leaving the counters
// of the whole search in `statistics`; options->maxDepth bounds the depth.
int searchWithStatistics(ChessBoard* board, search_options* options, search_statistics* statistics);

// Principal variation and the statistics line.
void extractPV(ChessBoard* board, MoveLinkedList& line);
void extractPVHelper(ChessBoard* board, MoveLinkedList& line, std::set<u64>& seen);
void outputStats(ChessBoard* board, const search_statistics& statistics, int depth, int score, MoveLinkedList& line,
                 double seconds, search_options* options);
