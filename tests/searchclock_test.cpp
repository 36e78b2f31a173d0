// The search clock: time differences, and the time-out check with its poll
// of standard input.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "searchclock.h"
#include "searchrecords.h"

// These tests call the clock functions directly, with hand-set start times instead of a running
// search. The two time-out tests lend std::cin a string stream's buffer, so one checkTimeout call
// shows both whether it throws and how much input it consumes.
TEST(SearchClock, SecondsDiff) {
    timeval from{10, 900000}, to{12, 100000};
    // The microseconds run backwards here: 2 s minus 800000 us gives 1.2.
    EXPECT_NEAR(getSecondsDiff(&from, &to), 1.2, 1e-12);
    EXPECT_NEAR(getSecondsDiff(&to, &from), -1.2, 1e-12);
    EXPECT_EQ(getSecondsDiff(&from, &from), 0.0);
}

TEST(SearchClock, CheckTimeoutAnswersEveryWaitingLineInOnePoll) {
    std::istringstream pending("isready\nisready\nstop\n");
    std::streambuf* saved = std::cin.rdbuf(pending.rdbuf());
    auto board = newChessBoard();
    search_statistics counters;
    search_info started;
    getCurrentTime(&started.startTime);
    search_options options;
    // A limit this large keeps the clock from ending the search before the input is read.
    options.timeLimit = 1e9f;
    std::vector<std::string> answered;
    // The end of the input ends the search, as it does for the protocols.
    options.inputHandler = [&](const std::string* line, search_info*, search_statistics*, search_options*) {
        if (line) answered.push_back(*line);
        // A null line marks the end of input; only then does the handler return true.
        return !line;
    };
    try {
        checkTimeout(board.get(), &started, &counters, &options);
    } catch (TimeoutException&) {
    }
    // std::cin must get its own buffer back before pending is destroyed, or it would keep a
    // dangling pointer.
    std::cin.rdbuf(saved);
    EXPECT_EQ(answered, (std::vector<std::string>{"isready", "isready", "stop"}));
}

TEST(SearchClock, CheckTimeoutOutsideAnalysisOnlyWatchesTheClock) {
    std::istringstream pending("exit\nforce\n");
    std::streambuf* saved = std::cin.rdbuf(pending.rdbuf());
    analysisMessages.clear();
    auto board = newChessBoard();
    search_statistics counters;
    search_info started;
    getCurrentTime(&started.startTime);
    started.startTime.tv_sec -= 2;  // two seconds into the search
    started.nullMoveInProgress = false;
    search_options options;
    struct Case {
        float limit;
        bool throws;
    };
    // With just over 2 s elapsed, 2.5 still passes and 1.9 throws; a limit of zero throws too, so
    // it does not mean unlimited.
    for (const Case& c : {Case{3.0f, false}, Case{2.5f, false}, Case{1.9f, true}, Case{0.0f, true}}) {
        options.timeLimit = c.limit;
        bool thrown = false;
        try {
            checkTimeout(board.get(), &started, &counters, &options);
        } catch (TimeoutException&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.throws) << c.limit;
    }
    std::cin.rdbuf(saved);
    EXPECT_TRUE(analysisMessages.empty());
    std::string first;
    std::getline(pending, first);
    EXPECT_EQ(first, "exit");  // nothing was read
}
