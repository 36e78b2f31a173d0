// The endgame tables: Debian's 3-man set, named by every test that reads it,
// answers the modern search's root and settles nodes in its tree; without
// tables the search goes on as it always did.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "board.h"
#include "e2e.h"
#include "fixtures.h"
#include "movegen.h"
#include "moveprocess.h"
#include "searchlines.h"
#include "tablebases.h"
#include "xboard.h"

namespace {

// The folder of Debian's package gaviotatb in the compression the engine reads.
const std::string DEBIAN_TABLES = "/usr/share/gaviotatb/gtb4";
const std::regex TABLE_ANSWER(R"(info depth 1 seldepth \d+ score (cp 0|mate -?\d+) .* pv ([a-h1-8qrbn ]+))");

// Skips a test that needs the tables in a build without them; fails it where
// the tables are not installed.
#define REQUIRE_TABLES()                                                               \
    if (!tablebasesSupported()) GTEST_SKIP() << "this build has no tablebase support"; \
    ASSERT_TRUE(fileExists(DEBIAN_TABLES + "/kpk.gtb.cp4"))                            \
        << "the tests read Debian's 3-man tables: install the package gaviotatb"

EngineRun modernSearch(const std::vector<std::string>& args, const std::string& fen, const std::string& go) {
    return runEngine(args, "uci\nsetoption name Search value modern\nposition fen " + fen + "\n" + go + "\n");
}

std::string lineStartingWith(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return "";
}

// Plays a line's moves from the position; true when each is legal and the
// last mates.
bool lineMates(const std::string& fen, const std::string& line) {
    std::unique_ptr<ChessBoard> board = loadBoard(fen);
    std::istringstream moves(line);
    for (std::string text; moves >> text;) {
        Move move = CoordStringToMove(board.get(), text);
        if (move == NO_MOVE || !isLegalMove(board.get(), move)) return false;
        processMove(board.get(), move);
    }
    int result = getGameResult(board.get());
    return result == WHITE_MATES || result == BLACK_MATES;
}

}  // namespace

// King and pawn against king: the root is answered at once with the table's
// verdict; a mate comes with its distance and a line that mates in it.
TEST(Tablebases, KingAndPawnAgainstKingIsAnsweredFromTheTables) {
    REQUIRE_TABLES();
    struct Case {
        const char* fen;
        int mateMoves;  // 0 for a draw; negative when the side to move is mated
    };
    const Case cases[] = {
        {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},    // opposition to the defender: drawn
        {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -14},  // the same, the defender to move: lost
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 11},   // king on the sixth in front of its pawn
        {"k7/8/K7/P7/8/8/8/8 w - - 0 1", 0},       // the rook pawn's corner
        {"8/8/8/8/8/k7/4P3/4K3 w - - 0 1", 21},    // the pawn escorted up the board
        {"8/8/8/8/8/8/k3p3/4K3 b - - 0 1", 0},     // the king blockades the pawn in time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineRun run = modernSearch({"--gtb-path", DEBIAN_TABLES}, c.fen, "go depth 20");
        EXPECT_NE(run.err.find("tablebases: tables of up to 3-man positions in " + DEBIAN_TABLES), std::string::npos)
            << run.err;
        std::smatch answer;
        std::string info = lineStartingWith(run.out, "info depth");
        ASSERT_TRUE(std::regex_match(info, answer, TABLE_ANSWER)) << run.out;
        std::string score = c.mateMoves == 0 ? "cp 0" : "mate " + std::to_string(c.mateMoves);
        EXPECT_EQ(answer[1], score);
        std::string line = answer[2];
        EXPECT_EQ(lineStartingWith(run.out, "bestmove "),
                  "bestmove " + line.substr(0, 4) + (line.size() > 5 ? " ponder " + line.substr(5, 4) : ""));
        if (c.mateMoves == 0) continue;
        // A mate in N moves is 2N - 1 plies for the side that mates, 2N for the one mated.
        int plies = c.mateMoves > 0 ? 2 * c.mateMoves - 1 : -2 * c.mateMoves;
        EXPECT_EQ((int)splitWords(line).size(), plies) << line;
        EXPECT_TRUE(lineMates(c.fen, line)) << line;
    }
    // The classic search keeps its own trees: it searches the same roots.
    EngineRun classic =
        runEngine({"--gtb-path", DEBIAN_TABLES}, "uci\nposition fen " + std::string(cases[0].fen) + "\ngo depth 4\n");
    EXPECT_NE(classic.out.find("info depth 4 "), std::string::npos) << classic.out;
}

// Without tables, named or found, the search runs as it does without them,
// after one line on standard error that says so; the options set them later.
TEST(Tablebases, WithoutTablesTheSearchRunsOn) {
    const std::string kpk = "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1";
    for (const std::string& path : {std::string(), std::string("/nonexistent/tables")}) {
        SCOPED_TRACE(path);
        EngineRun run = modernSearch({"--gtb-path", path}, kpk, "go depth 6");
        std::string note = lineStartingWith(run.err, "tablebases: ");
        if (!tablebasesSupported()) EXPECT_EQ(note, "tablebases: none, this build of zorv has no tablebase support");
        else if (path.empty())
            EXPECT_EQ(note,
                      "tablebases: none, no path set (--gtb-path or the GaviotaTbPath option names their "
                      "folders)");
        else EXPECT_EQ(note, "tablebases: none found in /nonexistent/tables, searching without them");
        EXPECT_NE(run.out.find("info depth 6 "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("bestmove "), std::string::npos);
        EXPECT_EQ(run.status, 0);
    }
    if (!tablebasesSupported()) return;
    // Folder names longer than the library's buffers are refused, not read.
    EngineRun overlong = modernSearch({"--gtb-path", std::string(2000, 'x')}, kpk, "go depth 2");
    EXPECT_EQ(lineStartingWith(overlong.err, "tablebases: "),
              "tablebases: none, the path may name at most 64 folders of at most 992 characters");
    EXPECT_NE(overlong.out.find("bestmove "), std::string::npos);
    REQUIRE_TABLES();
    EngineRun set = runEngine({"--gtb-path", ""},
                              "uci\nsetoption name GaviotaTbCache value 4\n"
                              "setoption name GaviotaTbPath value " +
                                  DEBIAN_TABLES +
                                  "\nsetoption name Search value modern\n"
                                  "position fen " +
                                  kpk + "\ngo depth 6\nsetoption name GaviotaTbCache value 0\n");
    EXPECT_NE(set.out.find("info string tablebases: none, no path set"), std::string::npos) << set.out;
    EXPECT_NE(
        set.out.find("info string tablebases: tables of up to 3-man positions in " + DEBIAN_TABLES + ", cache 4 MB"),
        std::string::npos)
        << set.out;
    EXPECT_NE(set.out.find("score mate 11 "), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("info string GaviotaTbCache takes a whole number from 1 to 1024, not 0"), std::string::npos);
}

#ifdef ZORV_TABLEBASES

// Below the root a node takes the tables' verdict from memory: a draw always,
// a win or a loss only where the last move was a capture or a pawn move, as
// then the fifty-move rule cannot take the win away.
TEST(Tablebases, NodesTakeTheVerdictThatTheFiftyMoveRuleLeaves) {
    REQUIRE_TABLES();
    ASSERT_NE(setUpTablebases(DEBIAN_TABLES, DEFAULT_TABLEBASE_CACHE_MEGABYTES).find("3-man"), std::string::npos);
    std::unique_ptr<ChessBoard> board = loadBoard("8/4k3/8/4K3/8/4P3/8/8 w - - 0 1");
    std::vector<Move> moves = legalRootMoves(board.get());
    // Every root move reported with its value; the root probe reads their blocks.
    search_options options;
    options.lines = (int)moves.size();
    std::map<Move, int> rootScores;
    options.iterationListener = [&](const IterationReport& report) {
        rootScores[report.line.head->move] = report.score;
    };
    search_statistics stats;
    ASSERT_NE(tablebaseRootMove(board.get(), &options, &stats), 0);
    ASSERT_EQ(rootScores.size(), moves.size());
    int verdicts = 0;
    for (Move move : moves) {
        processMove(board.get(), move);
        int score = 1;
        bool known = tablebaseScore(board.get(), 1, score);
        unprocessMove(board.get(), move);
        int rootScore = rootScores[move];
        bool pawnMove = movePiece(move) == WHITE_PAWN;
        EXPECT_EQ(known, rootScore == 0 || pawnMove) << move;
        if (!known) continue;
        verdicts++;
        EXPECT_EQ(score, rootScore == 0 ? 0 : rootScore > 0 ? -(TABLEBASE_WIN_SCORE - 1) : TABLEBASE_WIN_SCORE - 1);
    }
    EXPECT_GT(verdicts, 0);
    setUpTablebases("", DEFAULT_TABLEBASE_CACHE_MEGABYTES);
    EXPECT_EQ(tablebaseMen(), 0);
}

#endif
