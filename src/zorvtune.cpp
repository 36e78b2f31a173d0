// zorv-tune: fits the modern evaluation's weights to the results of games and
// writes them as the C++ source the build compiles (src/modernweights.cpp).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "commonboards.h"
#include "tuner.h"

namespace po = boost::program_options;

namespace {

const int EXIT_BAD_FILE = 1;
const int EXIT_BAD_COMMAND_LINE = 2;

// The command line as parsed. `settings` starts with the defaults of TuningSettings, which
// buildOptions reads back as the option defaults.
struct TuneCommand {
    std::vector<std::string> dataFiles;
    std::string output;
    TuningSettings settings;
};

// The defaults shown in the help are taken from `command` at this moment, so it has to be freshly
// constructed. It must also outlive po::notify, which writes the parsed values into it.
po::options_description buildOptions(TuneCommand& command) {
    po::options_description options("Options");
    // clang-format off
    options.add_options()
        ("help,h", "produce help message")
        ("out,o", po::value<std::string>(&command.output)->value_name("FILE"),
         "write the tuned weights as C++ source to FILE (normally src/modernweights.cpp)")
        ("epochs", po::value<int>(&command.settings.epochs)->default_value(command.settings.epochs)->value_name("N"),
         "run N epochs of gradient descent over all positions (0: only fit K and measure)")
        ("rate", po::value<double>(&command.settings.rate)->default_value(command.settings.rate)->value_name("R"),
         "the learning rate: the largest step of a weight in an epoch, in centipawns");
    // clang-format on
    return options;
}

// A worked case of the formula printed here: with K = 1 a score of 400 predicts 1 / (1 + 10^-1) =
// 0.909, so a win adds about 0.0083 to the sum and a loss about 0.826. A score of 0 predicts 0.5,
// and a draw then costs nothing.
void printUsage(const po::options_description& options) {
    std::cout << "Usage: zorv-tune DATA ... --out FILE [options]\n"
              << "Tunes the weights of zorv's modern evaluation to the results of the games that\n"
              << "the positions of DATA come from. A line of DATA is a FEN, a blank and the result\n"
              << "from White's side: [1.0], [0.5] or [0.0] (or the EPD operation c9 \"1-0\";).\n"
              << "Malformed lines are reported and skipped.\n\n"
              << "The error is the mean over the positions of\n"
              << "  (result - 1 / (1 + 10^(-K * score / 400)))^2\n"
              << "with score the evaluation from White's side in centipawns. K is fitted first,\n"
              << "to the weights the build has; then every epoch moves every weight, middlegame\n"
              << "and endgame, by Adam on the error of all positions. The parts of the\n"
              << "evaluation that are not linear in the weights, and the endgame scale of drawish\n"
              << "endings, are computed once per position and held fixed. The same data and\n"
              << "command give the same weights.\n\n"
              << options << std::endl;
}

// Returns the exit status, so that a caller can report and leave in one statement.
int commandLineError(const std::string& message) {
    std::cerr << "zorv-tune: " << message << " (see --help)" << std::endl;
    return EXIT_BAD_COMMAND_LINE;
}

// The reason the command cannot run, or empty when it can.
std::string commandFault(const TuneCommand& command) {
    if (command.dataFiles.empty()) return "no data; name the files of positions";
    if (command.output.empty()) return "no output; name the weights file with --out";
    if (command.settings.epochs < 0) return "--epochs must be 0 or more";
    // isfinite is needed beside the comparison: a NaN is not <= 0, and infinity is above 0, so
    // both would pass the second test alone.
    if (!std::isfinite(command.settings.rate) || command.settings.rate <= 0) return "--rate must be a number above 0";
    return "";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// All files add to the one set, and the first that cannot be read ends the load. Mismatched
// positions cause a warning but not a failure.
bool loadAll(const std::vector<std::string>& files, TuningSet& set) {
    LoadSummary total;
    for (const std::string& name : files) {
        std::ifstream in(name);
        if (!in) {
            std::cerr << "zorv-tune: cannot read " << name << std::endl;
            return false;
        }
        LoadSummary summary = loadTuningData(in, name, set, std::cerr);
        // Reaching the end of the file is normal and sets other flags; badbit alone tells that
        // reading broke off, in which case the set may hold only part of the file.
        if (in.bad()) {
            std::cerr << "zorv-tune: error while reading " << name << std::endl;
            return false;
        }
        total.positions += summary.positions;
        total.skipped += summary.skipped;
        total.mismatched += summary.mismatched;
    }
    std::cout << "read " << total.positions << " positions (lines skipped: " << total.skipped << ")" << std::endl;
    if (total.mismatched > 0)
        std::cerr << "zorv-tune: warning: the trace of " << total.mismatched
                  << " positions does not give the evaluation's score" << std::endl;
    if (total.positions == 0) std::cerr << "zorv-tune: no positions to tune on" << std::endl;
    // An empty set has to fail here, since the error is a mean over the positions and would have
    // nothing to divide by.
    return total.positions > 0;
}

// Writes through a temporary file, opened before the tuning starts so that an
// unwritable output is found at once, and renamed when the weights are in.
struct WeightsFile {
    std::string name;
    std::string temporary;
    std::ofstream out;
};

bool openWeightsFile(const std::string& name, WeightsFile& file) {
    file.name = name;
    file.temporary = name + ".tmp";
    // Truncates a leftover temporary of an earlier run. The output itself is not touched until
    // finishWeightsFile renames over it.
    file.out.open(file.temporary, std::ios::binary | std::ios::trunc);
    if (file.out) return true;
    std::cerr << "zorv-tune: cannot write " << name << std::endl;
    return false;
}

bool finishWeightsFile(WeightsFile& file, const std::vector<WeightPair>& weights) {
    file.out << modernWeightsSource(weights.data());
    // The stream is tested after close, because the last buffered bytes are written there and a
    // full disk may show only then. A failed stream skips the rename, and the temporary is
    // removed.
    file.out.close();
    if (file.out && std::rename(file.temporary.c_str(), file.name.c_str()) == 0) return true;
    std::remove(file.temporary.c_str());
    std::cerr << "zorv-tune: cannot write " << file.name << std::endl;
    return false;
}

// Runs the whole job in a fixed order: open the output, load, fit K, tune, round, write. After
// openWeightsFile has succeeded, each way out must either finish the file or remove the temporary.
int tune(const TuneCommand& command) {
    WeightsFile file;
    if (!openWeightsFile(command.output, file)) return EXIT_BAD_FILE;
    auto start = std::chrono::steady_clock::now();
    TuningSet set;
    if (!loadAll(command.dataFiles, set)) {
        // Closed before the removal, since some platforms do not delete a file that is still open.
        file.out.close();
        std::remove(file.temporary.c_str());
        return EXIT_BAD_FILE;
    }
    std::cout << std::fixed << std::setprecision(1) << "loaded in " << secondsSince(start) << " s" << std::endl;
    // Tuning starts from the weights compiled into this program, so a second run builds on the
    // first only after a rebuild with its output.
    std::vector<TunedWeight> weights = tunedWeightsFrom(MODERN_WEIGHTS, MODERN_WEIGHT_COUNT);
    // K is fitted once, to the starting weights, and then held. All errors printed below use the
    // same K and can therefore be compared with each other.
    double k = fitScaleConstant(set, weights);
    // std::fixed from the line before is still in force, so the precision counts decimals: 6 for
    // K, 9 for the error. Each later print sets its own precision because the setting sticks.
    std::cout << std::setprecision(6) << "K = " << k << ", error " << std::setprecision(9)
              << tuningError(set, weights, k) << std::endl;
    auto tuningStart = std::chrono::steady_clock::now();
    tuneWeights(set, k, command.settings, weights, std::cout);
    // The file gets whole centipawns, not the finer values of the tuning, so the error is measured
    // again on the rounded weights; it is the one that belongs to the written file.
    std::vector<WeightPair> rounded = roundedWeights(weights);
    std::cout << std::fixed << std::setprecision(9) << "error with the weights rounded to centipawns: "
              << tuningError(set, tunedWeightsFrom(rounded.data(), MODERN_WEIGHT_COUNT), k) << std::endl;
    // Reached with --epochs 0 as well, so such a run also replaces the output file.
    if (!finishWeightsFile(file, rounded)) return EXIT_BAD_FILE;
    std::cout << std::setprecision(1) << command.settings.epochs << " epochs in " << secondsSince(tuningStart) << " s, "
              << secondsSince(start) << " s in all; wrote " << command.output << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    TuneCommand command;
    po::options_description options = buildOptions(command);
    po::options_description hidden;
    // Takes the file names given without an option. It stays out of `options`, so the help does
    // not list it.
    hidden.add_options()("data", po::value<std::vector<std::string>>(&command.dataFiles));
    po::options_description all;
    all.add(options).add(hidden);
    po::positional_options_description positional;
    positional.add("data", -1);
    po::variables_map vm;
    try {
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error& e) {
        return commandLineError(e.what());
    }
    if (vm.count("help")) {
        printUsage(options);
        return 0;
    }
    // Checked after --help, which has to work without data or output. Only the first fault found
    // is reported.
    std::string fault = commandFault(command);
    if (!fault.empty()) return commandLineError(fault);
    // The tables the board needs. Positions are read from FEN, so the seed of
    // the hash keys does not matter, and the engine's seed line is kept out
    // of the tuner's output.
    randomSeed = 1;
    // A stream without a buffer drops its output and goes into an error state; putting the buffer
    // back clears that state, so the tuner's own messages get through.
    std::streambuf* messages = std::cerr.rdbuf(nullptr);
    initialize_common_boards();
    std::cerr.rdbuf(messages);
    return tune(command);
}
