// The effective-diameter calculators through the headless machine: the
// window's fields, the result lines and what is kept for the scaling tool.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/error_handler.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "tests/support/headless.h"
#include "tests/reference_design.h"
#include "tools/effective_diameter.h"

namespace {

// Each test starts on a fresh headless machine with the reference design in the global State,
// whose driven element is the fallback diameter the calculators work from.
class EffectiveDiameterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        PutReferenceDesign();  // driven element 6 mm
        // A marker that none of the calculations here produces, so a test can tell whether a
        // command wrote the diameter or left it alone.
        State.ScaleDiameter = 0.5f;
    }
    void TearDown() override { HeadlessStop(); }

    // Queues all keys before the command starts and clears the sounds, so that a beep count covers
    // this run only. The result is 0 when the command returned and -1 when it used up the keys and
    // was still waiting for another.
    int Run(const std::string& keys, void (*command)()) {
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun(command);
    }
};

TEST_F(EffectiveDiameterTest, Results) {
    struct Case {
        const char* Name;
        void (*Command)();
        const char* Keys;  // the dimensions, then the key that ends the result
        float Diameter;
        int ResultRow;
    };
    // The rectangle results fit half the longer side plus 0.68 of the shorter: 0.010 + 0.0068 =
    // 0.0168, whichever side is typed first. The angle fits 0.4 times the sum of its sides. The
    // folded window has a third field, which moves its result down to row 15.
    const Case cases[] = {
        {"rectangle", RectangleEquivalence, "0.010{ENTER}0.020{ENTER}x", 0.0168f, 14},
        {"rectangle turned", RectangleEquivalence, "0.020{ENTER}0.010{ENTER}x", 0.0168f, 14},
        {"square bar", RectangleEquivalence, "0.010{ENTER}0.010{ENTER}x", 0.0118f, 14},
        {"angle", AngleEquivalence, "0.015{ENTER}0.015{ENTER}x", 0.012f, 14},
        {"folded", FoldedEquivalence, "0.010{ENTER}0.010{ENTER}0.050{ENTER}x", 0.031623f, 15},
    };
    for (const Case& c : cases) {
        // Before the last key the result waits on the screen.
        const std::string keys = c.Keys;
        // Leaving out the final x stops the command at its closing prompt. The diameter must
        // already be stored by then, not only after the key.
        EXPECT_EQ(Run(keys.substr(0, keys.size() - 1), c.Command), -1) << c.Name;
        EXPECT_NEAR(State.ScaleDiameter, c.Diameter, 2e-6) << c.Name;
        char line[64];
        std::snprintf(line, sizeof line, "THE EFFECTIVE DIAMETER IS %.4f METRES", c.Diameter);
        // Index 24 is screen column 25. The screen shows four decimals, so the folded result
        // 0.031623 appears as 0.0316.
        EXPECT_EQ(HeadlessRow(c.ResultRow).substr(24, 39), line) << c.Name;
        EXPECT_EQ(HeadlessRow(c.ResultRow + 1).substr(24, 46),
                  "THIS VALUE WILL BE SAVED FOR THE 'SCALE' TOOL ")
            << c.Name;
        EXPECT_EQ(HeadlessRow(17).substr(24, 24), "HIT ANY KEY TO CONTINUE ") << c.Name;
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        // The first run is still waiting for its key, so the machine is restarted before the same
        // case is played to its end.
        HeadlessStop();
        HeadlessStart();
        EXPECT_EQ(Run(keys, c.Command), 0) << c.Name;
        EXPECT_NEAR(State.ScaleDiameter, c.Diameter, 2e-6) << c.Name;
        // The result goes to the scaling tool only; the driven element, number 2, keeps its own 6
        // mm.
        EXPECT_EQ(State.Design.ElementDiameter[2], 0.006f) << c.Name;
    }
}

TEST_F(EffectiveDiameterTest, WindowsAndPrompts) {
    EXPECT_EQ(Run("", RectangleEquivalence), -1);
    EXPECT_NE(HeadlessRow(9).find("RECTANGLE EQUIVALENCE"), std::string::npos);
    EXPECT_EQ(HeadlessRow(12).substr(24, 24), "SHORT SIDE  (M) : 0.0010");
    HeadlessStop();
    HeadlessStart();
    EXPECT_EQ(Run("", AngleEquivalence), -1);
    EXPECT_NE(HeadlessRow(9).find("'L' SHAPE EQUIVALENCE"), std::string::npos);
    State.MatchArmDiameter = 0.004f;
    State.MatchArmSpacing = 0.05f;
    // Esc leaves the rectangle window, then two Enters accept the element and arm diameters, so
    // the folded command stops in the spacing field with all three fields drawn. Row 9 must then
    // show its title and not the earlier one.
    EXPECT_EQ(Run("{ESC}{ENTER}{ENTER}",
                  [] {
                      RectangleEquivalence();
                      FoldedEquivalence();
                  }),
              -1);
    EXPECT_NE(HeadlessRow(9).find("FOLDED DIPOLE TYPE EQUIVALENCE"), std::string::npos);
    EXPECT_EQ(HeadlessRow(12).substr(24, 26), "ELEMENT DIAM  (M) : 0.0060");
    EXPECT_EQ(HeadlessRow(13).substr(24, 26), "ARM DIAM.     (M) : 0.0040");
    EXPECT_EQ(HeadlessRow(14).substr(24, 26), "ARM SPACING   (M) : 0.0500");
    // The folded command only reads the match values.
    EXPECT_EQ(State.MatchArmDiameter, 0.004f);
    EXPECT_EQ(State.MatchArmSpacing, 0.05f);
}

// A command that ends early does not leave the old value: it stores the driven element's 0.006.
// This holds for Esc in either field and for values below or above the accepted range.
TEST_F(EffectiveDiameterTest, EscOrOutOfRangeKeepsTheDrivenElementsDiameter) {
    const char* scripts[] = {"{ESC}", "0.010{ENTER}{ESC}", "0.000005{ENTER}", "2{ENTER}"};
    for (const char* keys : scripts) {
        for (void (*command)() : {RectangleEquivalence, AngleEquivalence}) {
            // Set again for every run, since the previous one leaves 0.006 and would hide a
            // command that stored nothing.
            State.ScaleDiameter = 0.5f;
            EXPECT_EQ(Run(keys, command), 0) << keys;
            EXPECT_EQ(State.ScaleDiameter, 0.006f) << keys;
        }
    }
    State.ScaleDiameter = 0.5f;
    EXPECT_EQ(Run("{ENTER}{ENTER}{ESC}", FoldedEquivalence), 0);
    EXPECT_EQ(State.ScaleDiameter, 0.006f);
}

// Zero passes the field itself and is refused only once all three values are in. Unlike after Esc,
// the stored diameter stays at 0.5.
TEST_F(EffectiveDiameterTest, FoldedElementOfNoDiameterIsRefused) {
    EXPECT_EQ(Run("0{ENTER}0.010{ENTER}0.050{ENTER}", FoldedEquivalence), 0);
    EXPECT_EQ(State.ScaleDiameter, 0.5f);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 35), " THE ELEMENT DIAMETER CAN NOT BE 0 ");
}

TEST_F(EffectiveDiameterTest, Formulas) {
    EXPECT_FLOAT_EQ(RectangleDiameter(0.01f, 0.01f), 0.0118f);  // a square bar: 1.18 w
    EXPECT_NEAR(RectangleDiameter(0.0f, 0.01f), 0.005f, 1e-9);  // a thin strip: w / 2
    EXPECT_FLOAT_EQ(AngleDiameter(0.02f, 0.01f), 0.012f);
    // For two equal conductors the equivalent radius is the square root of radius times spacing:
    // sqrt(0.005 * 0.05) = 0.0158, doubled to a diameter of 0.0316.
    EXPECT_NEAR(FoldedDiameter(0.01f, 0.01f, 0.05f), 2 * std::sqrt(0.005 * 0.05), 1e-7);
}

}  // namespace
