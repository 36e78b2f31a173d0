// What a search reports: the principal variation stored in the table, the
// statistics line of an iteration, and the counters of all its threads.
#pragma once

#include <set>

#include "board.h"
#include "searchrecords.h"

void extractPV(ChessBoard* board, MoveLinkedList& line);
void extractPVHelper(ChessBoard* board, MoveLinkedList& line, std::set<u64>& seen);
void outputStats(ChessBoard* board, const search_statistics& statistics, int depth, int score, MoveLinkedList& line,
                 double seconds, search_options* options);
// The counters of a search for its reports: the nodes are those of all threads.
search_statistics reportedStatistics(search_info* info, const search_statistics& stats);
