// The four graphs share one geometry on a 640 x 200 grid: x as it is, every y
// multiplied by the plot screen's vertical scale before it is drawn.
#include "plots/frequency_sweep.h"

#include <cmath>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "core/version.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "plots/plot_print.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"
#include "ui/plot_screen.h"

namespace {

struct AxisText {
    int Row, Column;
    const char* Text;
};

// A text row is 8 units high on the 200-line grid, so a scale number stands in the row that ends
// at its value: a gain of 10 dB is drawn at 88 - 4 * 10 = 48, the lower edge of row 6. A changed
// factor in SweepPointRow needs these texts and the ticks changed with it.
const AxisText SweepTexts[] = {
    {1, 1, "20"},   {6, 1, "10"},        {11, 1, " 0"},        {13, 1, "40"},  {18, 1, "20"},
    {23, 1, " 0"},  {3, 19, "G dB"},     {15, 19, "F/B dB"},   {1, 41, "80"},  {6, 41, "40"},
    {11, 41, " 0"}, {13, 40, "50"},      {14, 41, "+"},        {18, 41, " 0"}, {23, 40, "50"},
    {22, 41, "-"},  {3, 60, "Zin REAL"}, {14, 60, "Zin IMAG"},
};

// Printed from column 10, the blanks reach to column 43. The 25 characters of
// PrintOrContinueQuestion later fill columns 10 to 34, which leaves the model tag six characters
// from column 38 before the caption's own text.
const std::string Caption = std::string(34, ' ') + PlotCaption;
constexpr int SweepPoints = 51;
// The model's tag: in the caption's blanks between the question and the name.
constexpr int ModelTagColumn = 38;

// The scaled, rounded row of a point whose unscaled row is y; false when it
// lies outside top..bottom (both scaled), so that the point is skipped.
bool PointRow(double y, double s, double top, double bottom, int& row) {
    const double scaled = y * s;
    // The finite test and the margin of 1 come before the rounding, so that NaN or a huge value is
    // not converted to int. The exact limits apply to the rounded row: with s = 1 and bottom = 88,
    // 88.4 becomes 88 and is kept, while 88.6 becomes 89 and is skipped.
    if (!std::isfinite(scaled) || scaled < top - 1 || scaled > bottom + 1) return false;
    row = RoundHalfEven(scaled);
    return row >= top && row <= bottom;
}

}  // namespace

void AskFrequencyRange(float& from, float& to, int& key) {
    int16_t explode = 1, shadow = 1;
    MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow, "FREQUENCY RANGE");
    const float initialFrom = 0.95f * State.Design.Frequency;
    const float initialTo = 1.05f * State.Design.Frequency;
    NumberField("FREQUENCY FROM (MHz) : ", initialFrom, 12, 25, "####.###", State.PopFore,
                State.PopBack, 2000, 1, key, from);
    // The pair 1 and 2 keeps to above from, so Esc here passes the range test in AskSweepRange and
    // key alone carries the cancellation.
    if (key == ExitEsc || key == ExitInvalid) {
        from = 1;
        to = 2;
        return;
    }
    NumberField("FREQUENCY TO (MHz)   : ", initialTo, 13, 25, "####.###", State.PopFore,
                State.PopBack, 2000, 1, key, to);
}

bool AskSweepRange(float& from, float& to) {
    int key = 0;
    for (;;) {
        AskFrequencyRange(from, to, key);
        DrawMainDisplay();
        if (to > from && key != ExitInvalid) break;
        ShowStatus("TRY AGAIN!");
        TwoBeeps();
    }
    return key != ExitEsc;
}

// The four pictures are six characters wide, which keeps the labels in their columns. The first
// limit lies just under 1000 because 999.996 would round to 1000.00 at two decimals and need a
// fourth leading digit.
std::string SweepLabelPicture(float to) {
    if (to >= 999.99f) return "####.#";
    if (to >= 100) return "###.##";
    if (to >= 10) return "##.###";
    return "#.####";
}

// The limits let values run a little past the printed scales: gain up to 88 / 4 = 22 dB,
// front-to-back up to 84 / 2 = 42 dB, and reactance from -50 to +55 ohms, since 144 - 0.8 * 55 =
// 100.
bool SweepPointRow(SweepGraph graph, float q, double s, int& row) {
    switch (graph) {
        case GainGraph:
            return PointRow(88 - 4.0f * q, s, 0, 88 * s, row);
        case FrontToBackGraph:
            return PointRow(184 - 2.0f * q, s, 100 * s, 184 * s, row);
        case ResistanceGraph:
            return PointRow(88 - q, s, 0, 88 * s, row);
        case ReactanceGraph:
            return PointRow(144 - 0.8f * q, s, 100 * s, 184 * s, row);
    }
    return false;
}

// Leaves f in State.Design.Frequency even on failure, so a caller must save the old value and put
// it back. The second test can still reject a point after the calculation has run.
bool EvaluateAtFrequency(float f) {
    State.Design.Frequency = f;
    if (!ModelProblem().empty()) return false;
    CalculateDesign();
    return EvaluationProblem().empty();
}

int DrawFrequencySweep(float from, float to) {
    const float savedFrequency = State.Design.Frequency;
    const float step = (to - from) / 50;
    const double s = EnterPlotScreen();
    const int axis = State.AxisColour;
    const int plot = State.PlotColour;

    const std::string picture = SweepLabelPicture(to);
    const float half = (to - from) / 2;
    const std::string nine(9, ' ');
    const std::string labels = FormatPicture(picture, {from}) + nine +
                               FormatPicture(picture, {from + half}) + nine +
                               FormatPicture(picture, {from + 2 * half});
    TextAt(12, 1, labels);
    TextAt(12, 41, labels);
    TextAt(24, 1, labels);
    TextAt(24, 41, labels);
    for (const AxisText& t : SweepTexts) TextAt(t.Row, t.Column, t.Text);
    TextAt(25, 10, Caption);
    TextAt(25, ModelTagColumn, ModelTag(State.Model));

    GraphicsLine(16, 4 * s, 16, 88 * s, axis);
    GraphicsLine(336, 4 * s, 336, 88 * s, axis);
    GraphicsLine(16, 100 * s, 16, 184 * s, axis);
    GraphicsLine(336, 104 * s, 336, 184 * s, axis);
    GraphicsLine(336, 144 * s, 590, 144 * s, axis);
    GraphicsLine(16, 88 * s, 270, 88 * s, axis);
    GraphicsLine(336, 88 * s, 590, 88 * s, axis);
    GraphicsLine(16, 184 * s, 270, 184 * s, axis);

    const float scale = static_cast<float>(s);
    // Ticks are 2 dB, 4 dB, 8 ohms and 10 ohms apart. At k = 10 they mark 20 dB, 40 dB, 80 ohms
    // and +50 ohms, at unscaled rows 8, 104, 8 and 104.
    for (int k = 0; k <= 10; ++k) {
        const int gain = RoundHalfEven((88 - 4.0f * (2 * k)) * scale);
        const int frontToBack = RoundHalfEven((184 - 2.0f * (4 * k)) * scale);
        const int resistance = RoundHalfEven((88 - 8.0f * k) * scale);
        const int reactance = RoundHalfEven((144 - 0.8f * (10 * k - 50)) * scale);
        GraphicsLine(11, gain, 16, gain, axis);
        GraphicsLine(11, frontToBack, 16, frontToBack, axis);
        GraphicsLine(331, resistance, 336, resistance, axis);
        GraphicsLine(331, reactance, 336, reactance, axis);
    }
    // Ticks 25 pixels apart span five sweep points, a tenth of the range. The reactance ticks sit
    // around row 144 because that graph's axis is its zero line, not its bottom edge.
    for (int k = 0; k <= 10; ++k) {
        const double x = 16 + 25 * k;
        GraphicsLine(x, 85 * s, x, 90 * s, axis);
        GraphicsLine(x, 181 * s, x, 186 * s, axis);
        GraphicsLine(x + 320, 85 * s, x + 320, 90 * s, axis);
        GraphicsLine(x + 320, 141 * s, x + 320, 146 * s, axis);
    }

    // The single-precision steps of a narrow range can come out shorter
    // than asked; the graphs hold 51 points and no more.
    int i = 0;
    for (float f = from; f <= to && i < SweepPoints; f = f + step) {
        // The column comes from the index, not from f, so rounding in f does not shift the points,
        // and a point that fails to evaluate still uses up its 5 pixels.
        const int x = 16 + 5 * i;
        ++i;
        if (EvaluateAtFrequency(f)) {
            int y = 0;
            if (SweepPointRow(GainGraph, State.Results.Gain, s, y)) GraphicsPixel(x, y, plot);
            if (SweepPointRow(FrontToBackGraph, State.Results.FrontToBack, s, y)) {
                GraphicsPixel(x, y, plot);
            }
            if (SweepPointRow(ResistanceGraph, State.Results.ZinReal, s, y))
                GraphicsPixel(x + 320, y, plot);
            if (SweepPointRow(ReactanceGraph, State.Results.ZinImag, s, y))
                GraphicsPixel(x + 320, y, plot);
        }
        // A step too small to move f any more ends the sweep instead of
        // repeating one frequency for ever.
        if (!(f + step > f)) break;
    }
    State.Design.Frequency = savedFrequency;
    return i;
}

void FinishSweep() {
    PrintOrContinue(25, 10);
    ClearResults();
}

void FrequencySweep() {
    if (!DesignPresent()) return;
    if (RefusedOutsideModel()) return;
    float from = 0, to = 0;
    // Esc leaves before the plot screen is entered and before any swept frequency is evaluated, so
    // there is nothing for FinishSweep to undo.
    if (!AskSweepRange(from, to)) return;
    DrawFrequencySweep(from, to);
    FinishSweep();
}
