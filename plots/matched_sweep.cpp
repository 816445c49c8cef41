// Each evaluation clears the stored match, so the kind and the line impedance
// are taken once at the start and passed along.
#include "plots/matched_sweep.h"

#include <cmath>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "core/version.h"
#include "engine/complex_math.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "plots/frequency_sweep.h"
#include "plots/plot_print.h"
#include "tools/matching.h"
#include "ui/main_display.h"
#include "ui/plot_screen.h"

namespace {

const std::string Caption = std::string(34, ' ') + PlotCaption;
// A hundred steps and the starting point, 6 pixels apart: the last lands at x = 16 + 6 * 100 =
// 616, inside the axis end at 630.
constexpr int MatchedSweepPoints = 101;

}  // namespace

// Overwrites State.Design.Frequency and State.Results, and DrawMatchedSweep restores the frequency
// after its loop. The kind comes in as an argument because the evaluation inside empties
// State.MatchType.
bool MatchedSweepPoint(float f, const std::string& matchType, float target, float& vswr,
                       float& gain) {
    State.Design.Frequency = f;
    const double q = StubReactance(State.MatchLineImpedance, f, State.MatchArmLength);
    if (!EvaluateAtFrequency(f)) return false;
    double rin = 0, xin = 0;
    TransformedImpedance(SweptMatchMultiplier(matchType), q, State.MatchStepUp,
                         State.Results.ZinReal, State.Results.ZinImag, rin, xin);
    xin -= BuiltSeriesReactance();

    const double t = target;
    // The squared size of the reflection coefficient against a purely resistive target. For target
    // 50, rin 100 and xin 0 it is 2500 / 22500 = 0.111, so reflection is 0.333, vswr is 1.333 /
    // 0.667 = 2 and 8/9 of the power is accepted, a loss of about 0.5 dB.
    const double denominator = (rin + t) * (rin + t) + xin * xin;
    const double squared = ((rin - t) * (rin - t) + xin * xin) / denominator;
    // The tests are written as negated comparisons so that NaN fails them as well.
    if (!(denominator > 0) || !std::isfinite(squared)) return false;
    const double reflection = std::sqrt(squared);
    // Below 1, the divisor 1 - reflection stays positive. A rin of 0 gives exactly 1, and a
    // negative rin gives more.
    if (!(reflection < 1)) return false;
    const double accepted = (1 - reflection * reflection) * State.GainRatio;
    if (!(accepted > 0) || !std::isfinite(accepted)) return false;
    vswr = static_cast<float>((1 + reflection) / (1 - reflection));
    gain = static_cast<float>(10 * Log10(accepted));
    return std::isfinite(vswr) && std::isfinite(gain);
}

int DrawMatchedSweep(float from, float to, const std::string& matchType, float target) {
    const float savedFrequency = State.Design.Frequency;
    const float step = (to - from) / 100;
    const double s = EnterPlotScreen();
    const int axis = State.AxisColour;
    const int plot = State.PlotColour;

    const std::string picture = SweepLabelPicture(to);
    const float tenth = (to - from) / 10;
    std::string labels;
    for (int k = 1; k <= 11; ++k) {
        labels += FormatPicture(picture, {from + (k - 1) * tenth});
        // Ticks are 60 pixels, or 7.5 text columns, apart. Two blanks after every third label
        // follow them roughly and make 66 + 13 = 79 characters, which fits the 80 columns.
        if (k < 11) labels += k % 3 == 0 ? "  " : " ";
    }
    TextAt(12, 1, labels);
    TextAt(24, 1, labels);
    TextAt(1, 1, " 3");
    TextAt(6, 1, " 2");
    TextAt(11, 1, " 1");
    TextAt(13, 1, "20");
    TextAt(18, 1, "10");
    TextAt(23, 1, " 0");
    TextAt(1, 35, " V.S.W.R. ");
    TextAt(13, 35, " MATCHED GAIN dB");
    TextAt(25, 10, Caption);
    // The model's tag: in the caption's blanks between the question and the name.
    TextAt(25, 38, ModelTag(State.Model));

    GraphicsLine(16, 4 * s, 16, 88 * s, axis);
    // Continues from the end of the line just drawn, so the vertical axis must come directly
    // before it.
    GraphicsLineTo(630, 88 * s, axis);
    GraphicsLine(16, 104 * s, 16, 184 * s, axis);
    GraphicsLineTo(630, 184 * s, axis);
    // A tick step of 8 units is 2 dB of gain or 0.2 of VSWR: k = 5 gives row 144 for 10 dB and row
    // 48 for a VSWR of 2.
    for (int k = 0; k <= 10; ++k) {
        const int gainRow = RoundHalfEven(184 - 8 * k);
        const int vswrRow = RoundHalfEven(88 - 8 * k);
        GraphicsLine(11, gainRow * s, 16, gainRow * s, axis);
        GraphicsLine(11, vswrRow * s, 16, vswrRow * s, axis);
    }
    for (int k = 0; k <= 10; ++k) {
        const double x = 16 + 60 * k;
        GraphicsLine(x, 85 * s, x, 90 * s, axis);
        GraphicsLine(x, 181 * s, x, 186 * s, axis);
    }

    float n = 0;
    int count = 0;
    // At most the 101 points the graphs hold, however the single-precision
    // steps of a narrow range round.
    for (float f = from; f <= to && count < MatchedSweepPoints; f = f + step) {
        float vswr = 0, gain = 0;
        const bool valued = MatchedSweepPoint(f, matchType, target, vswr, gain);
        const double x = 16 + 6 * n;
        n = n + 1;
        ++count;
        if (valued) {
            // VSWR 1 is the bottom axis, so the excess over 1 is plotted, and it needs no lower
            // test because reflection is not negative. A value off one graph does not keep the
            // other from being drawn.
            const double excess = vswr - 1.0f;
            if (gain > 0 && gain < 20) GraphicsPixel(x, (184 - 4 * gain) * s, plot);
            if (excess < 2) GraphicsPixel(x, (88 - 40 * excess) * s, plot);
        }
        // A step too small to move f any more ends the sweep.
        if (!(f + step > f)) break;
    }
    State.Design.Frequency = savedFrequency;
    return count;
}

void MatchedSweep() {
    if (!DesignPresent()) return;
    const float savedTarget = State.MatchImpedance;
    if (State.MatchType.empty()) {
        ShowRefusal(NoMatchMessage);
        return;
    }
    // This must be a copy: DrawMatchedSweep takes the kind by reference, and State.MatchType
    // itself would be empty after the first evaluated point. It is not put back afterwards.
    const std::string savedKind = State.MatchType;
    if (RefusedOutsideModel()) return;
    float from = 0, to = 0;
    if (!AskSweepRange(from, to)) return;
    DrawMatchedSweep(from, to, savedKind, savedTarget);
    FinishSweep();
}
