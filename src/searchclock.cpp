#include "searchclock.h"

#include <cstdio>
#include <iostream>

#include <sys/select.h>

#include "searchthreads.h"

thread_local int timeToNextCheck = TIME_CHECK_INTERVAL;
std::deque<std::string> analysisMessages;

// Part of a timed search's time after which it starts no new iteration.
static const float SOFT_TIME_LIMIT_SHARE = 0.5f;

search_options timedSearchOptions(float seconds) {
    search_options options;
    options.printStatistics = true;
    startSearchClock(options, 0, seconds);
    return options;
}

void startSearchClock(search_options& options, double searchSeconds, float seconds) {
    options.clockStart = (float)searchSeconds;
    options.timeLimit = seconds;
    options.softTimeLimit = seconds * SOFT_TIME_LIMIT_SHARE;
}

static double secondsOnTheClock(const search_options& options, double searchSeconds) {
    return searchSeconds - options.clockStart;
}

bool pastTimeLimit(const search_options& options, double searchSeconds) {
    return secondsOnTheClock(options, searchSeconds) > options.timeLimit;
}

bool pastSoftTimeLimit(const search_options& options, double searchSeconds, double share) {
    return secondsOnTheClock(options, searchSeconds) > options.softTimeLimit * share;
}

search_options fixedDepthSearchOptions(int depth) {
    search_options options;
    options.timeLimit = 1e9f;
    options.maxDepth = depth;
    return options;
}

void getCurrentTime(timeval* time) { gettimeofday(time, nullptr); }

double getSecondsDiff(timeval* from, timeval* to) {
    long seconds = to->tv_sec - from->tv_sec;
    long micros = to->tv_usec - from->tv_usec;
    return seconds + micros / 1000000.0;
}

double getSecondsSinceSearchStarted(search_info* info) {
    timeval now;
    getCurrentTime(&now);
    return getSecondsDiff(&info->startTime, &now);
}

// Lines already read into the stream's buffer count as waiting input too.
bool checkForInputDuringSearch() {
    if (std::cin.rdbuf()->in_avail() > 0) return true;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fileno(stdin), &readable);
    timeval zero = {0, 0};
    return select(fileno(stdin) + 1, &readable, nullptr, nullptr, &zero) > 0;
}

bool answerAnalysisLine(const std::string* line, search_info* info, search_statistics* stats, search_options*) {
    if (!line) {
        // The interface has gone: end the search and the run.
        analysisMessages.push_back("quit");
        return true;
    }
    if (*line == "exit") {
        analysisMessages.push_back("exit");
        return true;
    }
    if (*line == ".") {
        std::cout << "stat01: " << (long)(getSecondsSinceSearchStarted(info) * 100) << " "
                  << nodesOfAllThreads(info, *stats) << std::endl;
        return false;
    }
    if (line->empty()) return false;
    std::cerr << "got " << commandExcerpt(*line) << " during analysis and did not recognize it -- quitting"
              << std::endl;
    analysisMessages.push_back(*line);
    return true;
}

// Hands one waiting line of standard input to the options' input handler.
static void answerInputLine(search_info* info, search_statistics* stats, search_options* options) {
    std::string line;
    bool read = readCommandLine(std::cin, line);
    if (options->inputHandler(read ? &line : nullptr, info, stats, options)) throw TimeoutException();
}

void checkTimeout(ChessBoard*, search_info* info, search_statistics* stats, search_options* options) {
    // A helper only tells its nodes and looks whether the search has ended
    // or the deciding thread has caught up with its iteration.
    if (HelperLink* link = info->helper) {
        link->nodes.store(stats->nodes, std::memory_order_relaxed);
        if (link->stop->load(std::memory_order_relaxed) ||
            link->deciderDepth->load(std::memory_order_relaxed) > link->depth)
            throw TimeoutException();
        return;
    }
    // Every line already waiting is answered now, so that a "stop" behind
    // many other lines is not kept waiting a poll for each of them; the clock
    // still ends the search when lines keep coming.
    while (options->inputHandler && checkForInputDuringSearch()) {
        answerInputLine(info, stats, options);
        if (pastTimeLimit(*options, getSecondsSinceSearchStarted(info))) throw TimeoutException();
    }
    // Before the clock: a helper's finished iteration is worth taking even
    // when the time is up.
    if (info->helpers && info->searchesBestLine && info->helpers->finishedFirst()) throw HelperFinishedFirst();
    if (options->maxNodes > 0 && nodesOfAllThreads(info, *stats) >= options->maxNodes) throw TimeoutException();
    if (pastTimeLimit(*options, getSecondsSinceSearchStarted(info))) throw TimeoutException();
}
