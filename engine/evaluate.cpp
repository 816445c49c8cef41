#include "engine/evaluate.h"

#include <cmath>
#include <cstring>

#include "engine/complex_math.h"
#include "engine/impedance.h"
#include "engine/pattern.h"

namespace {

// Row operations of the factorisation over a run of entries j = 0..count-1;
// each entry is computed exactly as it would be on its own.
// a(j) <- a(j) / root, complex, with the root's squared magnitude given.
KORVANE_ARRAY_KERNEL
void DivideRow(int count, double rootRe, double rootIm, double denominator, double* __restrict aRe,
               double* __restrict aIm) {
    for (int j = 0; j < count; ++j) {
        const double re = (aRe[j] * rootRe + aIm[j] * rootIm) / denominator;
        const double im = (aIm[j] * rootRe - aRe[j] * rootIm) / denominator;
        aRe[j] = re;
        aIm[j] = im;
    }
}

// a(j) <- a(j) - p(j) * (re, im), complex.
KORVANE_ARRAY_KERNEL
void SubtractProducts(int count, double re, double im, const double* __restrict pRe,
                      const double* __restrict pIm, double* __restrict aRe,
                      double* __restrict aIm) {
    for (int j = 0; j < count; ++j) {
        aRe[j] -= pRe[j] * re - pIm[j] * im;
        aIm[j] -= pRe[j] * im + pIm[j] * re;
    }
}

constexpr double TwoPi = 6.283185308;
constexpr double Impedance120Pi = 376.99111848;
constexpr double FourPi = 12.566370616;
// The power ratios are kept within 1e-12 .. 1e12 (-120 .. +120 dB): a zero
// backward field (an infinite front-to-back ratio) gives +120 dB, a zero
// forward field -120 dB, and nothing non-finite is ever stored.
constexpr double RatioCap = 1e12;

double CappedRatio(double ratio) {
    if (std::isnan(ratio)) return 1 / RatioCap;
    if (ratio > RatioCap) return RatioCap;
    if (ratio < 1 / RatioCap) return 1 / RatioCap;
    return ratio;
}

// Element count as the engine uses it: never beyond the work arrays.
int EngineCount() {
    int n = State.ElementCount;
    if (n < 0) return 0;
    if (n > MaxElements) return MaxElements;
    return n;
}

// What each mutual entry of the stored matrix was last computed from, and
// the values it was given. An entry is taken as it stands only while its
// inputs (element count, wave number, both lengths, both positions) and its
// stored value are exactly these; anything else about it, whoever changed
// it, makes the next evaluation compute it again.
struct MutualEntryInputs {
    bool Known = false;
    int16_t Count = 0;
    float WaveNumber = 0;
    float Length1 = 0, Length2 = 0;
    float Position1 = 0, Position2 = 0;
    float StoredReal = 0, StoredImag = 0;
};
MutualEntryInputs MutualInputs[MaxMatrix + 1];
int MutualEntriesLastComputed = 0;

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool EntryStillHolds(const MutualEntryInputs& known, int n, int i, int j, int index) {
    return known.Known && known.Count == n && SameBits(known.WaveNumber, State.WaveNumber) &&
           SameBits(known.Length1, State.ElementLength[i]) &&
           SameBits(known.Length2, State.ElementLength[j]) &&
           SameBits(known.Position1, State.ElementSpacing[i]) &&
           SameBits(known.Position2, State.ElementSpacing[j]) &&
           SameBits(known.StoredReal, State.ZReal[index]) &&
           SameBits(known.StoredImag, State.ZImag[index]);
}

// The mutual entries of the stored matrix: every pair (all), or only those
// whose inputs differ from what they were computed from.
void FillMutualEntries(bool all, double k, int n, const ElementTrig* trig) {
    ElementTrig first[MaxMatrix], second[MaxMatrix];
    double distance[MaxMatrix] = {}, r[MaxMatrix], x[MaxMatrix];
    int entryIndex[MaxMatrix], entryI[MaxMatrix], entryJ[MaxMatrix];
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            const int index = TriIndex(i, j, n);
            if (!all && EntryStillHolds(MutualInputs[index], n, i, j, index)) continue;
            first[count] = trig[i];
            second[count] = trig[j];
            distance[count] = static_cast<double>(State.ElementSpacing[j]) -
                              static_cast<double>(State.ElementSpacing[i]);
            entryIndex[count] = index;
            entryI[count] = i;
            entryJ[count] = j;
            ++count;
        }
    }
    MutualImpedances(k, count, first, second, distance, r, x);
    for (int q = 0; q < count; ++q) {
        const int index = entryIndex[q], i = entryI[q], j = entryJ[q];
        State.ZReal[index] = StoredReal(r[q]);
        State.ZImag[index] = StoredReal(x[q]);
        MutualEntryInputs& known = MutualInputs[index];
        known.Known = true;
        known.Count = static_cast<int16_t>(n);
        known.WaveNumber = State.WaveNumber;
        known.Length1 = State.ElementLength[i];
        known.Length2 = State.ElementLength[j];
        known.Position1 = State.ElementSpacing[i];
        known.Position2 = State.ElementSpacing[j];
        known.StoredReal = State.ZReal[index];
        known.StoredImag = State.ZImag[index];
    }
    MutualEntriesLastComputed = count;
}

// The one evaluation kernel behind CalculateDesign (full) and QuickEvaluate.
void Evaluate(bool full) {
    if (State.ElementLength[1] == 0) return;
    EnsureWorkArrays();
    State.MatchType = "";
    State.WaveNumber =
        StoredReal(static_cast<double>(State.Frequency) * TwoPi / static_cast<double>(299.7925f));
    const double k = State.WaveNumber;
    const int n = EngineCount();

    // Each element's own sines and cosines, once per evaluation.
    double half[MaxElements + 1] = {};
    for (int i = 1; i <= n; ++i) half[i] = static_cast<double>(State.ElementLength[i]) / 2;
    ElementTrig trig[MaxElements + 1];
    ElementTrigs(k, n, half + 1, trig + 1);

    if (full) {
        double sinKh[MaxElements], cosKh[MaxElements], radius[MaxElements];
        double r[MaxElements], x[MaxElements];
        for (int i = 1; i <= n; ++i) {
            sinKh[i - 1] = trig[i].SinKh;
            cosKh[i - 1] = trig[i].CosKh;
            radius[i - 1] = static_cast<double>(State.ElementDiameter[i]) / 2;
        }
        SelfImpedances(n, sinKh, cosKh, half + 1, radius, r, x);
        for (int i = 1; i <= n; ++i) {
            int index = TriIndex(i, i, n);
            State.ZReal[index] = StoredReal(r[i - 1]);
            State.ZImag[index] = StoredReal(x[i - 1]);
        }
    }

    // A full evaluation computes every mutual entry; a quick one only those
    // whose elements changed (after a one-element change, its row and column).
    FillMutualEntries(full, k, n, trig);

    for (int i = 1; i <= n; ++i) State.Excitation[i] = 0;
    State.Excitation[2] = 1;
    for (int i = 1; i <= n; ++i) {
        State.CurrentReal[i] = State.Excitation[i];
        State.CurrentImag[i] = 0;
    }
    SolveImpedanceSystem(State.CurrentReal, State.CurrentImag);

    const double i2Re = State.CurrentReal[2], i2Im = State.CurrentImag[2];
    State.ZinReal = StoredReal(ComplexDivReal(1, 0, i2Re, i2Im));
    State.ZinImag = StoredReal(ComplexDivImag(1, 0, i2Re, i2Im));
    FarFieldResults();
}

}  // namespace

void EnsureWorkArrays() {
    if (State.WorkArraysReady) return;
    for (int i = 0; i <= MaxElements; ++i) {
        State.CurrentReal[i] = 0;
        State.CurrentImag[i] = 0;
        State.Excitation[i] = 0;
    }
    for (int i = 0; i <= MaxMatrix; ++i) {
        State.ZReal[i] = 0;
        State.ZImag[i] = 0;
    }
    State.WorkArraysReady = True;
}

void CalculateDesign() {
    Evaluate(true);
}

void QuickEvaluate() {
    Evaluate(false);
}

int MutualEntriesComputed() {
    return MutualEntriesLastComputed;
}

void FarFieldResults() {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    // Straight ahead and straight behind, in one pass.
    const double cosTheta[2] = {1, -1}, sinTheta[2] = {0, 0};
    double re[2], im[2];
    ArrayFields(terms, false, 2, cosTheta, sinTheta, re, im);
    const double forward = re[0] * re[0] + im[0] * im[0];
    const double backward = re[1] * re[1] + im[1] * im[1];

    double gainRatio =
        forward / (static_cast<double>(State.CurrentReal[2]) * Impedance120Pi) * FourPi;
    gainRatio = CappedRatio(gainRatio);
    double frontToBackRatio;
    if (backward == 0) {
        frontToBackRatio = forward == 0 ? 1 : RatioCap;
    } else {
        frontToBackRatio = CappedRatio(forward / backward);
    }
    State.GainRatio = StoredReal(gainRatio);
    State.FrontToBackRatio = StoredReal(frontToBackRatio);
    State.Gain = StoredReal(10 * Log10(gainRatio));
    State.FrontToBack = StoredReal(10 * Log10(frontToBackRatio));
}

void SolveImpedanceSystem(float* bRe, float* bIm) {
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
        uRe[p] = State.ZReal[p];
        uIm[p] = State.ZImag[p];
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
        DivideRow(n - m, rootRe, rootIm, rootRe * rootRe + rootIm * rootIm, mRe + m + 1,
                  mIm + m + 1);
        for (int i = m + 1; i <= n; ++i) {
            const double re = mRe[i], im = mIm[i];
            const int pii = row[i] + i;
            uRe[pii] -= re * re - im * im;
            uIm[pii] -= 2 * re * im;
            SubtractProducts(n - i, re, im, mRe + i + 1, mIm + i + 1, uRe + row[i] + i + 1,
                             uIm + row[i] + i + 1);
        }
    }

    // Forward substitution, U^T y = b: y(m) is finished, then its products
    // are taken off the entries below it, in ascending m for each entry.
    for (int m = 1; m <= n; ++m) {
        divide(xRe[m], xIm[m], uRe[row[m] + m], uIm[row[m] + m]);
        SubtractProducts(n - m, xRe[m], xIm[m], uRe + row[m] + m + 1, uIm + row[m] + m + 1,
                         xRe + m + 1, xIm + m + 1);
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
