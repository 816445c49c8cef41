#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "tests/reference_design.h"

namespace {

// The 3-element reference design: 144 MHz, inside the model.
void LoadGoodDesign() {
    ResetState();
    PutReferenceDesign();
}

// One wavelength at 144 MHz as the engine sees it.
float Wavelength() {
    return static_cast<float>(299.7925f / 144.0);
}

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
    State.Design.ElementLength[3] = State.Design.ElementSpacing[3] = State.Design.ElementDiameter[3] = 0;
    State.Design.ElementSpacing[1] = -0.3f;
    EXPECT_EQ(ModelProblem(), "");
}

TEST(ModelProblem, EachBadCase) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
         " ELEMENT 2 IS A WHOLE NUMBER OF WAVELENGTHS LONG "},
        {"just over 1.5 wavelengths", [] { State.Design.ElementLength[3] = 1.51f * Wavelength(); },
         " ELEMENT 3 IS LONGER THAN 1.5 WAVELENGTHS "},
        {"far too long", [] { State.Design.ElementLength[1] = 1000; },
         " ELEMENT 1 IS LONGER THAN 1.5 WAVELENGTHS "},
        {"a speck",
         [] {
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
    // 1.49 wavelengths and lengths just off a whole wavelength still pass.
    for (float factor : {1.49f, 0.99f, 1.01f, 0.5f}) {
        LoadGoodDesign();
        State.Design.ElementLength[3] = factor * Wavelength();
        EXPECT_EQ(ModelProblem(), "") << factor;
    }
}

TEST(ModelProblem, AcceptedDesignsEvaluateToFiniteResults) {
    // Lengths across the whole accepted range, including near-resonant and
    // long elements: every result the engine stores is finite.
    for (float factor : {0.1f, 0.45f, 0.5f, 0.9f, 0.995f, 1.005f, 1.2f, 1.49f}) {
        LoadGoodDesign();
        State.Design.ElementLength[2] = factor * Wavelength();
        ASSERT_EQ(ModelProblem(), "") << factor;
        CalculateDesign();
        for (float value : {State.Results.ZinReal, State.Results.ZinImag, State.Results.Gain, State.Results.FrontToBack,
                            State.GainRatio, State.FrontToBackRatio}) {
            EXPECT_TRUE(std::isfinite(value)) << factor;
        }
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(std::isfinite(State.CurrentReal[i])) << factor;
            EXPECT_TRUE(std::isfinite(State.CurrentImag[i])) << factor;
        }
    }
}

}  // namespace
