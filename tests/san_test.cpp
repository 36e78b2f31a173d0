// Reading standard algebraic notation, with the variants that game exports use.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "san.h"
#include "xboard.h"

namespace {

// White: king e1, rooks a1 and h1, knights b3 and f3 (both reach d2), pawn a7
// beside the black knight b8, pawn e5 beside the black pawn just pushed to d5.
const char* const MIXED = "rn2k2r/P7/8/3pP3/8/1N3N2/8/R3K2R w KQkq d6 0 1";
// Rooks a1 and a5 both reach a3; queens h1 and h4 both reach e1.
const char* const ROOKS = "7K/2k5/8/R7/7Q/8/8/R6Q w - - 0 1";
const char* const BLACK_TO_MOVE = "r3k2r/8/8/8/8/8/6p1/R3K2R b KQkq - 0 1";

}  // namespace

TEST(ReadSanMove, FindsTheLegalMoveTheTextNames) {
    struct Case {
        const char* fen;
        const char* text;
        const char* coordinates;  // the move found, or the problem reported
    } cases[] = {
        {START_POSITION, "e4", "e2e4"},
        {START_POSITION, "Nf3", "g1f3"},
        {START_POSITION, "Nf3!?", "g1f3"},
        {START_POSITION, "Pe4", "e2e4"},
        {START_POSITION, "e2-e4", "e2e4"},
        {START_POSITION, "Ng1-f3", "g1f3"},
        {START_POSITION, "g1f3", "g1f3"},
        {START_POSITION, "e5", "no legal move matches"},
        {START_POSITION, "Nf3=Q", "no legal move matches"},
        {START_POSITION, "Zf3", "not a move"},
        {START_POSITION, "e4e5e6", "not a move"},
        {START_POSITION, "", "not a move"},
        {START_POSITION, "+", "not a move"},
        {START_POSITION, "--", "not a move"},
        // Disambiguation by file, by rank, and too little of it.
        {MIXED, "Nd2", "ambiguous"},
        {MIXED, "Nbd2", "b3d2"},
        {MIXED, "Nfd2+", "f3d2"},
        {ROOKS, "Ra3", "ambiguous"},
        {ROOKS, "R1a3", "a1a3"},
        {ROOKS, "R5a3", "a5a3"},
        {ROOKS, "Qhe1", "ambiguous"},
        {ROOKS, "Qh4e1", "h4e1"},
        {ROOKS, "Q1e1", "h1e1"},
        // Castling, written with letters or zeros, with and without check signs.
        {MIXED, "O-O", "e1g1"},
        {MIXED, "0-0-0", "e1c1"},
        {MIXED, "O-O-O+", "e1c1"},
        {MIXED, "Kg1", "no legal move matches"},
        {BLACK_TO_MOVE, "O-O", "e8g8"},
        {BLACK_TO_MOVE, "o-o-o", "e8c8"},
        // Promotions, with and without "=", onto an empty square and by capture.
        {MIXED, "a8=Q", "no legal move matches"},
        {MIXED, "axb8=N", "a7b8n"},
        {MIXED, "axb8Q+", "a7b8q"},
        {MIXED, "axb8=r", "a7b8r"},
        {MIXED, "axb8(B)", "a7b8b"},
        {MIXED, "axb8", "no legal move matches"},
        {MIXED, "axb8=K", "not a move"},
        {BLACK_TO_MOVE, "g1=Q+", "g2g1q"},
        {BLACK_TO_MOVE, "gxh1=Q", "g2h1q"},
        // En passant, plain, with ":" and with its suffix.
        {MIXED, "exd6", "e5d6"},
        {MIXED, "e5:d6", "e5d6"},
        {MIXED, "exd6e.p.", "e5d6"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        SanReading reading = readSanMove(board.get(), c.text);
        std::string found = reading.move == NO_MOVE ? reading.problem : XboardModule::MoveToXboardString(reading.move);
        EXPECT_EQ(found, c.coordinates) << c.fen << "  " << c.text;
    }
}

TEST(ReadSanMove, AMoveThatLeavesTheKingInCheckIsNotLegal) {
    // The knight on d2 is pinned by the bishop on b4; only the other knight may go to f3.
    std::unique_ptr<ChessBoard> board = loadBoard("4k3/8/8/8/1b6/8/3N4/4K1N1 w - - 0 1");
    EXPECT_EQ(XboardModule::MoveToXboardString(readSanMove(board.get(), "Nf3").move), "g1f3");
    EXPECT_STREQ(readSanMove(board.get(), "Ne4").problem, "no legal move matches");
}
