// The endgame tables: the positions of few men whose outcome, and distance to
// mate, are known. The modern search reads them at the root (the quickest
// win, the slowest loss) and in its tree (win, draw or loss). They are set up
// between searches, once for the whole process: the reading library keeps
// one state for all threads.
#pragma once

#include <string>

#include "board.h"
#include "searchrecords.h"

const char* const TABLEBASE_PATH_OPTION = "GaviotaTbPath";
const char* const TABLEBASE_CACHE_OPTION = "GaviotaTbCache";
// Megabytes of the cache of table blocks read from disk.
const int DEFAULT_TABLEBASE_CACHE_MEGABYTES = 32;
const int MIN_TABLEBASE_CACHE_MEGABYTES = 1;
const int MAX_TABLEBASE_CACHE_MEGABYTES = 1024;
// A position the tables call won scores this, less the plies from the root,
// for the side to move: beyond every evaluation, below every mate.
const int TABLEBASE_WIN_SCORE = MATE_BOUND - 1;

// Whether this build reads tables at all.
bool tablebasesSupported();
// The folder of Debian's tables in the compression the engine reads, when
// that package is installed (and this build reads tables); else empty.
std::string defaultTablebasePath();
// Sets up the tables of the folders in `path` (separated by ';' or ':'; empty
// for none) with a cache of `cacheMegabytes`, in place of those before, and
// answers one line that tells what is in use: the tables found, or that the
// search goes without them and why.
std::string setUpTablebases(const std::string& path, int cacheMegabytes);
// The path and cache size last set up.
const std::string& tablebasePath();
int tablebaseCacheMegabytes();
// The most men of a position the tables in use hold; 0 when none are.
int tablebaseMen();

// The tables' value of a node below the root, from the blocks already in
// memory (no disk read): 0 for a draw, TABLEBASE_WIN_SCORE - ply for a win
// of the side to move and its negation for a loss. A win or a loss counts
// only where the last move was a capture or a pawn move, so that all fifty
// moves of the rule are ahead for the mate; a draw always counts. False when
// the tables do not answer.
bool tablebaseScore(ChessBoard* board, int ply, int& score);

// At the root of a search: a position the tables hold, with every root move's
// outcome known, is answered with the move that mates soonest, or else keeps
// the draw, or else is mated latest, of the moves the options let the
// search choose from. Each of the options' lines is reported as an iteration
// with its mate score (or 0) and its line along the tables' best moves. The
// move, or 0 when the tables do not answer.
Move tablebaseRootMove(ChessBoard* board, search_options* options, search_statistics* statistics);
