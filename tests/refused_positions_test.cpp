// Positions no game can reach, malformed FEN text and unbounded lines, as a
// hostile user would feed them to each run mode of the built engine.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e.h"

namespace {

// Plain substring search, so a text that must be a full line needs its newline in the argument.
bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Plays an xboard session with a fixed seed, so that the engine's random choices repeat from run
// to run.
EngineRun session(const std::string& input) { return runPacedEngine({"--random", "4"}, input); }

// 28 white men, far above the 16 a side can have.
const char* const QUEEN_FLOOD = "QQQQQK1k/Q4QRB/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/BQQQQQQQ w - - 0 1";

}  // namespace

TEST(RefusedPositions, EnPassantNeedsAPawnToTake) {
    // White's pawn on e5 could take on d6, but no black pawn stands on d5. The divide output goes
    // to standard error, which is why the move is looked for there.
    EngineRun perft = runEngine({"--perft", "--depth", "1", "--divide", "--fen", "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1"});
    EXPECT_EQ(perft.status, 0);
    EXPECT_FALSE(has(perft.err, "e5d6")) << perft.err;
    EXPECT_TRUE(has(perft.err, "FEN en passant field d6 names no square a pawn can be taken on; ignored\n"));
    EXPECT_TRUE(has(perft.out, "1   ")) << perft.out;

    // Stalemate once the phantom capture is gone: a result, no move.
    EngineRun game = session("setboard k7/8/4p3/4P3/8/1q6/8/K7 w - d6 0 1\ngo\nquit\n");
    // Black's queen on b3 covers a2, b1 and b2 without giving check, and the pawn on e5 is blocked
    // by e6. If e5d6 were still allowed, the engine would play it instead of claiming the draw.
    EXPECT_FALSE(has(game.out, "move ")) << game.out;
    EXPECT_TRUE(has(game.out, "result 1/2-1/2 {Draw}\n")) << game.out;
}

TEST(RefusedPositions, CastlingNeedsKingAndRookAtHome) {
    // The rook is on h1 but the king is on d1. A right taken at its word would allow d1g1 as
    // castling.
    EngineRun perft = runEngine({"--perft", "--depth", "1", "--divide", "--fen", "4k3/8/8/8/8/8/8/3K3R w K - 0 1"});
    EXPECT_EQ(perft.status, 0);
    EXPECT_FALSE(has(perft.err, "d1g1")) << perft.err;
    EXPECT_TRUE(has(perft.err, "FEN castling right K needs the king on e1 and the rook on h1; dropped\n"));

    // The same for Black, with both rooks in their corners and the king on b8: it must still find
    // a move, just not b8g8.
    EngineRun game = session("setboard rk5r/4q2b/8/7N/8/6B1/3B3Q/2K5 b kq - 0 1\ntime 100\ngo\nquit\n");
    EXPECT_TRUE(has(game.out, "move ")) << game.out;
    EXPECT_FALSE(has(game.out, "move b8g8")) << game.out;

    // A move typed by the user goes through the same rule as one the engine generates.
    EngineRun force = session("setboard 4k3/8/8/8/8/8/8/3K3R w K - 0 1\nforce\nd1g1\nquit\n");
    EXPECT_TRUE(has(force.out, "Illegal move: d1g1\n")) << force.out;
}

// Each unplayable or malformed position: setboard refuses it and keeps the
// game; perft, eval and tactics end with status 1 and write nothing on
// standard output.
TEST(RefusedPositions, EveryModeRefusesWhatNoGameCanReach) {
    // Each position breaks one rule. In the third, the bishop on b4 checks the king on e1 although
    // Black is to move. In the fourth, three queens mean two promoted men, but with seven pawns
    // left only one is missing. The messages are matched as parts of the error output.
    const struct {
        const char* fen;
        const char* message;
    } cases[] = {
        {QUEEN_FLOOD, "illegal position: White has more than 16 men\n"},
        {"r3k3/8/8/8/8/8/8/8 w - - 0 1", "illegal position: White has not exactly one king\n"},
        {"4k3/8/8/8/1b6/8/8/4K2R b K - 0 1", "illegal position: the side not to move is in check\n"},
        {"4k3/8/8/8/8/8/PPPPPPP1/QQQ1K3 w - - 0 1",
         "illegal position: White has more promoted men than missing pawns\n"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "illegal position: a pawn stands on the first or last rank\n"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  fewer than eight ranks\n"},
        {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "error in FEN notation!  more than eight squares in the last rank\n"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -3 1", "error in FEN -- half-move clock -3 is not a non-negative number\n"},
    };
    for (const auto& c : cases) {
        // The same FEN goes to the three modes that take one on the command line. The expected
        // move and the short timeout merely complete the tactics call.
        const std::vector<std::vector<std::string>> modes = {
            {"--perft", "--depth", "2", "--fen", c.fen},
            {"--eval", "--fen", c.fen},
            {"--tactics", "--fen", c.fen, "--expected", "Kd1", "--timeout", "1"},
        };
        for (const auto& args : modes) {
            EngineRun run = runEngine(args);
            EXPECT_EQ(run.status, 1) << args[0] << " " << c.fen;
            EXPECT_EQ(run.out, "") << args[0] << " " << c.fen;
            EXPECT_TRUE(has(run.err, c.message)) << args[0] << " " << c.fen << "\n" << run.err;
        }
        // "new" comes first so that there is a game to keep when setboard is refused.
        EngineRun game = session(std::string("new\nsetboard ") + c.fen + "\ntime 100\ngo\nquit\n");
        // The protocol reply on standard output is the general one; the exact reason appears on
        // standard error.
        EXPECT_TRUE(has(game.out, "tellusererror Illegal position\n")) << c.fen;
        EXPECT_TRUE(has(game.err, c.message)) << c.fen;
        // The game from "new" goes on: White's first move of the initial position.
        EXPECT_TRUE(has(game.out, "move ")) << game.out;
    }
}

// The accepted position with the most moves (218 for White, nine queens)
// fits every move list.
TEST(RefusedPositions, TheMostMovesFitTheMoveLists) {
    // White sits exactly on both limits: 16 men, and eight extra queens for eight missing pawns.
    // So the position must be accepted, and it fills the move lists as far as they need to go.
    const std::string fen = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";
    EngineRun perft = runEngine({"--perft", "--depth", "2", "--fen", fen});
    EXPECT_EQ(perft.status, 0);
    // This matches the depth 1 summary. Depth 2 is run as well, so that the replies to all 218
    // moves are generated too.
    EXPECT_TRUE(has(perft.out, "   218\n")) << perft.out;
    EngineRun game = session("setboard " + fen + "\ntime 100\ngo\nquit\n");
    EXPECT_TRUE(has(game.out, "move ")) << game.out;
    EngineRun tactics = runEngine({"--tactics", "--fen", fen, "--expected", "Qxa2", "--timeout", "1"});
    // The exit status is all that matters here, not whether Qxa2 was found.
    EXPECT_EQ(tactics.status, 0);
}

TEST(RefusedPositions, OverLongLinesAreSkippedOnce) {
    // /dev/zero supplies neither a newline nor an end, so a reader that waited for either would
    // never return.
    EngineRun zero = runEngine({"--tactics", "--file", "/dev/zero", "--timeout", "1"});
    EXPECT_EQ(zero.status, 0);
    EXPECT_TRUE(has(zero.err, "/dev/zero: a line longer than 65536 bytes that does not end; reading stopped\n"))
        << zero.err;
    // The book reader must obey the same limit, and the engine must still start and accept quit.
    EngineRun book = runEngine({"--book", "/dev/zero"}, "quit\n");
    EXPECT_EQ(book.status, 0);
    EXPECT_TRUE(has(book.err, "/dev/zero: a line longer than 65536 bytes that does not end; reading stopped\n"))
        << book.err;

    // A long line among good ones costs only itself.
    std::string dir = makeTempDir();
    std::string path = dir + "/long.epd";
    {
        std::ofstream file(path);
        // 100000 characters exceed the limit of 65536, but this line does end, so reading can
        // resume with the next one. There cxd3 en passant is Black's only legal move, which one
        // second is ample to find.
        file << std::string(100000, 'x') << "\n"
             << "k7/2Q5/8/8/2pP4/2P5/8/K7 b - d3 bm cxd3; id \"after the long line\";\n";
    }
    EngineRun epd = runEngine({"--tactics", "--file", path, "--timeout", "1"});
    EXPECT_EQ(epd.status, 0);
    EXPECT_TRUE(has(epd.err, path + ": a line longer than 65536 bytes skipped\n")) << epd.err;
    // One of one: the skipped line does not count as a failed position.
    EXPECT_TRUE(has(epd.out, "succeeded 1 / 1 (100.00%)\n")) << epd.out;
}
