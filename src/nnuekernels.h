// The inner loops of the network: the accumulator's column sums and the
// output layer's dot products, in plain C++ and, on x86-64, with SSE2 and
// AVX2. Every path gives the same integers; the fastest one the processor
// has is chosen when the program starts.
#pragma once

#include <cstdint>

struct NnueKernels {
    const char* name;
    // out[i] = in[i] + sum of added[k][i] - sum of removed[k][i], i < n, in
    // 16 bits that wrap.
    void (*updateColumns)(int16_t* out, const int16_t* in, const int16_t* const* added, int addedCount,
                          const int16_t* const* removed, int removedCount, int n);
    // sum over i < n of clamp(x[i], 0, qa) * w[i], in 32 bits that wrap.
    int32_t (*clippedDot)(const int16_t* x, const int16_t* w, int n, int qa);
    // sum over i < n of clamp(x[i], 0, qa)^2 * w[i], each term as
    // (c * w) * c, in 32 bits that wrap. The SIMD paths need |w| * qa to fit
    // in 16 bits; callers check that (NnueNet::outputFitsSixteenBits).
    int32_t (*squaredClippedDot)(const int16_t* x, const int16_t* w, int n, int qa);
};

// The kernels in use: chosen once, when first asked for.
const NnueKernels& nnueKernels();
// Each path by name, or null where the processor or the build lacks it.
const NnueKernels* plainNnueKernels();
const NnueKernels* sse2NnueKernels();
const NnueKernels* avx2NnueKernels();
