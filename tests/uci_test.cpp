// Whole UCI sessions fed to the built engine, their output compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "e2e.h"
#include "fixtures.h"
#include "movegen.h"
#include "moveprocess.h"
#include "xboard.h"

namespace {

const std::string HANDSHAKE = std::string("id name zorv ") + ZORV_VERSION +
                              "\n"
                              "id author the zorv developers\n"
                              "option name OwnBook type check default true\n"
                              "option name BookFile type string default bookl.dat\n"
                              "option name Move Overhead type spin default 30 min 0 max 5000\n"
                              "option name Hash type spin default 32 min 1 max 65536\n"
                              "option name Threads type spin default 1 min 1 max 256\n"
                              "option name Search type combo default classic var classic var modern\n"
                              "option name Evaluation type combo default network var handcrafted var network\n"
                              "option name EvalFile type string default <default>\n"
                              "option name MultiPV type spin default 1 min 1 max 256\n"
                              "option name Clear Hash type button\n"
                              "option name UCI_AnalyseMode type check default false\n"
                              "option name UCI_Chess960 type check default false\n"
                              "option name UCI_ShowWDL type check default false\n"
                              "option name GaviotaTbPath type string default <empty>\n"
                              "option name GaviotaTbCache type spin default 32 min 1 max 1024\n"
                              "option name Ponder type check default false\n"
                              "option name Skill Level type spin default 20 min 0 max 20\n"
                              "option name UCI_LimitStrength type check default false\n"
                              "option name UCI_Elo type spin default 2340 min 1270 max 2340\n"
                              "uciok\n";
// An iteration's line; a score outside the window (a bound) may come without one.
const std::regex INFO_LINE(
    R"(info depth (\d+) seldepth (\d+)( multipv \d+)? score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? )"
    R"(time \d+ nodes \d+ nps \d+ hashfull (\d+)( pv( [a-h][1-8][a-h][1-8][qrbn]?)+)?)");

bool isBoundReport(const std::string& info) { return info.find("bound ") != std::string::npos; }

EngineRun uci(const std::string& commands) { return runEngine({"--random", "5"}, "uci\n" + commands); }

EngineRun uciSession(const std::vector<SessionStep>& steps) {
    std::vector<SessionStep> all{{"uci\n", "uciok"}};
    all.insert(all.end(), steps.begin(), steps.end());
    return runEngineSession({"--random", "5"}, all);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

// The output after the handshake, without what depends on the clock: its
// figures (time, nps) and the lines told only after the first second.
std::string withoutClock(const std::string& out) {
    std::string rest = out.compare(0, HANDSHAKE.size(), HANDSHAKE) == 0 ? out.substr(HANDSHAKE.size()) : out;
    // The root move in hand and the scores outside the window are told only
    // once a search has run a second, so a slower machine tells more of them.
    rest = std::regex_replace(rest, std::regex(R"(info [^\n]*(currmove|lowerbound|upperbound)[^\n]*\n)"), "");
    return std::regex_replace(rest, std::regex(R"( time \d+ (nodes \d+) nps \d+)"), " $1");
}

// The move of a "bestmove" line, without the reply to ponder on.
std::string bestMoveOf(const std::string& line) { return splitWords(line).at(1); }

// The same without the scores either: a king that has castled in the game
// scores a bonus that a FEN cannot show.
std::string withoutClockAndScores(const std::string& out) {
    return std::regex_replace(withoutClock(out), std::regex(R"( score (cp|mate) -?\d+)"), "");
}

// Checks that a search answered with info lines for each completed iteration
// and one bestmove, the first move of the last line; returns the bestmove.
std::string checkSearchReport(const std::string& out) {
    std::vector<std::string> best = linesStartingWith(out, "bestmove ");
    EXPECT_EQ(best.size(), 1u) << out;
    if (best.size() != 1) return "";
    std::vector<std::string> infos = linesStartingWith(out, "info depth ");
    EXPECT_FALSE(infos.empty()) << out;
    int previousDepth = 1;
    for (const std::string& info : infos) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(info, match, INFO_LINE)) << info;
        if (match.empty()) continue;
        EXPECT_GE(std::stoi(match[1]), previousDepth) << out;
        EXPECT_GE(std::stoi(match[2]), std::stoi(match[1])) << "the selective depth reaches the depth: " << info;
        EXPECT_LE(std::stoi(match[6]), 1000) << info;
        EXPECT_TRUE(match[7].matched || match[5].matched) << "an iteration's line has its moves: " << info;
        previousDepth = std::stoi(match[1]);
    }
    std::string move = bestMoveOf(best[0]);
    // The best line's reports: no bound, no line after the first.
    infos.erase(std::remove_if(infos.begin(), infos.end(),
                               [](const std::string& info) {
                                   return isBoundReport(info) || (info.find(" multipv ") != std::string::npos &&
                                                                  info.find(" multipv 1 ") == std::string::npos);
                               }),
                infos.end());
    if (!infos.empty()) {
        EXPECT_NE(infos.back().find(" pv " + move), std::string::npos) << out;
    }
    return move;
}

}  // namespace

TEST(UciSession, HandshakeAndReadiness) {
    EngineRun run = uci("isready\nucinewgame\ndebug on\nisready\nquit\n");
    EXPECT_EQ(run.out, HANDSHAKE + "readyok\nreadyok\n");
    EXPECT_EQ(run.status, 0);
}

// "bench [depth]" is the command line's bench: the same count at the same
// depth, the session held until it ends; anything more is refused by name.
TEST(UciSession, BenchTakesADepthAndHoldsTheSession) {
    EngineRun run = uci("bench 1 2\nbench deep\nbench 0\nbench 2\nisready\nquit\n");
    const std::string refused = "info string bench takes a depth from 1 to 64\n";
    ASSERT_EQ(run.out.rfind(HANDSHAKE + refused + refused + refused, 0), 0u) << run.out;
    std::vector<std::string> rest = lines(run.out.substr(HANDSHAKE.size() + 3 * refused.size()));
    ASSERT_EQ(rest.size(), 2u) << run.out;
    EXPECT_TRUE(std::regex_match(rest[0], std::regex("[0-9]+ nodes [0-9]+ nps"))) << rest[0];
    EXPECT_EQ(rest[1], "readyok");
    EngineRun commandLine = runEngine({"bench", "2"});
    std::vector<std::string> answer = lines(commandLine.out);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(splitWords(answer.back())[0], splitWords(rest[0])[0]);
}

TEST(UciSession, OnlyAFirstUciCommandOpensUci) {
    EngineRun run = runEngine({"--random", "5"}, "xboard\nuci\nquit\n");
    EXPECT_EQ(run.out, "\ndidn't understand uci\n");
}

TEST(UciSession, DepthLimitedSearch) {
    EngineRun run = uci("position startpos\ngo depth 3\nquit\n");
    std::string move = checkSearchReport(run.out);
    std::vector<std::string> infos = linesStartingWith(run.out, "info depth ");
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().compare(0, 13, "info depth 3 "), 0) << run.out;
    EXPECT_FALSE(move.empty());
    EXPECT_EQ(run.status, 0);
}

// Moves from the start or from a FEN, played out in coordinates, give the same
// position as its FEN: the search visits the same tree and finds the same line.
TEST(UciSession, PositionsWithCastlingEnPassantAndPromotion) {
    struct Case {
        const char* played;
        const char* fen;
    };
    const Case cases[] = {
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
        {"startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"fen 8/P6k/8/8/8/8/6K1/8 w - - 0 1 moves a7a8n", "N7/7k/8/8/8/8/6K1/8 b - - 0 1"},
        {"fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8c8 e1g1", "2kr3r/8/8/8/8/8/8/R4RK1 b - - 2 2"},
    };
    for (const Case& c : cases) {
        EngineRun played = uci(std::string("position ") + c.played + "\ngo depth 3\n");
        EngineRun direct = uci(std::string("position fen ") + c.fen + "\ngo depth 3\n");
        checkSearchReport(played.out);
        EXPECT_EQ(linesStartingWith(played.out, "info string"), std::vector<std::string>()) << c.played;
        EXPECT_EQ(withoutClockAndScores(played.out), withoutClockAndScores(direct.out)) << c.played;
    }
}

// With UCI_Chess960 any array is taken and castling is the king taking its
// own rook, in both directions; without it the same text is no move.
TEST(UciSession, Chess960CastlingIsTheKingTakingItsRook) {
    const char* const ON = "setoption name UCI_Chess960 value true\n";
    struct Case {
        const char* played;
        const char* fen;
    };
    const Case cases[] = {
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
        {"fen 1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1 moves g1b1 g8h8", "1r3rk1/8/8/8/8/8/8/2KR3R w - - 2 2"},
        {"fen qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9 moves g1h1",
         "qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1RRK1 b he - 2 9"},
    };
    for (const Case& c : cases) {
        EngineRun played = uci(std::string(ON) + "position " + c.played + "\ngo depth 3\n");
        EngineRun direct = uci(std::string(ON) + "position fen " + c.fen + "\ngo depth 3\n");
        checkSearchReport(played.out);
        EXPECT_EQ(linesStartingWith(played.out, "info string"), std::vector<std::string>()) << c.played;
        // The keys of lost rights differ from those of a FEN without them, and
        // with them the table's sample of its fill.
        const std::regex HASHFULL(" hashfull \\d+");
        EXPECT_EQ(std::regex_replace(withoutClockAndScores(played.out), HASHFULL, ""),
                  std::regex_replace(withoutClockAndScores(direct.out), HASHFULL, ""))
            << c.played;
    }
    EngineRun standard = uci("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1\n");
    EXPECT_EQ(linesStartingWith(standard.out, "info string illegal move e1h1").size(), 1u) << standard.out;
    // The engine's own castling comes in the same form.
    EngineRun castles =
        uci(std::string(ON) + "position fen 1r4kr/8/8/8/8/8/8/1R3RKR w BHbh - 0 1 moves f1f2 b8b7\n" + "go perft 1\n");
    EXPECT_EQ(linesStartingWith(castles.out, "g1b1: 1").size(), 1u) << castles.out;
}

// go perft: a line for each root move, a blank line, the sum.
TEST(UciSession, GoPerftDividesTheCount) {
    EngineRun run = uci("position startpos moves e2e4\ngo perft 2\ngo perft 0\n");
    std::vector<std::string> all = lines(run.out);
    std::vector<std::string> divided;
    for (const std::string& line : all)
        if (std::regex_match(line, std::regex("[a-h][1-8][a-h][1-8]: \\d+"))) divided.push_back(line);
    EXPECT_EQ(divided.size(), 20u) << run.out;
    auto sum = std::find(all.begin(), all.end(), "Nodes searched: 600");
    ASSERT_NE(sum, all.end()) << run.out;
    EXPECT_EQ(*(sum - 1), "");
    EXPECT_EQ(linesStartingWith(run.out, "info string go perft takes a depth from 1 to").size(), 1u);
}

// With UCI_ShowWDL every score comes with the chances of the side to move.
TEST(UciSession, ShowWdlAddsTheChancesToEveryScore) {
    EngineRun run =
        uci("setoption name UCI_ShowWDL value true\nsetoption name MultiPV value 2\n"
            "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo depth 4\n"
            "position fen 6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1\ngo depth 3\n");
    std::vector<std::string> infos = linesStartingWith(run.out, "info depth ");
    ASSERT_FALSE(infos.empty());
    const std::regex WDL(R"( score (cp -?\d+|mate -?\d+) wdl (\d+) (\d+) (\d+) )");
    for (const std::string& info : infos) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(info, found, WDL)) << info;
        EXPECT_EQ(std::stoi(found[2]) + std::stoi(found[3]) + std::stoi(found[4]), 1000) << info;
        if (found[1].str().rfind("mate ", 0) == 0 && found[1].str()[5] != '-') {
            EXPECT_EQ(found[2], "1000") << info;
        }
    }
    // Black, a rook down, expects to lose more often than to win.
    std::smatch last;
    ASSERT_TRUE(std::regex_search(infos.back(), last, WDL));
    EXPECT_GT(std::stoi(last[4]), std::stoi(last[2])) << infos.back();
}

TEST(UciSession, MateInOneIsPlayedWithAMateScore) {
    EngineRun run = uci("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 5\n");
    EXPECT_EQ(checkSearchReport(run.out), "a1a8");
    std::vector<std::string> infos = linesStartingWith(run.out, "info depth ");
    ASSERT_FALSE(infos.empty());
    EXPECT_NE(infos.back().find(" score mate 1 "), std::string::npos) << run.out;
}

TEST(UciSession, NoLegalMoveGivesTheNullMove) {
    struct Case {
        const char* fen;
        const char* info;
    };
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},    // stalemate
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"},  // checkmate
    };
    for (const Case& c : cases) {
        EngineRun run = uci(std::string("position fen ") + c.fen + "\ngo depth 3\nquit\n");
        EXPECT_EQ(run.out, HANDSHAKE + c.info + "\nbestmove 0000\n") << c.fen;
    }
}

TEST(UciSession, BadPositionsAreNamedAndTheLastGoodOneStays) {
    EngineRun run =
        uci("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n"
            "position fen 8/8/8/8/8/8/8/8 w - - 0 1\n"
            "position fen not a position\n"
            "position sideways\n"
            "go depth 2\n"
            "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e6 e1e3\n"
            "position startpos moves e2e4 e7e8q d2d4\n"
            "go depth 2\n");
    std::vector<std::string> notes = linesStartingWith(run.out, "info string ");
    const std::vector<std::string> expected{
        "info string illegal position, kept the previous one: 8/8/8/8/8/8/8/8 w - - 0 1",
        "info string illegal position, kept the previous one: not a position",
        "info string position needs startpos or fen FEN, then optionally moves: position sideways",
        "info string illegal move e1e3, the position is the one before it",
        "info string illegal move e7e8q, the position is the one before it",
    };
    EXPECT_EQ(notes, expected);
    std::vector<std::string> best = linesStartingWith(run.out, "bestmove ");
    ASSERT_EQ(best.size(), 2u) << run.out;
    EXPECT_EQ(best[0], "bestmove a1a8");  // the mate of the last good position
    // After 1. e4 the illegal reply leaves black to move.
    EXPECT_TRUE(best[1][10] == '7' || best[1][10] == '8') << best[1];
}

TEST(UciSession, MoveTimeSearch) {
    auto start = std::chrono::steady_clock::now();
    EngineRun run = uciSession({{"position startpos moves d2d4\ngo movetime 200\n", "bestmove"}, {"quit\n", ""}});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    checkSearchReport(run.out);
    // The search used its time rather than answering at once: of its plan of
    // 170 ms (200 less the overhead kept back) it starts no iteration past
    // half, so the answer may come from 85 ms on.
    EXPECT_GE(seconds, 0.08);
    EXPECT_EQ(run.status, 0);
}

TEST(UciSession, StopAndIsReadyDuringAnInfiniteSearch) {
    EngineRun run = uciSession({{"position startpos\ngo infinite\n", "info depth 3 "},
                                {"isready\n", "readyok"},
                                {"stop\n", "bestmove"},
                                {"isready\n", "readyok"}});
    checkSearchReport(run.out);
    std::vector<std::string> all = lines(run.out);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.back(), "readyok");
    EXPECT_EQ(all[all.size() - 2].compare(0, 9, "bestmove "), 0) << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "readyok").size(), 2u) << run.out;
    EXPECT_EQ(run.status, 0);
}

TEST(UciSession, QuitDuringASearchEndsTheRun) {
    EngineRun run = uciSession({{"position startpos\ngo infinite\n", "info depth 3 "}, {"quit\n", "bestmove"}});
    checkSearchReport(run.out);
    EXPECT_EQ(run.status, 0);
}

TEST(UciSession, InfiniteSearchWaitsForStopEvenWhenItFindsAMate) {
    EngineRun run = uciSession({{"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo infinite\n", "score mate 1"},
                                {"isready\n", "readyok"},
                                {"stop\n", "bestmove"}});
    std::vector<std::string> all = lines(run.out);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "readyok") << run.out;
    EXPECT_EQ(all.back(), "bestmove a1a8");  // no reply after a mate
}

TEST(UciSession, NodeLimitedSearch) {
    EngineRun run = uci("position startpos\ngo nodes 30000 depth 40\n");
    checkSearchReport(run.out);
}

TEST(UciSession, OwnBookAnswersFromTheBookFile) {
    std::string book = testDataPath("book_records.dat");
    // The book knows one reply to 1. e4 with any weight: 1... e5.
    EngineRun fromBook = uci("setoption name BookFile value " + book + "\nposition startpos moves e2e4\ngo depth 3\n");
    // After 1... e5 the book knows 2. Nf3: the reply to ponder on.
    EXPECT_EQ(withoutClock(fromBook.out), "bestmove e7e5 ponder g1f3\n");
    EngineRun searched = uci("setoption name BookFile value " + book +
                             "\nsetoption name OwnBook value false\nposition startpos moves e2e4\ngo depth 3\n");
    checkSearchReport(searched.out);
}

TEST(UciSession, BadOptionsAreNamed) {
    EngineRun run =
        uci("setoption name OwnBook value maybe\n"
            "setoption name Hash value 0\n"
            "setoption name BookFile value /nonexistent/book.dat\n"
            "setoption name Move Overhead value -1\n"
            "setoption name move overhead value 50\n"
            "setoption name Ponder value true\n"
            "setoption name ponder value false\n"
            "setoption name Ponder value yes\n"
            "bogus\n"
            "go depth x\n");
    const std::vector<std::string> expected{
        "info string OwnBook takes true or false, not maybe",
        "info string Hash takes a whole number from 1 to 65536, not 0",
        "info string could not read the opening book /nonexistent/book.dat, kept the previous one",
        "info string Move Overhead takes a whole number from 0 to 5000, not -1",
        "info string Ponder takes true or false, not yes",
        "info string unknown command: bogus",
        "info string go depth needs a whole number, ignored",
        "info string go does not take x, ignored",
    };
    std::vector<std::string> notes = linesStartingWith(run.out, "info string ");
    ASSERT_GE(notes.size(), expected.size()) << run.out;
    EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + expected.size()), expected);
}

// Every size in range is taken (between searches: one set during a search
// waits for its end); sizes out of range or not numbers are named.
TEST(UciSession, HashSizesAreTakenBetweenSearches) {
    EngineRun run =
        uci("setoption name Hash value 65537\n"
            "setoption name Hash value lots\n"
            "setoption name hash value 1\n"
            "go depth 4\n"
            "setoption name Hash value 64\n"
            "position startpos moves e2e4\n"
            "go depth 4\n");
    const std::vector<std::string> expected{
        "info string Hash takes a whole number from 1 to 65536, not 65537",
        "info string Hash takes a whole number from 1 to 65536, not lots",
    };
    EXPECT_EQ(linesStartingWith(run.out, "info string "), expected);
    size_t secondSearch = run.out.find("\n", run.out.find("bestmove ")) + 1;
    checkSearchReport(run.out.substr(0, secondSearch));
    checkSearchReport(run.out.substr(secondSearch));
}

// Searches on several threads answer like those on one: a legal bestmove
// after info lines, at their depth or at "stop"; counts out of range are named.
TEST(UciSession, ThreadsSearchTogether) {
    EngineRun bad = uci("setoption name Threads value 0\nsetoption name Threads value 257\n");
    const std::vector<std::string> expected{
        "info string Threads takes a whole number from 1 to 256, not 0",
        "info string Threads takes a whole number from 1 to 256, not 257",
    };
    EXPECT_EQ(linesStartingWith(bad.out, "info string "), expected);

    EngineRun byDepth = uci("setoption name Threads value 2\nposition startpos moves e2e4\ngo depth 5\n");
    checkSearchReport(byDepth.out);
    EngineRun stopped = uciSession({{"setoption name Threads value 4\ngo infinite\n", "info depth 3"},
                                    {"isready\n", "readyok"},
                                    {"stop\n", "bestmove"}});
    checkSearchReport(stopped.out);
}

// Where the system cannot give the table asked for, the GUI is told and the
// engine goes on with the table it had.
TEST(UciSession, AHashTheSystemCannotGiveIsNamedAndTheTableStays) {
    if (getenv("ZORV_SANITIZED")) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    EngineRun run =
        runEngineInSmallAddressSpace({"--random", "5"}, "uci\nsetoption name Hash value 4096\ngo depth 4\n");
    EXPECT_EQ(linesStartingWith(run.out, "info string "),
              std::vector<std::string>{"info string cannot allocate a hash table of 4096 MB, kept the one of 32 MB"});
    checkSearchReport(run.out);
    EXPECT_EQ(run.status, 0);
}

// A clock at or below zero for the side to move is empty: the move comes at
// once, without "stop". Only the opponent's clock means no time limit.
TEST(UciSession, EmptyClockAnswersAtOnceAndNoClockWaitsForStop) {
    const char* const emptyClocks[] = {
        "position startpos\ngo wtime -100 btime 5000\n",
        "position startpos\ngo wtime 0 btime 5000 winc 0\n",
        "position startpos moves e2e4\ngo wtime 5000 btime -1 movestogo 3\n",
    };
    for (const char* go : emptyClocks) {
        EngineRun run = uciSession({{go, "bestmove", 5}, {"isready\n", "readyok", 5}});
        checkSearchReport(run.out);
        EXPECT_NE(run.out.find("readyok"), std::string::npos) << go << run.out;
    }
    // Still searching when readyok comes; the end of input ends the search.
    EngineRun unlimited =
        uciSession({{"position startpos\ngo btime 5000\n", "info depth 4 ", 60}, {"isready\n", "readyok", 5}});
    size_t ready = unlimited.out.find("readyok");
    ASSERT_NE(ready, std::string::npos) << unlimited.out;
    EXPECT_GT(unlimited.out.find("bestmove"), ready) << unlimited.out;
    unlimited = uciSession({{"position startpos\ngo btime 5000\n", "info depth 3 ", 60}, {"stop\n", "bestmove", 5}});
    checkSearchReport(unlimited.out);
}

// A line over the cap is read in bounded memory and answered like any line
// not understood, also during a search; the session goes on.
TEST(UciSession, OverlongLinesAreRefused) {
    std::string word(1 << 20, 'x');
    std::string moves = "position startpos moves";
    for (int i = 0; i < 20000; i++) moves += i % 2 ? " g8f6 f6g8" : " g1f3 f3g1";
    EngineRun run = uci(word + "\n" + moves + "\ngo depth 2\n" + word + "\nisready\n");
    std::vector<std::string> notes = linesStartingWith(run.out, "info string ");
    ASSERT_EQ(notes.size(), 3u) << run.out.substr(0, 1000);
    EXPECT_EQ(notes[0], "info string line too long (over 65536 bytes), ignored: " + std::string(40, 'x') + "...");
    EXPECT_EQ(notes[1],
              "info string line too long (over 65536 bytes), ignored: position startpos moves g1f3 f3g1 g8f6 f...");
    checkSearchReport(run.out);
    EXPECT_NE(run.out.find("readyok"), std::string::npos);
}

// Searches on the clock end by themselves; a ponder search only after
// ponderhit, from when its clock counts.
TEST(UciSession, ClockedAndPonderSearchesEndOnTheirOwn) {
    EngineRun clocked =
        uciSession({{"position startpos\ngo wtime 3000 btime 3000 winc 100 binc 100 movestogo 5\n", "bestmove"},
                    {"position startpos moves e2e4\ngo wtime 3000 btime 2000\n", "bestmove"}});
    EXPECT_EQ(linesStartingWith(clocked.out, "bestmove ").size(), 2u) << clocked.out;
    EngineRun pondered =
        uciSession({{"position startpos moves e2e4\ngo ponder wtime 2000 btime 2000\n", "info depth 3 "},
                    {"ponderhit\n", "bestmove"}});
    checkSearchReport(pondered.out);
}

// The Search option picks the search of every "go", from the command line or
// from setoption; the modern search keeps its table from one search to the
// next until "ucinewgame" empties it, so that a new game searches as the
// first did.
TEST(UciSession, SearchOptionChoosesTheSearch) {
    const std::string position = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    const std::string search = "setoption name OwnBook value false\nposition fen " + position + "\ngo depth 6\n";
    auto twoSearches = [&](const std::vector<std::string>& args, const std::string& setup, const std::string& between) {
        EngineRun run =
            runEngineSession(args, {{"uci\n" + setup + search, "bestmove"}, {between + search, "bestmove"}});
        size_t start = run.out.find("uciok\n") + 6;
        size_t second = run.out.find("\n", run.out.find("bestmove ")) + 1;
        std::string first = run.out.substr(start, second - start);
        std::unique_ptr<ChessBoard> board = loadBoard(position);
        for (const std::string& part : {first, run.out.substr(second)}) {
            std::string move = checkSearchReport(part);
            EXPECT_TRUE(isLegalMove(board.get(), CoordStringToMove(board.get(), move))) << part;
            EXPECT_NE(part.find("info depth 6 "), std::string::npos) << part;
        }
        return std::make_pair(withoutClock(first), withoutClock(run.out.substr(second)));
    };
    auto fromCommandLine = twoSearches({"--random", "5", "--search", "modern"}, "", "ucinewgame\n");
    EXPECT_EQ(fromCommandLine.first, fromCommandLine.second);
    auto fromOption = twoSearches({"--random", "5"}, "setoption name Search value modern\n", "");
    EXPECT_EQ(fromOption.first, fromCommandLine.first);
    EXPECT_NE(fromOption.second, fromOption.first);
    auto classic = twoSearches({"--random", "5", "--search", "modern"}, "setoption name Search value classic\n", "");
    EXPECT_NE(classic.first, fromCommandLine.first);
    EXPECT_EQ(classic.second, classic.first);  // the classic table starts empty at every search

    EngineRun announced = runEngine({"--random", "5", "--search", "modern"}, "uci\n");
    EXPECT_NE(announced.out.find("\noption name Search type combo default modern var classic var modern\n"),
              std::string::npos)
        << announced.out;
    EngineRun bad = uci("setoption name Search value Modern\nsetoption name search value fast\n");
    const std::vector<std::string> expected{
        "info string Search takes classic or modern, not Modern",
        "info string Search takes classic or modern, not fast",
    };
    EXPECT_EQ(linesStartingWith(bad.out, "info string "), expected);
}

namespace {

// The info lines of one depth, by their multipv number.
struct ReportedLine {
    int depth, lineNumber;
    std::string score;
    std::vector<std::string> moves;
};

std::vector<ReportedLine> reportedLines(const std::string& out) {
    static const std::regex LINE(
        R"(info depth (\d+) seldepth \d+( multipv (\d+))? score (cp|mate) (-?\d+) .* pv (.*))");
    std::vector<ReportedLine> found;
    for (const std::string& info : linesStartingWith(out, "info depth ")) {
        std::smatch match;
        if (isBoundReport(info) || !std::regex_match(info, match, LINE)) continue;
        int number = match[3].matched ? std::stoi(match[3]) : 1;
        found.push_back(
            {std::stoi(match[1]), number, std::string(match[4]) + " " + std::string(match[5]), splitWords(match[6])});
    }
    return found;
}

// A score for ordering: mates beyond every centipawn score, the shorter the better.
int orderOf(const std::string& score) {
    std::vector<std::string> parts = splitWords(score);
    int value = std::stoi(parts[1]);
    if (parts[0] == "cp") return value;
    return value > 0 ? 1000000 - value : -1000000 - value;
}

// Each move of the line is legal where it is played.
void expectLegalLine(const std::string& fen, const std::vector<std::string>& moves) {
    std::unique_ptr<ChessBoard> board = loadBoard(fen);
    for (const std::string& text : moves) {
        Move move = CoordStringToMove(board.get(), text);
        ASSERT_TRUE(isLegalMove(board.get(), move)) << fen << ": " << text;
        processMove(board.get(), move);
    }
}

const char* const SEARCHES[] = {"classic", "modern"};

// A search that runs to its own end: the input stays open until its bestmove.
EngineRun uciSearch(const std::string& commands) { return uciSession({{commands, "bestmove"}}); }

}  // namespace

// After Nxh8 Rxh8 the rook on h8 is not the one the right belonged to: the
// castle is refused as a move, and neither search plays it.
TEST(UciSession, NoCastleWithARookThatReplacedTheTakenOne) {
    const std::string position = "position fen 4k2r/7r/6N1/8/8/8/8/4K3 w k - 0 1 moves g6h8 h7h8 e1d1";
    EngineRun refused = uci(position + " e8g8\n");
    EXPECT_EQ(linesStartingWith(refused.out, "info string "),
              std::vector<std::string>{"info string illegal move e8g8, the position is the one before it"});
    for (const char* search : SEARCHES) {
        EngineRun run = uci(std::string("setoption name Search value ") + search + "\n" + position + "\ngo depth 6\n");
        std::string best = checkSearchReport(run.out);
        EXPECT_NE(best, "e8g8") << search;
        std::unique_ptr<ChessBoard> board = loadBoard("4k2r/8/8/8/8/8/8/3K4 b - - 1 2");
        EXPECT_TRUE(isLegalMove(board.get(), CoordStringToMove(board.get(), best))) << search << ": " << best;
    }
}

// With MultiPV 3 every depth reports three lines of distinct, legal root
// moves, and bestmove is the first line's move; a position with two legal
// moves has two lines. The first line is the search's best, the others
// follow by score; in the classic search the first line is the line of a
// single-line search (in the first position a second line, searched apart,
// scores above it at depth 4).
TEST(UciSession, MultiPVReportsTheBestLinesBestFirst) {
    const std::string positions[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "4k3/8/8/8/8/5B2/3P1P2/r3K3 w - - 0 1",  // two legal moves: Ke2 and Bd1
    };
    for (const char* search : SEARCHES) {
        for (const std::string& fen : positions) {
            SCOPED_TRACE(std::string(search) + " " + fen);
            std::string setup = "setoption name Search value " + std::string(search) +
                                "\nsetoption name OwnBook value false\nposition fen " + fen + "\n";
            EngineRun three = uciSearch(setup + "setoption name MultiPV value 3\ngo depth 5\n");
            std::vector<ReportedLine> lines = reportedLines(three.out);
            ASSERT_FALSE(lines.empty()) << three.out;
            size_t expected = fen[0] == '4' ? 2 : 3;
            // The last depth: a mate found ends the search before depth 5.
            std::vector<ReportedLine> last;
            for (const ReportedLine& line : lines)
                if (line.depth == lines.back().depth) last.push_back(line);
            ASSERT_EQ(last.size(), expected) << three.out;
            for (size_t i = 0; i < last.size(); i++) {
                EXPECT_EQ(last[i].lineNumber, (int)i + 1);
                expectLegalLine(fen, last[i].moves);
                for (size_t j = 0; j < i; j++) {
                    EXPECT_NE(last[i].moves[0], last[j].moves[0]);
                }
                if (i > 1) {
                    EXPECT_LE(orderOf(last[i].score), orderOf(last[i - 1].score));
                }
            }
            EXPECT_EQ(checkSearchReport(three.out), last[0].moves[0]);
            if (std::string(search) == "classic") {
                EngineRun one = uciSearch(setup + "go depth 5\n");
                std::vector<ReportedLine> single = reportedLines(one.out);
                ASSERT_FALSE(single.empty());
                EXPECT_EQ(single.back().depth, last[0].depth);
                EXPECT_EQ(single.back().moves[0], last[0].moves[0]);
                EXPECT_EQ(single.back().score, last[0].score);
            }
        }
    }
}

// "go searchmoves" searches only the moves named: a position whose best move
// is left out picks another; moves that are not legal are named and left
// out, and with none legal every move is searched.
TEST(UciSession, SearchMovesLimitTheRoot) {
    const std::string mate = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n";
    for (const char* search : SEARCHES) {
        SCOPED_TRACE(search);
        std::string setup = "setoption name Search value " + std::string(search) + "\n";
        EngineRun limited = uciSearch(setup + mate + "go depth 4 searchmoves a1a2 g1f2 e2e4\n");
        EXPECT_EQ(linesStartingWith(limited.out, "info string "),
                  std::vector<std::string>{"info string searchmoves: e2e4 is not a legal move here, left out"});
        std::string move = checkSearchReport(limited.out);
        EXPECT_TRUE(move == "a1a2" || move == "g1f2") << limited.out;
        for (const ReportedLine& line : reportedLines(limited.out))
            EXPECT_TRUE(line.moves[0] == "a1a2" || line.moves[0] == "g1f2") << limited.out;
        EngineRun none = uciSearch(setup + mate + "go searchmoves a1a9 depth 3\n");
        EXPECT_EQ(linesStartingWith(none.out, "info string ").back(),
                  "info string searchmoves: no legal move named, every move is searched");
        EXPECT_EQ(checkSearchReport(none.out), "a1a8");
        // The book knows nothing of the moves left out.
        EngineRun book = uciSearch(setup + "setoption name BookFile value " + testDataPath("book_records.dat") +
                                   "\nposition startpos moves e2e4\ngo depth 3 searchmoves c7c5\n");
        EXPECT_EQ(checkSearchReport(book.out), "c7c5");
    }
}

// "go mate N" finds the mating move and reports the mate's distance; where
// there is none within N moves, the search ends by itself.
TEST(UciSession, GoMateFindsTheMate) {
    struct Case {
        const char* fen;
        const char* move;
        int moves;
    };
    const Case cases[] = {
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", 2},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", "f8c5", 3},
        {"1k5r/pP3ppp/3p2b1/1BN1n3/1Q2P3/P1B5/KP3P1P/7q w - - 0 1", "c5a6", 3},
    };
    for (const char* search : SEARCHES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(search) + " " + c.fen);
            EngineRun run = uciSearch("setoption name Search value " + std::string(search) + "\nposition fen " + c.fen +
                                      "\ngo mate " + std::to_string(c.moves) + "\n");
            EXPECT_EQ(checkSearchReport(run.out), c.move);
            std::vector<ReportedLine> lines = reportedLines(run.out);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().score, "mate " + std::to_string(c.moves));
        }
        EngineRun none =
            uciSearch("setoption name Search value " + std::string(search) + "\nposition startpos\ngo mate 2\n");
        checkSearchReport(none.out);
        // Deep enough to have seen a mate in two: 3 plies, and the modern search 4 more.
        EXPECT_EQ(reportedLines(none.out).back().depth, std::string(search) == "classic" ? 3 : 7) << none.out;
    }
}

// "go ponder infinite" after "ponderhit" is "go infinite": its search ends
// by itself at the mate it finds after the hit (a mate in 5 or 7, at depth 8
// or more), and bestmove still waits for "stop", as does a hit that comes
// after the search has ended. Two seconds of silence show the search over;
// the time-outs keep a failure from waiting for ever.
TEST(UciSession, PonderInfiniteWaitsForStopAfterTheHit) {
    const std::string mateInFive = "position fen 8/8/4k3/8/8/8/1R6/R5K1 w - - 0 1\n";
    const std::string mateInTwo = "position fen 7k/8/8/8/8/8/1R6/R5K1 w - - 0 1\n";
    for (const char* search : SEARCHES) {
        SCOPED_TRACE(search);
        std::string setup = "setoption name Search value " + std::string(search) + "\n";
        EngineRun hitFirst = uciSession({{setup + mateInFive + "go ponder infinite\n", "info depth 2 "},
                                         {"ponderhit\n", "score mate "},
                                         {"", "bestmove", 2},
                                         {"isready\n", "readyok", 30},
                                         {"stop\n", "bestmove", 30}});
        EngineRun mateFirst = uciSession({{setup + mateInTwo + "go ponder infinite\n", "score mate 2"},
                                          {"", "bestmove", 2},
                                          {"ponderhit\n", "bestmove", 2},
                                          {"isready\n", "readyok", 30},
                                          {"stop\n", "bestmove", 30}});
        // A slow build may still report an iteration between readyok and stop.
        for (const EngineRun* run : {&hitFirst, &mateFirst}) {
            std::vector<std::string> all = lines(run->out);
            ASSERT_GE(all.size(), 2u);
            EXPECT_LT(run->out.find("readyok"), run->out.find("bestmove ")) << run->out;
            EXPECT_EQ(linesStartingWith(run->out, "bestmove ").size(), 1u) << run->out;
            EXPECT_EQ(all.back().compare(0, 9, "bestmove "), 0) << run->out;
        }
    }
}

// The reply of bestmove is the second move of the best line, legal after the
// move; pondering on it and the ponder hit end in one legal bestmove.
TEST(UciSession, BestMoveNamesTheReplyToPonderOn) {
    for (const char* search : SEARCHES) {
        SCOPED_TRACE(search);
        std::string setup = "setoption name Search value " + std::string(search) +
                            "\nsetoption name OwnBook value false\nposition startpos moves e2e4 c7c5\n";
        EngineRun first = uciSearch(setup + "go depth 6\n");
        std::vector<std::string> best = splitWords(linesStartingWith(first.out, "bestmove ").at(0));
        ASSERT_EQ(best.size(), 4u) << first.out;
        EXPECT_EQ(best[2], "ponder");
        std::vector<ReportedLine> lines = reportedLines(first.out);
        ASSERT_GE(lines.back().moves.size(), 2u);
        EXPECT_EQ(lines.back().moves[0], best[1]);
        EXPECT_EQ(lines.back().moves[1], best[3]);
        std::string played = "position startpos moves e2e4 c7c5 " + best[1] + " " + best[3] + "\n";
        EngineRun pondered = uciSession({{setup + "go depth 6\n", "bestmove " + best[1]},
                                         {played + "go ponder wtime 2000 btime 2000\n", "info depth 3 "},
                                         {"ponderhit\n", "bestmove "},
                                         {"isready\n", "readyok"}});
        std::vector<std::string> answers = linesStartingWith(pondered.out, "bestmove ");
        ASSERT_EQ(answers.size(), 2u) << pondered.out;
        std::unique_ptr<ChessBoard> board = loadBoard("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2");
        for (const std::string& text : {best[1], best[3]})
            processMove(board.get(), CoordStringToMove(board.get(), text));
        std::string answer = bestMoveOf(answers[1]);
        EXPECT_TRUE(isLegalMove(board.get(), CoordStringToMove(board.get(), answer))) << pondered.out;
    }
}

// Long searches tell the GUI the root move they work on; Clear Hash and
// UCI_AnalyseMode are taken, and in analysis the book stays shut.
TEST(UciSession, AnalysisOptionsAndProgressReports) {
    EngineRun run = uciSession({{"setoption name Clear Hash\nsetoption name UCI_AnalyseMode value true\n"
                                 "setoption name BookFile value " +
                                     testDataPath("book_records.dat") + "\nposition startpos\ngo infinite\n",
                                 "info currmove "},
                                {"stop\n", "bestmove"},
                                {"setoption name UCI_AnalyseMode value maybe\nsetoption name MultiPV value 0\n"
                                 "isready\n",
                                 "readyok"}});
    checkSearchReport(run.out);
    std::smatch match;
    std::string out = run.out;
    ASSERT_TRUE(
        std::regex_search(out, match, std::regex(R"(info currmove ([a-h][1-8][a-h][1-8]) currmovenumber (\d+))")));
    EXPECT_GE(std::stoi(match[2]), 1);
    const std::vector<std::string> expected{
        "info string UCI_AnalyseMode takes true or false, not maybe",
        "info string MultiPV takes a whole number from 1 to 256, not 0",
    };
    EXPECT_EQ(linesStartingWith(run.out, "info string "), expected);
}

// ---- Playing strength ----

namespace {

// The moves a search chose, by seed.
std::vector<std::string> bestMovesBySeed(const std::string& commands, int seeds) {
    std::vector<std::string> moves;
    for (int seed = 1; seed <= seeds; seed++) {
        EngineRun run = runEngine({"--random", std::to_string(seed)}, "uci\n" + commands);
        moves.push_back(checkSearchReport(run.out));
    }
    return moves;
}

}  // namespace

// Out-of-range numbers are held at the range's end and told; words are
// refused and the setting stays. The level the search plays shows on
// standard error: with UCI_LimitStrength the rating decides.
TEST(UciStrength, OptionsAreTakenClampedAndReported) {
    EngineRun run =
        uci("setoption name Skill Level value 25\nsetoption name skill level value -3\n"
            "setoption name Skill Level value weak\nsetoption name UCI_Elo value 3000\n"
            "setoption name UCI_Elo value 10\nsetoption name UCI_LimitStrength value yes\n"
            "position startpos\ngo depth 3\n"
            "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1795\ngo depth 3\n"
            "setoption name UCI_LimitStrength value false\nsetoption name Skill Level value 20\ngo depth 3\n");
    const std::vector<std::string> expected{
        "info string Skill Level takes a whole number from 0 to 20, not 25; set to 20",
        "info string Skill Level takes a whole number from 0 to 20, not -3; set to 0",
        "info string Skill Level takes a whole number from 0 to 20, not weak",
        "info string UCI_Elo takes a whole number from 1270 to 2340, not 3000; set to 2340",
        "info string UCI_Elo takes a whole number from 1270 to 2340, not 10; set to 1270",
        "info string UCI_LimitStrength takes true or false, not yes",
    };
    EXPECT_EQ(linesStartingWith(run.out, "info string "), expected);
    EXPECT_EQ(linesStartingWith(run.out, "bestmove ").size(), 3u) << run.out;
    std::vector<std::string> levels = linesStartingWith(run.err, "strength level ");
    ASSERT_EQ(levels.size(), 2u) << run.err;
    EXPECT_EQ(levels[0].compare(0, 17, "strength level 0:"), 0) << levels[0];
    EXPECT_EQ(levels[1].compare(0, 20, "strength level 14.5:"), 0) << levels[1];
}

// Skill Level 20, with a rating set that is not in force, plays as a session
// without levels: the same lines and moves for the same seed and depth.
TEST(UciStrength, LevelTwentyPlaysAsWithoutLevels) {
    for (const char* search : SEARCHES) {
        std::string game = "setoption name Search value " + std::string(search) +
                           "\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 6\nposition startpos moves d2d4\n"
                           "go depth 5\n";
        EngineRun plain = uci(game);
        EngineRun levelled = uci("setoption name Skill Level value 20\nsetoption name UCI_Elo value 1500\n" + game);
        EXPECT_EQ(withoutClock(levelled.out), withoutClock(plain.out)) << search;
        EXPECT_EQ(levelled.err.find("strength level"), std::string::npos) << search;
    }
}

// The weakest level chooses among several reasonable moves: another seed,
// another move; the same seed, the same move. Its info lines end with the
// line it plays, and it names the reply to ponder on, whichever search the
// Search option names.
TEST(UciStrength, TheWeakestLevelsMoveDependsOnTheSeed) {
    const std::string commands = "setoption name Skill Level value 0\nposition startpos moves e2e4\ngo depth 8\n";
    std::vector<std::string> moves = bestMovesBySeed(commands, 6);
    EXPECT_GE(std::set<std::string>(moves.begin(), moves.end()).size(), 2u) << testing::PrintToString(moves);
    EXPECT_EQ(bestMovesBySeed(commands, 1)[0], moves[0]);
    EngineRun classic = runEngine({"--random", "1"}, "uci\nsetoption name Search value classic\n" + commands);
    EXPECT_EQ(checkSearchReport(classic.out), moves[0]);
}

// A level ponders within its budget and waits for the GUI; every answer of
// a few levels over a short game is legal.
TEST(UciStrength, LevelsPlayLegalMovesAndPonder) {
    for (const char* level : {"0", "6", "13"}) {
        std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
        EngineRun game =
            uciSession({{std::string("setoption name Skill Level value ") + level +
                             "\nposition startpos\ngo ponder wtime 3000 btime 3000\n",
                         "info depth 1 "},
                        {"ponderhit\n", "bestmove "},
                        {"position startpos moves e2e4\ngo wtime 3000 btime 3000 winc 100\n", "bestmove "}});
        std::vector<std::string> best = linesStartingWith(game.out, "bestmove ");
        ASSERT_EQ(best.size(), 2u) << game.out;
        Move first = CoordStringToMove(board.get(), bestMoveOf(best[0]));
        EXPECT_TRUE(isLegalMove(board.get(), first)) << best[0];
        processMove(board.get(), CoordStringToMove(board.get(), "e2e4"));
        EXPECT_TRUE(isLegalMove(board.get(), CoordStringToMove(board.get(), bestMoveOf(best[1])))) << best[1];
    }
}
