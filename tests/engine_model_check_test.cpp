/*
 * Drives the design check and the engine through the global State and compares the answers with
 * exact message texts, where an empty string means no objection. Most tests load a small sound
 * design, change one thing in it and ask ModelProblem what it finds; the numbers lie just inside
 * or just outside a limit, so a shifted limit or a changed order of checks shows up. Other tests
 * go on to CalculateDesign, which fills State.Results, and then ask EvaluationProblem about that
 * outcome. Since State outlives each case, every case has to start from a fresh load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "tests/reference_design.h"

namespace {

// The 3-element reference design: 144 MHz, inside the model.
void LoadGoodDesign() {
    // The reset comes first so that nothing an earlier case left in State, such as a changed count
    // or a NaN, carries over into this one.
    ResetState();
    PutReferenceDesign();
}

// One wavelength at 144 MHz as the engine sees it.
float Wavelength() {
    // 299.7925 divided by a frequency in MHz gives metres, here about 2.0819 m. The cases scale
    // this value to place a length or diameter at a chosen fraction of a wavelength.
    return static_cast<float>(299.7925f / 144.0);
}

// One way to spoil the good design. The change runs on a freshly loaded State, and the message is
// compared whole, including its leading and trailing space; the label serves only to name the case
// when it fails.
struct BadCase {
    const char* what;
    std::function<void()> change;
    const char* message;
};

TEST(ModelProblem, GoodDesignPasses) {
    LoadGoodDesign();
    EXPECT_EQ(ModelProblem(), "");
    // Two elements are enough, and the reflector need not stand at 0.
    State.Design.ElementCount = 2;
    // The third slot now holds values that would be refused in an element that counts. The empty
    // answer below shows that slots beyond ElementCount are left out of the check.
    State.Design.ElementLength[3] = State.Design.ElementSpacing[3] = State.Design.ElementDiameter[3] = 0;
    // ElementSpacing holds a position along the boom, not a gap to the neighbour, so a negative
    // value is fine as long as positions rise from one element to the next.
    State.Design.ElementSpacing[1] = -0.3f;
    EXPECT_EQ(ModelProblem(), "");
}

TEST(ModelProblem, EachBadCase) {
    // NaN makes every ordered comparison false, so a plain test for "zero or less" would let it
    // through. The NaN cases below hold the check to refusing it for frequency and position.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the first problem found is reported, so each case must not trip an earlier check. The
    // near-wavelength cases turn on |sin kh|, with kh equal to pi times the length in wavelengths:
    // 0.94 and 1.06 both give about 0.187, under the limit of 0.2.
    const BadCase cases[] = {
        {"no elements", [] { State.Design.ElementCount = 0; },
         " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT "},
        {"one element", [] { State.Design.ElementCount = 1; },
         " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT "},
        {"count beyond the arrays", [] { State.Design.ElementCount = 25; },
         " DESIGN HAS MORE THAN 24 ELEMENTS "},
        {"zero frequency", [] { State.Design.Frequency = 0; }, " DESIGN HAS NO FREQUENCY "},
        {"negative frequency", [] { State.Design.Frequency = -144; }, " DESIGN HAS NO FREQUENCY "},
        {"NaN frequency", [nan] { State.Design.Frequency = nan; }, " DESIGN HAS NO FREQUENCY "},
        {"zero length", [] { State.Design.ElementLength[2] = 0; }, " ELEMENT 2 HAS NO LENGTH "},
        {"negative length", [] { State.Design.ElementLength[3] = -0.9f; }, " ELEMENT 3 HAS NO LENGTH "},
        {"zero diameter", [] { State.Design.ElementDiameter[3] = 0; }, " ELEMENT 3 HAS NO DIAMETER "},
        {"negative diameter", [] { State.Design.ElementDiameter[1] = -0.006f; },
         " ELEMENT 1 HAS NO DIAMETER "},
        {"NaN position", [nan] { State.Design.ElementSpacing[2] = nan; }, " ELEMENT 2 HAS NO POSITION "},
        {"same position", [] { State.Design.ElementSpacing[3] = 0.4f; },
         " ELEMENTS 2 AND 3 ARE AT THE SAME POSITION "},
        {"reflector on the driven element", [] { State.Design.ElementSpacing[1] = 0.4f; },
         " ELEMENTS 1 AND 2 ARE AT THE SAME POSITION "},
        {"positions out of order", [] { State.Design.ElementSpacing[3] = 0.3f; },
         " ELEMENTS 2 AND 3 ARE OUT OF ORDER "},
        {"one wavelength long", [] { State.Design.ElementLength[2] = Wavelength(); },
         " ELEMENT 2 IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG "},
        {"just short of a wavelength", [] { State.Design.ElementLength[2] = 0.94f * Wavelength(); },
         " ELEMENT 2 IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG "},
        {"just over a wavelength", [] { State.Design.ElementLength[3] = 1.06f * Wavelength(); },
         " ELEMENT 3 IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG "},
        {"shorter than 6 diameters", [] { State.Design.ElementDiameter[3] = 0.92f / 5.99f; },
         " ELEMENT 3 IS TOO THICK FOR ITS LENGTH "},
        {"thicker than a tenth of a wavelength",
         [] {
             // The longer element keeps the length-to-diameter rule out of the way: the diameter
             // is about 0.208 m, six of them make 1.25 m, and 1.7 m clears that. A length of 0.92
             // m would be refused as too thick for its length instead.
             State.Design.ElementLength[3] = 1.7f;
             State.Design.ElementDiameter[3] = 0.1001f * Wavelength();
         },
         " ELEMENT 3 IS THICKER THAN A TENTH OF A WAVELENGTH "},
        {"touching neighbours",
         [] {
             // Neighbours touch when their distance is less than half the sum of their diameters.
             // Here that is 0.1 m, while elements 2 and 3 stand 0.499 - 0.4 = 0.099 m apart.
             for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = 0.1f;
             State.Design.ElementSpacing[3] = 0.499f;
         },
         " ELEMENTS 2 AND 3 TOUCH "},
        {"just over 1.5 wavelengths", [] { State.Design.ElementLength[3] = 1.51f * Wavelength(); },
         " ELEMENT 3 IS LONGER THAN 1.5 WAVELENGTHS "},
        {"far too long", [] { State.Design.ElementLength[1] = 1000; },
         " ELEMENT 1 IS LONGER THAN 1.5 WAVELENGTHS "},
        {"a speck",
         [] {
             // The diameter has to shrink along with the length, or the element would be reported
             // as thicker than it is long before its shortness is looked at.
             State.Design.ElementLength[3] = 1e-5f;
             State.Design.ElementDiameter[3] = 1e-6f;
         },
         " ELEMENT 3 IS TOO SHORT "},
        {"thicker than long", [] { State.Design.ElementDiameter[2] = 1.0f; },
         " ELEMENT 2 IS THICKER THAN IT IS LONG "},
    };
    for (const BadCase& c : cases) {
        LoadGoodDesign();
        c.change();
        EXPECT_EQ(ModelProblem(), c.message) << c.what;
    }
}

TEST(ModelProblem, BoundariesInsideTheModel) {
    // 1.49 wavelengths and lengths outside about 6 % of a whole wavelength
    // (|sin kh| at least 0.2) pass.
    for (float factor : {1.49f, 0.93f, 1.07f, 0.5f}) {
        LoadGoodDesign();
        State.Design.ElementLength[3] = factor * Wavelength();
        EXPECT_EQ(ModelProblem(), "") << factor;
    }
    // Exactly 6 diameters long; a tenth of a wavelength thick; neighbours
    // just clear of each other.
    LoadGoodDesign();
    // Both numbers are exact in binary, so 6 x 0.125 equals 0.75 with no rounding and the case
    // really sits on the limit, which belongs to the accepted side.
    State.Design.ElementLength[3] = 0.75f;
    State.Design.ElementDiameter[3] = 0.125f;
    EXPECT_EQ(ModelProblem(), "");
    LoadGoodDesign();
    State.Design.ElementLength[3] = 1.7f;
    State.Design.ElementDiameter[3] = 0.0999f * Wavelength();
    EXPECT_EQ(ModelProblem(), "");
    LoadGoodDesign();
    for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = 0.1f;
    // The gap of 0.101 m is just over the 0.1 m at which these elements would touch; 0.499 in the
    // bad cases is the other side of the same limit.
    State.Design.ElementSpacing[3] = 0.501f;
    EXPECT_EQ(ModelProblem(), "");
}

// Designs that once gave impossible results are refused; they
// gave an input resistance below zero, a gain of 24.68 dBi for three
// elements, and an input impedance of millions of ohms.
TEST(ModelProblem, ImpossibleDesignsAreRefused) {
    const BadCase cases[] = {
        {"0.6 m elements",
         [] {
             for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = 0.6f;
         },
         " ELEMENT 1 IS TOO THICK FOR ITS LENGTH "},
        {"0.25 m elements",
         [] {
             // This diameter is also more than a tenth of a wavelength (0.208 m), but the length
             // rule is tested first and six diameters, 1.5 m, already exceed the element. Element
             // 1 is named because elements are taken in order.
             for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = 0.25f;
         },
         " ELEMENT 1 IS TOO THICK FOR ITS LENGTH "},
        {"a wavelength long",
         [] {
             // 2.2 m is about 1.057 wavelengths, where |sin kh| is about 0.18, so the reflector is
             // refused before the driven element, which is closer still to a whole wavelength.
             State.Design.ElementLength[1] = 2.2f;
             State.Design.ElementLength[2] = 2.08f;
             State.Design.ElementLength[3] = 1.9f;
         },
         " ELEMENT 1 IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG "},
    };
    for (const BadCase& c : cases) {
        LoadGoodDesign();
        c.change();
        EXPECT_EQ(ModelProblem(), c.message) << c.what;
    }
}

// An evaluation whose input resistance comes out negative is refused; the
// results are then cleared.
TEST(ModelProblem, NegativeInputResistanceIsRefused) {
    LoadGoodDesign();
    CalculateDesign();
    EXPECT_EQ(EvaluationProblem(), "");
    // Written by hand over a sound evaluation, so the test depends only on how EvaluationProblem
    // judges the stored result and not on finding a design that produces it.
    State.Results.ZinReal = -0.01f;
    EXPECT_EQ(EvaluationProblem(), " DESIGN GIVES A NEGATIVE INPUT RESISTANCE ");
    ClearResults();
    EXPECT_EQ(State.Results.ZinReal, 0);
    EXPECT_EQ(State.Results.Gain, 0);
    // Zero resistance does not count as negative, so cleared results raise no objection. An empty
    // answer alone therefore doesn't prove that a design was evaluated.
    EXPECT_EQ(EvaluationProblem(), "");
}

// Real Yagis from HF to 1.3 GHz with tube elements pass, and evaluate to
// results that stand.
TEST(ModelProblem, RealDesignsPass) {
    // Directors shrink by Taper from the third element on: the 24-element entry goes from 0.42
    // down to 0.42 - 0.002 x 21 = 0.378 wavelengths. The 12 mm entry comes nearest the thickness
    // rule, its last director being about 84 mm long, or 7 diameters.
    struct Yagi {
        const char* Name;
        float Frequency;
        int Count;
        float Reflector, Driven, FirstDirector, Taper;  // lengths in wavelengths
        float Spacing;                                  // in wavelengths
        float Diameter;                                 // metres
    };
    const Yagi yagis[] = {
        {"14 MHz, 50 mm tube", 14.15f, 4, 0.51f, 0.48f, 0.455f, 0.005f, 0.15f, 0.05f},
        {"7 MHz, 60 mm tube", 7.1f, 3, 0.51f, 0.48f, 0.455f, 0.005f, 0.15f, 0.06f},
        {"28 MHz, 25 mm tube", 28.5f, 6, 0.51f, 0.48f, 0.45f, 0.004f, 0.15f, 0.025f},
        {"432 MHz, 10 mm rod", 432, 16, 0.50f, 0.47f, 0.43f, 0.002f, 0.2f, 0.01f},
        {"1296 MHz, 6 mm rod", 1296, 24, 0.49f, 0.46f, 0.42f, 0.002f, 0.2f, 0.006f},
        {"1296 MHz, 12 mm rod", 1296, 12, 0.46f, 0.43f, 0.38f, 0.002f, 0.2f, 0.012f},
    };
    for (const Yagi& y : yagis) {
        ResetState();
        const float wavelength = 299.7925f / y.Frequency;
        State.Design.Frequency = y.Frequency;
        State.Design.ElementCount = static_cast<int16_t>(y.Count);
        for (int i = 1; i <= y.Count; ++i) {
            const float length = i == 1   ? y.Reflector
                                 : i == 2 ? y.Driven
                                          : y.FirstDirector - y.Taper * (i - 3);
            State.Design.ElementLength[i] = length * wavelength;
            State.Design.ElementSpacing[i] = y.Spacing * wavelength * (i - 1);
            State.Design.ElementDiameter[i] = y.Diameter;
        }
        // An assertion, not an expectation, so a refused design ends the test here and is never
        // handed to the engine.
        ASSERT_EQ(ModelProblem(), "") << y.Name;
        CalculateDesign();
        EXPECT_EQ(EvaluationProblem(), "") << y.Name;
        // Needed beside the line above, because EvaluationProblem accepts a resistance of zero as
        // well.
        EXPECT_GT(State.Results.ZinReal, 0) << y.Name;
    }
    // The examples shipped with the program.
    for (const char* name : {"REF144.KVN", "BEAM20M.KVN", "YAGI6M2.KVN"}) {
        // Opened as binary so that no line-ending translation alters the bytes before they are
        // parsed.
        std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/run/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        DesignFileRecord design;
        std::string reason;
        ASSERT_TRUE(ReadDesignFile(bytes.str(), design, reason)) << name << ": " << reason;
        // Only Design and Results are copied from the file, so the rest of State must be reset or
        // it would still hold values from the previous design.
        ResetState();
        State.Design = design.Design;
        State.Results = design.Results;
        EXPECT_EQ(ModelProblem(), "") << name;
        CalculateDesign();
        EXPECT_EQ(EvaluationProblem(), "") << name;
    }
    // The 24-element 144 MHz design.
    ResetState();
    State.Design.Frequency = 144;
    State.Design.ElementCount = 24;
    for (int i = 1; i <= 24; ++i) {
        // 24 is the largest count the check accepts. The directors run from 0.924 m at element 3
        // to 0.882 m at element 24, and the last one stands at 9.2 m.
        State.Design.ElementLength[i] = i == 1 ? 1.04f : i == 2 ? 0.98f : 0.93f - 0.002f * i;
        State.Design.ElementSpacing[i] = 0.4f * (i - 1);
        State.Design.ElementDiameter[i] = 0.006f;
    }
    EXPECT_EQ(ModelProblem(), "");
    CalculateDesign();
    EXPECT_EQ(EvaluationProblem(), "");
}

TEST(ModelProblem, AcceptedDesignsEvaluateToFiniteResults) {
    // Lengths across the whole accepted range, including near-resonant and
    // long elements: every result the engine stores is finite.
    for (float factor : {0.1f, 0.45f, 0.5f, 0.9f, 0.93f, 1.07f, 1.2f, 1.49f}) {
        LoadGoodDesign();
        // Only the driven element is varied. The factors stay clear of the refused band around one
        // wavelength and below the 1.5 limit, so the assertion that follows should hold for each
        // of them.
        State.Design.ElementLength[2] = factor * Wavelength();
        ASSERT_EQ(ModelProblem(), "") << factor;
        CalculateDesign();
        for (float value : {State.Results.ZinReal, State.Results.ZinImag, State.Results.Gain, State.Results.FrontToBack,
                            State.GainRatio, State.FrontToBackRatio}) {
            EXPECT_TRUE(std::isfinite(value)) << factor;
        }
        // The element currents are checked too, since a NaN or infinity there need not show in the
        // summary figures. Elements are numbered from 1.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(std::isfinite(State.CurrentReal[i])) << factor;
            EXPECT_TRUE(std::isfinite(State.CurrentImag[i])) << factor;
        }
    }
}

}  // namespace
