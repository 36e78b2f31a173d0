// A protocol session: the fuzz input is the interface's side of the
// conversation. Every "move" the engine writes is checked against the
// reference generator in the position it was sent from. The clock lines of
// the input are replaced by a tiny clock, so that every search ends at once.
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareProtocolFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
    std::string session = "time 2\notim 2\n", line;
    while (std::getline(raw, line))
        if (!isClockLine(line)) session += line + "\n";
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
