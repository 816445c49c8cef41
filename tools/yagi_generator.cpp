#include "tools/yagi_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/model_check.h"
#include "tools/band_goals.h"
#include "tools/scale_boom.h"

namespace {

constexpr double LightSpeed = 299.7925;  // m * MHz

// Spacings between neighbours in wavelengths: reflector to driven element,
// driven element to director 1, then director to director; every later gap
// is the last one.
constexpr double Gaps[] = {0.200, 0.075, 0.180, 0.215, 0.250, 0.280, 0.300, 0.315,
                           0.330, 0.345, 0.360, 0.375, 0.390, 0.400};
constexpr int GapCount = sizeof Gaps / sizeof Gaps[0];

// The element thickness the base lengths are given for (diameter over
// wavelength), and how much shorter an element is per decade thicker.
constexpr double BaseThickness = 0.0029;
constexpr double ShorterPerDecade = 0.0145;

constexpr double ReflectorLength = 0.482;
constexpr double DrivenLength = 0.470;
constexpr double FirstDirectorLength = 0.442;
// Director lengths fall by this (in wavelengths) per e-fold of the distance
// from the driven element, counted from the first director's distance.
constexpr double DirectorTaper = 0.0074;

}  // namespace

bool GenerateLongYagi(double mhz, int elements, double diameter, double boomDiameter,
                      DesignRecord& design, std::string& reason) {
    char text[160];
    if (!std::isfinite(mhz) || mhz < MinFrequency || mhz > MaxFrequency) {
        std::snprintf(text, sizeof text, "the frequency must lie from %g to %g MHz",
                      MinFrequency, MaxFrequency);
        reason = text;
        return false;
    }
    if (elements < MinGeneratedElements || elements > MaxElements) {
        std::snprintf(text, sizeof text, "the element count must be %d to %d",
                      MinGeneratedElements, MaxElements);
        reason = text;
        return false;
    }
    const double lambda = LightSpeed / mhz;
    if (!std::isfinite(diameter) || !(diameter > 0) || diameter > 0.05 * lambda) {
        reason = "the element diameter must be above 0 and at most 0.05 wavelength";
        return false;
    }
    if (!std::isfinite(boomDiameter) || boomDiameter < 0 || boomDiameter > 0.1 * lambda) {
        reason = "the boom diameter must be 0 to 0.1 wavelength";
        return false;
    }
    const double thickness = diameter / lambda;
    const double shorter = ShorterPerDecade * std::log10(thickness / BaseThickness);
    const double boom =
        boomDiameter > 0 ? BoomFactorFor(static_cast<float>(boomDiameter), static_cast<float>(mhz)) *
                               boomDiameter
                         : 0;

    design = DesignRecord();
    design.Frequency = static_cast<float>(mhz);
    design.ElementCount = static_cast<int16_t>(elements);
    double position = 0;
    for (int i = 1; i <= elements; ++i) {
        if (i > 1) position += Gaps[std::min(i - 2, GapCount - 1)];
        double length;
        if (i == 1) {
            length = ReflectorLength;
        } else if (i == 2) {
            length = DrivenLength;
        } else {
            const double along = (position - Gaps[0]) / Gaps[1];  // distance from the driven element
            length = FirstDirectorLength - DirectorTaper * std::log(along);
        }
        length = (length - shorter) * lambda + boom;
        design.ElementLength[i] = static_cast<float>(length);
        design.ElementSpacing[i] = static_cast<float>(position * lambda);
        design.ElementDiameter[i] = static_cast<float>(diameter);
        if (!(design.ElementLength[i] > 0) || design.ElementLength[i] > MaxDimension ||
            design.ElementSpacing[i] > MaxDimension) {
            reason = "the design does not fit the lengths and positions a design may hold";
            return false;
        }
    }
    std::snprintf(text, sizeof text, "%d-element long Yagi for %g MHz", elements, mhz);
    design.Title = text;
    design.Source = "DL6WU long-Yagi rules";
    if (boomDiameter > 0) {
        std::snprintf(text, sizeof text, "element diameter %g m, boom diameter %g m", diameter,
                      boomDiameter);
    } else {
        std::snprintf(text, sizeof text, "element diameter %g m, no boom correction", diameter);
    }
    design.Comments = text;

    // Inside the engine's model at its frequency.
    const DesignRecord kept = State.Design;
    State.Design = design;
    const std::string problem = ModelProblem();
    State.Design = kept;
    if (!problem.empty()) {
        reason = "the design lies outside the model:" + problem;
        while (!reason.empty() && reason.back() == ' ') reason.pop_back();
        return false;
    }
    reason.clear();
    return true;
}
