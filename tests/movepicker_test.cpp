// The staged move picker serves every move the generators give exactly once,
// whatever it is told to try first, and trusts no remembered move the
// position does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "move.h"
#include "movegen.h"
#include "movepicker.h"

namespace {

// Checks, promotions (quiet and capturing), en passant, castling both ways,
// and a quiet middlegame.
const char* const POSITIONS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/4R3/8/8/R3K2R b KQkq - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "4k3/8/8/8/8/8/8/4K2q w - - 0 1",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQ - 1 6",
};

std::vector<Move> generated(ChessBoard* board) {
    Move moves[MAX_MOVES];
    Move* end = generateNonCaptures(board, board->whiteToMove, generateCaptures(board, board->whiteToMove, moves));
    return std::vector<Move>(moves, end);
}

// Every move any of the positions has: remembered moves that may or may
// not belong to the position at hand.
std::vector<Move> movePool() {
    std::vector<Move> pool;
    for (const char* fen : POSITIONS) {
        auto board = loadBoard(fen);
        for (Move move : generated(board.get()))
            if (std::find(pool.begin(), pool.end(), move) == pool.end()) pool.push_back(move);
    }
    return pool;
}

std::vector<Move> served(MovePicker& picker) {
    std::vector<Move> moves;
    for (Move move; (move = picker.next()) != 0;) moves.push_back(move);
    return moves;
}

void expectSameMovesOnce(std::vector<Move> servedMoves, std::vector<Move> expected, const std::string& context) {
    std::sort(servedMoves.begin(), servedMoves.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(servedMoves, expected) << context;
}

}  // namespace

TEST(MovePicker, PseudoLegalityAgreesWithTheGenerators) {
    std::vector<Move> pool = movePool();
    pool.push_back(makeMoveWord(4, 12, 20));             // no such piece
    pool.push_back(makeMoveWord(1, 52, 36, 0, 3));       // promotion to a king
    pool.push_back(makeMoveWord(7, 59, 3) | (1 << 24));  // a bit beyond the fields
    for (const char* fen : POSITIONS) {
        auto board = loadBoard(fen);
        std::vector<Move> moves = generated(board.get());
        for (Move move : pool) {
            bool expected = std::find(moves.begin(), moves.end(), move) != moves.end();
            EXPECT_EQ(isPseudoLegalMove(board.get(), move), expected) << fen << " " << MoveToString(move);
        }
    }
}

TEST(MovePicker, ServesEveryMoveOnceWhateverItTriesFirst) {
    std::vector<Move> pool = movePool();
    static MoveHistory history{};
    for (const char* fen : POSITIONS) {
        auto board = loadBoard(fen);
        std::vector<Move> moves = generated(board.get());
        // The position's own moves and others' as the table's move, killers
        // and counter-move, in turn; 0 for none.
        std::vector<Move> tries = {0, moves.front(), moves.back()};
        for (size_t i = 0; i < pool.size(); i += 7) tries.push_back(pool[i]);
        for (size_t i = 0; i < tries.size(); i++) {
            Move killers[2] = {tries[(i + 1) % tries.size()], tries[(i + 2) % tries.size()]};
            Move counter = tries[(i + 3) % tries.size()];
            MovePicker picker(board.get(), history, tries[i], killers, counter);
            expectSameMovesOnce(served(picker), moves, std::string(fen) + " first " + MoveToString(tries[i]));
        }
    }
}

TEST(MovePicker, QuiescenceServesCapturesThenChecksOrEvasions) {
    static MoveHistory history{};
    for (const char* fen : POSITIONS) {
        auto board = loadBoard(fen);
        bool white = board->whiteToMove;
        Move moves[MAX_MOVES];
        Move* capturesEnd =
            generateQuietQueenPromotions(board.get(), white, generateCaptures(board.get(), white, moves));
        std::vector<Move> captures(moves, capturesEnd);
        std::vector<Move> checks = captures, all = generated(board.get());
        Move* checksEnd = generateChecks(board.get(), white, moves);
        checks.insert(checks.end(), moves, checksEnd);
        for (Move first : {Move(0), all.front(), all.back()}) {
            MovePicker capturesOnly(board.get(), history, first, false, false);
            expectSameMovesOnce(served(capturesOnly), captures, fen);
            MovePicker withChecks(board.get(), history, first, true, false);
            expectSameMovesOnce(served(withChecks), checks, fen);
            MovePicker evasions(board.get(), history, first, false, true);
            expectSameMovesOnce(served(evasions), all, fen);
        }
    }
}
