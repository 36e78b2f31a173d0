// The root of a search and the lines it reports: which root moves a search
// may choose from, the best lines of a multi-line iteration and their
// report, and the mate search.
#pragma once

#include <vector>

#include "board.h"
#include "searchrecords.h"

// The legal moves of the position.
std::vector<Move> legalRootMoves(ChessBoard* board);
// The legal root moves named in the options' searchMoves; all legal moves
// when it names none of them.
std::vector<Move> searchableRootMoves(ChessBoard* board, const search_options& options);
// Whether the options leave some of the root's legal moves out.
bool restrictsRootMoves(ChessBoard* board, const search_options& options);

// One line of an iteration: its score and its moves, the root move first.
struct SearchLine {
    int score;
    MoveLinkedList moves;
};
// The root moves a further line of a multi-line iteration chooses from: the
// searchable ones less the first moves of the lines already found.
RootMoveFilter movesLeftForNextLine(const std::vector<Move>& searchable, const std::vector<SearchLine>& found);
// Puts the further lines of an iteration in the order of their scores. The
// best line stays first: its move is the search's, as with one line, even
// where a further line, searched apart with another window, scores above it.
void orderLines(std::vector<SearchLine>& lines);
// Reports the lines of a completed iteration at `depth`: the statistics
// lines (with the iteration's seconds) and the listener (with the search's).
void reportLines(ChessBoard* board, std::vector<SearchLine>& lines, int depth, const search_statistics& stats,
                 double iterationSeconds, double searchSeconds, search_options* options);
// Tells the listener of a root score outside the window of the iteration at
// `depth`: a lower bound when the score reached beta, else an upper bound.
void reportBound(int depth, int score, int beta, MoveLinkedList& line, const search_statistics& stats,
                 double searchSeconds, search_options* options);

// The deepest iteration of a search for a mate in `moves` moves: deep
// enough for the search to see one. The classic search sees every move to
// its depth; the modern one reduces some and goes a few plies further.
int mateSearchDepth(int moves, SearchKind kind);
// Whether `score` is a mate for the side to move in at most `moves` moves.
bool mateWithin(int score, int moves);
