#include "plots/side_lobe_plot.h"

#include <cctype>
#include <cstdint>

#include "app/main_display.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "plots/plot_print.h"
#include "ui/fields.h"
#include "ui/makewind.h"

namespace {

bool IsPlaneLetter(const std::string& text) {
    if (text.size() != 1) return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return c == 'E' || c == 'H';
}

}  // namespace

double DrawLinearPlotFrame(const std::string& plane) {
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
        const double x = RoundHalfEven(3.0 * angle + 50);
        GraphicsLine(x, 181 * s, x, 186 * s, axis);
    }
    TextAt(24, 7, "0");
    TextAt(24, 40, "90");
    TextAt(24, 73, "180");
    PlaceCursor(4, 32);
    PrintUsing("& FIELD PATTERN", {plane});
    TextAt(1, 28, "KORVANE  VER 4.1 QZ5ORB ");
    TextAt(23, 3, "-60");
    TextAt(12, 3, "-30");
    TextAt(1, 3, "  0");
    TextAt(23, 76, "-60");
    TextAt(12, 76, "-30");
    TextAt(1, 76, "  0");
    return s;
}

void ShowSideLobeScan(const std::string& plane, float& worst, bool presentWhole) {
    // The frames are held over the whole trial, so that none shows the plot
    // in part or the cleared screen before the caller's message is on it.
    HoldFrames(true);
    DrawLinearPlotFrame(plane);
    SideLobeScan(plane, worst);
    if (presentWhole) PresentNow();
    SetColours(State.MainFore, State.MainBack);
    SetScreenMode(TextMode);
    ClearScreen();
    HoldFrames(false);
}

void DrawSideLobePlot(const std::string& plane) {
    DrawLinearPlotFrame(plane);
    float worst = 0;
    const SideLobeCount count = SideLobeScan(plane, worst, true);
    PlaceCursor(25, 1);
    PrintUsing("NUMBER OF SIDE LOBES =  ###", {static_cast<int>(count.Count)});
    PlaceCursor(25, 1);
    if (count.Count > 0) {
        PrintUsing(" ### SIDE LOBES, AVG. ###.#  MAX. ###.#  dB DOWN     ",
                   {static_cast<int>(count.Count), count.Sum / count.Count, count.Least});
    } else {
        PrintUsing("THERE ARE NO SIDE LOBES FRONT TO BACK IS ###.# dB  ",
                   {State.Results.FrontToBack});
    }
}

void SideLobePlot() {
    if (!DesignPresent()) return;
    if (RefusedOutsideModel()) return;
    ShowStatus("  PLEASE WAIT - CALCULATING ");
    PresentNow();
    CalculateDesign();
    if (RefusedAfterEvaluation()) return;
    int16_t explode = True;
    int16_t shadow = True;
    MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow, "SIDE LOBE PLOT");
    std::string plane;
    for (;;) {
        int key = 0;
        plane =
            TextField("PLOT TYPE (E OR H)  : ", "H", 14, 25, 1, State.PopFore, State.PopBack, key);
        if (key == ExitEsc || key == ExitInvalid) return;
        if (IsPlaneLetter(plane)) break;
    }
    DrawMainDisplay();

    DrawSideLobePlot(plane);
    PrintOrContinue();
}
