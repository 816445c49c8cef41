/*
 * Runs a tolerance check on a design and reports how gain, front-to-back ratio and SWR spread, and
 * how sensitive each element is. CalcTolerance gathers the options into a ToleranceRun, loads the
 * design into the shared State, and lets CheckTolerance fill a ToleranceOutcome. The picture, the
 * JSON object and the text tables are all made from that one outcome, so they agree with each
 * other.
 */
#include "calc/tolerance.h"

#include <cmath>
#include <cstdio>

#include "calc/band_options.h"
#include "calc/common.h"
#include "core/design_state.h"
#include "tools/build_tolerance.h"

namespace {

int Usage(const std::string& reason) {
    return CalcMisuse("tolerance", reason);
}

// The percentiles are narrowed to 32-bit values for printing; the outcome itself keeps its own
// precision.
std::string PercentileJson(const Percentiles& p) {
    return "{\"p5\": " + JsonNumber(static_cast<float>(p.P5)) +
           ", \"p50\": " + JsonNumber(static_cast<float>(p.P50)) +
           ", \"p95\": " + JsonNumber(static_cast<float>(p.P95)) + "}";
}

// A sensitivity that is not finite shows as a dash, which keeps the text table readable.
std::string Shown(double value) {
    return std::isfinite(value) ? CalcFixed(value, 4) : "-";
}

}  // namespace

int CalcTolerance(const CalcArguments& arguments) {
    const std::string file = arguments.Positionals[0];
    const std::string png = CalcTextOf(arguments, "--png");
    const bool json = CalcHas(arguments, "--json");
    std::string reason;
    ToleranceRun run;
    // Both options share one check, and the name picks the field that receives the value. An
    // absent option counts as 0, meaning no spread in that dimension.
    for (const char* option : {"--length-mm", "--position-mm"}) {
        const double sigma = CalcNumberOf(arguments, option, 0);
        // The negated comparison refuses NaN along with negative values; 0 and 1000 themselves are
        // accepted.
        if (!(sigma >= 0) || sigma > 1000) {
            return Usage(std::string(option) + " " + CalcTextOf(arguments, option) +
                         ": give a standard deviation of 0 to 1000 mm");
        }
        (std::string(option) == "--length-mm" ? run.LengthSigmaMm : run.PositionSigmaMm) = sigma;
    }
    long samples = 0, seed = 0;
    // The largest seed is the top of a signed 32-bit range, so it fits in a long on every
    // platform. The second option is not read when the first is refused, so reason names the first
    // fault.
    if (!CalcWholeOption(arguments, "--samples", 1, MaxToleranceSamples, 1000, samples, reason) ||
        !CalcWholeOption(arguments, "--seed", 0, 2147483647, 1, seed, reason)) {
        return Usage(reason);
    }
    run.Samples = static_cast<int>(samples);
    run.Seed = static_cast<uint64_t>(seed);
    if (!CalcZ0Option(arguments, run.Goals, reason)) return Usage(reason);
    // A band that was typed is checked before the file is opened, so a mistake in it counts as
    // misuse. Without --band the goals are filled only once the design is in State.
    if (CalcHas(arguments, "--band") && !CalcBandOption(arguments, run.Goals, reason)) {
        return Usage(reason);
    }
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    if (!CalcHas(arguments, "--band")) CalcBandOption(arguments, run.Goals, reason);
    ToleranceOutcome outcome;
    if (!CheckTolerance(run, outcome, reason)) return CalcFail(file, reason);
    // Percentiles need at least one sample that stayed inside the model; with none there is
    // nothing to report.
    if (outcome.Gain.empty()) {
        return CalcFail(file, "every drawn design lies outside the model: give smaller tolerances");
    }
    // Written ahead of the report, so a failed picture leaves standard output empty and the
    // closing "Picture:" line names a file that was really written. It may be combined with
    // --json.
    if (!png.empty() && !WriteTolerancePng(outcome, png)) return CalcFail(png, "CANNOT BE WRITTEN");
    const int n = State.Design.ElementCount;
    if (json) {
        std::string o = "{\"model\": \"" + CalcModelName() + "\"";
        o += ", \"samples\": " + std::to_string(run.Samples);
        o += ", \"refused\": " + std::to_string(outcome.Refused);
        o += ", \"length_mm\": " + JsonNumber(static_cast<float>(run.LengthSigmaMm));
        o += ", \"position_mm\": " + JsonNumber(static_cast<float>(run.PositionSigmaMm));
        o += ", \"band_mhz\": [";
        for (int p = 0; p < run.Goals.Count; ++p) {
            o += (p ? ", " : "") + JsonNumber(static_cast<float>(run.Goals.Frequencies[p]));
        }
        o += "], \"gain_dbi\": " + PercentileJson(outcome.GainPercentiles);
        o += ", \"front_to_back_db\": " + PercentileJson(outcome.FrontToBackPercentiles);
        o += ", \"swr\": " + PercentileJson(outcome.SwrPercentiles);
        o += ", \"sensitivity\": [";
        // Elements count from 1, as in the design, so slot 0 of the sensitivity arrays is not
        // printed.
        for (int i = 1; i <= n; ++i) {
            // The std::string around the opening text is needed: without it the line would add two
            // plain character pointers, which does not compile.
            o += (i > 1 ? ", " : "") + std::string("{\"element\": ") + std::to_string(i) +
                 ", \"gain_db_per_mm\": " + JsonNumber(static_cast<float>(outcome.GainPerMm[i])) +
                 ", \"front_to_back_db_per_mm\": " +
                 JsonNumber(static_cast<float>(outcome.FrontToBackPerMm[i])) + "}";
        }
        o += "]}";
        std::printf("%s\n", o.c_str());
    } else {
        std::printf("Model: %s\n", CalcModelText().c_str());
        std::printf("Samples: %d (%d outside the model), lengths %s mm, positions %s mm (std dev)\n",
                    run.Samples, outcome.Refused, CalcFixed(run.LengthSigmaMm).c_str(),
                    CalcFixed(run.PositionSigmaMm).c_str());
        // Both word endings are three characters wide, "y" being padded with two blanks, so the
        // percentage headings stay in the same columns for one frequency or several.
        std::printf("Worst over %d frequenc%s   5%%      50%%     95%%\n", run.Goals.Count,
                    run.Goals.Count == 1 ? "y  " : "ies");
        // The rows point into outcome, so one format serves all three results. Read them by their
        // sense: the poor end is the 5% column for gain and F/B, but the 95% column for SWR.
        const struct {
            const char* Name;
            const Percentiles* P;
        } rows[] = {{"Gain dBi", &outcome.GainPercentiles},
                    {"F/B dB", &outcome.FrontToBackPercentiles},
                    {"SWR", &outcome.SwrPercentiles}};
        for (const auto& row : rows) {
            std::printf("  %-22s %7s %7s %7s\n", row.Name, CalcFixed(row.P->P5).c_str(),
                        CalcFixed(row.P->P50).c_str(), CalcFixed(row.P->P95).c_str());
        }
        std::printf("Sensitivity per mm of length:\n  element  gain dB/mm  F/B dB/mm\n");
        for (int i = 1; i <= n; ++i) {
            std::printf("  %7d  %10s  %9s\n", i, Shown(outcome.GainPerMm[i]).c_str(),
                        Shown(outcome.FrontToBackPerMm[i]).c_str());
        }
        if (!png.empty()) std::printf("Picture: %s\n", png.c_str());
    }
    // The exit status also covers the output stream: a report that could not be fully written
    // returns 1.
    return CalcOutputWritten() ? 0 : 1;
}
