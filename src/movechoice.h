// The move request: this position's move under these options, whoever asks
// (either protocol, analysis, the tactics modes, the bench, the data
// generator). The book first, then the strength level; at full strength the
// one switch between the classic and the modern search, the endgame tables
// answering the modern one's root; below it the modern search within the
// level's budget and the level's choice among its best lines.
#pragma once

#include <random>
#include <string>

#include "board.h"
#include "searchrecords.h"
#include "strength.h"

// The names of the searches, as the command line and the protocols give them.
const char* const CLASSIC_SEARCH_NAME = "classic";
const char* const MODERN_SEARCH_NAME = "modern";
// The protocols' option that chooses the search.
const char* const SEARCH_OPTION = "Search";
const char* searchKindName(SearchKind kind);
// False when the name is neither search's.
bool parseSearchKind(const std::string& name, SearchKind& kind);

// The move of a game at the set strength: the book first when allowed, then
// at full strength the search the options choose, exactly as without
// levels; below it the modern search within the level's budget, and a
// choice among its best lines. The listener hears the lines the caller
// asked for, and finally the chosen one as the best line.
Move chooseMove(ChessBoard* board, search_options* options, const StrengthSettings& settings, std::mt19937_64& random,
                bool bookAllowed);

// At full strength: the book's move, else the search's (0 when no iteration
// completed).
int getMove(ChessBoard* board, search_options* options);
// The move that getMove gives when the book does not know the position: the
// position counts as past the opening.
int getMoveWithoutBook(ChessBoard* board, search_options* options);
// The search the options choose, with its counters thrown away.
int getMoveFromSearch(ChessBoard* board, search_options* options);
// The search the options choose, leaving the counters of the whole search
// in `statistics`; options->maxDepth bounds the depth.
Move searchWithStatistics(ChessBoard* board, search_options* options, search_statistics* statistics);
