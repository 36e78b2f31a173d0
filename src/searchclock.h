// The clock of a search and the poll of standard input during it: every
// search thread counts its calls and, every TIME_CHECK_INTERVAL of them,
// looks at the clock, the node limit and the input.
#pragma once

#include <deque>
#include <string>

#include "searchrecords.h"

struct ChessBoard;

const int TIME_CHECK_INTERVAL = 5000;

// Search calls left until the next clock check, one count per thread.
extern thread_local int timeToNextCheck;
extern std::deque<std::string> analysisMessages;

void getCurrentTime(timeval* time);
double getSecondsDiff(timeval* from, timeval* to);
double getSecondsSinceSearchStarted(search_info* info);
bool checkForInputDuringSearch();
// The input handler of analysis mode: answers ".", queues any other command in
// analysisMessages and ends the search for it.
bool answerAnalysisLine(const std::string* line, search_info* info, search_statistics* stats, search_options* options);
void checkTimeout(ChessBoard* board, search_info* info, search_statistics* stats, search_options* options);

// The clock is read once every TIME_CHECK_INTERVAL search calls. Quiescence
// calls count too: below a few alpha-beta nodes a capture-and-check sequence
// can run to millions of nodes, and a clock that waited for the next
// alpha-beta call would let the engine overrun its time by many seconds.
inline void countCallTowardsTimeCheck(ChessBoard* board, search_info* info, search_statistics* stats,
                                      search_options* options) {
    if (--timeToNextCheck == 0) {
        timeToNextCheck = TIME_CHECK_INTERVAL;
        checkTimeout(board, info, stats, options);
    }
}
