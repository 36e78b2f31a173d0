// zorv-book: builds an opening book for the engine from PGN games and ECO lines,
// in the engine's text format or in the polyglot format.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "bookbuilder.h"
#include "commonboards.h"

namespace po = boost::program_options;

namespace {

// Status 1 means that an input could not be read or the book could not be written; 2 means that
// the command line was refused before any input was opened.
const int EXIT_BAD_FILE = 1;
const int EXIT_BAD_COMMAND_LINE = 2;

const char* const TEXT_FORMAT = "text";
const char* const POLYGLOT_FORMAT = "polyglot";
const std::string POLYGLOT_SUFFIX = ".bin";

// po::notify fills these through the pointers given in buildOptions, and the option defaults
// replace the 16 and the 1 here. An empty output means standard output, and an empty format means
// that bookFormat chooses.
struct BuilderSettings {
    std::vector<std::string> pgnFiles;
    std::vector<std::string> ecoFiles;
    std::string output;
    std::string format;
    int maxPly = 16;
    long long minCount = 1;
};

po::options_description buildOptions(BuilderSettings& settings) {
    po::options_description options("Options");
    // clang-format off
    options.add_options()
        ("help,h", "produce help message")
        ("eco", po::value<std::vector<std::string>>(&settings.ecoFiles)->value_name("FILE"),
         "read opening lines from an ECO file (may be given more than once)")
        ("output,o", po::value<std::string>(&settings.output)->value_name("FILE"),
         "write the book to FILE (default: standard output)")
        ("format", po::value<std::string>(&settings.format)->value_name("FORMAT"),
         "text (the engine's own) or polyglot (default: polyglot when the output's name ends in .bin, "
         "else text)")
        ("max-ply", po::value<int>(&settings.maxPly)->default_value(16)->value_name("N"),
         "record the moves of the first N plies of each game")
        ("min-count", po::value<long long>(&settings.minCount)->default_value(1)->value_name("N"),
         "keep only moves played at least N times");
    // clang-format on
    return options;
}

void printUsage(const po::options_description& options) {
    std::cout << "Usage: zorv-book [options] [PGN file ...]\n"
              << "Builds an opening book for zorv from the games of PGN files and the lines of ECO files,\n"
              << "in zorv's text format or in the polyglot format of other engines and GUIs.\n\n"
              << options << std::endl;
}

// `text` is assigned only on success, so a failure leaves the caller's string as it was. An empty
// file counts as read: the failed insertion marks `contents`, not `in`, and the text comes out
// empty.
bool readWholeFile(const std::string& name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return false;
    text = contents.str();
    return true;
}

// Reads every input into the counts; false when a file cannot be read.
bool readInputs(const BuilderSettings& settings, BookCounts& counts, ReadSummary& total) {
    // ECO files are read before PGN files, whatever their order on the command line; within each
    // kind the given order holds.
    std::vector<std::pair<std::string, GameTextFormat>> inputs;
    for (const std::string& name : settings.ecoFiles) inputs.emplace_back(name, GameTextFormat::Eco);
    for (const std::string& name : settings.pgnFiles) inputs.emplace_back(name, GameTextFormat::Pgn);
    for (const auto& input : inputs) {
        std::string text;
        if (!readWholeFile(input.first, text)) {
            std::cerr << "zorv-book: cannot read " << input.first << std::endl;
            // Stops at the first unreadable input. Counts gathered so far stay in `counts`, but
            // main then writes no book.
            return false;
        }
        ReadSummary summary = addGames(text, input.second, input.first, counts, std::cerr);
        total.games += summary.games;
        total.skipped += summary.skipped;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap around and compare would throw. For "b.bin" the comparison starts at 5 - 4 = 1.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The format asked for, else the one the output's name suggests.
std::string bookFormat(const BuilderSettings& settings) {
    // An explicit --format beats the name, so "-o book.bin --format text" gives a text book.
    // Standard output has no name and gets text unless told otherwise.
    if (!settings.format.empty()) return settings.format;
    return endsWith(settings.output, POLYGLOT_SUFFIX) ? POLYGLOT_FORMAT : TEXT_FORMAT;
}

WriteSummary writeBookAs(const BuilderSettings& settings, const BookCounts& counts, std::ostream& out) {
    if (bookFormat(settings) == POLYGLOT_FORMAT) return writePolyglotBook(counts, settings.minCount, out);
    return writeBook(counts, settings.minCount, out);
}

// Writes through a temporary file, so that a failed run leaves no half book.
bool writeBookFile(const BuilderSettings& settings, const BookCounts& counts, WriteSummary& summary) {
    if (settings.output.empty()) {
        summary = writeBookAs(settings, counts, std::cout);
        // Flushed before the state is tested, because an error may show only when the buffered
        // bytes are really written.
        std::cout.flush();
        return bool(std::cout);
    }
    // The temporary lies beside the output, so the rename stays within one directory. Its ".tmp"
    // ending does not affect the format, which is taken from settings.output.
    std::string temporary = settings.output + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) summary = writeBookAs(settings, counts, out);
    // close writes the remaining buffer and sets the stream's fail state if that goes wrong, so
    // the test has to follow it. The rename is tried only on a good stream; on failure the
    // temporary is removed and no rename has replaced the output.
    out.close();
    if (!out || std::rename(temporary.c_str(), settings.output.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::cerr << "zorv-book: cannot write " << settings.output << std::endl;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BuilderSettings settings;
    po::options_description options = buildOptions(settings);
    po::options_description hidden;
    // Positional arguments need an option to land in. It is left out of `options`, the set
    // printUsage prints, so the help does not show it.
    hidden.add_options()("pgn", po::value<std::vector<std::string>>(&settings.pgnFiles));
    po::options_description all;
    all.add(options).add(hidden);
    po::positional_options_description positional;
    positional.add("pgn", -1);
    po::variables_map vm;
    try {
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error& e) {
        std::cerr << "zorv-book: " << e.what() << " (see --help)" << std::endl;
        return EXIT_BAD_COMMAND_LINE;
    }
    // Tested before the checks below, so that --help works without any input files.
    if (vm.count("help")) {
        printUsage(options);
        return 0;
    }
    if (settings.pgnFiles.empty() && settings.ecoFiles.empty()) {
        std::cerr << "zorv-book: no input; name PGN files or an ECO file with --eco (see --help)" << std::endl;
        return EXIT_BAD_COMMAND_LINE;
    }
    if (!settings.format.empty() && settings.format != TEXT_FORMAT && settings.format != POLYGLOT_FORMAT) {
        std::cerr << "zorv-book: --format must be text or polyglot, not " << settings.format << " (see --help)"
                  << std::endl;
        return EXIT_BAD_COMMAND_LINE;
    }
    // A --max-ply of 0 is allowed; a --min-count of 1 is the lowest and drops no move that was
    // played.
    if (settings.maxPly < 0 || settings.minCount < 1) {
        std::cerr << "zorv-book: --max-ply must be 0 or more and --min-count 1 or more (see --help)" << std::endl;
        return EXIT_BAD_COMMAND_LINE;
    }
    // The tables the board needs. The book is keyed by FEN, so the seed of the
    // hash keys does not matter, and the engine's seed line is kept out of
    // the builder's messages.
    randomSeed = 1;
    // With no buffer the stream discards what it is given. Setting the old buffer back also clears
    // the error state this causes, so later messages appear again.
    std::streambuf* messages = std::cerr.rdbuf(nullptr);
    initialize_common_boards();
    std::cerr.rdbuf(messages);
    BookCounts counts;
    counts.maxPly = settings.maxPly;
    ReadSummary read;
    WriteSummary written;
    // The || keeps the order: the output is not touched unless every input was read.
    if (!readInputs(settings, counts, read) || !writeBookFile(settings, counts, written)) return EXIT_BAD_FILE;
    // The summary goes to standard error because standard output may be carrying the book itself.
    std::cerr << "zorv-book: read " << read.games << " games and lines, skipped " << read.skipped << "; wrote "
              << written.positions << " positions with " << written.moves << " moves to "
              << (settings.output.empty() ? "standard output" : settings.output) << std::endl;
    return 0;
}
