// Gamma, tee and folded-dipole matches: the dialog, the computation, the
// refusals and what the main display shows afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/file_commands.h"
#include "app/menus.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/complex_math.h"
#include "engine/evaluate.h"
#include "platform/number_form.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "tools/matching.h"
#include "ui/main_display.h"

namespace {

class MatchingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
    }
    void TearDown() override { HeadlessStop(); }

    // Results as if computed: the impedance the match starts from.
    static void PutResults(float r, float x) {
        State.Results.Gain = 7.5f;
        State.Results.FrontToBack = 20;
        State.Results.ZinReal = r;
        State.Results.ZinImag = x;
    }

    static int Run(void (*command)(), const std::string& keys) {
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun([command] { command(); });
    }

    static std::string Status() { return HeadlessRow(25).substr(4, 40); }
};

// Entry column of a field: column 25 plus its prompt.
int EntryColumn(const std::string& prompt) {
    return 25 + static_cast<int>(prompt.size());
}

const std::string DiameterPrompt = "ARM DIAM. (METERS) : ";
const std::string SpacingPrompt = "ARM SPACING (METERS)  : ";
const std::string TargetPrompt = "MATCH TO (REAL OHMS)  : ";

TEST_F(MatchingTest, GammaWorkedThrough) {
    // Arm as thick as the element: the step-up is exactly 4. With R = 30,
    // X = 0 and 50 ohms: a = -40, b = 0, c = 720000, Q = sqrt(18000), and the
    // remaining reactance is sqrt(500).
    PutResults(30, 0);
    EXPECT_EQ(Run(GammaMatch, "0.006{ENTER}0.02{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "GAMMA");
    EXPECT_EQ(HeadlessBeepCount(), 0);
    const double re = 0.003, s = 0.02f;
    const double z0 = 60 * std::acosh((s * s - 2 * re * re) / (2 * re * re));
    const double q = std::sqrt(18000.0);
    EXPECT_NEAR(State.MatchStepUp, 4, 1e-5);
    EXPECT_NEAR(State.MatchLineImpedance, z0, 1e-3);
    EXPECT_NEAR(State.MatchReactance, std::sqrt(500.0), 1e-3);
    EXPECT_NEAR(State.MatchArmLength, std::atan(q / z0) / 6.28319 * 299.79 / 144, 1e-6);
    EXPECT_NEAR(State.MatchCapacitance, 159154.94307 / (std::sqrt(500.0) * 144), 1e-3);
    EXPECT_FLOAT_EQ(State.MatchArmDiameter, 0.006f);
    EXPECT_FLOAT_EQ(State.MatchArmSpacing, 0.02f);
    EXPECT_FLOAT_EQ(State.MatchImpedance, 50);
    EXPECT_EQ(HeadlessRow(22).substr(0, 25), "GAMMA MATCH - ARM LENGTH ");
}

TEST_F(MatchingTest, TeeUsesItsOwnConstants) {
    // Same step-up 4, R = 60, 200 ohms: a = 800 - 960 = -160, c = 16 * 3600 *
    // 200, Q = sqrt(4 * 160 * 11520000) / 320 = sqrt(72000); the tee's
    // numerator carries 2Q.
    PutResults(60, 0);
    EXPECT_EQ(Run(TeeMatch, "0.006{ENTER}0.02{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "TEE");
    const double q = std::sqrt(72000.0);
    double re = 0, im = 0;
    TransformedImpedance(2, q, 4, 60, 0, re, im);
    EXPECT_NEAR(re, 200, 1e-9);  // the real part is the target by construction
    EXPECT_NEAR(State.MatchReactance, im, 1e-3);
    EXPECT_NEAR(State.MatchCapacitance, 318309.88614 / (im * 144), 1e-3);
    EXPECT_FLOAT_EQ(State.MatchImpedance, 200);
}

TEST_F(MatchingTest, FoldedWorkedThrough) {
    PutResults(30, 10);
    State.BoomDiameter = 0.02f;
    State.BoomFactor = 0.5f;
    EXPECT_EQ(Run(FoldedMatch, "{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "FOLDED");
    const double r1 = 0.003, s = State.MatchArmSpacing;
    const double r2 = std::exp(std::log(s) - (std::sqrt(200.0 / 30) - 1) * std::log(s / r1));
    const double z0 = 60 * std::acosh((s * s - r1 * r1 - r2 * r2) / (2 * r2 * r1));
    EXPECT_NEAR(State.MatchLineImpedance, z0, 1e-3);
    EXPECT_FLOAT_EQ(State.MatchArmLength, 0.5f * 0.02f + 0.98f / 2);
    EXPECT_FLOAT_EQ(State.MatchArmSpacing, 0.98f / 70);  // larger than 0.004: unchanged
    const double q = z0 * std::tan(6.283185308 * 144 / 299.79 * 0.49);
    double re = 0, im = 0;
    TransformedImpedance(2, q, State.MatchStepUp, 30, 10, re, im);
    EXPECT_NEAR(State.MatchReactance, im, std::fabs(im) * 1e-5);
    const double capacitance = 318309.88614 / (im * 144);
    EXPECT_NEAR(State.MatchCapacitance, capacitance < 0 ? 0 : capacitance, 1e-2);
    // The folded match leaves the arm diameter alone.
    EXPECT_EQ(State.MatchArmDiameter, 0);
}

TEST_F(MatchingTest, FoldedWithNegativeReactanceStoresNoCapacitance) {
    // A driven element a little over half a wave long leaves the stub
    // reactance negative at 144 MHz.
    State.Design.ElementLength[2] = 1.1f;
    PutResults(60, -40);
    EXPECT_EQ(Run(FoldedMatch, "{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "FOLDED");
    EXPECT_LT(State.MatchReactance, 0);
    EXPECT_EQ(State.MatchCapacitance, 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    // What the feed needs instead of the capacitor: the inductance whose
    // reactance at 144 MHz cancels the one left, shown and printed.
    const double nanohenry = -State.MatchReactance / (6.283185308 * 144) * 1000;
    ASSERT_GT(nanohenry, 1);
    EXPECT_EQ(HeadlessRow(22),
              FormatPicture("FOLDED MATCH - ARM LENGTH #.###(M)  SPACING .###(M)  NEEDS SERIES "
                            "L #####.#(nH) ",
                            {State.MatchArmLength, State.MatchArmSpacing, nanohenry}));
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    const std::string printed = HeadlessPrinterBytes();
    EXPECT_NE(printed.find(FormatPicture(
                  "NO CAPACITOR: NEEDS A SERIES INDUCTANCE OF #####.# nH \r\n", {nanohenry})),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("REQUIRED CAP"), std::string::npos);
    // A match with a capacitor after it shows the capacitor again.
    State.Design.ElementLength[2] = 0.98f;
    PutResults(30, 10);
    EXPECT_EQ(Run(FoldedMatch, "{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "FOLDED");
    ASSERT_GT(State.MatchCapacitance, 0);
    EXPECT_EQ(HeadlessRow(22).find("NEEDS"), std::string::npos);
    EXPECT_NE(HeadlessRow(22).find("C. "), std::string::npos);
}

struct Refused {
    const char* Name;
    void (*Command)();
    float R, X;
    const char* Keys;
};

TEST_F(MatchingTest, ImpossibleMatchesAreRefused) {
    const Refused cases[] = {
        // N = 4, R = 20, X = 0: R N = 80 >= 50 but D < 0.
        {"no real root", GammaMatch, 20, 0, "0.006{ENTER}0.02{ENTER}{ENTER}"},
        // Target 0: D = 0 and both roots are 0.
        {"target 0", GammaMatch, 30, 0, "0.006{ENTER}0.02{ENTER}0{ENTER}"},
        // N = 4, R = 25: the leading coefficient 4 Rt - 2 N R is 0.
        {"zero leading coefficient", GammaMatch, 25, 0, "0.006{ENTER}0.02{ENTER}{ENTER}"},
        // R N = 40 < 50: too little step-up.
        {"too little step-up", GammaMatch, 10, 0, "0.006{ENTER}0.02{ENTER}{ENTER}"},
        {"arm diameter 0", GammaMatch, 30, 0, "0{ENTER}0.02{ENTER}{ENTER}"},
        {"spacing 0", TeeMatch, 30, 0, "{ENTER}0{ENTER}{ENTER}"},
        // Radii 0.003 + 0.003: spacing 0.006 touches, 0.005 overlaps.
        {"touching", GammaMatch, 30, 0, "0.006{ENTER}0.006{ENTER}{ENTER}"},
        {"overlapping", TeeMatch, 30, 0, "0.006{ENTER}0.005{ENTER}{ENTER}"},
        {"folded spacing 0", FoldedMatch, 30, 0, "0{ENTER}{ENTER}"},
        // A spacing equal to the element's radius overlaps with any second
        // conductor.
        {"folded overlapping", FoldedMatch, 30, 0, "0.003{ENTER}{ENTER}"},
        // A 2 mm arm 4 mm from the 6 mm element touches it: radii 1 + 3 mm.
        {"touching, radii differ", GammaMatch, 30, 0, "0.002{ENTER}0.004{ENTER}{ENTER}"},
        {"tee touching, radii differ", TeeMatch, 30, 0, "0.002{ENTER}0.004{ENTER}{ENTER}"},
        // The stub would need 0.51 m, more than the 0.49 m half element.
        {"arm longer than the half element", GammaMatch, 34.4f, 20,
         "0.002{ENTER}0.005{ENTER}200{ENTER}"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        PutResults(c.R, c.X);
        State.MatchType = "TEE";
        EXPECT_EQ(Run(c.Command, c.Keys), 0);
        EXPECT_EQ(State.MatchType, "");
        EXPECT_EQ(Status(), MatchNotPossible);
        EXPECT_EQ(HeadlessBeepCount(), 2);
        EXPECT_EQ(HeadlessRow(22).find("MATCH -"), std::string::npos);
        EXPECT_TRUE(std::isfinite(State.MatchStepUp));
        EXPECT_TRUE(std::isfinite(State.MatchLineImpedance));
        EXPECT_TRUE(std::isfinite(State.MatchReactance));
    }
}

TEST_F(MatchingTest, FoldedWithoutResistanceIsNotPossible) {
    // The command evaluates a design whose ZinReal is 0, so a zero resistance
    // only reaches the computation from elsewhere.
    PutResults(0, 20);
    SetMatchDefaults(FoldedKind);
    State.MatchType = "FOLDED";
    EXPECT_FALSE(ComputeMatch(FoldedKind));
    EXPECT_EQ(State.MatchType, "");
    // Rt = 0 asks for a second conductor wider than the spacing.
    State.Results.ZinReal = 30;
    State.MatchImpedance = 0;
    EXPECT_FALSE(ComputeMatch(FoldedKind));
    State.MatchImpedance = 200;
    EXPECT_TRUE(ComputeMatch(FoldedKind));
    EXPECT_EQ(State.MatchType, "FOLDED");
}

TEST_F(MatchingTest, NoRealRootKeepsTheStepUpWorkedOut) {
    PutResults(20, 0);
    EXPECT_EQ(Run(GammaMatch, "0.006{ENTER}0.02{ENTER}{ENTER}"), 0);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_NEAR(State.MatchStepUp, 4, 1e-5);
    EXPECT_GT(State.MatchLineImpedance, 0);
}

TEST_F(MatchingTest, SpacingFieldOffersTheClearance) {
    // Element diameter 0.012 m, arm 0.006 m: the clearance is 0.010 m.
    struct Case {
        float DrivenLength;
        const char* Shown;
    };
    const Case cases[] = {{1.4f, "0.0200"}, {0.56f, "0.0180"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown);
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        State.Design.ElementDiameter[2] = 0.012f;
        State.Design.ElementLength[2] = c.DrivenLength;
        PutResults(30, 0);
        EXPECT_EQ(Run(GammaMatch, "0.006{ENTER}"), -1);  // waits in the spacing field
        EXPECT_EQ(HeadlessRow(13).substr(EntryColumn(SpacingPrompt) - 1, 6), c.Shown);
        EXPECT_EQ(HeadlessRow(13).substr(24, SpacingPrompt.size()), SpacingPrompt);
    }
}

TEST_F(MatchingTest, DialogShowsDefaults) {
    PutResults(30, 0);
    State.MatchArmDiameter = 0.5f;  // stored values are replaced by the defaults
    State.MatchImpedance = 75;
    EXPECT_EQ(Run(GammaMatch, ""), -1);
    EXPECT_EQ(HeadlessRow(9).substr(18, 15), "\xDA[GAMMA MATCH]\xC4");
    EXPECT_EQ(HeadlessRow(12).substr(24, DiameterPrompt.size() + 6), DiameterPrompt + "0.0020");
    EXPECT_EQ(Run(GammaMatch, "{ENTER}{ENTER}"), -1);
    EXPECT_EQ(HeadlessRow(14).substr(24, TargetPrompt.size() + 7), TargetPrompt + "  50.00");

    EXPECT_EQ(Run(TeeMatch, "{ENTER}{ENTER}"), -1);
    EXPECT_EQ(HeadlessRow(14).substr(24, TargetPrompt.size() + 7), TargetPrompt + " 200.00");
    EXPECT_EQ(Run(FoldedMatch, ""), -1);
    EXPECT_EQ(HeadlessRow(9).substr(18, 16), "\xDA[FOLDED MATCH]\xC4");
    EXPECT_EQ(HeadlessRow(12).substr(24, 10), std::string(10, ' '));  // no diameter field
    EXPECT_EQ(HeadlessRow(13).substr(24, SpacingPrompt.size()), SpacingPrompt);
}

TEST_F(MatchingTest, EscOrBadValueEndsQuietly) {
    struct Case {
        const char* Name;
        void (*Command)();
        const char* Keys;
    };
    const Case cases[] = {
        {"esc in diameter", GammaMatch, "{ESC}"},
        {"diameter above 1", TeeMatch, "2{ENTER}"},
        {"esc in spacing", GammaMatch, "{ENTER}{ESC}"},
        {"target above 1000", GammaMatch, "{ENTER}{ENTER}1001{ENTER}"},
        {"folded esc in spacing", FoldedMatch, "{ESC}"},
        {"folded esc in target", FoldedMatch, "{ENTER}{ESC}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        PutResults(30, 0);
        State.MatchType = "GAMMA";
        State.MatchArmDiameter = 0.5f;
        EXPECT_EQ(Run(c.Command, c.Keys), 0);
        EXPECT_EQ(State.MatchType, "");
        EXPECT_EQ(HeadlessBeepCount(), 0);
        if (c.Command != FoldedMatch) {
            EXPECT_FLOAT_EQ(State.MatchArmDiameter, 0.002f);  // the default was stored
        }
    }
}

TEST_F(MatchingTest, EvaluatesWhenNoResults) {
    // Gamma and tee look at Gain, the folded match at ZinReal.
    EXPECT_EQ(Run(GammaMatch, "{ESC}"), 0);
    EXPECT_NE(State.Results.Gain, 0);
    EXPECT_EQ(State.MatchType, "");
    State.Results.ZinReal = 0;
    State.Results.Gain = 3;
    EXPECT_EQ(Run(FoldedMatch, "{ESC}"), 0);
    EXPECT_NE(State.Results.ZinReal, 0);
    EXPECT_NE(State.Results.Gain, 3);
}

TEST_F(MatchingTest, OutsideTheModelIsRefusedBeforeTheDialog) {
    State.Design.ElementSpacing[3] = State.Design.ElementSpacing[2];
    EXPECT_EQ(Run(TeeMatch, ""), 0);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 15), " ELEMENTS 2 AND");
    EXPECT_EQ(State.Results.Gain, 0);
}

TEST_F(MatchingTest, NegativeInputResistanceIsRefusedAfterTheAnalysis) {
    // Two close elements whose evaluation gives a negative input resistance.
    State.Design.ElementCount = 2;
    State.Design.ElementLength[1] = 1.23392296f;
    State.Design.ElementLength[2] = 1.35567582f;
    State.Design.ElementSpacing[2] = 0.0289404076f;
    for (void (*command)() : {GammaMatch, TeeMatch, FoldedMatch}) {
        State.Results = ResultsRecord();
        State.MatchType = "GAMMA";
        EXPECT_EQ(Run(command, "{ENTER}{ENTER}{ENTER}"), 0);
        EXPECT_EQ(HeadlessRow(25).substr(4, 42), " DESIGN GIVES A NEGATIVE INPUT RESISTANCE ");
        EXPECT_EQ(HeadlessBeepCount(), 2);
        EXPECT_EQ(State.MatchType, "");
        EXPECT_EQ(State.Results.ZinReal, 0);
        EXPECT_EQ(State.Results.Gain, 0);
        // Refused before the dialog.
        EXPECT_EQ(HeadlessRow(12).find("ARM"), std::string::npos);
        EXPECT_EQ(HeadlessRow(13).find("ARM SPACING"), std::string::npos);
    }
}

TEST_F(MatchingTest, NoDesignDoesNothing) {
    ResetState();
    SetDefaultOptions();
    for (void (*command)() : {GammaMatch, TeeMatch, FoldedMatch}) {
        EXPECT_EQ(Run(command, ""), 0);
        EXPECT_EQ(HeadlessRow(9), std::string(80, ' '));
        EXPECT_EQ(State.MatchArmSpacing, 0);
    }
}

TEST_F(MatchingTest, EvaluationClearsTheMatch) {
    PutResults(30, 0);
    EXPECT_EQ(Run(GammaMatch, "0.006{ENTER}0.02{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "GAMMA");
    QuickEvaluate();
    EXPECT_EQ(State.MatchType, "");
    State.MatchType = "GAMMA";
    CalculateDesign();
    EXPECT_EQ(State.MatchType, "");
}

TEST_F(MatchingTest, TheReportPrintsTheStoredMatch) {
    PutResults(60, 0);
    EXPECT_EQ(Run(TeeMatch, "0.006{ENTER}0.02{ENTER}{ENTER}"), 0);
    ASSERT_EQ(State.MatchType, "TEE");
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    const std::string printed = HeadlessPrinterBytes();
    EXPECT_NE(printed.find("TEE MATCH PARAMETERS   \r\n"
                           "ARM DIAMETER (M) 0.0060    SPACING (M) 0.0200  \r\n"
                           "ARM LENGTH (M) " +
                           FormatPicture("##.###  REQUIRED CAP (pF) #####.# ",
                                         {State.MatchArmLength, State.MatchCapacitance}) +
                           "\r\n MATCHING IMPEDANCE   200 \r\n"),
              std::string::npos)
        << printed;
}

TEST_F(MatchingTest, MatchMenuRunsTheCommands) {
    PutResults(30, 0);
    HeadlessKeys("G{ENTER}{ENTER}{ENTER}");
    EXPECT_EQ(HeadlessRun([] { RunMenu(Menu::Match); }), -1);
    EXPECT_EQ(State.MatchType, "GAMMA");
    EXPECT_EQ(HeadlessRow(22).substr(0, 14), "GAMMA MATCH - ");
    EXPECT_EQ(HeadlessRow(24).substr(4, 5), "Gamma");
}

}  // namespace
