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

// The limits of a search on the clock, `searchSeconds` after the search
// started; they count from the start of its clock, which for a ponder search
// is the ponder hit. Past timeLimit the search ends; past softTimeLimit,
// scaled by `share` (the part of it the search's own judgement of its move
// grants), it starts no new iteration.
bool pastTimeLimit(const search_options& options, double searchSeconds);
bool pastSoftTimeLimit(const search_options& options, double searchSeconds, double share = 1.0);
// Starts the clock of a search `searchSeconds` after the search started
// (the ponder hit of a ponder search, 0 for any other): from then on it has
// the limits of a timed search of `seconds`.
void startSearchClock(search_options& options, double searchSeconds, float seconds);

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
