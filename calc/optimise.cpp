/*
 * Searches for a better design over a band of frequencies, writes the best one to a file and
 * reports it against the starting design. The command line is turned into a BandSearch; what
 * depends on the design, such as the elements to vary and the band when none is given, waits until
 * CalcLoadDesign has filled State. OptimiseBand returns both designs, which are then evaluated
 * again through State for the report. The file is written before anything is printed, so a failed
 * write gives no report.
 */
#include "calc/optimise.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "calc/band_options.h"
#include "calc/common.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/files.h"
#include "platform/services.h"
#include "tools/band_optimiser.h"

namespace {

int Usage(const std::string& reason) {
    return CalcMisuse("optimise", reason);
}

// The casts are there because JsonNumber takes a 32-bit value; a figure that is infinite or not a
// number comes out as null.
std::string PointJson(const BandPoint& p) {
    return "{\"frequency_mhz\": " + JsonNumber(static_cast<float>(p.Frequency)) +
           ", \"gain_dbi\": " + JsonNumber(static_cast<float>(p.Gain)) +
           ", \"front_to_back_db\": " + JsonNumber(static_cast<float>(p.FrontToBack)) +
           ", \"swr\": " + JsonNumber(static_cast<float>(p.Swr)) +
           ", \"zin_real\": " + JsonNumber(static_cast<float>(p.ZinReal)) +
           ", \"zin_imag\": " + JsonNumber(static_cast<float>(p.ZinImag)) +
           ", \"side_lobe_db\": " + JsonNumber(static_cast<float>(p.SideLobe)) + "}";
}

std::string FiguresJson(const BandFigures& f, const BandScore& s) {
    std::string out = "{\"objective\": " + JsonNumber(static_cast<float>(s.Objective)) +
                      ", \"violation\": " + JsonNumber(static_cast<float>(s.Violation)) +
                      ", \"points\": [";
    for (int p = 0; p < f.Count; ++p) out += (p ? ", " : "") + PointJson(f.Points[p]);
    return out + "]}";
}

// The widths must agree with the heading printed in CalcOptimise. The impedance takes 8 for the
// resistance, 3 for the sign with its blanks, 1 for the j and 7 for the reactance, which makes the
// heading's 19.
std::string Row(const char* which, const BandPoint& p) {
    char line[160];
    std::snprintf(line, sizeof line, "%10s  %-6s %8s %7s %6s %8s %s j%-7s %8s\n",
                  CalcFixed(p.Frequency, 3).c_str(), which, CalcFixed(p.Gain).c_str(),
                  CalcFixed(p.FrontToBack).c_str(),
                  p.Swr < 1000 ? CalcFixed(p.Swr).c_str() : ">1000", CalcFixed(p.ZinReal).c_str(),
                  p.ZinImag < 0 ? "-" : "+", CalcFixed(std::fabs(p.ZinImag)).c_str(),
                  CalcFixed(p.SideLobe).c_str());
    return line;
}

}  // namespace

int CalcOptimise(const CalcArguments& arguments) {
    const std::string file = arguments.Positionals[0];
    const std::string out = CalcTextOf(arguments, "--out");
    const bool json = CalcHas(arguments, "--json");
    std::string reason;
    BandSearch search;
    // Choice 1 is the front-to-back ratio; without the option the choice is 0, the gain.
    search.Goals.Maximise = CalcChoiceOf(arguments, "--maximise", 0) == 1 ? BandFigure::FrontToBack
                                                                          : BandFigure::Gain;
    const std::vector<std::string> goals = CalcTextsOf(arguments, "--require");
    if (static_cast<int>(goals.size()) > MaxRequires) {
        return Usage("at most " + std::to_string(MaxRequires) + " requirements");
    }
    for (const std::string& text : goals) {
        BandRequire require;
        if (!ParseRequire(text, require, reason)) return Usage(reason);
        // The order matters: ScoreBand's Excess is read below with the same index as this list.
        search.Goals.Requires.push_back(require);
    }
    if (!CalcZ0Option(arguments, search.Goals, reason)) return Usage(reason);
    // For threads and evaluations 0 lies below the range a user may give, so it can stand for an
    // option that was left out. A seed of 0 is a real value, and the default there is 1.
    long seed = 1, threads = 0, evaluations = 0;
    if (!CalcWholeOption(arguments, "--seed", 0, 2147483647, 1, seed, reason) ||
        !CalcWholeOption(arguments, "--threads", 1, 256, 0, threads, reason) ||
        !CalcWholeOption(arguments, "--evaluations", 1, 2000000000, 0, evaluations, reason)) {
        return Usage(reason);
    }
    // The lower bound of 0 checked above keeps this cast to an unsigned type from wrapping.
    search.Seed = static_cast<uint64_t>(seed);
    search.Threads = static_cast<int>(threads);
    search.Evaluations = evaluations;
    if (CalcHas(arguments, "--seconds")) {
        search.Seconds = CalcNumberOf(arguments, "--seconds", 0);
        // Written as a negation so that a value that is not a number would be refused too. Without
        // the option, Seconds keeps the value BandSearch starts with.
        if (!(search.Seconds > 0) || search.Seconds > 1e6) {
            return Usage("--seconds " + CalcTextOf(arguments, "--seconds") +
                         ": give a number of seconds above 0 and at most 1000000");
        }
    }
    // The band is read before the design only when it is given (its check
    // needs no design); otherwise it is the design's frequency.
    if (CalcHas(arguments, "--band") && !CalcBandOption(arguments, search.Goals, reason)) {
        return Usage(reason);
    }

    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    // This has to follow the load, since the band is then taken from the design's own frequency.
    if (!CalcHas(arguments, "--band")) CalcBandOption(arguments, search.Goals, reason);
    // The element count is needed to check which elements may vary, so this mistake on the command
    // line shows up only after the file has been read. Without the option, lengths and positions
    // are varied.
    if (!ParseVary(CalcTextOf(arguments, "--vary", "lengths,positions"), State.Design.ElementCount,
                   CalcHas(arguments, "--free-boom"), search.Variables, reason)) {
        return Usage(reason);
    }
    // Progress is shown only when standard error is a terminal, so a redirected log does not fill
    // up with it.
    search.Progress = isatty(STDERR_FILENO) != 0;

    BandOutcome outcome;
    if (!OptimiseBand(search, outcome, reason)) return CalcFail(file, reason);

    // The report's figures with the side lobes, afresh from the two designs.
    BandFigures startFigures, bestFigures;
    // EvaluateBand is not handed a design but works on the one in State, so each design must be
    // put there just before its call. Swapping these lines would report one design's figures under
    // the other's name.
    State.Design = outcome.Start;
    EvaluateBand(search.Goals, true, startFigures);
    State.Design = outcome.Best;
    EvaluateBand(search.Goals, true, bestFigures);
    const BandScore startScore = ScoreBand(search.Goals, startFigures);
    const BandScore bestScore = ScoreBand(search.Goals, bestFigures);

    // The file: the design with its results at its own frequency (none when
    // the model refuses it there, outside the band).
    State.Design = outcome.Best;
    // CalcWriteDesign takes the results from State, where the band evaluations have been at work.
    // Each path therefore either computes them afresh for this design or clears them, so that no
    // figures from another frequency end up in the file.
    if (ModelProblem().empty()) {
        CalculateDesign();
        if (!EvaluationProblem().empty()) ClearResults();
    } else {
        ClearResults();
    }
    // The best design is written even when it is no better than the start, so a successful run
    // leaves a file at --out.
    if (CalcWriteDesign(out, outcome.Best) != 0) return 1;

    // This compares the scores the search itself kept, not the two worked out again above for the
    // report.
    const bool improved = BetterScore(outcome.BestScore, outcome.StartScore);
    if (json) {
        std::string o = "{\"model\": \"" + CalcModelName() + "\"";
        o += ", \"out\": " + JsonString(out);
        o += ", \"maximise\": \"" + std::string(BandFigureName(search.Goals.Maximise)) + "\"";
        o += ", \"band_mhz\": [";
        for (int p = 0; p < search.Goals.Count; ++p) {
            o += (p ? ", " : "") + JsonNumber(static_cast<float>(search.Goals.Frequencies[p]));
        }
        o += "], \"z0\": " + JsonNumber(static_cast<float>(search.Goals.Z0));
        o += ", \"seed\": " + std::to_string(search.Seed);
        o += ", \"threads\": " + std::to_string(outcome.Threads);
        o += ", \"evaluations\": " + std::to_string(outcome.Evaluations);
        o += ", \"seconds\": " + JsonNumber(static_cast<float>(outcome.Elapsed));
        // Both flags are given separately here, while the text below names only one reason for
        // stopping.
        o += std::string(", \"interrupted\": ") + (outcome.Interrupted ? "true" : "false");
        o += std::string(", \"timed_out\": ") + (outcome.TimedOut ? "true" : "false");
        o += std::string(", \"improved\": ") + (improved ? "true" : "false");
        o += ", \"requires\": [";
        for (size_t j = 0; j < search.Goals.Requires.size(); ++j) {
            const BandRequire& r = search.Goals.Requires[j];
            o += (j ? ", " : "") + std::string("{\"goal\": \"") + r.Text + "\", \"start\": " +
                 JsonNumber(static_cast<float>(WorstOf(startFigures, r.Figure))) +
                 ", \"result\": " + JsonNumber(static_cast<float>(WorstOf(bestFigures, r.Figure))) +
                 ", \"met\": " + (bestScore.Excess[j] <= 0 ? "true" : "false") + "}";
        }
        o += "], \"start\": " + FiguresJson(startFigures, startScore);
        o += ", \"result\": " + FiguresJson(bestFigures, bestScore) + "}";
        std::printf("%s\n", o.c_str());
    } else {
        std::printf("Model: %s\n", CalcModelText().c_str());
        // The ending is chosen by the count: 1 gives "frequency", 3 gives "frequencies".
        std::printf("Maximised: worst %s over %d frequenc%s: start %s, result %s\n",
                    search.Goals.Maximise == BandFigure::Gain ? "gain (dBi)" : "F/B (dB)",
                    search.Goals.Count, search.Goals.Count == 1 ? "y" : "ies",
                    CalcFixed(startScore.Objective).c_str(), CalcFixed(bestScore.Objective).c_str());
        for (size_t j = 0; j < search.Goals.Requires.size(); ++j) {
            const BandRequire& r = search.Goals.Requires[j];
            std::printf("Require %s: worst %s at the start, %s in the result: %s\n", r.Text.c_str(),
                        CalcFixed(WorstOf(startFigures, r.Figure)).c_str(),
                        CalcFixed(WorstOf(bestFigures, r.Figure)).c_str(),
                        bestScore.Excess[j] <= 0 ? "met" : "NOT MET");
        }
        // An interruption takes precedence over the time bound when both are set, and a search
        // that ran to its end gets no remark.
        std::printf("Search: %ld trial designs in %s s on %d worker%s, seed %llu%s\n",
                    outcome.Evaluations, CalcFixed(outcome.Elapsed, 1).c_str(), outcome.Threads,
                    outcome.Threads == 1 ? "" : "s", static_cast<unsigned long long>(search.Seed),
                    outcome.Interrupted ? " (interrupted)"
                    : outcome.TimedOut  ? " (time bound reached)"
                                        : "");
        std::printf("%s%s\n", improved ? "Written: " : "No better design found; written unchanged: ",
                    out.c_str());
        // The first heading is the frequency that Row puts in front; these widths have to change
        // together with Row's.
        std::printf("\n%10s  %-6s %8s %7s %6s %19s %8s\n", "MHz", "design", "gain dBi", "F/B dB",
                    "SWR", "Zin ohms", "lobe dB");
        // Each frequency gets two lines, the start above the result, so the change can be read
        // down the column.
        for (int p = 0; p < search.Goals.Count; ++p) {
            std::fputs(Row("start", startFigures.Points[p]).c_str(), stdout);
            std::fputs(Row("result", bestFigures.Points[p]).c_str(), stdout);
        }
    }
    return CalcOutputWritten() ? 0 : 1;
}
