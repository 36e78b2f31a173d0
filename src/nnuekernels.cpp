#include "nnuekernels.h"

#include <algorithm>

namespace {

// Sums wrap as the SIMD lanes do: they are worked in unsigned arithmetic,
// a column at a time, in loops the compiler can vectorise where it may.
void plainUpdateColumns(int16_t* out, const int16_t* in, const int16_t* const* added, int addedCount,
                        const int16_t* const* removed, int removedCount, int n) {
    if (out != in)
        for (int i = 0; i < n; i++) out[i] = in[i];
    for (int k = 0; k < addedCount; k++) {
        const int16_t* column = added[k];
        for (int i = 0; i < n; i++) out[i] = (int16_t)(uint16_t)((uint16_t)out[i] + (uint16_t)column[i]);
    }
    for (int k = 0; k < removedCount; k++) {
        const int16_t* column = removed[k];
        for (int i = 0; i < n; i++) out[i] = (int16_t)(uint16_t)((uint16_t)out[i] - (uint16_t)column[i]);
    }
}

int32_t plainClippedDot(const int16_t* x, const int16_t* w, int n, int qa) {
    uint32_t sum = 0;
    for (int i = 0; i < n; i++) sum += (uint32_t)(std::clamp((int)x[i], 0, qa) * w[i]);
    return (int32_t)sum;
}

int32_t plainSquaredClippedDot(const int16_t* x, const int16_t* w, int n, int qa) {
    uint32_t sum = 0;
    for (int i = 0; i < n; i++) {
        uint32_t c = (uint32_t)std::clamp((int)x[i], 0, qa);
        sum += c * (uint32_t)(int32_t)w[i] * c;
    }
    return (int32_t)sum;
}

const NnueKernels PLAIN_KERNELS = {"plain", plainUpdateColumns, plainClippedDot, plainSquaredClippedDot};

const NnueKernels& fastestKernels() {
    if (const NnueKernels* avx2 = avx2NnueKernels()) return *avx2;
    if (const NnueKernels* sse2 = sse2NnueKernels()) return *sse2;
    return PLAIN_KERNELS;
}

}  // namespace

const NnueKernels* plainNnueKernels() { return &PLAIN_KERNELS; }

const NnueKernels& nnueKernels() {
    static const NnueKernels& chosen = fastestKernels();
    return chosen;
}

#if defined(__x86_64__)
// Defined in nnuekernels_sse2.cpp and nnuekernels_avx2.cpp; the processor is
// asked here, in code compiled for every x86-64 processor.
extern const NnueKernels NNUE_SSE2_KERNELS;
extern const NnueKernels NNUE_AVX2_KERNELS;

const NnueKernels* sse2NnueKernels() { return &NNUE_SSE2_KERNELS; }
const NnueKernels* avx2NnueKernels() {
    // Asked before main too, when a static's initializer evaluates: the
    // processor's description is read first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &NNUE_AVX2_KERNELS : nullptr;
}
#else
const NnueKernels* sse2NnueKernels() { return nullptr; }
const NnueKernels* avx2NnueKernels() { return nullptr; }
#endif
