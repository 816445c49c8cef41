/*
 * Plots attenuation against angle for one pattern plane, from 0 to 180 degrees across and 0 to 60
 * dB downwards. Points and level ticks share one vertical mapping, worked out for the 200-line
 * screen and then multiplied by the screen's scale, so both stay aligned on either height. The
 * frame has to be drawn first, since that enters the graphics screen; the scan then sets its
 * points on it.
 */
#include "ui/linear_plot.h"

#include "core/design_state.h"
#include "core/version.h"
#include "engine/constants.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "ui/plot_screen.h"

// Takes theta in radians: Pi / 2 gives 270 + 50 = 320, the middle of the axis from 50 to 590.
int LinearPlotX(float theta) {
    return RoundHalfEven(theta * 3 * 180 / Pi + 50);
}

// Attenuation counts downwards as a positive number: 0 dB lands on 4, the top of the frame, and 60
// dB on 184, its bottom axis.
int LinearPlotY(float attenuation) {
    return RoundHalfEven(3 * attenuation + 4);
}

double LinearPlotScale() {
    return GraphicsHeight() == 350 ? 1.75 : 1.0;
}

bool ReadPlaneLetter(const std::string& text, PlaneChoice& choice) {
    if (text.size() != 1) return false;
    const char letter = text[0];
    if (letter == 'E' || letter == 'e') {
        choice = {Plane::E, letter};
    } else if (letter == 'H' || letter == 'h') {
        choice = {Plane::H, letter};
    } else {
        return false;
    }
    return true;
}

double DrawLinearPlotFrame(const PlaneChoice& plane) {
    const double s = EnterPlotScreen();
    const int axis = State.AxisColour;
    GraphicsLine(50, 4 * s, 50, 184 * s, axis);
    GraphicsLineTo(590, 184 * s, axis);
    GraphicsLineTo(590, 4 * s, axis);
    for (int level = 0; level <= 60; level += 10) {
        const double y = LinearPlotY(static_cast<float>(level)) * s;
        GraphicsLine(45, y, 50, y, axis);
        GraphicsLine(590, y, 595, y, axis);
    }
    for (int angle = 0; angle <= 180; angle += 10) {
        // The same mapping as LinearPlotX, written for whole degrees.
        const double x = RoundHalfEven(3.0 * angle + 50);
        GraphicsLine(x, 181 * s, x, 186 * s, axis);
    }
    TextAt(24, 7, "0");
    TextAt(24, 40, "90");
    TextAt(24, 73, "180");
    PlaceCursor(4, 32);
    PrintUsing("& FIELD PATTERN", {std::string(1, plane.Letter)});
    TextAt(1, 28, PlotCaption);
    TextAt(23, 3, "-60");
    TextAt(12, 3, "-30");
    TextAt(1, 3, "  0");
    TextAt(23, 76, "-60");
    TextAt(12, 76, "-30");
    TextAt(1, 76, "  0");
    return s;
}

namespace {

void ShowSideLobeCount(int count) {
    PlaceCursor(25, 1);
    PrintUsing("NUMBER OF SIDE LOBES =  ###", {count});
}

}  // namespace

SideLobeCount DrawSideLobeScan(Plane plane, float& worst, bool showCount) {
    SideLobeScanPoints points;
    const SideLobeCount count = SideLobeScan(plane, worst, &points);
    // Count and worst are already settled here, so a caller in text mode still gets both.
    if (ScreenMode() == TextMode) return count;
    const double scale = LinearPlotScale();
    int16_t lobes = 0;
    for (int p = 0; p < points.Count; ++p) {
        // Rewrites the count only where it changes: running counts 0, 0, 1, 1, 2 write it twice,
        // and a scan without lobes writes nothing.
        if (showCount && points.LobesSoFar[p] != lobes) ShowSideLobeCount(points.LobesSoFar[p]);
        lobes = points.LobesSoFar[p];
        GraphicsPixel(LinearPlotX(points.Angle[p]), LinearPlotY(points.Attenuation[p]) * scale,
                      State.PlotColour);
    }
    return count;
}

void ShowSideLobeScan(const PlaneChoice& plane, float& worst, bool presentWhole) {
    // The frames are held over the whole trial, so that none shows the plot
    // in part or the cleared screen before the caller's message is on it.
    HoldFrames(true);
    DrawLinearPlotFrame(plane);
    DrawSideLobeScan(plane.Which, worst);
    if (presentWhole) PresentNow();
    // The colours are set before the clearing so that the blank text screen takes them.
    SetColours(State.MainFore, State.MainBack);
    SetScreenMode(TextMode);
    ClearScreen();
    HoldFrames(false);
}
