// The 512-bit sine and cosine; the build compiles this file with -mavx512f.
#if defined(__x86_64__) && KORVANE_HAVE_SLEEF

#ifndef __AVX512F__
#error "complex_math_avx512.cpp must be compiled with -mavx512f"
#endif

#include <immintrin.h>
#include <sleef.h>

#include "engine/complex_math_x86.h"

// Computes the sines and cosines of x eight at a time, ending with a masked vector instead of a
// scalar loop; with count = 11, three entries remain after the first vector, and (1 << 3) - 1 = 7
// selects lanes 0 to 2.
void SleefSineCosineAvx512(const double* x, int count, double* s, double* c) {
    int q = 0;
    for (; q + 8 <= count; q += 8) {
        const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(_mm512_loadu_pd(x + q));
        _mm512_storeu_pd(s + q, r.x);
        _mm512_storeu_pd(c + q, r.y);
    }
    if (q < count) {
        const __mmask8 lanes = static_cast<__mmask8>((1u << (count - q)) - 1);
        const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(_mm512_maskz_loadu_pd(lanes, x + q));
        _mm512_mask_storeu_pd(s + q, lanes, r.x);
        _mm512_mask_storeu_pd(c + q, lanes, r.y);
    }
}

#endif
