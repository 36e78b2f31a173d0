// A protocol session: the fuzz input is the interface's side of the
// conversation. Every "move" the engine writes is checked against the
// reference generator in the position it was sent from. The clock lines of
// the input are replaced by a tiny clock, so that every search ends at once;
// most sessions also search to depth 1 alone ("sd 1" first and after every
// "new", which ends a depth limit, and every "sd" line cut to it), so that
// the target runs many inputs a second: inputs
// whose length is a multiple of FULL_SEARCH_EVERY keep their own depths.
// Inputs of odd length start with the modern search instead of the classic
// one (the Search option switches between them too).
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "protocol_session.h"
#include "reference_movegen.h"
#include "search.h"
#include "xboard.h"

namespace {

// Standard output of the engine: each "move" line is checked when it is written.
class MoveCheckingBuffer : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c == EOF) return 0;
        if (c != '\n') {
            line.push_back((char)c);
            return c;
        }
        const std::string prefix = "move ";
        if (line.compare(0, prefix.size(), prefix) == 0 &&
            !isReferenceLegal(&xboardBoard, line.substr(prefix.size()))) {
            std::cout.rdbuf(original);
            std::cout << "illegal " << line << " in " << boardToFEN(&xboardBoard) << std::endl;
            std::abort();
        }
        line.clear();
        return c;
    }

public:
    std::streambuf* original = nullptr;

private:
    std::string line;
};

bool isClockLine(const std::string& line) {
    return line.compare(0, 2, "st") == 0 || line.compare(0, 4, "time") == 0 || line.compare(0, 4, "otim") == 0;
}

const size_t FULL_SEARCH_EVERY = 16;
const char* const TINY_DEPTH_LINE = "sd 1\n";

bool isDepthLine(const std::string& line) { return line.compare(0, 2, "sd") == 0; }
bool isNewGameLine(const std::string& line) { return line.compare(0, 3, "new") == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareProtocolFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
    bool tiny = size % FULL_SEARCH_EVERY != 0;
    std::string session = std::string("time 2\notim 2\n") + (tiny ? TINY_DEPTH_LINE : ""), line;
    while (std::getline(raw, line)) {
        if (isClockLine(line)) continue;
        session += tiny && isDepthLine(line) ? std::string(TINY_DEPTH_LINE) : line + "\n";
        if (tiny && isNewGameLine(line)) session += TINY_DEPTH_LINE;
    }
    std::istringstream input(session);
    MoveCheckingBuffer output;
    output.original = std::cout.rdbuf(&output);
    std::streambuf* keyboard = std::cin.rdbuf(input.rdbuf());
    std::cin.clear();
    memset(static_cast<void*>(&xboardBoard), 0, sizeof(xboardBoard));
    analysisMessages.clear();
    XboardModule module(DEFAULT_MOVE_OVERHEAD_MILLISECONDS, 1, searchOfSession(size));
    module.run();
    std::cin.rdbuf(keyboard);
    std::cout.rdbuf(output.original);
    std::cout.clear();
    return 0;
}
