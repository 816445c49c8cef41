#include "calc/sweep.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "calc/common.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/png_file.h"
#include "plots/frequency_sweep.h"

namespace {

struct SweepRow {
    float Frequency, Gain, FrontToBack, ZinReal, ZinImag;
    double ReflectionRe, ReflectionIm, Swr;
};

// The reflection of Z = r + jx against the real z0, (Z - z0) / (Z + z0), and
// the SWR it gives; false when the SWR is not defined (|reflection| >= 1).
bool Reflection(double r, double x, double z0, double& re, double& im, double& swr) {
    const double denRe = r + z0, denIm = x;
    const double den = denRe * denRe + denIm * denIm;
    if (!(den > 0)) return false;
    const double numRe = r - z0, numIm = x;
    re = (numRe * denRe + numIm * denIm) / den;
    im = (numIm * denRe - numRe * denIm) / den;
    const double magnitude = std::hypot(re, im);
    if (!(magnitude < 1) || !std::isfinite(magnitude)) return false;
    swr = (1 + magnitude) / (1 - magnitude);
    return std::isfinite(swr);
}

bool WriteTouchstone(const std::string& name, const std::string& design, double z0,
                     const std::vector<SweepRow>& rows) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "! KORVANE frequency sweep of " << design << "\n";
    out << "! S11: the driven element's input reflection against " << CalcShortNumber(z0)
        << " ohms\n";
    out << "# MHZ S RI R " << CalcShortNumber(static_cast<float>(z0)) << "\n";
    for (const SweepRow& row : rows) {
        out << CalcShortNumber(row.Frequency) << " "
            << CalcShortNumber(static_cast<float>(row.ReflectionRe)) << " "
            << CalcShortNumber(static_cast<float>(row.ReflectionIm)) << "\n";
    }
    out.flush();
    return static_cast<bool>(out);
}

bool TakeValue(int argc, char** argv, int& a, double& value, std::string& reason) {
    const std::string option = argv[a];
    if (a + 1 >= argc) {
        reason = option + " needs a value";
        return false;
    }
    ++a;
    if (!CalcNumber(argv[a], value)) {
        reason = option + ": not a number: " + argv[a];
        return false;
    }
    return true;
}

int Usage(const std::string& reason) {
    std::fprintf(stderr, "korvane-calc: sweep: %s (see --help)\n", reason.c_str());
    return 1;
}

}  // namespace

bool CalcNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string CalcShortNumber(float value) {
    if (!std::isfinite(value)) return "";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

float CalcSweepFrequency(double from, double to, int points, int i) {
    if (points <= 1) return static_cast<float>(from);
    if (i == points - 1) return static_cast<float>(to);
    return static_cast<float>(from + (to - from) * i / (points - 1));
}

int CalcSweep(int argc, char** argv) {
    std::string file, touchstone, png;
    double from = 0, to = 0, points = 51, z0 = 50;
    bool haveFrom = false, haveTo = false, cga = false;
    for (int a = 0; a < argc; ++a) {
        const std::string arg = argv[a];
        std::string reason;
        if (arg == "--from") {
            if (!TakeValue(argc, argv, a, from, reason)) return Usage(reason);
            haveFrom = true;
        } else if (arg == "--to") {
            if (!TakeValue(argc, argv, a, to, reason)) return Usage(reason);
            haveTo = true;
        } else if (arg == "--points") {
            if (!TakeValue(argc, argv, a, points, reason)) return Usage(reason);
        } else if (arg == "--z0") {
            if (!TakeValue(argc, argv, a, z0, reason)) return Usage(reason);
        } else if (arg == "--cga") {
            cga = true;
        } else if ((arg == "--touchstone" || arg == "--png") && a + 1 < argc) {
            (arg == "--png" ? png : touchstone) = argv[++a];
        } else if (file.empty() && !arg.empty() && (arg[0] != '-' || arg == "-")) {
            file = arg;
        } else {
            return Usage("unexpected argument " + arg);
        }
    }
    if (file.empty()) return Usage("no design file given");
    if (!haveFrom || !haveTo) return Usage("--from and --to are needed");
    if (!(from > 0) || !(to > from) || to > 1e6) {
        return Usage("the range must run upwards from a frequency above 0 MHz");
    }
    if (points != std::floor(points) || points < 2 || points > CalcMostPoints) {
        return Usage("--points must be a whole number from 2 to " + std::to_string(CalcMostPoints));
    }
    if (!(z0 > 0)) return Usage("--z0 must be above 0 ohms");
    if (cga && png.empty()) return Usage("--cga goes with --png");

    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    const int count = static_cast<int>(points);
    std::vector<SweepRow> rows;
    for (int i = 0; i < count; ++i) {
        const float f = CalcSweepFrequency(from, to, count, i);
        if (!EvaluateAtFrequency(f)) continue;
        SweepRow row{f, State.Results.Gain, State.Results.FrontToBack, State.Results.ZinReal, State.Results.ZinImag, 0, 0, 0};
        if (!Reflection(row.ZinReal, row.ZinImag, z0, row.ReflectionRe, row.ReflectionIm,
                        row.Swr)) {
            continue;
        }
        rows.push_back(row);
    }

    std::printf("freq_mhz,gain_dbi,front_to_back_db,zin_real,zin_imag,swr\n");
    for (const SweepRow& row : rows) {
        std::printf("%s,%s,%s,%s,%s,%s\n", CalcShortNumber(row.Frequency).c_str(),
                    CalcShortNumber(row.Gain).c_str(), CalcShortNumber(row.FrontToBack).c_str(),
                    CalcShortNumber(row.ZinReal).c_str(), CalcShortNumber(row.ZinImag).c_str(),
                    CalcShortNumber(static_cast<float>(row.Swr)).c_str());
    }
    if (std::fflush(stdout) != 0) return 1;

    int status =
        rows.empty() ? CalcFail(file, "NO FREQUENCY OF THE RANGE LIES INSIDE THE MODEL") : 0;
    if (!touchstone.empty() && !WriteTouchstone(touchstone, file, z0, rows)) {
        status = CalcFail(touchstone, "CANNOT BE WRITTEN");
    }
    if (!png.empty()) {
        // The program's own sweep screen with the default colours.
        SetDefaultOptions();
        State.EgaGraphics = cga ? False : True;
        DrawFrequencySweep(static_cast<float>(from), static_cast<float>(to));
        if (!WriteGraphicsPng(png)) status = CalcFail(png, "CANNOT BE WRITTEN");
    }
    return status;
}
