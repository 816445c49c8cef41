// Calculate / Overall: VSWR and matched gain through the stored match.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/menus.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "platform/graphics.h"
#include "plots/matched_sweep.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "tools/matching.h"

namespace {

class MatchedSweepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        State.EgaGraphics = True;
        PutReferenceDesign();
    }
    void TearDown() override { HeadlessStop(); }

    // A gamma match of the reference design at 144 MHz with the defaults.
    static void PutGammaMatch() {
        CalculateDesign();
        SetMatchDefaults(GammaKind);
        State.MatchArmSpacing = OfferedMatchSpacing(GammaKind);
        ASSERT_TRUE(ComputeMatch(GammaKind));
    }

    static int Overall(const std::string& keys) {
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun([] { MatchedSweep(); });
    }
};

TEST_F(MatchedSweepTest, WithoutAStoredMatchSaysSo) {
    CalculateDesign();  // clears any match
    EXPECT_EQ(Overall(""), 0);
    EXPECT_EQ(HeadlessRow(9), std::string(80, ' '));
    EXPECT_EQ(HeadlessRow(25).substr(4, std::string(NoMatchMessage).size()), NoMatchMessage);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(ScreenMode(), TextMode);
}

TEST_F(MatchedSweepTest, TheMatchedFrequencyIsMatched) {
    PutGammaMatch();
    const float gain = State.Results.Gain;
    float vswr = 0, matchedGain = 0;
    ASSERT_TRUE(MatchedSweepPoint(144, "GAMMA", State.MatchImpedance, vswr, matchedGain));
    // The stub is recomputed from the arm length, whose formula rounds 2 pi.
    EXPECT_NEAR(vswr, 1, 2e-3);
    EXPECT_NEAR(matchedGain, gain, 1e-4);
    EXPECT_EQ(State.MatchType, "");  // the evaluation cleared it

    // Drawn at VSWR 1 (y = 88 * 1.75) and the design's gain, x = 16.
    PutGammaMatch();
    DrawMatchedSweep(144, 148, "GAMMA", State.MatchImpedance);
    EXPECT_EQ(GraphicsPoint(16, 154), State.PlotColour);
    EXPECT_EQ(GraphicsPoint(16, static_cast<int>(std::lround((184 - 4 * gain) * 1.75))),
              State.PlotColour);
}

TEST_F(MatchedSweepTest, FoldedIsSweptWithTheTeeFormula) {
    EXPECT_EQ(SweptMatchMultiplier("GAMMA"), 1);
    EXPECT_EQ(SweptMatchMultiplier("TEE"), 2);
    EXPECT_EQ(SweptMatchMultiplier("FOLDED"), 2);

    // A driven element whose folded match is left with a positive reactance,
    // which the series capacitor takes away.
    State.Design.ElementLength[2] = 1.02f;
    CalculateDesign();
    SetMatchDefaults(FoldedKind);
    State.MatchArmSpacing = OfferedMatchSpacing(FoldedKind);
    ASSERT_TRUE(ComputeMatch(FoldedKind));
    ASSERT_GT(State.MatchCapacitance, 0);
    const float target = State.MatchImpedance;
    float vswr = 0, gain = 0;
    ASSERT_TRUE(MatchedSweepPoint(146, "FOLDED", target, vswr, gain));
    // The same point worked out by hand.
    const double q =
        State.MatchLineImpedance * std::tan(6.283185308 * 146 / 299.79 * State.MatchArmLength);
    const double n = State.MatchStepUp, r = State.Results.ZinReal, x = State.Results.ZinImag;
    const double denRe = n * r, denIm = 2 * q + n * x;
    const double numRe = -2 * q * n * x, numIm = 2 * q * n * r;
    const double den = denRe * denRe + denIm * denIm;
    const double rin = (numRe * denRe + numIm * denIm) / den;
    const double xin = (numIm * denRe - numRe * denIm) / den - State.MatchReactance;
    const double g = std::sqrt(((rin - target) * (rin - target) + xin * xin) /
                               ((rin + target) * (rin + target) + xin * xin));
    EXPECT_NEAR(vswr, (1 + g) / (1 - g), 1e-4 * vswr);
    EXPECT_NEAR(gain, 10 * std::log10((1 - g * g) * State.GainRatio), 1e-4);
}

TEST_F(MatchedSweepTest, FoldedWithoutACapacitorIsSweptAsBuilt) {
    // The reference design's folded match is left with a negative reactance:
    // no capacitor is stored, so nothing takes the reactance away.
    CalculateDesign();
    const double r = State.Results.ZinReal, x = State.Results.ZinImag;
    SetMatchDefaults(FoldedKind);
    State.MatchArmSpacing = OfferedMatchSpacing(FoldedKind);
    ASSERT_TRUE(ComputeMatch(FoldedKind));
    ASSERT_LT(State.MatchReactance, 0);
    ASSERT_EQ(State.MatchCapacitance, 0);
    const float target = State.MatchImpedance;
    float vswr = 0, gain = 0;
    ASSERT_TRUE(MatchedSweepPoint(144, "FOLDED", target, vswr, gain));
    const double q = StubReactance(State.MatchLineImpedance, 144, State.MatchArmLength);
    double rin = 0, xin = 0;
    TransformedImpedance(2, q, State.MatchStepUp, r, x, rin, xin);
    const double g = std::sqrt(((rin - target) * (rin - target) + xin * xin) /
                               ((rin + target) * (rin + target) + xin * xin));
    EXPECT_NEAR(vswr, (1 + g) / (1 - g), 1e-4 * vswr);
    EXPECT_GT(vswr, 1.4);
}

TEST_F(MatchedSweepTest, PointsWithoutAValueAreSkipped) {
    struct Case {
        const char* Name;
        float StepUp, Reactance, Target;
    };
    // No step-up leaves nothing at the feed: Rin = 0, Xin = -MatchReactance.
    const Case cases[] = {
        {"total reflection", 0, 0, 50},
        {"undefined reflection", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PutGammaMatch();
        State.MatchStepUp = c.StepUp;
        State.MatchReactance = c.Reactance;
        float vswr = -1, gain = -1;
        EXPECT_FALSE(MatchedSweepPoint(144, "GAMMA", c.Target, vswr, gain));
        EXPECT_EQ(vswr, -1);
        EXPECT_EQ(gain, -1);
    }
    // Outside the model at f: skipped without an evaluation.
    PutGammaMatch();
    float vswr = -1, gain = -1;
    EXPECT_FALSE(MatchedSweepPoint(500, "GAMMA", 50, vswr, gain));
    EXPECT_EQ(State.MatchType, "GAMMA");
}

TEST_F(MatchedSweepTest, PointCountsAndLabels) {
    // Never more than 101 points, however narrow the range, and none past
    // the end of the graphs.
    for (float to : {144.002f, 1296.2f}) {
        SCOPED_TRACE(to);
        PutGammaMatch();
        EXPECT_EQ(DrawMatchedSweep(to < 200 ? 144 : 1296, to, "GAMMA", State.MatchImpedance), 101);
        int beyond = 0;
        for (int y = 0; y < 350; ++y) {
            for (int x = 617; x < 640; ++x) beyond += GraphicsPoint(x, y) == State.PlotColour;
        }
        EXPECT_EQ(beyond, 0);
    }
    PutGammaMatch();
    EXPECT_EQ(DrawMatchedSweep(140, 150, "GAMMA", 50), 100);
    const std::string labels =
        "140.00 141.00 142.00  143.00 144.00 145.00  146.00 147.00 148.00  149.00 150.00";
    ASSERT_EQ(labels.size(), 79u);
    EXPECT_EQ(HeadlessGraphicsText(12, 1, 80), labels + " ");
    EXPECT_EQ(HeadlessGraphicsText(24, 1, 80), labels + " ");
    EXPECT_EQ(HeadlessGraphicsText(1, 35, 10), " V.S.W.R. ");
    EXPECT_EQ(HeadlessGraphicsText(13, 35, 16), " MATCHED GAIN dB");
    EXPECT_EQ(HeadlessGraphicsText(1, 1, 2), " 3");
    EXPECT_EQ(HeadlessGraphicsText(18, 1, 2), "10");
    EXPECT_EQ(State.Design.Frequency, 144);

    PutGammaMatch();
    EXPECT_EQ(DrawMatchedSweep(144, 148, "GAMMA", 50), 101);
}

TEST_F(MatchedSweepTest, AxesAndTicks) {
    PutGammaMatch();
    DrawMatchedSweep(144, 148, "GAMMA", 50);
    const int axis = State.AxisColour;
    EXPECT_EQ(GraphicsPoint(16, 7), axis);
    EXPECT_EQ(GraphicsPoint(630, 154), axis);  // VSWR base line to x = 630
    EXPECT_EQ(GraphicsPoint(631, 154), 0);
    EXPECT_EQ(GraphicsPoint(16, 182), axis);  // gain axis from 104 * 1.75
    EXPECT_EQ(GraphicsPoint(16, 181), 0);
    EXPECT_EQ(GraphicsPoint(630, 322), axis);
    EXPECT_EQ(GraphicsPoint(11, 140), axis);   // VSWR tick 1.2: 80 * 1.75
    EXPECT_EQ(GraphicsPoint(11, 308), axis);   // gain tick 2 dB: 176 * 1.75
    EXPECT_EQ(GraphicsPoint(616, 149), axis);  // last horizontal tick, x = 616
    EXPECT_EQ(GraphicsPoint(616, 326), axis);  // 186 * 1.75 = 325.5 rounds to 326
}

TEST_F(MatchedSweepTest, WholeCommand) {
    PutGammaMatch();
    const float target = State.MatchImpedance;
    EXPECT_EQ(Overall("144{ENTER}148{ENTER}"), -1);
    EXPECT_EQ(HeadlessGraphicsText(25, 10, 25), "PRINT OR CONTINUE (P/C) ?");
    EXPECT_EQ(State.MatchType, "");  // cleared by the evaluations

    PutGammaMatch();
    EXPECT_EQ(Overall("144{ENTER}148{ENTER}C"), 0);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_EQ(State.Results.Gain, 0);
    EXPECT_EQ(State.Results.ZinReal, 0);
    EXPECT_EQ(State.Design.Frequency, 144);
    EXPECT_EQ(State.MatchImpedance, target);

    PutGammaMatch();
    EXPECT_EQ(Overall("{ESC}"), 0);
    EXPECT_EQ(State.MatchType, "GAMMA");  // no sweep, no evaluation
    EXPECT_EQ(Overall("150{ENTER}140{ENTER}"), -1);
    EXPECT_EQ(HeadlessRow(25).substr(4, 10), "TRY AGAIN!");
    EXPECT_EQ(HeadlessBeepCount(), 2);
}

// The caption row names the model that computes the sweep, between the
// question and the program's name.
TEST_F(MatchedSweepTest, CaptionNamesTheModel) {
    const struct {
        EngineModel Model;
        const char* Tag;
    } cases[] = {{EngineModel::InducedEmf, "EMF"}, {EngineModel::MomentMethod, "MOM"}};
    for (const auto& c : cases) {
        PutGammaMatch();
        State.Model = c.Model;
        EXPECT_EQ(Overall("144{ENTER}148{ENTER}"), -1) << c.Tag;
        EXPECT_EQ(HeadlessGraphicsText(25, 10, 58), std::string("PRINT OR CONTINUE (P/C) ?   ") +
                                                        c.Tag + "   KORVANE  VER 4.1 QZ5ORB ");
    }
}

TEST_F(MatchedSweepTest, CalculateMenuRunsTheMatchedSweep) {
    PutGammaMatch();
    HeadlessKeys("O");
    EXPECT_EQ(HeadlessRun([] { RunMenu(Menu::Calculate); }), -1);
    EXPECT_EQ(HeadlessRow(12).substr(24, 23), "FREQUENCY FROM (MHz) : ");
}

}  // namespace
