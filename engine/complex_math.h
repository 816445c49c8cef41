// Complex pairs held as two reals, the packed symmetric matrix index, and the
// numeric helpers of the engine: decimal logarithm, inverse hyperbolic cosine,
// cosine and sine integrals. Pure functions; no domain checks.
#pragma once

// sqrt(re^2 + im^2).
double ComplexAbs(double re, double im);
// Real and imaginary parts of a / b.
double ComplexDivReal(double aRe, double aIm, double bRe, double bIm);
double ComplexDivImag(double aRe, double aIm, double bRe, double bIm);
// The principal square root of (re, im).
void ComplexSqrt(double re, double im, double& rootRe, double& rootIm);

// Position of entry (i, j), 1 <= i <= j <= n, of the packed upper triangle.
int TriIndex(int i, int j, int n);

// ln(x) * 0.4342944819032518.
double Log10(double x);
// ln(x + sqrt(x*x - 1)).
double ArcCosh(double x);

// Ci(x) and Si(x), x > 0, from their power series in nested form with
// floor(1.5x + 5) terms.
void CosSinIntegral(double x, double& ci, double& si);
