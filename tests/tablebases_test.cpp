// The endgame tables: Debian's 3-man set, named by every test that reads it,
// answers the modern search's root and settles nodes in its tree; without
// tables the search goes on as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "board.h"
#include "e2e.h"
#include "fixtures.h"
#include "movegen.h"
#include "moveprocess.h"
#include "searchlines.h"
#include "tablebases.h"
#include "tablefiles.h"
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

namespace {

// A fresh folder holding copies of the named tables of Debian's set.
std::string folderWithTables(std::initializer_list<const char*> names) {
    std::string folder = makeTempDir();
    for (const char* name : names)
        std::filesystem::copy_file(DEBIAN_TABLES + "/" + name + TABLE_FILE_ENDING,
                                   folder + "/" + name + TABLE_FILE_ENDING);
    return folder;
}

void writeFile(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Rook and king against king, a table the incomplete set below lacks.
const std::string KRK = "8/8/8/8/8/2k5/8/K6R w - - 0 1";

}  // namespace

// A set without some tables: the library looks for a missing one again at
// each probe, through the folder list it was given, which must still be
// there (the sanitizer build sees it). Through each door that sets them.
TEST(Tablebases, AProbeForAMissingTableOfAnIncompleteSetReadsNoFreedMemory) {
    REQUIRE_TABLES();
    std::string folder = folderWithTables({"kqk", "kpk"});
    const std::string some = "tables of up to 3-man positions in " + folder;
    EngineRun line = modernSearch({"--gtb-path", folder}, KRK, "go depth 4");
    EXPECT_NE(line.err.find(some), std::string::npos) << line.err;
    EngineRun option =
        runEngine({"--gtb-path", ""},
                  "uci\nsetoption name GaviotaTbPath value " + DEBIAN_TABLES + "\nsetoption name GaviotaTbPath value " +
                      folder + "\nsetoption name Search value modern\nposition fen " + KRK + "\ngo depth 4\n");
    EXPECT_NE(option.out.find(some), std::string::npos) << option.out;
    EngineRun xboard =
        runPacedEngine({"--gtb-path", "", "--search", "modern"}, "xboard\nprotover 2\noption GaviotaTbPath=" + folder +
                                                                     "\nforce\nsetboard " + KRK + "\nsd 4\ngo\n");
    EXPECT_NE(xboard.err.find(some), std::string::npos) << xboard.err;
    for (const EngineRun* run : {&line, &option, &xboard}) {
        EXPECT_EQ(run->status, 0) << run->err;
        EXPECT_EQ(run->err.find("AddressSanitizer"), std::string::npos) << run->err;
    }
    EXPECT_NE(line.out.find("bestmove "), std::string::npos);
    EXPECT_NE(option.out.find("bestmove "), std::string::npos);
    EXPECT_NE(xboard.out.find("move "), std::string::npos) << xboard.out;
}

// The files Debian ships pass the check; a header changed anywhere the check
// looks fails it.
TEST(TableFiles, HeadersAreCheckedAgainstTheFormat) {
    REQUIRE_TABLES();
    for (const char* name : {"kbk", "knk", "kpk", "kqk", "krk"})
        EXPECT_EQ(tableFileFault(DEBIAN_TABLES + "/" + name + TABLE_FILE_ENDING), "") << name;
    std::string table = readFile(DEBIAN_TABLES + "/kqk.gtb.cp4");
    const struct {
        size_t at;
        char byte;
        const char* fault;
    } changes[] = {
        {9, 0x20, "not a table's block size"},       {17, 0x50, "not a table's last block"},
        {36, 4, "not in the compression read"},      {32, 0x40, "not a table's block count"},
        {32, 0x38, "not a table's block count"},     {49, 0x00, "its block offsets do not rise"},
        {40, 0x3d, "its block offsets do not rise"},
    };
    for (const auto& change : changes) {
        std::string header = table;
        header[change.at] = change.byte;
        EXPECT_EQ(tableHeaderFault(header, table.size()), change.fault) << change.at;
    }
    EXPECT_EQ(tableHeaderFault(table, table.size() + 1), "its blocks end at byte 9443 of 9444");
    EXPECT_EQ(tableHeaderFault(table.substr(0, 50), table.size()), "the header is cut short");
    EXPECT_EQ(tableHeaderFault(table.substr(0, 39), table.size()), "too short for a table");
}

// Damaged files are never given to the library: the folder that holds one
// is passed over with the file named, and the other folders are read.
TEST(Tablebases, FoldersWithDamagedTablesArePassedOverByName) {
    REQUIRE_TABLES();
    std::string table = readFile(DEBIAN_TABLES + "/kqk.gtb.cp4");
    std::mt19937 random(4);
    std::string noise(table.size(), '\0');
    for (char& byte : noise) byte = (char)random();
    const struct {
        const char* kind;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"zero-filled", std::string(table.size(), '\0'), "not a table's block size"},
        {"random", noise, "not a table's block size"},
        {"truncated", table.substr(0, 5000), "its blocks end at byte 9443 of 5000"},
        {"empty", "", "too short for a table"},
        {"a folder", "", "not a regular file"},
    };
    std::string good = folderWithTables({"kqk", "krk"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string folder = folderWithTables({"krk"});
        std::string file = folder + "/kqk.gtb.cp4";
        if (std::string(c.kind) == "a folder") std::filesystem::create_directory(file);
        else writeFile(file, c.bytes);
        std::string passedOver = "; passed over the folder " + folder + " for " + file + ": " + c.fault;
        EXPECT_EQ(setUpTablebases(folder, DEFAULT_TABLEBASE_CACHE_MEGABYTES),
                  "tablebases: none found in " + folder + ", searching without them" + passedOver);
        EXPECT_EQ(setUpTablebases(folder + ":" + good, DEFAULT_TABLEBASE_CACHE_MEGABYTES),
                  "tablebases: some tables of up to 3-man positions in " + folder + ":" + good + ", cache 32 MB" +
                      passedOver);
        EngineRun run = modernSearch({"--gtb-path", folder}, "8/8/8/8/8/2k5/8/K6Q w - - 0 1", "go depth 4");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(passedOver), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("bestmove "), std::string::npos);
    }
    setUpTablebases("", DEFAULT_TABLEBASE_CACHE_MEGABYTES);
}

#endif
