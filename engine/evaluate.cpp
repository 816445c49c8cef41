#include "engine/evaluate.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/complex_math.h"
#include "engine/constants.h"
#include "engine/impedance.h"
#include "engine/moment_method.h"
#include "engine/pattern.h"

namespace {

// a <- a / b, complex.
inline void Divide(double& aRe, double& aIm, double bRe, double bIm) {
    double re = ComplexDivReal(aRe, aIm, bRe, bIm);
    double im = ComplexDivImag(aRe, aIm, bRe, bIm);
    aRe = re;
    aIm = im;
}

// Eight neighbouring entries of a row, handled by one operation: each lane
// is rounded exactly as it would be on its own.
typedef double Lanes __attribute__((vector_size(8 * sizeof(double))));
constexpr int LaneCount = 8;

// Room after the last packed entry, so that a run of lanes may read past it.
constexpr int MatrixPadding = LaneCount;

// Factorisation Z = U^T U of the packed working matrix in place (entry (i, j)
// at row[i] + j), then forward substitution U^T y = b. Row i of U is formed
// when the rows above it are finished: each of its entries starts from Z and
// takes off the products of the rows m = 1..i-1 in ascending order, held in a
// register until it is divided by the diagonal (the row-by-row form, with the
// terms of each entry in the same order). Then y(m) is finished and its
// products are taken off the entries below it, in ascending m for each entry.
KORVANE_ARRAY_KERNEL
void FactoriseAndSubstitute(int n, const int* row, double* __restrict uRe, double* __restrict uIm,
                            double* __restrict xRe, double* __restrict xIm) {
    for (int i = 1; i <= n; ++i) {
        const int pii = row[i] + i;
        double dRe = uRe[pii], dIm = uIm[pii];
        for (int m = 1; m < i; ++m) {
            const double re = uRe[row[m] + i], im = uIm[row[m] + i];
            dRe -= re * re - im * im;
            dIm -= 2 * re * im;
        }
        double rootRe, rootIm;
        ComplexSqrt(dRe, dIm, rootRe, rootIm);
        uRe[pii] = rootRe;
        uIm[pii] = rootIm;
        const double denominator = rootRe * rootRe + rootIm * rootIm;
        for (int j = i + 1; j <= n; j += LaneCount) {
            Lanes aRe, aIm;
            std::memcpy(&aRe, uRe + row[i] + j, sizeof aRe);
            std::memcpy(&aIm, uIm + row[i] + j, sizeof aIm);
            for (int m = 1; m < i; ++m) {
                const double re = uRe[row[m] + i], im = uIm[row[m] + i];
                Lanes pRe, pIm;
                std::memcpy(&pRe, uRe + row[m] + j, sizeof pRe);
                std::memcpy(&pIm, uIm + row[m] + j, sizeof pIm);
                aRe -= pRe * re - pIm * im;
                aIm -= pRe * im + pIm * re;
            }
            const Lanes qRe = (aRe * rootRe + aIm * rootIm) / denominator;
            const Lanes qIm = (aIm * rootRe - aRe * rootIm) / denominator;
            const int lanes = n - j + 1;
            if (lanes >= LaneCount) {
                std::memcpy(uRe + row[i] + j, &qRe, sizeof qRe);
                std::memcpy(uIm + row[i] + j, &qIm, sizeof qIm);
            } else {
                // The last run of the row: its own lanes only, the next row's
                // entries after it stay as they are.
                double re[LaneCount], im[LaneCount];
                std::memcpy(re, &qRe, sizeof qRe);
                std::memcpy(im, &qIm, sizeof qIm);
                for (int lane = 0; lane < lanes; ++lane) {
                    uRe[row[i] + j + lane] = re[lane];
                    uIm[row[i] + j + lane] = im[lane];
                }
            }
        }
    }
    for (int m = 1; m <= n; ++m) {
        Divide(xRe[m], xIm[m], uRe[row[m] + m], uIm[row[m] + m]);
        const double yRe = xRe[m], yIm = xIm[m];
        const double* mRe = uRe + row[m];
        const double* mIm = uIm + row[m];
        for (int i = m + 1; i <= n; ++i) {
            xRe[i] -= mRe[i] * yRe - mIm[i] * yIm;
            xIm[i] -= mRe[i] * yIm + mIm[i] * yRe;
        }
    }
}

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
    int n = State.Design.ElementCount;
    if (n < 0) return 0;
    if (n > MaxElements) return MaxElements;
    return n;
}

// What the mutual entries of the stored matrix were last computed from, and
// the values they were given. After every fill each mutual entry (i, j)
// holds the mutual impedance of the element count, wave number, lengths and
// positions recorded here, so an entry is taken as it stands only while
// these inputs of both its elements and its stored value are exactly the
// same; anything else about it, whoever changed it, makes the next
// evaluation compute it again.
struct MutualMatrixInputs {
    bool Known = false;
    int16_t Count = 0;
    uint32_t WaveNumber = 0;
    uint32_t Length[MaxElements + 1] = {}, Position[MaxElements + 1] = {};
    uint32_t StoredReal[MaxMatrix + 1] = {}, StoredImag[MaxMatrix + 1] = {};
};
MutualMatrixInputs MutualInputs;
int MutualEntriesLastComputed = 0;

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The mutual entries of the stored matrix: every pair (all), or only those
// whose inputs differ from what they were computed from.
void FillMutualEntries(bool all, double k, int n, const ElementTrig* trig) {
    MutualMatrixInputs& known = MutualInputs;
    const int size = TriIndex(n, n, n);
    all = all || !known.Known || known.Count != n || known.WaveNumber != Bits(State.WaveNumber);
    bool changed[MaxElements + 1] = {};
    bool overwritten = false;
    if (!all) {
        for (int i = 1; i <= n; ++i) {
            changed[i] = known.Length[i] != Bits(State.Design.ElementLength[i]) ||
                         known.Position[i] != Bits(State.Design.ElementSpacing[i]);
        }
        // The diagonal is not a mutual entry: whatever it holds now counts.
        for (int i = 1; i <= n; ++i) {
            const int index = TriIndex(i, i, n);
            known.StoredReal[index] = Bits(State.ZReal[index]);
            known.StoredImag[index] = Bits(State.ZImag[index]);
        }
        overwritten =
            std::memcmp(known.StoredReal + 1, State.ZReal + 1, size * sizeof(float)) != 0 ||
            std::memcmp(known.StoredImag + 1, State.ZImag + 1, size * sizeof(float)) != 0;
    }

    int first[MaxMatrix], second[MaxMatrix];
    double distance[MaxMatrix], r[MaxMatrix], x[MaxMatrix];
    int entryIndex[MaxMatrix];
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            const int index = TriIndex(i, j, n);
            if (!all && !changed[i] && !changed[j] &&
                (!overwritten || (known.StoredReal[index] == Bits(State.ZReal[index]) &&
                                  known.StoredImag[index] == Bits(State.ZImag[index])))) {
                continue;
            }
            first[count] = i;
            second[count] = j;
            distance[count] = static_cast<double>(State.Design.ElementSpacing[j]) -
                              static_cast<double>(State.Design.ElementSpacing[i]);
            entryIndex[count] = index;
            ++count;
        }
    }
    MutualEntriesLastComputed = count;
    if (count > 0) MutualImpedances(k, count, trig, first, second, distance, r, x);
    for (int q = 0; q < count; ++q) {
        const int index = entryIndex[q];
        State.ZReal[index] = StoredReal(r[q]);
        State.ZImag[index] = StoredReal(x[q]);
    }
    known.Known = true;
    known.Count = static_cast<int16_t>(n);
    known.WaveNumber = Bits(State.WaveNumber);
    for (int i = 1; i <= n; ++i) {
        known.Length[i] = Bits(State.Design.ElementLength[i]);
        known.Position[i] = Bits(State.Design.ElementSpacing[i]);
    }
    std::memcpy(known.StoredReal + 1, State.ZReal + 1, size * sizeof(float));
    std::memcpy(known.StoredImag + 1, State.ZImag + 1, size * sizeof(float));
}

// The one evaluation kernel behind CalculateDesign (full) and QuickEvaluate.
void Evaluate(bool full) {
    if (State.Design.ElementLength[1] == 0) return;
    EnsureWorkArrays();
    State.MatchType = "";
    State.WaveNumber = StoredReal(WaveNumber(static_cast<double>(State.Design.Frequency)));
    const double k = State.WaveNumber;
    const int n = EngineCount();

    // Each element's own sines and cosines, once per evaluation.
    double half[MaxElements + 1] = {};
    for (int i = 1; i <= n; ++i) half[i] = static_cast<double>(State.Design.ElementLength[i]) / 2;
    ElementTrig trig[MaxElements + 1];
    ElementTrigs(k, n, half + 1, trig + 1);

    if (full) {
        double sinKh[MaxElements], cosKh[MaxElements], radius[MaxElements];
        double r[MaxElements], x[MaxElements];
        for (int i = 1; i <= n; ++i) {
            sinKh[i - 1] = trig[i].SinKh;
            cosKh[i - 1] = trig[i].CosKh;
            radius[i - 1] = static_cast<double>(State.Design.ElementDiameter[i]) / 2;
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
    State.Results.ZinReal = StoredReal(ComplexDivReal(1, 0, i2Re, i2Im));
    State.Results.ZinImag = StoredReal(ComplexDivImag(1, 0, i2Re, i2Im));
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
    State.Results.Model = State.Model;
    if (State.Model == EngineModel::MomentMethod) {
        MomentMethodEvaluate(false);
        return;
    }
    Evaluate(true);
}

void QuickEvaluate() {
    State.Results.Model = State.Model;
    if (State.Model == EngineModel::MomentMethod) {
        MomentMethodEvaluate(true);
        return;
    }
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
    State.Results.Gain = StoredReal(10 * Log10(gainRatio));
    State.Results.FrontToBack = StoredReal(10 * Log10(frontToBackRatio));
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
    double uRe[MaxMatrix + 1 + MatrixPadding], uIm[MaxMatrix + 1 + MatrixPadding];
    for (int p = 1; p <= size; ++p) {
        uRe[p] = State.ZReal[p];
        uIm[p] = State.ZImag[p];
    }
    for (int p = size + 1; p <= size + MatrixPadding; ++p) uRe[p] = uIm[p] = 0;

    // Entry (i, j) lies at row[i] + j, row[i] = TriIndex(i, 0, n).
    int row[MaxElements + 1];
    for (int i = 1; i <= n; ++i) row[i] = TriIndex(i, 0, n);
    FactoriseAndSubstitute(n, row, uRe, uIm, xRe, xIm);

    // Back substitution, U x = y.
    Divide(xRe[n], xIm[n], uRe[row[n] + n], uIm[row[n] + n]);
    for (int i = n - 1; i >= 1; --i) {
        for (int j = i + 1; j <= n; ++j) {
            const int pij = row[i] + j;
            const double re = uRe[pij] * xRe[j] - uIm[pij] * xIm[j];
            const double im = uRe[pij] * xIm[j] + uIm[pij] * xRe[j];
            xRe[i] -= re;
            xIm[i] -= im;
        }
        Divide(xRe[i], xIm[i], uRe[row[i] + i], uIm[row[i] + i]);
    }

    for (int i = 1; i <= n; ++i) {
        bRe[i] = StoredReal(xRe[i]);
        bIm[i] = StoredReal(xIm[i]);
    }
}
