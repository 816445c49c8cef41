// Complex pairs held as two reals, the packed symmetric matrix index, the
// numeric helpers of the engine: decimal logarithm, inverse hyperbolic cosine,
// cosine and sine integrals, and the one way a result is stored in State.
// Pure functions; no domain checks.
#pragma once

#include <cfloat>
#include <cmath>

// A loop over arrays built once for each instruction-set level and chosen for
// the processor when the program starts. The arithmetic is the same in each
// build (no fused multiply-add, no reordering: only as many lanes at once as
// the level has), so are the results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KORVANE_ARRAY_KERNEL \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define KORVANE_ARRAY_KERNEL
#endif

// A value to store in a 32-bit field of State: NaN becomes 0 and values
// beyond the 32-bit range the largest 32-bit real, so nothing non-finite is
// ever stored.
inline float StoredReal(double value) {
    if (std::isnan(value)) return 0;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// sqrt(re^2 + im^2).
inline double ComplexAbs(double re, double im) {
    return std::sqrt(re * re + im * im);
}
// Real and imaginary parts of a / b.
inline double ComplexDivReal(double aRe, double aIm, double bRe, double bIm) {
    return (aRe * bRe + aIm * bIm) / (bRe * bRe + bIm * bIm);
}
inline double ComplexDivImag(double aRe, double aIm, double bRe, double bIm) {
    return (aIm * bRe - aRe * bIm) / (bRe * bRe + bIm * bIm);
}
// The principal square root of (re, im).
void ComplexSqrt(double re, double im, double& rootRe, double& rootIm);

// Position of entry (i, j), 1 <= i <= j <= n, of the packed upper triangle.
inline int TriIndex(int i, int j, int n) {
    return (i - 1) * n - (i * i - i) / 2 + j;
}

// ln(x) * 0.4342944819032518.
double Log10(double x);
// ln(x + sqrt(x*x - 1)).
double ArcCosh(double x);

// Ci(x) and Si(x), x > 0, from their power series in nested form with
// floor(1.5x + 5) terms.
void CosSinIntegral(double x, double& ci, double& si);

// CosSinIntegral of count arguments at once: each result is the one
// CosSinIntegral gives, the series of up to MaxSeriesAtOnce arguments running
// side by side (a larger count is taken in batches of that size).
constexpr int MaxSeriesAtOnce = 128;
void CosSinIntegrals(const double* x, int count, double* ci, double* si);

// s[q] = sin(x[q]) and c[q] = cos(x[q]) for q = 0..count-1. Every sine and
// cosine of the engine's passes comes from here (ComplexSqrt alone keeps the
// C library's), so every pass gets the same value for the same argument. With SLEEF the arguments
// go through its 1-ulp sincos a whole vector at a time; each result depends only on its own
// argument (a part-filled last vector gives the same values as a full one).
void SineCosine(const double* x, int count, double* s, double* c);
inline void SineCosine(double x, double& s, double& c) {
    SineCosine(&x, 1, &s, &c);
}

// Where SineCosine takes its values from. The program always uses Vector;
// the others exist so that the tests can compare them.
enum class SineCosinePath {
    Vector,                   // SLEEF, the widest vector this processor has
    Scalar,                   // SLEEF's portable C code, one argument at a time
    WithoutFusedMultiplyAdd,  // SLEEF as a processor without fused multiply-add computes it
    CLibrary,                 // the C library's sincos, one at a time
};
void UseSineCosinePath(SineCosinePath path);
SineCosinePath SineCosinePathInUse();
// Whether SineCosinePath::Vector, Scalar and WithoutFusedMultiplyAdd are SLEEF
// (false in a build without SLEEF, where they all fall back to the C library).
bool SleefAvailable();
// The instruction set Vector uses on this processor, e.g. "AVX-512F", "AVX",
// "SSE2", "SLEEF portable C" (processors other than x86-64, one argument at a
// time), or "C library".
const char* SineCosineVectorName();
