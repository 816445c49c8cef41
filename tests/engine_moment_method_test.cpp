// The thin-wire moment-method model: its exponential integral, its agreement
// with the induced-EMF method at one basis function per element, the
// convergence of its segmentation, its results through the evaluation and the
// pattern passes, its refusals, and its accuracy against NEC-2.
//
// KORVANE_NEC_TABLE=1 makes MomentAccuracy.AgainstNec2 rerun nec2c on every
// design and print the rows of the stored table (tests/nec_accuracy.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/complex_math.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"
#include "engine/model_check.h"
#include "engine/moment_method.h"
#include "engine/nec_deck.h"
#include "engine/pattern.h"
#include "tests/reference_design.h"
#include "tests/yagi_families.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// Every test starts from the rule's segmentation and the induced-EMF model.
class MomentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        SetMomentSegmentation(0, 1);
    }
    void TearDown() override {
        SetMomentClosedFormEverywhere(false);
        SetMomentSegmentation(0, 1);
        ResetState();
    }
};

struct Figures {
    double ZinReal, ZinImag, Gain, FrontToBack;
};

Figures Evaluate(EngineModel model) {
    State.Model = model;
    CalculateDesign();
    return {State.Results.ZinReal, State.Results.ZinImag, State.Results.Gain,
            State.Results.FrontToBack};
}

// ---------------------------------------------------------------------------

TEST(ExpIntegral, CosineAndSineIntegralsAgainstTables) {
    // Ci(x), Si(x) to ten places (Abramowitz and Stegun, table 5.1 and 5.2).
    const struct {
        double X, Ci, Si;
    } cases[] = {
        {0.5, -0.1777840788, 0.4931074180}, {1, 0.3374039229, 0.9460830704},
        {2, 0.4229808288, 1.6054129768},
        {5, -0.1900297497, 1.5499312449},   {10, -0.0454564330, 1.6583475942},
        {20, 0.0444198208, 1.5482417010},   {50, -0.0056283863, 1.5516170724},
    };
    for (const auto& c : cases) {
        double re, im;
        ExpIntegralImaginary(c.X, re, im);
        EXPECT_NEAR(-re, c.Ci, 2e-9) << c.X;
        EXPECT_NEAR(im + Pi / 2, c.Si, 2e-9) << c.X;
    }
}

TEST(ExpIntegral, AgreesWithTheSeriesOfTheInducedEmfEngineAcrossEveryPiece) {
    // The engine's power series is exact to rounding up to about x = 12; the
    // exponential integral changes method at 4, 6, 9.
    double worst = 0;
    for (double x = 0.01; x < 12; x += 0.0137) {
        double ci, si, re, im;
        CosSinIntegral(x, ci, si);
        ExpIntegralImaginary(x, re, im);
        worst = std::fmax(worst, std::fabs(-re - ci) + std::fabs(im + Pi / 2 - si));
    }
    EXPECT_LT(worst, 1e-9);
    // And it is continuous where the pieces meet (up to 45.5625).
    for (double edge : {4.0, 6.0, 9.0, 13.5, 20.25, 30.375, 45.5625}) {
        double re1, im1, re2, im2;
        ExpIntegralImaginary(edge * (1 - 1e-12), re1, im1);
        ExpIntegralImaginary(edge * (1 + 1e-12), re2, im2);
        EXPECT_NEAR(re1, re2, 1e-11) << edge;
        EXPECT_NEAR(im1, im2, 1e-11) << edge;
    }
}

// ---------------------------------------------------------------------------
// One basis function per element: the induced-EMF method with exact
// integration.

// The induced-EMF mutual impedance of two sinusoidal elements, the field of
// element 2 integrated along element 1 by Simpson's rule at many points.
void DirectMutual(double k, double h1, double h2, double d, double& r, double& x) {
    const int steps = 4000;
    double sumR = 0, sumX = 0;
    for (int s = 0; s <= steps; ++s) {
        const double z = -h1 + 2 * h1 * s / steps;
        const double w = (s == 0 || s == steps) ? 1 : (s % 2 ? 4 : 2);
        // e^{-jkR} / R from element 2's ends and centre, with the weights
        // of its sinusoidal current.
        double fieldCos = 0, fieldSin = 0;
        const double at[3] = {z - h2, z + h2, z}, weight[3] = {1, 1, -2 * std::cos(k * h2)};
        for (int q = 0; q < 3; ++q) {
            const double rr = std::sqrt(d * d + at[q] * at[q]);
            fieldCos += weight[q] * std::cos(k * rr) / rr;
            fieldSin += weight[q] * std::sin(k * rr) / rr;
        }
        const double current = std::sin(k * (h1 - std::fabs(z)));
        // Z = j30 / (sin kh1 sin kh2) * integral of I1 (cos - j sin).
        sumR += w * current * fieldSin;
        sumX += w * current * fieldCos;
    }
    const double scale = 30 * (2 * h1 / steps) / 3 / (std::sin(k * h1) * std::sin(k * h2));
    r = scale * sumR;
    x = scale * sumX;
}

TEST_F(MomentTest, OneBasisPerElementIsTheInducedEmfMethodIntegratedExactly) {
    PutTwentyFourElementDesign();
    SetMomentSegmentation(1, 1);
    Evaluate(EngineModel::MomentMethod);
    ASSERT_EQ(MomentUnknowns(), 24);
    const double k = State.WaveNumber;
    double worstSelf = 0, worstMutual = 0;
    for (int i = 1; i <= 24; ++i) {
        const double h = State.Design.ElementLength[i] / 2.0;
        double r, x, re, im;
        SelfImpedance(std::sin(k * h), std::cos(k * h), h, State.Design.ElementDiameter[i] / 2.0, r, x);
        MomentMatrixEntry(i - 1, i - 1, re, im);
        worstSelf = std::fmax(worstSelf, std::hypot(re - r, im - x));
        for (int j = i + 1; j <= 24; j += 5) {
            const double h2 = State.Design.ElementLength[j] / 2.0;
            const double d = State.Design.ElementSpacing[j] - static_cast<double>(State.Design.ElementSpacing[i]);
            DirectMutual(k, h, h2, d, r, x);
            MomentMatrixEntry(i - 1, j - 1, re, im);
            worstMutual = std::fmax(worstMutual, std::hypot(re - r, im - x));
            double reT, imT;
            MomentMatrixEntry(j - 1, i - 1, reT, imT);
            EXPECT_EQ(re, reT);
            EXPECT_EQ(im, imT);
        }
    }
    std::printf("one basis per element: self within %.2g ohm of the closed form, mutual within "
                "%.2g ohm of a 4000-step integration\n",
                worstSelf, worstMutual);
    EXPECT_LT(worstSelf, 1e-6);
    EXPECT_LT(worstMutual, 1e-5);
}

TEST_F(MomentTest, OneBasisPerElementGivesTheInducedEmfImpedanceWhereItsIntegrationIsExact) {
    // Elements far apart (5 wavelengths): the three-point Simpson rule of the
    // induced-EMF engine integrates their mutual impedance closely, and both
    // models drive the same matrix.
    State.Design.Frequency = 299.7925f;
    State.Design.ElementCount = 3;
    const float lengths[] = {0.5f, 0.47f, 0.45f};
    for (int i = 1; i <= 3; ++i) {
        State.Design.ElementLength[i] = lengths[i - 1];
        State.Design.ElementSpacing[i] = 5.0f * (i - 1);
        State.Design.ElementDiameter[i] = 0.004f;
    }
    const Figures emf = Evaluate(EngineModel::InducedEmf);
    SetMomentSegmentation(1, 1);
    const Figures mom = Evaluate(EngineModel::MomentMethod);
    EXPECT_NEAR(mom.ZinReal, emf.ZinReal, 0.01);
    EXPECT_NEAR(mom.ZinImag, emf.ZinImag, 0.01);
    // Gain differs by the peak-current factor: the induced-EMF field takes
    // the centre current for the sinusoid's peak, 1 / sin^2 kh in power.
    const double kh = State.WaveNumber * 0.47 / 2;
    EXPECT_NEAR(mom.Gain - emf.Gain, -10 * std::log10(std::sin(kh) * std::sin(kh)), 0.01);
}

// ---------------------------------------------------------------------------

TEST_F(MomentTest, LoneDipolesHaveTheResistanceOfTheirThicknessAndATrueGain) {
    // A dipole on its own (a reflector 30 wavelengths away).
    const struct {
        double Length, Diameter, RMin, RMax, GainMin, GainMax;
    } cases[] = {
        {0.5, 0.002, 82, 88, 2.14, 2.20},  // half wave, thin: 73 ohms only when infinitely thin
        // NEC-2 (extended kernel, 21 and 41 segments) gives 106.3 and 110.7
        // ohms for the thick half wave, 20.7 and 20.0 for the short dipole.
        {0.5, 0.02, 100, 112, 2.14, 2.25},
        {0.3, 0.002, 19, 21.5, 1.76, 1.95},  // short: the short-dipole limit is 1.76 dBi
    };
    for (const auto& c : cases) {
        ResetState();
        State.Design.Frequency = 299.7925f;
        State.Design.ElementCount = 2;
        State.Design.ElementLength[1] = 0.5f;
        State.Design.ElementDiameter[1] = 0.002f;
        State.Design.ElementSpacing[2] = 30;
        State.Design.ElementLength[2] = static_cast<float>(c.Length);
        State.Design.ElementDiameter[2] = static_cast<float>(c.Diameter);
        const Figures f = Evaluate(EngineModel::MomentMethod);
        EXPECT_GT(f.ZinReal, c.RMin) << c.Length << " " << c.Diameter;
        EXPECT_LT(f.ZinReal, c.RMax) << c.Length << " " << c.Diameter;
        EXPECT_GT(f.Gain, c.GainMin) << c.Length << " " << c.Diameter;
        EXPECT_LT(f.Gain, c.GainMax) << c.Length << " " << c.Diameter;
    }
}

// Loads each reference design in turn: the engine's two, and the examples.
std::vector<std::string> ReferenceDesignNames() {
    return {"3 elements", "24 elements", "BEAM20M", "YAGI6M2", "REF144"};
}

bool LoadReference(const std::string& name);

TEST_F(MomentTest, DoublingTheSegmentsMovesTheResultsLittle) {
    for (const std::string& name : ReferenceDesignNames()) {
        ResetState();
        if (!LoadReference(name)) continue;
        SetMomentSegmentation(0, 1);
        const Figures rule = Evaluate(EngineModel::MomentMethod);
        const int unknowns = MomentUnknowns();
        SetMomentSegmentation(0, 2);
        const Figures doubled = Evaluate(EngineModel::MomentMethod);
        EXPECT_GT(MomentUnknowns(), unknowns) << name;
        std::printf("%-12s %3d unknowns: doubled moves gain %+.3f dB, Zin %+.2f %+.2fj ohm, F/B %+.2f dB\n",
                    name.c_str(), unknowns, doubled.Gain - rule.Gain, doubled.ZinReal - rule.ZinReal,
                    doubled.ZinImag - rule.ZinImag, doubled.FrontToBack - rule.FrontToBack);
        EXPECT_LT(std::fabs(doubled.Gain - rule.Gain), 0.02) << name;
        EXPECT_LT(std::hypot(doubled.ZinReal - rule.ZinReal, doubled.ZinImag - rule.ZinImag), 0.5)
            << name;
    }
}

// The far field against the input power: the field of the solved currents
// integrated over the whole sphere must carry the power the feed delivers
// (the model is lossless), or the gain formula is wrong. The field at a
// direction of direction cosines u along the elements and b along the boom
// is the E-plane sum asked for with "sin theta" = u and "cos theta" = b,
// over b (the factor the E plane applies) and times the sine of the angle
// from the elements.
TEST_F(MomentTest, RadiatedPowerOverTheSphereIsTheInputPower) {
    for (const char* name : {"3 elements", "BEAM20M", "YAGI6M2"}) {
        ResetState();
        ASSERT_TRUE(LoadReference(name)) << name;
        Evaluate(EngineModel::MomentMethod);
        constexpr int Nu = 96, Nphi = 192;
        // Gauss-Legendre nodes in u by Newton's method on P_n.
        double node[Nu], weight[Nu];
        for (int i = 0; i < Nu; ++i) {
            double x = std::cos(Pi * (i + 0.75) / (Nu + 0.5)), dp = 1;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1, p1 = x;
                for (int n = 2; n <= Nu; ++n) {
                    const double p2 = ((2 * n - 1) * x * p1 - (n - 1) * p0) / n;
                    p0 = p1;
                    p1 = p2;
                }
                dp = Nu * (x * p1 - p0) / (x * x - 1);
                const double step = p1 / dp;
                x -= step;
                if (std::fabs(step) < 1e-15) break;
            }
            node[i] = x;
            weight[i] = 2 / ((1 - x * x) * dp * dp);
        }
        double power = 0;
        for (int i = 0; i < Nu; ++i) {
            const double u = node[i];
            double b[Nphi], us[Nphi], eRe[Nphi], eIm[Nphi];
            for (int j = 0; j < Nphi; ++j) {
                const double phi = 2 * Pi * (j + 0.5) / Nphi;
                b[j] = std::sqrt(1 - u * u) * std::cos(phi);
                us[j] = u;
            }
            ASSERT_TRUE(MomentMethodFieldSums(Nphi, b, us, eRe, eIm, nullptr, nullptr)) << name;
            for (int j = 0; j < Nphi; ++j) {
                const double field2 = (eRe[j] * eRe[j] + eIm[j] * eIm[j]) / (b[j] * b[j]) * (1 - u * u);
                power += weight[i] * (2 * Pi / Nphi) * field2;
            }
        }
        // Gain = 4 pi |field|^2 / (120 pi Re I) with I the feed current at 1 V.
        const double zr = State.Results.ZinReal, zi = State.Results.ZinImag;
        const double feedRe = zr / (zr * zr + zi * zi);
        const double ratio = power / (120 * Pi * feedRe);
        std::printf("%-12s radiated over input power %.5f (%+.4f dB)\n", name, ratio,
                    10 * std::log10(ratio));
        EXPECT_NEAR(10 * std::log10(ratio), 0, 0.01) << name;
    }
}

// The graded segments of every design of the NEC-2 table: lengths falling
// from the centre to the tip, the last MomentTipTaper of the first or, where
// that would be shorter than 2 radii, exactly 2 radii; the equal segments of
// the rule never under 4 radii on average.
TEST_F(MomentTest, SegmentsFallTowardsTheTipsAndNeverUnderTwoRadii) {
    int tapered = 0, held = 0;
    for (const YagiFamilyDesign& design : YagiFamilies) {
        ResetState();
        PutYagiFamilyDesign(design);
        Evaluate(EngineModel::MomentMethod);
        for (int i = 1; i <= design.Elements; ++i) {
            const int m = MomentElementUnknowns(i);
            const double h = State.Design.ElementLength[i] / 2.0, a = State.Design.ElementDiameter[i] / 2.0;
            ASSERT_GE(m, MomentMinimumHalfSegments) << design.Name;
            EXPECT_GE(h / m, MomentShortestSegmentInRadii * a * (1 - 1e-9)) << design.Name << " " << i;
            EXPECT_EQ(MomentNode(i, 0), 0);
            EXPECT_NEAR(MomentNode(i, m), h, 1e-12 * h);
            double previous = 1e300;
            for (int p = 0; p < m; ++p) {
                const double length = MomentNode(i, p + 1) - MomentNode(i, p);
                EXPECT_LE(length, previous * (1 + 1e-12)) << design.Name << " " << i << " " << p;
                previous = length;
            }
            const double first = MomentNode(i, 1), last = h - MomentNode(i, m - 1);
            EXPECT_GE(last, MomentShortestTipSegmentInRadii * a * (1 - 1e-9)) << design.Name << " " << i;
            if (std::fabs(last / first - MomentTipTaper) < 1e-9) {
                ++tapered;
            } else {
                EXPECT_NEAR(last, MomentShortestTipSegmentInRadii * a, 1e-9 * a) << design.Name << " " << i;
                EXPECT_GT(last / first, MomentTipTaper) << design.Name << " " << i;
                ++held;
            }
        }
    }
    // Both cases occur in the table (thin VHF elements taper fully, the
    // 1296 MHz ones are held at 2 radii).
    EXPECT_GT(tapered, 0);
    EXPECT_GT(held, 0);
}

TEST_F(MomentTest, QuadratureOfDistantPairsAgreesWithTheClosedForm) {
    for (const char* name : {"3 elements", "24 elements", "BEAM20M", "YAGI6M2"}) {
        ResetState();
        ASSERT_TRUE(LoadReference(name)) << name;
        SetMomentClosedFormEverywhere(false);
        const Figures mixed = Evaluate(EngineModel::MomentMethod);
        SetMomentClosedFormEverywhere(true);
        const Figures closed = Evaluate(EngineModel::MomentMethod);
        EXPECT_NEAR(mixed.ZinReal, closed.ZinReal, 1e-3) << name;
        EXPECT_NEAR(mixed.ZinImag, closed.ZinImag, 1e-3) << name;
        EXPECT_NEAR(mixed.Gain, closed.Gain, 1e-4) << name;
        EXPECT_NEAR(mixed.FrontToBack, closed.FrontToBack, 1e-3) << name;
    }
}

// Entry by entry: every reaction taken by quadrature or by the interpolated
// kernel against the closed form, at the rule's segments and at twice them.
TEST_F(MomentTest, EveryDistantReactionAgreesWithTheClosedForm) {
    for (const char* name : {"24 elements", "BEAM20M", "YAGI6M2"}) {
        for (int refinement : {1, 2}) {
            ResetState();
            ASSERT_TRUE(LoadReference(name)) << name;
            SetMomentSegmentation(0, refinement);
            SetMomentClosedFormEverywhere(true);
            Evaluate(EngineModel::MomentMethod);
            const int n = MomentUnknowns();
            std::vector<double> closedRe(n * n), closedIm(n * n);
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) MomentMatrixEntry(r, c, closedRe[r * n + c], closedIm[r * n + c]);
            }
            SetMomentClosedFormEverywhere(false);
            Evaluate(EngineModel::MomentMethod);
            ASSERT_EQ(MomentUnknowns(), n) << name;
            double worst = 0;
            for (int r = 0; r < n; ++r) {
                double largest = 0;
                for (int c = 0; c < n; ++c) {
                    largest = std::fmax(largest, std::hypot(closedRe[r * n + c], closedIm[r * n + c]));
                }
                for (int c = 0; c < n; ++c) {
                    double re, im;
                    MomentMatrixEntry(r, c, re, im);
                    worst = std::fmax(worst, std::hypot(re - closedRe[r * n + c], im - closedIm[r * n + c]) /
                                                 largest);
                }
            }
            std::printf("%-12s x%d: largest departure %.2e of the row's largest entry\n", name, refinement,
                        worst);
            EXPECT_LT(worst, 1e-6) << name << " x" << refinement;
        }
    }
}

TEST_F(MomentTest, QuickEvaluationReusesTheRowsOfUnchangedElementsAndGivesTheFullResult) {
    PutTwentyFourElementDesign();
    State.Model = EngineModel::MomentMethod;
    CalculateDesign();
    EXPECT_EQ(MomentElementsRecomputed(), 24);
    QuickEvaluate();
    EXPECT_EQ(MomentElementsRecomputed(), 0);
    // A one-element change of each kind, then the same design in full.
    const struct {
        int Element;
        float* Field;
        float Factor;
    } changes[] = {
        {7, &State.Design.ElementLength[7], 1.01f},
        {12, &State.Design.ElementSpacing[12], 1.002f},
        {3, &State.Design.ElementDiameter[3], 1.5f},
    };
    for (const auto& change : changes) {
        *change.Field *= change.Factor;
        QuickEvaluate();
        EXPECT_EQ(MomentElementsRecomputed(), 1) << change.Element;
        const Figures quick = {State.Results.ZinReal, State.Results.ZinImag, State.Results.Gain,
                               State.Results.FrontToBack};
        const float currentRe = State.CurrentReal[change.Element];
        CalculateDesign();
        EXPECT_EQ(quick.ZinReal, State.Results.ZinReal) << change.Element;
        EXPECT_EQ(quick.ZinImag, State.Results.ZinImag) << change.Element;
        EXPECT_EQ(quick.Gain, State.Results.Gain) << change.Element;
        EXPECT_EQ(quick.FrontToBack, State.Results.FrontToBack) << change.Element;
        EXPECT_EQ(currentRe, State.CurrentReal[change.Element]) << change.Element;
    }
    // A new frequency computes every row again.
    State.Design.Frequency *= 1.001f;
    QuickEvaluate();
    EXPECT_EQ(MomentElementsRecomputed(), 24);
}

TEST_F(MomentTest, PatternPassesUseTheSelectedModel) {
    PutTwentyFourElementDesign();
    Evaluate(EngineModel::InducedEmf);
    double emfE[ScanPoints + 1], emfH[ScanPoints + 1];
    PatternPasses(emfE, emfH);
    const Figures mom = Evaluate(EngineModel::MomentMethod);
    double e[ScanPoints + 1], h[ScanPoints + 1], eOne[ScanPoints + 1], hOne[ScanPoints + 1];
    const int count = PatternPasses(e, h);
    ASSERT_EQ(count, ScanPoints);
    EXPECT_EQ(PatternPass(Plane::E, eOne), count);
    EXPECT_EQ(PatternPass(Plane::H, hOne), count);
    double differs = 0;
    for (int p = 0; p < count; ++p) {
        EXPECT_NEAR(e[p], eOne[p], 1e-9) << p;
        EXPECT_NEAR(h[p], hOne[p], 1e-9) << p;
        differs = std::fmax(differs, std::fabs(h[p] - emfH[p]));
    }
    // Forward is the reference, behind is the front-to-back ratio, and near
    // the forward direction both planes agree.
    EXPECT_NEAR(h[0], 0, 1e-4);
    EXPECT_NEAR(e[0], 0, 1e-4);
    EXPECT_NEAR(h[count - 1], std::fmin(mom.FrontToBack, 60), 1e-3);
    EXPECT_NEAR(e[count - 1], std::fmin(mom.FrontToBack, 60), 1e-3);
    EXPECT_NEAR(e[1], h[1], 0.05);
    // And the pattern is not the induced-EMF one.
    EXPECT_GT(differs, 0.5);
}

TEST_F(MomentTest, TheSideLobesOfTheEPlaneComeFromTheFieldAlongTheElements) {
    // Along the elements (theta = 90 degrees in the E plane) no element
    // radiates; the E plane is lower than the H plane away from the axis.
    PutTwentyFourElementDesign();
    Evaluate(EngineModel::MomentMethod);
    double e[ScanPoints + 1], h[ScanPoints + 1];
    PatternPasses(e, h);
    EXPECT_EQ(e[120], 60);
    int lower = 0;
    for (int p = 20; p < 220; ++p) lower += e[p] >= h[p] - 1e-9;
    EXPECT_GT(lower, 150);
}

TEST_F(MomentTest, ThickElementsAreRefusedWithAReasonOnlyByTheMomentMethod) {
    // 1296 MHz: a 40 mm element of 0.1 m cannot have two segments of 4 radii.
    State.Design.Frequency = 1296;
    State.Design.ElementCount = 3;
    const float lengths[] = {0.116f, 0.108f, 0.100f};
    for (int i = 1; i <= 3; ++i) {
        State.Design.ElementLength[i] = lengths[i - 1];
        State.Design.ElementSpacing[i] = 0.05f * (i - 1);
        State.Design.ElementDiameter[i] = 0.004f;
    }
    State.Model = EngineModel::MomentMethod;
    EXPECT_EQ(ModelProblem(), "");
    State.Design.ElementDiameter[3] = 0.014f;
    EXPECT_EQ(ModelProblem(), " ELEMENT 3 IS TOO THICK FOR SEGMENTS OF 4 RADII ");
    State.Model = EngineModel::InducedEmf;
    EXPECT_EQ(ModelProblem(), "");
    // The general rules stay the same for both.
    State.Design.ElementSpacing[3] = State.Design.ElementSpacing[2];
    for (EngineModel model : {EngineModel::InducedEmf, EngineModel::MomentMethod}) {
        State.Model = model;
        EXPECT_EQ(ModelProblem(), " ELEMENTS 2 AND 3 ARE AT THE SAME POSITION ");
    }
}

TEST_F(MomentTest, CurrentsAreTheCentreNodeCurrentsAndTheFeedGivesTheImpedance) {
    PutReferenceDesign();
    const Figures mom = Evaluate(EngineModel::MomentMethod);
    const double re = State.CurrentReal[2], im = State.CurrentImag[2];
    EXPECT_NEAR(mom.ZinReal, re / (re * re + im * im), 1e-3);
    EXPECT_NEAR(mom.ZinImag, -im / (re * re + im * im), 1e-3);
    // Gain is the forward field over the input power: GainRatio from the
    // feed current's real part.
    EXPECT_NEAR(10 * std::log10(State.GainRatio), mom.Gain, 1e-4);
    EXPECT_EQ(State.Excitation[2], 1);
    EXPECT_EQ(State.MatchType, "");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(std::isfinite(State.CurrentReal[i]));
        EXPECT_NE(State.CurrentReal[i], 0) << i;
    }
}

// ---------------------------------------------------------------------------
// Accuracy against NEC-2 (nec2c at doubled segments, the extended thin-wire
// kernel where a segment is under 8 radii), as stored and, where nec2c is
// installed, as it computes them now.

struct StoredNec {
    const char* Name;
    double ZinReal, ZinImag, Gain, FrontToBack;
};
#include "tests/nec_reference_table.h"

bool RunNec(NecResult& result) {
    const NecDeckPlan plan = PlanNecDeck(2);
    if (!plan.Refusal.empty()) return false;
    char folder[] = "/tmp/korvane-nec-test-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string dir = folder;
    std::ofstream(dir + "/d.nec") << NecDeckText(plan);
    const std::string command = "cd " + dir + " && nec2c -i d.nec -o d.out > /dev/null 2>&1";
    const bool ran = std::system(command.c_str()) == 0;
    std::ifstream in(dir + "/d.out");
    std::stringstream text;
    text << in.rdbuf();
    std::string reason;
    const bool read = ran && ReadNecResult(text.str(), result, reason);
    std::system(("rm -rf " + dir).c_str());
    return read;
}

bool Nec2cInstalled() {
    return std::system("command -v nec2c > /dev/null 2>&1") == 0;
}

TEST_F(MomentTest, AccuracyAgainstNec2) {
    const bool print = std::getenv("KORVANE_NEC_TABLE") != nullptr;
    const bool rerun = Nec2cInstalled();
    ASSERT_GE(sizeof StoredNecTable / sizeof StoredNecTable[0], 20u);
    ASSERT_EQ(sizeof StoredNecTable / sizeof StoredNecTable[0],
              sizeof YagiFamilies / sizeof YagiFamilies[0]);
    if (print && !rerun) GTEST_SKIP() << "nec2c is not installed";
    struct Tally {
        double Z = 0, Gain = 0, FrontToBack = 0;
        int Count = 0;
    } emfShort, emfLong, momShort, momLong;
    int i = 0;
    for (const YagiFamilyDesign& design : YagiFamilies) {
        const StoredNec& stored = StoredNecTable[i++];
        ASSERT_EQ(std::string(stored.Name), design.Name);
        ResetState();
        PutYagiFamilyDesign(design);
        NecResult now;
        if (rerun) {
            ASSERT_TRUE(RunNec(now)) << design.Name;
            if (print) {
                std::printf("    {\"%s\", %.2f, %.2f, %.2f, %.2f},\n", design.Name, now.ZinReal,
                            now.ZinImag, now.ForwardDbi, now.ForwardDbi - now.BackwardDbi);
                continue;
            }
            EXPECT_NEAR(now.ZinReal, stored.ZinReal, 0.02) << design.Name;
            EXPECT_NEAR(now.ZinImag, stored.ZinImag, 0.02) << design.Name;
            EXPECT_NEAR(now.ForwardDbi, stored.Gain, 0.02) << design.Name;
            EXPECT_NEAR(now.ForwardDbi - now.BackwardDbi, stored.FrontToBack, 0.03) << design.Name;
        }
        const Figures emf = Evaluate(EngineModel::InducedEmf);
        const Figures mom = Evaluate(EngineModel::MomentMethod);
        const bool longBeam = design.Elements > 3;
        auto add = [&](Tally& t, const Figures& f) {
            t.Z = std::fmax(t.Z, std::hypot(f.ZinReal - stored.ZinReal, f.ZinImag - stored.ZinImag));
            t.Gain = std::fmax(t.Gain, std::fabs(f.Gain - stored.Gain));
            if (f.FrontToBack < 25 && stored.FrontToBack < 25) {
                t.FrontToBack = std::fmax(t.FrontToBack, std::fabs(f.FrontToBack - stored.FrontToBack));
            }
            ++t.Count;
        };
        add(longBeam ? emfLong : emfShort, emf);
        add(longBeam ? momLong : momShort, mom);
        std::printf("%-22s NEC-2 %6.2f%+7.2fj %6.2f dBi %5.1f dB | EMF %+6.1f%+6.1fj %+5.2f %+5.1f | "
                    "MoM %+5.1f%+5.1fj %+5.2f %+5.1f\n",
                    design.Name, stored.ZinReal, stored.ZinImag, stored.Gain, stored.FrontToBack,
                    emf.ZinReal - stored.ZinReal, emf.ZinImag - stored.ZinImag, emf.Gain - stored.Gain,
                    emf.FrontToBack - stored.FrontToBack, mom.ZinReal - stored.ZinReal,
                    mom.ZinImag - stored.ZinImag, mom.Gain - stored.Gain,
                    mom.FrontToBack - stored.FrontToBack);
        // The moment method is nearer NEC-2 than the induced-EMF model in
        // gain on every design.
        EXPECT_LT(std::fabs(mom.Gain - stored.Gain), std::fabs(emf.Gain - stored.Gain)) << design.Name;
    }
    if (print) return;
    for (const auto& [label, t] : {std::pair{"EMF, 2-3 elements", emfShort}, {"EMF, long beams", emfLong},
                                   {"MoM, 2-3 elements", momShort}, {"MoM, long beams", momLong}}) {
        std::printf("%-18s (%2d designs): |dZin| <= %5.2f ohm, |dgain| <= %4.2f dB, |dF/B| <= %4.1f dB\n",
                    label, t.Count, t.Z, t.Gain, t.FrontToBack);
    }
    // The aims are 3 ohms, 0.15 dB and 1.5 dB; what the moment method
    // achieves (measured 0.47 ohm, 0.01 dB, 0.2 dB on the short beams and
    // 1.44 ohms, 0.12 dB, 1.0 dB on the long ones) with a little room.
    EXPECT_LT(momShort.Z, 0.7);
    EXPECT_LT(momShort.Gain, 0.03);
    EXPECT_LT(momShort.FrontToBack, 0.4);
    EXPECT_LT(momLong.Z, 1.7);
    EXPECT_LT(momLong.Gain, 0.14);
    EXPECT_LT(momLong.FrontToBack, 1.2);
}


bool LoadReference(const std::string& name) {
    if (name == "3 elements") {
        PutReferenceDesign();
        return true;
    }
    if (name == "24 elements") {
        PutTwentyFourElementDesign();
        return true;
    }
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/run/" + name + ".KVN", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    DesignFileRecord record;
    std::string reason;
    EXPECT_TRUE(ReadDesignFile(bytes.str(), record, reason)) << name << ": " << reason;
    State.Design = record.Design;
    return ModelProblem().empty();
}

}  // namespace
