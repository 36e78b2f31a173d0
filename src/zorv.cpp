// The entry point: reads the command line, fills the tables and runs one mode.
#include <fstream>
#include <iostream>
#include <string>

#include <boost/program_options.hpp>

#include "benchmark.h"
#include "booklocation.h"
#include "commonboards.h"
#include "datagen.h"
#include "eval.h"
#include "evaluationchoice.h"
#include "moderneval.h"
#include "openbook.h"
#include "perft.h"
#include "tablebases.h"
#include "tactics.h"
#include "timecontrol.h"
#include "trainingdata.h"
#include "transpositiontable.h"
#include "uci.h"
#include "xboard.h"

namespace po = boost::program_options;

// Turns the command line into one run of a chess engine: a benchmark, a tactics, perft, evaluation
// or data generation mode, or a UCI or xboard session. main parses first; the check functions,
// attached to options as notifiers, throw po::error for bad values, which main reports with exit
// code 2. It then applies the seed and hash size, fills the board tables and hands the parsed map
// to benchCommand or runMode. The helpers read their choices back from that map and count on
// values already checked. randomSeed and transpositionTable are shared state, set before a mode
// starts.
static const unsigned LINE_LENGTH = 80;
// Reserves 40 of the 80 columns for descriptions, so option names get at most the other 40; a
// longer name has its description start on the next line.
static const unsigned MIN_DESCRIPTION = 40;
// The option that collects the words after the options.
static const char* const COMMAND_WORDS = "command";

// The option parser writes into this object through the addresses given in buildOptions, so it has
// to outlive po::notify; main keeps it on its stack.
struct PerftSettings {
    bool verbose = false;
    bool divide = false;
    // The default_value in buildOptions overwrites this at po::notify, so changing the number here
    // alone alters nothing.
    int depth = 5;
};

// A notifier: po::notify calls it with the number already converted from text, so just the range
// is left to judge. Zero is accepted. The po::error it throws passes through po::notify to main's
// handler.
static void checkMoveOverhead(int milliseconds) {
    if (milliseconds < 0 || milliseconds > MAX_MOVE_OVERHEAD_MILLISECONDS)
        throw po::error("the argument for option '--move-overhead' must be from 0 to " +
                        std::to_string(MAX_MOVE_OVERHEAD_MILLISECONDS));
}

// Runs before main resizes the table, so resize gets a value within the limits, both ends
// included.
static void checkHash(int megabytes) {
    if (megabytes < MIN_HASH_MEGABYTES || megabytes > MAX_HASH_MEGABYTES)
        throw po::error("the argument for option '--hash' must be from " + std::to_string(MIN_HASH_MEGABYTES) + " to " +
                        std::to_string(MAX_HASH_MEGABYTES));
}

// Also sees the default of 1, because po::notify runs notifiers for defaulted values too; a
// minimum above 1 would make a start without --threads fail.
static void checkThreads(int threads) {
    if (threads < MIN_SEARCH_THREADS || threads > MAX_SEARCH_THREADS)
        throw po::error("the argument for option '--threads' must be from " + std::to_string(MIN_SEARCH_THREADS) +
                        " to " + std::to_string(MAX_SEARCH_THREADS));
}

static void checkGames(int games) {
    if (games < 1) throw po::error("the argument for option '--games' must be at least 1");
}

// Not called when the option is absent, since it has no default value; runDatagen then leaves the
// node count that DatagenSettings starts with.
static void checkDatagenNodes(int nodes) {
    if (nodes < MIN_DATAGEN_NODES || nodes > MAX_DATAGEN_NODES)
        throw po::error("the argument for option '--datagen-nodes' must be from " + std::to_string(MIN_DATAGEN_NODES) +
                        " to " + std::to_string(MAX_DATAGEN_NODES));
}

// The spelling must match exactly, case included. runDatagen relies on this check: it tests for
// the binary name alone and leaves the format as it was for the other one.
static void checkDatagenFormat(const std::string& name) {
    if (name != DATAGEN_TEXT_NAME && name != DATAGEN_BINARY_NAME)
        throw po::error("the argument for option '--datagen-format' must be " + std::string(DATAGEN_TEXT_NAME) +
                        " or " + DATAGEN_BINARY_NAME);
}

// The parsed kind is thrown away, as the call serves to test the name; chosenEvaluation parses it
// again later without looking at the result.
static void checkEvaluation(const std::string& name) {
    EvaluationKind kind;
    if (!parseEvaluationKind(name, kind))
        throw po::error("the argument for option '--evaluation' must be " + std::string(HANDCRAFTED_EVALUATION_NAME) +
                        " or " + NETWORK_EVALUATION_NAME);
}

// The openings of --datagen-openings by name; false for another name.
static bool parseDatagenOpenings(const std::string& name, DatagenOpenings& openings) {
    // A name that matches none leaves openings untouched, so a caller that ignores the result
    // keeps the value it had.
    if (name == DATAGEN_STANDARD_NAME) openings = DatagenOpenings::Standard;
    else if (name == DATAGEN_CHESS960_NAME) openings = DatagenOpenings::Chess960;
    else if (name == DATAGEN_DOUBLE_CHESS960_NAME) openings = DatagenOpenings::DoubleChess960;
    else return false;
    return true;
}

static void checkDatagenOpenings(const std::string& name) {
    DatagenOpenings openings;
    if (!parseDatagenOpenings(name, openings))
        throw po::error("the argument for option '--datagen-openings' must be " + std::string(DATAGEN_STANDARD_NAME) +
                        ", " + DATAGEN_CHESS960_NAME + " or " + DATAGEN_DOUBLE_CHESS960_NAME);
}

static void checkSearch(const std::string& name) {
    SearchKind kind;
    if (!parseSearchKind(name, kind))
        throw po::error("the argument for option '--search' must be " + std::string(CLASSIC_SEARCH_NAME) + " or " +
                        MODERN_SEARCH_NAME);
}

// Options with a default_value are in the map even when the user leaves them out, so count() says
// nothing about them and readers call as<>() directly. Options without one must be tested with
// count() first, or as<>() throws. Adding or removing a default therefore means changing the
// readers too.
static po::options_description buildOptions(PerftSettings& perft) {
    static const std::string EVALUATION_HELP =
        std::string("The modern search's evaluation: handcrafted or network (default ") +
        evaluationKindName(DEFAULT_EVALUATION) + ")";
    po::options_description general("General Options", LINE_LENGTH, MIN_DESCRIPTION);
    // clang-format off
    general.add_options()
        ("help", "produce help message")
        ("random", po::value<int>(), "Random seed")
        ("book", po::value<std::string>()->default_value("bookl.dat"), "Read book from specified file")
        ("expected", po::value<std::string>()->default_value(""), "Expected solution for FEN")
        ("move-overhead", po::value<int>()->notifier(checkMoveOverhead),
         "Milliseconds a move costs besides its search (default 30)")
        ("hash", po::value<int>()->notifier(checkHash), "Megabytes of the transposition table (default 32)")
        ("threads", po::value<int>()->default_value(1)->notifier(checkThreads), "Threads of each search")
        ("search", po::value<std::string>()->default_value(CLASSIC_SEARCH_NAME)->notifier(checkSearch),
         "The search: classic (the default) or modern (stronger)")
        ("evaluation", po::value<std::string>()->notifier(checkEvaluation), EVALUATION_HELP.c_str())
        ("eval-file", po::value<std::string>(), "The network's file (default: the net built into zorv)")
        ("gtb-path", po::value<std::string>(),
         "Folders of the Gaviota endgame tables, separated by ':' (empty for none)");
    po::options_description shared("Shared Options", LINE_LENGTH, MIN_DESCRIPTION);
    shared.add_options()
        ("fen", po::value<std::string>(), "Specify FEN on command line")
        ("chess960", "Chess960 rules for the FEN: castling fields in X-FEN or Shredder-FEN, castling written as "
                     "the king taking its own rook")
        ("file", po::value<std::string>(), "Read EPD file for perft/tactics file");
    po::options_description tactics("Tactics Options", LINE_LENGTH, MIN_DESCRIPTION);
    tactics.add_options()
        ("tactics", "run tactics test")
        ("timeout", po::value<int>()->default_value(10), "Seconds per move (default value of 10 seconds/move)");
    po::options_description evaluation("Evaluation Options", LINE_LENGTH, MIN_DESCRIPTION);
    evaluation.add_options()
        ("eval", "run board evaluation");
    po::options_description perftOptions("Perft Options", LINE_LENGTH, MIN_DESCRIPTION);
    perftOptions.add_options()
        ("perft", "run perft test")
        ("verbose", po::bool_switch(&perft.verbose), "Output time for move generation, processing, and unprocessing")
        ("depth", po::value<int>(&perft.depth)->default_value(5), "Perft depth")
        ("divide", po::bool_switch(&perft.divide), "Output divide for each move?");
    po::options_description datagen("Data Generation Options", LINE_LENGTH, MIN_DESCRIPTION);
    datagen.add_options()
        ("datagen", po::value<std::string>(), "Play games of the modern search against itself and write their quiet "
         "positions to the file")
        ("games", po::value<int>()->notifier(checkGames), "Games to play, --threads of them at once")
        ("datagen-nodes", po::value<int>()->notifier(checkDatagenNodes), "Nodes of each move's search (default 5000)")
        ("datagen-format", po::value<std::string>()->notifier(checkDatagenFormat),
         "text (the tuner's, the default) or binary (the network's, appended and resumed)")
        ("datagen-openings", po::value<std::string>()->notifier(checkDatagenOpenings),
         "standard (the book's openings, the default), chess960 or double-chess960 (the games start from random "
         "arrays, the same for both sides or each side's own, under Chess960 rules)")
        ("datagen-text", po::value<std::string>(), "Write the positions of a binary data file as text lines "
         "'FEN | score | result' to standard output");
    // clang-format on
    po::options_description all(LINE_LENGTH, MIN_DESCRIPTION);
    // add() copies each group, so the local descriptions may end with this function. The usage
    // text shows the groups in the order they are added here.
    all.add(general).add(shared).add(tactics).add(perftOptions).add(evaluation).add(datagen);
    return all;
}

// The words that follow the options: a command and its arguments.
static po::options_description commandWords() {
    // Kept apart from buildOptions so that the parser accepts the words while the usage text,
    // printed from the other description, does not list them.
    po::options_description words;
    words.add_options()(COMMAND_WORDS, po::value<std::vector<std::string>>(), "");
    return words;
}

// "zorv bench [depth]", the one command after the options: its depth, or an
// error for the command line.
static int benchDepth(const std::vector<std::string>& words) {
    // words has at least one entry, since main calls this when a loose word was found. "bench"
    // keeps the default depth, "bench 7" passes "7" to parseBenchDepth, and "bench 7 8" has three
    // words and is refused.
    if (words[0] != "bench" || words.size() > 2) throw po::error("unknown command '" + words[0] + "'");
    int depth = DEFAULT_BENCH_DEPTH;
    if (words.size() == 2 && !parseBenchDepth(words[1], depth))
        throw po::error("the depth of bench must be from 1 to " + std::to_string(MAX_BENCH_DEPTH));
    // main takes a depth above 0 as the sign that bench was asked for, so 0 must not become a
    // valid depth.
    return depth;
}

// Returns the exit code 1, for --help as well, so a caller can show the usage text and end in one
// statement.
static int outputUsage(const po::options_description& allOptions) {
    std::cout << allOptions << std::endl;
    return 1;
}

// --search has a default and its notifier has checked it, so a value is present and parses; that
// is why the result of the parse is ignored.
static SearchKind chosenSearch(const po::variables_map& vm) {
    SearchKind kind = SearchKind::Classic;
    parseSearchKind(vm["search"].as<std::string>(), kind);
    return kind;
}

// The evaluation of --evaluation with the net of --eval-file; a file that is
// not a sound net is named on standard error and the built-in net stays.
static EvaluationChoice chosenEvaluation(const po::variables_map& vm) {
    EvaluationChoice choice;
    if (vm.count("evaluation")) parseEvaluationKind(vm["evaluation"].as<std::string>(), choice.kind);
    std::string error;
    if (vm.count("eval-file") && !chooseEvalFile(choice, vm["eval-file"].as<std::string>(), error))
        std::cerr << "zorv: could not use the net " << error << "; the built-in net stays in use" << std::endl;
    return choice;
}

// The modern printout, and below it the network's total, from White's side too.
static int printModernEvaluations(const std::string& fen, const EvaluationChoice& evaluation) {
    // Comes first because it also judges the FEN: a refused one ends here with exit code 1, before
    // loadBoardFromFEN gets it.
    if (!printModernEvaluationOfFen(fen, std::cout)) return 1;
    std::unique_ptr<ChessBoard> board = newChessBoard();
    loadBoardFromFEN(board.get(), fen);
    int score = nnueEvaluate(chosenNet(evaluation), board.get());
    // The network scores for the side to move, so the sign is turned when Black is to move: a
    // score of 35 for Black is printed as -35.
    std::cout << "network total: " << (board->whiteToMove ? score : -score) << std::endl;
    return 0;
}

// The endgame tables of --gtb-path, else Debian's when installed; one line on
// standard error tells what the search has.
static void setUpTablebasesOf(const po::variables_map& vm) {
    // An empty --gtb-path still counts as given, so it is passed on as an empty path and does not
    // fall back to the default folder.
    std::string path = vm.count("gtb-path") ? vm["gtb-path"].as<std::string>() : defaultTablebasePath();
    std::cerr << setUpTablebases(path, DEFAULT_TABLEBASE_CACHE_MEGABYTES) << std::endl;
}

// With both --file and --fen the file wins, and --expected is read for --fen alone. With neither,
// the usage text is the result.
static int runTactics(const po::variables_map& vm, const po::options_description& all, int timeout) {
    setupLogging("zorv.tactics.log");
    // Left out when the call is going to end in the usage text, which needs no tables.
    if (vm.count("file") || vm.count("fen")) setUpTablebasesOf(vm);
    int threads = vm["threads"].as<int>();
    SearchKind search = chosenSearch(vm);
    // Declared outside the branches so that the choice from which the network pointer is taken
    // outlives the module using that pointer.
    EvaluationChoice evaluation = chosenEvaluation(vm);
    const NnueNet* network = searchNetwork(evaluation);
    bool chess960 = vm.count("chess960") > 0;
    if (vm.count("file")) {
        TacticsFileModule module(vm["file"].as<std::string>(), timeout, threads, search, network, chess960);
        module.run();
    } else if (vm.count("fen")) {
        TacticsModule module(vm["fen"].as<std::string>(), vm["expected"].as<std::string>(), timeout, threads, search,
                             network, chess960);
        module.run();
        // The exit code tells whether the FEN was accepted, not whether the position was solved.
        if (!module.positionAccepted()) return 1;
    } else {
        return outputUsage(all);
    }
    return 0;
}

// Self-play games written as training positions, with the default book's
// openings when it is found; without endgame tables, so that the games do not
// depend on the tables installed.
static int runDatagen(const po::variables_map& vm) {
    setupLogging("zorv.datagen.log");
    const po::variable_value& bookOption = vm["book"];
    // The second argument tells whether the user named the book; the default name arrives with
    // false.
    loadOpeningBook(locateOpeningBook(bookOption.as<std::string>(), !bookOption.defaulted()));
    EvaluationChoice evaluation = chosenEvaluation(vm);
    DatagenSettings settings;
    settings.network = searchNetwork(evaluation);
    settings.fileName = vm["datagen"].as<std::string>();
    // main refuses --datagen without --games, so the value is present; without that check
    // as<int>() would throw.
    settings.games = vm["games"].as<int>();
    settings.threads = vm["threads"].as<int>();
    // main has already stored --random in this global, which is how the option reaches the games.
    settings.seed = randomSeed;
    if (vm.count("datagen-nodes")) settings.nodes = vm["datagen-nodes"].as<int>();
    if (vm.count("datagen-format") && vm["datagen-format"].as<std::string>() == DATAGEN_BINARY_NAME)
        settings.format = DatagenFormat::Binary;
    if (vm.count("datagen-openings")) parseDatagenOpenings(vm["datagen-openings"].as<std::string>(), settings.openings);
    DatagenModule module(settings);
    module.run();
    return module.completed() ? 0 : 1;
}

// The positions of a binary data file as text on standard output; damaged
// records and the count on standard error.
static int convertTrainingFile(const std::string& fileName) {
    // Binary mode keeps the record bytes from being changed by line-end translation on platforms
    // that do it.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        std::cerr << "zorv: cannot read " << fileName << std::endl;
        return 1;
    }
    TrainingFileSummary summary = convertTrainingRecords(in, std::cout, std::cerr);
    std::cerr << summary.positions << " positions of " << summary.games << " games";
    if (summary.damaged > 0) std::cerr << ", " << summary.damaged << " damaged records passed over";
    if (summary.trailingBytes > 0) std::cerr << ", " << summary.trailingBytes << " bytes of an unfinished record";
    std::cerr << std::endl;
    // An unfinished record at the end is reported but does not fail the run; a damaged one makes
    // the exit code 1.
    return summary.damaged > 0 ? 1 : 0;
}

// Whether a line is the UCI greeting, blanks around it aside.
static bool isUciGreeting(const std::string& line) {
    const char* const BLANKS = " \t\r";
    size_t first = line.find_first_not_of(BLANKS);
    // The npos test must come first, as substr would throw for a blank line. For "  uci\r" first
    // is 2 and the last non-blank is 4, so the length is 4 + 1 - 2 = 3 and the piece is "uci".
    return first != std::string::npos && line.substr(first, line.find_last_not_of(BLANKS) + 1 - first) == "uci";
}

// The first command chooses the protocol: "uci" opens a UCI session, any
// other line is the first command of the xboard protocol.
static int runProtocol(const std::string& book, int moveOverheadMilliseconds, int threads, SearchKind search,
                       const EvaluationChoice& evaluation) {
    std::string first;
    readCommandLine(std::cin, first);  // at the end of input the line stays empty
    if (isUciGreeting(first)) {
        UciModule module(book, moveOverheadMilliseconds, threads, search, evaluation);
        // The greeting has already been taken from standard input, so it is handed to dispatch
        // directly; when dispatch returns false, run() is not entered. The xboard branch below
        // works the same way.
        if (module.dispatch(first)) module.run();
        return 0;
    }
    XboardModule module(moveOverheadMilliseconds, threads, search, evaluation);
    if (module.dispatch(first)) module.run();
    return 0;
}

// The first mode option present in the order tested here wins and the others are ignored. With
// none of them the program becomes a protocol session.
static int runMode(const po::variables_map& vm, const po::options_description& all, const PerftSettings& perft) {
    int timeout = vm["timeout"].as<int>();
    if (vm.count("tactics")) return runTactics(vm, all, timeout);
    if (vm.count("perft")) {
        std::string fen = vm.count("fen") ? vm["fen"].as<std::string>() : START_POSITION;
        setupLogging("zorv.perft.log");
        PerftModule module(fen, perft.depth, perft.verbose, perft.divide, vm.count("chess960") > 0);
        module.run();
        return module.positionAccepted() ? 0 : 1;
    }
    if (vm.count("eval")) {
        // Perft falls back to the starting position, but an evaluation has no default position and
        // needs --fen.
        if (!vm.count("fen")) return outputUsage(all);
        setupLogging("zorv.eval.log");
        if (chosenSearch(vm) == SearchKind::Modern)
            return printModernEvaluations(vm["fen"].as<std::string>(), chosenEvaluation(vm));
        EvalModule module(vm["fen"].as<std::string>());
        module.run();
        return module.positionAccepted() ? 0 : 1;
    }
    if (vm.count("datagen")) return runDatagen(vm);
    // Returns before the log, the book and the endgame tables are set up, since the conversion
    // uses none of them.
    if (vm.count("datagen-text")) return convertTrainingFile(vm["datagen-text"].as<std::string>());
    setupLogging("zorv.log");
    const po::variable_value& bookOption = vm["book"];
    std::string book = locateOpeningBook(bookOption.as<std::string>(), !bookOption.defaulted());
    loadOpeningBook(book);
    setUpTablebasesOf(vm);
    // The option has no default_value, so its absence shows as a count of 0 and the constant steps
    // in here. The 30 in its help text is plain text and has to be kept in step by hand.
    int moveOverhead = vm.count("move-overhead") ? vm["move-overhead"].as<int>() : DEFAULT_MOVE_OVERHEAD_MILLISECONDS;
    return runProtocol(book, moveOverhead, vm["threads"].as<int>(), chosenSearch(vm), chosenEvaluation(vm));
}

int main(int argc, char** argv) {
    // Standard input gets a buffer of its own, so that the search's poll can see
    // lines that arrived together with an earlier one.
    std::ios::sync_with_stdio(false);
    PerftSettings perft;
    po::options_description all = buildOptions(perft);
    po::variables_map vm;
    try {
        po::options_description accepted;
        accepted.add(all).add(commandWords());
        po::positional_options_description positional;
        // -1 lets any number of loose words through the parser; benchDepth judges them afterwards.
        positional.add(COMMAND_WORDS, -1);
        po::store(po::command_line_parser(argc, argv).options(accepted).positional(positional).run(), vm);
        // store() fills the map; notify() then writes the bound fields of perft and runs the
        // checks. Until this line perft holds its initial values.
        po::notify(vm);
        if (vm.count("datagen") && !vm.count("games")) throw po::error("the option '--datagen' needs '--games'");
        // These options have no default, so a count above 0 means the user typed them: "--games
        // 10" without --datagen is refused.
        for (const char* option : {"games", "datagen-nodes", "datagen-format"})
            if (vm.count(option) && !vm.count("datagen"))
                throw po::error(std::string("the option '--") + option + "' needs '--datagen'");
    } catch (const po::error& e) {
        std::cerr << "zorv: " << e.what() << " (see --help)" << std::endl;
        return 2;
    }
    int depth = 0;
    try {
        if (vm.count(COMMAND_WORDS)) depth = benchDepth(vm[COMMAND_WORDS].as<std::vector<std::string>>());
    } catch (const po::error& e) {
        std::cerr << "zorv: " << e.what() << " (see --help)" << std::endl;
        return 2;
    }
    // Stands after the checks, so a faulty command line is reported as such even when --help is on
    // it.
    if (vm.count("help")) return outputUsage(all);
    // Must precede initialize_common_boards, which draws the hash keys from the seed; set later,
    // --random would not affect them.
    if (vm.count("random")) randomSeed = vm["random"].as<int>();
    if (vm.count("hash") && !transpositionTable.resize(vm["hash"].as<int>())) {
        std::cerr << "zorv: cannot allocate a hash table of " << vm["hash"].as<int>() << " MB" << std::endl;
        return 1;
    }
    initialize_common_boards();
    if (depth > 0) {
        // Bench ends the program before runMode, so a mode option beside it has no effect. The
        // temporary EvaluationChoice lives until benchCommand returns, so the network taken from
        // it stays usable during the call.
        benchCommand(depth, searchNetwork(chosenEvaluation(vm)));
        return 0;
    }
    return runMode(vm, all, perft);
}
