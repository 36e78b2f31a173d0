// Coordinate notation: reading interface moves into move words and writing
// move words back as interface text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "movegen.h"
#include "moveprocess.h"
#include "xboard.h"

TEST(CoordStringToMove, BuildsTheMoveWordFromTheTextAndThePosition) {
    struct Case {
        const char* fen;
        const char* text;
        Move expected;
    } cases[] = {
        {START_POSITION, "e2e4", makeMoveWord(1, 52, 36)},
        {START_POSITION, "g1f3", makeMoveWord(2, 62, 45)},
        // Black's men give colourless types.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5", makeMoveWord(1, 12, 28)},
        // The captured man's type is recorded.
        {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "f3e5", makeMoveWord(2, 45, 28, 1)},
        {"4k3/8/8/4q3/3P4/8/8/4K3 b - - 0 1", "e5d4", makeMoveWord(7, 28, 35, 1)},
        // En passant: the target square is empty but a pawn is taken.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", makeMoveWord(1, 28, 19, 1)},
        // Castling is the king's two-square move.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", makeMoveWord(3, 60, 62)},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", makeMoveWord(3, 4, 2)},
        // Promotion letters, lower case only.
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", makeMoveWord(1, 12, 4, 0, 7)},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", makeMoveWord(1, 12, 4, 0, 6)},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8b", makeMoveWord(1, 12, 4, 0, 5)},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", makeMoveWord(1, 12, 4, 0, 2)},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", makeMoveWord(1, 12, 4)},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8x", makeMoveWord(1, 12, 4)},
        {"3kr3/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7e8n", makeMoveWord(1, 11, 4, 6, 2)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        EXPECT_EQ(CoordStringToMove(board.get(), c.text), c.expected) << c.text << " in " << c.fen;
    }
}

TEST(CoordStringToMove, TextThatNamesNoTwoSquaresGivesNoMove) {
    std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
    for (const char* text : {"", "e", "e2", "e2e", "e9e4", "e2e9", "h9h1", "a0a1", "i2e4", "e2i4", "E2E4", "2e4e",
                             "e2-e4", "\xff\xff\xff\xff"})
        EXPECT_EQ(CoordStringToMove(board.get(), text), NO_MOVE) << text;
}

TEST(CoordStringToMove, WordsForMenOfTheWrongSideMatchNoGeneratedMove) {
    std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
    Move moves[MAX_MOVES];
    Move* end = generateNonCaptures(board.get(), true, generateCaptures(board.get(), true, moves));
    // A black man moved by white, an empty from-square, a capture of an own man.
    for (const char* text : {"e7e5", "e4e5", "e1e2", "a1a2", "b1d2"}) {
        Move word = CoordStringToMove(board.get(), text);
        EXPECT_EQ(std::find(moves, end, word), end) << text;
    }
}

TEST(MoveToXboardString, WritesSquaresAndTheLowerCasePromotionLetter) {
    struct Case {
        Move move;
        const char* text;
    } cases[] = {
        {makeMoveWord(1, 52, 36), "e2e4"},       {makeMoveWord(3, 60, 62), "e1g1"},
        {makeMoveWord(3, 4, 2), "e8c8"},         {makeMoveWord(1, 12, 4, 0, 6), "e7e8r"},
        {makeMoveWord(1, 12, 4, 0, 7), "e7e8q"}, {makeMoveWord(1, 54, 63, 6, 2), "g2h1n"},
        {makeMoveWord(1, 11, 4, 6, 5), "d7e8b"}, {makeMoveWord(7, 0, 63, 6), "a8h1"},
    };
    for (const Case& c : cases) EXPECT_EQ(XboardModule::MoveToXboardString(c.move), c.text);
}

// Every legal move, written out and read back in its own position, gives the
// same word: captures, en passant, castling and all four promotions.
TEST(CoordinateNotation, EveryLegalMoveSurvivesTheRoundTrip) {
    for (const char* fen : {START_POSITION, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
                            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
                            "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2"}) {
        std::unique_ptr<ChessBoard> board = loadBoard(fen);
        std::vector<Move> moves = legalMoves(board.get());
        ASSERT_FALSE(moves.empty()) << fen;
        for (Move m : moves) {
            std::string text = XboardModule::MoveToXboardString(m);
            EXPECT_EQ(CoordStringToMove(board.get(), text), m) << text << " in " << fen;
        }
    }
}
