/*
 * Evaluates a loaded design at evenly spaced frequencies and prints the results as CSV, with a
 * Touchstone file and a picture of the sweep screen on request. CalcSweep checks the options,
 * loads the design into the shared State, and collects one SweepRow for each frequency that can be
 * evaluated and matched against the line impedance. The CSV and the Touchstone file both come from
 * those rows, while the picture is drawn by a separate sweep over the same range.
 */
#include "calc/sweep.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "calc/common.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "plots/frequency_sweep.h"
#include "tools/line_reflection.h"

namespace {

// One frequency's results, copied out of State.Results because the next evaluation uses the same
// place. The reflection and SWR start at 0 and are filled in by LineReflection for the chosen z0.
struct SweepRow {
    float Frequency, Gain, FrontToBack, ZinReal, ZinImag;
    double ReflectionRe, ReflectionIm, Swr;
};

// The sweep as a Touchstone one-port file, written whole or not at all.
bool WriteTouchstone(const std::string& name, const std::string& design, double z0,
                     const std::vector<SweepRow>& rows) {
    // The text is built in full before the file is touched. Rows are in rising frequency, and the
    // R value in the option line must be the same z0 that the reflections were computed against.
    std::ostringstream out;
    out << "! KORVANE frequency sweep of " << design << "\n";
    out << "! S11: the driven element's input reflection against " << CalcShortNumber(z0)
        << " ohms\n";
    if (State.Model != EngineModel::InducedEmf) out << "! model: " << CalcModelText() << "\n";
    out << "# MHZ S RI R " << CalcShortNumber(static_cast<float>(z0)) << "\n";
    for (const SweepRow& row : rows) {
        out << CalcShortNumber(row.Frequency) << " "
            << CalcShortNumber(static_cast<float>(row.ReflectionRe)) << " "
            << CalcShortNumber(static_cast<float>(row.ReflectionIm)) << "\n";
    }
    return ReplaceFileWhole(name, out.str()) == 0;
}

int Usage(const std::string& reason) {
    return CalcMisuse("sweep", reason);
}

}  // namespace

std::string CalcShortNumber(float value) {
    // A value that is not finite becomes an empty CSV field, so the columns after it keep their
    // places.
    if (!std::isfinite(value)) return "";
    char text[32];
    // to_chars writes no terminating zero, so the string is built up to result.ptr. It does not
    // depend on the locale: the decimal sign is a point.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

float CalcSweepFrequency(double from, double to, int points, int i) {
    if (points <= 1) return static_cast<float>(from);
    // The last point returns to itself, not a computed value that rounding could move off the end.
    // For 14 to 14.35 in 51 points, i = 25 gives 14 + 0.35 * 25 / 50 = 14.175 and i = 50 gives
    // 14.35.
    if (i == points - 1) return static_cast<float>(to);
    return static_cast<float>(from + (to - from) * i / (points - 1));
}

bool CalcPointCount(const CalcArguments& arguments, int otherwise, int& count,
                    std::string& reason) {
    const double points = CalcNumberOf(arguments, "--points", otherwise);
    // The tests come before the cast to int: 2.5 and NaN differ from their floor, and infinity
    // fails the upper limit.
    if (points != std::floor(points) || points < 2 || points > CalcMostPoints) {
        reason = "--points must be a whole number from 2 to " + std::to_string(CalcMostPoints);
        return false;
    }
    count = static_cast<int>(points);
    return true;
}

int CalcSweep(const CalcArguments& arguments) {
    const std::string file = arguments.Positionals[0];
    const std::string touchstone = CalcTextOf(arguments, "--touchstone");
    const std::string png = CalcTextOf(arguments, "--png");
    const double from = CalcNumberOf(arguments, "--from", 0);
    const double to = CalcNumberOf(arguments, "--to", 0);
    const double z0 = CalcNumberOf(arguments, "--z0", 50);
    const bool cga = CalcHas(arguments, "--cga");
    // Written as negated comparisons so that NaN is refused too. An absent --from or --to counts
    // as 0 and fails here as well.
    if (!(from > 0) || !(to > from) || to > 1e6) {
        return Usage("the range must run upwards from a frequency above 0 MHz");
    }
    int count = 0;
    std::string invalid;
    if (!CalcPointCount(arguments, 51, count, invalid)) return Usage(invalid);
    if (!(z0 > 0)) return Usage("--z0 must be above 0 ohms");
    if (cga && png.empty()) return Usage("--cga goes with --png");

    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    std::vector<SweepRow> rows;
    for (int i = 0; i < count; ++i) {
        const float f = CalcSweepFrequency(from, to, count, i);
        // A frequency that cannot be evaluated, or has no usable reflection below, leaves no row,
        // so the CSV can hold fewer lines than --points asked for.
        if (!EvaluateAtFrequency(f)) continue;
        SweepRow row{f, State.Results.Gain, State.Results.FrontToBack, State.Results.ZinReal, State.Results.ZinImag, 0, 0, 0};
        if (!LineReflection(row.ZinReal, row.ZinImag, z0, row.ReflectionRe, row.ReflectionIm,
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
    // If the CSV could not be written out, the command ends here and neither file is made.
    if (!CalcOutputWritten()) return 1;

    // From here a failure does not stop the remaining outputs; the status returned is that of the
    // last one to fail.
    int status =
        rows.empty() ? CalcFail(file, "NO FREQUENCY OF THE RANGE LIES INSIDE THE MODEL") : 0;
    if (!touchstone.empty() && !WriteTouchstone(touchstone, file, z0, rows)) {
        status = CalcFail(touchstone, "CANNOT BE WRITTEN");
    }
    if (!png.empty()) {
        // The program's own sweep screen with the default colours.
        SetDefaultOptions();
        State.EgaGraphics = cga ? False : True;
        // Only the range is passed on: --points and --z0 do not shape the picture.
        DrawFrequencySweep(static_cast<float>(from), static_cast<float>(to));
        if (!WriteGraphicsPng(png)) status = CalcFail(png, "CANNOT BE WRITTEN");
    }
    return status;
}
