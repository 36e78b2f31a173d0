// Every kind of legal move (en passant, both castlings, every promotion and
// under-promotion, captures of every man) passes every legality check the
// engine uses, and each can be the move the search plays.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "board.h"
#include "e2e.h"
#include "fixtures.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "search.h"
#include "transpositiontable.h"
#include "xboard.h"

namespace {

// Positions that hold each kind of move for both colours.
const char* const MOVE_KIND_POSITIONS[] = {
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",     // en passant, White
    "4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1",     // en passant, Black
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",  // castling, White
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",  // castling, Black
    "1n1rk3/P1P5/8/8/8/8/8/4K3 w - - 0 1",   // promotions with and without capture
    "4k3/8/8/8/8/8/p1p5/1N1RK3 b - - 0 1",
    "4k3/8/8/2p1b1n1/1q1r1N1P/3P2p1/8/4K3 w - - 0 1",  // captures of every man
    "4k3/8/8/1Q1R1n2/2P1B1N1/8/8/4K3 b - - 0 1",
};

}  // namespace

TEST(MoveKinds, EveryLegalMovePassesTheChecksAndLeadsThePrincipalVariation) {
    for (const char* fen : MOVE_KIND_POSITIONS) {
        std::unique_ptr<ChessBoard> board = loadBoard(fen);
        ASSERT_TRUE(isPlayablePosition(board.get())) << fen;
        Move moves[MAX_MOVES];
        bool white = board->whiteToMove;
        Move* end = generateNonCaptures(board.get(), white, generateCaptures(board.get(), white, moves));
        for (Move* m = moves; m < end; m++) {
            processMove(board.get(), *m);
            bool legal = !isKingInCheck(board.get(), white ? WHITE_KING : BLACK_KING);
            unprocessMove(board.get(), *m);
            if (!legal) continue;
            std::string name = MoveToString(*m) + " in " + fen;
            EXPECT_TRUE(MoveIsLegal(board.get(), *m)) << name;
            EXPECT_TRUE(isLegalMove(board.get(), *m)) << name;
            // The move typed by a user reads back as the same word.
            EXPECT_EQ(CoordStringToMove(board.get(), XboardModule::MoveToXboardString(*m)), *m) << name;
            search_statistics stats;
            transpositionTable.clear();
            transpositionTable.recordHash(board->zobristHashKey, *m, 1, 0, EXACT_SCORE, &stats);
            MoveLinkedList line;
            extractPV(board.get(), line);
            ASSERT_GT(line.size(), 0) << name;
            EXPECT_EQ(line.getFirst(), *m) << name;
        }
        transpositionTable.clear();
    }
}

TEST(MoveKinds, TacticsFindsEachKindAsTheBestMove) {
    EngineRun run = runEngine({"--tactics", "--file", testDataPath("move_kinds.epd"), "--timeout", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("succeeded 5 / 5 (100.00%)\n"), std::string::npos) << run.out;
}

// The last statistics line of a search: depth, score, time, nodes, line.
static std::string lastIterationLine(const std::string& err) {
    std::istringstream in(err);
    std::string line, last;
    while (std::getline(in, line))
        if (std::regex_match(line, std::regex("[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ .*"))) last = line;
    return last;
}

TEST(MoveKinds, GoPlaysEachKindFromACompletedIteration) {
    const struct {
        const char* fen;
        const char* move;
        const char* reported;
    } cases[] = {
        {"r1bqkb1r/ppp1pppp/2n5/3n4/2pP4/4PPP1/PPP2K1P/RNBQ2NR b kq d3 0 6", "c4d3", "cxd3"},
        {"k7/2Q5/8/8/2pP4/2P5/8/K7 b - d3 0 1", "c4d3", "cxd3"},
        {"8/8/8/8/4ppp1/5k2/3P3P/2N1K2R w K - 0 1", "e1g1", "O-O"},
        {"8/8/8/8/2ppp3/3k4/1P3P2/R3K1N1 w Q - 0 1", "e1c1", "O-O-O"},
        {"r7/1P5k/8/8/8/8/8/K7 w - - 0 1", "b7a8q", "bxa8=Q"},
        {"8/4P1k1/3q4/8/8/8/7P/K7 w - - 0 1", "e7e8n", "e8=N"},
    };
    for (const auto& c : cases) {
        EngineRun run = runPacedEngine({"--random", "3"}, std::string("setboard ") + c.fen + "\ntime 100\ngo\nquit\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(std::string("move ") + c.move + "\n"), std::string::npos) << c.fen << "\n" << run.out;
        std::string last = lastIterationLine(run.err);
        std::istringstream fields(last);
        std::string field;
        for (int k = 0; k < 5; k++) fields >> field;
        EXPECT_EQ(field, c.reported) << c.fen << "\n" << run.err;
    }
}

// Analysis of a position whose best move is en passant reads "exit" and
// "quit"; a mate by castling ends the analysis search on its own.
TEST(MoveKinds, AnalysisReportsEachKindAndStillReadsCommands) {
    EngineRun ep = runEngine({"--random", "3"}, "setboard k7/2Q5/8/8/2pP4/2P5/8/K7 b - d3 0 1\nanalyze\nexit\nquit\n");
    EXPECT_EQ(ep.status, 0);
    std::string last = lastIterationLine(ep.err);
    if (!last.empty()) {
        EXPECT_NE(last.find(" cxd3"), std::string::npos) << last;
    }
    const struct {
        const char* fen;
        const char* reported;
    } mates[] = {
        {"8/8/8/8/4ppp1/5k2/3P3P/2N1K2R w K - 0 1", " O-O"},
        {"8/8/8/8/2ppp3/3k4/1P3P2/R3K1N1 w Q - 0 1", " O-O-O"},
    };
    for (const auto& c : mates) {
        EngineRun run = runEngine({"--random", "3"}, std::string("setboard ") + c.fen + "\nanalyze\n");
        EXPECT_EQ(run.status, 0);
        std::string line = lastIterationLine(run.err);
        EXPECT_NE(line.find(c.reported), std::string::npos) << run.err;
    }
}
