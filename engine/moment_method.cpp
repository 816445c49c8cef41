#include "engine/moment_method.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/design_state.h"
#include "engine/complex_math.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double EulerGamma = 0.57721566490153286;
// The speed of light and 2 pi as the induced-EMF model forms the wave number.
constexpr double TwoPiEngine = 6.283185308;
constexpr double Impedance120Pi = 376.99111848;
constexpr double FourPi = 12.566370616;
constexpr double RatioCap = 1e12;
constexpr int MaxUnknowns = MaxElements * MomentMaximumHalfSegments;

int FixedHalfSegments = 0;
int Refinement = 1;

// ---------------------------------------------------------------------------
// E1(jx). Below SeriesLimit from the power series of Ci and Si; above it from
// the auxiliary functions f and g (Ci = f sin x - g cos x, Si = pi/2 - f cos x
// - g sin x): Chebyshev fits of x f(x) and x^2 g(x) on pieces up to
// AsymptoticLimit, made once from the continued fraction of E1, and their
// asymptotic series beyond.

constexpr double SeriesLimit = 4;
constexpr int SeriesTerms = 17;
constexpr int Pieces = 6;
constexpr double PieceEnds[Pieces + 1] = {4, 6, 9, 13.5, 20.25, 30.375, 45.5625};
constexpr double AsymptoticLimit = 45.5625;
constexpr int ChebyshevTerms = 24;

struct AuxiliaryTables {
    double SeriesC[SeriesTerms + 1];  // 1 / (2k (2k)!), k >= 1
    double SeriesS[SeriesTerms + 1];  // 1 / ((2k+1) (2k+1)!), k >= 0
    double F[Pieces][ChebyshevTerms];
    double G[Pieces][ChebyshevTerms];
};

// E1(jx) from its continued fraction (modified Lentz), x >= 2: f + j g.
void AuxiliaryByFraction(double x, double& f, double& g) {
    // b = z + 1, z = jx.
    double bRe = 1, bIm = x;
    const double tiny = 1e-300;
    double cRe = 1 / tiny, cIm = 0;
    // d = 1 / b
    double den = bRe * bRe + bIm * bIm;
    double dRe = bRe / den, dIm = -bIm / den;
    double hRe = dRe, hIm = dIm;
    for (int i = 1; i < 1000; ++i) {
        const double an = -static_cast<double>(i) * i;
        bRe += 2;
        // d = 1 / (an d + b)
        double tRe = an * dRe + bRe, tIm = an * dIm + bIm;
        den = tRe * tRe + tIm * tIm;
        dRe = tRe / den;
        dIm = -tIm / den;
        // c = b + an / c
        den = cRe * cRe + cIm * cIm;
        cRe = bRe + an * cRe / den;
        cIm = bIm - an * cIm / den;
        const double delRe = cRe * dRe - cIm * dIm, delIm = cRe * dIm + cIm * dRe;
        const double nRe = hRe * delRe - hIm * delIm, nIm = hRe * delIm + hIm * delRe;
        hRe = nRe;
        hIm = nIm;
        if (std::fabs(delRe - 1) + std::fabs(delIm) < 1e-16) break;
    }
    // E1(jx) = h e^{-jx} and f + j g = j e^{jx} E1(jx) = j h.
    f = -hIm;
    g = hRe;
}

const AuxiliaryTables& Tables() {
    static const AuxiliaryTables tables = [] {
        AuxiliaryTables t{};
        double factorial = 1;  // (n)!
        for (int n = 1; n <= 2 * SeriesTerms + 1; ++n) {
            factorial *= n;
            if (n % 2 == 0) t.SeriesC[n / 2] = 1 / (n * factorial);
            else t.SeriesS[(n - 1) / 2] = 1 / (n * factorial);
        }
        t.SeriesS[0] = 1;
        for (int piece = 0; piece < Pieces; ++piece) {
            const double a = PieceEnds[piece], b = PieceEnds[piece + 1];
            double fv[ChebyshevTerms], gv[ChebyshevTerms];
            for (int node = 0; node < ChebyshevTerms; ++node) {
                const double y = std::cos(Pi * (node + 0.5) / ChebyshevTerms);
                const double x = (a + b) / 2 + (b - a) / 2 * y;
                double f, g;
                AuxiliaryByFraction(x, f, g);
                fv[node] = x * f;
                gv[node] = x * x * g;
            }
            for (int j = 0; j < ChebyshevTerms; ++j) {
                double sf = 0, sg = 0;
                for (int node = 0; node < ChebyshevTerms; ++node) {
                    const double w = std::cos(Pi * j * (node + 0.5) / ChebyshevTerms);
                    sf += fv[node] * w;
                    sg += gv[node] * w;
                }
                t.F[piece][j] = 2 * sf / ChebyshevTerms;
                t.G[piece][j] = 2 * sg / ChebyshevTerms;
            }
        }
        return t;
    }();
    return tables;
}

double Clenshaw(const double* c, double y) {
    double b1 = 0, b2 = 0;
    for (int j = ChebyshevTerms - 1; j >= 1; --j) {
        const double b0 = 2 * y * b1 - b2 + c[j];
        b2 = b1;
        b1 = b0;
    }
    return y * b1 - b2 + c[0] / 2;
}

// f(x) and g(x), x >= SeriesLimit.
void Auxiliary(const AuxiliaryTables& t, double x, double& f, double& g) {
    if (x >= AsymptoticLimit) {
        const double w = 1 / (x * x);
        // f ~ (1/x) sum (-1)^k (2k)! w^k, g ~ w sum (-1)^k (2k+1)! w^k.
        double sf = 1, sg = 1, termF = 1, termG = 1;
        for (int kk = 1; kk <= 8; ++kk) {
            termF *= -(2.0 * kk) * (2.0 * kk - 1) * w;
            termG *= -(2.0 * kk + 1) * (2.0 * kk) * w;
            sf += termF;
            sg += termG;
        }
        f = sf / x;
        g = sg * w;
        return;
    }
    int piece = 0;
    while (x > PieceEnds[piece + 1]) ++piece;
    const double a = PieceEnds[piece], b = PieceEnds[piece + 1];
    const double y = (2 * x - a - b) / (b - a);
    f = Clenshaw(t.F[piece], y) / x;
    g = Clenshaw(t.G[piece], y) / (x * x);
}

// E1(jx) with the sine and cosine of x given (above SeriesLimit they are
// used; below it they are not needed).
inline void ExpIntegralWith(const AuxiliaryTables& t, double x, double sinX, double cosX,
                            double& re, double& im) {
    if (x < SeriesLimit) {
        const double y = -x * x;
        double c = t.SeriesC[SeriesTerms], s = t.SeriesS[SeriesTerms];
        for (int kk = SeriesTerms - 1; kk >= 1; --kk) {
            c = c * y + t.SeriesC[kk];
            s = s * y + t.SeriesS[kk];
        }
        s = s * y + t.SeriesS[0];
        const double ci = EulerGamma + std::log(x) + c * y;
        const double si = s * x;
        re = -ci;
        im = si - Pi / 2;
        return;
    }
    double f, g;
    Auxiliary(t, x, f, g);
    re = g * cosX - f * sinX;
    im = -(f * cosX + g * sinX);
}

// ---------------------------------------------------------------------------
// The segmentation and the matrix.

struct Element {
    double Half = 0, Radius = 0, Position = 0;
    // Nodes z_0 = 0 .. z_M = h of the half element; segment p is [z_p, z_{p+1}]
    // with sin and cos of k times its length.
    double Z[MomentMaximumHalfSegments + 1] = {};
    double SinD[MomentMaximumHalfSegments] = {}, CosD[MomentMaximumHalfSegments] = {},
           InvSinD[MomentMaximumHalfSegments] = {};
    // Interp[p][n]: the integral of half-basis p (as T's rows take it) times
    // the Lagrange polynomial of interpolation node n of the half element.
    double Interp[MomentMaximumHalfSegments][8] = {};
    int M = 0;
    bool Uniform = true;   // all segments of one length
    double Longest = 0;    // segment
    int First = 0;  // index of its first unknown
};

// What the stored matrix was built from.
struct MatrixInputs {
    bool Known = false;
    int Count = 0;
    uint32_t WaveNumber = 0;
    uint32_t Length[MaxElements + 1] = {}, Diameter[MaxElements + 1] = {},
             Position[MaxElements + 1] = {};
    int M[MaxElements + 1] = {};
};

struct Solution {
    bool Ready = false;
    int Count = 0;
    double K = 0;
    Element Elements[MaxElements + 1];
    int Unknowns = 0;
    double CurrentRe[MaxUnknowns] = {}, CurrentIm[MaxUnknowns] = {};
    // The H-plane element factor (k/2) integral of I(z) dz of every element.
    double FactorHRe[MaxElements + 1] = {}, FactorHIm[MaxElements + 1] = {};
    // The currents State was given, to know the solution still belongs to it.
    float StoredRe[MaxElements + 1] = {}, StoredIm[MaxElements + 1] = {};
    uint32_t Length[MaxElements + 1] = {}, Position[MaxElements + 1] = {},
             Diameter[MaxElements + 1] = {};
};

MatrixInputs Inputs;
Solution Last;
int ElementsRecomputed = 0;
// The matrix (row-major, leading dimension MaxUnknowns), both triangles.
double MatrixRe[MaxUnknowns * MaxUnknowns];
double MatrixIm[MaxUnknowns * MaxUnknowns];

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr int MaxPoints = 2 * MomentMaximumHalfSegments + 1;

// T(p, q) for every test half-basis p of element ti (p = 0: the falling
// segment [0, z_1]; p >= 1: rising on [z_{p-1}, z_p] and falling on
// [z_p, z_{p+1}]) and every point source w_q, q = -mj..mj, of element sj at
// distance rho: 2j times the integral of the basis times e^{-jkR} / R, in
// closed form. t = z_p - w_q at the segment ends; the rising integral over
// [a, b] is (e^{-jk t_a} (E(k u_b) - E(k u_a)) - e^{jk t_a} (E(k v_a) -
// E(k v_b))) / 2j with u = R - t, v = R + t, the falling one (e^{jk t_b}
// (E(k v_a) - E(k v_b)) - e^{-jk t_b} (E(k u_b) - E(k u_a))) / 2j. On one
// element (the same nodes on both sides) the values depend on p and q only
// through the node difference, and are formed once for each.
void ClosedFormT(const AuxiliaryTables& tab, double k, const Element& ti, const Element& sj,
                 double rho, bool sameElement, double* tRe, double* tIm) {
    const int mi = ti.M, mj = sj.M;
    const int points = 2 * mj + 1;
    constexpr int Room = (MomentMaximumHalfSegments + 1) * MaxPoints;
    static thread_local double uRe[Room], uIm[Room], vRe[Room], vIm[Room], pRe[Room], pIm[Room];
    const int combos = (mi + 1) * points;
    const double rr = rho * rho;
    // The distinct values: every combination; on one element of equal
    // segments the node differences d = p - q = -mj..mi+mj; on one graded
    // element the combinations with p >= |q| (node p at z_p against the point
    // at w = -z_|q| is node |q| against -z_p, and against w = +z_q it is
    // node q against +z_p seen from the other side: t changes sign, u and v
    // trade places and so does the sign of sin kt).
    const bool uniformSelf = sameElement && ti.Uniform;
    const bool gradedSelf = sameElement && !ti.Uniform;
    static thread_local int from[Room];
    static thread_local bool flip[Room];
    static thread_local double argument[3 * Room], s[3 * Room], c[3 * Room];
    // The distances along the axis, then the arguments of every one.
    static thread_local double along[3 * Room];
    int distinct = 0;
    if (uniformSelf) {
        distinct = mi + 2 * mj + 1;
        for (int at = 0; at < distinct; ++at) along[at] = (at - mj) * ti.Z[1];  // uniform nodes
        for (int p = 0; p <= mi; ++p) {
            for (int q = 0; q < points; ++q) {
                from[p * points + q] = p - (q - mj) + mj;
                flip[p * points + q] = false;
            }
        }
    } else {
        double w[MaxPoints];
        for (int q = -mj; q <= mj; ++q) w[q + mj] = q >= 0 ? sj.Z[q] : -sj.Z[-q];
        for (int p = 0; p <= mi; ++p) {
            for (int q = 0; q < points; ++q) {
                const int at = p * points + q;
                const int node = q - mj;
                if (gradedSelf && p < (node >= 0 ? node : -node)) continue;
                from[at] = distinct;
                flip[at] = false;
                along[distinct++] = ti.Z[p] - w[q];
            }
        }
        if (gradedSelf) {
            for (int p = 0; p <= mi; ++p) {
                for (int q = 0; q < points; ++q) {
                    const int node = q - mj;
                    if (p >= (node >= 0 ? node : -node)) continue;
                    const int at = p * points + q;
                    if (node >= 0) {
                        from[at] = from[node * points + p + mj];
                        flip[at] = true;
                    } else {
                        from[at] = from[-node * points - p + mj];
                        flip[at] = false;
                    }
                }
            }
        }
    }
    for (int at = 0; at < distinct; ++at) {
        const double t = along[at];
        const double r = std::sqrt(rr + t * t);
        // u = R - t and v = R + t, the one that cancels formed as rho^2 over
        // the other.
        const double big = r + std::fabs(t), small = rr / big;
        const double u = t >= 0 ? small : big, v = t >= 0 ? big : small;
        argument[at] = k * u;
        argument[distinct + at] = k * v;
        argument[2 * distinct + at] = k * t;
    }
    SineCosine(argument, 3 * distinct, s, c);
    static thread_local double eURe[Room], eUIm[Room], eVRe[Room], eVIm[Room];
    for (int at = 0; at < distinct; ++at) {
        ExpIntegralWith(tab, argument[at], s[at], c[at], eURe[at], eUIm[at]);
        ExpIntegralWith(tab, argument[distinct + at], s[distinct + at], c[distinct + at], eVRe[at],
                        eVIm[at]);
    }
    for (int at = 0; at < combos; ++at) {
        const int f = from[at];
        if (flip[at]) {
            uRe[at] = eVRe[f];
            uIm[at] = eVIm[f];
            vRe[at] = eURe[f];
            vIm[at] = eUIm[f];
            pRe[at] = c[2 * distinct + f];
            pIm[at] = -s[2 * distinct + f];
        } else {
            uRe[at] = eURe[f];
            uIm[at] = eUIm[f];
            vRe[at] = eVRe[f];
            vIm[at] = eVIm[f];
            pRe[at] = c[2 * distinct + f];
            pIm[at] = s[2 * distinct + f];
        }
    }
    // Falling parts first, then the rising parts added.
    for (int p = 0; p < mi; ++p) {
        for (int q = 0; q < points; ++q) {
            const int a = p * points + q, b = (p + 1) * points + q;
            const double duRe = uRe[b] - uRe[a], duIm = uIm[b] - uIm[a];
            const double dvRe = vRe[a] - vRe[b], dvIm = vIm[a] - vIm[b];
            const double cb = pRe[b], sb = pIm[b];
            const double w = 1 / ti.SinD[p];
            tRe[p * points + q] = w * ((cb * dvRe - sb * dvIm) - (cb * duRe + sb * duIm));
            tIm[p * points + q] = w * ((cb * dvIm + sb * dvRe) - (cb * duIm - sb * duRe));
        }
    }
    for (int p = 1; p < mi; ++p) {
        for (int q = 0; q < points; ++q) {
            const int a = (p - 1) * points + q, b = p * points + q;
            const double duRe = uRe[b] - uRe[a], duIm = uIm[b] - uIm[a];
            const double dvRe = vRe[a] - vRe[b], dvIm = vIm[a] - vIm[b];
            const double ca = pRe[a], sa = pIm[a];
            const double w = 1 / ti.SinD[p - 1];
            tRe[p * points + q] += w * ((ca * duRe + sa * duIm) - (ca * dvRe - sa * dvIm));
            tIm[p * points + q] += w * ((ca * duIm - sa * duRe) - (ca * dvIm + sa * dvRe));
        }
    }

}

constexpr int GaussOrder = 4;
constexpr double Gauss4X[GaussOrder] = {-0.8611363115940526, -0.3399810435848563,
                                        0.3399810435848563, 0.8611363115940526};
constexpr double Gauss4W[GaussOrder] = {0.3478548451374538, 0.6521451548625461,
                                        0.6521451548625461, 0.3478548451374538};
constexpr double Gauss2X[2] = {-0.5773502691896258, 0.5773502691896258};
constexpr double Gauss2W[2] = {1, 1};

// T(p, q) as ClosedFormT gives it, by Gauss-Legendre quadrature over each
// test segment: for elements far apart compared with their segments, where
// e^{-jkR} / R is smooth along the test element.
KORVANE_ARRAY_KERNEL
void QuadratureT(double k, const Element& ti, const Element& sj, double rho, int order,
                 double* tRe, double* tIm) {
    const double* gaussX = order == 2 ? Gauss2X : Gauss4X;
    const double* gaussW = order == 2 ? Gauss2W : Gauss4W;
    const int mi = ti.M, mj = sj.M;
    const int points = 2 * mj + 1;
    constexpr int Room = MomentMaximumHalfSegments * GaussOrder * MaxPoints;
    static thread_local double kr[Room], invR[Room], s[Room], c[Room];
    double weightUp[MomentMaximumHalfSegments * GaussOrder],
        weightDown[MomentMaximumHalfSegments * GaussOrder];
    const double rr = rho * rho;
    // The shapes at the quadrature points: sin k(z - a) and sin k(b - z).
    static thread_local double shapeArgument[2 * MomentMaximumHalfSegments * GaussOrder],
        shapeSin[2 * MomentMaximumHalfSegments * GaussOrder],
        shapeCos[2 * MomentMaximumHalfSegments * GaussOrder];
    for (int p = 0; p < mi; ++p) {
        const double a = ti.Z[p], b = ti.Z[p + 1], half = (b - a) / 2;
        for (int g = 0; g < order; ++g) {
            const double z = a + half * (gaussX[g] + 1);
            shapeArgument[2 * (p * order + g)] = k * (z - a);
            shapeArgument[2 * (p * order + g) + 1] = k * (b - z);
        }
    }
    SineCosine(shapeArgument, 2 * mi * order, shapeSin, shapeCos);
    double w[MaxPoints];
    for (int q = -mj; q <= mj; ++q) w[q + mj] = q >= 0 ? sj.Z[q] : -sj.Z[-q];
    int at = 0;
    for (int p = 0; p < mi; ++p) {
        const double a = ti.Z[p], b = ti.Z[p + 1], half = (b - a) / 2;
        for (int g = 0; g < order; ++g) {
            const double z = a + half * (gaussX[g] + 1);
            const int gi = p * order + g;
            // Rising and falling shapes at z, over sin of the segment, times
            // the weight.
            weightUp[gi] = gaussW[g] * half * shapeSin[2 * gi] * ti.InvSinD[p];
            weightDown[gi] = gaussW[g] * half * shapeSin[2 * gi + 1] * ti.InvSinD[p];
            double* krRow = kr + at;
            double* invRow = invR + at;
            for (int q = 0; q < points; ++q) {
                const double t = z - w[q];
                const double r = std::sqrt(rr + t * t);
                krRow[q] = k * r;
                invRow[q] = 1 / r;
            }
            at += points;
        }
    }
    SineCosine(kr, at, s, c);
    for (int p = 0; p < mi; ++p) {
        double* rowRe = tRe + p * points;
        double* rowIm = tIm + p * points;
        for (int q = 0; q < points; ++q) rowRe[q] = rowIm[q] = 0;
    }
    for (int p = 0; p < mi; ++p) {
        for (int g = 0; g < order; ++g) {
            const int gi = p * order + g;
            const double* cs = c + gi * points;
            const double* sn = s + gi * points;
            const double* ir = invR + gi * points;
            // 2j e^{-jkR} / R = (2 sin kR + 2j cos kR) / R.
            double* downRe = tRe + p * points;
            double* downIm = tIm + p * points;
            const double wd = 2 * weightDown[gi];
            for (int q = 0; q < points; ++q) {
                downRe[q] += wd * sn[q] * ir[q];
                downIm[q] += wd * cs[q] * ir[q];
            }
            if (p + 1 < mi) {
                double* upRe = tRe + (p + 1) * points;
                double* upIm = tIm + (p + 1) * points;
                const double wu = 2 * weightUp[gi];
                for (int q = 0; q < points; ++q) {
                    upRe[q] += wu * sn[q] * ir[q];
                    upIm[q] += wu * cs[q] * ir[q];
                }
            }
        }
    }
}


// Far pairs: along a test element far from the source the kernel
// e^{-jkR} / R of every source point is smooth (analytic within a strip of
// half-width rho about the axis), so its polynomial through InterpNodes
// Chebyshev points of the half element stands for it, and T(p, q) is the
// sum over the nodes of the kernel there times the integral of half-basis p
// times that node's Lagrange polynomial (Element::Interp, made once for each
// element by eight-point quadrature over every segment).
constexpr int InterpNodes = 6;

double InterpNode(const Element& e, int n) {
    return e.Half / 2 * (1 + std::cos(Pi * (n + 0.5) / InterpNodes));
}

void PrepareInterpolation(double k, Element& e) {
    constexpr double X8[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                              -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                              0.7966664774136267,  0.9602898564975363};
    constexpr double W8[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                              0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                              0.2223810344533745, 0.1012285362903763};
    double node[InterpNodes], scale[InterpNodes];
    for (int n = 0; n < InterpNodes; ++n) node[n] = InterpNode(e, n);
    for (int n = 0; n < InterpNodes; ++n) {
        double d = 1;
        for (int m = 0; m < InterpNodes; ++m) {
            if (m != n) d *= node[n] - node[m];
        }
        scale[n] = 1 / d;
    }
    for (int p = 0; p < e.M; ++p) {
        for (int n = 0; n < InterpNodes; ++n) e.Interp[p][n] = 0;
    }
    // The shapes at the quadrature points: sin k(z - a) and sin k(b - z).
    double argument[2 * 8 * MomentMaximumHalfSegments], sn[2 * 8 * MomentMaximumHalfSegments],
        cs[2 * 8 * MomentMaximumHalfSegments];
    for (int p = 0; p < e.M; ++p) {
        const double a = e.Z[p], b = e.Z[p + 1], half = (b - a) / 2;
        for (int g = 0; g < 8; ++g) {
            const double z = a + half * (X8[g] + 1);
            argument[2 * (8 * p + g)] = k * (z - a);
            argument[2 * (8 * p + g) + 1] = k * (b - z);
        }
    }
    SineCosine(argument, 16 * e.M, sn, cs);
    for (int p = 0; p < e.M; ++p) {
        const double a = e.Z[p], b = e.Z[p + 1], half = (b - a) / 2;
        for (int g = 0; g < 8; ++g) {
            const double z = a + half * (X8[g] + 1);
            const double up = sn[2 * (8 * p + g)] * e.InvSinD[p] * W8[g] * half;
            const double down = sn[2 * (8 * p + g) + 1] * e.InvSinD[p] * W8[g] * half;
            for (int n = 0; n < InterpNodes; ++n) {
                double l = scale[n];
                for (int m = 0; m < InterpNodes; ++m) {
                    if (m != n) l *= z - node[m];
                }
                e.Interp[p][n] += down * l;
                if (p + 1 < e.M) e.Interp[p + 1][n] += up * l;
            }
        }
    }
}

KORVANE_ARRAY_KERNEL
void InterpolatedT(double k, const Element& ti, const Element& sj, double rho, double* tRe,
                   double* tIm) {
    const int mi = ti.M, mj = sj.M;
    const int points = 2 * mj + 1;
    constexpr int Room = InterpNodes * MaxPoints;
    double kr[Room], invR[Room], s[Room], c[Room];
    double w[MaxPoints];
    for (int q = -mj; q <= mj; ++q) w[q + mj] = q >= 0 ? sj.Z[q] : -sj.Z[-q];
    const double rr = rho * rho;
    for (int n = 0; n < InterpNodes; ++n) {
        const double z = InterpNode(ti, n);
        for (int q = 0; q < points; ++q) {
            const double t = z - w[q];
            const double r = std::sqrt(rr + t * t);
            kr[n * points + q] = k * r;
            invR[n * points + q] = 2 / r;
        }
    }
    SineCosine(kr, InterpNodes * points, s, c);
    for (int at = 0; at < InterpNodes * points; ++at) {
        s[at] *= invR[at];
        c[at] *= invR[at];
    }
    for (int p = 0; p < mi; ++p) {
        double* rowRe = tRe + p * points;
        double* rowIm = tIm + p * points;
        for (int q = 0; q < points; ++q) rowRe[q] = rowIm[q] = 0;
        for (int n = 0; n < InterpNodes; ++n) {
            const double f = ti.Interp[p][n];
            const double* sn = s + n * points;
            const double* cs = c + n * points;
            for (int q = 0; q < points; ++q) {
                rowRe[q] += f * sn[q];
                rowIm[q] += f * cs[q];
            }
        }
    }
}

// Elements at least this many of their longest segments apart take their
// reactions by four-point quadrature, beyond FarDistance by two-point
// quadrature (the graded segments beside a centre are up to about twice as
// long as equal ones would be; the error of either stays below 1e-6 of the
// entry), and at least InterpDistance test half-lengths apart by the
// interpolated kernel (its singularities lie rho off the axis, at least
// three half-widths of the interpolation interval away: the error of six
// nodes falls as 6.2^-6 at worst, and is measured below 1e-7 of the row's
// largest entry); the closed form everywhere when the tests ask for it.
constexpr double QuadratureDistance = 3;
constexpr double FarDistance = 16;
constexpr double InterpDistance = 1.5;
constexpr double FarSegment = 0.5;  // k D up to which two points serve
bool ClosedFormEverywhere = false;

// The reactions of the unknowns of test element ti (rows) with those of
// source element sj (columns) at distance rho between their axes, into the
// matrix at (ti.First, sj.First), and into its transposed place as well.
KORVANE_ARRAY_KERNEL
void PairBlock(const AuxiliaryTables& tab, double k, const Element& ti, const Element& sj,
               double rho, bool sameElement) {
    const int mi = ti.M, mj = sj.M;
    const int points = 2 * mj + 1;
    static thread_local double tRe[MomentMaximumHalfSegments * MaxPoints], tIm[MomentMaximumHalfSegments * MaxPoints];
    const double longest = std::fmax(ti.Longest, sj.Longest);
    // Quadrature also needs segments short against the wavelength (k D up
    // to FarSegment for two points, 1 for four).
    const double kd = k * longest;
    if (!sameElement && !ClosedFormEverywhere && rho >= QuadratureDistance * longest && kd <= 1) {
        const bool far = rho >= FarDistance * longest && kd <= FarSegment;
        if (rho >= InterpDistance * ti.Half) InterpolatedT(k, ti, sj, rho, tRe, tIm);
        else QuadratureT(k, ti, sj, rho, far ? 2 : 4, tRe, tIm);
    } else {
        ClosedFormT(tab, k, ti, sj, rho, sameElement, tRe, tIm);
    }
    // Z(p, q) = 2 (j 30) times the sum over the source points of S_q of
    // w T(p, q') / (2j) = 30 sum w T, the source V at node q of segments l
    // (below) and r (above) having weights 1 / sin kl, -(cot kl + cot kr) and
    // 1 / sin kr at its three points.
    double wBelow[MomentMaximumHalfSegments], wNode[MomentMaximumHalfSegments],
        wAbove[MomentMaximumHalfSegments];
    for (int q = 0; q < mj; ++q) {
        const int l = q == 0 ? 0 : q - 1;  // the centre V is [-z_1, z_1]
        wBelow[q] = 30 / sj.SinD[l];
        wAbove[q] = 30 / sj.SinD[q];
        wNode[q] = -30 * (sj.CosD[l] / sj.SinD[l] + sj.CosD[q] / sj.SinD[q]);
    }
    for (int p = 0; p < mi; ++p) {
        const double* rowRe = tRe + p * points;
        const double* rowIm = tIm + p * points;
        for (int q = 0; q < mj; ++q) {
            double re, im;
            const int o = mj;  // index of w_0
            const double wb = wBelow[q], wn = wNode[q], wa = wAbove[q];
            if (q == 0) {
                re = wb * rowRe[o - 1] + wa * rowRe[o + 1] + wn * rowRe[o];
                im = wb * rowIm[o - 1] + wa * rowIm[o + 1] + wn * rowIm[o];
            } else {
                // V at +q (below: q-1, above: q+1) and its mirror at -q.
                re = wb * rowRe[o + q - 1] + wa * rowRe[o + q + 1] + wn * rowRe[o + q] +
                     wa * rowRe[o - q - 1] + wb * rowRe[o - q + 1] + wn * rowRe[o - q];
                im = wb * rowIm[o + q - 1] + wa * rowIm[o + q + 1] + wn * rowIm[o + q] +
                     wa * rowIm[o - q - 1] + wb * rowIm[o - q + 1] + wn * rowIm[o - q];
            }
            const int row = ti.First + p, col = sj.First + q;
            MatrixRe[row * MaxUnknowns + col] = re;
            MatrixIm[row * MaxUnknowns + col] = im;
            if (!sameElement) {
                MatrixRe[col * MaxUnknowns + row] = re;
                MatrixIm[col * MaxUnknowns + row] = im;
            }
        }
    }
}

// LDL^T factorisation of the complex symmetric matrix held in the upper
// triangle of a (leading dimension n), in place, then the solution of
// A x = b into b.
KORVANE_ARRAY_KERNEL
void SymmetricSolve(int n, double* __restrict aRe, double* __restrict aIm, double* __restrict bRe,
                    double* __restrict bIm) {
    // Four pivots at a time: the rows of the four take off the pivots above
    // them among themselves, then every row below takes off all four in one
    // pass over it (the same products as one pivot after another).
    constexpr int Block = 4;
    for (int kk = 0; kk < n; kk += Block) {
        const int bs = n - kk < Block ? n - kk : Block;
        double invRe[Block], invIm[Block];
        for (int b = 0; b < bs; ++b) {
            const int r = kk + b;
            double* rRe = aRe + r * n;
            double* rIm = aIm + r * n;
            const double dRe = rRe[r], dIm = rIm[r];
            const double den = dRe * dRe + dIm * dIm;
            invRe[b] = dRe / den;
            invIm[b] = -dIm / den;
            for (int r2 = r + 1; r2 < kk + bs; ++r2) {
                const double lRe = rRe[r2] * invRe[b] - rIm[r2] * invIm[b];
                const double lIm = rRe[r2] * invIm[b] + rIm[r2] * invRe[b];
                double* tRe = aRe + r2 * n;
                double* tIm = aIm + r2 * n;
                for (int j = r2; j < n; ++j) {
                    tRe[j] -= lRe * rRe[j] - lIm * rIm[j];
                    tIm[j] -= lRe * rIm[j] + lIm * rRe[j];
                }
            }
        }
        const double* pRe[Block];
        const double* pIm[Block];
        for (int b = 0; b < Block; ++b) {
            pRe[b] = aRe + (kk + (b < bs ? b : 0)) * n;
            pIm[b] = aIm + (kk + (b < bs ? b : 0)) * n;
        }
        for (int i = kk + bs; i < n; ++i) {
            double lRe[Block] = {}, lIm[Block] = {};
            for (int b = 0; b < bs; ++b) {
                lRe[b] = pRe[b][i] * invRe[b] - pIm[b][i] * invIm[b];
                lIm[b] = pRe[b][i] * invIm[b] + pIm[b][i] * invRe[b];
            }
            double* iRe = aRe + i * n;
            double* iIm = aIm + i * n;
            if (bs == Block) {
                for (int j = i; j < n; ++j) {
                    iRe[j] -= (lRe[0] * pRe[0][j] - lIm[0] * pIm[0][j]) +
                              (lRe[1] * pRe[1][j] - lIm[1] * pIm[1][j]) +
                              (lRe[2] * pRe[2][j] - lIm[2] * pIm[2][j]) +
                              (lRe[3] * pRe[3][j] - lIm[3] * pIm[3][j]);
                    iIm[j] -= (lRe[0] * pIm[0][j] + lIm[0] * pRe[0][j]) +
                              (lRe[1] * pIm[1][j] + lIm[1] * pRe[1][j]) +
                              (lRe[2] * pIm[2][j] + lIm[2] * pRe[2][j]) +
                              (lRe[3] * pIm[3][j] + lIm[3] * pRe[3][j]);
                }
            } else {
                for (int b = 0; b < bs; ++b) {
                    for (int j = i; j < n; ++j) {
                        iRe[j] -= lRe[b] * pRe[b][j] - lIm[b] * pIm[b][j];
                        iIm[j] -= lRe[b] * pIm[b][j] + lIm[b] * pRe[b][j];
                    }
                }
            }
        }
        for (int b = 0; b < bs; ++b) {
            const int r = kk + b;
            double* rRe = aRe + r * n;
            double* rIm = aIm + r * n;
            for (int j = r + 1; j < n; ++j) {
                const double re = rRe[j] * invRe[b] - rIm[j] * invIm[b];
                const double im = rRe[j] * invIm[b] + rIm[j] * invRe[b];
                rRe[j] = re;
                rIm[j] = im;
            }
        }
    }
    // L y = b (L(j, k) = a(k, j)), then D z = y, then L^T x = z.
    for (int kk = 0; kk < n; ++kk) {
        const double yRe = bRe[kk], yIm = bIm[kk];
        const double* kRe = aRe + kk * n;
        const double* kIm = aIm + kk * n;
        for (int j = kk + 1; j < n; ++j) {
            bRe[j] -= kRe[j] * yRe - kIm[j] * yIm;
            bIm[j] -= kRe[j] * yIm + kIm[j] * yRe;
        }
    }
    for (int kk = 0; kk < n; ++kk) {
        const double dRe = aRe[kk * n + kk], dIm = aIm[kk * n + kk];
        const double re = ComplexDivReal(bRe[kk], bIm[kk], dRe, dIm);
        const double im = ComplexDivImag(bRe[kk], bIm[kk], dRe, dIm);
        bRe[kk] = re;
        bIm[kk] = im;
    }
    for (int kk = n - 1; kk >= 0; --kk) {
        const double* kRe = aRe + kk * n;
        const double* kIm = aIm + kk * n;
        double re = bRe[kk], im = bIm[kk];
        for (int j = kk + 1; j < n; ++j) {
            re -= kRe[j] * bRe[j] - kIm[j] * bIm[j];
            im -= kRe[j] * bIm[j] + kIm[j] * bRe[j];
        }
        bRe[kk] = re;
        bIm[kk] = im;
    }
}

// The integral of half-basis p of element e times cos(k u z) over z >= 0,
// times 2 / sin kD (so that the element factor is the sum of the node
// currents times these): closed form away from u^2 = 1, Gauss-Legendre
// there. cz[j], sz[j] are cos and sin of k u z_j, j = 0..M.
double Rising(double k, double u, double s, double c, double ca, double cb, double sb) {
    return (c * cb + u * s * sb - ca) / (k * (u * u - 1));
}
double Falling(double k, double u, double s, double c, double ca, double sa, double cb) {
    return (-cb + c * ca - u * s * sa) / (k * (u * u - 1));
}

// Within this of u^2 = 1 (directions within about 2.5 degrees of the
// elements' axis) the closed forms lose digits and the quadrature serves.
constexpr double NearAxis = 2e-3;

constexpr int GaussPoints = 8;
constexpr double GaussX[GaussPoints] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                        -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                        0.7966664774136267,  0.9602898564975363};
constexpr double GaussW[GaussPoints] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                        0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                        0.2223810344533745, 0.1012285362903763};

// Integrals over [a, a + D] of sin k(z - a) cos(kuz) (rising) and of
// sin k(a + D - z) cos(kuz) (falling) by quadrature.
void SegmentQuadrature(double k, double u, double a, double d, double& rising, double& falling) {
    rising = falling = 0;
    for (int g = 0; g < GaussPoints; ++g) {
        const double x = (GaussX[g] + 1) / 2 * d;
        const double cu = std::cos(k * u * (a + x));
        rising += GaussW[g] * std::sin(k * x) * cu;
        falling += GaussW[g] * std::sin(k * (d - x)) * cu;
    }
    rising *= d / 2;
    falling *= d / 2;
}

// Element factor of element e at direction cosine u along it: (k/2) times
// the integral of I(z) e^{jkuz} over the element.
void ElementFactor(const Solution& sol, int e, double u, double& re, double& im) {
    const Element& el = sol.Elements[e];
    const double k = sol.K;
    const int m = el.M;
    double z[MomentMaximumHalfSegments + 1], sz[MomentMaximumHalfSegments + 1],
        cz[MomentMaximumHalfSegments + 1];
    for (int j = 0; j <= m; ++j) z[j] = k * u * el.Z[j];
    SineCosine(z, m + 1, sz, cz);
    const bool nearEnd = std::fabs(u * u - 1) < NearAxis;
    re = im = 0;
    for (int j = 0; j < m; ++j) {
        // Segment [z_j, z_{j+1}]: falling part of node j, rising of node j+1.
        double rising, falling;
        if (nearEnd) {
            SegmentQuadrature(k, u, el.Z[j], el.Z[j + 1] - el.Z[j], rising, falling);
        } else {
            rising = Rising(k, u, el.SinD[j], el.CosD[j], cz[j], cz[j + 1], sz[j + 1]);
            falling = Falling(k, u, el.SinD[j], el.CosD[j], cz[j], sz[j], cz[j + 1]);
        }
        rising /= el.SinD[j];
        falling /= el.SinD[j];
        const int node = el.First + j;
        re += sol.CurrentRe[node] * falling;
        im += sol.CurrentIm[node] * falling;
        if (j + 1 < m) {
            re += sol.CurrentRe[node + 1] * rising;
            im += sol.CurrentIm[node + 1] * rising;
        }
    }
    // Both halves (2) and k / 2.
    re *= k;
    im *= k;
}

// The nodes of a half element of M segments: segment p (0 at the centre)
// has a length in proportion to 1 - (1 - t) x^2, x = p / (M - 1), the last
// t = MomentTipTaper of the first, or as little shorter as keeps it
// MomentShortestTipSegmentInRadii radii long (uniform when even that cannot
// be kept). The current near an open end falls steeply, and short segments
// there settle the element's resonance with a quarter of the unknowns equal
// segments would need. The segments beside the delta gap are the longest;
// the gap's reactance depends on their width (as that of NEC-2's
// one-segment source does on its segment), and at this grading the feed
// impedance of the table of designs in the tests is within 1 ohm of NEC-2's
// at its doubled segmentation.
void PlaceNodes(Element& e, int m) {
    e.M = m;
    e.Z[0] = 0;
    e.Z[m] = e.Half;
    double taper = 1;
    // The sum of x^2 over the segments.
    const double squares = m > 1 ? m * (2.0 * m - 1) / (6.0 * (m - 1)) : 0;
    if (m > 1) {
        // The last segment is h t / (M - (1 - t) squares); at least s a when
        // t >= s a (M - squares) / (h - s a squares).
        const double sa = MomentShortestTipSegmentInRadii * e.Radius;
        const double least = sa * (m - squares) / (e.Half - sa * squares);
        taper = std::fmin(1, std::fmax(MomentTipTaper, least));
    }
    e.Uniform = taper == 1;
    if (e.Uniform) {
        for (int p = 1; p < m; ++p) e.Z[p] = e.Half * p / m;
        return;
    }
    const double total = m - (1 - taper) * squares;
    double sum = 0;
    for (int p = 1; p < m; ++p) {
        const double x = (p - 1) / (m - 1.0);
        sum += 1 - (1 - taper) * x * x;
        e.Z[p] = e.Half * sum / total;
    }
}

bool SolutionBelongsToState() {
    if (!Last.Ready || State.Model != EngineModel::MomentMethod) return false;
    if (Last.Count != State.Design.ElementCount) return false;
    for (int i = 1; i <= Last.Count; ++i) {
        if (Last.Length[i] != Bits(State.Design.ElementLength[i]) ||
            Last.Position[i] != Bits(State.Design.ElementSpacing[i]) ||
            Last.Diameter[i] != Bits(State.Design.ElementDiameter[i]) ||
            Bits(Last.StoredRe[i]) != Bits(State.CurrentReal[i]) ||
            Bits(Last.StoredIm[i]) != Bits(State.CurrentImag[i])) {
            return false;
        }
    }
    return true;
}

double CappedRatio(double ratio) {
    if (std::isnan(ratio)) return 1 / RatioCap;
    if (ratio > RatioCap) return RatioCap;
    if (ratio < 1 / RatioCap) return 1 / RatioCap;
    return ratio;
}

}  // namespace

void ExpIntegralImaginary(double x, double& re, double& im) {
    ExpIntegralWith(Tables(), x, std::sin(x), std::cos(x), re, im);
}

void SetMomentClosedFormEverywhere(bool on) {
    ClosedFormEverywhere = on;
    Inputs.Known = false;
}

void SetMomentSegmentation(int fixedHalfSegments, int refinement) {
    FixedHalfSegments = fixedHalfSegments;
    Refinement = refinement < 1 ? 1 : refinement;
    Inputs.Known = false;
}

int MomentHalfSegments(double wavelength, double h, double a, int elements) {
    if (FixedHalfSegments > 0) return FixedHalfSegments;
    const int few = elements < MomentFewElements ? MomentFewElements : elements;
    const double perWavelength =
        MomentSegmentsPerWavelength * 2.0 * MomentFewElements / (few + MomentFewElements);
    int m = static_cast<int>(std::ceil(h / (wavelength / perWavelength) - 1e-9));
    if (m < MomentMinimumHalfSegments) m = MomentMinimumHalfSegments;
    m *= Refinement;
    const int longest = static_cast<int>(std::floor(h / (MomentShortestSegmentInRadii * a)));
    if (m > longest) m = longest;
    if (m < MomentMinimumHalfSegments) return 0;
    if (m > MomentMaximumHalfSegments) m = MomentMaximumHalfSegments;
    return m;
}

std::string MomentMethodProblem() {
    const int n = State.Design.ElementCount;
    const double k = static_cast<float>(static_cast<double>(State.Design.Frequency) * TwoPiEngine /
                                        static_cast<double>(299.7925f));
    const double wavelength = TwoPiEngine / k;
    for (int i = 1; i <= n && i <= MaxElements; ++i) {
        const double h = static_cast<double>(State.Design.ElementLength[i]) / 2;
        const double a = static_cast<double>(State.Design.ElementDiameter[i]) / 2;
        if (MomentHalfSegments(wavelength, h, a, n) == 0) {
            return " ELEMENT " + std::to_string(i) + " IS TOO THICK FOR SEGMENTS OF 4 RADII ";
        }
    }
    return "";
}

void MomentMethodEvaluate(bool reuse) {
    if (State.Design.ElementLength[1] == 0) return;
    EnsureWorkArrays();
    State.MatchType = "";
    State.WaveNumber = StoredReal(static_cast<double>(State.Design.Frequency) * TwoPiEngine /
                                  static_cast<double>(299.7925f));
    const double k = State.WaveNumber;
    const double wavelength = TwoPiEngine / k;
    int n = State.Design.ElementCount;
    if (n < 0) n = 0;
    if (n > MaxElements) n = MaxElements;
    const AuxiliaryTables& tab = Tables();

    Solution& sol = Last;
    sol.Ready = false;
    sol.Count = n;
    sol.K = k;
    int unknowns = 0;
    bool all = !reuse || !Inputs.Known || Inputs.Count != n || Inputs.WaveNumber != Bits(State.WaveNumber);
    bool changed[MaxElements + 1] = {};
    for (int i = 1; i <= n; ++i) {
        Element& e = sol.Elements[i];
        e.Half = static_cast<double>(State.Design.ElementLength[i]) / 2;
        e.Radius = static_cast<double>(State.Design.ElementDiameter[i]) / 2;
        e.Position = State.Design.ElementSpacing[i];
        int m = MomentHalfSegments(wavelength, e.Half, e.Radius, n);
        if (m < 1) m = 1;  // outside the model (the model check refuses it)
        PlaceNodes(e, m);
        e.Longest = 0;
        for (int p = 0; p < m; ++p) e.Longest = std::fmax(e.Longest, e.Z[p + 1] - e.Z[p]);
        for (int p = 0; p < m; ++p) {
            e.SinD[p] = std::sin(k * (e.Z[p + 1] - e.Z[p]));
            e.CosD[p] = std::cos(k * (e.Z[p + 1] - e.Z[p]));
            e.InvSinD[p] = 1 / e.SinD[p];
        }
        PrepareInterpolation(k, e);
        e.First = unknowns;
        unknowns += m;
        if (Inputs.M[i] != m) all = true;
        changed[i] = Inputs.Length[i] != Bits(State.Design.ElementLength[i]) ||
                     Inputs.Diameter[i] != Bits(State.Design.ElementDiameter[i]) ||
                     Inputs.Position[i] != Bits(State.Design.ElementSpacing[i]);
    }
    sol.Unknowns = unknowns;
    int recomputed = 0;
    for (int i = 1; i <= n; ++i) {
        if (all) changed[i] = true;
        if (changed[i]) ++recomputed;
    }
    ElementsRecomputed = recomputed;
    for (int i = 1; i <= n; ++i) {
        for (int j = i; j <= n; ++j) {
            if (!changed[i] && !changed[j]) continue;
            const Element& ei = sol.Elements[i];
            const Element& ej = sol.Elements[j];
            const double rho = i == j ? ei.Radius : std::fabs(ej.Position - ei.Position);
            PairBlock(tab, k, ei, ej, rho, i == j);
        }
    }
    Inputs.Known = true;
    Inputs.Count = n;
    Inputs.WaveNumber = Bits(State.WaveNumber);
    for (int i = 1; i <= n; ++i) {
        Inputs.Length[i] = Bits(State.Design.ElementLength[i]);
        Inputs.Diameter[i] = Bits(State.Design.ElementDiameter[i]);
        Inputs.Position[i] = Bits(State.Design.ElementSpacing[i]);
        Inputs.M[i] = sol.Elements[i].M;
    }

    // Solve with 1 V at the centre node of element 2.
    static double aRe[MaxUnknowns * MaxUnknowns], aIm[MaxUnknowns * MaxUnknowns];
    for (int r = 0; r < unknowns; ++r) {
        std::memcpy(aRe + r * unknowns + r, MatrixRe + r * MaxUnknowns + r,
                    (unknowns - r) * sizeof(double));
        std::memcpy(aIm + r * unknowns + r, MatrixIm + r * MaxUnknowns + r,
                    (unknowns - r) * sizeof(double));
    }
    for (int r = 0; r < unknowns; ++r) sol.CurrentRe[r] = sol.CurrentIm[r] = 0;
    for (int i = 1; i <= n; ++i) State.Excitation[i] = 0;
    if (n >= 2) {
        State.Excitation[2] = 1;
        sol.CurrentRe[sol.Elements[2].First] = 1;
    }
    if (unknowns > 0) SymmetricSolve(unknowns, aRe, aIm, sol.CurrentRe, sol.CurrentIm);

    for (int i = 1; i <= n; ++i) {
        const int first = sol.Elements[i].First;
        State.CurrentReal[i] = StoredReal(sol.CurrentRe[first]);
        State.CurrentImag[i] = StoredReal(sol.CurrentIm[first]);
        ElementFactor(sol, i, 0, sol.FactorHRe[i], sol.FactorHIm[i]);
        sol.StoredRe[i] = State.CurrentReal[i];
        sol.StoredIm[i] = State.CurrentImag[i];
        sol.Length[i] = Bits(State.Design.ElementLength[i]);
        sol.Position[i] = Bits(State.Design.ElementSpacing[i]);
        sol.Diameter[i] = Bits(State.Design.ElementDiameter[i]);
    }
    sol.Ready = true;

    double feedRe = 1, feedIm = 0;
    if (n >= 2) {
        feedRe = sol.CurrentRe[sol.Elements[2].First];
        feedIm = sol.CurrentIm[sol.Elements[2].First];
    }
    State.Results.ZinReal = StoredReal(ComplexDivReal(1, 0, feedRe, feedIm));
    State.Results.ZinImag = StoredReal(ComplexDivImag(1, 0, feedRe, feedIm));

    // Straight ahead and behind: the H-plane sums at theta = 0 and pi.
    double fRe = 0, fIm = 0, bRe = 0, bIm = 0;
    for (int i = 1; i <= n; ++i) {
        const double phase = k * sol.Elements[i].Position;
        const double c = std::cos(phase), s = std::sin(phase);
        const double xr = sol.FactorHRe[i], xi = sol.FactorHIm[i];
        fRe += xr * c - xi * s;
        fIm += xr * s + xi * c;
        bRe += xr * c + xi * s;
        bIm += -xr * s + xi * c;
    }
    fRe *= 60;
    fIm *= 60;
    bRe *= 60;
    bIm *= 60;
    const double forward = fRe * fRe + fIm * fIm, backward = bRe * bRe + bIm * bIm;
    const double gainRatio = CappedRatio(forward / (feedRe * Impedance120Pi) * FourPi);
    double frontToBackRatio;
    if (backward == 0) frontToBackRatio = forward == 0 ? 1 : RatioCap;
    else frontToBackRatio = CappedRatio(forward / backward);
    State.GainRatio = StoredReal(gainRatio);
    State.FrontToBackRatio = StoredReal(frontToBackRatio);
    State.Results.Gain = StoredReal(10 * Log10(gainRatio));
    State.Results.FrontToBack = StoredReal(10 * Log10(frontToBackRatio));
}

bool MomentMethodFieldSums(int count, const double* cosTheta, const double* sinTheta, double* eRe,
                           double* eIm, double* hRe, double* hIm) {
    if (!SolutionBelongsToState()) return false;
    const Solution& sol = Last;
    const int n = sol.Count;
    const double k = sol.K;
    constexpr int Block = 256;
    static thread_local double nodePhase[Block * (MomentMaximumHalfSegments + 1)],
        nodeSin[Block * (MomentMaximumHalfSegments + 1)], nodeCos[Block * (MomentMaximumHalfSegments + 1)];
    for (int first = 0; first < count; first += Block) {
        const int block = count - first < Block ? count - first : Block;
        double sumERe[Block] = {}, sumEIm[Block] = {}, sumHRe[Block] = {}, sumHIm[Block] = {};
        double phase[Block], s[Block], c[Block];
        for (int i = 1; i <= n; ++i) {
            const double ks = k * sol.Elements[i].Position;
            for (int p = 0; p < block; ++p) phase[p] = ks * cosTheta[first + p];
            SineCosine(phase, block, s, c);
            if (hRe) {
                const double xr = sol.FactorHRe[i], xi = sol.FactorHIm[i];
                for (int p = 0; p < block; ++p) {
                    sumHRe[p] += xr * c[p] - xi * s[p];
                    sumHIm[p] += xr * s[p] + xi * c[p];
                }
            }
            if (eRe) {
                // The element factor at u = sin theta of every angle: the
                // phases k u z_j of all its nodes at all angles in one pass.
                const Element& el = sol.Elements[i];
                const int m = el.M;
                const int stride = m + 1;
                for (int p = 0; p < block; ++p) {
                    for (int j = 0; j <= m; ++j) nodePhase[p * stride + j] = k * sinTheta[first + p] * el.Z[j];
                }
                SineCosine(nodePhase, block * stride, nodeSin, nodeCos);
                for (int p = 0; p < block; ++p) {
                    const double u = sinTheta[first + p];
                    double xr, xi;
                    if (std::fabs(u * u - 1) < NearAxis) {
                        ElementFactor(sol, i, u, xr, xi);
                    } else {
                        const double* cz = nodeCos + p * stride;
                        const double* sz = nodeSin + p * stride;
                        // Rising and falling integrals over k (u^2 - 1) (see
                        // Rising, Falling), over sin kD of their segment.
                        const double inv = 1 / (k * (u * u - 1));
                        double sumRe = 0, sumIm = 0;
                        for (int j = 0; j < m; ++j) {
                            const double w = inv * el.InvSinD[j];
                            const double us = u * el.SinD[j];
                            const double rising = (el.CosD[j] * cz[j + 1] + us * sz[j + 1] - cz[j]) * w;
                            const double falling = (el.CosD[j] * cz[j] - us * sz[j] - cz[j + 1]) * w;
                            const int node = el.First + j;
                            sumRe += sol.CurrentRe[node] * falling;
                            sumIm += sol.CurrentIm[node] * falling;
                            if (j + 1 < m) {
                                sumRe += sol.CurrentRe[node + 1] * rising;
                                sumIm += sol.CurrentIm[node + 1] * rising;
                            }
                        }
                        xr = sumRe;
                        xi = sumIm;
                        xr *= k;
                        xi *= k;
                    }
                    const double ct = cosTheta[first + p];
                    xr *= ct;
                    xi *= ct;
                    sumERe[p] += xr * c[p] - xi * s[p];
                    sumEIm[p] += xr * s[p] + xi * c[p];
                }
            }
        }
        for (int p = 0; p < block; ++p) {
            if (eRe) {
                eRe[first + p] = 60 * sumERe[p];
                eIm[first + p] = 60 * sumEIm[p];
            }
            if (hRe) {
                hRe[first + p] = 60 * sumHRe[p];
                hIm[first + p] = 60 * sumHIm[p];
            }
        }
    }
    return true;
}

int MomentUnknowns() {
    return Last.Unknowns;
}

int MomentFirstUnknown(int element) {
    return Last.Elements[element].First;
}

int MomentElementUnknowns(int element) {
    return Last.Elements[element].M;
}

void MomentMatrixEntry(int row, int col, double& re, double& im) {
    re = MatrixRe[row * MaxUnknowns + col];
    im = MatrixIm[row * MaxUnknowns + col];
}

double MomentNode(int element, int p) {
    return Last.Elements[element].Z[p];
}

int MomentElementsRecomputed() {
    return ElementsRecomputed;
}
