// The network's inner loops with SSE2, which every x86-64 processor has:
// eight 16-bit lanes a step.
#include <emmintrin.h>

#include "nnuekernels.h"

namespace {

// The loops step by whole blocks with no tail, so n has to be a multiple of 8: with n = 12 the
// second step would touch elements 8 to 15.
const int LANES = 8;

void sse2UpdateColumns(int16_t* out, const int16_t* in, const int16_t* const* added, int addedCount,
                       const int16_t* const* removed, int removedCount, int n) {
    for (int i = 0; i < n; i += LANES) {
        // A block is loaded in full before its result is stored, so out may be the same array as
        // in.
        __m128i value = _mm_loadu_si128((const __m128i*)(in + i));
        for (int k = 0; k < addedCount; k++)
            value = _mm_add_epi16(value, _mm_loadu_si128((const __m128i*)(added[k] + i)));
        for (int k = 0; k < removedCount; k++)
            value = _mm_sub_epi16(value, _mm_loadu_si128((const __m128i*)(removed[k] + i)));
        _mm_storeu_si128((__m128i*)(out + i), value);
    }
}

// Folds four 32-bit lanes into one: 1, 2, 3, 4 becomes 4, 6, 4, 6 after adding the swapped halves,
// then 10 in the lowest lane after adding the swapped neighbours.
int32_t horizontalSum(__m128i sums) {
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sums);
}

// The comparisons are signed, so with a ceiling of 255, -5 becomes 0 and 300 becomes 255.
__m128i clipped(const int16_t* x, __m128i ceiling) {
    __m128i value = _mm_loadu_si128((const __m128i*)x);
    return _mm_min_epi16(_mm_max_epi16(value, _mm_setzero_si128()), ceiling);
}

int32_t sse2ClippedDot(const int16_t* x, const int16_t* w, int n, int qa) {
    __m128i ceiling = _mm_set1_epi16((short)qa), sums = _mm_setzero_si128();
    // Each madd widens eight products to 32 bits and adds neighbours, leaving four partial sums.
    for (int i = 0; i < n; i += LANES)
        sums = _mm_add_epi32(sums, _mm_madd_epi16(clipped(x + i, ceiling), _mm_loadu_si128((const __m128i*)(w + i))));
    return horizontalSum(sums);
}

// As with AVX2: c * w fits in a lane, the pairs of (c * w) * c are exact.
int32_t sse2SquaredClippedDot(const int16_t* x, const int16_t* w, int n, int qa) {
    __m128i ceiling = _mm_set1_epi16((short)qa), sums = _mm_setzero_si128();
    for (int i = 0; i < n; i += LANES) {
        __m128i c = clipped(x + i, ceiling);
        // Only the low 16 bits of each product are kept: 255 * 128 = 32640 survives, while 255 *
        // 129 = 32895 would wrap to -32641.
        __m128i weighted = _mm_mullo_epi16(c, _mm_loadu_si128((const __m128i*)(w + i)));
        sums = _mm_add_epi32(sums, _mm_madd_epi16(weighted, c));
    }
    return horizontalSum(sums);
}

}  // namespace

extern const NnueKernels NNUE_SSE2_KERNELS = {"sse2", sse2UpdateColumns, sse2ClippedDot, sse2SquaredClippedDot};
