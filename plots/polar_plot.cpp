/*
 * Draws the H pattern on the left and the E pattern on the right as polar diagrams with a
 * logarithmic radius, and prints their 3 dB beamwidths below. PolarPlot evaluates the design and
 * handles refusals before the plot screen is entered; DrawPolarPlot then evaluates again, so it
 * does not rely on its caller for that. ComputePolarPattern turns relative levels into a 0 to 60
 * dB scale, and PlotPoint mirrors the scanned half to complete each diagram.
 */
#include "plots/polar_plot.h"

#include <cmath>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "core/version.h"
#include "engine/constants.h"
#include "engine/evaluate.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "plots/plot_print.h"
#include "ui/main_display.h"
#include "ui/plot_screen.h"

namespace {

constexpr double LeftCentre = 160;
constexpr double RightCentre = 480;
// Inside the outer ring, the radii match 4 * PolarRadius at 50, 40, 30, 20 and 10 dB: at 50 dB
// that is about 89.6, drawn as 90. They must change together with PolarRadius.
constexpr double Rings[] = {160, 90, 49, 27, 15, 8};
constexpr double ThreeDbDown = 57;

struct Spoke {
    double X1, Y1, X2, Y2;
};
// The lines through the left centre at 0, 90, 30, 60, 150 and 120 degrees;
// y in units of the vertical scale.
constexpr Spoke Spokes[] = {
    {0, 100, 320, 100}, {160, 167, 160, 33}, {21, 133, 299, 67},
    {80, 158, 240, 42}, {21, 67, 299, 133},  {80, 42, 240, 158},
};

void DrawFrame(double s) {
    const int axis = State.AxisColour;
    TextAt(2, 1, VersionBanner);
    TextAt(3, 1, "                  0 DEG                                   0 DEG ");
    TextAt(22, 1, "                H PATTERN        10 dB PER DIV.         E PATTERN     ");
    for (double radius : Rings) {
        GraphicsCircle(LeftCentre, 100 * s, radius, axis);
        GraphicsCircle(RightCentre, 100 * s, radius, axis);
    }
    GraphicsPixel(LeftCentre, 100 * s, axis);
    GraphicsPixel(RightCentre, 100 * s, axis);
    for (double shift : {0.0, 320.0}) {
        for (const Spoke& spoke : Spokes) {
            GraphicsLine(spoke.X1 + shift, spoke.Y1 * s, spoke.X2 + shift, spoke.Y2 * s, axis);
        }
    }
}

// One point of a diagram and its mirror image.
void PlotPoint(double centre, double s, float theta, double level) {
    // Angle 0 points straight up. The factors 4 and 1.64 differ because the grid's pixels are not
    // square: at 60 dB r is about 40.7, which reaches 67 units up to row 33, where the vertical
    // spoke ends.
    const double r = PolarRadius(level);
    const double dx = 4 * r * std::sin(theta);
    const double y = 100 * s - 1.64 * s * r * std::cos(theta);
    GraphicsPixel(centre + dx, y, State.PlotColour);
    GraphicsPixel(centre - dx, y, State.PlotColour);
}

// 60 dB plus a level relative to the forward direction, not below 0.
double PlotLevel(double relative) {
    const double level = 60 + relative;
    return level > 0 ? level : 0;
}

}  // namespace

// Each 10 dB multiplies the radius by about 1.82. Level 0, which NaN also becomes, still gives
// 1.13, so points do not fall on the centre.
double PolarRadius(double level) {
    if (!(level > 0)) level = 0;
    return 1.1346449851989746 * std::exp(0.05966300144791603 * level);
}

void ComputePolarPattern(PolarPattern& pattern) {
    ScanAngles(pattern.Angle);
    // Both planes in one pass over the angles.
    pattern.Points = PatternPasses(pattern.AttenuationE, pattern.AttenuationH, pattern.LevelE,
                                   pattern.LevelH);
    pattern.BeamwidthE = 0;
    pattern.BeamwidthH = 0;
    for (int p = 0; p < pattern.Points; ++p) {
        pattern.LevelE[p] = PlotLevel(pattern.LevelE[p]);
        pattern.LevelH[p] = PlotLevel(pattern.LevelH[p]);
        const float theta = pattern.Angle[p];
        // Takes the first scanned angle at or below 57 and doubles it, without interpolating. Zero
        // doubles as the mark for not found yet, so a pattern that never drops 3 dB keeps
        // beamwidth 0.
        if (pattern.BeamwidthH == 0 && pattern.LevelH[p] <= ThreeDbDown) {
            pattern.BeamwidthH = 2 * theta;
        }
        if (pattern.BeamwidthE == 0 && pattern.LevelE[p] <= ThreeDbDown) {
            pattern.BeamwidthE = 2 * theta;
        }
    }
}

void DrawPolarPlot() {
    const double s = EnterPlotScreen();
    DrawFrame(s);
    CalculateDesign();
    PolarPattern pattern;
    ComputePolarPattern(pattern);
    for (int p = 0; p < pattern.Points; ++p) {
        PlotPoint(LeftCentre, s, pattern.Angle[p], pattern.LevelH[p]);
        PlotPoint(RightCentre, s, pattern.Angle[p], pattern.LevelE[p]);
    }
    PlaceCursor(24, 1);
    // The model that computed the pattern sits in the line's trailing blanks.
    PrintUsing("3DB BEAMWIDTHS (DEG) E= ###.#  H= ###.#  &      ",
               {pattern.BeamwidthE * 180 / Pi, pattern.BeamwidthH * 180 / Pi,
                ModelTag(State.Model)});
}

void PolarPlot() {
    if (!DesignPresent()) return;
    if (RefusedOutsideModel()) return;
    CalculateDesign();
    if (RefusedAfterEvaluation()) return;
    DrawPolarPlot();
    PrintOrContinue();
}
