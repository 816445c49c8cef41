/*
 * Checks the antenna engine from its cosine and sine integrals up through impedances, the linear
 * solver, the evaluations and the radiation pattern. Inputs and results pass through the global
 * State: a test that uses it resets or loads it, runs CalculateDesign or sets the currents by
 * hand, and reads the results before the next load replaces them. Three kinds of proof are used:
 * tables of known values with tolerances, plain rewrites of the formulas compared by exact
 * equality, and relations that must hold, such as the matrix times the currents giving back the
 * drive. Element and matrix arrays count from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/design_state.h"
#include "engine/complex_math.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"
#include "engine/pattern.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A wavelength of 1 m: k = 2 pi as the evaluation would store it.
void SetUnitWavelength() {
    ResetState();
    State.WaveNumber = static_cast<float>(2 * Pi);
}

// Derived from the stored float instead of returning 1, so that lengths scaled by it match the
// rounded k in State.WaveNumber.
double Wavelength() {
    return 2 * Pi / static_cast<double>(State.WaveNumber);
}

struct Element {
    // Metres. The position is measured along the boom from a common origin and is not the gap to
    // the previous element: 0, 0.4, 0.7 means gaps of 0.4 and 0.3.
    float length, position, diameter;
};

// Only fills in the design, so the caller still has to run CalculateDesign before reading results.
// The list must fit the element arrays; its first entry goes to index 1.
void LoadDesign(float frequency, std::initializer_list<Element> elements) {
    ResetState();
    State.Design.Frequency = frequency;
    int i = 0;
    for (const Element& e : elements) {
        ++i;
        State.Design.ElementLength[i] = e.length;
        State.Design.ElementSpacing[i] = e.position;
        State.Design.ElementDiameter[i] = e.diameter;
    }
    State.Design.ElementCount = static_cast<int16_t>(i);
}

// Element 2 is the driven one, as in the other designs here; the longer element 1 lies behind it
// and the shorter element 3 in front.
void LoadThreeElementReference() {
    LoadDesign(144, {{1.04f, 0, 0.006f}, {0.98f, 0.4f, 0.006f}, {0.92f, 0.7f, 0.006f}});
}

// The reference values of the engine, worked at 64 bits, in one table.
struct ReferenceValue {
    std::string name;
    double computed;
    double expected;
    // For values quoted to few digits this is half a unit in the last digit: 34.4 is held to 0.05
    // and 73.13 to 0.005. Results with an exact closed form are held much tighter.
    double tolerance;
};

// The order of the blocks matters. The impedance rows need the unit wavelength in State, and each
// design's results are copied into the table before the next LoadDesign resets them.
std::vector<ReferenceValue> ComputeReferenceTable() {
    std::vector<ReferenceValue> table;
    double ci, si;
    CosSinIntegral(1, ci, si);
    table.push_back({"Ci(1)", ci, 0.3374039, 1e-6});
    table.push_back({"Si(1)", si, 0.9460831, 1e-6});
    CosSinIntegral(5, ci, si);
    table.push_back({"Ci(5)", ci, -0.1900297, 1e-6});
    table.push_back({"Si(5)", si, 1.5499312, 1e-6});
    CosSinIntegral(10, ci, si);  // 20 terms, denominators beyond 16 bits
    table.push_back({"Ci(10)", ci, -0.0454564, 1e-6});
    table.push_back({"Si(10)", si, 1.6583476, 1e-6});

    SetUnitWavelength();
    const double lambda = Wavelength();
    const double k = State.WaveNumber;
    // A half-length of a quarter wave, about 0.25 m. Here the sine of k h is 1 and the cosine
    // practically 0, the simplest case of the self impedance.
    const double half = Pi / 2 / k;  // k h = pi / 2
    double r, x;
    SelfImpedance(std::sin(k * half), std::cos(k * half), half, 0.001 * lambda, r, x);
    table.push_back({"self R, a = 0.001", r, 73.13, 0.005});
    table.push_back({"self X, a = 0.001", x, 42.17, 0.005});
    // A radius ten times smaller leaves the resistance at 73.13 but moves the reactance from 42.17
    // to 42.51, so this pair shows that the radius reaches the reactance.
    SelfImpedance(std::sin(k * half), std::cos(k * half), half, 0.0001 * lambda, r, x);
    table.push_back({"self R, a = 0.0001", r, 73.13, 0.005});
    table.push_back({"self X, a = 0.0001", x, 42.51, 0.005});

    const struct {
        // The distance is in wavelengths and is scaled by lambda at the call; r and x are the
        // expected ohms for two parallel half-wave elements.
        double d, r, x;
    } mutual[] = {{0.1, 67.5, 7.5}, {0.2, 51.5, -18.8}, {0.25, 40.9, -28.2}, {0.5, -12.6, -30.0}};
    for (const auto& m : mutual) {
        MutualImpedance(half, half, m.d * lambda, r, x);
        std::string at = " at d = " + std::to_string(m.d);
        table.push_back({"mutual R" + at, r, m.r, 0.05});
        table.push_back({"mutual X" + at, x, m.x, 0.05});
    }

    LoadThreeElementReference();
    CalculateDesign();
    table.push_back({"3 elements Zin real", State.Results.ZinReal, 34.4, 0.05});
    table.push_back({"3 elements Zin imag", State.Results.ZinImag, -16.3, 0.05});
    table.push_back({"3 elements gain", State.Results.Gain, 7.54, 0.005});
    table.push_back({"3 elements front-to-back", State.Results.FrontToBack, 23.5, 0.05});

    LoadDesign(144, {{1.04f, 0, 0.006f}, {0.98f, 0.3f, 0.006f}});
    CalculateDesign();
    table.push_back({"2 elements Zin real", State.Results.ZinReal, 32.1, 0.05});
    table.push_back({"2 elements Zin imag", State.Results.ZinImag, 15.3, 0.05});
    table.push_back({"2 elements gain", State.Results.Gain, 6.54, 0.005});
    table.push_back({"2 elements front-to-back", State.Results.FrontToBack, 10.4, 0.05});

    // 1 / (50 - 25j) = (50 + 25j) / (2500 + 625), which is 0.016 + 0.008j.
    table.push_back({"reciprocal real", ComplexDivReal(1, 0, 50, -25), 0.016, 1e-12});
    table.push_back({"reciprocal imag", ComplexDivImag(1, 0, 50, -25), 0.008, 1e-12});
    table.push_back({"Log10(1)", Log10(1), 0, 1e-15});
    table.push_back({"Log10(1000)", Log10(1000), 3, 1e-12});
    table.push_back({"ArcCosh(1)", ArcCosh(1), 0, 1e-15});
    table.push_back({"ArcCosh(cosh 2)", ArcCosh(std::cosh(2.0)), 2, 1e-12});
    table.push_back({"ComplexAbs(3, -4)", ComplexAbs(3, -4), 5, 1e-15});
    return table;
}

TEST(EngineReference, ValuesTable) {
    for (const ReferenceValue& v : ComputeReferenceTable()) {
        EXPECT_NEAR(v.computed, v.expected, v.tolerance) << v.name;
        // Setting the variable to any value prints the table, since only its presence is tested.
        // The rows then appear for passing values too.
        if (std::getenv("KORVANE_SHOW_REFERENCE")) {
            std::printf("%-28s %14.7f %14.7f\n", v.name.c_str(), v.computed, v.expected);
        }
    }
}

// Element 1 has no voltage, so its current is -Z(1,2) I2 / Z(1,1). Putting that into the second
// equation gives the input impedance of element 2 with element 1 eliminated, which must match what
// the solver found.
TEST(EngineReference, TwoElementInputImpedanceFromTheMatrix) {
    LoadDesign(144, {{1.04f, 0, 0.006f}, {0.98f, 0.3f, 0.006f}});
    CalculateDesign();
    // Z(2,2) - Z(1,2)^2 / Z(1,1), from the three stored entries.
    double z11r = State.ZReal[1], z11i = State.ZImag[1];
    double z12r = State.ZReal[2], z12i = State.ZImag[2];
    double z22r = State.ZReal[3], z22i = State.ZImag[3];
    // The square of a complex number without conjugation: (a + jb)^2 = (a^2 - b^2) + 2abj.
    double sqRe = z12r * z12r - z12i * z12i, sqIm = 2 * z12r * z12i;
    double zinRe = z22r - ComplexDivReal(sqRe, sqIm, z11r, z11i);
    double zinIm = z22i - ComplexDivImag(sqRe, sqIm, z11r, z11i);
    // State keeps the matrix entries and the results as floats, so the two routes agree only to
    // rounding and not exactly.
    EXPECT_NEAR(State.Results.ZinReal, zinRe, 1e-3);
    EXPECT_NEAR(State.Results.ZinImag, zinIm, 1e-3);
}

TEST(EngineReference, TriIndex) {
    // Each case is row, column, size, expected index. The upper triangle is packed row by row from
    // 1: with size 3, row 1 takes 1 to 3, so (2,2) is 4 and (3,3) is 6. The column must not be
    // less than the row.
    const int cases[][4] = {{1, 1, 3, 1}, {1, 2, 3, 2},      {1, 3, 3, 3},      {2, 2, 3, 4},
                            {2, 3, 3, 5}, {3, 3, 3, 6},      {1, 1, 1, 1},      {1, 1, 24, 1},
                            {2, 2, 2, 3}, {24, 24, 24, 300}, {23, 24, 24, 299}, {1, 24, 24, 24}};
    for (const auto& c : cases) EXPECT_EQ(TriIndex(c[0], c[1], c[2]), c[3]);
    // The last diagonal entry is also the number of entries in use, 300 for 24 elements.
    for (int n = 1; n <= 24; ++n) EXPECT_EQ(TriIndex(n, n, n), n * (n + 1) / 2);
}

TEST(EngineReference, ComplexSqrt) {
    // Input then expected root. The root with a non-negative real part is wanted, and its
    // imaginary part takes the sign of the input's: -3 - 4j gives 1 - 2j. A negative real number
    // gives a positive imaginary root, and zero gives zero.
    const double cases[][4] = {{4, 0, 2, 0},   {0, 2, 1, 1},  {-4, 0, 0, 2},   {3, 4, 2, 1},
                               {3, -4, 2, -1}, {-3, 4, 1, 2}, {-3, -4, 1, -2}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        double re, im;
        ComplexSqrt(c[0], c[1], re, im);
        EXPECT_NEAR(re, c[2], 1e-12) << c[0] << " " << c[1];
        EXPECT_NEAR(im, c[3], 1e-12) << c[0] << " " << c[1];
    }
}

// The self impedance written out term by term as the formula reads; the
// engine's version evaluates each distinct series once and must agree exactly.
void SelfImpedanceLiteral(double sinKh, double cosKh, double h, double a, double& r, double& x) {
    const double k = State.WaveNumber;
    // The weights of the five positions m h along the element. With k h = pi / 2 the cosine
    // vanishes and they become 1, 0, 2, 0, 1.
    auto coefficient = [&](int m) {
        if (m == -2 || m == 2) return 1.0;
        if (m == -1 || m == 1) return -4 * cosKh;
        return 4 * cosKh * cosKh + 2;
    };
    r = 0;
    x = 0;
    // The order of the ten terms is part of the test: floating-point sums depend on it, and the
    // caller compares the totals with exact equality.
    for (int m = -2; m <= 2; ++m) {
        for (int g = -1; g <= 1; g += 2) {
            double z = m * h;
            double u = std::sqrt(a * a + z * z) - g * z;
            // When g z is positive and far larger than a, the subtraction above loses its digits.
            // For h = 0.49 and a = 1e-6, u is near 5e-13 while doubles near 0.98 lie about 1e-16
            // apart, so two terms of the expansion are used instead. At m = 0, u equals a and this
            // branch is not entered, which keeps az from being a zero divisor.
            if (a / 10 > u) {
                double az = std::fabs(z);
                u = a * a / (2 * az) - a * a * a * a / (8 * az * az * az);
            }
            double xu = k * u;
            double v = g * k * z;
            double ci, si;
            CosSinIntegral(xu, ci, si);
            r = r + coefficient(m) * (std::cos(v) * ci - std::sin(v) * si);
            x = x - coefficient(m) * (std::sin(v) * ci + std::cos(v) * si);
        }
    }
    // The division refers the impedance to the current at the feed, so k h must stay away from
    // multiples of pi. At h = 0.49 the sine is already down to about 0.063.
    r = 15 * r / (sinKh * sinKh);
    x = 15 * x / (sinKh * sinKh);
}

TEST(EngineReference, SelfImpedanceAgreesWithTheTermByTermSum) {
    SetUnitWavelength();
    const double k = State.WaveNumber;
    // Half-length and radius, in wavelengths. The last pair makes the literal form take its
    // small-u expansion, and the others reach half-lengths on both sides of a quarter wave.
    const double cases[][2] = {{0.25, 0.001}, {0.24, 0.003}, {0.6, 0.0001},
                               {0.05, 0.01},  {0.7, 0.02},   {0.49, 1e-6}};
    for (const auto& c : cases) {
        double h = c[0], a = c[1];
        double r1, x1, r2, x2;
        SelfImpedance(std::sin(k * h), std::cos(k * h), h, a, r1, x1);
        SelfImpedanceLiteral(std::sin(k * h), std::cos(k * h), h, a, r2, x2);
        EXPECT_EQ(r1, r2) << h << " " << a;
        EXPECT_EQ(x1, x2) << h << " " << a;
    }
}

TEST(EngineReference, SeriesSideBySideAgreeWithOneAtATime) {
    // 45 needs 72 terms, beyond the factor table.
    const double x[] = {0.001, 0.7, 1, 5, 10, 45, 19.3};
    double ci[MaxSeriesAtOnce], si[MaxSeriesAtOnce];
    CosSinIntegrals(x, 7, ci, si);
    for (int q = 0; q < 7; ++q) {
        double oneCi, oneSi;
        CosSinIntegral(x[q], oneCi, oneSi);
        EXPECT_EQ(ci[q], oneCi) << x[q];
        EXPECT_EQ(si[q], oneSi) << x[q];
    }
}

// More arguments than run side by side are taken in batches, each result as
// one at a time gives it.
TEST(EngineReference, SeriesOfMoreThanOneBatch) {
    // Two full batches and a remainder of three, so both the step from batch to batch and a partly
    // filled last one are covered.
    constexpr int Count = 2 * MaxSeriesAtOnce + 3;
    double x[Count], ci[Count], si[Count];
    // Starts above zero because Ci has no finite value there.
    for (int q = 0; q < Count; ++q) x[q] = 0.35 + 1.7 * q;
    CosSinIntegrals(x, Count, ci, si);
    for (int q = 0; q < Count; ++q) {
        double oneCi, oneSi;
        CosSinIntegral(x[q], oneCi, oneSi);
        EXPECT_EQ(ci[q], oneCi) << x[q];
        EXPECT_EQ(si[q], oneSi) << x[q];
    }
}

// The order of the two half-lengths is significant: the packed matrix holds one entry for a pair,
// so exchanging the arguments in a caller would change the computed currents.
TEST(EngineReference, MutualImpedanceIsNotSymmetricInTheHalfLengths) {
    SetUnitWavelength();
    double r12, x12, r21, x21;
    MutualImpedance(0.26, 0.23, 0.15, r12, x12);
    MutualImpedance(0.23, 0.26, 0.15, r21, x21);
    EXPECT_GT(std::fabs(r12 - r21) + std::fabs(x12 - x21), 1e-3);
    // The prepared form gives the same result.
    const double k = State.WaveNumber;
    double r, x;
    // Takes k and the trigonometric values worked out beforehand, with the half-lengths in the
    // same order as the first call above.
    MutualImpedanceOf(k, ElementTrigOf(k, 0.26), ElementTrigOf(k, 0.23), 0.15, r, x);
    EXPECT_EQ(r, r12);
    EXPECT_EQ(x, x12);
}

TEST(EngineEvaluate, SolveLeavesTheMatrixUnchanged) {
    LoadThreeElementReference();
    CalculateDesign();
    float zRe[MaxMatrix + 1], zIm[MaxMatrix + 1];
    std::memcpy(zRe, State.ZReal, sizeof zRe);
    std::memcpy(zIm, State.ZImag, sizeof zIm);
    // The currents left by CalculateDesign, kept so the direct call to the solver can be held
    // against them.
    float first[2][MaxElements + 1];
    std::memcpy(first[0], State.CurrentReal, sizeof first[0]);
    std::memcpy(first[1], State.CurrentImag, sizeof first[1]);

    // Index 0 is unused, so the 1 is one volt on element 2. The solver works in place: these
    // arrays go in as the drive and come back as the currents.
    float bRe[MaxElements + 1] = {0, 0, 1, 0}, bIm[MaxElements + 1] = {};
    SolveImpedanceSystem(bRe, bIm);
    EXPECT_EQ(std::memcmp(zRe, State.ZReal, sizeof zRe), 0);
    EXPECT_EQ(std::memcmp(zIm, State.ZImag, sizeof zIm), 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(bRe[i], first[0][i]);
        EXPECT_EQ(bIm[i], first[1][i]);
    }
    // Z x reproduces the drive: 0, 1, 0.
    for (int i = 1; i <= 3; ++i) {
        double re = 0, im = 0;
        for (int j = 1; j <= 3; ++j) {
            // Only the upper triangle is stored, so the smaller index has to come first; entry
            // (3,1) is read from (1,3).
            int p = TriIndex(std::min(i, j), std::max(i, j), 3);
            re += State.ZReal[p] * bRe[j] - State.ZImag[p] * bIm[j];
            im += State.ZReal[p] * bIm[j] + State.ZImag[p] * bRe[j];
        }
        EXPECT_NEAR(re, i == 2 ? 1 : 0, 1e-5);
        EXPECT_NEAR(im, 0, 1e-5);
    }
}

// The solver exactly as the square-root method is written out, row by row,
// on a copy of the stored matrix; the engine's version must agree bit for bit.
void SolveLiteral(int n, double* bRe, double* bIm) {
    double uRe[MaxMatrix + 1], uIm[MaxMatrix + 1];
    for (int p = 0; p <= MaxMatrix; ++p) {
        uRe[p] = State.ZReal[p];
        uIm[p] = State.ZImag[p];
    }
    auto at = [n](int i, int j) { return TriIndex(i, j, n); };
    // The real part is held back in a local because the imaginary part still needs the old aRe.
    auto divide = [](double& aRe, double& aIm, double b_re, double b_im) {
        double re = ComplexDivReal(aRe, aIm, b_re, b_im);
        aIm = ComplexDivImag(aRe, aIm, b_re, b_im);
        aRe = re;
    };
    ComplexSqrt(uRe[1], uIm[1], uRe[1], uIm[1]);
    for (int j = 2; j <= n; ++j) divide(uRe[at(1, j)], uIm[at(1, j)], uRe[1], uIm[1]);
    for (int i = 2; i <= n; ++i) {
        const int ii = at(i, i);
        // Takes away the squares of the entries above the diagonal in column i. These must be
        // final, which is why the rows are worked from the top down.
        for (int m = 1; m <= i - 1; ++m) {
            const double re = uRe[at(m, i)], im = uIm[at(m, i)];
            uRe[ii] = uRe[ii] - (re * re - im * im);
            uIm[ii] = uIm[ii] - 2 * re * im;
        }
        ComplexSqrt(uRe[ii], uIm[ii], uRe[ii], uIm[ii]);
        for (int j = i + 1; j <= n; ++j) {
            const int ij = at(i, j);
            // The product of columns j and i over the rows already finished. The subtractions are
            // made one by one and not summed first, since another grouping would round
            // differently.
            for (int m = 1; m <= i - 1; ++m) {
                const int mj = at(m, j), mi = at(m, i);
                uRe[ij] = uRe[ij] - (uRe[mj] * uRe[mi] - uIm[mj] * uIm[mi]);
                uIm[ij] = uIm[ij] - (uRe[mj] * uIm[mi] + uIm[mj] * uRe[mi]);
            }
            divide(uRe[ij], uIm[ij], uRe[ii], uIm[ii]);
        }
    }
    // Forward substitution: each entry needs the finished ones before it.
    divide(bRe[1], bIm[1], uRe[1], uIm[1]);
    for (int i = 2; i <= n; ++i) {
        for (int m = 1; m <= i - 1; ++m) {
            const int mi = at(m, i);
            const double re = uRe[mi] * bRe[m] - uIm[mi] * bIm[m];
            const double im = uRe[mi] * bIm[m] + uIm[mi] * bRe[m];
            bRe[i] = bRe[i] - re;
            bIm[i] = bIm[i] - im;
        }
        divide(bRe[i], bIm[i], uRe[at(i, i)], uIm[at(i, i)]);
    }
    // Back substitution starts here. The last entry was already divided by this diagonal in the
    // forward pass; the second division belongs to U x = y.
    divide(bRe[n], bIm[n], uRe[at(n, n)], uIm[at(n, n)]);
    for (int i = n - 1; i >= 1; --i) {
        for (int j = i + 1; j <= n; ++j) {
            const int ij = at(i, j);
            const double re = uRe[ij] * bRe[j] - uIm[ij] * bIm[j];
            const double im = uRe[ij] * bIm[j] + uIm[ij] * bRe[j];
            bRe[i] = bRe[i] - re;
            bIm[i] = bIm[i] - im;
        }
        divide(bRe[i], bIm[i], uRe[at(i, i)], uIm[at(i, i)]);
    }
}

TEST(EngineEvaluate, SolveAgreesWithTheRowByRowForm) {
    // Even and odd counts, and a right-hand side with every entry set.
    for (int n : {2, 3, 5, 8, 23, 24}) {
        ResetState();
        State.Design.Frequency = 432;
        State.Design.ElementCount = static_cast<int16_t>(n);
        for (int i = 1; i <= n; ++i) {
            State.Design.ElementLength[i] = 0.36f - 0.004f * i;
            // The term in i % 3 makes the gaps uneven, so pairs with the same index difference do
            // not all share one distance and a mixed-up index shows in the result.
            State.Design.ElementSpacing[i] = 0.11f * (i - 1) + 0.003f * (i % 3);
            State.Design.ElementDiameter[i] = 0.004f + 0.0005f * (i % 4);
        }
        CalculateDesign();
        float bRe[MaxElements + 1] = {}, bIm[MaxElements + 1] = {};
        double literalRe[MaxElements + 1] = {}, literalIm[MaxElements + 1] = {};
        for (int i = 1; i <= n; ++i) {
            bRe[i] = 0.5f - 0.03f * i;
            bIm[i] = 0.01f * (i % 5) - 0.02f;
            // Copied from the floats and not computed again in double, so both solvers start from
            // identical numbers.
            literalRe[i] = bRe[i];
            literalIm[i] = bIm[i];
        }
        SolveImpedanceSystem(bRe, bIm);
        SolveLiteral(n, literalRe, literalIm);
        for (int i = 1; i <= n; ++i) {
            // SolveLiteral ends in double while the engine returns floats, so the comparison is
            // made after the same final rounding.
            EXPECT_EQ(bRe[i], static_cast<float>(literalRe[i])) << n << " elements, entry " << i;
            EXPECT_EQ(bIm[i], static_cast<float>(literalIm[i])) << n << " elements, entry " << i;
        }
    }
}

TEST(EngineEvaluate, MatchTypeIsEmptiedByEveryEvaluation) {
    LoadThreeElementReference();
    State.MatchType = "GAMMA";
    CalculateDesign();
    EXPECT_EQ(State.MatchType, "");
    // Filled again because the first evaluation has already cleared it; QuickEvaluate has to do so
    // by itself.
    State.MatchType = "TEE";
    QuickEvaluate();
    EXPECT_EQ(State.MatchType, "");
    EXPECT_EQ(State.WorkArraysReady, True);
}

TEST(EngineEvaluate, NoDesignChangesNothing) {
    // Count and frequency are set but the elements have no dimensions. Both evaluations must then
    // leave State as it was, including the match type they would otherwise clear.
    ResetState();
    State.Design.ElementCount = 3;
    State.Design.Frequency = 144;
    State.MatchType = "FOLDED";
    CalculateDesign();
    QuickEvaluate();
    EXPECT_EQ(State.MatchType, "FOLDED");
    EXPECT_EQ(State.WorkArraysReady, False);
    EXPECT_EQ(State.WaveNumber, 0);
    EXPECT_EQ(State.Results.Gain, 0);
    EXPECT_EQ(State.Results.ZinReal, 0);
}

TEST(EngineEvaluate, QuickEvaluateUsesTheStoredSelfImpedances) {
    LoadThreeElementReference();
    CalculateDesign();
    const float zin = State.Results.ZinReal, gain = State.Results.Gain;
    // With the design unchanged, the stored diagonal is still right and the results must repeat to
    // the last bit.
    QuickEvaluate();
    EXPECT_EQ(State.Results.ZinReal, zin);
    EXPECT_EQ(State.Results.Gain, gain);

    // A longer director: the quick evaluation keeps the old diagonal until
    // UpdateSelfImpedance refreshes it, then agrees with a full evaluation.
    State.Design.ElementLength[3] = 0.95f;
    QuickEvaluate();
    const float stale = State.Results.Gain;
    // Needed after a change to an element's length: without it the diagonal entry still belongs to
    // the old 0.92 m director.
    UpdateSelfImpedance(3);
    QuickEvaluate();
    const float quick = State.Results.Gain;
    CalculateDesign();
    EXPECT_EQ(quick, State.Results.Gain);
    // Shows that the old diagonal really alters the gain; if it did not, the equality above would
    // prove nothing about the refresh.
    EXPECT_NE(stale, State.Results.Gain);
}

TEST(EngineEvaluate, TwentyFourElementsFillThePackedMatrix) {
    ResetState();
    State.Design.Frequency = 144;
    State.Design.ElementCount = 24;
    for (int i = 1; i <= 24; ++i) {
        State.Design.ElementLength[i] = i == 1 ? 1.04f : i == 2 ? 0.98f : 0.93f - 0.002f * i;
        State.Design.ElementSpacing[i] = 0.4f * (i - 1);
        State.Design.ElementDiameter[i] = 0.006f;
    }
    CalculateDesign();
    const double k = State.WaveNumber;
    // The last diagonal entry, 24 x 25 / 2 = 300, belongs to element 24. Its length is 0.93 -
    // 0.048 = 0.882, so h is 0.441, and the radius is half of 0.006.
    double h = static_cast<double>(State.Design.ElementLength[24]) / 2, r, x;
    SelfImpedance(std::sin(k * h), std::cos(k * h), h, 0.003, r, x);
    EXPECT_FLOAT_EQ(State.ZReal[300], static_cast<float>(r));
    EXPECT_FLOAT_EQ(State.ZImag[300], static_cast<float>(x));
    for (float value : {State.Results.ZinReal, State.Results.ZinImag, State.Results.Gain, State.Results.FrontToBack}) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_GT(State.Results.Gain, 10);
}

TEST(EngineFarField, IsolatedHalfWaveGivesTenLogOf120OverR) {
    // Element 1 carries no current; element 2 is a half-wave element fed
    // with one volt, so its current is 1/R.
    ResetState();
    State.Design.ElementCount = 2;
    State.WaveNumber = static_cast<float>(2 * Pi);
    State.Design.ElementLength[1] = State.Design.ElementLength[2] = 0.5f;
    State.Design.ElementSpacing[2] = 0.2f;
    const double resistance = 73.13;
    // Set by hand, with no evaluation run: FarFieldResults works from the currents, lengths,
    // positions and wave number in State.
    State.CurrentReal[2] = static_cast<float>(1 / resistance);
    FarFieldResults();
    // 120 / 73.13 is about 1.641, or 2.15 dB. A single element radiates equally forward and
    // backward, hence the front-to-back ratio of 0.
    EXPECT_NEAR(State.Results.Gain, 10 * std::log10(120 / resistance), 1e-4);
    EXPECT_NEAR(State.Results.Gain, 2.15, 0.005);
    EXPECT_NEAR(State.Results.FrontToBack, 0, 1e-4);
}

TEST(EngineFarField, ZeroFieldsStayFinite) {
    ResetState();
    State.Design.ElementCount = 2;
    State.WaveNumber = static_cast<float>(2 * Pi);
    State.Design.ElementLength[1] = State.Design.ElementLength[2] = 0.5f;
    State.Design.ElementSpacing[2] = 0.25f;  // a quarter wave apart
    // I1 = j, I2 = 1: the fields cancel behind the array.
    State.CurrentImag[1] = 1;
    State.CurrentReal[2] = 1;
    FarFieldResults();
    EXPECT_TRUE(std::isfinite(State.FrontToBackRatio));
    // With practically no backward field the ratio would run towards infinity; it is held at 120
    // dB.
    EXPECT_FLOAT_EQ(State.Results.FrontToBack, 120);

    // No current anywhere: neither field exists.
    State.CurrentImag[1] = 0;
    State.CurrentReal[2] = 0;
    FarFieldResults();
    for (float value : {State.Results.Gain, State.Results.FrontToBack, State.GainRatio, State.FrontToBackRatio}) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_FLOAT_EQ(State.Results.Gain, -120);
    EXPECT_FLOAT_EQ(State.Results.FrontToBack, 0);
}

TEST(EnginePattern, ScanAnglesAndLevels) {
    float angles[ScanPoints + 1];
    ASSERT_EQ(ScanAngles(angles), ScanPoints);
    EXPECT_EQ(angles[0], 0);
    EXPECT_NEAR(angles[ScanPoints - 1], Pi, 1e-5);

    LoadThreeElementReference();
    CalculateDesign();
    // Taken from the currents in State, so it has to follow CalculateDesign and be taken anew for
    // each design.
    const double reference = ReferenceLevel();
    EXPECT_NEAR(PatternLevel(Plane::H, 0, reference), 0, 1e-6);
    EXPECT_NEAR(PatternLevel(Plane::E, 0, reference), 0, 1e-6);
    // Straight behind in the H plane: the front-to-back ratio.
    EXPECT_NEAR(PatternLevel(Plane::H, angles[ScanPoints - 1], reference), State.Results.FrontToBack, 1e-3);

    double h[ScanPoints + 1], e[ScanPoints + 1];
    ASSERT_EQ(PatternPass(Plane::H, h), ScanPoints);
    ASSERT_EQ(PatternPass(Plane::E, e), ScanPoints);
    for (int p = 0; p < ScanPoints; ++p) {
        EXPECT_GE(h[p], 0);
        // Deep nulls are cut off at 60 dB, so a zero field still gives a finite level.
        EXPECT_LE(h[p], 60);
        EXPECT_GE(e[p], 0);
        EXPECT_LE(e[p], 60);
    }
    // The E plane of a dipole array has its null at 90 degrees.
    EXPECT_GT(e[120], h[120]);
}

TEST(EnginePattern, PassesGiveThePointLevelsExactly) {
    // A pass over all angles, a two-plane pass and the point-wise level agree
    // to the last bit, for the reference design and a long beam.
    for (int design = 0; design < 2; ++design) {
        if (design == 0) {
            LoadThreeElementReference();
        } else {
            ResetState();
            State.Design.Frequency = 432;
            State.Design.ElementCount = 24;
            for (int i = 1; i <= 24; ++i) {
                State.Design.ElementLength[i] = 0.35f - 0.003f * i;
                State.Design.ElementSpacing[i] = 0.12f * (i - 1);
                State.Design.ElementDiameter[i] = 0.004f;
            }
        }
        CalculateDesign();
        float angles[ScanPoints + 1];
        ASSERT_EQ(ScanAngles(angles), ScanPoints);
        const double reference = ReferenceLevel();
        double h[ScanPoints + 1], e[ScanPoints + 1], bothE[ScanPoints + 1], bothH[ScanPoints + 1];
        ASSERT_EQ(PatternPass(Plane::H, h), ScanPoints);
        ASSERT_EQ(PatternPass(Plane::E, e), ScanPoints);
        // The E plane comes first in this call; exchanging the two buffers would swap the planes
        // without a compile error.
        ASSERT_EQ(PatternPasses(bothE, bothH), ScanPoints);
        for (int p = 0; p < ScanPoints; ++p) {
            EXPECT_EQ(h[p], PatternLevel(Plane::H, angles[p], reference)) << design << " " << p;
            EXPECT_EQ(e[p], PatternLevel(Plane::E, angles[p], reference)) << design << " " << p;
            EXPECT_EQ(bothE[p], e[p]) << design << " " << p;
            EXPECT_EQ(bothH[p], h[p]) << design << " " << p;
        }
    }
}

TEST(EnginePattern, EPlaneFactorIsZeroAcrossTheBoom) {
    LoadThreeElementReference();
    CalculateDesign();
    FieldTerms terms;
    PrepareFieldTerms(terms);
    double re, im;
    // The flag selects the E plane, and the two numbers are the cosine and sine of the angle.
    // Passing exactly 0 and 1 avoids the small remainder that the cosine of a rounded pi / 2
    // leaves.
    ArrayField(terms, true, 0, 1, re, im);
    EXPECT_EQ(re, 0);
    EXPECT_EQ(im, 0);
    EXPECT_EQ(PatternLevel(terms, true, Pi / 2, ReferenceLevel(terms)), 60);
    // The forward field of FarFieldResults is the H-plane sum at theta = 0.
    ArrayField(terms, false, 1, 0, re, im);
    // The feed voltage is 1 V, so the real part of the feed current stands for the input power.
    double gainRatio = (re * re + im * im) / (State.CurrentReal[2] * 376.99111848) * 12.566370616;
    EXPECT_FLOAT_EQ(State.GainRatio, static_cast<float>(gainRatio));
}

TEST(EnginePattern, LevelsAboveTheForwardLevelCountAsZero) {
    // The reference design turned round: its main lobe points backwards.
    LoadDesign(144, {{0.92f, 0, 0.006f}, {0.98f, 0.3f, 0.006f}, {1.04f, 0.7f, 0.006f}});
    CalculateDesign();
    // Without a stronger backward field the next check would not test the cut-off at 0 dB.
    ASSERT_LT(State.Results.FrontToBack, 0);
    const double reference = ReferenceLevel();
    EXPECT_EQ(PatternLevel(Plane::H, Pi, reference), 0);
    EXPECT_NEAR(PatternLevel(Plane::H, 0, reference), 0, 1e-6);
}

}  // namespace
