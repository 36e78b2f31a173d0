// The default book built from the ECO file: every move legal where it stands,
// and enough variety that games against the same opponent differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "e2e.h"
#include "fixtures.h"
#include "move.h"
#include "movegen.h"
#include "openbook.h"
#include "xboard.h"

namespace {

const std::string DEFAULT_BOOK = ZORV_DEFAULT_BOOK;

}  // namespace

TEST(DefaultBook, LoadsWithoutWarningsAndEveryMoveIsLegalInItsPosition) {
    if (!fileExists(DEFAULT_BOOK)) GTEST_SKIP() << "no default book in this build (the ECO file is missing)";
    openingBook.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadOpeningBook(DEFAULT_BOOK));
    // Nothing but the two loading lines: no refused entry, no dropped right.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "loading opening book " + DEFAULT_BOOK + "...\nfinished loading opening book " + DEFAULT_BOOK + "\n")
        << err.substr(0, 2000);

    // The test the lookup applies before it plays a book move, on every entry.
    std::ifstream in(DEFAULT_BOOK);
    std::string fen, moves, token;
    size_t entries = 0;
    std::vector<std::string> rejected;
    while (std::getline(in, fen) && fen != "#END#" && std::getline(in, moves)) {
        std::unique_ptr<ChessBoard> board = loadBoard(fen);
        std::istringstream tokens(moves);
        while (tokens >> token) {
            entries++;
            Move move = CoordStringToMove(board.get(), token.substr(0, token.find('{')));
            if (!MoveIsLegal(board.get(), move) || !isLegalMove(board.get(), move))
                rejected.push_back(fen + " " + token);
        }
    }
    EXPECT_EQ(rejected, std::vector<std::string>());
    EXPECT_EQ(entries, openingBook.size());
    EXPECT_GT(entries, 5000u);
    openingBook.clear();
}

TEST(DefaultBook, TwentySeedsOpenWithAtLeastThreeDifferentMoves) {
    if (!fileExists(DEFAULT_BOOK)) GTEST_SKIP() << "no default book in this build (the ECO file is missing)";
    std::set<std::string> firstMoves;
    for (int seed = 1; seed <= 20; seed++) {
        EngineRun run = runEngine({"--random", std::to_string(seed), "--book", DEFAULT_BOOK},
                                  "xboard\nprotover 2\nnew\ngo\nquit\n");
        size_t at = run.out.find("move ");
        ASSERT_NE(at, std::string::npos) << run.out;
        firstMoves.insert(run.out.substr(at + 5, run.out.find('\n', at) - at - 5));
        // Straight from the book, without a search.
        EXPECT_EQ(run.err.find("timed out"), std::string::npos);
    }
    EXPECT_GE(firstMoves.size(), 3u) << ::testing::PrintToString(firstMoves);
}

// Straight after the build, without an install: the engine run from another
// directory finds the book the build wrote beside it.
TEST(DefaultBook, FoundBesideTheExecutableFromAnyDirectory) {
    if (!fileExists(DEFAULT_BOOK)) GTEST_SKIP() << "no default book in this build (the ECO file is missing)";
    std::string book = std::filesystem::canonical(DEFAULT_BOOK).string();
    EngineRun run = runProgram(ZORV_BINARY, {"--random", "1"}, "xboard\nprotover 2\nnew\ngo\nquit\n");
    EXPECT_NE(run.err.find("finished loading opening book " + book + "\n"), std::string::npos) << run.err;
    // The first move is one of the book's.
    size_t at = run.out.find("move ");
    ASSERT_NE(at, std::string::npos) << run.out;
    std::string move = run.out.substr(at + 5, run.out.find('\n', at) - at - 5);
    std::string text = readFile(DEFAULT_BOOK);
    size_t start = text.find("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
    ASSERT_NE(start, std::string::npos);
    std::string firstMoves = text.substr(text.find('\n', start) + 1);
    firstMoves = " " + firstMoves.substr(0, firstMoves.find('\n'));
    EXPECT_NE(firstMoves.find(" " + move + "{"), std::string::npos) << move << " not in" << firstMoves;
}
