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
    // from its own top term on, so every one sees exactly its own steps.
    long n0[MaxSeriesAtOnce];
    double c[MaxSeriesAtOnce], s[MaxSeriesAtOnce];
    long top = 0;
    for (int q = 0; q < count; ++q) {
        n0[q] = TermCount(x[q]);
        c[q] = 1;
        s[q] = 1;
        if (n0[q] > FactorTableSize) {
            CosSinIntegral(x[q], ci[q], si[q]);
            n0[q] = 0;
        } else if (n0[q] > top) {
            top = n0[q];
        }
    }
    for (long n = top; n >= 1; --n) {
        const double cosFactor = table.Cos[n], sinFactor = table.Sin[n];
        for (int q = 0; q < count; ++q) {
            if (n > n0[q]) continue;
            c[q] = 1 - cosFactor * c[q] * x[q] * x[q];
            s[q] = 1 - sinFactor * s[q] * x[q] * x[q];
        }
    }
    for (int q = 0; q < count; ++q) {
        if (n0[q] == 0) continue;  // done on its own above
        ci[q] = std::log(x[q]) - c[q] * x[q] * x[q] / 4 + EulerGamma;
        si[q] = s[q] * x[q];
    }
}
