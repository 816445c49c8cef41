/*
 * Evaluates the current design, asks for the E or H plane and draws that plane's pattern with a
 * side-lobe summary. SideLobePlot must run CalculateDesign before DrawSideLobePlot, which works
 * from the results left in State and evaluates nothing itself. A refused design ends the command
 * before the plane is asked for, and Esc at the prompt ends it before the plot.
 */
#include "plots/side_lobe_plot.h"

#include <cstdint>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "engine/evaluate.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/number_form.h"
#include "plots/plot_print.h"
#include "ui/fields.h"
#include "ui/linear_plot.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

void DrawSideLobePlot(const PlaneChoice& plane) {
    DrawLinearPlotFrame(plane);
    float worst = 0;
    const SideLobeCount count = DrawSideLobeScan(plane.Which, worst, true);
    PlaceCursor(25, 1);
    PrintUsing("NUMBER OF SIDE LOBES =  ###", {static_cast<int>(count.Count)});
    PlaceCursor(25, 1);
    // The average divides by the count, so a pattern without lobes takes the other branch and
    // reports front to back instead.
    if (count.Count > 0) {
        PrintUsing(" ### SIDE LOBES, AVG. ###.#  MAX. ###.#  dB DOWN & ",
                   {static_cast<int>(count.Count), count.Sum / count.Count, count.Least,
                    ModelTag(State.Model)});
    } else {
        PrintUsing("THERE ARE NO SIDE LOBES FRONT TO BACK IS ###.# dB & ",
                   {State.Results.FrontToBack, ModelTag(State.Model)});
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
    PlaneChoice plane;
    for (;;) {
        int key = 0;
        const std::string typed =
            TextField("PLOT TYPE (E OR H)  : ", "H", 14, 25, 1, State.PopFore, State.PopBack, key);
        if (key == ExitEsc || key == ExitInvalid) return;
        // A letter that is not accepted opens the prompt again.
        if (ReadPlaneLetter(typed, plane)) break;
    }
    DrawMainDisplay();

    DrawSideLobePlot(plane);
    PrintOrContinue();
}
