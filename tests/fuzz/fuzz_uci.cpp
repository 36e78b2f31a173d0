// A UCI session: the fuzz input is the GUI's side of the conversation, run
// through the engine's UCI command loop. Every "bestmove" is checked against
// the reference generator in the position it was sent from, "0000" is taken
// only where no move is legal, and no "go" is answered twice. The figures of
// every "go" line are cut so that each search ends almost at once: clocks,
// increments and move times to a few milliseconds (figures of 0 or less are
// kept, so the empty clock is played too), depth and node counts to a few.
// "go infinite" and "go ponder" run until "stop" or the end of the input;
// "bench" runs at depth 1. So that the target runs many inputs a second, the
// searches of most inputs are tiny: depth 1 (the first iteration alone) and a
// node limit of 1; inputs whose length is a multiple of FULL_SEARCH_EVERY
// search to the larger caps above.
// The moves of every "pv" of an info line and the reply of
// "bestmove ... ponder" are checked too; mate searches and MultiPV are cut
// to a few moves and lines, and every third length of input that searches
// to the larger caps starts with three lines. Inputs of odd length are searched on two threads from the start, and the
// Threads and Hash options are cut to a few threads and megabytes. Every
// other pair of lengths starts with the modern search instead of the classic
// one (the Search option switches between them too).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol_session.h"
#include "openbook.h"
#include "reference_movegen.h"
#include "transpositiontable.h"
#include "moveprocess.h"
#include "uci.h"
#include "xboard.h"

namespace {

const long long MAX_MILLISECONDS = 5;
const long long MAX_DEPTH = 3;
const long long MAX_NODES = 20000;
const long long TINY_DEPTH = 1;
const long long TINY_NODES = 1;
const size_t FULL_SEARCH_EVERY = 16;
const long long MAX_THREADS = 4;
const long long MAX_HASH_MEGABYTES = 16;
const long long MAX_MATE_MOVES = 2;
const long long MAX_LINES = 4;
const int STARTING_LINES = 3;
const int THREADED_MODE_THREADS = 2;

// A whole decimal number, as the engine reads one.
bool readNumber(const std::string& text, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && errno == 0 && *end == '\0';
}

long long capFor(const std::string& word, bool tiny) {
    if (word == "wtime" || word == "btime" || word == "winc" || word == "binc" || word == "movetime")
        return MAX_MILLISECONDS;
    if (word == "depth") return tiny ? TINY_DEPTH : MAX_DEPTH;
    if (word == "nodes") return tiny ? TINY_NODES : MAX_NODES;
    if (word == "mate") return MAX_MATE_MOVES;
    return 0;  // not capped
}

bool isGoCommand(const std::vector<std::string>& words) { return !words.empty() && words[0] == "go"; }

// The bench, whatever depth it is asked for, runs at the shallowest.
bool isBenchCommand(const std::vector<std::string>& words) { return !words.empty() && words[0] == "bench"; }
const char* const SHALLOW_BENCH = "bench 1";

// A "setoption" line with the value of Threads or Hash cut, or the line as it was.
std::string withOptionCut(const std::vector<std::string>& words, const std::string& line) {
    if (words.size() != 5 || words[0] != "setoption" || words[1] != "name" || words[3] != "value") return line;
    std::string name = words[2];
    for (char& c : name) c = (char)std::tolower((unsigned char)c);
    long long cap = name == "threads"   ? MAX_THREADS
                    : name == "hash"    ? MAX_HASH_MEGABYTES
                    : name == "multipv" ? MAX_LINES
                                        : 0;
    long long value;
    if (cap == 0 || !readNumber(words[4], value) || value <= cap) return line;
    return "setoption name " + words[2] + " value " + std::to_string(cap);
}

// A "go" command with its figures cut, everything else in it kept; a tiny
// search also gets the tiny depth and node limit when it names none.
std::string withFiguresCut(const std::vector<std::string>& words, bool tiny) {
    std::string cut = words[0];
    for (size_t i = 1; i < words.size(); i++) {
        cut += " " + words[i];
        long long cap = capFor(words[i], tiny), value;
        if (cap > 0 && i + 1 < words.size() && readNumber(words[i + 1], value)) {
            cut += " " + std::to_string(value > cap ? cap : value);
            i++;
        }
    }
    if (tiny) cut += " depth " + std::to_string(TINY_DEPTH) + " nodes " + std::to_string(TINY_NODES);
    return cut;
}

// Standard output of the engine: each "bestmove" line is checked when it is written.
class BestMoveCheckingBuffer : public std::streambuf {
public:
    BestMoveCheckingBuffer(const UciModule& module, int goCommands) : module(module), goCommands(goCommands) {}
    std::streambuf* original = nullptr;

protected:
    int overflow(int c) override {
        if (c == EOF) return 0;
        if (c != '\n') {
            line.push_back((char)c);
            return c;
        }
        std::vector<std::string> words = splitWords(line);
        if (!words.empty() && words[0] == "bestmove") check(words);
        if (!words.empty() && words[0] == "info") checkInfo(words);
        line.clear();
        return c;
    }

private:
    const UciModule& module;
    int goCommands;
    int bestMoves = 0;
    std::string line;

    void check(const std::vector<std::string>& words) {
        const ChessBoard* position = module.position();
        if (++bestMoves > goCommands) fail("more bestmove lines than go commands");
        if (words.size() < 2) fail("no move");
        if (words[1] == "0000") {
            if (!referenceLegalMoves(position).empty()) fail("0000 where a move is legal");
        } else if (!isReferenceLegal(position, words[1])) {
            fail("illegal move");
        }
        if (words.size() > 2 && (words.size() != 4 || words[2] != "ponder" || !legalLine(position, words, 1)))
            fail("bad ponder move");
    }

    // The moves after "pv" make a legal line from the root, where the
    // search stands when it reports one.
    void checkInfo(const std::vector<std::string>& words) {
        auto pv = std::find(words.begin(), words.end(), "pv");
        if (pv != words.end() && !legalLine(module.position(), words, pv - words.begin() + 1))
            fail("illegal move in pv");
    }

    // Whether the words from `first` on (a "ponder" word skipped) are moves
    // each legal after the ones before.
    static bool legalLine(const ChessBoard* position, const std::vector<std::string>& words, size_t first) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        memcpy(static_cast<void*>(board.get()), position, sizeof(ChessBoard));
        for (size_t i = first; i < words.size(); i++) {
            if (words[i] == "ponder") continue;
            if (!isReferenceLegal(board.get(), words[i]) || board->moveIndex >= MAX_GAME_MOVES) return false;
            processMove(board.get(), CoordStringToMove(board.get(), words[i]));
        }
        return true;
    }

    [[noreturn]] void fail(const char* what) {
        std::cout.rdbuf(original);
        std::cout << what << ": \"" << line << "\" in " << boardToFEN(const_cast<ChessBoard*>(module.position()))
                  << std::endl;
        std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareProtocolFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
    std::string session, line;
    bool tiny = size % FULL_SEARCH_EVERY != 0;
    if (size % 3 == 0 && !tiny) session = "setoption name MultiPV value " + std::to_string(STARTING_LINES) + "\n";
    int goCommands = 0;
    while (std::getline(raw, line)) {
        std::vector<std::string> words = splitWords(line);
        goCommands += isGoCommand(words);
        session += (isGoCommand(words)      ? withFiguresCut(words, tiny)
                    : isBenchCommand(words) ? std::string(SHALLOW_BENCH)
                                            : withOptionCut(words, line)) +
                   "\n";
    }
    std::istringstream input(session);
    // A BookFile or Hash option of an earlier input must not change this one.
    openingBook.clear();
    transpositionTable.resize(DEFAULT_HASH_MEGABYTES);
    UciModule module("", DEFAULT_MOVE_OVERHEAD_MILLISECONDS, size % 2 ? THREADED_MODE_THREADS : 1,
                     searchOfSession(size / 2));
    BestMoveCheckingBuffer output(module, goCommands);
    output.original = std::cout.rdbuf(&output);
    std::streambuf* keyboard = std::cin.rdbuf(input.rdbuf());
    std::cin.clear();
    module.run();
    std::cin.rdbuf(keyboard);
    std::cout.rdbuf(output.original);
    std::cout.clear();
    openingBook.clear();
    return 0;
}
