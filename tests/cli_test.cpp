/*
 * Runs the engine with a whole command line and checks what a user would see: the exit status,
 * standard output, standard error and the log files left in the run's work directory. The expected
 * status is 0 for a mode that ran, 1 where the usage is printed and 2 for a command line that is
 * refused. Output is compared exactly where the wording is fixed and searched for a part where it
 * varies, as with the speed of a bench.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// Compared with standard output as a whole, so a change to an option's wording, default or line
// wrapping, or to the blank lines at either end, has to be made here too.
const char* const USAGE =
    "\n"
    "General Options:\n"
    "  --help                   produce help message\n"
    "  --random arg             Random seed\n"
    "  --book arg (=bookl.dat)  Read book from specified file\n"
    "  --expected arg           Expected solution for FEN\n"
    "  --move-overhead arg      Milliseconds a move costs besides its search \n"
    "                           (default 30)\n"
    "  --hash arg               Megabytes of the transposition table (default 32)\n"
    "  --threads arg (=1)       Threads of each search\n"
    "  --search arg (=classic)  The search: classic (the default) or modern \n"
    "                           (stronger)\n"
    "  --evaluation arg         The modern search's evaluation: handcrafted or \n"
    "                           network (default network)\n"
    "  --eval-file arg          The network's file (default: the net built into \n"
    "                           zorv)\n"
    "  --gtb-path arg           Folders of the Gaviota endgame tables, separated by \n"
    "                           ':' (empty for none)\n"
    "\n"
    "Shared Options:\n"
    "  --fen arg                Specify FEN on command line\n"
    "  --chess960               Chess960 rules for the FEN: castling fields in X-FEN\n"
    "                           or Shredder-FEN, castling written as the king taking\n"
    "                           its own rook\n"
    "  --file arg               Read EPD file for perft/tactics file\n"
    "\n"
    "Tactics Options:\n"
    "  --tactics                run tactics test\n"
    "  --timeout arg (=10)      Seconds per move (default value of 10 seconds/move)\n"
    "\n"
    "Perft Options:\n"
    "  --perft                  run perft test\n"
    "  --verbose                Output time for move generation, processing, and \n"
    "                           unprocessing\n"
    "  --depth arg (=5)         Perft depth\n"
    "  --divide                 Output divide for each move?\n"
    "\n"
    "Evaluation Options:\n"
    "  --eval                   run board evaluation\n"
    "\n"
    "Data Generation Options:\n"
    "  --datagen arg            Play games of the modern search against itself and \n"
    "                           write their quiet positions to the file\n"
    "  --games arg              Games to play, --threads of them at once\n"
    "  --datagen-nodes arg      Nodes of each move's search (default 5000)\n"
    "  --datagen-format arg     text (the tuner's, the default) or binary (the \n"
    "                           network's, appended and resumed)\n"
    "  --datagen-openings arg   standard (the book's openings, the default), \n"
    "                           chess960 or double-chess960 (the games start from \n"
    "                           random arrays, the same for both sides or each \n"
    "                           side's own, under Chess960 rules)\n"
    "  --datagen-text arg       Write the positions of a binary data file as text \n"
    "                           lines 'FEN | score | result' to standard output\n"
    "\n";

const char* const LOG_FILES[] = {"zorv.log", "zorv.tactics.log", "zorv.perft.log", "zorv.eval.log"};

// Looks in the run's own work directory, so logs of other runs do not count. The log's name goes
// into the failure message because the loop checks several.
void expectNoLogFile(const EngineRun& run) {
    for (const char* name : LOG_FILES) EXPECT_FALSE(fileExists(run.workDir + "/" + name)) << name;
}

}  // namespace

TEST(CommandLine, PerftOfTheStartPosition) {
    EngineRun run = runEngine({"--perft", "--depth", "3", "--random", "7"});
    EXPECT_EQ(run.status, 0);
    // From the start position there are 20, 400 and 8902 move sequences of one, two and three
    // plies. The spaces before and the newline after pin the count as the end of its line, so a
    // longer number ending in the same digits does not match.
    EXPECT_NE(run.out.find("   8902\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "seed: 7\n");
}

TEST(CommandLine, HelpPrintsTheUsageAndNothingElse) {
    // Help wins wherever it stands: alone, before a mode, or after a mode and its FEN.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--help"},
        {"--help", "--perft", "--depth", "2"},
        {"--tactics", "--fen", "8/8/8/8/8/8/8/8 w - - 0 1", "--help"},
        {"--hel"},  // a prefix names the option as well
    };
    for (const auto& args : commandLines) {
        EngineRun run = runEngine(args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.out, USAGE);
        EXPECT_EQ(run.err, "");  // the tables are not even filled: no seed line
        expectNoLogFile(run);
    }
}

TEST(CommandLine, IncompleteModesPrintTheUsage) {
    // The mode is named but given no position to solve. The prefix must act like the full name,
    // down to creating the log, which stays empty.
    for (const char* tactics : {"--tactics", "--tac"}) {
        EngineRun run = runEngine({tactics});
        EXPECT_EQ(run.status, 1) << tactics;
        EXPECT_EQ(run.out, USAGE) << tactics;
        EXPECT_TRUE(fileExists(run.workDir + "/zorv.tactics.log")) << tactics;
        EXPECT_EQ(readFile(run.workDir + "/zorv.tactics.log"), "");
    }
    // Evaluation without a FEN also ends in the usage, but unlike tactics it leaves no log, and
    // the seed line is already out.
    EngineRun eval = runEngine({"--eval", "--random", "5"});
    EXPECT_EQ(eval.status, 1);
    EXPECT_EQ(eval.out, USAGE);
    EXPECT_EQ(eval.err, "seed: 5\n");
    expectNoLogFile(eval);
}

TEST(CommandLine, RandomSeedIsReported) {
    EngineRun run = runEngine({"--perft", "--depth", "0", "--random", "7"});
    EXPECT_EQ(run.err, "seed: 7\n");
    // Covers two spellings at once: a shortened option name and a value joined with an equals
    // sign.
    EngineRun prefix = runEngine({"--perft", "--depth", "0", "--rand=123"});
    EXPECT_EQ(prefix.err, "seed: 123\n");
}

TEST(CommandLine, RejectedCommandLinesEndWithStatusTwo) {
    // The numeric cases sit mostly just outside a range: 0 and 257 threads, 0 and 65537 megabytes,
    // a bench depth of 0 and 65. Others are values of the wrong type, an ambiguous prefix, a value
    // given to a switch, a search name in the wrong case and stray words.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--bogus"},
        {"--perft", "--depth"},          // value missing
        {"--perft", "--depth", "deep"},  // not a number
        {"--random", "7x"},
        {"--timeout", "1.5", "--tactics"},
        {"--d", "3", "--perft"},  // depth or divide?
        {"-h"},
        {"--perft", "--verbose=maybe"},
        {"--help=yes"},
        {"--move-overhead", "-5"},
        {"--move-overhead", "5001"},
        {"--hash", "0"},
        {"--hash", "65537"},
        {"--threads", "0"},
        {"--threads", "257"},
        {"--search", "bogus"},
        {"--search", "Modern"},
        {"benchmark"},
        {"bench", "0"},
        {"bench", "65"},
        {"bench", "x"},
        {"bench", "3", "4"},
    };
    for (const auto& args : commandLines) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EngineRun run = runEngine(args);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.find("seed:"), std::string::npos) << shown;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << shown << run.err;
        // Must come before the newline check: on an empty string the search gives npos and size()
        // - 1 wraps round to the same value, so the two would compare equal.
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << run.err;  // one line
        expectNoLogFile(run);
    }
}

// The bench's answer is its last line, the node count first, on standard output.
TEST(CommandLine, BenchEndsWithItsNodesAndSpeed) {
    EngineRun run = runEngine({"bench", "2"});
    EXPECT_EQ(run.status, 0);
    // The match covers the whole output, so any further line on standard output fails it.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("[1-9][0-9]* nodes [0-9]+ nps\n"))) << run.out;
    EngineRun uci = runEngine({}, "uci\nbench 2\nbench deep\nquit\n");
    // The text before the first space is the node count, which must be the same through the
    // protocol; the speed is left out because it varies between runs.
    EXPECT_NE(uci.out.find("uciok\n" + run.out.substr(0, run.out.find(' ')) + " nodes "), std::string::npos) << uci.out;
    // A depth that is no number gets a message in the protocol's own form.
    EXPECT_NE(uci.out.find("info string bench takes a depth from 1 to 64\n"), std::string::npos) << uci.out;
}

TEST(CommandLine, BadSearchIsNamed) {
    EngineRun run = runEngine({"--search", "bogus"});
    EXPECT_EQ(run.err, "zorv: the argument for option '--search' must be classic or modern (see --help)\n");
}

TEST(CommandLine, TacticsWinsOverPerft) {
    // Both modes are asked for, and the logs tell which one ran. The position is a mate in one on
    // the back rank, so a second is plenty.
    EngineRun run = runEngine({"--perft", "--tactics", "--timeout", "1", "--depth", "1", "--fen",
                               "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "--expected", "Rd8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fileExists(run.workDir + "/zorv.tactics.log"));
    EXPECT_FALSE(fileExists(run.workDir + "/zorv.perft.log"));
    EXPECT_EQ(run.out.find("1   0."), std::string::npos) << run.out;
}

TEST(CommandLine, WithoutAModeTheEngineSpeaksTheProtocol) {
    // A file alone selects no mode, so the engine reads commands from its input, and the name of
    // the file does not stop it. Its log is created but stays empty.
    EngineRun run = runEngine({"--file", "nowhere.epd"}, "quit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fileExists(run.workDir + "/zorv.log"));
    EXPECT_EQ(readFile(run.workDir + "/zorv.log"), "");
    EXPECT_FALSE(fileExists(run.workDir + "/zorv.tactics.log"));
}
