/*
 * Gives a design's E- and H-plane patterns as CSV or JSON text, or draws the plot screen in memory
 * and saves it as a PNG. CalcPattern settles the option combinations, loads the design into the
 * shared State and then takes one of two paths: the picture path sets the screen options, draws
 * and writes, and the text path calculates, fills a PolarPattern and prints it. On the text path
 * CalculateDesign must run after the load and before the pattern and the side-lobe scans, which
 * are handed no design of their own.
 */
#include "calc/pattern.h"

#include <cstdio>
#include <string>

#include "calc/common.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/constants.h"
#include "engine/evaluate.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/png_file.h"
#include "plots/plot_print.h"
#include "plots/polar_plot.h"
#include "plots/side_lobe_plot.h"

namespace {

int Usage(const std::string& reason) {
    return CalcMisuse("pattern", reason);
}

// Six significant digits hide the rounding of a 32-bit angle: the float nearest a quarter turn
// prints as 90, not 90.000003.
std::string Degrees(float theta) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", theta * 180 / Pi);
    return text;
}

// With no lobes both levels are null, which also keeps the average from dividing by zero. A Sum of
// 24 over a Count of 2 gives avg_db 12. Least goes out as max_db because the smallest attenuation
// belongs to the strongest lobe.
std::string Lobes(const SideLobeCount& count) {
    const bool any = count.Count > 0;
    return "{\"count\": " + std::to_string(count.Count) +
           ", \"avg_db\": " + (any ? JsonNumber(count.Sum / count.Count) : "null") +
           ", \"max_db\": " + (any ? JsonNumber(count.Least) : "null") + "}";
}

void PrintCsv(const PolarPattern& pattern) {
    std::printf("angle_deg,h_db,e_db\n");
    for (int p = 0; p < pattern.Points; ++p) {
        std::printf("%s,%s,%s\n", Degrees(pattern.Angle[p]).c_str(),
                    JsonNumber(static_cast<float>(pattern.AttenuationH[p])).c_str(),
                    JsonNumber(static_cast<float>(pattern.AttenuationE[p])).c_str());
    }
}

// Exactly one of the two pointers is used: a non-null angles wins and is converted from radians to
// degrees, otherwise values is read and must hold at least points entries.
std::string JsonArray(int points, const float* angles, const double* values) {
    std::string out = "[";
    for (int p = 0; p < points; ++p) {
        if (p > 0) out += ", ";
        out += angles ? Degrees(angles[p]) : JsonNumber(static_cast<float>(values[p]));
    }
    return out + "]";
}

void PrintJson(const PolarPattern& pattern) {
    float worst = 0;
    const SideLobeCount e = SideLobeScan(Plane::E, worst);
    const SideLobeCount h = SideLobeScan(Plane::H, worst);
    std::string out = "{";
    out += "\"model\": \"" + CalcModelName() + "\", ";
    out += "\"angles_deg\": " + JsonArray(pattern.Points, pattern.Angle, nullptr);
    out += ", \"h_db\": " + JsonArray(pattern.Points, nullptr, pattern.AttenuationH);
    out += ", \"e_db\": " + JsonArray(pattern.Points, nullptr, pattern.AttenuationE);
    out += ", \"beamwidth_e_deg\": " + JsonNumber(pattern.BeamwidthE * 180 / static_cast<float>(Pi));
    out += ", \"beamwidth_h_deg\": " + JsonNumber(pattern.BeamwidthH * 180 / static_cast<float>(Pi));
    out += ", \"sidelobes\": {\"e\": " + Lobes(e) + ", \"h\": " + Lobes(h) + "}}";
    std::printf("%s\n", out.c_str());
}

}  // namespace

// The screen the program shows at the plot's question, in memory; the colours
// current before are those the main display leaves.
void DrawPatternScreen(bool linear, const PlaneChoice& plane) {
    SetColours(State.MainFore, State.MainBack);
    // Only the linear branch calculates here, so a caller needs just a loaded design in State for
    // either plot.
    if (linear) {
        CalculateDesign();
        DrawSideLobePlot(plane);
    } else {
        DrawPolarPlot();
    }
    PrintText(PrintOrContinueQuestion);
}

int CalcPattern(const CalcArguments& arguments) {
    const bool json = CalcHas(arguments, "--json"), cga = CalcHas(arguments, "--cga");
    const std::string file = arguments.Positionals[0], png = CalcTextOf(arguments, "--png");
    const bool havePlot = CalcHas(arguments, "--plot"), havePlane = CalcHas(arguments, "--plane");
    const bool linear = CalcChoiceOf(arguments, "--plot", 0) == 1;
    // The plane with its letter as typed: the linear plot shows it so. The
    // option takes E or H in either case alone.
    PlaneChoice plane;
    ReadPlaneLetter(CalcTextOf(arguments, "--plane", "H"), plane);
    // These checks stand before the load, so a wrong combination is reported as misuse even when
    // the design file cannot be read.
    if (png.empty() && (havePlot || havePlane || cga)) {
        return Usage("--plot, --plane and --cga go with --png");
    }
    if (!png.empty() && json) return Usage("--json and --png exclude each other");
    if (!png.empty() && havePlane && !linear) {
        return Usage("--plane goes with --plot linear");
    }

    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);

    if (!png.empty()) {
        SetDefaultOptions();
        // Set after the defaults, so that --cga has the last word on the graphics kind.
        State.EgaGraphics = cga ? False : True;
        DrawPatternScreen(linear, plane);
        // The picture is saved while the graphics screen still stands; the result is kept so that
        // text mode is restored on failure too.
        const bool written = WriteGraphicsPng(png);
        SetScreenMode(TextMode);
        if (!written) return CalcFail(png, "the PNG file cannot be written");
        return 0;
    }

    CalculateDesign();
    PolarPattern pattern;
    ComputePolarPattern(pattern);
    if (json) {
        PrintJson(pattern);
    } else {
        PrintCsv(pattern);
    }
    return CalcOutputWritten() ? 0 : 1;
}
