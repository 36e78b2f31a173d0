// Perft speed: generation, making and unmaking on a few reference positions.
#include <benchmark/benchmark.h>

#include "board.h"
#include "commonboards.h"
#include "perft.h"

namespace {

struct Position {
    const char* name;
    const char* fen;
    int depth;
};

// BM_Perft takes its argument as an index into this table.
const Position POSITIONS[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4},
};

// The initializer of a static local runs once, on the first call, so later benchmark runs reuse
// the tables. The seed is set before the tables are filled.
void fillTablesOnce() {
    static const bool ready = [] {
        randomSeed = 12345;
        initialize_common_boards();
        return true;
    }();
    (void)ready;
}

void BM_Perft(benchmark::State& state) {
    fillTablesOnce();
    const Position& position = POSITIONS[state.range(0)];
    state.SetLabel(std::string(position.name) + " depth " + std::to_string(position.depth));
    // Loaded once for the whole run: perft takes its moves back, so each pass starts from the same
    // position.
    std::unique_ptr<ChessBoard> board = newChessBoard();
    loadBoardFromFEN(board.get(), position.fen);
    PerftModule module(position.fen, position.depth, false, false);
    u64 nodes = 0;
    for (auto _ : state) {
        u64 count = module.perft<false>(board.get(), position.depth, position.depth, false);
        benchmark::DoNotOptimize(count);
        nodes += count;
    }
    state.counters["nodes/s"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
}

}  // namespace

// DenseRange includes both ends, so 0 to 3 covers the four positions; a position added to the
// table needs a higher end here.
BENCHMARK(BM_Perft)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
