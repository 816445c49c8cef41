// Scaling a design keeps each element's electrical behaviour when its
// thickness in wavelengths changes: the length follows from an equivalent
// line impedance of the element, Z(x) = 215.15 log10(x) - 160 for x =
// wavelength / diameter, and its shortening g(x) = 1 - 20 / Z(x). Positions
// scale with the wavelength.
#include "tools/scale_boom.h"

#include <cmath>
#include <string>

#include "core/design_limits.h"
#include "core/design_state.h"
#include "engine/constants.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

// ScaleDesign takes its wavelengths from this rounded speed and BoomFactorFor divides by the other
// one. The two results never meet in one formula, but swapping the constants would shift the
// scaled lengths and the default boom factor slightly.
constexpr double ScaleLightSpeed = RoundedLightSpeed;
constexpr double BoomLightSpeed = LightSpeed;

// For x = 1000 this gives 215.15 * 3 - 160 = 485.45. It falls to 0 near x = 5.54, so callers test
// RuleHolds before they divide by it.
double LineImpedance(double x) {
    return 215.15 * std::log10(x) - 160;
}

// The same 1 - 20 / Z(x) with the 20 divided out: 215.15 / 20 = 10.7575 and 160 / 20 = 8. For x =
// 1000 it is about 0.959. The denominator is 0 where Z(x) is 0, so x must have passed RuleHolds.
double Shortening(double x) {
    return 1 - 1 / (10.7575 * std::log10(x) - 8);
}

// A limit as the messages give it.
std::string Whole(float value) {
    // The cast drops any fraction, so a limit that is not a whole number would be shown cut
    // towards 0.
    return std::to_string(static_cast<long>(value));
}

// Z(x) > 0 needs x above 10^(8/10.7575), about 5.54.
bool RuleHolds(double x) {
    // The order matters: log10 is reached only for a finite, positive x. A frequency of 0 makes
    // the wavelength infinite and is stopped by the first test.
    return std::isfinite(x) && x > 0 && LineImpedance(x) > 0;
}

}  // namespace

bool ScaledLength(double length, double diameter, double lambda1, double newDiameter,
                  double lambda2, double& newLength) {
    // Written as !(a > 0) so that NaN is refused along with 0 and negative values.
    if (!(length > 0) || !(diameter > 0) || !(newDiameter > 0)) return false;
    const double x1 = lambda1 / diameter;
    const double x2 = lambda2 / newDiameter;
    if (!RuleHolds(x1) || !RuleHolds(x2)) return false;
    // u1 compares the shortened half wave with the real length: 1 when they agree, above 1 for a
    // shorter element, below 1 for a longer one. p is then 0, negative or positive, and is the
    // quantity held constant through the scaling.
    const double u1 = Shortening(x1) / (2 * length / lambda1);
    const double p = LineImpedance(x1) * (1 / u1 - u1);
    const double m = p / LineImpedance(x2);
    // The positive root of 1 / u2 - u2 = m, the inverse of the step that made p. With x1 equal to
    // x2 it returns u1, and the length simply scales by lambda2 / lambda1. For a huge m the
    // difference can round to 0, which the final isfinite test catches.
    const double u2 = (std::sqrt(m * m + 4) - m) / 2;
    newLength = lambda2 * Shortening(x2) / (2 * u2);
    return std::isfinite(newLength) && newLength > 0;
}

// A last element at 4 m gives 4 / 200 + 0.015 = 0.035 m.
float DefaultBoomDiameter() {
    return State.Design.ElementSpacing[State.Design.ElementCount] / 200 + 0.015f;
}

// b is the boom diameter in wavelengths. For 0.035 m at 144 MHz it is about 0.0168, and the factor
// about 0.369. A diameter of 0 still gives 0.1686; GenerateLongYagi multiplies the factor by the
// diameter, so its correction vanishes there anyway.
float BoomFactorFor(float boomDiameter, float frequency) {
    const float b = static_cast<float>(boomDiameter * frequency / BoomLightSpeed);
    return 11.9088f * b + 0.1686f;
}

void ScaleDesign() {
    if (!DesignPresent()) return;
    int16_t explode = True, shadow = True;
    MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow,
               "SCALE PARAMETERS");
    int exitKey = 0;
    float newFrequency = 0, newDiameter = 0;
    // The frequencies a design may hold (the editor's), so that the scaled
    // design can be edited and opened again.
    NumberField("NEW FREQUENCY  (MHz) : ", State.Design.Frequency, 12, 25, "####.###", State.PopFore,
                State.PopBack, MaxFrequency, MinFrequency, exitKey, newFrequency);
    if (exitKey == ExitEsc) return;
    if (exitKey == ExitInvalid) {
        ShowRefusal(" THE NEW FREQUENCY MUST BE " + Whole(MinFrequency) + " TO " + Whole(MaxFrequency) +
                    " MHz: NOTHING SCALED ");
        return;
    }
    NumberField("NEW ELEMENT DIAM.(M) : ", State.ScaleDiameter, 13, 25, "#.####", State.PopFore,
                State.PopBack, 1, 0, exitKey, newDiameter);
    if (exitKey == ExitEsc) return;
    if (exitKey == ExitInvalid) {
        ShowRefusal(" THE NEW ELEMENT DIAMETER MUST BE 0 TO 1 M: NOTHING SCALED ");
        return;
    }
    // The field accepts 0 as its lower limit, yet a wavelength-to-diameter ratio needs a divisor
    // above 0.
    if (newDiameter == 0) {
        ShowRefusal(" THE NEW ELEMENT DIAMETER CAN NOT BE 0 ");
        return;
    }

    // Every element is worked out before anything is stored, so a refusal
    // leaves the design as it was.
    const int n = State.Design.ElementCount;
    const float oldFrequency = State.Design.Frequency;
    const double lambda1 = ScaleLightSpeed / oldFrequency;
    const double lambda2 = ScaleLightSpeed / newFrequency;
    float lengths[MaxElements + 1], spacings[MaxElements + 1];
    for (int i = 1; i <= n; ++i) {
        double length = 0;
        // On failure the branches below repeat the tests to name the cause. The new diameter is
        // tested before the element's old one, so it gets the blame when both are too thick.
        if (!ScaledLength(State.Design.ElementLength[i], State.Design.ElementDiameter[i], lambda1, newDiameter,
                          lambda2, length)) {
            const std::string element = " ELEMENT " + std::to_string(i);
            if (!(State.Design.ElementLength[i] > 0)) {
                ShowRefusal(element + " HAS NO LENGTH: NOTHING SCALED ");
            } else if (!(State.Design.ElementDiameter[i] > 0)) {
                ShowRefusal(element + " HAS NO DIAMETER: NOTHING SCALED ");
            } else if (!RuleHolds(lambda2 / newDiameter)) {
                ShowRefusal(" THE NEW DIAMETER IS TOO THICK FOR THE SCALING RULE ");
            } else {
                ShowRefusal(element + " IS TOO THICK FOR THE SCALING RULE ");
            }
            return;
        }
        // Narrowed to float first, so the limit checks see exactly the value that will be stored.
        lengths[i] = static_cast<float>(length);
        // Positions need only the frequency ratio: 1 m at 144 MHz becomes 0.333 m at 432 MHz.
        spacings[i] = State.Design.ElementSpacing[i] * oldFrequency / newFrequency;
        if (!WithinDimensions(lengths[i])) {
            ShowRefusal(" ELEMENT " + std::to_string(i) + " WOULD BE LONGER THAN " + Whole(MaxDimension) +
                        " M: NOTHING SCALED ");
            return;
        }
        if (!WithinDimensions(spacings[i])) {
            ShowRefusal(" ELEMENT " + std::to_string(i) + " WOULD LIE BEYOND " + Whole(MaxDimension) +
                        " M ON THE BOOM: NOTHING SCALED ");
            return;
        }
    }

    // ModelProblem takes no argument and judges the design held in State, so the new values must
    // be stored before the check. This copy undoes them all if it objects.
    DesignState before = State;
    for (int i = 1; i <= n; ++i) {
        State.Design.ElementLength[i] = lengths[i];
        State.Design.ElementSpacing[i] = spacings[i];
        State.Design.ElementDiameter[i] = newDiameter;
    }
    State.Design.Frequency = newFrequency;
    const std::string problem = ModelProblem();
    if (!problem.empty()) {
        State = before;
        ShowRefusal(problem);
        return;
    }
    MarkDesignChanged();
    CalculateDesign();
    // Stored only once the scaling has held, so a refused diameter does not become the next
    // default.
    State.ScaleDiameter = newDiameter;
    // Results the model cannot stand by are refused as a calculation refuses
    // them; the scaled design stays.
    const std::string result = EvaluationProblem();
    // Cleared before the redraw, so the display is not drawn with results that were just refused.
    if (!result.empty()) ClearResults();
    DrawMainDisplay();
    if (!result.empty()) ShowRefusal(result);
}

void BoomCorrection() {
    int16_t explode = True, shadow = True;
    MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow,
               "CONDUCTING BOOM CORRECTION");
    // Each call starts again from the design's own default, so a diameter entered earlier is not
    // offered.
    State.BoomDiameter = DefaultBoomDiameter();
    int exitKey = 0;
    float value = 0;
    NumberField("BOOM DIAM. (METERS) : ", State.BoomDiameter, 12, 25, "#.####", State.PopFore,
                State.PopBack, 1, 0, exitKey, value);
    State.BoomDiameter = value;
    if (exitKey == ExitEsc || exitKey == ExitInvalid) return;
    // Worked out from the diameter just entered and offered as the default of the next field,
    // where the user may replace it.
    State.BoomFactor = BoomFactorFor(State.BoomDiameter, State.Design.Frequency);
    NumberField("BOOM CORRECTION FACTOR : ", State.BoomFactor, 13, 25, "#.####", State.PopFore,
                State.PopBack, 1, 0, exitKey, value);
    State.BoomFactor = value;
    DrawMainDisplay();
}
