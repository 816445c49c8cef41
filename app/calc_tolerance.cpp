/*
 * Runs the tolerance command from its arguments to its printed report. The arguments fill a
 * ToleranceRun, the design file is loaded into the shared State, and CheckTolerance turns the run
 * into a ToleranceOutcome that is printed as a table or as one JSON object. The order matters: the
 * default band is read from the loaded design, and the picture is written before any of the
 * report, so a failure up to that point leaves standard output empty. Each failure prints its
 * reason and gives exit status 1.
 */
#include "app/calc_tolerance.h"

#include <cmath>
#include <cstdio>

#include "app/calc_band_options.h"
#include "app/calc_common.h"
#include "core/design_state.h"
#include "tools/build_tolerance.h"

namespace {

// The defaults named here (1000 samples, seed 1, 50 ohms) are not set in this code: they are what
// a fresh ToleranceRun holds, so a change there needs a change in this text.
const char* const Help =
    "Usage: korvane-calc tolerance FILE --length-mm A --position-mm B\n"
    "           [--samples N] [--band F1:F2:K] [--z0 Z] [--seed N]\n"
    "           [--png OUT.png] [--model emf|mom] [--json]\n"
    "A Monte-Carlo check of building tolerances: N designs (default 1000) with\n"
    "every element length drawn from a normal distribution about its value with\n"
    "standard deviation A mm and every position with B mm (seeded: --seed, default\n"
    "1). For each the worst gain (dBi), F/B (dB) and SWR (against Z ohms, default\n"
    "50) over the band (default the design's frequency; F1:F2:K as in optimise)\n"
    "are taken; the report gives their 5th, 50th and 95th percentiles, how many\n"
    "drawn designs the model refused, and each element's sensitivity: the change\n"
    "of the worst gain and F/B in dB per mm of its length (from 1 mm shorter to\n"
    "1 mm longer). --png draws the gain and F/B distributions as histograms;\n"
    "--json gives one object (keys model, samples, refused, gain_dbi,\n"
    "front_to_back_db, swr with p5, p50, p95, and sensitivity per element).\n"
    "Exit status 0 on success, 1 on a bad option or a design outside the model.\n";

// Returns the exit status as well as printing, so a caller can leave with "return Fail(...)". It
// serves bad options and an unwritable picture; trouble with the design goes through CalcFail,
// which also gets the file name.
int Fail(const std::string& reason) {
    std::fprintf(stderr, "korvane-calc tolerance: %s\n", reason.c_str());
    return 1;
}

std::string PercentileJson(const Percentiles& p) {
    return "{\"p5\": " + JsonNumber(static_cast<float>(p.P5)) +
           ", \"p50\": " + JsonNumber(static_cast<float>(p.P50)) +
           ", \"p95\": " + JsonNumber(static_cast<float>(p.P95)) + "}";
}

// For the table only: a sensitivity that is infinite or not a number shows as "-", which still
// fills its padded column.
std::string Shown(double value) {
    return std::isfinite(value) ? CalcFixed(value, 4) : "-";
}

}  // namespace

int CalcTolerance(const std::vector<std::string>& args) {
    std::string file, png, value, reason;
    // Options that are not given leave their fields as ToleranceRun initialises them; only the
    // band gets its default further down.
    ToleranceRun run;
    bool haveLength = false, havePosition = false, haveBand = false, json = false;
    EngineModel model = EngineModel::InducedEmf;
    for (size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Help, stdout);
            return 0;
        }
        if (arg == "--json") {
            json = true;
            continue;
        }
        // This list and the chain below must agree: the last branch takes whatever is left to be
        // --model, so an option added here without its own branch would be parsed as a model name.
        if (arg == "--length-mm" || arg == "--position-mm" || arg == "--samples" ||
            arg == "--band" || arg == "--z0" || arg == "--seed" || arg == "--png" ||
            arg == "--model") {
            if (!CalcTakeValue(args, a, value, reason)) return Fail(reason);
            double number = 0;
            long whole = 0;
            // Both deviations share one range check, and the conditional expressions then choose
            // which field and which flag to assign. The flags are needed because 0 is a valid
            // deviation: "--length-mm 0" counts as given and holds the lengths fixed.
            if (arg == "--length-mm" || arg == "--position-mm") {
                if (!CalcNumber(value, number) || number < 0 || number > 1000) {
                    return Fail(arg + " \"" + value + "\": give a standard deviation of 0 to 1000 mm");
                }
                (arg == "--length-mm" ? run.LengthSigmaMm : run.PositionSigmaMm) = number;
                (arg == "--length-mm" ? haveLength : havePosition) = true;
            } else if (arg == "--samples") {
                if (!CalcWhole(value, 1, MaxToleranceSamples, whole)) {
                    return Fail("--samples \"" + value + "\": give a whole number from 1 to " +
                                std::to_string(MaxToleranceSamples));
                }
                run.Samples = static_cast<int>(whole);
            } else if (arg == "--band") {
                if (!ParseBand(value, run.Goals, reason)) return Fail(reason);
                haveBand = true;
            } else if (arg == "--z0") {
                if (!ParseZ0(value, run.Goals.Z0, reason)) return Fail(reason);
            } else if (arg == "--seed") {
                // The upper limit is the largest 32-bit signed value, so it fits a long even where
                // long has 32 bits.
                if (!CalcWhole(value, 0, 2147483647, whole)) {
                    return Fail("--seed \"" + value + "\": give a whole number from 0 to 2147483647");
                }
                run.Seed = static_cast<uint64_t>(whole);
            } else if (arg == "--png") {
                png = value;
            } else if (!CalcParseModel(value, model, reason)) {
                return Fail(reason);
            }
        } else if (file.empty() && (arg.empty() || arg[0] != '-' || arg == "-")) {
            // A lone "-" is accepted as the file name, while other words starting with a dash are
            // refused. A second file name is refused too, since file is no longer empty by then.
            file = arg;
        } else {
            return Fail("unexpected argument " + arg + " (see --help)");
        }
    }
    // An empty argument also ends here, because storing it leaves file empty.
    if (file.empty()) return Fail("no design file given (see --help)");
    if (!haveLength || !havePosition) return Fail("give --length-mm and --position-mm (see --help)");
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    // CheckTolerance is not passed the model, so the choice is handed over in the shared State
    // before the call.
    State.Model = model;
    // Must follow the load: without --band the design's own frequency becomes a band of one point.
    if (!haveBand) {
        run.Goals.Count = 1;
        run.Goals.Frequencies[0] = State.Design.Frequency;
    }
    ToleranceOutcome outcome;
    if (!CheckTolerance(run, outcome, reason)) return CalcFail(file, reason);
    // With no accepted design there is nothing to take percentiles from, so the command fails
    // instead of printing a report.
    if (outcome.Gain.empty()) {
        return CalcFail(file, "every drawn design lies outside the model: give smaller tolerances");
    }
    if (!png.empty() && !WriteTolerancePng(outcome, png)) return Fail(png + ": cannot be written");
    const int n = State.Design.ElementCount;
    if (json) {
        std::string o = "{\"model\": \"" + std::string(CalcModelKey(model)) + "\"";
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
        for (int i = 1; i <= n; ++i) {
            // The std::string is needed here: the separator and the text after it are both plain
            // character pointers, which cannot be added.
            o += (i > 1 ? ", " : "") + std::string("{\"element\": ") + std::to_string(i) +
                 ", \"gain_db_per_mm\": " + JsonNumber(static_cast<float>(outcome.GainPerMm[i])) +
                 ", \"front_to_back_db_per_mm\": " +
                 JsonNumber(static_cast<float>(outcome.FrontToBackPerMm[i])) + "}";
        }
        o += "]}";
        std::printf("%s\n", o.c_str());
    } else {
        std::printf("Model: %s\n", CalcModelName(model));
        std::printf("Samples: %d (%d outside the model), lengths %s mm, positions %s mm (std dev)\n",
                    run.Samples, outcome.Refused, CalcFixed(run.LengthSigmaMm).c_str(),
                    CalcFixed(run.PositionSigmaMm).c_str());
        // "y  " and "ies" are both three characters wide, so the percentile headings stay in place
        // for one frequency or several.
        std::printf("Worst over %d frequenc%s   5%%      50%%     95%%\n", run.Goals.Count,
                    run.Goals.Count == 1 ? "y  " : "ies");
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
        // Elements count from 1, so entry 0 of the sensitivity lists is not read.
        for (int i = 1; i <= n; ++i) {
            std::printf("  %7d  %10s  %9s\n", i, Shown(outcome.GainPerMm[i]).c_str(),
                        Shown(outcome.FrontToBackPerMm[i]).c_str());
        }
        if (!png.empty()) std::printf("Picture: %s\n", png.c_str());
    }
    // Output may still be buffered, so a full disk or closed pipe can first show at this flush;
    // the status is then 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
