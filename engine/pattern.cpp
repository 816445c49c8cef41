#include "engine/pattern.h"

#include <cmath>

#include "engine/complex_math.h"
#include "engine/moment_method.h"

void PrepareFieldTerms(FieldTerms& terms) {
    int n = State.Design.ElementCount;
    if (n < 0) n = 0;
    if (n > MaxElements) n = MaxElements;
    terms.Count = n;
    const double k = State.WaveNumber;
    for (int i = 1; i <= n; ++i) {
        terms.CurrentRe[i] = State.CurrentReal[i];
        terms.CurrentIm[i] = State.CurrentImag[i];
        terms.KH[i] = k * (static_cast<double>(State.Design.ElementLength[i]) / 2);
        terms.KS[i] = k * static_cast<double>(State.Design.ElementSpacing[i]);
    }
    double sinKH[MaxElements + 1];
    SineCosine(terms.KH + 1, n, sinKH + 1, terms.CosKH + 1);
    for (int i = 1; i <= n; ++i) terms.OneMinusCosKH[i] = 1 - terms.CosKH[i];
}

namespace {

// Arguments per sine and cosine pass of the field sums: a block of angles
// takes all elements' arguments of those angles in one pass.
constexpr int ArgumentsPerPass = 1024;
constexpr int AngleBlock = ArgumentsPerPass / 2;

// The arguments of every element at every angle of a block: for element i
// (i = 1..n) a run of count phase arguments k S cos(theta), and in the E
// plane (wantE) after them a run of count arguments k h sin(theta).
KORVANE_ARRAY_KERNEL
void FieldArguments(int n, int count, bool wantE, const double* __restrict ks,
                    const double* __restrict kh, const double* __restrict cosTheta,
                    const double* __restrict sinTheta, double* __restrict argument) {
    const int run = wantE ? 2 * count : count;
    for (int i = 1; i <= n; ++i) {
        double* out = argument + (i - 1) * run;
        for (int p = 0; p < count; ++p) out[p] = ks[i] * cosTheta[p];
        if (wantE) {
            for (int p = 0; p < count; ++p) out[count + p] = kh[i] * sinTheta[p];
        }
    }
}

// One element's term added to the sums of every angle: H plane (factor f),
// E plane (factor (cos(kh sin theta) - cos(kh)) / cos theta, 0 across the boom).
KORVANE_ARRAY_KERNEL
void AddHTerms(int count, double currentRe, double currentIm, double f, const double* __restrict s,
               const double* __restrict c, double* __restrict sumRe, double* __restrict sumIm) {
    for (int p = 0; p < count; ++p) {
        sumRe[p] += (currentRe * c[p] - currentIm * s[p]) * f;
        sumIm[p] += (currentRe * s[p] + currentIm * c[p]) * f;
    }
}

KORVANE_ARRAY_KERNEL
void AddETerms(int count, double currentRe, double currentIm, double cosKH,
               const double* __restrict cosTheta, const double* __restrict s,
               const double* __restrict c, const double* __restrict cosArgument,
               double* __restrict sumRe, double* __restrict sumIm) {
    for (int p = 0; p < count; ++p) {
        const double f = cosTheta[p] == 0 ? 0 : (cosArgument[p] - cosKH) / cosTheta[p];
        sumRe[p] += (currentRe * c[p] - currentIm * s[p]) * f;
        sumIm[p] += (currentRe * s[p] + currentIm * c[p]) * f;
    }
}

// The field sums of one block of angles, in the E plane, the H plane or both:
// the phases (and in the E plane the element factors) of all elements at all
// angles in one sine and cosine pass, then element after element (in element
// order, as every angle's sum is taken) its terms added at every angle.
void FieldBlock(const FieldTerms& terms, int count, const double* cosTheta, const double* sinTheta,
                double* eRe, double* eIm, double* hRe, double* hIm) {
    const bool wantE = eRe != nullptr, wantH = hRe != nullptr;
    const int n = terms.Count;
    const int run = wantE ? 2 * count : count;
    double sumERe[AngleBlock], sumEIm[AngleBlock], sumHRe[AngleBlock], sumHIm[AngleBlock];
    for (int p = 0; p < count; ++p) sumERe[p] = sumEIm[p] = sumHRe[p] = sumHIm[p] = 0;
    double argument[ArgumentsPerPass], s[ArgumentsPerPass], c[ArgumentsPerPass];
    // Elements per pass: as many as fit (always at least one).
    const int perPass = ArgumentsPerPass / run;
    for (int firstElement = 1; firstElement <= n; firstElement += perPass) {
        const int elements = n - firstElement + 1 < perPass ? n - firstElement + 1 : perPass;
        FieldArguments(elements, count, wantE, terms.KS + firstElement - 1,
                       terms.KH + firstElement - 1, cosTheta, sinTheta, argument);
        SineCosine(argument, elements * run, s, c);
        for (int e = 0; e < elements; ++e) {
            const int i = firstElement + e;
            const double* elementS = s + e * run;
            const double* elementC = c + e * run;
            if (wantH) {
                AddHTerms(count, terms.CurrentRe[i], terms.CurrentIm[i], terms.OneMinusCosKH[i],
                          elementS, elementC, sumHRe, sumHIm);
            }
            if (wantE) {
                AddETerms(count, terms.CurrentRe[i], terms.CurrentIm[i], terms.CosKH[i], cosTheta,
                          elementS, elementC, elementC + count, sumERe, sumEIm);
            }
        }
    }
    for (int p = 0; p < count; ++p) {
        if (wantE) {
            eRe[p] = 60 * sumERe[p];
            eIm[p] = 60 * sumEIm[p];
        }
        if (wantH) {
            hRe[p] = 60 * sumHRe[p];
            hIm[p] = 60 * sumHIm[p];
        }
    }
}

// The one field kernel: E(theta) of either plane or both at count angles.
void FieldSums(const FieldTerms& terms, int count, const double* cosTheta, const double* sinTheta,
               double* eRe, double* eIm, double* hRe, double* hIm) {
    // The moment method's field, summed over the segments of its last solution.
    if (State.Model == EngineModel::MomentMethod &&
        MomentMethodFieldSums(count, cosTheta, sinTheta, eRe, eIm, hRe, hIm)) {
        return;
    }
    // Angles per block: all elements' arguments of a block in one pass.
    const int perArgument = (eRe ? 2 : 1) * (terms.Count > 0 ? terms.Count : 1);
    int angles = ArgumentsPerPass / perArgument;
    if (angles < 1) angles = 1;
    if (angles > AngleBlock) angles = AngleBlock;
    for (int first = 0; first < count; first += angles) {
        const int block = count - first < angles ? count - first : angles;
        FieldBlock(terms, block, cosTheta + first, sinTheta + first, eRe ? eRe + first : nullptr,
                   eIm ? eIm + first : nullptr, hRe ? hRe + first : nullptr,
                   hIm ? hIm + first : nullptr);
    }
}

// Attenuation below the reference, 0..60 dB, of a field (re, im).
double Attenuation(double re, double im, double reference) {
    double power = re * re + im * im;
    if (!(power > 0)) return 60;  // a zero field lies 60 dB down or more
    double level = 10 * Log10(power) - reference;
    double attenuation = level > 0 ? 0 : -level;
    if (!(attenuation <= 60)) attenuation = 60;
    return attenuation;
}

// The attenuation in the direction (cos theta, sin theta): the forward
// direction itself is the reference direction, 0 dB by definition (its field
// differs from the one just off it, where the reference is taken, by
// rounding and by the curvature of the pattern there).
double AttenuationAt(double cosTheta, double sinTheta, double re, double im, double reference) {
    if (sinTheta == 0 && cosTheta > 0) return 0;
    return Attenuation(re, im, reference);
}

// The level of a field (re, im) in dB relative to the reference, unlimited;
// -1000 for a zero field.
double RelativeLevel(double re, double im, double reference) {
    const double power = re * re + im * im;
    if (!(power > 0) || !std::isfinite(power)) return -1000;
    return 10 * Log10(power) - reference;
}

}  // namespace

void ArrayFields(const FieldTerms& terms, bool ePlane, int count, const double* cosTheta,
                 const double* sinTheta, double* re, double* im) {
    if (ePlane) {
        FieldSums(terms, count, cosTheta, sinTheta, re, im, nullptr, nullptr);
    } else {
        FieldSums(terms, count, cosTheta, sinTheta, nullptr, nullptr, re, im);
    }
}

void ArrayField(const FieldTerms& terms, bool ePlane, double cosTheta, double sinTheta, double& re,
                double& im) {
    ArrayFields(terms, ePlane, 1, &cosTheta, &sinTheta, &re, &im);
}

double ReferenceLevel(const FieldTerms& terms) {
    double sinTheta, cosTheta;
    SineCosine(ReferenceAngle, sinTheta, cosTheta);
    double re, im;
    ArrayField(terms, false, cosTheta, sinTheta, re, im);
    double power = re * re + im * im;
    if (!(power > 0) || !std::isfinite(power)) return -1000;
    return 10 * Log10(power);
}

double ReferenceLevel() {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return ReferenceLevel(terms);
}

double PatternLevel(const FieldTerms& terms, bool ePlane, double theta, double reference) {
    double sinTheta, cosTheta;
    SineCosine(theta, sinTheta, cosTheta);
    double re, im;
    ArrayField(terms, ePlane, cosTheta, sinTheta, re, im);
    return AttenuationAt(cosTheta, sinTheta, re, im, reference);
}

double PatternLevel(Plane plane, double theta, double reference) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return PatternLevel(terms, plane == Plane::E, theta, reference);
}

int ScanAngles(float* angles) {
    int count = 0;
    for (float theta = 0; theta <= ScanEnd && count <= ScanPoints; theta += ScanStep) {
        angles[count++] = theta;
    }
    return count;
}

namespace {

// The scan angles with their cosines and sines: the same for every pass, so
// formed once (for each source of sines and cosines the tests may choose).
struct ScanDirectionTable {
    bool Ready = false;
    int Count = 0;
    double Cos[ScanPoints + 1], Sin[ScanPoints + 1];
};

int ScanDirections(double* cosTheta, double* sinTheta) {
    static ScanDirectionTable tables[4];
    ScanDirectionTable& table = tables[static_cast<int>(SineCosinePathInUse()) & 3];
    if (!table.Ready) {
        float angles[ScanPoints + 1];
        table.Count = ScanAngles(angles);
        double theta[ScanPoints + 1];
        for (int p = 0; p < table.Count; ++p) theta[p] = angles[p];
        SineCosine(theta, table.Count, table.Sin, table.Cos);
        table.Ready = true;
    }
    for (int p = 0; p < table.Count; ++p) {
        cosTheta[p] = table.Cos[p];
        sinTheta[p] = table.Sin[p];
    }
    return table.Count;
}

}  // namespace

int PatternPass(const FieldTerms& terms, bool ePlane, double reference, double* levels) {
    double cosTheta[ScanPoints + 1], sinTheta[ScanPoints + 1];
    const int count = ScanDirections(cosTheta, sinTheta);
    double re[ScanPoints + 1], im[ScanPoints + 1];
    ArrayFields(terms, ePlane, count, cosTheta, sinTheta, re, im);
    for (int p = 0; p < count; ++p) {
        levels[p] = AttenuationAt(cosTheta[p], sinTheta[p], re[p], im[p], reference);
    }
    return count;
}

int PatternPass(Plane plane, double* levels) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return PatternPass(terms, plane == Plane::E, ReferenceLevel(terms), levels);
}

int PatternPasses(const FieldTerms& terms, double reference, double* eLevels, double* hLevels,
                  double* eRelative, double* hRelative) {
    double cosTheta[ScanPoints + 1], sinTheta[ScanPoints + 1];
    const int count = ScanDirections(cosTheta, sinTheta);
    double eRe[ScanPoints + 1], eIm[ScanPoints + 1], hRe[ScanPoints + 1], hIm[ScanPoints + 1];
    FieldSums(terms, count, cosTheta, sinTheta, eRe, eIm, hRe, hIm);
    for (int p = 0; p < count; ++p) {
        eLevels[p] = AttenuationAt(cosTheta[p], sinTheta[p], eRe[p], eIm[p], reference);
        hLevels[p] = AttenuationAt(cosTheta[p], sinTheta[p], hRe[p], hIm[p], reference);
    }
    if (eRelative && hRelative) {
        for (int p = 0; p < count; ++p) {
            eRelative[p] = RelativeLevel(eRe[p], eIm[p], reference);
            hRelative[p] = RelativeLevel(hRe[p], hIm[p], reference);
        }
    }
    return count;
}

int PatternPasses(double* eLevels, double* hLevels, double* eRelative, double* hRelative) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return PatternPasses(terms, ReferenceLevel(terms), eLevels, hLevels, eRelative, hRelative);
}
