// The modern search, the engine's stronger one, chosen by the options: a
// principal variation search with aspiration windows, a table kept between
// moves, null-move pruning, late move reductions and the pruning near the
// horizon that strong engines share; time use that follows the search. It
// plays on the same board, moves and evaluation as the classic search.
#pragma once

#include "board.h"
#include "searchrecords.h"

// Searches until the clock, the depth bound or a found mate ends it; answers
// the first move of the last completed iteration's line (0 when none
// completed) and leaves the counters of all threads in `statistics`. The
// options' table carries what the search learnt to the next one.
Move modernSearch(ChessBoard* board, search_options* options, search_statistics* statistics);
