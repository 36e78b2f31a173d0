// The records every search and every caller of a search speak: the options a
// caller hands over, the per-iteration bookkeeping, the counters, the
// exception that ends a timed search, and the score bounds of mates.
#pragma once

#include <functional>
#include <string>

#include <sys/time.h>

#include "common.h"
#include "eval.h"
#include "movelinkedlist.h"

struct search_info;
struct search_statistics;
struct search_options;
struct HelperLink;
class HelperThreads;
class BusyPositions;
class ModernTable;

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

// The two searches the engine offers: the classic one, which the engine has
// always played and which stays its default, and the modern one, stronger,
// with its own trees.
enum class SearchKind { Classic, Modern };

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
    SearchKind kind;
    // The table the modern search keeps from one search to the next; a
    // search without one has a table of its own for its duration.
    ModernTable* modernTable;
    // Standard input is polled during the search only when this is set.
    SearchInputHandler inputHandler;
    IterationListener iterationListener;
    search_options()
        : analysisMode(false), printStatistics(false), printRootMoves(false), timeLimit(0), maxDepth(0),
          softTimeLimit(0), maxNodes(0), threads(1), kind(SearchKind::Classic),
          modernTable(nullptr) {}
};

// A search for the move to play within `seconds`, reporting each iteration
// on standard error. Once half the time is spent, the search plays the move
// of its last completed iteration instead of starting another.
search_options timedSearchOptions(float seconds);
// A silent search that the clock never stops, ended by its depth.
search_options fixedDepthSearchOptions(int depth);

const int MIN_SEARCH_THREADS = 1;
const int MAX_SEARCH_THREADS = 256;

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

// Adds the counters of `part` to `total`.
void addCounters(search_statistics& total, const search_statistics& part);

class TimeoutException {};

// A window edge no score reaches.
const int INFINITE_SCORE = 2147483647;
// A side mated p plies below the root scores p - MATE_SCORE; a root score
// above FOUND_MATE_SCORE is a mate found for the side to move.
const int FOUND_MATE_SCORE = MATE_SCORE - 50;
// An evaluation beyond MATE_BOUND is a mate on the board.
const int MATE_BOUND = MATE_SCORE - 1000;
