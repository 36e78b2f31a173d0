// zorv-tune: fits the modern evaluation's weights to the results of games and
// writes them as the C++ source the build compiles (src/modernweights.cpp).
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <boost/program_options.hpp>

#include "commonboards.h"
#include "tuner.h"

namespace po = boost::program_options;

namespace {

// Fits evaluation weights to game results and writes them out as C++ source. main parses and
// checks the command, fills the board tables and calls tune, which opens a temporary output file,
// loads the positions into one TuningSet, fits K, runs the epochs and rounds the weights. The
// temporary file replaces the real output by a rename at the very end, so a run that fails earlier
// leaves an existing weights file as it was. The exit codes below tell the kinds of failure apart.
const int EXIT_BAD_FILE = 1;
const int EXIT_BAD_COMMAND_LINE = 2;
const int EXIT_BAD_WEIGHTS = 3;

// buildOptions binds the options to the addresses of these fields, so the object must stay in
// place until po::notify has filled them.
struct TuneCommand {
    std::vector<std::string> dataFiles;
    std::string output;
    TuningSettings settings;
};

// The defaults of --epochs and --rate are read from the settings as they stand at this call, so
// TuningSettings is the one place to change them.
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

// For the printed formula, K = 1 and a score of 400 expect 1 / (1 + 0.1), about 0.909: a White win
// then costs about 0.008 and a loss about 0.826.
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

int commandLineError(const std::string& message) {
    std::cerr << "zorv-tune: " << message << " (see --help)" << std::endl;
    return EXIT_BAD_COMMAND_LINE;
}

// The reason the command cannot run, or empty when it can.
std::string commandFault(const TuneCommand& command) {
    if (command.dataFiles.empty()) return "no data; name the files of positions";
    if (command.output.empty()) return "no output; name the weights file with --out";
    if (command.settings.epochs < 0) return "--epochs must be 0 or more";
    // The isfinite test is needed for NaN, which compares false with 0 and would pass the second
    // test; it refuses infinity as well.
    if (!std::isfinite(command.settings.rate) || command.settings.rate <= 0) return "--rate must be a number above 0";
    return "";
}

// The steady clock does not jump when the system time is set, so the durations cannot turn
// negative.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Positions of the files gather in the one set, in command-line order. The first unreadable file
// ends the loading, and so does a read error; a set without positions also gives false.
bool loadAll(const std::vector<std::string>& files, TuningSet& set) {
    LoadSummary total;
    for (const std::string& name : files) {
        std::ifstream in(name);
        if (!in) {
            std::cerr << "zorv-tune: cannot read " << name << std::endl;
            return false;
        }
        LoadSummary summary = loadTuningData(in, name, set, std::cerr);
        // Reading stops at an error just as it does at the end of the file; without this test a
        // partly read file would pass for a complete one.
        if (in.bad()) {
            std::cerr << "zorv-tune: error while reading " << name << std::endl;
            return false;
        }
        total.positions += summary.positions;
        total.skipped += summary.skipped;
        total.overlong += summary.overlong;
        total.mismatched += summary.mismatched;
    }
    // Overlong lines count as skipped here: 3 malformed and 2 overlong lines are shown as 5.
    // Overlong lines also get a message of their own below.
    std::cout << "read " << total.positions << " positions (lines skipped: " << total.skipped + total.overlong << ")"
              << std::endl;
    if (total.overlong > 0)
        std::cerr << "zorv-tune: " << total.overlong << " lines longer than " << MAX_LINE_LENGTH << " bytes passed over"
                  << std::endl;
    if (total.mismatched > 0)
        std::cerr << "zorv-tune: warning: the trace of " << total.mismatched
                  << " positions does not give the evaluation's score" << std::endl;
    if (total.positions == 0) std::cerr << "zorv-tune: no positions to tune on" << std::endl;
    return total.positions > 0;
}

// Writes through a fresh temporary file beside the output (never one that
// exists), opened before the tuning starts so that an unwritable output is
// found at once, and renamed when the weights are in. A failed run removes
// it, and so does an interrupt.
struct WeightsFile {
    std::string name;
    std::string temporary;
    // -1 means that no file is open. Whoever closes it sets this back, so that discardWeightsFile
    // does not close the same number twice.
    int descriptor = -1;
};

// mkstemp demands six X at the end and replaces them. Added to the output's own path, it puts the
// temporary file in the same directory, since rename cannot cross file systems.
const char* const TEMPORARY_SUFFIX = ".XXXXXX";
const mode_t NEW_FILE_MODE = 0666;

// SIGINT and SIGTERM go to a thread of their own, which removes the
// temporary file and then ends the run by the signal as it would have.
void removeOnInterrupt(const std::string& temporary) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any other thread starts: new threads inherit the blocked signals. In a
    // thread that did not block them, the default action could end the process before sigwait
    // returns.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The name is captured by value because the detached thread outlives this call.
    std::thread([signals, temporary]() {
        int received = 0;
        if (sigwait(&signals, &received) != 0) return;
        unlink(temporary.c_str());
        // The order matters: the default action is restored and the signal unblocked before it is
        // raised, so raise ends the whole process and the parent sees a death by that signal.
        signal(received, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        raise(received);
    }).detach();
}

bool openWeightsFile(const std::string& name, WeightsFile& file) {
    file.name = name;
    std::vector<char> path(name.begin(), name.end());
    // mkstemp edits its argument in place, hence the writable vector; the + 1 copies the
    // terminating null as well.
    path.insert(path.end(), TEMPORARY_SUFFIX, TEMPORARY_SUFFIX + strlen(TEMPORARY_SUFFIX) + 1);
    file.descriptor = mkstemp(path.data());
    if (file.descriptor < 0) {
        std::cerr << "zorv-tune: cannot write " << name << std::endl;
        return false;
    }
    file.temporary = path.data();
    removeOnInterrupt(file.temporary);
    // The weights file gets the modes of any new file, not the private ones
    // of a temporary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(file.descriptor, NEW_FILE_MODE & ~mask);
    return true;
}

// Also called after finishWeightsFile has closed the file; the descriptor is then -1 and just the
// removal is left to do.
void discardWeightsFile(WeightsFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    unlink(file.temporary.c_str());
}

// write may take part of the text: if it takes 4096 of 10000 bytes, the next call starts at 4096
// with 5904 left. An interrupted call is repeated, while a result of 0 counts as failure so that
// the loop cannot spin forever.
bool writeAll(int descriptor, const std::string& text) {
    for (size_t written = 0; written < text.size();) {
        ssize_t n = write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += (size_t)n;
    }
    return true;
}

bool finishWeightsFile(WeightsFile& file, const std::vector<WeightPair>& weights) {
    bool written = writeAll(file.descriptor, modernWeightsSource(weights.data()));
    // The result of close counts too, as some file systems report a failed write only then. The
    // rename comes last, so the output name never shows a half-written file.
    bool closed = close(file.descriptor) == 0;
    file.descriptor = -1;
    if (written && closed && std::rename(file.temporary.c_str(), file.name.c_str()) == 0) return true;
    discardWeightsFile(file);
    std::cerr << "zorv-tune: cannot write " << file.name << std::endl;
    return false;
}

int tune(const TuneCommand& command) {
    WeightsFile file;
    if (!openWeightsFile(command.output, file)) return EXIT_BAD_FILE;
    auto start = std::chrono::steady_clock::now();
    TuningSet set;
    if (!loadAll(command.dataFiles, set)) {
        discardWeightsFile(file);
        return EXIT_BAD_FILE;
    }
    std::cout << std::fixed << std::setprecision(1) << "loaded in " << secondsSince(start) << " s" << std::endl;
    std::vector<TunedWeight> weights = tunedWeightsFrom(MODERN_WEIGHTS, MODERN_WEIGHT_COUNT);
    // K is fitted to the starting weights and then held, so the error printed here and the one
    // after rounding are measured on the same scale.
    double k = fitScaleConstant(set, weights);
    std::cout << std::setprecision(6) << "K = " << k << ", error " << std::setprecision(9)
              << tuningError(set, weights, k) << std::endl;
    auto tuningStart = std::chrono::steady_clock::now();
    tuneWeights(set, k, command.settings, weights, std::cout);
    // Checked before the rounding and writing; an empty string means that the weights are within
    // range.
    std::string wild = weightOutOfRange(weights);
    if (!wild.empty()) {
        discardWeightsFile(file);
        std::cerr << "zorv-tune: the weight " << wild << " lies beyond " << MAX_TUNED_WEIGHT
                  << " centipawns either way; nothing written (a smaller --rate may help)" << std::endl;
        return EXIT_BAD_WEIGHTS;
    }
    // The file gets whole centipawns, so the error is measured again with the rounded weights, the
    // ones that are really written.
    std::vector<WeightPair> rounded = roundedWeights(weights);
    std::cout << std::fixed << std::setprecision(9) << "error with the weights rounded to centipawns: "
              << tuningError(set, tunedWeightsFrom(rounded.data(), MODERN_WEIGHT_COUNT), k) << std::endl;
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
    // Described apart from the visible options so that the parser knows it but the usage text does
    // not list it; loose words are collected under it.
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
    // Comes before commandFault, so --help works without data or an output name.
    if (vm.count("help")) {
        printUsage(options);
        return 0;
    }
    std::string fault = commandFault(command);
    if (!fault.empty()) return commandLineError(fault);
    // The tables the board needs. Positions are read from FEN, so the seed of
    // the hash keys does not matter, and the engine's seed line is kept out
    // of the tuner's output.
    randomSeed = 1;
    // Without a buffer the stream drops what is written to it. Setting the old buffer back also
    // clears the error state, so later messages appear again.
    std::streambuf* messages = std::cerr.rdbuf(nullptr);
    initialize_common_boards();
    std::cerr.rdbuf(messages);
    return tune(command);
}
