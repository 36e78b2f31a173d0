// The modern evaluation: the same score for a position and its mirror image,
// the tuner's trace adding up to the score, the scale of drawish endings, the
// pawn-and-king hash, the weights file and the printout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixtures.h"
#include "moderneval.h"
#include "modernpawns.h"

namespace {

// Openings, middlegames with threats, castling and en passant, and endings
// with passed pawns, exposed kings and lone pieces.
const std::vector<std::string> VARIED_FENS = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R b KQ - 3 8",
    "2kr3r/ppp2ppp/2n5/2b1p1B1/2B1P1nq/2NP4/PPP2PPP/R2Q1RK1 w - - 0 11",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "6k1/5ppp/8/3P4/8/8/5PPP/6K1 b - - 0 1",
    "8/2P5/8/8/8/8/5pk1/K7 w - - 0 1",
    "8/5k2/8/1b6/3B4/2P5/5K2/8 w - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "4k3/1R6/8/3n4/8/8/6p1/4K3 b - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
};

// The position with the colours swapped and the board turned over.
std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, enPassant, rest;
    in >> placement >> side >> castling >> enPassant;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::istringstream rankIn(placement);
    for (std::string rank; std::getline(rankIn, rank, '/');) ranks.insert(ranks.begin(), rank);
    auto swapCase = [](std::string text) {
        for (char& c : text) c = std::isupper((unsigned char)c) ? std::tolower(c) : std::toupper(c);
        return text;
    };
    std::string mirrored;
    for (const std::string& rank : ranks) mirrored += (mirrored.empty() ? "" : "/") + swapCase(rank);
    std::string rights = castling == "-" ? "-" : "";
    for (char right : std::string("KQkq"))
        if (castling != "-" && swapCase(castling).find(right) != std::string::npos) rights += right;
    if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
    return mirrored + " " + (side == "w" ? "b" : "w") + " " + rights + " " + enPassant + rest;
}

std::unique_ptr<ModernTrace> traceOf(ChessBoard* board) {
    auto trace = std::make_unique<ModernTrace>();
    traceModernEvaluation(board, trace.get());
    return trace;
}

}  // namespace

TEST(ModernEvaluation, AMirroredPositionScoresTheSameForItsSideToMove) {
    for (const std::string& fen : VARIED_FENS) {
        SCOPED_TRACE(fen);
        auto board = loadBoard(fen);
        auto mirror = loadBoard(mirrorFen(fen));
        auto trace = traceOf(board.get()), mirrorTrace = traceOf(mirror.get());
        EXPECT_EQ(mirrorTrace->whiteScore, -trace->whiteScore);
        EXPECT_EQ(modernEvaluate(mirror.get(), nullptr), modernEvaluate(board.get(), nullptr));
        for (int slot = 0; slot < MODERN_WEIGHT_COUNT; slot++)
            EXPECT_EQ(mirrorTrace->coefficients[slot], -trace->coefficients[slot]) << modernWeightName(slot);
    }
}

TEST(ModernEvaluation, TheTraceAddsUpToTheScore) {
    for (const std::string& fen : VARIED_FENS) {
        SCOPED_TRACE(fen);
        auto board = loadBoard(fen);
        auto trace = traceOf(board.get());
        int middlegame = 0, endgame = 0;
        for (int slot = 0; slot < MODERN_WEIGHT_COUNT; slot++) {
            middlegame += MODERN_WEIGHTS[slot].middlegame * trace->coefficients[slot];
            endgame += MODERN_WEIGHTS[slot].endgame * trace->coefficients[slot];
        }
        int score = (middlegame * trace->phase +
                     endgame * trace->scale / MODERN_SCALE_NORMAL * (MODERN_PHASE_MAX - trace->phase)) /
                    MODERN_PHASE_MAX;
        EXPECT_EQ(score, trace->whiteScore);
        int sideToMove = board->whiteToMove ? trace->whiteScore : -trace->whiteScore;
        EXPECT_EQ(modernEvaluate(board.get(), nullptr), sideToMove);
    }
}

TEST(ModernEvaluation, TermsCountWhatTheyName) {
    using namespace ModernSlot;
    struct TermCase {
        const char* fen;
        int slot;
        int coefficient;  // White's count minus Black's
    };
    const TermCase cases[] = {
        {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", ISOLATED_PAWN, 2},
        {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", PASSED_PAWN, 2},
        // Of two pawns on a file only the front one is passed.
        {"4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", DOUBLED_PAWN, 1},
        {"4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", PASSED_PAWN, 0},
        {"4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", PASSED_PAWN + 1, 1},
        {"4k3/8/8/8/p7/2P5/1P6/4K3 w - - 0 1", BACKWARD_PAWN, 1},
        {"4k3/8/8/8/p7/2P5/1P6/4K3 w - - 0 1", SUPPORTED_PAWN + 1, 1},
        {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", PHALANX_PAWN + 2, 2},
        // The stop square taken, or the whole way free.
        {"4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", PASSED_BLOCKED + 3, 1},
        {"7k/8/8/3P4/8/8/8/K7 w - - 0 1", PASSED_FREE_PATH + 3, 1},
        // The rule of the square: caught when the enemy king is near.
        {"8/8/8/P7/8/8/8/k6K w - - 0 1", UNSTOPPABLE_PASSER, 1},
        {"8/8/1k6/P7/8/8/8/7K w - - 0 1", UNSTOPPABLE_PASSER, 0},
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", SHELTER_PAWN, 3},
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", KING_HALF_OPEN_FILE, -3},
        {"6k1/5ppp/8/6P1/8/8/5P1P/6K1 w - - 0 1", STORM_PAWN + 2, -1},
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", KNIGHT_OUTPOST, 1},
        {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", KNIGHT_OUTPOST, 0},
        {"4k3/7p/8/8/8/8/8/R3K2R w - - 0 1", ROOK_OPEN_FILE, 1},
        {"4k3/7p/8/8/8/8/8/R3K2R w - - 0 1", ROOK_HALF_OPEN_FILE, 1},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", PAWN_THREAT, 1},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", HANGING_PIECE, 1},
        {"4k3/7p/8/8/8/8/8/N3K3 w - - 0 1", KNIGHT_MOBILITY + 2, 1},
        {"r3k3/8/8/8/8/8/8/7K b - - 0 1", SAFE_CHECK + 2, -1},
        {"4k3/7p/8/8/8/8/7P/4K3 b - - 0 1", TEMPO, -1},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + ": " + modernWeightName(c.slot));
        auto board = loadBoard(c.fen);
        EXPECT_EQ(traceOf(board.get())->coefficients[c.slot], c.coefficient);
    }
}

TEST(ModernEvaluation, DrawishEndingsAreScaledDown) {
    struct ScaleCase {
        const char* fen;
        bool scaledDown;
    };
    const ScaleCase cases[] = {
        // Opposite-coloured bishops, a pawn up.
        {"8/5k2/8/1b6/3B4/2P5/5K2/8 w - - 0 1", true},
        // A bishop against pawns: the side ahead has no pawn to win with.
        {"8/5k2/5p2/4p3/8/3B4/5K2/8 w - - 0 1", true},
        // A rook's pawn whose corner the bishop does not cover.
        {"k7/8/1K6/P7/8/8/8/4B3 w - - 0 1", true},
        // The same with the bishop of the corner's colour: a win.
        {"k7/8/1K6/P7/8/8/8/3B4 w - - 0 1", false},
        // A rook ending a pawn up.
        {"8/5k2/8/3r4/8/2PR4/5K2/8 w - - 0 1", false},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = loadBoard(c.fen);
        int scale = traceOf(board.get())->scale;
        if (c.scaledDown) EXPECT_LT(scale, MODERN_SCALE_NORMAL);
        else EXPECT_EQ(scale, MODERN_SCALE_NORMAL);
    }
    // Neither side can mate: a draw, whatever the pieces are worth.
    auto bareKnight = loadBoard("8/5k2/8/8/3N4/8/5K2/8 w - - 0 1");
    EXPECT_EQ(modernEvaluate(bareKnight.get(), nullptr), 0);
    EXPECT_EQ(traceOf(bareKnight.get())->whiteScore, 0);
}

TEST(ModernEvaluation, ThePawnHashGivesTheScoreComputedAfresh) {
    auto cache = std::make_unique<ModernEvalCache>();
    for (int pass = 0; pass < 2; pass++)
        for (const std::string& fen : VARIED_FENS) {
            SCOPED_TRACE(fen);
            auto board = loadBoard(fen);
            EXPECT_EQ(modernEvaluate(board.get(), cache.get()), modernEvaluate(board.get(), nullptr));
        }
    // Positions that share pawns but not kings are told apart.
    auto kingOnG1 = loadBoard("3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1");
    auto kingOnB1 = loadBoard("3q2k1/5ppp/8/8/8/8/5PPP/1K1Q4 w - - 0 1");
    int g1 = modernEvaluate(kingOnG1.get(), cache.get());
    EXPECT_EQ(modernEvaluate(kingOnB1.get(), cache.get()), modernEvaluate(kingOnB1.get(), nullptr));
    EXPECT_NE(modernEvaluate(kingOnB1.get(), cache.get()), g1);
}

TEST(ModernEvaluation, TheWeightsFileIsWhatTheTunerWrites) {
    EXPECT_EQ(readFile(testDataPath("../../src/modernweights.cpp")), modernWeightsSource(MODERN_WEIGHTS));
}

TEST(ModernEvaluation, ThePrintoutEndsWithTheTotalFromWhitesSide) {
    const std::string fen = VARIED_FENS[3];
    auto board = loadBoard(fen);
    std::string expected = "modern total: " + std::to_string(traceOf(board.get())->whiteScore) + "\n";
    std::ostringstream printout;
    printModernEvaluation(board.get(), printout);
    const std::string& text = printout.str();
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    EngineRun run = runEngine({"--eval", "--fen", fen, "--search", "modern"});
    EXPECT_EQ(run.status, 0);
    // The network's total follows, on a line of its own.
    EXPECT_EQ(run.out.substr(0, text.size()), text);
    EXPECT_EQ(run.out.find('\n', text.size()), run.out.size() - 1);
}
