// The bench: fixed-depth searches of the modern search over a fixed set of
// varied positions, on one thread with a table of fixed size and fixed hash
// keys. Its node count is the signature of the modern search's trees: a
// change that alters them changes the count, and names the new one.
#pragma once

#include <ostream>
#include <string>

#include "common.h"

// The depth the bench searches when none is given.
const int DEFAULT_BENCH_DEPTH = 13;
// The deepest a bench may be asked to search.
const int MAX_BENCH_DEPTH = 64;

struct BenchResult {
    u64 nodes = 0;
    double seconds = 0;
    u64 nodesPerSecond() const { return seconds > 0 ? (u64)(nodes / seconds) : nodes; }
};

struct NnueNet;

// Searches every bench position to `depth`, a line a position on `progress`,
// with the handcrafted evaluation or, given one, the net; the hash keys in
// use before are back in place afterwards.
BenchResult runBench(int depth, std::ostream& progress, const NnueNet* network = nullptr);

// Reads a bench depth from 1 to MAX_BENCH_DEPTH; false for anything else.
bool parseBenchDepth(const std::string& text, int& depth);

// The bench as a command runs it: the progress on standard error, then the
// line "N nodes M nps" on standard output.
void benchCommand(int depth, const NnueNet* network = nullptr);
