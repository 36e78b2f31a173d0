// The network's inner loops with AVX2: sixteen 16-bit lanes a step. This file
// alone is compiled for AVX2; nnuekernels.cpp uses it only on a processor
// that has it.
#include <immintrin.h>

#include "nnuekernels.h"

namespace {

const int LANES = 16;

void avx2UpdateColumns(int16_t* out, const int16_t* in, const int16_t* const* added, int addedCount,
                       const int16_t* const* removed, int removedCount, int n) {
    for (int i = 0; i < n; i += LANES) {
        __m256i value = _mm256_loadu_si256((const __m256i*)(in + i));
        for (int k = 0; k < addedCount; k++)
            value = _mm256_add_epi16(value, _mm256_loadu_si256((const __m256i*)(added[k] + i)));
        for (int k = 0; k < removedCount; k++)
            value = _mm256_sub_epi16(value, _mm256_loadu_si256((const __m256i*)(removed[k] + i)));
        _mm256_storeu_si256((__m256i*)(out + i), value);
    }
}

int32_t horizontalSum(__m256i sums) {
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half);
}

__m256i clipped(const int16_t* x, __m256i ceiling) {
    __m256i value = _mm256_loadu_si256((const __m256i*)x);
    return _mm256_min_epi16(_mm256_max_epi16(value, _mm256_setzero_si256()), ceiling);
}

int32_t avx2ClippedDot(const int16_t* x, const int16_t* w, int n, int qa) {
    __m256i ceiling = _mm256_set1_epi16((short)qa), sums = _mm256_setzero_si256();
    for (int i = 0; i < n; i += LANES) {
        __m256i weights = _mm256_loadu_si256((const __m256i*)(w + i));
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(clipped(x + i, ceiling), weights));
    }
    return horizontalSum(sums);
}

// c * w fits in a 16-bit lane (the caller's condition); the pairs of
// (c * w) * c are summed exactly in 32 bits.
int32_t avx2SquaredClippedDot(const int16_t* x, const int16_t* w, int n, int qa) {
    __m256i ceiling = _mm256_set1_epi16((short)qa), sums = _mm256_setzero_si256();
    for (int i = 0; i < n; i += LANES) {
        __m256i c = clipped(x + i, ceiling);
        __m256i weighted = _mm256_mullo_epi16(c, _mm256_loadu_si256((const __m256i*)(w + i)));
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(weighted, c));
    }
    return horizontalSum(sums);
}

}  // namespace

extern const NnueKernels NNUE_AVX2_KERNELS = {"avx2", avx2UpdateColumns, avx2ClippedDot, avx2SquaredClippedDot};
