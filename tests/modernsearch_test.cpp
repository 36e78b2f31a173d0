// The modern search: its pinned trees on the bench positions, mates found
// and scored by their distance, and draws by repetition seen by the side that
// wants them and by the side that does not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "fixtures.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "movechoice.h"

namespace {

// The signature: the bench (src/benchmark.cpp) at a shallow depth gives
// exactly this node count. A change that alters the modern search's trees
// fails here until its author updates the figure on purpose and says why.
const int SIGNATURE_DEPTH = 7;
const u64 SIGNATURE_NODES = 174896;

struct Outcome {
    Move move = 0;
    int score = 0;
    int depth = 0;
};

// A silent search of the board to the given depth with the modern search.
Outcome searchModern(ChessBoard* board, int depth) {
    Outcome outcome;
    search_options options = fixedDepthSearchOptions(depth);
    options.kind = SearchKind::Modern;
    options.iterationListener = [&](const IterationReport& report) {
        if (report.bound != ScoreBound::Exact) return;
        outcome.depth = report.depth;
        outcome.score = report.score;
    };
    search_statistics statistics;
    outcome.move = searchWithStatistics(board, &options, &statistics);
    return outcome;
}

}  // namespace

TEST(ModernSearch, TheBenchGivesThePinnedNodeCount) {
    std::ostringstream progress;
    EXPECT_EQ(runBench(SIGNATURE_DEPTH, progress).nodes, SIGNATURE_NODES) << progress.str();
}

// A mate in n moves scores MATE_SCORE - (2n - 1), and the search ends once
// it has looked deep enough to trust it.
TEST(ModernSearch, FindsMatesAndScoresThemByTheirDistance) {
    struct MateCase {
        const char* fen;
        const char* move;
        int moves;
    };
    const MateCase MATES[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "Rd8", 1},
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "Qg6", 2},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", "Bc5", 3},
        {"1k5r/pP3ppp/3p2b1/1BN1n3/1Q2P3/P1B5/KP3P1P/7q w - - 0 1", "Na6", 3},
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", "Ra8", 1},
        // Kg6 and Kf7 both mate in two.
        {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", "", 2},
    };
    // Deep enough for the queen sacrifice of the mate in two, which the
    // pruning, the singular extensions and a quiescence without quiet
    // checks put off to depth 15.
    const int MAX_DEPTH = 16;
    for (const MateCase& c : MATES) {
        auto board = loadBoard(c.fen);
        Outcome outcome = searchModern(board.get(), MAX_DEPTH);
        if (*c.move) {
            EXPECT_EQ(MoveToString(outcome.move), c.move) << c.fen;
        }
        EXPECT_EQ(outcome.score, MATE_SCORE - (2 * c.moves - 1)) << c.fen;
        EXPECT_LT(outcome.depth, MAX_DEPTH) << "the mate ends the search: " << c.fen;
    }
}

// The position after the last two moves of each side stood before: the side
// that is lost goes back into it and scores the draw, the side that wins
// does not.
TEST(ModernSearch, DrawsByRepetitionAndTheFiftyMoveRuleFromBothSides) {
    struct DrawCase {
        const char* fen;
        std::vector<std::string> moves;
        const char* drawingMove;  // the move that draws, "" for the side that plays on
        bool drawn;
    };
    const DrawCase CASES[] = {
        // White, a queen down, can repeat with Nb1-c3.
        {"6k1/5ppp/8/8/8/8/q4PPP/1N4K1 w - - 0 1", {"b1c3", "g8h8", "c3b1", "h8g8"}, "Nc3", true},
        // Black, a queen down, the same.
        {"1n4k1/5ppp/8/8/8/8/Q4PPP/6K1 b - - 0 1", {"b8c6", "g1h1", "c6b8", "h1g1"}, "Nc6", true},
        // White, a queen up, can repeat with Kg1-h1 but plays on.
        {"1n4k1/5ppp/8/8/8/8/Q4PPP/6K1 w - - 0 1", {"g1h1", "b8c6", "h1g1", "c6b8"}, "", false},
    };
    for (const DrawCase& c : CASES) {
        auto board = loadBoard(c.fen);
        for (const std::string& move : c.moves) ASSERT_TRUE(processMove(board.get(), findMove(board.get(), move)));
        Outcome outcome = searchModern(board.get(), 8);
        if (c.drawn) {
            EXPECT_EQ(MoveToString(outcome.move), c.drawingMove) << c.fen;
            EXPECT_EQ(outcome.score, 0) << c.fen;
        } else {
            EXPECT_NE(MoveToString(outcome.move), "Kh1") << c.fen;
            EXPECT_GT(outcome.score, 500) << c.fen;
        }
    }
}

// Every line the search reports is a sequence of legal moves from the root.
TEST(ModernSearch, ReportedLinesAreLegalFromTheRoot) {
    const char* const FENS[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3r1k1/pp1q1pp1/4b1p1/3p2B1/3Q1R2/8/PPP3PP/4R1K1 w - - 0 1",
    };
    for (const char* fen : FENS) {
        auto board = loadBoard(fen);
        auto replay = loadBoard(fen);
        search_options options = fixedDepthSearchOptions(10);
        options.kind = SearchKind::Modern;
        int lines = 0;
        options.iterationListener = [&](const IterationReport& report) {
            lines += report.bound == ScoreBound::Exact;
            int played = 0;
            for (MoveLinkedListNode* node = report.line.head; node; node = node->next, played++) {
                ASSERT_TRUE(isLegalMove(replay.get(), node->move))
                    << fen << " depth " << report.depth << " move " << played;
                processMove(replay.get(), node->move);
            }
            for (; played > 0; played--) unprocessMove(replay.get(), replay->moveHistory[replay->moveIndex - 1]);
        };
        search_statistics statistics;
        searchWithStatistics(board.get(), &options, &statistics);
        EXPECT_EQ(lines, 10) << fen;
    }
}
