/*
 * Turns element lengths, radii and distances into self and mutual impedances, in batches so that
 * the costly functions run over whole arrays. The public functions cut their input into blocks
 * that fit fixed local arrays; the helpers gather the arguments, make one pass for the sines,
 * cosines or integrals, and combine the results. Single-value functions are batches of one on the
 * same path. The self impedance functions and MutualImpedance read the wave number from State, so
 * it must be set before they are called; the rest take k as an argument.
 */
#include "engine/impedance.h"

#include <cfloat>
#include <cmath>

#include "core/design_state.h"
#include "engine/complex_math.h"

namespace {

// The term of (m, g) equals that of (-m, -g): u and v are the same, so each
// element has five distinct points (m, g) = (0, -1), (1, -1), (1, +1),
// (2, -1), (2, +1); the sum takes the terms in their full order m = -2..2,
// g = -1, +1.
constexpr int Points = 5;
constexpr int PointM[Points] = {0, 1, 1, 2, 2};
constexpr int PointG[Points] = {-1, -1, 1, -1, 1};

// Elements whose self impedances are formed side by side: their series all
// run together (MaxSeriesAtOnce of them at most).
constexpr int SelfBlock = MaxSeriesAtOnce / Points;

// count may not exceed SelfBlock, which sizes the local arrays. Point p of element e sits at e *
// Points + p, so one call of each series covers the whole block. sinKh must not be zero, since
// both results are divided by its square.
void SelfImpedanceBlock(double k, int count, const double* sinKh, const double* cosKh,
                        const double* h, const double* a, double* r, double* x) {
    double xu[SelfBlock * Points], v[SelfBlock * Points];
    for (int e = 0; e < count; ++e) {
        for (int p = 0; p < Points; ++p) {
            const int m = PointM[p], g = PointG[p];
            const double z = m * h[e];
            double u = std::sqrt(a[e] * a[e] + z * z) - g * z;
            // For g = +1 and z much larger than a, the subtraction above cancels most digits, so
            // the first two terms of the series in a / z replace it. With a = 0.005 and z = 0.5, u
            // is below a / 10 = 0.0005 and becomes 0.000025 less 6.25e-10. At z = 0, u equals a,
            // so the division by az is not reached.
            if (a[e] / 10 > u) {
                const double az = std::fabs(z);
                u = a[e] * a[e] / (2 * az) - a[e] * a[e] * a[e] * a[e] / (8 * az * az * az);
            }
            xu[e * Points + p] = k * u;
            v[e * Points + p] = g * k * z;
        }
    }
    double pointCi[SelfBlock * Points], pointSi[SelfBlock * Points];
    double pointSin[SelfBlock * Points], pointCos[SelfBlock * Points];
    CosSinIntegrals(xu, count * Points, pointCi, pointSi);
    SineCosine(v, count * Points, pointSin, pointCos);

    for (int e = 0; e < count; ++e) {
        double ci[5][2], si[5][2], cosV[5][2], sinV[5][2];
        for (int p = 0; p < Points; ++p) {
            const int m = PointM[p], gi = PointG[p] < 0 ? 0 : 1, at = e * Points + p;
            ci[m + 2][gi] = pointCi[at];
            si[m + 2][gi] = pointSi[at];
            cosV[m + 2][gi] = pointCos[at];
            sinV[m + 2][gi] = pointSin[at];
            // The same values serve the mirrored point: p = 1, which is (1, -1), fills [3][0]
            // above and [1][1] here. The centre row m = 0 is completed after the loop.
            if (m > 0) {
                ci[2 - m][1 - gi] = pointCi[at];
                si[2 - m][1 - gi] = pointSi[at];
                cosV[2 - m][1 - gi] = pointCos[at];
                sinV[2 - m][1 - gi] = pointSin[at];
            }
        }
        // z = 0: the same point for both g.
        ci[2][1] = ci[2][0];
        si[2][1] = si[2][0];
        cosV[2][1] = cosV[2][0];
        // The phase v is g k z, so its sine changes sign with g, while u and the cosine do not
        // depend on g here.
        sinV[2][1] = -sinV[2][0];
        const double c1 = -4 * cosKh[e];
        // Weights for m = -2..2, symmetric about the centre. For a half-wave element cosKh is 0
        // and they become 1, 0, 2, 0, 1, leaving only the centre and the outermost points.
        const double coefficient[5] = {1, c1, 4 * cosKh[e] * cosKh[e] + 2, c1, 1};
        double sumR = 0, sumX = 0;
        // All ten terms are added although half are mirror copies: doubling five of them would
        // change the order of the additions and could change the last bits of the result.
        for (int m = 0; m < 5; ++m) {
            for (int gi = 0; gi < 2; ++gi) {
                sumR = sumR + coefficient[m] * (cosV[m][gi] * ci[m][gi] - sinV[m][gi] * si[m][gi]);
                sumX = sumX - coefficient[m] * (sinV[m][gi] * ci[m][gi] + cosV[m][gi] * si[m][gi]);
            }
        }
        r[e] = 15 * sumR / (sinKh[e] * sinKh[e]);
        x[e] = 15 * sumX / (sinKh[e] * sinKh[e]);
    }
}

// Pairs whose mutual impedances are formed in one pass over arrays.
constexpr int PairBlock = 64;

// The four distances of every pair and its five phase arguments k R1, k R0,
// k R2, k Rs, k d (each a run of count entries in phase).
KORVANE_ARRAY_KERNEL
void PairDistances(int count, double k, const double* __restrict h1, const double* __restrict h2,
                   const double* __restrict d, double* __restrict r1, double* __restrict r0,
                   double* __restrict r2, double* __restrict rs, double* __restrict phase) {
    // r1, r0 and r2 run from the near end, centre and far end of element 2 to the point half-way
    // out on element 1; rs runs from either end of element 2 to the centre of element 1. With h1 =
    // 0.4, h2 = 0.3 and d = 0.4, rs is 0.5 and r0 is the root of 0.04 + 0.16, about 0.447.
    for (int q = 0; q < count; ++q) {
        const double halfH1 = h1[q] / 2;
        const double dd = d[q] * d[q];
        rs[q] = std::sqrt(h2[q] * h2[q] + dd);
        r1[q] = std::sqrt((h2[q] - halfH1) * (h2[q] - halfH1) + dd);
        r2[q] = std::sqrt((h2[q] + halfH1) * (h2[q] + halfH1) + dd);
        r0[q] = std::sqrt(halfH1 * halfH1 + dd);
    }
    // The runs are spaced by count, not by PairBlock: with count = 3, k R2 of pair 1 is at 2 * 3 +
    // 1 = 7. PairImpedances finds its sines and cosines by the same offsets.
    for (int q = 0; q < count; ++q) {
        phase[q] = k * r1[q];
        phase[count + q] = k * r0[q];
        phase[2 * count + q] = k * r2[q];
        phase[3 * count + q] = k * rs[q];
        phase[4 * count + q] = k * d[q];
    }
}

// The field terms and Simpson sums of every pair from its distances and the
// sines and cosines of its phases.
KORVANE_ARRAY_KERNEL
void PairImpedances(int count, const double* __restrict h1, const double* __restrict s1,
                    const double* __restrict sinHalf1, const double* __restrict s2,
                    const double* __restrict c2, const double* __restrict d,
                    const double* __restrict r1, const double* __restrict r0,
                    const double* __restrict r2, const double* __restrict rs,
                    const double* __restrict sinPhase, const double* __restrict cosPhase,
                    double* __restrict r, double* __restrict x) {
    const double* sin1 = sinPhase;
    const double* sin0 = sinPhase + count;
    const double* sin2 = sinPhase + 2 * count;
    const double* sinS = sinPhase + 3 * count;
    const double* sinD = sinPhase + 4 * count;
    const double* cos1 = cosPhase;
    const double* cos0 = cosPhase + count;
    const double* cos2 = cosPhase + 2 * count;
    const double* cosS = cosPhase + 3 * count;
    const double* cosD = cosPhase + 4 * count;
    for (int q = 0; q < count; ++q) {
        // Field of element 2 half-way out on element 1, and at its centre.
        const double ac = cos1[q] / r1[q] - 2 * c2[q] * cos0[q] / r0[q] + cos2[q] / r2[q];
        const double as = -sin1[q] / r1[q] + 2 * c2[q] * sin0[q] / r0[q] - sin2[q] / r2[q];
        // At the centre of element 1 both ends of element 2 are equally far, hence the doubled rs
        // term. The division needs a d other than zero, and a negative d would flip the sign of
        // the cosine term.
        const double bc = 2 * cosS[q] / rs[q] - 2 * c2[q] * cosD[q] / d[q];
        const double bs = -2 * sinS[q] / rs[q] + 2 * c2[q] * sinD[q] / d[q];
        // Simpson's rule over element 1, weighted by its current.
        const double tc = s1[q] * bc + 4 * sinHalf1[q] * ac;
        // Simpson's weights are 1, 4, 1 for centre, half-way point and tip; the tip term is
        // missing because the current is zero there. The step factor h1 / 6, doubled for the two
        // equal halves of the element, is contained in 10 * h1 below.
        const double ts = s1[q] * bs + 4 * sinHalf1[q] * as;
        r[q] = -10 * h1[q] * ts / (s1[q] * s2[q]);
        x[q] = 10 * h1[q] * tc / (s1[q] * s2[q]);
    }
}

void MutualImpedanceBlock(double k, int count, const ElementTrig* trig, const int* first,
                          const int* second, const double* d, double* r, double* x) {
    // Distances of every pair, then the five phase arguments of every pair,
    // then one sine and cosine pass over them all.
    double h1[PairBlock], s1[PairBlock], sinHalf1[PairBlock], h2[PairBlock], s2[PairBlock],
        c2[PairBlock];
    // Copies the indexed values into contiguous arrays for the kernels. The two roles need
    // different values: sin(kh/2) only from the first element, cos(kh) only from the second.
    for (int q = 0; q < count; ++q) {
        const ElementTrig& e1 = trig[first[q]];
        const ElementTrig& e2 = trig[second[q]];
        h1[q] = e1.Half;
        s1[q] = e1.SinKh;
        sinHalf1[q] = e1.SinHalfKh;
        h2[q] = e2.Half;
        s2[q] = e2.SinKh;
        c2[q] = e2.CosKh;
    }
    double r1[PairBlock], r0[PairBlock], r2[PairBlock], rs[PairBlock];
    double phase[5 * PairBlock], sinPhase[5 * PairBlock], cosPhase[5 * PairBlock];
    PairDistances(count, k, h1, h2, d, r1, r0, r2, rs, phase);
    SineCosine(phase, 5 * count, sinPhase, cosPhase);
    PairImpedances(count, h1, s1, sinHalf1, s2, c2, d, r1, r0, r2, rs, sinPhase, cosPhase, r, x);
}

}  // namespace

void SelfImpedances(int count, const double* sinKh, const double* cosKh, const double* h,
                    const double* a, double* r, double* x) {
    // Read from State on each call, so a caller can set State.WaveNumber for one call and put it
    // back, as the model check does. It is a float there, and the results carry that rounding.
    const double k = State.WaveNumber;
    for (int first = 0; first < count; first += SelfBlock) {
        const int block = count - first < SelfBlock ? count - first : SelfBlock;
        SelfImpedanceBlock(k, block, sinKh + first, cosKh + first, h + first, a + first, r + first,
                           x + first);
    }
}

void SelfImpedance(double sinKh, double cosKh, double h, double a, double& r, double& x) {
    SelfImpedances(1, &sinKh, &cosKh, &h, &a, &r, &x);
}

void ElementTrigs(double k, int count, const double* h, ElementTrig* trig) {
    // k h and k h / 2 of up to 32 elements per pass.
    constexpr int Block = 32;
    for (int first = 0; first < count; first += Block) {
        const int block = count - first < Block ? count - first : Block;
        double argument[2 * Block], s[2 * Block], c[2 * Block];
        // The first half of argument holds k h and the second half k h / 2: with block = 5,
        // element 2 uses entries 2 and 7.
        for (int e = 0; e < block; ++e) {
            argument[e] = k * h[first + e];
            argument[block + e] = k * (h[first + e] / 2);
        }
        SineCosine(argument, 2 * block, s, c);
        for (int e = 0; e < block; ++e) {
            ElementTrig& t = trig[first + e];
            t.Half = h[first + e];
            t.SinKh = s[e];
            t.CosKh = c[e];
            t.SinHalfKh = s[block + e];
        }
    }
}

ElementTrig ElementTrigOf(double k, double h) {
    ElementTrig e;
    ElementTrigs(k, 1, &h, &e);
    return e;
}

void MutualImpedances(double k, int count, const ElementTrig* trig, const int* first,
                      const int* second, const double* d, double* r, double* x) {
    // trig is passed on without an offset because first and second index the whole array, while
    // the per-pair arrays advance with q. 276 pairs make four blocks of 64 and one of 20.
    for (int q = 0; q < count; q += PairBlock) {
        const int block = count - q < PairBlock ? count - q : PairBlock;
        MutualImpedanceBlock(k, block, trig, first + q, second + q, d + q, r + q, x + q);
    }
}

void MutualImpedanceOf(double k, const ElementTrig& e1, const ElementTrig& e2, double d, double& r,
                       double& x) {
    const ElementTrig pair[2] = {e1, e2};
    const int first = 0, second = 1;
    MutualImpedances(k, 1, pair, &first, &second, &d, &r, &x);
}

void MutualImpedance(double h1, double h2, double d, double& r, double& x) {
    const double k = State.WaveNumber;
    MutualImpedanceOf(k, ElementTrigOf(k, h1), ElementTrigOf(k, h2), d, r, x);
}

// QuickEvaluate takes the diagonal as stored, so a changed length or diameter reaches its result
// only after this has run for that element. The mutual entries are not touched here.
void UpdateSelfImpedance(int i) {
    if (i < 1 || i > MaxElements || State.Design.ElementCount < 1 || State.Design.ElementCount > MaxElements ||
        i > State.Design.ElementCount) {
        return;  // no such entry in the packed matrix
    }
    const double k = State.WaveNumber;
    const double h = static_cast<double>(State.Design.ElementLength[i]) / 2;
    const double a = static_cast<double>(State.Design.ElementDiameter[i]) / 2;
    const ElementTrig trig = ElementTrigOf(k, h);
    double r, x;
    SelfImpedance(trig.SinKh, trig.CosKh, h, a, r, x);
    // The packed position depends on the element count as well as on i, so the count must be the
    // one the rest of the matrix was filled for.
    int index = TriIndex(i, i, State.Design.ElementCount);
    State.ZReal[index] = StoredReal(r);
    State.ZImag[index] = StoredReal(x);
}
