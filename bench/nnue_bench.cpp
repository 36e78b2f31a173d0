// The network's inner loops by path (plain, SSE2, AVX2) at the widths nets
// have: one move's update of an accumulator (two columns added, one taken
// away, as a capture) and the output layer of both activations.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "nnuekernels.h"

namespace {

const NnueKernels* pathOf(int index) {
    switch (index) {
        case 0: return plainNnueKernels();
        case 1: return sse2NnueKernels();
        default: return avx2NnueKernels();
    }
}

struct Vectors {
    std::vector<int16_t> in, out, a, b, c, weights;
    explicit Vectors(int n) : in(n), out(n), a(n), b(n), c(n), weights(n) {
        std::mt19937 random(1);
        for (auto* v : {&in, &a, &b, &c}) {
            for (auto& x : *v) x = (int16_t)std::uniform_int_distribution<int>(-200, 400)(random);
        }
        for (auto& w : weights) w = (int16_t)std::uniform_int_distribution<int>(-127, 127)(random);
    }
};

// Arguments: the path (0 plain, 1 SSE2, 2 AVX2) and the width.
void updateColumns(benchmark::State& state) {
    const NnueKernels* path = pathOf((int)state.range(0));
    if (!path) return state.SkipWithError("not on this processor or build");
    int n = (int)state.range(1);
    Vectors v(n);
    const int16_t* added[2] = {v.a.data(), v.b.data()};
    const int16_t* removed[1] = {v.c.data()};
    for (auto _ : state) {
        path->updateColumns(v.out.data(), v.in.data(), added, 2, removed, 1, n);
        benchmark::DoNotOptimize(v.out.data());
    }
    state.SetLabel(path->name);
}

void outputLayer(benchmark::State& state, bool squared) {
    const NnueKernels* path = pathOf((int)state.range(0));
    if (!path) return state.SkipWithError("not on this processor or build");
    int n = (int)state.range(1);
    Vectors v(n);
    for (auto _ : state) {
        int32_t sum = squared ? path->squaredClippedDot(v.in.data(), v.weights.data(), n, 255)
                              : path->clippedDot(v.in.data(), v.weights.data(), n, 255);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(path->name);
}

void clippedOutput(benchmark::State& state) { outputLayer(state, false); }
void squaredClippedOutput(benchmark::State& state) { outputLayer(state, true); }

void paths(benchmark::internal::Benchmark* b) {
    for (int path = 0; path <= 2; path++)
        for (int width : {256, 1024}) b->Args({path, width});
}

}  // namespace

BENCHMARK(updateColumns)->Apply(paths);
BENCHMARK(clippedOutput)->Apply(paths);
BENCHMARK(squaredClippedOutput)->Apply(paths);
