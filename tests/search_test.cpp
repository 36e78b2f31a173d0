#include <gtest/gtest.h>

#include <sstream>

#include "move.h"
#include "moveprocess.h"
#include "search.h"
#include "transpositiontable.h"

namespace {

std::unique_ptr<ChessBoard> boardFrom(const std::string& fen) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    EXPECT_TRUE(loadBoardFromFEN(board.get(), fen));
    return board;
}

search_options fixedDepth(int depth) {
    search_options options;
    options.timeLimit = 1e9f;
    options.maxDepth = depth;
    return options;
}

}  // namespace

TEST(IterativeDeepening, FindsTheQueenMateAndStopsOnTheMateScore) {
    auto board = boardFrom("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1");
    search_options options = fixedDepth(6);
    options.printStatistics = true;
    testing::internal::CaptureStderr();
    Move move = getMove(board.get(), &options);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MoveToString(move), "Qxf7") << err;
    EXPECT_EQ(err.rfind("2 14999 ", 0), 0u) << err;
}
