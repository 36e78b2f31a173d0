/*
 * Builds the text and counters of a search's reports, and recovers a principal variation by
 * playing the table's moves on the board one after another, then taking them back.
 */
#include "searchreport.h"

#include <iostream>

#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "searchthreads.h"
#include "transpositiontable.h"

search_statistics reportedStatistics(search_info* info, const search_statistics& stats) {
    search_statistics reported = stats;
    reported.nodes = nodesOfAllThreads(info, stats);
    return reported;
}

void extractPV(ChessBoard* board, MoveLinkedList& line) {
    std::set<u64> seen;
    extractPVHelper(board, line, seen);
}

void extractPVHelper(ChessBoard* board, MoveLinkedList& line, std::set<u64>& seen) {
    Move move = transpositionTable.getMove(board->zobristHashKey);
    // The table does not compare keys: a move stored for another position is
    // followed only when it is a legal move here.
    if (move == 0 || !MoveIsLegal(board, move) || !isLegalMove(board, move)) return;
    if (!processMove(board, move)) return;
    line.add(move);
    // The set holds the positions reached, so a cycle in the table ends the recursion. The
    // starting position is not entered beforehand: a line returning to it repeats its first move
    // before it ends.
    if (seen.insert(board->zobristHashKey).second) extractPVHelper(board, line, seen);
    else line.add(NO_MOVE);
    unprocessMove(board, move);
}

void outputStats(ChessBoard*, const search_statistics& statistics, int depth, int score, MoveLinkedList& line,
                 double seconds, search_options* options) {
    if (!options->printStatistics) return;
    // Time is printed in whole hundredths of a second, cut off, not rounded.
    std::cerr << depth << " " << score << " " << (long)(seconds * 100) << " " << statistics.nodes << " "
              << line.toMoveString() << std::endl;
}
