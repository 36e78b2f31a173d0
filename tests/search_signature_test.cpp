// The benchmark's signature: fixed-depth searches of the benchmark positions
// (bench/search_bench.cpp) with the benchmark's hash seed give exactly these
// moves and node counts. A change that alters the search tree fails here until
// its author updates the figures on purpose and says why in the commit.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"
#include "search.h"

namespace {

const int SIGNATURE_DEPTH = 3;

const std::vector<SignatureCase> SIGNATURE = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "Bxa6", 1010332},
    {"rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6", "Bxf7", 17339},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", "Nd5", 28230},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "Rxf4", 929},
    {"2r3k1/pp3ppp/2n1p3/3pP3/3P4/P1R2N2/5PPP/6K1 w - - 0 1", "Re3", 1523},
};
const u64 SIGNATURE_TOTAL = 1058353;

}  // namespace

TEST(SearchSignature, BenchmarkPositionsGiveThePinnedMovesAndNodeCounts) {
    expectSearchSignature(SIGNATURE, SIGNATURE_TOTAL, fixedDepthSearchOptions(SIGNATURE_DEPTH));
}
