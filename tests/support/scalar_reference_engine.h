// The engine as it was before its passes ran over arrays: every sine and
// cosine from the C library, one at a time, each matrix entry computed on its
// own. Kept only for the tests, which hold the engine to it value for value.
// It works on its own record, Ref, with the same fields as State.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "core/design_state.h"

namespace scalar_reference {

inline DesignState Ref;
// Complex pairs held as two reals, the packed symmetric matrix index, and the
// numeric helpers of the engine: decimal logarithm, inverse hyperbolic cosine,
// cosine and sine integrals. Pure functions; no domain checks.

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

// Position of entry (i, j), 1 <= i <= j <= n, of the packed upper triangle.
inline int TriIndex(int i, int j, int n) {
    return (i - 1) * n - (i * i - i) / 2 + j;
}

// ln(x) * 0.4342944819032518.
// ln(x + sqrt(x*x - 1)).

// Ci(x) and Si(x), x > 0, from their power series in nested form with
// floor(1.5x + 5) terms.

// CosSinIntegral of count (at most 8) arguments at once: each result is the
// one CosSinIntegral gives, the series running side by side.
constexpr int MaxSeriesAtOnce = 8;

constexpr double Log10Factor = 0.4342944819032518;
constexpr double EulerGamma = 0.5772156649;

// Term factors of the nested series, n / ((4n + 2)(n + 1)^2) for Ci and
// (n - 0.5) / (n (2n + 1)^2) for Si, formed in 64 bits (no wrap-around).
constexpr int FactorTableSize = 64;

struct SeriesFactors {
    double Cos[FactorTableSize + 1];
    double Sin[FactorTableSize + 1];
};

inline double CosFactor(double n) {
    return n / ((4 * n + 2) * ((n + 1) * (n + 1)));
}
inline double SinFactor(double n) {
    return (n - 0.5) / (n * ((2 * n + 1) * (2 * n + 1)));
}

inline const SeriesFactors& Factors() {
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
inline long TermCount(double x) {
    double terms = std::floor(1.5 * x + 5);
    if (!(terms >= 1)) terms = 1;  // the body runs at least once
    if (terms > 1e7) terms = 1e7;
    return static_cast<long>(terms);
}

inline void ComplexSqrt(double re, double im, double& rootRe, double& rootIm) {
    double argument = std::atan2(im, re);
    if (argument == -M_PI) argument = M_PI;  // the argument lies in (-pi, pi]
    double theta = argument / 2;
    double m = std::sqrt(ComplexAbs(re, im));
    rootRe = m * std::cos(theta);
    rootIm = m * std::sin(theta);
}

inline double Log10(double x) {
    return std::log(x) * Log10Factor;
}

inline double ArcCosh(double x) {
    return std::log(x + std::sqrt(x * x - 1));
}

inline void CosSinIntegral(double x, double& ci, double& si) {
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

inline void CosSinIntegrals(const double* x, int count, double* ci, double* si) {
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

// Self and mutual impedance of sinusoidal-current dipoles by the induced-EMF
// method, referred to the base currents. The wave number is read from
// Ref.WaveNumber, which the evaluation sets first.

// Self impedance R + jX of an element of half-length h and radius a, given
// sin(kh) and cos(kh).

// Mutual impedance of element 1 (half-length h1, along which the field is
// integrated) and element 2 (half-length h2, producing the field) at distance d.
// Not symmetric in h1 and h2.

// Stores SelfImpedance of element i in the diagonal entry TriIndex(i, i,
// ElementCount) of ZReal/ZImag with the WaveNumber already in Ref.

// The per-element values the mutual impedance needs, formed once per
// evaluation: h, sin(kh), cos(kh) and sin(kh/2).
struct ElementTrig {
    double Half = 0;
    double SinKh = 0;
    double CosKh = 0;
    double SinHalfKh = 0;
};

// MutualImpedance with the wave number given and the element values formed in
// advance; the same result as MutualImpedance(e1.Half, e2.Half, d).

// A value to store in a 32-bit field of State: NaN becomes 0 and values
// beyond the 32-bit range the largest 32-bit real, so nothing non-finite is
// ever stored.
inline float StoredReal(double value) {
    if (std::isnan(value)) return 0;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

inline void SelfImpedance(double sinKh, double cosKh, double h, double a, double& r, double& x) {
    const double k = Ref.WaveNumber;
    // The term of (m, g) equals that of (-m, -g): u and v are the same, so
    // each distinct series is evaluated once and the sum below takes the
    // terms in their full order m = -2..2, g = -1, +1.
    double ci[5][2], si[5][2], cosV[5][2], sinV[5][2];
    // The distinct points: (m, g) = (0, -1), (1, -1), (1, +1), (2, -1), (2, +1).
    constexpr int Points = 5;
    const int pointM[Points] = {0, 1, 1, 2, 2};
    const int pointG[Points] = {-1, -1, 1, -1, 1};
    double xu[Points], pointCi[Points], pointSi[Points], pointCos[Points], pointSin[Points];
    for (int p = 0; p < Points; ++p) {
        const int m = pointM[p], g = pointG[p];
        double z = m * h;
        double u = std::sqrt(a * a + z * z) - g * z;
        if (a / 10 > u) {
            double az = std::fabs(z);
            u = a * a / (2 * az) - a * a * a * a / (8 * az * az * az);
        }
        xu[p] = k * u;
        double v = g * k * z;
        sincos(v, &pointSin[p], &pointCos[p]);
    }
    CosSinIntegrals(xu, Points, pointCi, pointSi);
    for (int p = 0; p < Points; ++p) {
        const int m = pointM[p], gi = pointG[p] < 0 ? 0 : 1;
        ci[m + 2][gi] = pointCi[p];
        si[m + 2][gi] = pointSi[p];
        cosV[m + 2][gi] = pointCos[p];
        sinV[m + 2][gi] = pointSin[p];
        if (m > 0) {
            ci[2 - m][1 - gi] = pointCi[p];
            si[2 - m][1 - gi] = pointSi[p];
            cosV[2 - m][1 - gi] = pointCos[p];
            sinV[2 - m][1 - gi] = pointSin[p];
        }
    }
    // z = 0: the same point for both g.
    ci[2][1] = ci[2][0];
    si[2][1] = si[2][0];
    cosV[2][1] = cosV[2][0];
    sinV[2][1] = -sinV[2][0];
    const double c1 = -4 * cosKh;
    const double coefficient[5] = {1, c1, 4 * cosKh * cosKh + 2, c1, 1};
    double sumR = 0, sumX = 0;
    for (int m = 0; m < 5; ++m) {
        for (int gi = 0; gi < 2; ++gi) {
            sumR = sumR + coefficient[m] * (cosV[m][gi] * ci[m][gi] - sinV[m][gi] * si[m][gi]);
            sumX = sumX - coefficient[m] * (sinV[m][gi] * ci[m][gi] + cosV[m][gi] * si[m][gi]);
        }
    }
    r = 15 * sumR / (sinKh * sinKh);
    x = 15 * sumX / (sinKh * sinKh);
}

inline ElementTrig ElementTrigOf(double k, double h) {
    ElementTrig e;
    e.Half = h;
    sincos(k * h, &e.SinKh, &e.CosKh);
    e.SinHalfKh = std::sin(k * (h / 2));
    return e;
}

inline void MutualImpedanceOf(double k, const ElementTrig& e1, const ElementTrig& e2, double d,
                              double& r, double& x) {
    const double h1 = e1.Half, h2 = e2.Half;
    const double s1 = e1.SinKh, s2 = e2.SinKh, c2 = e2.CosKh;
    const double halfH1 = h1 / 2;
    const double dd = d * d;
    const double rs = std::sqrt(h2 * h2 + dd);
    const double r1 = std::sqrt((h2 - halfH1) * (h2 - halfH1) + dd);
    const double r2 = std::sqrt((h2 + halfH1) * (h2 + halfH1) + dd);
    const double r0 = std::sqrt(halfH1 * halfH1 + dd);
    double sin1, cos1, sin0, cos0, sin2, cos2, sinS, cosS, sinD, cosD;
    sincos(k * r1, &sin1, &cos1);
    sincos(k * r0, &sin0, &cos0);
    sincos(k * r2, &sin2, &cos2);
    sincos(k * rs, &sinS, &cosS);
    sincos(k * d, &sinD, &cosD);
    // Field of element 2 half-way out on element 1, and at its centre.
    const double ac = cos1 / r1 - 2 * c2 * cos0 / r0 + cos2 / r2;
    const double as = -sin1 / r1 + 2 * c2 * sin0 / r0 - sin2 / r2;
    const double bc = 2 * cosS / rs - 2 * c2 * cosD / d;
    const double bs = -2 * sinS / rs + 2 * c2 * sinD / d;
    // Simpson's rule over element 1, weighted by its current.
    const double tc = s1 * bc + 4 * e1.SinHalfKh * ac;
    const double ts = s1 * bs + 4 * e1.SinHalfKh * as;
    r = -10 * h1 * ts / (s1 * s2);
    x = 10 * h1 * tc / (s1 * s2);
}

inline void MutualImpedance(double h1, double h2, double d, double& r, double& x) {
    const double k = Ref.WaveNumber;
    MutualImpedanceOf(k, ElementTrigOf(k, h1), ElementTrigOf(k, h2), d, r, x);
}

inline void UpdateSelfImpedance(int i) {
    if (i < 1 || i > MaxElements || Ref.Design.ElementCount < 1 || Ref.Design.ElementCount > MaxElements ||
        i > Ref.Design.ElementCount) {
        return;  // no such entry in the packed matrix
    }
    const double k = Ref.WaveNumber;
    const double h = static_cast<double>(Ref.Design.ElementLength[i]) / 2;
    const double a = static_cast<double>(Ref.Design.ElementDiameter[i]) / 2;
    double sinKh, cosKh, r, x;
    sincos(k * h, &sinKh, &cosKh);
    SelfImpedance(sinKh, cosKh, h, a, r, x);
    int index = TriIndex(i, i, Ref.Design.ElementCount);
    Ref.ZReal[index] = StoredReal(r);
    Ref.ZImag[index] = StoredReal(x);
}

// The far field of the array in the E and H planes, from the currents of the
// last evaluation. One field sum serves the gain and front-to-back ratio, the
// side-lobe scan and the pattern plots.

// The per-element values of the field sum, taken once from State: currents,
// k*h, cos(k*h), 1 - cos(k*h) and k*S.
struct FieldTerms {
    int Count = 0;
    double CurrentRe[MaxElements + 1] = {};
    double CurrentIm[MaxElements + 1] = {};
    double KH[MaxElements + 1] = {};
    double CosKH[MaxElements + 1] = {};
    double OneMinusCosKH[MaxElements + 1] = {};
    double KS[MaxElements + 1] = {};
};

// "E" (either case) selects the E plane; any other text the H plane.

// E(theta) = 60 * sum of I_i * f_i(theta) * exp(j k S_i cos theta), given
// cos(theta) and sin(theta). H plane: f = 1 - cos(kh); E plane:
// f = (cos(kh sin theta) - cos(kh)) / cos theta, 0 where cos theta is 0.

// The angle from the forward direction at which the reference level is taken.
constexpr double ReferenceAngle = 0.00001;

// 10 log10 |E(ReferenceAngle)|^2 with the factor 1 - cos(kh). A zero forward
// field gives -1000 (every other level then counts as above it).

// Attenuation in dB below the reference, 0..60, at angle theta (radians).

// The angles of a scan of one plane: 0, then steps of pi/240 (a 32-bit
// constant added to a 32-bit angle) while the angle does not exceed pi as a
// 32-bit real: 241 points from 0 to 180 degrees.
constexpr int ScanPoints = 241;
constexpr float ScanStep = 0.013089969754219055f;
constexpr float ScanEnd = 3.1415927f;
// Fills angles (room for ScanPoints + 1) and returns the count.

// One pass over the scan angles of a plane: the attenuation at each angle
// against the reference level of the last evaluation. Returns the count.

inline void PrepareFieldTerms(FieldTerms& terms) {
    int n = Ref.Design.ElementCount;
    if (n < 0) n = 0;
    if (n > MaxElements) n = MaxElements;
    terms.Count = n;
    const double k = Ref.WaveNumber;
    for (int i = 1; i <= n; ++i) {
        terms.CurrentRe[i] = Ref.CurrentReal[i];
        terms.CurrentIm[i] = Ref.CurrentImag[i];
        terms.KH[i] = k * (static_cast<double>(Ref.Design.ElementLength[i]) / 2);
        terms.CosKH[i] = std::cos(terms.KH[i]);
        terms.OneMinusCosKH[i] = 1 - terms.CosKH[i];
        terms.KS[i] = k * static_cast<double>(Ref.Design.ElementSpacing[i]);
    }
}

inline bool IsEPlane(const std::string& plane) {
    return plane == "E" || plane == "e";
}

inline void ArrayField(const FieldTerms& terms, bool ePlane, double cosTheta, double sinTheta,
                       double& re, double& im) {
    double sumRe = 0, sumIm = 0;
    for (int i = 1; i <= terms.Count; ++i) {
        double f;
        if (!ePlane) {
            f = terms.OneMinusCosKH[i];
        } else if (cosTheta == 0) {
            f = 0;
        } else {
            f = (std::cos(terms.KH[i] * sinTheta) - terms.CosKH[i]) / cosTheta;
        }
        double sinPhi, cosPhi;
        sincos(terms.KS[i] * cosTheta, &sinPhi, &cosPhi);
        sumRe += (terms.CurrentRe[i] * cosPhi - terms.CurrentIm[i] * sinPhi) * f;
        sumIm += (terms.CurrentRe[i] * sinPhi + terms.CurrentIm[i] * cosPhi) * f;
    }
    re = 60 * sumRe;
    im = 60 * sumIm;
}

inline double ReferenceLevel(const FieldTerms& terms) {
    double re, im;
    ArrayField(terms, false, std::cos(ReferenceAngle), std::sin(ReferenceAngle), re, im);
    double power = re * re + im * im;
    if (!(power > 0) || !std::isfinite(power)) return -1000;
    return 10 * Log10(power);
}

inline double ReferenceLevel() {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return ReferenceLevel(terms);
}

inline double PatternLevel(const FieldTerms& terms, bool ePlane, double theta, double reference) {
    if (theta == 0) return 0;  // the reference direction
    double sinTheta, cosTheta;
    sincos(theta, &sinTheta, &cosTheta);
    double re, im;
    ArrayField(terms, ePlane, cosTheta, sinTheta, re, im);
    double power = re * re + im * im;
    if (!(power > 0)) return 60;  // a zero field lies 60 dB down or more
    double level = 10 * Log10(power) - reference;
    double attenuation = level > 0 ? 0 : -level;
    if (!(attenuation <= 60)) attenuation = 60;
    return attenuation;
}

inline double PatternLevel(const std::string& plane, double theta, double reference) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return PatternLevel(terms, IsEPlane(plane), theta, reference);
}

inline int ScanAngles(float* angles) {
    int count = 0;
    for (float theta = 0; theta <= ScanEnd && count <= ScanPoints; theta += ScanStep) {
        angles[count++] = theta;
    }
    return count;
}

inline int PatternPass(const std::string& plane, double* levels) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    const double reference = ReferenceLevel(terms);
    const bool ePlane = IsEPlane(plane);
    float angles[ScanPoints + 1];
    int count = ScanAngles(angles);
    for (int p = 0; p < count; ++p) levels[p] = PatternLevel(terms, ePlane, angles[p], reference);
    return count;
}

// Two neighbouring entries of a row, handled by one operation: each part is
// rounded exactly as it would be on its own.
typedef double RealPair __attribute__((vector_size(2 * sizeof(double))));

inline RealPair LoadPair(const double* p) {
    RealPair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StorePair(double* p, RealPair v) {
    std::memcpy(p, &v, sizeof v);
}

constexpr double TwoPi = 6.283185308;
constexpr double Impedance120Pi = 376.99111848;
constexpr double FourPi = 12.566370616;
// The power ratios are kept within 1e-12 .. 1e12 (-120 .. +120 dB): a zero
// backward field (an infinite front-to-back ratio) gives +120 dB, a zero
// forward field -120 dB, and nothing non-finite is ever stored.
constexpr double RatioCap = 1e12;

inline double CappedRatio(double ratio) {
    if (std::isnan(ratio)) return 1 / RatioCap;
    if (ratio > RatioCap) return RatioCap;
    if (ratio < 1 / RatioCap) return 1 / RatioCap;
    return ratio;
}

// Element count as the engine uses it: never beyond the work arrays.
inline int EngineCount() {
    int n = Ref.Design.ElementCount;
    if (n < 0) return 0;
    if (n > MaxElements) return MaxElements;
    return n;
}

inline void EnsureWorkArrays();
inline void FarFieldResults();
inline void SolveImpedanceSystem(float* bRe, float* bIm);

inline void Evaluate(bool full) {
    if (Ref.Design.ElementLength[1] == 0) return;
    EnsureWorkArrays();
    Ref.MatchType = "";
    Ref.WaveNumber =
        StoredReal(static_cast<double>(Ref.Design.Frequency) * TwoPi / static_cast<double>(299.7925f));
    const double k = Ref.WaveNumber;
    const int n = EngineCount();

    // Each element's own sines and cosines, once per evaluation.
    ElementTrig trig[MaxElements + 1];
    for (int i = 1; i <= n; ++i) {
        trig[i] = ElementTrigOf(k, static_cast<double>(Ref.Design.ElementLength[i]) / 2);
    }

    if (full) {
        for (int i = 1; i <= n; ++i) {
            double a = static_cast<double>(Ref.Design.ElementDiameter[i]) / 2;
            double r, x;
            SelfImpedance(trig[i].SinKh, trig[i].CosKh, trig[i].Half, a, r, x);
            int index = TriIndex(i, i, n);
            Ref.ZReal[index] = StoredReal(r);
            Ref.ZImag[index] = StoredReal(x);
        }
    }

    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            double d = static_cast<double>(Ref.Design.ElementSpacing[j]) -
                       static_cast<double>(Ref.Design.ElementSpacing[i]);
            double r, x;
            MutualImpedanceOf(k, trig[i], trig[j], d, r, x);
            int index = TriIndex(i, j, n);
            Ref.ZReal[index] = StoredReal(r);
            Ref.ZImag[index] = StoredReal(x);
        }
    }

    for (int i = 1; i <= n; ++i) Ref.Excitation[i] = 0;
    Ref.Excitation[2] = 1;
    for (int i = 1; i <= n; ++i) {
        Ref.CurrentReal[i] = Ref.Excitation[i];
        Ref.CurrentImag[i] = 0;
    }
    SolveImpedanceSystem(Ref.CurrentReal, Ref.CurrentImag);

    const double i2Re = Ref.CurrentReal[2], i2Im = Ref.CurrentImag[2];
    Ref.Results.ZinReal = StoredReal(ComplexDivReal(1, 0, i2Re, i2Im));
    Ref.Results.ZinImag = StoredReal(ComplexDivImag(1, 0, i2Re, i2Im));
    FarFieldResults();
}

inline void EnsureWorkArrays() {
    if (Ref.WorkArraysReady) return;
    for (int i = 0; i <= MaxElements; ++i) {
        Ref.CurrentReal[i] = 0;
        Ref.CurrentImag[i] = 0;
        Ref.Excitation[i] = 0;
    }
    for (int i = 0; i <= MaxMatrix; ++i) {
        Ref.ZReal[i] = 0;
        Ref.ZImag[i] = 0;
    }
    Ref.WorkArraysReady = True;
}

inline void CalculateDesign() {
    Evaluate(true);
}

inline void QuickEvaluate() {
    Evaluate(false);
}

inline void FarFieldResults() {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    double fRe, fIm, bRe, bIm;
    ArrayField(terms, false, 1, 0, fRe, fIm);   // straight ahead
    ArrayField(terms, false, -1, 0, bRe, bIm);  // straight behind
    const double forward = fRe * fRe + fIm * fIm;
    const double backward = bRe * bRe + bIm * bIm;

    double gainRatio =
        forward / (static_cast<double>(Ref.CurrentReal[2]) * Impedance120Pi) * FourPi;
    gainRatio = CappedRatio(gainRatio);
    double frontToBackRatio;
    if (backward == 0) {
        frontToBackRatio = forward == 0 ? 1 : RatioCap;
    } else {
        frontToBackRatio = CappedRatio(forward / backward);
    }
    Ref.GainRatio = StoredReal(gainRatio);
    Ref.FrontToBackRatio = StoredReal(frontToBackRatio);
    Ref.Results.Gain = StoredReal(10 * Log10(gainRatio));
    Ref.Results.FrontToBack = StoredReal(10 * Log10(frontToBackRatio));
}

inline void SolveImpedanceSystem(float* bRe, float* bIm) {
    const int n = EngineCount();
    double xRe[MaxElements + 1], xIm[MaxElements + 1];
    for (int i = 1; i <= n; ++i) {
        xRe[i] = bRe[i];
        xIm[i] = bIm[i];
    }
    if (n < 1) return;

    // Working copy of the packed matrix, entries 1..N(N+1)/2 (the only ones
    // the factorisation reads); the stored matrix is left unchanged.
    const int size = TriIndex(n, n, n);
    double uRe[MaxMatrix + 1], uIm[MaxMatrix + 1];
    for (int p = 1; p <= size; ++p) {
        uRe[p] = Ref.ZReal[p];
        uIm[p] = Ref.ZImag[p];
    }

    // a <- a / b, complex.
    auto divide = [](double& aRe, double& aIm, double b_re, double b_im) {
        double re = ComplexDivReal(aRe, aIm, b_re, b_im);
        double im = ComplexDivImag(aRe, aIm, b_re, b_im);
        aRe = re;
        aIm = im;
    };

    // Entry (i, j) lies at row[i] + j, row[i] = TriIndex(i, 0, n).
    int row[MaxElements + 1];
    for (int i = 1; i <= n; ++i) row[i] = TriIndex(i, 0, n);

    // Factorisation Z = U^T U. Row m of U is finished first (square root of
    // its diagonal, division of the rest), then its products are taken off
    // the rows below it, so every entry (i, j) receives the terms m = 1..i-1
    // in ascending order, as in the row-by-row form, while the inner loop
    // runs along a row.
    for (int m = 1; m <= n; ++m) {
        const int pmm = row[m] + m;
        double rootRe, rootIm;
        ComplexSqrt(uRe[pmm], uIm[pmm], rootRe, rootIm);
        uRe[pmm] = rootRe;
        uIm[pmm] = rootIm;
        double* mRe = uRe + row[m];
        double* mIm = uIm + row[m];
        {
            const double denominator = rootRe * rootRe + rootIm * rootIm;
            int j = m + 1;
            for (; j + 1 <= n; j += 2) {
                const RealPair aRe = LoadPair(mRe + j), aIm = LoadPair(mIm + j);
                StorePair(mRe + j, (aRe * rootRe + aIm * rootIm) / denominator);
                StorePair(mIm + j, (aIm * rootRe - aRe * rootIm) / denominator);
            }
            for (; j <= n; ++j) divide(mRe[j], mIm[j], rootRe, rootIm);
        }
        for (int i = m + 1; i <= n; ++i) {
            const double re = mRe[i], im = mIm[i];
            const int pii = row[i] + i;
            uRe[pii] -= re * re - im * im;
            uIm[pii] -= 2 * re * im;
            double* rowRe = uRe + row[i];
            double* rowIm = uIm + row[i];
            int j = i + 1;
            for (; j + 1 <= n; j += 2) {
                const RealPair pRe = LoadPair(mRe + j), pIm = LoadPair(mIm + j);
                StorePair(rowRe + j, LoadPair(rowRe + j) - (pRe * re - pIm * im));
                StorePair(rowIm + j, LoadPair(rowIm + j) - (pRe * im + pIm * re));
            }
            for (; j <= n; ++j) {
                rowRe[j] -= mRe[j] * re - mIm[j] * im;
                rowIm[j] -= mRe[j] * im + mIm[j] * re;
            }
        }
    }

    // Forward substitution, U^T y = b: y(m) is finished, then its products
    // are taken off the entries below it, in ascending m for each entry.
    for (int m = 1; m <= n; ++m) {
        divide(xRe[m], xIm[m], uRe[row[m] + m], uIm[row[m] + m]);
        const double yRe = xRe[m], yIm = xIm[m];
        const double* mRe = uRe + row[m];
        const double* mIm = uIm + row[m];
        for (int i = m + 1; i <= n; ++i) {
            const double re = mRe[i] * yRe - mIm[i] * yIm;
            const double im = mRe[i] * yIm + mIm[i] * yRe;
            xRe[i] -= re;
            xIm[i] -= im;
        }
    }

    // Back substitution, U x = y.
    divide(xRe[n], xIm[n], uRe[row[n] + n], uIm[row[n] + n]);
    for (int i = n - 1; i >= 1; --i) {
        for (int j = i + 1; j <= n; ++j) {
            const int pij = row[i] + j;
            const double re = uRe[pij] * xRe[j] - uIm[pij] * xIm[j];
            const double im = uRe[pij] * xIm[j] + uIm[pij] * xRe[j];
            xRe[i] -= re;
            xIm[i] -= im;
        }
        divide(xRe[i], xIm[i], uRe[row[i] + i], uIm[row[i] + i]);
    }

    for (int i = 1; i <= n; ++i) {
        bRe[i] = StoredReal(xRe[i]);
        bIm[i] = StoredReal(xIm[i]);
    }
}

}  // namespace scalar_reference
