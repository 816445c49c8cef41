// Complex pairs held as two reals, the packed symmetric matrix index, and the
// numeric helpers of the engine: decimal logarithm, inverse hyperbolic cosine,
// cosine and sine integrals. Pure functions; no domain checks.
#pragma once

#include <cmath>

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
constexpr int MaxSeriesAtOnce = 8;
void CosSinIntegrals(const double* x, int count, double* ci, double* si);
