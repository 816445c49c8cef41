// The NEC-2 deck of a design: its segmentation, the extended thin-wire
// kernel where segments are short against the radius, the refusal where even
// that kernel does not hold, and the figures read back from NEC-2's output.
#include <gtest/gtest.h>

#include <string>

#include "core/design_state.h"
#include "engine/nec_deck.h"
#include "tests/reference_design.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too. The pattern
// for EK includes the line breaks around it, so those letters inside another card do not count.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(NecDeck, KernelAndRefusalFollowTheShortestSegment) {
    // The 3-element 144 MHz design with elements of growing diameter.
    const struct {
        float Diameter;
        // Scales the number of segments. At a diameter of 0.006, factor 1 keeps the plain kernel,
        // while factor 2 halves the segments and calls for the extended one.
        int Factor;
        bool ExtendedKernel, Refused;
    } cases[] = {
        {0.002f, 1, false, false}, {0.006f, 1, false, false}, {0.006f, 2, true, false},
        {0.012f, 1, true, false},  {0.012f, 2, true, false},  {0.030f, 2, false, true},
        {0.060f, 1, false, true},
    };
    for (const auto& c : cases) {
        ResetState();
        PutReferenceDesign();
        for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = c.Diameter;
        const NecDeckPlan plan = PlanNecDeck(c.Factor);
        const std::string deck = NecDeckText(plan);
        const std::string label = std::to_string(c.Diameter) + " x" + std::to_string(c.Factor);
        EXPECT_EQ(plan.Refusal.empty(), !c.Refused) << label;
        // A refused plan must give an empty deck. The remaining checks describe a plan that can be
        // run, so they are skipped.
        if (c.Refused) {
            EXPECT_NE(plan.Refusal.find("2 radii"), std::string::npos) << label;
            EXPECT_EQ(deck, "") << label;
            continue;
        }
        EXPECT_EQ(plan.ExtendedKernel, c.ExtendedKernel) << label;
        EXPECT_EQ(Count(deck, "\nEK\n"), c.ExtendedKernel ? 1 : 0) << label;
        // The kernel changes at 8 radii: a shortest segment of 7.9 radii takes the extended
        // kernel, one of exactly 8 the plain one.
        EXPECT_EQ(plan.ExtendedKernel, plan.ShortestSegmentInRadii < 8) << label;
        EXPECT_GE(plan.ShortestSegmentInRadii, 2) << label;
        EXPECT_EQ(Count(deck, "GW "), 3) << label;
        // The notes name the segmentation and the limit of the front-to-back ratio.
        EXPECT_NE(plan.Notes.find("segments per half wave"), std::string::npos) << label;
        EXPECT_NE(plan.Notes.find("25 dB"), std::string::npos) << label;
        // An odd count leaves one segment in the middle of the element, where a centre feed can
        // sit.
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(plan.Segments[i] % 2, 1) << label;
        EXPECT_GE(plan.SegmentsPerHalfWave, 21.0 * c.Factor) << label;
    }
}

TEST(NecDeck, DoubledSegmentsAreTwiceThePlainOnes) {
    PutTwentyFourElementDesign();
    const NecDeckPlan plain = PlanNecDeck(1), doubled = PlanNecDeck(2);
    for (int i = 1; i <= 24; ++i) {
        // Odd counts cannot double exactly: 21 plain segments would make 42, and the allowed range
        // of 40 to 43 admits the odd neighbours 41 and 43.
        EXPECT_GE(doubled.Segments[i], 2 * plain.Segments[i] - 2) << i;
        EXPECT_LE(doubled.Segments[i], 2 * plain.Segments[i] + 1) << i;
    }
}

TEST(NecDeck, ReadsImpedanceAndGainsAndNamesWhatIsMissing) {
    // The input row is consistent in itself: 1 V over 0.02 + 0.01j A is 40 - 20j ohms. The pattern
    // row at 0 degrees gives the forward gain, the one at 180 the backward gain.
    const std::string output =
        "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
        "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)\n"
        "  NO.   NO.     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY\n"
        "    2    11  1.0000E+00  0.0000E+00  2.0000E-02  1.0000E-02  4.0000E+01 -2.0000E+01"
        "  2.0E-02  1.0E-02  1.0E-02\n"
        "                             ---------- RADIATION PATTERNS -----------\n"
        "   90.00      0.00     12.50  -999.99    12.50\n"
        "   90.00    180.00     -7.50  -999.99    -7.50\n";
    NecResult result;
    std::string reason;
    ASSERT_TRUE(ReadNecResult(output, result, reason)) << reason;
    EXPECT_DOUBLE_EQ(result.ZinReal, 40);
    EXPECT_DOUBLE_EQ(result.ZinImag, -20);
    EXPECT_DOUBLE_EQ(result.ForwardDbi, 12.5);
    EXPECT_DOUBLE_EQ(result.BackwardDbi, -7.5);
    // Cutting before the pattern heading leaves the impedance row intact, so the reason has to
    // name the gain. With neither present, the reason names the impedance.
    EXPECT_FALSE(ReadNecResult(output.substr(0, output.find("  ---------- RADIATION")), result, reason));
    EXPECT_NE(reason.find("gain"), std::string::npos);
    EXPECT_FALSE(ReadNecResult("nothing", result, reason));
    EXPECT_NE(reason.find("impedance"), std::string::npos);
}

}  // namespace
