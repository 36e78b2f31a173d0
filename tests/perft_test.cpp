// Perft: the node counts of the reference positions, and the perft run mode
// as a user sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "board.h"
#include "e2e.h"
#include "perft.h"

namespace {

// A reference position and the node counts listed for it. Depth 0 has no entry, because its count
// is 1 whatever the position.
struct PerftCase {
    std::string fen;
    std::vector<u64> counts;  // counts[d - 1] for depth d
};

// Reads lines shaped like "FEN ;D1 20 ;D2 400". The FEN is the text before the first " ;", and
// each ";D" after it adds one count.
std::vector<PerftCase> perftCases() {
    std::vector<PerftCase> cases;
    std::ifstream in(testDataPath("perft.epd"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        PerftCase c;
        c.fen = line.substr(0, line.find(" ;"));
        // Each search starts one character past the last ";D", so it finds the next field, and
        // npos ends the loop after the last one.
        for (size_t at = line.find(";D"); at != std::string::npos; at = line.find(";D", at + 1)) {
            // Skipping the two characters of ";D" leaves the stream at the number: ";D2 400" is
            // read as depth 2, count 400.
            std::istringstream fields(line.substr(at + 2));
            int depth;
            u64 count;
            fields >> depth >> count;
            // The place in the vector stands for the depth, so a gap or a wrong order would shift
            // the later counts. After two counts the next field must say 3. ASSERT cannot be used
            // here, as the function returns a value.
            EXPECT_EQ(depth, (int)c.counts.size() + 1) << line;
            c.counts.push_back(count);
        }
        cases.push_back(c);
    }
    return cases;
}

// Splits at newlines. A newline at the end adds no empty entry, so "a\nb\n" gives two lines and an
// empty text gives none, which the size checks below count on.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

// Every reference position to the deepest listed depth whose count stays
// under the cap, which keeps the whole run to a few seconds.
TEST(Perft, ReferencePositionsMatchTheirCounts) {
    // The variable in the environment lowers the cap per position, and the floor under the total
    // at the end falls with it.
    const u64 cap = getenv("ZORV_SANITIZED") ? 40000 : 1500000;
    std::vector<PerftCase> cases = perftCases();
    // A data file that was not found or was cut short would leave fewer cases to compare, and an
    // empty list would skip the loop altogether.
    ASSERT_EQ(cases.size(), 125u);
    PerftModule module("", 0, false, false);
    u64 total = 0;
    for (const PerftCase& c : cases) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        ASSERT_TRUE(loadBoardFromFEN(board.get(), c.fen)) << c.fen;
        // A byte copy from before the counting. Perft works on the board it is handed, so a move
        // it did not take back properly shows as a difference from this copy.
        std::unique_ptr<ChessBoard> before = newChessBoard();
        memcpy(static_cast<void*>(before.get()), board.get(), sizeof(ChessBoard));
        EXPECT_EQ(module.perft<false>(board.get(), 0, 0, false), 1u);
        // counts[depth] belongs to depth + 1, so the loop looks one depth ahead. With 20, 400,
        // 8902, 197281, 4865609 and the cap of 1500000 it stops at 4, and with 40000 at 3. Depth 1
        // is run even if its count is above the cap.
        int depth = 1;
        while (depth < (int)c.counts.size() && c.counts[depth] <= cap) depth++;
        EXPECT_EQ(module.perft<false>(board.get(), 1, 1, false), c.counts[0]) << c.fen;
        if (depth > 1) {
            EXPECT_EQ(module.perft<false>(board.get(), depth, depth, false), c.counts[depth - 1])
                << c.fen << " depth " << depth;
        }
        // Adds the listed count of the depth chosen, to measure how much work the cases ask for.
        total += c.counts[depth - 1];
        EXPECT_TRUE(boardsEqual(before.get(), board.get())) << c.fen;
    }
    // Guards the choice of depths: if the lists were cut or the loop stopped too early, the
    // comparisons above could still pass on tiny trees.
    EXPECT_GT(total, getenv("ZORV_SANITIZED") ? 1000000u : 20000000u);
}

// A knight takes a rook on its corner, another rook takes the knight there:
// the right went with the first rook, so the king may not castle with the
// second (and the same for black, and on the queen's side).
TEST(Perft, ARookTakenOnItsCornerTakesItsRightWithIt) {
    // The rows come in pairs with the colours swapped, so both rows of a pair must give the same
    // count.
    const struct {
        const char* fen;
        u64 depthFour;
    } cases[] = {
        {"4k2r/7r/6N1/8/8/8/8/4K3 w k - 0 1", 45223},
        {"4k3/8/8/8/8/6n1/7R/4K2R b K - 0 1", 45223},
        {"r3k3/r7/1N6/8/8/8/8/4K3 w q - 0 1", 50938},
        {"4k3/8/8/8/8/1n6/R7/R3K3 b Q - 0 1", 50938},
    };
    PerftModule module("", 0, false, false);
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        ASSERT_TRUE(loadBoardFromFEN(board.get(), c.fen)) << c.fen;
        // Four plies are the fewest that show the mistake: the knight takes the rook, the other
        // rook takes back, the opponent makes a move, and then the king would castle.
        EXPECT_EQ(module.perft<false>(board.get(), 4, 4, false), c.depthFour) << c.fen;
    }
}

// Depth 7 of the start position already passes 2^31 nodes.
static_assert(std::is_same<decltype(std::declval<PerftModule&>().perft<false>(nullptr, 0, 0, false)), u64>::value,
              "perft counts are 64-bit");

// Both template variants run on the same board one after the other, so the second count also
// depends on the first having put the board back.
TEST(Perft, TimedCountIsTheSameCount) {
    PerftModule module("", 0, true, false);
    std::unique_ptr<ChessBoard> board = newChessBoard();
    ASSERT_TRUE(loadBoardFromFEN(board.get(), "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    EXPECT_EQ(module.perft<true>(board.get(), 2, 2, false), 2039u);
    EXPECT_EQ(module.perft<false>(board.get(), 2, 2, false), 2039u);
}

// With no depth given the run goes to depth 5. It starts at depth 0, hence six lines.
TEST(PerftMode, StartPositionToDepthFive) {
    EngineRun run = runEngine({"--perft"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> out = lines(run.out);
    const char* counts[] = {"1", "20", "400", "8902", "197281", "4865609"};
    ASSERT_EQ(out.size(), 6u) << run.out;
    for (int d = 0; d < 6; d++)
        EXPECT_TRUE(std::regex_match(out[d], std::regex(std::to_string(d) + "   [0-9]+\\.[0-9]{4}   " + counts[d])))
            << out[d];
    // The pattern has to match the whole text, so this also shows that nothing but the seed was
    // written to the error stream.
    EXPECT_TRUE(std::regex_match(run.err, std::regex("seed: [0-9]+\n"))) << run.err;
    EXPECT_TRUE(fileExists(run.workDir + "/zorv.perft.log"));
    EXPECT_EQ(readFile(run.workDir + "/zorv.perft.log"), "");
}

// The position has nine root moves, so the output can be listed in full: under each depth the
// moves with their counts, then the summary line that adds them up.
TEST(PerftMode, DividePrintsEachRootMoveBeforeItsSummary) {
    // Both streams into one pipe, to see their order.
    std::string dir = makeTempDir();
    // The fixed seed makes the first line predictable, and the quotes keep the FEN with its spaces
    // one argument. The run starts in the temporary directory, so files it creates by relative
    // name land there.
    std::string command = "cd " + dir + " && " + ZORV_BINARY +
                          " --perft --depth 2 --divide --random 3 --fen '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::vector<std::string> out = lines(text);
    // White: b7-b8 four times, then the king's five moves.
    const std::vector<std::string> rootMoves = {"b7b8", "b7b8", "b7b8", "b7b8", "e1d2", "e1e2", "e1f2", "e1d1", "e1f1"};
    // The seed, the depth 0 summary, nine moves and the depth 1 summary, nine moves and the depth
    // 2 summary: 22 lines, at indexes 0, 1, 2 to 10, 11, 12 to 20 and 21.
    ASSERT_EQ(out.size(), 1 + 1 + 9 + 1 + 9 + 1u) << text;
    EXPECT_EQ(out[0], "seed: 3");
    EXPECT_TRUE(std::regex_match(out[1], std::regex("0   [0-9.]+   1")));
    for (int i = 0; i < 9; i++) EXPECT_EQ(out[2 + i], rootMoves[i] + " 1");
    EXPECT_TRUE(std::regex_match(out[11], std::regex("1   [0-9.]+   9"))) << out[11];
    // The black king has d7, d8, e7, f7 and f8, less the squares the new piece covers.
    const int secondPly[9] = {3, 3, 4, 5, 5, 5, 5, 5, 5};
    // A queen or rook on b8 covers d8 and, through the king, f8, which leaves 3 replies. A knight
    // there covers d7 and leaves 4, a bishop none of the five squares. With the five king moves
    // the total is 40.
    int total = 0;
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(out[12 + i], rootMoves[i] + " " + std::to_string(secondPly[i]));
        total += secondPly[i];
    }
    EXPECT_TRUE(std::regex_match(out[21], std::regex("2   [0-9.]+   " + std::to_string(total)))) << out[21];
}

TEST(PerftMode, VerboseAddsTheTimes) {
    EngineRun run = runEngine({"--perft", "--depth", "2", "--verbose"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> out = lines(run.out);
    ASSERT_EQ(out.size(), 3u);
    const char* counts[] = {"1", "20", "400"};
    for (int d = 0; d < 3; d++)
        EXPECT_TRUE(std::regex_match(out[d], std::regex(std::to_string(d) + "   [0-9]+\\.[0-9]{4}   " + counts[d] +
                                                        " \\(movegen: [0-9]+\\.[0-9]{4}, process: [0-9]+\\.[0-9]{4}, "
                                                        "unprocess: [0-9]+\\.[0-9]{4}\\)")))
            << out[d];
    EXPECT_EQ(lines(run.err).size(), 1u);  // the seed alone: no divide lines
}

// A negative depth is not an error: the run prints no line, not even for depth 0, and exits with
// 0.
TEST(PerftMode, DepthAndPositionEdgeCases) {
    for (const char* depth : {"-1", "-5"}) {
        EngineRun run = runEngine({"--perft", "--depth=" + std::string(depth)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "") << depth;
    }
    // Depth 0 has no root moves to list, so asking for the divide adds nothing to the seed line.
    EngineRun zero = runEngine({"--perft", "--depth", "0", "--divide"});
    EXPECT_TRUE(std::regex_match(zero.out, std::regex("0   [0-9.]+   1\n"))) << zero.out;
    EXPECT_EQ(lines(zero.err).size(), 1u) << zero.err;

    // The last letter of the first rank is no piece. The run must stop before it counts and name
    // the letter it could not read.
    EngineRun bad =
        runEngine({"--perft", "--depth", "2", "--fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNx w KQkq - 0 1"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("error in FEN notation!  couldn't figure out piece for x\n"), std::string::npos) << bad.err;

    // An empty FEN is refused like a broken one and does not fall back to the start position.
    EngineRun truncated = runEngine({"--perft", "--depth", "2", "--fen", ""});
    EXPECT_EQ(truncated.status, 1);
    EXPECT_EQ(truncated.out, "");

    // The lines start at depth 0, so the count for depth 3 is in the fourth.
    EngineRun kiwipete = runEngine(
        {"--perft", "--depth", "3", "--fen", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"});
    std::vector<std::string> out = lines(kiwipete.out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(std::regex_match(out[3], std::regex("3   [0-9.]+   97862")));
}
