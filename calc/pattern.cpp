#include "calc/pattern.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "calc/common.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/png_file.h"
#include "plots/plot_print.h"
#include "plots/polar_plot.h"
#include "plots/side_lobe_plot.h"

namespace {

const char* const Usage =
    "Usage: korvane-calc pattern [--json] FILE\n"
    "       korvane-calc pattern --png OUT.png [--plot polar|linear] [--plane E|H] [--cga] FILE\n"
    "The E- and H-plane patterns of the KORVANE design in FILE at the 241 scan\n"
    "angles from 0 to 180 degrees, as attenuation in dB below the forward\n"
    "direction (0 to 60).\n"
    "  (default) CSV: the line angle_deg,h_db,e_db, then one line per angle\n"
    "  --json    one JSON object: angles_deg, h_db, e_db (arrays), beamwidth_e_deg,\n"
    "            beamwidth_h_deg (3 dB beamwidths, 0 when never 3 dB down) and\n"
    "            sidelobes {\"e\": {count, avg_db, max_db}, \"h\": {...}} as the\n"
    "            linear plot counts them (avg_db and max_db null without lobes)\n"
    "  --png     the plot screen as the program draws it, in the default colours:\n"
    "            --plot polar (default) or linear, --plane E or H (linear plot,\n"
    "            default H, shown as typed), --cga for the 640x200 screen\n"
    "            instead of 640x350\n";

std::string Degrees(float theta) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", theta * 180 / 3.141592654);
    return text;
}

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
    const SideLobeCount e = SideLobeScan("E", worst);
    const SideLobeCount h = SideLobeScan("H", worst);
    std::string out = "{";
    out += "\"angles_deg\": " + JsonArray(pattern.Points, pattern.Angle, nullptr);
    out += ", \"h_db\": " + JsonArray(pattern.Points, nullptr, pattern.AttenuationH);
    out += ", \"e_db\": " + JsonArray(pattern.Points, nullptr, pattern.AttenuationE);
    out += ", \"beamwidth_e_deg\": " + JsonNumber(pattern.BeamwidthE * 180 / 3.141592654f);
    out += ", \"beamwidth_h_deg\": " + JsonNumber(pattern.BeamwidthH * 180 / 3.141592654f);
    out += ", \"sidelobes\": {\"e\": " + Lobes(e) + ", \"h\": " + Lobes(h) + "}}";
    std::printf("%s\n", out.c_str());
}

}  // namespace

// The screen the program shows at the plot's question, in memory; the colours
// current before are those the main display leaves.
void DrawPatternScreen(bool linear, const std::string& plane) {
    SetColours(State.MainFore, State.MainBack);
    if (linear) {
        CalculateDesign();
        DrawSideLobePlot(plane);
    } else {
        DrawPolarPlot();
    }
    PrintText(PrintOrContinueQuestion);
}

int CalcPattern(int argc, char** argv) {
    bool json = false, cga = false;
    std::string file, png, plot = "polar", plane = "H";
    bool haveFile = false, havePlot = false, havePlane = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--json" && !json) {
            json = true;
        } else if (arg == "--cga" && !cga) {
            cga = true;
        } else if (arg == "--png" && png.empty() && hasValue) {
            png = argv[++a];
            if (png.empty()) return CalcFail("pattern", "--png needs a file name");
        } else if (arg == "--plot" && !havePlot && hasValue) {
            plot = argv[++a];
            havePlot = true;
            if (plot != "polar" && plot != "linear") {
                return CalcFail("pattern", "--plot is polar or linear, not " + plot);
            }
        } else if (arg == "--plane" && !havePlane && hasValue) {
            plane = argv[++a];
            havePlane = true;
            if (plane.size() != 1 || (std::toupper(static_cast<unsigned char>(plane[0])) != 'E' &&
                                      std::toupper(static_cast<unsigned char>(plane[0])) != 'H')) {
                return CalcFail("pattern", "--plane is E or H, not " + plane);
            }
        } else if (!haveFile && (arg.empty() || arg[0] != '-' || arg == "-")) {
            file = arg;
            haveFile = true;
        } else {
            return CalcFail("pattern", "unexpected argument " + arg + " (see --help)");
        }
    }
    if (!haveFile) return CalcFail("pattern", "no design file given (see --help)");
    if (png.empty() && (havePlot || havePlane || cga)) {
        return CalcFail("pattern", "--plot, --plane and --cga go with --png");
    }
    if (!png.empty() && json) return CalcFail("pattern", "--json and --png exclude each other");
    if (!png.empty() && havePlane && plot != "linear") {
        return CalcFail("pattern", "--plane goes with --plot linear");
    }

    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);

    if (!png.empty()) {
        SetDefaultOptions();
        State.EgaGraphics = cga ? False : True;
        DrawPatternScreen(plot == "linear", plane);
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
    return std::fflush(stdout) == 0 ? 0 : 1;
}
