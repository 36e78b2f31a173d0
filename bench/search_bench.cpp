// Fixed-depth searches of a set of positions: nodes, time and nodes per second.
// The node counts and moves printed let a faster build be checked for giving
// the same search.
#include <benchmark/benchmark.h>

#include <iostream>

#include "commonboards.h"
#include "move.h"
#include "movechoice.h"

namespace {

const char* const POSITIONS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "2r3k1/pp3ppp/2n1p3/3pP3/3P4/P1R2N2/5PPP/6K1 w - - 0 1",
};

void initializeOnce() {
    static bool done = false;
    if (done) return;
    randomSeed = 1;
    initialize_common_boards();
    done = true;
}

// Searches every position to the depth of the benchmark's argument with the
// given search, printing each move and node count.
void fixedDepthSearches(benchmark::State& state, SearchKind kind) {
    initializeOnce();
    std::unique_ptr<ChessBoard> board = newChessBoard();
    u64 nodes = 0;
    for (auto _ : state) {
        std::string summary;
        for (const char* fen : POSITIONS) {
            loadBoardFromFEN(board.get(), fen);
            search_options options = fixedDepthSearchOptions((int)state.range(0));
            options.kind = kind;
            search_statistics statistics;
            Move move = searchWithStatistics(board.get(), &options, &statistics);
            nodes += statistics.nodes;
            summary += " " + MoveToString(move) + "/" + std::to_string(statistics.nodes);
        }
        state.PauseTiming();
        std::cerr << searchKindName(kind) << " depth " << state.range(0) << ":" << summary << std::endl;
        state.ResumeTiming();
    }
    state.counters["nodes"] = benchmark::Counter((double)nodes, benchmark::Counter::kAvgIterations);
    state.counters["nps"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
}

void BM_FixedDepthSearch(benchmark::State& state) { fixedDepthSearches(state, SearchKind::Classic); }
BENCHMARK(BM_FixedDepthSearch)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The modern search reaches twice the depth in about the time.
void BM_ModernFixedDepthSearch(benchmark::State& state) { fixedDepthSearches(state, SearchKind::Modern); }
BENCHMARK(BM_ModernFixedDepthSearch)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
