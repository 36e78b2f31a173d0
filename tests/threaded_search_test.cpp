// Searches on several threads that share the transposition table: every move
// they answer is legal, the board comes back as it was, the helpers end with
// the search (by its depth, its clock or a "stop"), the table is empty after
// it, and the reports count the nodes of all threads. The ThreadSanitizer
// build runs these tests too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "datagen.h"
#include "fixtures.h"
#include "moderntable.h"
#include "movegen.h"
#include "movechoice.h"
#include "search.h"
#include "transpositiontable.h"

namespace {

const char* const POSITIONS[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",  // mate in one
};
const int THREAD_COUNTS[] = {2, 4};
const SearchKind SEARCH_KINDS[] = {SearchKind::Classic, SearchKind::Modern};

// Standard input as the search polls it, replaced for one test.
class StandardInput {
public:
    explicit StandardInput(const std::string& text) : buffer(text), saved(std::cin.rdbuf(&buffer)) {}
    ~StandardInput() {
        std::cin.rdbuf(saved);
        std::cin.clear();
    }

private:
    std::stringbuf buffer;
    std::streambuf* saved;
};

// Searches and checks what every threaded search must give.
struct SearchOutcome {
    Move move;
    search_statistics stats;
    std::vector<u64> reportedNodes;
    std::vector<int> reportedDepths;
};

SearchOutcome searchAndCheck(const char* fen, search_options options, int threads,
                             SearchKind kind = SearchKind::Classic) {
    SearchOutcome outcome;
    auto board = loadBoard(fen);
    auto before = loadBoard(fen);
    options.threads = threads;
    options.kind = kind;
    options.printStatistics = false;
    options.iterationListener = [&](const IterationReport& report) {
        if (report.bound != ScoreBound::Exact) return;
        outcome.reportedNodes.push_back(report.stats.nodes);
        outcome.reportedDepths.push_back(report.depth);
        EXPECT_GT(report.line.length, 0) << "every reported iteration has a line";
    };
    outcome.move = searchWithStatistics(board.get(), &options, &outcome.stats);
    SCOPED_TRACE(testing::Message() << searchKindName(kind) << " search, " << threads << " threads, " << fen);
    EXPECT_TRUE(outcome.move == 0 || isLegalMove(board.get(), outcome.move));
    before->gamePhase = board->gamePhase;
    EXPECT_EQ(board->zobristHashKey, before->zobristHashKey);
    EXPECT_EQ(memcmp(board->boardContents, before->boardContents, sizeof(board->boardContents)), 0);
    EXPECT_FALSE(transpositionTable.getKey(board->zobristHashKey)) << "the table is emptied after the search";
    for (size_t i = 1; i < outcome.reportedNodes.size(); i++) {
        EXPECT_GE(outcome.reportedNodes[i], outcome.reportedNodes[i - 1]);
        EXPECT_GE(outcome.reportedDepths[i], outcome.reportedDepths[i - 1]);
    }
    if (!outcome.reportedNodes.empty()) {
        EXPECT_GE(outcome.stats.nodes, outcome.reportedNodes.back());
    }
    return outcome;
}

}  // namespace

TEST(ThreadedSearch, DepthLimitedSearchesAnswerLegalMovesAndCountEveryThreadsNodes) {
    for (SearchKind kind : SEARCH_KINDS) {
        for (int threads : THREAD_COUNTS) {
            for (const char* fen : POSITIONS) {
                SearchOutcome many = searchAndCheck(fen, fixedDepthSearchOptions(4), threads, kind);
                EXPECT_NE(many.move, 0) << threads << " threads, " << fen;
                ASSERT_FALSE(many.reportedNodes.empty()) << threads << " threads, " << fen;
                // A helper that finishes an iteration first hands it over, but
                // none goes past the depth asked for.
                EXPECT_LE(many.reportedDepths.back(), 4) << threads << " threads, " << fen;
            }
        }
        SearchOutcome mate = searchAndCheck(POSITIONS[2], fixedDepthSearchOptions(6), 4, kind);
        EXPECT_EQ(mate.move, findMove(loadBoard(POSITIONS[2]).get(), "d1", "d8"));
    }
}

TEST(ThreadedSearch, TimedSearchEndsWithItsHelpersOnTheClock) {
    for (SearchKind kind : SEARCH_KINDS) {
        for (int threads : THREAD_COUNTS) {
            auto start = std::chrono::steady_clock::now();
            SearchOutcome outcome = searchAndCheck(POSITIONS[1], timedSearchOptions(0.3f), threads, kind);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_NE(outcome.move, 0);
            // Generous: the sanitizers slow every thread many times over.
            EXPECT_LT(seconds, 5.0) << threads << " threads";
        }
    }
}

// A "stop" waiting on standard input ends the search at its first poll, and
// the helpers with it, however deep they are.
TEST(ThreadedSearch, StopDuringASearchEndsItAndItsHelpers) {
    for (SearchKind kind : SEARCH_KINDS) {
        for (int threads : THREAD_COUNTS) {
            StandardInput input("isready\nstop\n");
            std::vector<std::string> lines;
            search_options options = timedSearchOptions(1e9f);
            options.inputHandler = [&](const std::string* line, search_info*, search_statistics*, search_options*) {
                lines.push_back(line ? *line : "<end>");
                return !line || *line == "stop";
            };
            auto start = std::chrono::steady_clock::now();
            searchAndCheck(POSITIONS[0], options, threads, kind);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(lines, (std::vector<std::string>{"isready", "stop"}));
            EXPECT_LT(seconds, 5.0) << threads << " threads";
        }
    }
}

// Searches of one thread after searches of many are exactly as before: the
// helpers leave nothing behind.
TEST(ThreadedSearch, OneThreadAfterManySearchesAsBefore) {
    for (SearchKind kind : SEARCH_KINDS) {
        SearchOutcome first = searchAndCheck(POSITIONS[0], fixedDepthSearchOptions(4), 1, kind);
        searchAndCheck(POSITIONS[0], fixedDepthSearchOptions(4), 4, kind);
        SearchOutcome again = searchAndCheck(POSITIONS[0], fixedDepthSearchOptions(4), 1, kind);
        EXPECT_EQ(first.move, again.move);
        EXPECT_EQ(first.stats.nodes, again.stats.nodes);
    }
}

// Games of the data generator played at once, each on its own thread, board
// and table, are the games each plays alone.
TEST(ThreadedSearch, DatagenGamesAtOnceAreTheGamesPlayedAlone) {
    const int seed = 5, nodes = 1, games = 2;
    std::vector<std::string> alone(games), together(games);
    ModernTable table;
    ASSERT_TRUE(table.resize(DATAGEN_TABLE_MEGABYTES));
    for (int i = 0; i < games; i++) alone[i] = playDatagenGame(seed, i, nodes, table).output;
    std::vector<ModernTable> tables(games);
    for (ModernTable& own : tables) ASSERT_TRUE(own.resize(DATAGEN_TABLE_MEGABYTES));
    std::vector<std::thread> threads;
    for (int i = 0; i < games; i++)
        threads.emplace_back([&, i] { together[i] = playDatagenGame(seed, i, nodes, tables[i]).output; });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(together, alone);
}
