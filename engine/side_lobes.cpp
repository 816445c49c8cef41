#include "engine/side_lobes.h"

#include "core/design_state.h"
#include "engine/pattern.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"

bool CountSideLobePoint(SideLobeCount& count, float a) {
    bool lobe = false;
    if (a < count.Previous && !count.Falling) count.Pending = true;
    if (a > count.Previous && count.Falling) {
        count.Pending = false;
        ++count.Count;
        count.Sum += count.Previous;
        if (count.Previous < count.Least) count.Least = count.Previous;
        lobe = true;
    }
    count.Falling = a < count.Previous;
    count.Previous = a;
    return lobe;
}

void FinishSideLobeCount(SideLobeCount& count, float a) {
    if (!count.Pending) return;
    count.Pending = false;
    ++count.Count;
    count.Sum += a;
    if (a < count.Least) count.Least = a;
}

int LinearPlotX(float theta) {
    return RoundHalfEven(theta * 3 * 180 / 3.141592654 + 50);
}

int LinearPlotY(float attenuation) {
    return RoundHalfEven(3 * attenuation + 4);
}

double LinearPlotScale() {
    return GraphicsHeight() == 350 ? 1.75 : 1.0;
}

namespace {

void ShowSideLobeCount(int count) {
    PlaceCursor(25, 1);
    PrintUsing("NUMBER OF SIDE LOBES =  ###", {count});
}

}  // namespace

SideLobeCount SideLobeScan(const std::string& plane, float& worst, bool showCount) {
    double levels[ScanPoints + 1];
    float angles[ScanPoints + 1];
    const int points = PatternPass(plane, levels);
    ScanAngles(angles);
    const bool shown = ScreenMode() != TextMode;
    const double scale = LinearPlotScale();
    SideLobeCount count;
    float a = 0;
    for (int p = 0; p < points; ++p) {
        a = static_cast<float>(levels[p]);
        const bool lobe = CountSideLobePoint(count, a);
        if (shown && showCount && lobe) ShowSideLobeCount(count.Count);
        if (shown) {
            GraphicsPixel(LinearPlotX(angles[p]), LinearPlotY(a) * scale, State.PlotColour);
        }
    }
    FinishSideLobeCount(count, a);
    worst = count.Count == 0 ? State.FrontToBack : count.Least;
    return count;
}
