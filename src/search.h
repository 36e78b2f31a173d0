// The classic search: move ordering, alpha-beta and quiescence search and
// iterative deepening, the engine's default. A move request reaches it
// through movechoice.h, which chooses between the searches.
#pragma once

#include "board.h"
#include "searchclock.h"
#include "searchlines.h"
#include "searchrecords.h"
#include "searchreport.h"
#include "searchthreads.h"

// The stages of the move picker at a ply (nextMovePhase): the search sets the
// first three, the picker the last two; the move loop ends at PICKER_EXHAUSTED.
const int PICKER_NODE_ENTERED = 0;
const int PICKER_BEFORE_NULL_MOVE = 1;
const int PICKER_START = 2;
const int PICKER_SERVING = 3;
const int PICKER_EXHAUSTED = 4;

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
int getMove_iterativeDeepening(ChessBoard* board, search_options* options);
bool shouldAbortIterativeDeepening(int score);
// The iterative deepening of a search without the book, leaving the counters
// of the whole search in `statistics`; options->maxDepth bounds the depth.
Move classicSearch(ChessBoard* board, search_options* options, search_statistics* statistics);
