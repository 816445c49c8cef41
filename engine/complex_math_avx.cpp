// The 256-bit sine and cosine; the build compiles this file with -mavx.
#if defined(__x86_64__) && KORVANE_HAVE_SLEEF

#ifndef __AVX__
#error "complex_math_avx.cpp must be compiled with -mavx"
#endif

#include <immintrin.h>
#include <sleef.h>

#include "engine/complex_math_x86.h"

// Fills s and c with the sines and cosines of x four at a time, the tail under a lane mask so that
// nothing past count is touched; with count = 6, one whole vector leaves left = 2, and the mask
// enables the two lowest lanes.
void SleefSineCosineAvx(const double* x, int count, double* s, double* c) {
    int q = 0;
    for (; q + 4 <= count; q += 4) {
        const Sleef___m256d_2 r = Sleef_sincosd4_u10(_mm256_loadu_pd(x + q));
        _mm256_storeu_pd(s + q, r.x);
        _mm256_storeu_pd(c + q, r.y);
    }
    if (q < count) {
        const int left = count - q;
        const __m256i lanes =
            _mm256_set_epi64x(left > 3 ? -1 : 0, left > 2 ? -1 : 0, left > 1 ? -1 : 0, -1);
        const Sleef___m256d_2 r = Sleef_sincosd4_u10(_mm256_maskload_pd(x + q, lanes));
        _mm256_maskstore_pd(s + q, lanes, r.x);
        _mm256_maskstore_pd(c + q, lanes, r.y);
    }
}

#endif
