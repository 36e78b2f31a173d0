/*
 * Decides which root moves a search may play and passes its results on to the statistics output
 * and the listener. The legal moves are narrowed by the caller's searchMoves, then for a further
 * line by the first moves of the lines already found. Lines need ordering before they are
 * reported, since a line's number is its place in the vector.
 */
#include "searchlines.h"

#include <algorithm>

#include "movegen.h"
#include "searchreport.h"

// Plies the modern search's mate search goes beyond the mate's own length:
// its reductions may hide a mate until then (a mate in two with a quiet
// queen sacrifice showed at depth 6).
static const int MODERN_MATE_EXTRA_PLIES = 4;

std::vector<Move> legalRootMoves(ChessBoard* board) {
    Move moves[MAX_MOVES];
    // The inner call fills the array with captures and returns their end, where the other moves
    // are then appended.
    Move* end = generateNonCaptures(board, board->whiteToMove, generateCaptures(board, board->whiteToMove, moves));
    std::vector<Move> legal;
    for (Move* m = moves; m < end; m++)
        if (isLegalMove(board, *m)) legal.push_back(*m);
    return legal;
}

std::vector<Move> searchableRootMoves(ChessBoard* board, const search_options& options) {
    // Going through the legal moves, not the names, drops illegal and repeated names.
    std::vector<Move> legal = legalRootMoves(board);
    std::vector<Move> named;
    for (Move move : legal)
        if (std::find(options.searchMoves.begin(), options.searchMoves.end(), move) != options.searchMoves.end())
            named.push_back(move);
    return named.empty() ? legal : named;
}

bool restrictsRootMoves(ChessBoard* board, const search_options& options) {
    return !options.searchMoves.empty() && searchableRootMoves(board, options).size() < legalRootMoves(board).size();
}

RootMoveFilter movesLeftForNextLine(const std::vector<Move>& searchable, const std::vector<SearchLine>& found) {
    RootMoveFilter left;
    for (Move move : searchable) {
        bool taken = std::any_of(found.begin(), found.end(), [&](const SearchLine& line) {
            // A line without moves has a null head and takes no move away.
            return line.moves.head && line.moves.head->move == move;
        });
        if (!taken) left.admitted.push_back(move);
    }
    return left;
}

void orderLines(std::vector<SearchLine>& lines) {
    if (lines.size() < 2) return;
    // Scores 30, 10, 45 become 30, 45, 10; equal scores keep the order they were found in.
    std::stable_sort(lines.begin() + 1, lines.end(),
                     [](const SearchLine& a, const SearchLine& b) { return a.score > b.score; });
}

void reportLines(ChessBoard* board, std::vector<SearchLine>& lines, int depth, const search_statistics& stats,
                 double iterationSeconds, double searchSeconds, search_options* options) {
    for (size_t i = 0; i < lines.size(); i++) {
        outputStats(board, stats, depth, lines[i].score, lines[i].moves, iterationSeconds, options);
        if (options->iterationListener)
            options->iterationListener(IterationReport{depth, lines[i].score, ScoreBound::Exact, (int)i + 1,
                                                       lines[i].moves, stats, searchSeconds});
    }
}

void reportBound(int depth, int score, int beta, MoveLinkedList& line, const search_statistics& stats,
                 double searchSeconds, search_options* options) {
    if (!options->iterationListener) return;
    // A score inside the window would pass for an upper bound, so call this only for one outside
    // it.
    ScoreBound bound = score >= beta ? ScoreBound::Lower : ScoreBound::Upper;
    options->iterationListener(IterationReport{depth, score, bound, 1, line, stats, searchSeconds});
}

int mateSearchDepth(int moves, SearchKind kind) {
    // A mate in 3 takes 5 plies, three moves and two replies: depth 5, or 9 for the modern search.
    return 2 * moves - 1 + (kind == SearchKind::Modern ? MODERN_MATE_EXTRA_PLIES : 0);
}

// A mate in 2 scores at least MATE_SCORE - 3.
bool mateWithin(int score, int moves) { return score > FOUND_MATE_SCORE && MATE_SCORE - score <= 2 * moves - 1; }
