// The scaling tool and the boom correction through the headless machine.

#include <gtest/gtest.h>

#include <string>

#include "app/error_handler.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "tests/support/headless.h"
#include "tests/reference_design.h"
#include "tools/scale_boom.h"

namespace {

// Drives the scaling and boom tools with queued keys, then checks the shared State, the screen
// rows and the beeps they leave. A status of 0 means the command came to its own end; -1 means the
// keys ran out while it still waited, with its window left on the screen to read. SetUp gives each
// test a fresh machine without a design, so a test puts its design first, then the fields it
// varies, then calls Run.
class ScaleBoomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
    }
    void TearDown() override { HeadlessStop(); }

    // Old sounds are cleared first so that HeadlessBeepCount covers this run alone, and the keys
    // are queued before the command starts because it reads them as it goes.
    int Run(const std::string& keys, void (*command)()) {
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun(command);
    }
};

// Three elements of one diameter.
void ThreeOfDiameter(float diameter) {
    PutReferenceDesign();
    for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = diameter;
}

TEST_F(ScaleBoomTest, ScaleWindowAndPrompts) {
    PutReferenceDesign();
    State.ScaleDiameter = 0.008f;
    // The one Enter accepts the frequency; the diameter prompt then finds no key, so both prompts
    // are still on the screen for the row checks.
    EXPECT_EQ(Run("{ENTER}", ScaleDesign), -1);
    EXPECT_NE(HeadlessRow(9).find("SCALE PARAMETERS"), std::string::npos);
    EXPECT_EQ(HeadlessRow(12).substr(24, 31), "NEW FREQUENCY  (MHz) :  144.000");
    EXPECT_EQ(HeadlessRow(13).substr(24, 29), "NEW ELEMENT DIAM.(M) : 0.0080");
}

TEST_F(ScaleBoomTest, ScaleOneElementToANewFrequencyAndDiameter) {
    // 1.000 m of 10 mm at 144 MHz, to 145 MHz and 12 mm: about 0.9908 m.
    ThreeOfDiameter(0.010f);
    State.Design.ElementLength[1] = 1.0f;
    EXPECT_EQ(Run("145{ENTER}0.012{ENTER}", ScaleDesign), 0);
    // The frequency ratio alone would give 144 / 145 = 0.9931 m; the thicker element accounts for
    // the rest of the shortening.
    EXPECT_NEAR(State.Design.ElementLength[1], 0.9908f, 0.0001f);
    EXPECT_EQ(State.Design.Frequency, 145.0f);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(State.Design.ElementDiameter[i], 0.012f);
    EXPECT_EQ(State.ScaleDiameter, 0.012f);
    // Spacings follow the wavelength only: 0.7 m becomes about 0.6952 m whatever the new diameter.
    EXPECT_NEAR(State.Design.ElementSpacing[3], 0.7f * 144 / 145, 1e-6);
    // Evaluated and shown.
    const float gain = State.Results.Gain;
    // Evaluating again must not move the gain, which shows that the tool had already evaluated the
    // scaled design.
    CalculateDesign();
    EXPECT_FLOAT_EQ(State.Results.Gain, gain);
    EXPECT_EQ(HeadlessRow(9).substr(19, 6), " 0.991");
}

TEST_F(ScaleBoomTest, ScalingRules) {
    struct Case {
        const char* Name;
        const char* Keys;
        float Factor;  // of every length and spacing
    };
    // Both cases keep wavelength / diameter as it was, so the thickness correction cancels and one
    // factor fits lengths and spacings alike.
    const Case cases[] = {
        {"same frequency and diameter", "{ENTER}{ENTER}", 1.0f},
        {"diameter in step with the wavelength", "145{ENTER}{ENTER}", 144.0f / 145.0f},
    };
    for (const Case& c : cases) {
        ResetState();
        SetDefaultOptions();
        ThreeOfDiameter(0.006f);
        // With the diameter in step, the new one is offered as 144/145 of it.
        State.ScaleDiameter = c.Factor == 1.0f ? 0.006f : 0.006f * 144 / 145;
        const DesignState before = State;
        EXPECT_EQ(Run(c.Keys, ScaleDesign), 0) << c.Name;
        for (int i = 1; i <= 3; ++i) {
            EXPECT_NEAR(State.Design.ElementLength[i], before.Design.ElementLength[i] * c.Factor, 2e-5) << c.Name;
            EXPECT_NEAR(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i] * c.Factor, 2e-6)
                << c.Name;
        }
    }
}

TEST_F(ScaleBoomTest, ScaleRefusalsChangeNothing) {
    struct Case {
        const char* Name;
        const char* Keys;
        float Diameter2;  // diameter of element 2 before
        float Length3;
        int Beeps;
        // Null where Esc ends the tool: row 25 is not checked then.
        const char* Message;
    };
    // A bad frequency ends the tool at once, so those keys hold a single Enter. At 1.2 MHz the
    // wavelength grows 144 / 1.2 = 120 times, and the 1.04 m of element 1 would pass 100 m (124.8
    // m by the ratio alone). For the thick element a wavelength of about 2.08 m over 0.5 m gives
    // 4.16, under the limit of about 5.54 for the rule.
    const Case cases[] = {
        {"Esc on the frequency", "{ESC}", 0.006f, 0.92f, 0, nullptr},
        {"frequency beyond the scale's old 2000 MHz", "2001{ENTER}", 0.006f, 0.92f, 2,
         " THE NEW FREQUENCY MUST BE 1 TO 1400 MHz: NOTHING SCALED "},
        {"frequency beyond the editor's 1400 MHz", "1500{ENTER}", 0.006f, 0.92f, 2,
         " THE NEW FREQUENCY MUST BE 1 TO 1400 MHz: NOTHING SCALED "},
        {"frequency below 1 MHz", "0.5{ENTER}", 0.006f, 0.92f, 2,
         " THE NEW FREQUENCY MUST BE 1 TO 1400 MHz: NOTHING SCALED "},
        {"diameter out of range", "{ENTER}1.5{ENTER}", 0.006f, 0.92f, 2,
         " THE NEW ELEMENT DIAMETER MUST BE 0 TO 1 M: NOTHING SCALED "},
        {"lengths beyond what a design holds", "1.2{ENTER}{ENTER}", 0.006f, 0.92f, 2,
         " ELEMENT 1 WOULD BE LONGER THAN 100 M: NOTHING SCALED "},
        {"Esc on the diameter", "{ENTER}{ESC}", 0.006f, 0.92f, 0, nullptr},
        {"new diameter 0", "{ENTER}0{ENTER}", 0.006f, 0.92f, 2,
         " THE NEW ELEMENT DIAMETER CAN NOT BE 0 "},
        {"new diameter too thick", "{ENTER}1{ENTER}", 0.006f, 0.92f, 2,
         " THE NEW DIAMETER IS TOO THICK FOR THE SCALING RULE "},
        {"element too thick", "{ENTER}{ENTER}", 0.5f, 0.92f, 2,
         " ELEMENT 2 IS TOO THICK FOR THE SCALING RULE "},
        {"element of no length", "{ENTER}{ENTER}", 0.006f, 0, 2,
         " ELEMENT 3 HAS NO LENGTH: NOTHING SCALED "},
    };
    for (const Case& c : cases) {
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        State.ScaleDiameter = 0.006f;
        State.Design.ElementDiameter[2] = c.Diameter2;
        State.Design.ElementLength[3] = c.Length3;
        const DesignState before = State;
        EXPECT_EQ(Run(c.Keys, ScaleDesign), 0) << c.Name;
        EXPECT_EQ(HeadlessBeepCount(), c.Beeps) << c.Name;
        if (c.Message) {
            EXPECT_EQ(HeadlessRow(25).substr(4, std::string(c.Message).size()), c.Message)
                << c.Name;
        }
        EXPECT_EQ(State.Design.Frequency, before.Design.Frequency) << c.Name;
        EXPECT_EQ(State.ScaleDiameter, before.ScaleDiameter) << c.Name;
        // Exact equality, with no partial result: when element 3 is refused for its length,
        // elements 1 and 2 must not be left scaled.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(State.Design.ElementLength[i], before.Design.ElementLength[i]) << c.Name;
            EXPECT_EQ(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i]) << c.Name;
            EXPECT_EQ(State.Design.ElementDiameter[i], before.Design.ElementDiameter[i]) << c.Name;
        }
    }
}

// Every design the tool leaves is one the editor takes and a file gives
// back: scaled towards the ends of the frequency range (the scaled design,
// or the design left as it was when scaling would pass the limits), saved
// and read again.
TEST_F(ScaleBoomTest, ScaledDesignOpensAgain) {
    struct Case {
        const char* Keys;
        float Frequency;  // after the tool
    };
    // 1400 MHz is the upper limit and is taken. 2000 MHz is refused at the first prompt, and 1.4
    // MHz would make element 1 about 1.04 x 144 / 1.4 = 107 m long by the ratio alone, so both
    // leave the design at 144 MHz.
    for (const Case& c : {Case{"1400{ENTER}0.001{ENTER}", 1400}, Case{"2000{ENTER}0.001{ENTER}", 144},
                          Case{"1.4{ENTER}0.05{ENTER}", 144}}) {
        const char* keys = c.Keys;
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        EXPECT_EQ(Run(keys, ScaleDesign), 0) << keys;
        EXPECT_EQ(State.Design.Frequency, c.Frequency) << keys;
        DesignFileRecord written{State.Design, State.Results}, read;
        std::string reason;
        EXPECT_TRUE(ReadDesignFile(WriteDesignFile(written), read, reason)) << keys << ": " << reason;
    }
}

// A scaled design whose evaluation gives results the model cannot stand by
// (a negative input resistance) is refused as a plain calculation refuses it.
TEST_F(ScaleBoomTest, ScaledDesignWithRefusedEvaluation) {
    PutNegativeResistanceDesign();
    // The design itself must pass the model check; otherwise the refusal below could come from
    // there and not from the evaluated results.
    ASSERT_EQ(ModelProblem(), "");
    State.ScaleDiameter = 0.006f;
    EXPECT_EQ(Run("{ENTER}{ENTER}", ScaleDesign), 0);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 42), " DESIGN GIVES A NEGATIVE INPUT RESISTANCE ");
    // The refused results are cleared, so no figure of theirs is left to show or save.
    EXPECT_EQ(State.Results.ZinReal, 0);
    EXPECT_EQ(State.Results.Gain, 0);
}

TEST_F(ScaleBoomTest, ScaledLengthRule) {
    double length = 0;
    // x = wavelength / diameter at or below 10^(8/10.7575), about 5.54.
    EXPECT_FALSE(ScaledLength(1.0, 0.376, 2.08, 0.01, 2.08, length));
    // 2.08 / 0.37 is about 5.62, just over the limit; the 0.376 above gives about 5.53, just under
    // it.
    EXPECT_TRUE(ScaledLength(1.0, 0.37, 2.08, 0.01, 2.08, length));
    EXPECT_FALSE(ScaledLength(1.0, 0.01, 2.08, 0, 2.08, length));
    EXPECT_FALSE(ScaledLength(0, 0.01, 2.08, 0.01, 2.08, length));
    EXPECT_TRUE(ScaledLength(1.0, 0.01, 2.08, 0.01, 2.08, length));
    EXPECT_NEAR(length, 1.0, 1e-12);
}

TEST_F(ScaleBoomTest, BoomFactorForALastElementAtFourMetres) {
    PutReferenceDesign();
    State.Design.ElementSpacing[3] = 4.0f;
    // One Enter takes the offered diameter, 4.0 / 200 + 0.015 = 0.035 m, and the run stops at the
    // factor prompt.
    EXPECT_EQ(Run("{ENTER}", BoomCorrection), -1);
    EXPECT_NE(HeadlessRow(9).find("CONDUCTING BOOM CORRECTION"), std::string::npos);
    EXPECT_NEAR(State.BoomDiameter, 0.035f, 1e-7);
    EXPECT_NEAR(State.BoomFactor, 0.3688f, 0.0001f);
    EXPECT_EQ(HeadlessRow(12).substr(24, 28), "BOOM DIAM. (METERS) : 0.0350");
    EXPECT_EQ(HeadlessRow(13).substr(24, 31), "BOOM CORRECTION FACTOR : 0.3688");

    // The first run stopped inside the tool, so the machine and the state are set up anew before
    // the tool runs to its end.
    HeadlessStop();
    HeadlessStart();
    ResetState();
    SetDefaultOptions();
    PutReferenceDesign();
    State.Design.ElementSpacing[3] = 4.0f;
    EXPECT_EQ(Run("{ENTER}{ENTER}", BoomCorrection), 0);
    // The boom line and lengths 0.035 x 0.3688 = 0.0129 m longer.
    EXPECT_EQ(HeadlessRow(21).substr(34, 43), "BOOM DIAM 0.0350(M)  CORRECTION FACTOR 0.37");
    EXPECT_EQ(HeadlessRow(9).substr(19, 6), " 1.053");
    // The correction is on the display only: 1.04 + 0.0129 is shown as 1.053 while the stored
    // length stays 1.04.
    EXPECT_EQ(State.Design.ElementLength[1], 1.04f);
}

TEST_F(ScaleBoomTest, BoomFieldsEscAndTypedValues) {
    PutReferenceDesign();
    // A marker value: the factor is worked out after the diameter field, so Esc there must leave
    // 0.25 standing.
    State.BoomFactor = 0.25f;
    // Esc in the diameter field keeps the default diameter, not the factor.
    EXPECT_EQ(Run("{ESC}", BoomCorrection), 0);
    // The last element stands at 0.7 m, so the default is 0.0035 + 0.015 = 0.0185 m.
    EXPECT_NEAR(State.BoomDiameter, 0.7f / 200 + 0.015f, 1e-7);
    EXPECT_EQ(State.BoomFactor, 0.25f);
    // A typed diameter; Esc in the factor field keeps the computed factor.
    EXPECT_EQ(Run("0.02{ENTER}{ESC}", BoomCorrection), 0);
    EXPECT_EQ(State.BoomDiameter, 0.02f);
    EXPECT_NEAR(State.BoomFactor, BoomFactorFor(0.02f, 144), 1e-7);
    // A typed factor.
    EXPECT_EQ(Run("0.02{ENTER}0.5{ENTER}", BoomCorrection), 0);
    EXPECT_EQ(State.BoomFactor, 0.5f);
    // Without a design the tool still runs: a boom of 15 mm.
    ResetState();
    SetDefaultOptions();
    EXPECT_EQ(Run("{ENTER}{ENTER}", BoomCorrection), 0);
    // With no element there is no spacing to add, and only the fixed 0.015 m of the default
    // remains.
    EXPECT_NEAR(State.BoomDiameter, 0.015f, 1e-7);
    EXPECT_NEAR(State.BoomFactor, 0.1686f, 1e-7);
}

}  // namespace
