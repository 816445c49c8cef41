// The effective-diameter calculators: a small window asks for the dimensions,
// shows the round diameter that behaves the same and keeps it for Scale.
#include "tools/effective_diameter.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/design_state.h"
#include "engine/constants.h"
#include "platform/console.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {


// The order matters: RunCalculator uses the enumerator's value as the index into its titles, so a
// new section needs its title at the same position.
enum class Section { Rectangle, Angle, Folded };

struct DimensionField {
    const char* Prompt;
    int Row;
    float Initial;
    // Lower limit handed to NumberField; the upper limit is 1 metre for each field.
    float Minimum;
};

// The window, the fields in order and the result. A field left with Esc or an
// out-of-range value ends the command with the driven element's diameter in
// ScaleDiameter; a refused input ends it with nothing changed.
void RunCalculator(Section section) {
    const char* titles[] = {"RECTANGLE EQUIVALENCE ", "'L' SHAPE EQUIVALENCE ",
                            "FOLDED DIPOLE TYPE EQUIVALENCE "};
    int16_t explode = True, shadow = True;
    MakeWindow(10, 20, 18, 70, 1, State.PopFore, State.PopBack, explode, shadow,
               titles[static_cast<int>(section)]);

    DimensionField fields[3];
    int count = 2;
    if (section == Section::Folded) {
        // A minimum of 0 lets an unset driven element through the field, so the folded case below
        // tests for it before taking logarithms.
        fields[0] = {"ELEMENT DIAM  (M) : ", 12, State.Design.ElementDiameter[2], 0};
        fields[1] = {"ARM DIAM.     (M) : ", 13, State.MatchArmDiameter, 0.000001f};
        fields[2] = {"ARM SPACING   (M) : ", 14, State.MatchArmSpacing, 0.00001f};
        count = 3;
    } else {
        fields[0] = {"SHORT SIDE  (M) : ", 12, 0.001f, 0.00001f};
        fields[1] = {"LONG SIDE   (M) : ", 13, 0.001f, 0.00001f};
    }
    // The values keep the order of the fields, which is the argument order of the diameter
    // functions; the third stays 0 for the two-sided sections.
    float values[3] = {};
    for (int i = 0; i < count; ++i) {
        int exitKey = 0;
        NumberField(fields[i].Prompt, fields[i].Initial, fields[i].Row, 25, "#.####", State.PopFore,
                    State.PopBack, 1, fields[i].Minimum, exitKey, values[i]);
        if (exitKey == ExitEsc || exitKey == ExitInvalid) {
            State.ScaleDiameter = State.Design.ElementDiameter[2];
            return;
        }
    }

    float d = 0;
    switch (section) {
        case Section::Rectangle:
            d = RectangleDiameter(values[0], values[1]);
            break;
        case Section::Angle:
            d = AngleDiameter(values[0], values[1]);
            break;
        case Section::Folded:
            // With d1 = 0 the formula would multiply 0 by log(0) and give NaN; testing first
            // allows a message that names the cause.
            if (values[0] == 0) {
                ShowRefusal(" THE ELEMENT DIAMETER CAN NOT BE 0 ");
                return;
            }
            d = FoldedDiameter(values[0], values[1], values[2]);
            break;
    }
    // NaN compares false with everything, so d <= 0 alone would let it through to ScaleDiameter.
    if (!std::isfinite(d) || d <= 0) {
        ShowRefusal(" NO EFFECTIVE DIAMETER FOR THESE DIMENSIONS ");
        return;
    }
    State.ScaleDiameter = d;

    // The result goes just below the last field: row 14 after two fields, row 15 after three,
    // which leaves row 17 free for the key prompt.
    const int row = fields[count - 1].Row + 1;
    SetColours(State.PopFore, State.PopBack);
    PlaceCursor(row, 25);
    PrintUsing("THE EFFECTIVE DIAMETER IS #.#### METRES", {d});
    PlaceCursor(row + 1, 25);
    PrintText("THIS VALUE WILL BE SAVED FOR THE 'SCALE' TOOL ");
    PlaceCursor(17, 25);
    PrintText("HIT ANY KEY TO CONTINUE ");
    WaitKey();
    SetColours(State.MainFore, State.MainBack);
    if (section != Section::Folded) DrawMainDisplay();
}

}  // namespace

float RectangleDiameter(float side1, float side2) {
    if (side1 > side2) std::swap(side1, side2);
    return 0.5f * side2 + 0.68f * side1;
}

float AngleDiameter(float side1, float side2) {
    if (side1 > side2) std::swap(side1, side2);
    return 0.4f * (side1 + side2);
}

// A weighted geometric mean of both radii and the spacing. The weights c1², c2² and 2·c1·c2 add up
// to (c1 + c2)², so the result scales with the dimensions. With d1 = d2 = 0.02 and s = 0.08 the
// radius is sqrt(0.01 · 0.08) = 0.0283, the diameter 0.0566.
float FoldedDiameter(float d1, float d2, float s) {
    const double c1 = Pi * d1, c2 = Pi * d2;
    const double logRadius =
        (c1 * c1 * std::log(d1 / 2.0) + c2 * c2 * std::log(d2 / 2.0) + 2 * c1 * c2 * std::log(s)) /
        ((c1 + c2) * (c1 + c2));
    return static_cast<float>(2 * std::exp(logRadius));
}

void RectangleEquivalence() {
    RunCalculator(Section::Rectangle);
}

void AngleEquivalence() {
    RunCalculator(Section::Angle);
}

void FoldedEquivalence() {
    RunCalculator(Section::Folded);
}
