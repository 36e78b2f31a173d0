// Chess960 rules: castling in every geometry, its make and unmake, the
// castling fields of X-FEN and Shredder-FEN, and the notation of castling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "san.h"
#include "xboard.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::unique_ptr<ChessBoard> load960(const std::string& fen) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    EXPECT_TRUE(loadBoardFromFEN(board.get(), fen, true)) << fen;
    return board;
}

// The legal castling moves in coordinates (the king taking its rook).
std::string legalCastlings(ChessBoard* board) {
    std::string text;
    for (Move m : legalMoves(board))
        if (movePiece(m) == CASTLING_KING) text += (text.empty() ? "" : " ") + XboardModule::MoveToXboardString(m);
    return text;
}

u64 perft(ChessBoard* board, int depth) {
    if (depth == 0) return 1;
    u64 total = 0;
    for (Move m : legalMoves(board)) {
        processMove(board, m);
        total += perft(board, depth - 1);
        unprocessMove(board, m);
    }
    return total;
}

}  // namespace

TEST(Chess960, CastlingInEveryGeometry) {
    const struct {
        const char* fen;
        const char* castlings;
    } cases[] = {
        // King and rook side by side, on both wings.
        {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "g1h1 g1b1"},
        {"1r4kr/8/8/8/8/8/8/1R4KR b BHbh - 0 1", "g8h8 g8b8"},
        // The rook on the king's destination; the king already on g1, where
        // only the rook moves, or a rook on f1 in the way.
        {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1"},
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1"},
        {"4k3/8/8/8/8/8/8/5RKR w H - 0 1", ""},
        // The rook on the king's destination, and the king on the rook's.
        {"4k3/8/8/8/8/8/8/2R2K2 w C - 0 1", "f1c1"},
        {"4k3/8/8/8/8/8/8/R2K4 w A - 0 1", "d1a1"},
        {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1"},
        // A man between, or on a square the rook goes to.
        {"4k3/8/8/8/8/8/8/RN2K3 w A - 0 1", ""},
        {"4k3/8/8/8/8/8/8/1R1NK3 w B - 0 1", ""},
        // Squares the king crosses or reaches attacked, or the king in check.
        {"4k3/8/8/8/8/8/8/1R3K1R w BH - 0 1", "f1h1 f1b1"},
        {"4k3/8/8/8/8/2r5/8/1R3K1R w BH - 0 1", "f1h1"},
        {"4k3/8/8/8/8/6r1/8/1R3K1R w BH - 0 1", "f1b1"},
        {"4k3/8/8/8/8/5r2/8/1R3K1R w BH - 0 1", ""},
        // A square only the rook attacks from the other side needs no safety.
        {"4k3/8/8/8/8/1r6/8/1R3K1R w BH - 0 1", "f1h1 f1b1"},
        // The rook shields the king's destination: after it leaves, the
        // queen on a1 sees c1, so the castling is no legal move.
        {"4k3/8/8/8/8/8/8/qRK5 w B - 0 1", ""},
        {"4k3/8/8/8/8/8/8/qR2K3 w B - 0 1", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> board = load960(c.fen);
        EXPECT_EQ(legalCastlings(board.get()), c.castlings) << c.fen;
    }
}

TEST(Chess960, MakeAndUnmakeCastlingPutEveryManBack) {
    const struct {
        const char* fen;
        const char* move;
        const char* after;
    } cases[] = {
        {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "g1h1", "1r4kr/8/8/8/8/8/8/1R3RK1 b bh - 0 1"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "g1b1", "1r4kr/8/8/8/8/8/8/2KR3R b bh - 0 1"},
        {"4k3/8/8/8/8/8/8/2R2K2 w C - 0 1", "f1c1", "4k3/8/8/8/8/8/8/2KR4 b - - 0 1"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
        {"rk5r/8/8/8/8/8/8/4K3 b ah - 0 1", "b8a8", "2kr3r/8/8/8/8/8/8/4K3 w - - 0 2"},
        // Standard chess played under the Chess960 rules.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> board = load960(c.fen), before = load960(c.fen), expected = load960(c.after);
        CastlingRights loaded = castlingRightsOf(board.get());
        Move move = XboardModule::moveOfText(board.get(), c.move);
        ASSERT_TRUE(isLegalMove(board.get(), move)) << c.fen << " " << c.move;
        processMove(board.get(), move);
        std::vector<std::string> made = splitWords(boardToFEN(board.get()));
        std::vector<std::string> wanted = splitWords(boardToFEN(expected.get()));
        EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + 4),
                  std::vector<std::string>(wanted.begin(), wanted.begin() + 4))
            << c.fen;
        EXPECT_TRUE(internalConsistencyCheck(board.get(), nullptr));
        EXPECT_EQ(board->zobristHashKey, keyFromScratch(board.get(), loaded)) << c.fen;
        unprocessMove(board.get(), move);
        EXPECT_TRUE(boardsEqual(board.get(), before.get())) << c.fen;
        EXPECT_EQ(board->zobristHashKey, before->zobristHashKey);
    }
}

// Perft of small trees agrees with Debian's stockfish (the full table is in
// tests/chess960_perft.sh); every board on the way stays consistent.
TEST(Chess960, PerftOfCastlingPositions) {
    const struct {
        const char* fen;
        int depth;
        u64 nodes;
    } cases[] = {
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, 12189},
        {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 3, 18002},
        {"qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9", 3, 26578},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w ACac - 0 1", 3, 9006},
        {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", 3, 10954},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> board = load960(c.fen);
        EXPECT_EQ(perft(board.get(), c.depth), c.nodes) << c.fen;
    }
}

TEST(Chess960, CastlingFieldsReadInBothFormsAndWrittenAsXFen) {
    const struct {
        const char* field;
        const char* placement;
        const char* written;
    } cases[] = {
        {"KQkq", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq"},
        {"HAha", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq"},
        {"HFhf", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR", "KQkq"},
        {"GE", "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB", "KQ"},
        // An inner rook is named by its file; the outer one by K or Q.
        {"Bk", "1r2k2r/8/8/8/8/8/8/RR2K2R", "Bk"},
        {"Q", "4k3/8/8/8/8/8/8/RR2K2R", "Q"},
        {"g", "4krr1/8/8/8/8/8/8/4K3", "k"},
        {"f", "4krr1/8/8/8/8/8/8/4K3", "f"},
    };
    for (const auto& c : cases) {
        std::string fen = std::string(c.placement) + " w " + c.field + " - 0 1";
        std::unique_ptr<ChessBoard> board = load960(fen);
        EXPECT_EQ(splitWords(boardToFEN(board.get()))[2], c.written) << fen;
        std::unique_ptr<ChessBoard> again = load960(boardToFEN(board.get()));
        EXPECT_EQ(boardToFEN(again.get()), boardToFEN(board.get()));
        for (int k = 0; k < 4; k++) EXPECT_EQ(again->castlingRookSquare[k], board->castlingRookSquare[k]) << fen;
    }
}

TEST(Chess960, RightsWithoutTheirKingOrRookAreDropped) {
    const struct {
        const char* fen;
        const char* kept;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/1R3K2 w HB - 0 1", "Q"},   // no rook on h1
        {"4k3/8/8/8/8/8/4K3/1R5R w HB - 0 1", "-"},  // the king off its first rank
        {"4k3/8/8/8/8/8/4K3/1R5R w KQ - 0 1", "-"},
        {"4k3/8/8/8/8/8/8/5KN1 w K - 0 1", "-"},  // no rook on the kingside
    };
    for (const auto& c : cases) {
        CaptureStderr();
        std::unique_ptr<ChessBoard> board = load960(c.fen);
        std::string messages = GetCapturedStderr();
        EXPECT_NE(messages.find("dropped"), std::string::npos) << c.fen;
        EXPECT_EQ(splitWords(boardToFEN(board.get()))[2], c.kept) << c.fen;
    }
    // Rook files are no castling letters in standard chess.
    std::unique_ptr<ChessBoard> board = newChessBoard();
    CaptureStderr();
    EXPECT_FALSE(loadBoardFromFEN(board.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"));
    GetCapturedStderr();
}

TEST(Chess960, CastlingIsReadInEveryFormAndReportedAsOO) {
    std::unique_ptr<ChessBoard> board = load960("1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1");
    const struct {
        const char* text;
        const char* report;
    } cases[] = {{"O-O", "O-O"},  {"0-0", "O-O"},    {"O-O-O", "O-O-O"},
                 {"g1h1", "O-O"}, {"g1b1", "O-O-O"}, {"g1c1", "O-O-O"}};
    for (const auto& c : cases) {
        Move move = XboardModule::moveOfText(board.get(), c.text);
        ASSERT_TRUE(isLegalMove(board.get(), move)) << c.text;
        EXPECT_EQ(movePiece(move), CASTLING_KING) << c.text;
        EXPECT_EQ(MoveToString(move), c.report) << c.text;
        EXPECT_EQ(readSanMove(board.get(), c.report).move, move) << c.text;
    }
    // The king's step to g1... is no castling when the king stands on f1.
    std::unique_ptr<ChessBoard> near = load960("4k3/8/8/8/8/8/8/5K1R w H - 0 1");
    EXPECT_EQ(movePiece(XboardModule::moveOfText(near.get(), "f1g1")), WHITE_KING);
    EXPECT_EQ(movePiece(XboardModule::moveOfText(near.get(), "f1h1")), CASTLING_KING);
}
