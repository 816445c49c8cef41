#include "engine/complex_math.h"

#include <cmath>

namespace {

constexpr double Log10Factor = 0.4342944819032518;
constexpr double EulerGamma = 0.5772156649;

// Term factors of the nested series, n / ((4n + 2)(n + 1)^2) for Ci and
// (n - 0.5) / (n (2n + 1)^2) for Si, formed in 64 bits (no wrap-around).
constexpr int FactorTableSize = 64;

struct SeriesFactors {
    double Cos[FactorTableSize + 1];
    double Sin[FactorTableSize + 1];
};

double CosFactor(double n) {
    return n / ((4 * n + 2) * ((n + 1) * (n + 1)));
}
double SinFactor(double n) {
    return (n - 0.5) / (n * ((2 * n + 1) * (2 * n + 1)));
}

const SeriesFactors& Factors() {
    static const SeriesFactors table = [] {
        SeriesFactors t{};
        for (int n = 1; n <= FactorTableSize; ++n) {
            t.Cos[n] = CosFactor(n);
            t.Sin[n] = SinFactor(n);
        }
        return t;
    }();
    return table;
}

// The term count; arguments far outside the engine's model (NaN, huge) are
// held to a count that can be formed without overflow.
long TermCount(double x) {
    double terms = std::floor(1.5 * x + 5);
    if (!(terms >= 1)) terms = 1;  // the body runs at least once
    if (terms > 1e7) terms = 1e7;
    return static_cast<long>(terms);
}

// The nested series of count arguments side by side, from term top down:
// those whose series has reached term n take it, the others keep their
// values.
KORVANE_ARRAY_KERNEL
void SeriesSteps(int count, long top, const double* __restrict cosFactor,
                 const double* __restrict sinFactor, const long* __restrict n0,
                 const double* __restrict xx, double* __restrict c, double* __restrict s) {
    for (long n = top; n >= 1; --n) {
        for (int q = 0; q < count; ++q) {
            const double nextC = 1 - cosFactor[n] * c[q] * xx[q] * xx[q];
            const double nextS = 1 - sinFactor[n] * s[q] * xx[q] * xx[q];
            const bool running = n <= n0[q];
            c[q] = running ? nextC : c[q];
            s[q] = running ? nextS : s[q];
        }
    }
}

}  // namespace

void ComplexSqrt(double re, double im, double& rootRe, double& rootIm) {
    double argument = std::atan2(im, re);
    if (argument == -M_PI) argument = M_PI;  // the argument lies in (-pi, pi]
    double theta = argument / 2;
    double m = std::sqrt(ComplexAbs(re, im));
    rootRe = m * std::cos(theta);
    rootIm = m * std::sin(theta);
}

double Log10(double x) {
    return std::log(x) * Log10Factor;
}

double ArcCosh(double x) {
    return std::log(x + std::sqrt(x * x - 1));
}

void CosSinIntegral(double x, double& ci, double& si) {
    const SeriesFactors& table = Factors();
    const long n0 = TermCount(x);
    double c = 1, s = 1;
    for (long n = n0; n >= 1; --n) {
        double cosFactor, sinFactor;
        if (n <= FactorTableSize) {
            cosFactor = table.Cos[n];
            sinFactor = table.Sin[n];
        } else {
            cosFactor = CosFactor(static_cast<double>(n));
            sinFactor = SinFactor(static_cast<double>(n));
        }
        c = 1 - cosFactor * c * x * x;
        s = 1 - sinFactor * s * x * x;
    }
    ci = std::log(x) - c * x * x / 4 + EulerGamma;
    si = s * x;
}

void CosSinIntegrals(const double* x, int count, double* ci, double* si) {
    if (count > MaxSeriesAtOnce) {
        // More than the work arrays hold: in batches of MaxSeriesAtOnce.
        for (int first = 0; first < count; first += MaxSeriesAtOnce) {
            const int batch = count - first < MaxSeriesAtOnce ? count - first : MaxSeriesAtOnce;
            CosSinIntegrals(x + first, batch, ci + first, si + first);
        }
        return;
    }
    const SeriesFactors& table = Factors();
    // Series longer than the factor table run on their own; the others run
    // side by side from the longest one's top term down, each taking part
    // from its own top term on (before that it keeps its start values), so
    // every one sees exactly its own steps.
    long n0[MaxSeriesAtOnce];
    double c[MaxSeriesAtOnce], s[MaxSeriesAtOnce], xx[MaxSeriesAtOnce];
    long top = 0;
    for (int q = 0; q < count; ++q) {
        n0[q] = TermCount(x[q]);
        c[q] = 1;
        s[q] = 1;
        xx[q] = x[q];
        if (n0[q] > FactorTableSize) {
            CosSinIntegral(x[q], ci[q], si[q]);
            n0[q] = 0;
        } else if (n0[q] > top) {
            top = n0[q];
        }
    }
    SeriesSteps(count, top, table.Cos, table.Sin, n0, xx, c, s);
    for (int q = 0; q < count; ++q) {
        if (n0[q] == 0) continue;  // done on its own above
        ci[q] = std::log(x[q]) - c[q] * x[q] * x[q] / 4 + EulerGamma;
        si[q] = s[q] * x[q];
    }
}

// ---- Sine and cosine over arrays ----

namespace {

SineCosinePath PathInUse = SineCosinePath::Vector;

void CLibrarySineCosine(const double* x, int count, double* s, double* c) {
    for (int q = 0; q < count; ++q) sincos(x[q], &s[q], &c[q]);
}

}  // namespace

#if KORVANE_HAVE_SLEEF && defined(__x86_64__)
#include <sleef.h>

#include "engine/complex_math_x86.h"

// sleef.h declares the portable C code with fused multiply-add only where the
// whole build targets it (FP_FAST_FMA); it takes and gives plain doubles, so
// every compiler calls it alike.
#ifndef FP_FAST_FMA
extern "C" Sleef_double_2 Sleef_finz_sincosd1_u10purecfma(double);
#endif

namespace {

// The 128-bit ones (SSE2 is part of every x86-64): SLEEF's own choice of
// AVX2, SSE4.1 or SSE2, or its SSE2 code without fused multiply-add.
void SineCosine2(const double* x, int count, double* s, double* c, bool fused) {
    int q = 0;
    for (; q < count; q += 2) {
        const bool pair = q + 1 < count;
        const __m128d v = pair ? _mm_loadu_pd(x + q) : _mm_set_sd(x[q]);
        const Sleef___m128d_2 r = fused ? Sleef_sincosd2_u10(v) : Sleef_cinz_sincosd2_u10sse2(v);
        if (pair) {
            _mm_storeu_pd(s + q, r.x);
            _mm_storeu_pd(c + q, r.y);
        } else {
            _mm_store_sd(s + q, r.x);
            _mm_store_sd(c + q, r.y);
        }
    }
}

void SineCosine2(const double* x, int count, double* s, double* c) {
    SineCosine2(x, count, s, c, true);
}

void SineCosineNoFma(const double* x, int count, double* s, double* c) {
    SineCosine2(x, count, s, c, false);
}

bool HasFusedMultiplyAdd() {
    static const bool has = __builtin_cpu_supports("fma") || __builtin_cpu_supports("fma4");
    return has;
}

void SineCosineScalar(const double* x, int count, double* s, double* c) {
    // The same family of results as the vector path on this processor: with
    // fused multiply-add where the vector functions use it (the portable code
    // with it needs FMA3; on a processor with FMA4 alone it runs without).
    static const bool fused = __builtin_cpu_supports("fma");
    for (int q = 0; q < count; ++q) {
        const Sleef_double_2 r =
            fused ? Sleef_finz_sincosd1_u10purecfma(x[q]) : Sleef_cinz_sincosd1_u10purec(x[q]);
        s[q] = r.x;
        c[q] = r.y;
    }
}

enum class VectorWidth { Eight, Four, Two };

VectorWidth WidthOfThisProcessor() {
    static const VectorWidth width = __builtin_cpu_supports("avx512f") ? VectorWidth::Eight
                                     : __builtin_cpu_supports("avx")   ? VectorWidth::Four
                                                                       : VectorWidth::Two;
    return width;
}

void SineCosineVector(const double* x, int count, double* s, double* c) {
    switch (WidthOfThisProcessor()) {
        case VectorWidth::Eight:
            SleefSineCosineAvx512(x, count, s, c);
            return;
        case VectorWidth::Four:
            SleefSineCosineAvx(x, count, s, c);
            return;
        case VectorWidth::Two:
            SineCosine2(x, count, s, c);
            return;
    }
}

}  // namespace

const char* SineCosineVectorName() {
    switch (WidthOfThisProcessor()) {
        case VectorWidth::Eight:
            return "AVX-512F";
        case VectorWidth::Four:
            return HasFusedMultiplyAdd() ? "AVX2 or FMA4" : "AVX";
        case VectorWidth::Two:
            return HasFusedMultiplyAdd() ? "AVX2 (128-bit)" : "SSE2 or SSE4.1";
    }
    return "";
}

#elif KORVANE_HAVE_SLEEF  // other processors: SLEEF's portable C code

#include <sleef.h>

namespace {

// With fused multiply-add where the processor always has it (sleef.h says
// so with FP_FAST_FMA), as its vector code has; one argument at a time.
void SineCosineScalar(const double* x, int count, double* s, double* c) {
    for (int q = 0; q < count; ++q) {
#ifdef FP_FAST_FMA
        const Sleef_double_2 r = Sleef_finz_sincosd1_u10purecfma(x[q]);
#else
        const Sleef_double_2 r = Sleef_cinz_sincosd1_u10purec(x[q]);
#endif
        s[q] = r.x;
        c[q] = r.y;
    }
}

void SineCosineNoFma(const double* x, int count, double* s, double* c) {
    for (int q = 0; q < count; ++q) {
        const Sleef_double_2 r = Sleef_cinz_sincosd1_u10purec(x[q]);
        s[q] = r.x;
        c[q] = r.y;
    }
}

void SineCosineVector(const double* x, int count, double* s, double* c) {
    SineCosineScalar(x, count, s, c);
}

}  // namespace

const char* SineCosineVectorName() {
    return "SLEEF portable C";
}

#endif

#if KORVANE_HAVE_SLEEF

void SineCosine(const double* x, int count, double* s, double* c) {
    switch (PathInUse) {
        case SineCosinePath::Vector:
            SineCosineVector(x, count, s, c);
            return;
        case SineCosinePath::Scalar:
            SineCosineScalar(x, count, s, c);
            return;
        case SineCosinePath::WithoutFusedMultiplyAdd:
            SineCosineNoFma(x, count, s, c);
            return;
        case SineCosinePath::CLibrary:
            CLibrarySineCosine(x, count, s, c);
            return;
    }
}

bool SleefAvailable() {
    return true;
}

#else  // without SLEEF: the C library everywhere

void SineCosine(const double* x, int count, double* s, double* c) {
    CLibrarySineCosine(x, count, s, c);
}

bool SleefAvailable() {
    return false;
}

const char* SineCosineVectorName() {
    return "C library";
}

#endif

void UseSineCosinePath(SineCosinePath path) {
    PathInUse = path;
}

SineCosinePath SineCosinePathInUse() {
    return PathInUse;
}
