#include "movechoice.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "modernsearch.h"
#include "move.h"
#include "openbook.h"
#include "search.h"
#include "searchlines.h"
#include "tablebases.h"

namespace {

// The tighter of a caller's limit (0 for none) and the level's.
template <typename T>
T tighterLimit(T callers, T levels) {
    return callers > 0 ? std::min(callers, levels) : levels;
}

// The lines of the last iteration a search completed, with what its report
// said of the search, to report the chosen line as it was found.
struct LastIteration {
    std::vector<SearchLine> lines;
    int depth = 0;
    search_statistics stats;
    double seconds = 0;

    void take(const IterationReport& report) {
        if (report.lineNumber == 1) lines.clear();
        lines.push_back(SearchLine{report.score, report.line});
        depth = report.depth;
        stats = report.stats;
        seconds = report.seconds;
    }
};

// Below full strength: the modern search within the level's budget, then
// the level's choice among the lines of its last completed iteration.
Move moveBelowFullStrength(ChessBoard* board, search_options* options, double level, std::mt19937_64& random) {
    StrengthBudget budget = strengthBudgetForMove(level, random);
    search_options levelled = *options;
    levelled.kind = SearchKind::Modern;
    levelled.maxDepth = tighterLimit(options->maxDepth, budget.depth);
    levelled.maxNodes = tighterLimit(options->maxNodes, budget.nodes);
    levelled.lines = std::max(options->lines, budget.lines);
    LastIteration last;
    levelled.iterationListener = [&last, options](const IterationReport& report) {
        if (report.bound == ScoreBound::Exact) last.take(report);
        if (report.lineNumber <= options->lines && options->iterationListener) options->iterationListener(report);
    };
    Move searched = getMoveWithoutBook(board, &levelled);
    if (last.lines.empty()) return searched;
    size_t chosen = chooseLine(last.lines, budget, random);
    SearchLine& line = last.lines[chosen];
    std::cerr << "strength level " << level << ": plays " << MoveToString(line.moves.getFirst()) << ", line "
              << chosen + 1 << " of " << last.lines.size() << ", score " << line.score << std::endl;
    if (chosen != 0 && options->iterationListener)
        options->iterationListener(
            IterationReport{last.depth, line.score, ScoreBound::Exact, 1, line.moves, last.stats, last.seconds});
    return line.moves.getFirst();
}

}  // namespace

Move chooseMove(ChessBoard* board, search_options* options, const StrengthSettings& settings, std::mt19937_64& random,
                bool bookAllowed) {
    if (!limitsStrength(settings)) return bookAllowed ? getMove(board, options) : getMoveWithoutBook(board, options);
    if (bookAllowed) {
        Move book = getMoveForPosition(board);
        if (book != NO_MOVE) return book;
    }
    return moveBelowFullStrength(board, options, strengthLevel(settings), random);
}

const char* searchKindName(SearchKind kind) {
    return kind == SearchKind::Modern ? MODERN_SEARCH_NAME : CLASSIC_SEARCH_NAME;
}

bool parseSearchKind(const std::string& name, SearchKind& kind) {
    if (name == CLASSIC_SEARCH_NAME) kind = SearchKind::Classic;
    else if (name == MODERN_SEARCH_NAME) kind = SearchKind::Modern;
    else return false;
    return true;
}

int getMove(ChessBoard* board, search_options* options) {
    Move book = getMoveForPosition(board);
    if (book != NO_MOVE) return book;
    return getMoveWithoutBook(board, options);
}

int getMoveWithoutBook(ChessBoard* board, search_options* options) {
    board->gamePhase = MIDDLEGAME_PHASE;
    return getMoveFromSearch(board, options);
}

int getMoveFromSearch(ChessBoard* board, search_options* options) {
    search_statistics statistics;
    return searchWithStatistics(board, options, &statistics);
}

// The one place where the options choose the search. The classic search
// plays without the endgame tables, as its design has it.
Move searchWithStatistics(ChessBoard* board, search_options* options, search_statistics* statistics) {
    if (options->kind == SearchKind::Classic) return classicSearch(board, options, statistics);
    if (Move tablebaseMove = tablebaseRootMove(board, options, statistics)) return tablebaseMove;
    return modernSearch(board, options, statistics);
}
