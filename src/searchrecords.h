// The records every search and every caller of a search speak: the options a
// caller hands over, the per-iteration bookkeeping, the counters, the
// exception that ends a timed search, and the score bounds of mates.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sys/time.h>

#include "common.h"
#include "scores.h"
#include "movelinkedlist.h"

struct search_info;
struct search_statistics;
struct search_options;
struct HelperLink;
class HelperThreads;
class BusyPositions;
class ModernTable;
struct NnueNet;

// The root moves a search may choose from.
struct RootMoveFilter {
    std::vector<Move> admitted;
    bool admits(Move move) const { return std::find(admitted.begin(), admitted.end(), move) != admitted.end(); }
};

// Answers one line that arrived on standard input while a search runs
// (nullptr at the end of input); true ends the search.
typedef std::function<bool(const std::string* line, search_info* info, search_statistics* stats,
                           search_options* options)>
    SearchInputHandler;
// Whether a reported score is the line's own or only a bound: the root's
// window cut the search off above (Lower) or below (Upper) it.
enum class ScoreBound { Exact, Lower, Upper };

// One report of a search: a line of a completed iteration (the best line, or
// with several lines, one of them), or a score outside the root's window
// while the iteration goes on; with the counters of the whole search and the
// seconds since it started.
struct IterationReport {
    int depth;
    int score;
    ScoreBound bound;
    // 1 for the best line, 2 for the next best, and so on.
    int lineNumber;
    MoveLinkedList& line;
    const search_statistics& stats;
    double seconds;
};
typedef std::function<void(const IterationReport& report)> IterationListener;
// Told of each root move as the search starts on it: the move, its number
// among the root's moves in this iteration, and the seconds since the search
// started.
typedef std::function<void(Move move, int number, double seconds)> RootMoveListener;

// The two searches the engine offers: the classic one, which the engine has
// always played and which stays its default, and the modern one, stronger,
// with its own trees.
enum class SearchKind { Classic, Modern };

struct search_options {
    bool analysisMode;
    bool printStatistics;
    bool printRootMoves;
    // Seconds the search may think on its clock (see clockStart).
    float timeLimit;
    // Depth at which iterative deepening stops; 0 for none (the clock decides).
    int maxDepth;
    // Seconds on the clock after which no new iteration is started, as it
    // could not finish within timeLimit; 0 for none (every iteration runs
    // until timeLimit).
    float softTimeLimit;
    // Seconds into the search at which its clock started: 0, or for a ponder
    // search the moment of the ponder hit. Both limits count from then: the
    // time spent pondering on the move the opponent played is free.
    float clockStart;
    // Nodes after which the search ends at its next clock check; 0 for none.
    u64 maxNodes;
    // Threads that search together, sharing the transposition table: the
    // calling thread decides the move, the others only fill the table.
    int threads;
    SearchKind kind;
    // The table the modern search keeps from one search to the next; a
    // search without one has a table of its own for its duration.
    ModernTable* modernTable;
    // Megabytes of the modern search's table for this search, as the front
    // end's hash option sets it; 0 for the default size.
    int tableMegabytes;
    // The root moves the search chooses from; empty for all of them.
    std::vector<Move> searchMoves;
    // How many of the best root moves each iteration reports, each with its line.
    int lines;
    // Moves within which a mate is searched for: one found ends the search;
    // 0 for no mate search.
    int mateMoves;
    // Standard input is polled during the search only when this is set.
    SearchInputHandler inputHandler;
    IterationListener iterationListener;
    RootMoveListener rootMoveListener;
    // The net the modern search evaluates with; null for its handcrafted
    // evaluation. The classic search does not look at it.
    const NnueNet* network;
    search_options()
        : analysisMode(false),
          printStatistics(false),
          printRootMoves(false),
          timeLimit(0),
          maxDepth(0),
          softTimeLimit(0),
          clockStart(0),
          maxNodes(0),
          threads(1),
          kind(SearchKind::Classic),
          modernTable(nullptr),
          tableMegabytes(0),
          lines(1),
          mateMoves(0),
          network(nullptr) {}
};

// The protocols' option for the number of best lines a search reports.
const char* const LINES_OPTION = "MultiPV";
const int MIN_SEARCH_LINES = 1;
const int MAX_SEARCH_LINES = 256;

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
    // Set when the root searches only some of its moves.
    const RootMoveFilter* rootFilter = nullptr;
    // Whether the thread searches the best line of its iteration: not while
    // the deciding thread searches the further lines of a multi-line
    // iteration, when it takes no iteration a helper finished first and
    // reports no root move as the best.
    bool searchesBestLine = true;
    // The move the classic search found best at the root, in its last root search.
    Move bestRootMove = 0;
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
