// The protocol driver: its pieces in process, and whole sessions fed to the
// built engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "e2e.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "xboard.h"

namespace {

const char* const FEATURES =
    "feature option=\"Move Overhead -spin 30 0 5000\"\n"
    "feature option=\"Search -combo *classic /// modern\"\n"
    "feature option=\"Evaluation -combo handcrafted /// *network\"\n"
    "feature option=\"EvalFile -file <default>\"\n"
    "feature option=\"MultiPV -spin 1 1 256\"\n"
    "feature option=\"Skill Level -spin 20 0 20\"\n"
    "feature option=\"UCI_LimitStrength -check 0\"\n"
    "feature option=\"UCI_Elo -spin 2340 1270 2340\"\n"
    "feature option=\"GaviotaTbPath -path \"\n"
    "feature option=\"GaviotaTbCache -spin 32 1 1024\"\n"
    "feature myname=\"zorv 0.1.0\" setboard=1 variants=\"normal,fischerandom\" ping=1 memory=1 smp=1 exclude=1 "
    "sigint=0 sigterm=0 done=1 \n";
// The start position as the board printout shows it.
const char* const START_DIAGRAM = "rnbqkbnr\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nRNBQKBNR\n";

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
    return n;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

EngineRun session(const std::string& input) { return runPacedEngine({"--random", "5"}, input); }

// The engine's reply is one "move" line naming a legal move of the position.
void expectOneLegalReply(const EngineRun& run, const std::string& fenBeforeReply) {
    std::vector<std::string> moves = linesStartingWith(run.out, "move ");
    ASSERT_EQ(moves.size(), 1u) << run.out;
    std::unique_ptr<ChessBoard> board = loadBoard(fenBeforeReply);
    XboardModule module;
    Move reply = CoordStringToMove(board.get(), moves[0].substr(5));
    EXPECT_TRUE(module.validateMove(board.get(), reply)) << moves[0];
}

}  // namespace

// ---- Pieces of the driver, in process ----

TEST(XboardMoveShape, AcceptsTwoSquaresWithRankNineAndAnyTail) {
    XboardModule module;
    struct Case {
        const char* line;
        bool shape;
    } cases[] = {
        {"e2e4", true},  {"e7e8q", true}, {"e7e8Q", true},  {"a1h8xyz", true}, {"a9a9", true},
        {"e2e", false},  {"", false},     {"i2e4", false},  {"e0e4", false},   {"E2E4", false},
        {"exit", false}, {"eval", false}, {"e2-e4", false}, {"h1a0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(module.isMoveString(c.line), c.shape) << c.line;
}

TEST(XboardValidateMove, AcceptsOnlyLegalMoves) {
    XboardModule module;
    // The bishop on e2 is pinned by the rook on e7; the king on e1 is not in check.
    std::unique_ptr<ChessBoard> pinned = loadBoard("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1");
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"e2d3", false},                                   // leaves the king open to the rook
        {"e1e2", false},                                   // own man on the target
        {"e1d1", true},  {"e1f2", true}, {"e2e4", false},  // not a bishop move
        {"e7e6", false},                                   // the other side's man
    };
    for (const Case& c : cases)
        EXPECT_EQ(module.validateMove(pinned.get(), CoordStringToMove(pinned.get(), c.text)), c.valid) << c.text;
    EXPECT_FALSE(module.validateMove(pinned.get(), NO_MOVE));
    EXPECT_FALSE(module.validateMove(pinned.get(), 0));
    // A king stepping into check is refused as well.
    std::unique_ptr<ChessBoard> kings = loadBoard("4k3/8/8/8/8/8/8/R3K2r w - - 0 1");
    EXPECT_FALSE(module.validateMove(kings.get(), CoordStringToMove(kings.get(), "e1f1")));
    EXPECT_TRUE(module.validateMove(kings.get(), CoordStringToMove(kings.get(), "e1e2")));
    // The board is as it was.
    EXPECT_EQ(boardToFEN(pinned.get()), boardToFEN(loadBoard("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1").get()));
    // Nothing is legal on a record that holds no position.
    std::unique_ptr<ChessBoard> empty = newChessBoard();
    EXPECT_FALSE(module.validateMove(empty.get(), makeMoveWord(1, 52, 36)));
}

// Without a "level", the clock is shared over periods of 41 moves (here
// without a move overhead).
TEST(XboardClock, SharesTheRemainingTimeOverAFortyOneMovePeriod) {
    XboardModule module(0);
    std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
    struct Case {
        const char* timeLine;
        int fullMove;
        const char* expected;
    } cases[] = {
        {"time 30000", 1, "searching for 7.5 seconds...\n"},
        {"time 30000", 40, "searching for 299 seconds...\n"},
        {"time 68", 40, "searching for 0.544 seconds...\n"},
        {"time 30000", 41, "searching for 7.31707 seconds...\n"},
        {"time 30000", 42, "searching for 7.5 seconds...\n"},
        {"time 30000", 82, "searching for 7.31707 seconds...\n"},
        {"time 100", 1, "searching for 0.025 seconds...\n"},
        {"time 0", 1, "searching for 0 seconds...\n"},
        // No number: the clock reads 0 and the run goes on.
        {"time", 1, "searching for 0 seconds...\n"},
        {"time abc", 1, "searching for 0 seconds...\n"},
        // Trailing junk makes the figure malformed; a clock of years is held to a day.
        {"time 683425bf", 1, "searching for 0 seconds...\n"},
        {"time 100 200", 1, "searching for 0 seconds...\n"},
        {"time -300", 1, "searching for 0 seconds...\n"},
        {"time 99999999999999", 1, "searching for 86400 seconds...\n"},
        {"time 100\r", 1, "searching for 0.025 seconds...\n"},
    };
    for (const Case& c : cases) {
        module.protocolTime(c.timeLine);
        board->fullMoveNumber = c.fullMove;
        testing::internal::CaptureStderr();
        module.setTimeoutValue(board.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.timeLine << " at move " << c.fullMove;
    }
}

TEST(XboardClock, OtimAndStWithoutANumberStoreZero) {
    XboardModule module;
    testing::internal::CaptureStdout();
    module.protocolOtime("otim");
    module.protocolOtime("otim 500");
    module.protocolSt("st");
    module.protocolSt("st ");
    module.protocolSt("st 30");
    module.protocolSt("stop");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "got st 0\ngot st 0\ngot st 30\ngot st 0\n");
}

// ---- Whole sessions ----

TEST(XboardSession, HandshakeAndUnknownCommands) {
    EngineRun run = session("xboard\nprotover 2\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("\n") + FEATURES);

    run = session("level 40 5 0\nping 7\nhard\n\nst 30\nstop\nsd 4\nrandom\npost\neasy\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "pong 7\n"
              "didn't understand \n"
              "got st 30\n"
              "got st 0\n"
              "didn't understand post\n");
}

TEST(XboardSession, EndOfInputEndsTheRun) {
    EngineRun run = session("new\n");
    EXPECT_EQ(run.status, 0);
    run = session("new");  // no newline after the last line
    EXPECT_EQ(run.status, 0);
    run = session("");
    EXPECT_EQ(run.status, 0);
}

TEST(XboardSession, EngineAnswersTheInterfacesMove) {
    EngineRun run = session("new\ntime 1000\notim 1000\ne2e4\nquit\n");
    EXPECT_EQ(run.status, 0);
    expectOneLegalReply(run, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_NE(run.err.find("searching for 0.22 seconds...\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ready to wait for another move now \n"), std::string::npos);
    // The reply is the first move of the line of the last completed iteration
    // (statistics lines: depth, score, time, nodes, then the line).
    std::string lastLine;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
        if (!line.empty() && isdigit((unsigned char)line[0]) && line.find("  ") != std::string::npos) lastLine = line;
    ASSERT_FALSE(lastLine.empty()) << run.err;
    std::string firstOfLine = lastLine.substr(lastLine.find("  ") + 2);
    firstOfLine = firstOfLine.substr(0, firstOfLine.find(' '));
    std::unique_ptr<ChessBoard> board = loadBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    std::string reply = linesStartingWith(run.out, "move ")[0].substr(5);
    EXPECT_EQ(MoveToString(CoordStringToMove(board.get(), reply)), firstOfLine) << lastLine;
}

// With an empty clock the budget is 0 seconds: the search may not finish an
// iteration, and the engine still plays a legal move.
TEST(XboardSession, GoOnAnEmptyClockStillPlaysALegalMove) {
    EngineRun run = session("new\ntime 0\ngo\nquit\n");
    EXPECT_EQ(run.status, 0);
    expectOneLegalReply(run, START_POSITION);
    EXPECT_NE(run.err.find("searching for 0 seconds...\n"), std::string::npos);
}

TEST(XboardSession, ForceModePlaysMovesWithoutAnswering) {
    EngineRun run = session("new\nforce\ne2e4\ne7e5\neval\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 0u) << run.out;
    EXPECT_EQ(count(run.err, "not in force move, not searching for move\n"), 2u);
    EXPECT_NE(run.out.find("rnbqkbnr\npppp.ppp\n........\n....p...\n....P...\n........\nPPPP.PPP\nRNBQKBNR\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "total: ").size(), 1u);

    // "go" leaves force mode and the engine moves for the side to move.
    run = session("new\nforce\ne2e4\ntime 100\ngo\nquit\n");
    expectOneLegalReply(run, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// xboard starts a game from a set-up position with "force" and "setboard",
// then the moves before the engine's turn, and "go" when the engine is on
// move: a position leaves force mode as it was.
TEST(XboardSession, SetboardKeepsForceMode) {
    const std::string position = "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\n";
    const char* const afterBishopMove = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
    EngineRun run = session("new\nforce\n" + position + "f1b5\ntime 100\ngo\nquit\n");
    expectOneLegalReply(run, afterBishopMove);
    // Out of force mode the engine answers the move that follows.
    run = session("new\n" + position + "time 100\nf1b5\nquit\n");
    expectOneLegalReply(run, afterBishopMove);
}

// "variant fischerandom" plays the game under Chess960 rules: castling is
// read as O-O, O-O-O or the king taking its rook, and sent as O-O or O-O-O;
// the next "new" is standard chess again.
TEST(XboardSession, FischerRandomCastlingBothWays) {
    const std::string setup = "new\nvariant fischerandom\nsetboard 1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1\nforce\n";
    EngineRun run = session(setup + "exclude all\ninclude O-O-O\ntime 100\ngo\nforce\ng8h8\neval\nquit\n");
    EXPECT_EQ(linesStartingWith(run.out, "move "), std::vector<std::string>{"move O-O-O"}) << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "Illegal move"), std::vector<std::string>()) << run.out;
    EXPECT_NE(run.out.find(".r...rk.\n........\n........\n........\n........\n........\n........\n..KR...R\n"),
              std::string::npos)
        << run.out;
    run = session(setup +
                  "O-O\n0-0\nO-O-O\nnew\nsetboard 1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1\nvariant crazyhouse\nquit\n");
    EXPECT_EQ(linesStartingWith(run.out, "Illegal move"), std::vector<std::string>{"Illegal move: O-O-O"}) << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "tellusererror Illegal position").size(), 1u) << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "Error (unsupported variant): crazyhouse").size(), 1u) << run.out;
}

TEST(XboardSession, IllegalMovesLeaveThePositionAlone) {
    EngineRun run = session("new\nforce\ne2e5\ne7e5\ne2e9\na9a1\ne1e2\ne7e8\ne2e4\ne2e4\nundo\neval\nquit\n");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> illegal = linesStartingWith(run.out, "Illegal move: ");
    EXPECT_EQ(illegal, (std::vector<std::string>{"Illegal move: e2e5", "Illegal move: e7e5", "Illegal move: e2e9",
                                                 "Illegal move: a9a1", "Illegal move: e1e2", "Illegal move: e7e8",
                                                 "Illegal move: e2e4"}));
    // The one legal e2e4 was undone: the start position again.
    EXPECT_NE(run.out.find(START_DIAGRAM), std::string::npos) << run.out;
}

TEST(XboardSession, MoveThatExposesTheOwnKingIsIllegal) {
    EngineRun run = session("setboard 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1\nforce\ne2d3\ne1d1\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "Illegal move: "), std::vector<std::string>{"Illegal move: e2d3"});
    EXPECT_EQ(count(run.err, "not in force move, not searching for move\n"), 1u) << "e1d1 was played";
}

TEST(XboardSession, PromotionNeedsALowerCaseLetter) {
    EngineRun run = session("setboard 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\nforce\ne7e8Q\ne7e8\ne7e8q\neval\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "Illegal move: "),
              (std::vector<std::string>{"Illegal move: e7e8Q", "Illegal move: e7e8"}));
    EXPECT_NE(run.out.find("....Q...\n........\n"), std::string::npos) << run.out;

    run = session("setboard 8/8/8/8/8/8/k3p3/7K b - - 0 1\nforce\ne2e1n\neval\nquit\n");
    EXPECT_TRUE(linesStartingWith(run.out, "Illegal move: ").empty()) << run.out;
    EXPECT_NE(run.out.find("....n..K\n"), std::string::npos) << run.out;
}

TEST(XboardSession, UndoAndRemoveTakeBackMoves) {
    EngineRun run = session("new\nundo\nremove\nforce\ne2e4\ne7e5\ng1f3\nundo\nremove\nundo\neval\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.err, "got undo -- "), 3u) << run.err;
    size_t first = run.err.find("got undo -- 3\nnow: \nundid Nf3\n");
    size_t second = run.err.find("got undo -- 2\nnow: \nundid e5\n");
    size_t third = run.err.find("got undo -- 1\nnow: \nundid e4\n");
    ASSERT_NE(first, std::string::npos) << run.err;
    ASSERT_NE(second, std::string::npos) << run.err;
    ASSERT_NE(third, std::string::npos) << run.err;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(run.out.find(START_DIAGRAM), std::string::npos) << run.out;
    EXPECT_EQ(count(run.err, " seconds...\n"), 3u) << "one clock reading per move, none for undo";
}

TEST(XboardSession, MateByTheInterfaceEndsTheGame) {
    struct Case {
        const char* fen;
        const char* mate;
        const char* result;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "result 1-0 {White mates}\n"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", "result 0-1 {Black mates}\n"},
    };
    for (const Case& c : cases) {
        EngineRun run = session(std::string("setboard ") + c.fen + "\n" + c.mate + "\ngo\nquit\n");
        EXPECT_EQ(run.status, 0);
        // The board from setboard, then the result line; "go" repeats it.
        EXPECT_EQ(count(run.out, c.result), 2u) << run.out;
        EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 0u) << run.out;
        EXPECT_EQ(run.err.find("ready to wait"), std::string::npos) << run.err;
        EXPECT_EQ(count(run.err, " seconds...\n"), 1u) << "only the clock reading of go";
    }
}

TEST(XboardSession, EngineTurnInAFinishedGameGivesTheResultAndNoMove) {
    struct Case {
        const char* fen;
        const char* result;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "result 1/2-1/2 {Draw}\n"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "result 1-0 {White mates}\n"},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "result 1/2-1/2 {Lack of material to force checkmate}\n"},
    };
    for (const Case& c : cases) {
        EngineRun run = session(std::string("setboard ") + c.fen + "\ntime 100\ngo\nquit\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count(run.out, c.result), 1u) << c.fen << "\n" << run.out;
        EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 0u) << run.out;
    }
}

TEST(XboardSession, BadSetboardKeepsThePreviousPosition) {
    const std::string good = "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n";
    for (const char* bad : {"setboard", "setboard ", "setboard garbage", "setboard 4k3/8/8/8/8/8/4P3/4K3",
                            "setboard 4k3/8/8/8/8/8/4P3/4KK2 w - - 0 1", "setboard 8/8/8/8/8/8/4P3/4K3 w - - 0 1",
                            "setboard k7/8/8/8/8/8/8/R3K3 w - - 0 1"}) {
        EngineRun run = session(good + "force\n" + bad + "\ne2e4\neval\nquit\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count(run.out, "tellusererror Illegal position\n"), 1u) << bad << "\n" << run.out;
        // The pawn move was played on the old position, and force mode held.
        EXPECT_TRUE(linesStartingWith(run.out, "Illegal move: ").empty()) << bad << "\n" << run.out;
        EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 0u) << bad;
        EXPECT_NE(run.out.find("....k...\n........\n........\n........\n....P...\n"), std::string::npos) << run.out;
    }
    // The loader's own complaint reaches standard error.
    EngineRun run = session("setboard 4k3/8/8/8/8/8/4X3/4K3 w - - 0 1\nquit\n");
    EXPECT_NE(run.err.find("couldn't figure out piece for X"), std::string::npos) << run.err;
}

TEST(XboardSession, NothingIsPlayedBeforeAPositionIsLoaded) {
    EngineRun run = session("e2e4\ntime 100\ngo\nundo\nremove\nnew\ne2e4\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "Illegal move: "), std::vector<std::string>{"Illegal move: e2e4"});
    // Only the answer to the e2e4 played after "new".
    EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 1u) << run.out;
}

TEST(XboardSession, GameLongerThanTheHistoryIsRefused) {
    std::string input = "new\nforce\n";
    for (int i = 0; i < MAX_GAME_MOVES / 4; i++) input += "g1f3\ng8f6\nf3g1\nf6g8\n";
    input += "g1f3\ngo\nh2h5\nundo\nf6g8\ng1f3\nquit\n";
    EngineRun run = session(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "Error (game too long): "),
              (std::vector<std::string>{"Error (game too long): g1f3", "Error (game too long): g1f3"}));
    EXPECT_EQ(linesStartingWith(run.out, "Illegal move: "), std::vector<std::string>{"Illegal move: h2h5"});
    EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 0u);
}

// ---- Time controls, whole sessions ----

namespace {

// The commands that bring a new game to `moveNumber` with White to move, the
// knights going out and back in force mode.
std::string movesUpTo(int moveNumber) {
    std::string input = "force\n";
    for (int move = 1; move < moveNumber; move++) input += move % 2 ? "g1f3\ng8f6\n" : "f3g1\nf6g8\n";
    return input;
}

// The limit planned for the last search of the run.
std::string lastPlan(const EngineRun& run) {
    std::vector<std::string> plans = linesStartingWith(run.err, "searching for ");
    return plans.empty() ? std::string() : plans.back();
}

// Depths of the statistics lines on standard error.
std::vector<int> iterationDepths(const EngineRun& run) {
    std::vector<int> depths;
    std::istringstream in(run.err);
    int depth, score;
    long centiseconds, nodes;
    char blank1, blank2;
    for (std::string line; std::getline(in, line);)
        if (sscanf(line.c_str(), "%d %d %ld %ld%c%c", &depth, &score, &centiseconds, &nodes, &blank1, &blank2) == 6 &&
            blank1 == ' ' && blank2 == ' ')
            depths.push_back(depth);
    return depths;
}

}  // namespace

// Every kind of control, planned at "go" without a move overhead; "sd 2" keeps
// the searches short.
TEST(XboardTimeControl, PlansEachMoveFromWhatTheInterfaceSaid) {
    struct Case {
        const char* controls;
        int moveNumber;
        const char* clock;
        const char* seconds;
    } cases[] = {
        // No level: 41-move periods, as always.
        {"", 1, "time 30000", "7.5"},
        {"", 41, "time 30000", "7.31707"},
        // No clock at all: the default limit.
        {"", 1, "", "10"},
        {"level 0 0:30 0", 1, "", "10"},
        // Periods of 40 moves: 1-40, 41-80, 81-120.
        {"level 40 5 0", 1, "time 30000", "7.5"},
        {"level 40 5 0", 40, "time 30000", "299"},
        {"level 40 5 0", 41, "time 30000", "7.5"},
        {"level 40 1 0", 80, "time 6100", "60"},
        {"level 40 1 0", 81, "time 6100", "1.525"},
        // Sudden death, with and without an increment.
        {"level 0 1 0", 1, "time 6000", "2"},
        {"level 0 1 0", 60, "time 300", "0.1"},
        {"level 0 0:30 0", 1, "time 3000", "1"},
        {"level 0 2 1", 1, "time 12000", "4.75"},
        {"level 0 2 1", 1, "time 200", "0.5"},
        {"level 0 0:15 0.5", 1, "time 1500", "0.875"},
        // A fixed time per move, until the next level.
        {"st 5", 1, "time 30000", "4.9"},
        {"level 0 1 0\nst 5", 1, "time 6000", "4.9"},
        {"st 5\nlevel 0 1 0", 1, "time 6000", "2"},
        {"st 5\nstop", 1, "time 6000", "4.9"},
        // Absurd clocks.
        {"", 1, "time 99999999999999", "86400"},
        {"level 0 1 0", 1, "time 683425bf", "0"},
    };
    for (const Case& c : cases) {
        std::string controls = *c.controls ? std::string(c.controls) + "\n" : std::string();
        std::string clock = *c.clock ? std::string(c.clock) + "\n" : std::string();
        EngineRun run = runPacedEngine({"--random", "5", "--move-overhead", "0"},
                                       "new\nsd 2\n" + controls + movesUpTo(c.moveNumber) + clock + "go\nquit\n");
        std::string why = std::string(c.controls) + " / " + c.clock + " at move " + std::to_string(c.moveNumber);
        EXPECT_EQ(run.status, 0) << why;
        EXPECT_EQ(lastPlan(run), std::string("searching for ") + c.seconds + " seconds...") << why;
        EXPECT_EQ(linesStartingWith(run.out, "didn't understand").size(), 0u) << why << "\n" << run.out;
        EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 1u) << why << "\n" << run.out;
    }
}

// The overhead of every move still expected is kept back: the command line
// sets it, the option the feature line offers changes it; an empty clock
// answers at once.
TEST(XboardTimeControl, MoveOverheadIsKeptBack) {
    struct Case {
        std::vector<std::string> args;
        const char* option;
        const char* clock;
        const char* seconds;
    } cases[] = {
        {{}, "", "time 300", "0.04"},
        {{"--move-overhead", "0"}, "", "time 300", "0.1"},
        {{}, "option Move Overhead=0\n", "time 300", "0.1"},
        {{"--move-overhead", "0"}, "option Move Overhead=30\n", "time 300", "0.04"},
        {{}, "", "time 100", "0"},
        {{}, "", "time -10", "0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--random", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EngineRun run = runPacedEngine(args, std::string("new\nlevel 0 1 0\n") + c.option + c.clock + "\ngo\nquit\n");
        std::string why = std::string(c.option) + c.clock;
        EXPECT_EQ(lastPlan(run), std::string("searching for ") + c.seconds + " seconds...") << why;
        expectOneLegalReply(run, START_POSITION);
    }
    EngineRun run =
        session("option Move Overhead=-1\noption Move Overhead=5001\noption Move Overhead\noption Hash=1\nquit\n");
    EXPECT_EQ(run.out,
              "Error (bad option value): option Move Overhead=-1\n"
              "Error (bad option value): option Move Overhead=5001\n"
              "Error (bad option value): option Move Overhead\n"
              "Error (unknown option): Hash\n");
}

// A line over the cap is read in bounded memory and refused; the session goes on.
TEST(XboardSession, OverlongLinesAreRefused) {
    std::string word(1 << 20, 'x');
    EngineRun run = session(word + "\nnew\n" + word + "\ntime 100\ngo\n");
    std::vector<std::string> errors = linesStartingWith(run.out, "Error (line too long): ");
    EXPECT_EQ(errors, std::vector<std::string>(2, "Error (line too long): " + std::string(40, 'x') + "..."));
    expectOneLegalReply(run, START_POSITION);
}

TEST(XboardTimeControl, MalformedLevelIsRefusedAndChangesNothing) {
    for (const char* level :
         {"level", "level 40 5", "level 40 5 0 1", "level -1 5 0", "level 40 x 0", "level 40 5:60 0", "level 40 :30 0",
          "level 40 5: 0", "level 40 5 -1", "level 40 5 .5", "level 40 5 0.5.1", "level 40 5 0s", "level 4o 5 0"}) {
        EngineRun run = session(std::string("new\nsd 2\nlevel 0 1 0\n") + level + "\ntime 6000\ngo\nquit\n");
        EXPECT_EQ(linesStartingWith(run.out, "didn't understand "),
                  std::vector<std::string>{std::string("didn't understand ") + level});
        EXPECT_EQ(lastPlan(run), "searching for 1.94 seconds...") << level << ": the sudden death stays";
    }
}

TEST(XboardTimeControl, SearchDepthLimit) {
    EngineRun run = session("new\nsd 3\nlevel 0 1 0\ntime 6000\ngo\nquit\n");
    EXPECT_EQ(run.out.find("didn't understand"), std::string::npos) << run.out;
    std::vector<int> depths = iterationDepths(run);
    ASSERT_FALSE(depths.empty()) << run.err;
    EXPECT_EQ(depths.back(), 3) << run.err;
    EXPECT_EQ(*std::max_element(depths.begin(), depths.end()), 3) << run.err;

    // "new" ends the limit: the next game searches deeper again.
    run = session("new\nsd 2\nnew\nlevel 0 1 0\ntime 3000\ngo\nquit\n");
    depths = iterationDepths(run);
    ASSERT_FALSE(depths.empty()) << run.err;
    EXPECT_GE(depths.back(), 3) << run.err;

    for (const char* sd : {"sd", "sd 0", "sd -2", "sd x", "sd 3 4", "sd 3x"}) {
        run = session(std::string(sd) + "\nquit\n");
        EXPECT_EQ(run.out, std::string("didn't understand ") + sd + "\n");
    }
}

// ---- Analysis ----

TEST(XboardAnalysis, StatusRequestAndExit) {
    EngineRun run = session("new\nanalyze\n.\nexit\neval\nquit\n");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> stats = linesStartingWith(run.out, "stat01: ");
    ASSERT_EQ(stats.size(), 1u) << run.out;
    long hundredths = -1, nodes = -1;
    EXPECT_EQ(sscanf(stats[0].c_str(), "stat01: %ld %ld", &hundredths, &nodes), 2) << stats[0];
    EXPECT_GE(hundredths, 0);
    EXPECT_GT(nodes, 0);
    // One analysis search, then the board; after "exit" commands run as usual.
    EXPECT_EQ(count(run.out, START_DIAGRAM), 2u) << "after analysis and from eval";
    EXPECT_EQ(linesStartingWith(run.out, "total: ").size(), 1u);
    EXPECT_LT(run.out.find("stat01: "), run.out.find("total: "));
}

TEST(XboardAnalysis, QuitEndsTheRunDuringAnalysis) {
    EngineRun run = session("new\nanalyze\n.\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "stat01: ").size(), 1u) << run.out;
    EXPECT_NE(run.err.find("got quit during analysis and did not recognize it -- quitting\n"), std::string::npos);
}

// A queued move is played; with force mode off the engine answers it, and the
// next analysis search runs on the new position.
TEST(XboardAnalysis, QueuedMovesChangeTheAnalysedPosition) {
    EngineRun run = session("new\nforce\nanalyze\ne2e4\nexit\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 0u) << run.out;
    EXPECT_NE(run.out.find("\n....P...\n........\nPPPP.PPP\n"), std::string::npos) << run.out;

    run = session("new\ntime 100\nanalyze\ne2e4\nexit\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 1u) << run.out;
}

// A search that ends on its own (mate found, or no move to search) does not
// start again until a command arrives.
TEST(XboardAnalysis, FinishedSearchWaitsForTheNextCommand) {
    struct Case {
        const char* fen;
        const char* diagramRow;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "R.....K.\n"},  // mate in one
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "......K.\n"},  // already mated
    };
    for (const Case& c : cases) {
        EngineRun run = session(std::string("setboard ") + c.fen + "\nanalyze\n.\n\nexit\nquit\n");
        EXPECT_EQ(run.status, 0);
        // From setboard and after the single analysis search.
        EXPECT_EQ(count(run.out, c.diagramRow), 2u) << run.out;
        EXPECT_EQ(linesStartingWith(run.out, "didn't understand").size(), 0u) << run.out;

        // End of input while waiting ends the run.
        run = session(std::string("setboard ") + c.fen + "\nanalyze\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count(run.out, c.diagramRow), 2u) << run.out;
    }
}

namespace {

// A statistics line on standard error: depth, score, and the line's moves.
struct StatisticsLine {
    int depth, score;
    std::string moves;
};

std::vector<StatisticsLine> statisticsLines(const EngineRun& run) {
    static const std::regex STATISTICS(R"((\d+) (-?\d+) \d+ \d+  (.*))");
    std::vector<StatisticsLine> found;
    std::istringstream err(run.err);
    std::smatch match;
    for (std::string line; std::getline(err, line);)
        if (std::regex_match(line, match, STATISTICS))
            found.push_back({std::stoi(match[1]), std::stoi(match[2]), match[3]});
    return found;
}

// White mates with Ra8 (a1a8); every other move scores far less.
const char* const MATE_IN_ONE = "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n";

}  // namespace

// With MultiPV 2 each iteration of the analysis ends with its two best
// lines, the best first, in both searches.
TEST(XboardAnalysis, MultiPVShowsTheBestLinesBestFirst) {
    for (const char* search : {"classic", "modern"}) {
        EngineRun run = session(std::string("option Search=") + search + "\noption MultiPV=2\n" + MATE_IN_ONE +
                                "analyze\n.\nexit\nquit\n");
        std::vector<StatisticsLine> lines = statisticsLines(run);
        ASSERT_GE(lines.size(), 2u) << run.err;
        const StatisticsLine& best = lines[lines.size() - 2];
        const StatisticsLine& next = lines.back();
        EXPECT_EQ(best.depth, next.depth) << search;
        EXPECT_EQ(best.moves.compare(0, 3, "Ra8"), 0) << search << ": " << best.moves;
        EXPECT_NE(next.moves.compare(0, 3, "Ra8"), 0) << search << ": " << next.moves;
        EXPECT_GT(best.score, next.score) << search;
    }
    EngineRun bad = session("option MultiPV=0\noption MultiPV=257\nquit\n");
    EXPECT_EQ(bad.out,
              "Error (bad option value): option MultiPV=0\n"
              "Error (bad option value): option MultiPV=257\n");
}

// "exclude" during analysis starts it again on the moves left: with the mate
// left out the analysis goes on (it answers "."), and once the mate is
// included again it finds it and ends.
TEST(XboardAnalysis, ExcludeAndIncludeRestartTheAnalysis) {
    EngineRun run =
        runEngineSession({"--random", "5"}, {{std::string(MATE_IN_ONE) + "exclude a1a8\nanalyze\n.\n", "stat01", 30},
                                             {"include a1a8\n", "R.....K.", 30},
                                             {"exit\nquit\n", ""}});
    EXPECT_EQ(run.status, 0);
    std::vector<StatisticsLine> lines = statisticsLines(run);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_NE(lines.front().moves.compare(0, 3, "Ra8"), 0) << run.err;
    EXPECT_EQ(lines.back().moves.compare(0, 3, "Ra8"), 0) << run.err;
    EXPECT_EQ(run.err.find("did not recognize"), std::string::npos) << run.err;
}

// Analysis searches a position the book knows instead of answering from it.
TEST(XboardAnalysis, BookPositionsAreSearched) {
    EngineRun run = runEngineSession({"--random", "5", "--book", testDataPath("book_records.dat")},
                                     {{"new\nanalyze\n.\n", "stat01", 30}, {"exit\nquit\n", ""}});
    EXPECT_EQ(linesStartingWith(run.out, "stat01: ").size(), 1u) << run.out;
    EXPECT_FALSE(statisticsLines(run).empty()) << run.err;
}

TEST(XboardAnalysis, PingIsAnsweredWithoutStoppingTheSearch) {
    EngineRun run =
        runEngineSession({"--random", "5"}, {{"new\nanalyze\nping 4\n", "pong 4", 30}, {".\n", "stat01", 30}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesStartingWith(run.out, "pong 4").size(), 1u) << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "stat01: ").size(), 1u) << run.out;
    EXPECT_EQ(run.err.find("got ping"), std::string::npos) << run.err;
}

// ---- Listening while thinking and pondering ----

namespace {

// Seconds to wait for what the engine should answer at once, with room for
// a loaded machine and the sanitizers.
const double PROMPT_SECONDS = 1.5;

// A step that only lets time pass: the engine writes nothing of the kind.
SessionStep pause(const std::string& input, double seconds) { return {input, "\x01", seconds}; }

struct TimedRun {
    EngineRun run;
    double seconds;
};

TimedRun timedSession(const std::vector<SessionStep>& steps, const std::string& search = "classic") {
    auto start = std::chrono::steady_clock::now();
    EngineRun run = runEngineSession({"--random", "5", "--search", search}, steps);
    return {run, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// A long search on the engine's move, started once the engine is ready.
const std::vector<SessionStep> LONG_SEARCH = {{"new\nst 60\nping 1\n", "pong 1", 30}, pause("e2e4\n", 0.5)};

// White wins the queen with check; Black's only answer is Kh7, which the
// engine expects and ponders on after its move.
const char* const PONDER_START = "setboard q6k/6p1/8/8/8/8/8/R5K1 w - - 0 1\nhard\nst 2\ngo\n";
const char* const EXPECTED_REPLY = "h8h7\n";

// The depths of the statistics lines in the error output from the first
// `from` to the next `to` (or the end).
std::vector<int> depthsBetween(const EngineRun& run, const std::string& from, const std::string& to) {
    size_t start = run.err.find(from);
    EngineRun part = run;
    part.err = start == std::string::npos ? std::string() : run.err.substr(start, run.err.find(to, start) - start);
    return iterationDepths(part);
}

}  // namespace

// "?" ends the search at once with a move; a ping sent during the search is
// answered after the move.
TEST(XboardListening, MoveNowAnswersAtOnceAndPingWaitsForTheMove) {
    std::vector<SessionStep> steps = LONG_SEARCH;
    steps.push_back(pause("ping 2\n", 0.3));
    steps.push_back({"?\n", "pong 2", PROMPT_SECONDS});
    TimedRun timed = timedSession(steps);
    EXPECT_EQ(timed.run.status, 0);
    // Without the move by the end of the last step the end of input would
    // have ended the search without one.
    expectOneLegalReply(timed.run, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_LT(timed.run.out.find("move "), timed.run.out.find("pong 2")) << timed.run.out;
}

TEST(XboardListening, QuitOrEndOfInputEndsASearchAtOnceWithoutAMove) {
    for (const char* ending : {"quit\n", ""}) {
        std::vector<SessionStep> steps = LONG_SEARCH;
        steps.push_back({ending, "", 0});
        TimedRun timed = timedSession(steps);
        EXPECT_EQ(timed.run.status, 0) << ending;
        EXPECT_TRUE(linesStartingWith(timed.run.out, "move ").empty()) << ending << timed.run.out;
        EXPECT_LT(timed.seconds, 10.0) << ending << "(the search had 60 seconds)";
    }
}

// The opponent plays the expected move: the ponder search goes on under the
// clock (no new start from depth 2) and its move comes within the time
// planned for it, in either search. A ping and the clock during pondering do
// not stop it.
TEST(XboardPonder, HitContinuesTheSearchAndMovesInTime) {
    for (const char* search : {"classic", "modern"}) {
        TimedRun timed = timedSession({{PONDER_START, "move ", 30},
                                       pause("ping 8\n", 1.5),
                                       {"time 6000\notim 6000\n", "", 0},
                                       {EXPECTED_REPLY, "move ", 2 + PROMPT_SECONDS}},
                                      search);
        const EngineRun& run = timed.run;
        EXPECT_EQ(run.status, 0) << search;
        std::vector<std::string> moves = linesStartingWith(run.out, "move ");
        ASSERT_EQ(moves.size(), 2u) << search << "\n" << run.out << run.err;
        EXPECT_EQ(moves[0], "move a1a8") << search;
        EXPECT_NE(run.out.find("pong 8"), std::string::npos) << search << "\n" << run.out;
        EXPECT_NE(run.err.find("pondering on Kh7\n"), std::string::npos) << search << "\n" << run.err;
        EXPECT_EQ(run.err.find("pondering ended by"), std::string::npos) << search << "\n" << run.err;
        std::vector<int> pondered = depthsBetween(run, "pondering on Kh7\n", "ponder hit\n");
        std::vector<int> afterHit = depthsBetween(run, "ponder hit\n", "pondering on");
        ASSERT_FALSE(pondered.empty()) << search << "\n" << run.err;
        EXPECT_GE(pondered.back(), 3) << search << "\n" << run.err;
        EXPECT_EQ(std::count(afterHit.begin(), afterHit.end(), 2), 0) << search << "\n" << run.err;
    }
}

// Another move ends pondering; the engine searches the real position.
TEST(XboardPonder, MissSearchesTheRealPosition) {
    EngineRun run = runEngineSession(
        {"--random", "5"},
        {{"new\nhard\nst 1\ne2e4\n", "move ", 30}, pause("ping 3\n", 0.5), {"a2a3\n", "move ", 1 + PROMPT_SECONDS}});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(linesStartingWith(run.out, "move ").size(), 2u) << run.out << run.err;
    ASSERT_EQ(run.err.find("pondering on a3\n"), std::string::npos) << "a hit, not a miss";
    EXPECT_NE(run.err.find("pondering ended by a2a3\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("ponder hit"), std::string::npos) << run.err;
    std::vector<int> depths = depthsBetween(run, "pondering ended by a2a3\n", "pondering on");
    ASSERT_FALSE(depths.empty()) << run.err;
    EXPECT_EQ(depths.front(), 2) << run.err;
}

// Every command that changes the game or the clock ends pondering without a
// move and is then handled as when the engine waits.
TEST(XboardPonder, GameAndClockCommandsEndPonderingWithoutAMove) {
    const char* const commands[] = {"force",        "new",    "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
                                    "undo",         "remove", "result 1-0 {White wins}",
                                    "level 40 1 0", "st 5",   "sd 3",
                                    "easy",         "analyze"};
    for (const char* command : commands) {
        EngineRun run = runEngineSession(
            {"--random", "5"}, {{PONDER_START, "move ", 30}, {std::string(command) + "\nping 9\n", "pong 9", 30}});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(linesStartingWith(run.out, "move ").size(), 1u) << command << "\n" << run.out;
        EXPECT_NE(run.err.find(std::string("pondering ended by ") + command + "\n"), std::string::npos)
            << command << "\n"
            << run.err;
        EXPECT_EQ(run.err.find("ponder hit"), std::string::npos) << command;
    }
    for (const char* ending : {"quit\n", ""}) {
        TimedRun timed = timedSession({{PONDER_START, "move ", 30}, {ending, "", 0}});
        EXPECT_EQ(timed.run.status, 0) << ending;
        EXPECT_EQ(linesStartingWith(timed.run.out, "move ").size(), 1u) << ending << timed.run.out;
        EXPECT_LT(timed.seconds, 10.0) << ending;
    }
}

// "memory N" sizes the table between games; a size out of range, or one the
// system cannot give, is told to the user and the table in use stays.
TEST(XboardSession, MemorySizesTheTable) {
    EngineRun run = session("xboard\nprotover 2\nmemory 0\nmemory 70000\nmemory lots\nmemory 1\nnew\nsd 3\ngo\nquit\n");
    const std::vector<std::string> expected{
        "tellusererror zorv takes a hash table of 1 to 65536 MB, not 0; kept the one of 32 MB",
        "tellusererror zorv takes a hash table of 1 to 65536 MB, not 70000; kept the one of 32 MB",
    };
    EXPECT_EQ(linesStartingWith(run.out, "tellusererror "), expected);
    EXPECT_EQ(linesStartingWith(run.out, "didn't understand "),
              std::vector<std::string>{"didn't understand memory lots"});
    expectOneLegalReply(run, START_POSITION);

    if (getenv("ZORV_SANITIZED")) GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    EngineRun limited =
        runEngineInSmallAddressSpace({"--random", "5"}, "xboard\nprotover 2\nmemory 4096\nnew\nsd 3\ngo\nquit\n");
    EXPECT_EQ(
        linesStartingWith(limited.out, "tellusererror "),
        std::vector<std::string>{"tellusererror zorv cannot allocate a hash table of 4096 MB, kept the one of 32 MB"});
    expectOneLegalReply(limited, START_POSITION);
}

// "cores N" runs the engine's searches on N threads; its moves stay legal.
TEST(XboardSession, CoresSetsTheThreadsOfTheSearch) {
    EngineRun run = session("xboard\nprotover 2\ncores 0\ncores many\ncores 2\nnew\nsd 4\ngo\nquit\n");
    EXPECT_EQ(linesStartingWith(run.out, "tellusererror "),
              std::vector<std::string>{"tellusererror zorv searches on 1 to 256 cores, not 0; kept 1"});
    EXPECT_EQ(linesStartingWith(run.out, "didn't understand "),
              std::vector<std::string>{"didn't understand cores many"});
    expectOneLegalReply(run, START_POSITION);
}

// The Search option picks the search of every move, from the command line or
// A game search leaves the excluded moves out; "include" brings them back,
// "exclude all" leaves none (the search then takes every move), and a new
// position starts with every move. Moves that are not legal are refused.
TEST(XboardSession, ExcludedMovesAreNotPlayed) {
    struct Case {
        const char* commands;
        bool mates;
    };
    const Case cases[] = {
        {"exclude a1a8\n", false},
        {"exclude all\ninclude a1a8\n", true},
        {"exclude a1a8\ninclude all\n", true},
        {"exclude a1a8\ninclude a1a8\n", true},
        {"exclude a1a8\ng1f1\nundo\n", true},
        {"exclude all\n", true},
    };
    for (const Case& c : cases) {
        EngineRun run = session(std::string("new\n") + MATE_IN_ONE + "force\n" + c.commands + "sd 3\ngo\nquit\n");
        expectOneLegalReply(run, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
        EXPECT_EQ(run.out.find("move a1a8\n") != std::string::npos, c.mates) << c.commands << run.out;
    }
    EngineRun bad = session(std::string(MATE_IN_ONE) + "exclude a1a9\ninclude e2e4\nquit\n");
    EXPECT_EQ(linesStartingWith(bad.out, "Error"),
              (std::vector<std::string>{"Error (illegal move): exclude a1a9", "Error (illegal move): include e2e4"}));
}

// from "option"; the feature line marks the one in force. The modern search
// keeps its table from move to move, and "new" empties it, so that a new game
// searches as the first did: the same iterations (their time aside).
TEST(XboardSession, SearchOptionChoosesTheSearch) {
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    const std::string game = "new\nsd 5\ne2e4\n";
    auto iterations = [](const EngineRun& run) {
        static const std::regex STATISTICS(R"((\d+ -?\d+) \d+ (\d+  .*))");
        std::vector<std::string> found;
        std::istringstream err(run.err);
        std::smatch match;
        for (std::string line; std::getline(err, line);)
            if (std::regex_match(line, match, STATISTICS)) found.push_back(match[1].str() + " " + match[2].str());
        return found;
    };
    EngineRun byOption = session("xboard\nprotover 2\noption Search=modern\n" + game + "quit\n");
    EngineRun twoGames =
        runPacedEngine({"--random", "5", "--search", "modern"}, "xboard\nprotover 2\n" + game + game + "quit\n");
    EngineRun classic = runPacedEngine({"--random", "5", "--search", "modern"}, "option Search=classic\n" + game);
    EXPECT_NE(byOption.out.find(FEATURES), std::string::npos) << byOption.out;
    EXPECT_NE(twoGames.out.find("feature option=\"Search -combo classic /// *modern\"\n"), std::string::npos)
        << twoGames.out;
    expectOneLegalReply(byOption, afterE4);
    expectOneLegalReply(classic, afterE4);
    std::vector<std::string> moves = linesStartingWith(twoGames.out, "move ");
    ASSERT_EQ(moves.size(), 2u) << twoGames.out;
    EXPECT_EQ(moves[0], moves[1]);
    std::vector<std::string> modern = iterations(byOption);
    ASSERT_FALSE(modern.empty()) << byOption.err;
    std::vector<std::string> doubled = modern;
    doubled.insert(doubled.end(), modern.begin(), modern.end());
    EXPECT_EQ(iterations(twoGames), doubled);
    EXPECT_NE(iterations(classic), modern);

    EngineRun bad = session("option Search=Modern\noption Search=\noption Search\nquit\n");
    EXPECT_EQ(bad.out,
              "Error (bad option value): option Search=Modern\n"
              "Error (bad option value): option Search=\n"
              "Error (bad option value): option Search\n");
}

// ---- Playing strength ----

// A number out of range is held at the range's end and the user told; other
// values are refused. The feature lines show the values in force.
TEST(XboardStrength, OptionsAreTakenClampedAndReported) {
    EngineRun run = session(
        "option Skill Level=25\noption Skill Level=x\noption Skill Level\noption UCI_LimitStrength=2\n"
        "option UCI_Elo=999\noption UCI_LimitStrength=1\noption Skill Level=4\nprotover 2\nquit\n");
    EXPECT_EQ(run.out,
              "tellusererror zorv takes a Skill Level from 0 to 20, not 25; set to 20\n"
              "Error (bad option value): option Skill Level=x\n"
              "Error (bad option value): option Skill Level\n"
              "Error (bad option value): option UCI_LimitStrength=2\n"
              "tellusererror zorv takes a UCI_Elo from 1270 to 2340, not 999; set to 1270\n"
              "feature option=\"Move Overhead -spin 30 0 5000\"\n"
              "feature option=\"Search -combo *classic /// modern\"\n"
              "feature option=\"Evaluation -combo handcrafted /// *network\"\n"
              "feature option=\"EvalFile -file <default>\"\n"
              "feature option=\"MultiPV -spin 1 1 256\"\n"
              "feature option=\"Skill Level -spin 4 0 20\"\n"
              "feature option=\"UCI_LimitStrength -check 1\"\n"
              "feature option=\"UCI_Elo -spin 1270 1270 2340\"\n"
              "feature option=\"GaviotaTbPath -path \"\n"
              "feature option=\"GaviotaTbCache -spin 32 1 1024\"\n"
              "feature myname=\"zorv 0.1.0\" setboard=1 variants=\"normal,fischerandom\" ping=1 memory=1 smp=1 "
              "exclude=1 sigint=0 sigterm=0 done=1 \n");
}

// The engine plays both sides of a game at a level, pondering between its
// moves at one of them: every move is legal, and the level shows on
// standard error.
TEST(XboardStrength, LevelsPlayLegalMovesAndPonder) {
    const int plies = 24;
    for (const char* setup : {"option Skill Level=0\n", "option Skill Level=10\nhard\n",
                              "option UCI_LimitStrength=1\noption UCI_Elo=1500\nhard\n"}) {
        std::string input = std::string("new\n") + setup + "level 40 1 0\n";
        for (int i = 0; i < plies; i++) input += "time 3000\ngo\n";
        EngineRun run = session(input + "quit\n");
        std::vector<std::string> moves = linesStartingWith(run.out, "move ");
        std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
        XboardModule module;
        for (const std::string& line : moves) {
            Move move = CoordStringToMove(board.get(), line.substr(5));
            ASSERT_TRUE(module.validateMove(board.get(), move)) << setup << line;
            processMove(board.get(), move);
            if (getGameResult(board.get()) != GAME_GOES_ON) break;
        }
        EXPECT_GE(moves.size(), 10u) << setup << run.out;
        EXPECT_NE(run.err.find("strength level "), std::string::npos) << setup;
    }
}
