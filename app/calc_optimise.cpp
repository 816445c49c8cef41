/*
 * Reads the search options, runs OptimiseBand on a loaded design, writes the best design to a file
 * and reports start against result. Options gather in one BandSearch; what depends on the design,
 * namely the default frequency and the list of variables, is filled in only after CalcLoadDesign.
 * After the search, both designs are put through the global State in turn and evaluated again for
 * the report. The file is written before anything is reported, and its results come from State, so
 * the order of these steps matters.
 */
#include "app/calc_optimise.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "app/calc_band_options.h"
#include "app/calc_common.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "platform/files.h"
#include "platform/system.h"
#include "tools/band_optimiser.h"

namespace {

// The defaults quoted here are text only. The one for --vary must agree with the string set at the
// top of CalcOptimise, and the option names with the list in its argument loop.
const char* const Help =
    "Usage: korvane-calc optimise FILE --out OUT.KVN [--band F1:F2:K]\n"
    "           [--maximise gain|fb] [--require GOAL]... [--z0 Z]\n"
    "           [--vary LIST] [--free-boom] [--seed N] [--threads N]\n"
    "           [--seconds S] [--evaluations N] [--model emf|mom] [--json]\n"
    "Varies many element lengths and positions of the design in FILE at once and\n"
    "writes the best design found to OUT.KVN. Every goal is scored at each band\n"
    "frequency and the worst value over the band counts.\n"
    "  --band F1:F2:K   K frequencies evenly spaced from F1 to F2 MHz, both\n"
    "                   included (default: the design's own frequency); F alone\n"
    "                   is one frequency\n"
    "  --maximise gain|fb   the figure to maximise: the smallest gain (dBi) or\n"
    "                   front-to-back ratio (dB) over the band (default gain)\n"
    "  --require GOAL   a requirement at every band frequency (repeatable):\n"
    "                     swr<=V        SWR against the line impedance\n"
    "                     fb>=V         front-to-back ratio, dB\n"
    "                     gain>=V       forward gain, dBi\n"
    "                     sidelobes<=V  the largest E-plane side lobe, dB below\n"
    "                                   the forward lobe (V at most 0, e.g. -15;\n"
    "                                   the back lobe counts among them)\n"
    "                     x<=V          |reactance| at the feed, ohms\n"
    "  --z0 Z           line impedance for the SWR, ohms (default 50)\n"
    "  --vary LIST      what may change: lengths, positions, lengths,positions\n"
    "                   (the default), all, or items such as L2-L10,S3-S10 (Ln the\n"
    "                   length, Sn the position of element n). The element count\n"
    "                   and the reflector's position never change; the last\n"
    "                   position (the boom length) only with --free-boom. Lengths\n"
    "                   stay within 15 % of their start, positions between the\n"
    "                   midpoints to their neighbours' start positions.\n"
    "  --seed N         the random start of the search (default 1); two runs with\n"
    "                   the same seed and --threads write the same file, unless\n"
    "                   --seconds or Ctrl-C cuts them short\n"
    "  --threads N      worker processes, one search start each (default: one per\n"
    "                   processor)\n"
    "  --seconds S      stop after S seconds; --evaluations N: trial designs of\n"
    "                   the whole run (default 1000000, with --model mom 40000).\n"
    "                   Ctrl-C stops the search and still writes the best design\n"
    "                   so far.\n"
    "  --model emf|mom  the engine's model (default emf)\n"
    "  --json           the report as one JSON object instead of the table\n"
    "Maximising gain with no SWR or reactance requirement lets the search find\n"
    "designs no line can feed; designs whose input resistance falls below 5 ohms\n"
    "at a band frequency count as refused.\n"
    "The search: each start is NLopt's controlled random search (CRS2 with local\n"
    "mutation) with the requirements as a penalty, then COBYLA with them as\n"
    "constraints. A design the model refuses counts as the worst. Of two designs\n"
    "the one that misses its requirements by less is better (the misses summed,\n"
    "0.1 of SWR, 1 dB and 5 ohms weighing alike); of two that meet them (or miss\n"
    "equally), the one with the larger maximised figure. The result is never\n"
    "worse than the start.\n"
    "The report gives, per band frequency, gain, F/B, SWR, Zin and the largest\n"
    "side lobe of the start and of the result, and whether each requirement is met.\n"
    "Examples:\n"
    "  korvane-calc optimise BEAM20M.KVN --band 14.0:14.35:3 --maximise fb \\\n"
    "      --require 'swr<=2' --out BEAM20F.KVN\n"
    "  korvane-calc optimise YAGI10.KVN --band 144:146:3 --maximise gain \\\n"
    "      --require 'swr<=1.3' --out YAGI10G.KVN\n"
    "Exit status 0 when OUT.KVN is written (also when a requirement is not met:\n"
    "the report says so), 1 on a bad option or goal, a design outside the model,\n"
    "or a file that cannot be read or written.\n";

// Used for bad options and for an output that cannot be written. Failures that concern the input
// design go through CalcFail with the file's name.
int Fail(const std::string& reason) {
    std::fprintf(stderr, "korvane-calc optimise: %s\n", reason.c_str());
    return 1;
}

// One band frequency as a JSON object. The figures are narrowed to float because JsonNumber takes
// one; a figure that is not finite, such as an infinite SWR, comes out as null.
std::string PointJson(const BandPoint& p) {
    return "{\"frequency_mhz\": " + JsonNumber(static_cast<float>(p.Frequency)) +
           ", \"gain_dbi\": " + JsonNumber(static_cast<float>(p.Gain)) +
           ", \"front_to_back_db\": " + JsonNumber(static_cast<float>(p.FrontToBack)) +
           ", \"swr\": " + JsonNumber(static_cast<float>(p.Swr)) +
           ", \"zin_real\": " + JsonNumber(static_cast<float>(p.ZinReal)) +
           ", \"zin_imag\": " + JsonNumber(static_cast<float>(p.ZinImag)) +
           ", \"side_lobe_db\": " + JsonNumber(static_cast<float>(p.SideLobe)) + "}";
}

// Joins a design's score with its figures at each frequency. The score must have been made from
// the same figures, as CalcOptimise does with ScoreBand, or the two halves would describe
// different designs.
std::string FiguresJson(const BandFigures& f, const BandScore& s) {
    std::string out = "{\"objective\": " + JsonNumber(static_cast<float>(s.Objective)) +
                      ", \"violation\": " + JsonNumber(static_cast<float>(s.Violation)) +
                      ", \"points\": [";
    // Only the first Count entries of Points are read. The comma goes before each entry but the
    // first, so none trails at the end.
    for (int p = 0; p < f.Count; ++p) out += (p ? ", " : "") + PointJson(f.Points[p]);
    return out + "]}";
}

// One table line for one design at one frequency. Its widths belong to the heading printed in
// CalcOptimise: the impedance takes 8 + 1 + 1 + 2 + 7 = 19 characters, which is the heading's
// %19s.
std::string Row(const char* which, const BandPoint& p) {
    char line[160];
    // The SWR test is written so that 1000, infinity and a NaN all fail it and print as ">1000",
    // which keeps the column narrow. Text beyond the buffer would be cut off, not written past its
    // end.
    std::snprintf(line, sizeof line, "%10s  %-6s %8s %7s %6s %8s %s j%-7s %8s\n",
                  CalcFixed(p.Frequency, 3).c_str(), which, CalcFixed(p.Gain).c_str(),
                  CalcFixed(p.FrontToBack).c_str(),
                  p.Swr < 1000 ? CalcFixed(p.Swr).c_str() : ">1000", CalcFixed(p.ZinReal).c_str(),
                  p.ZinImag < 0 ? "-" : "+", CalcFixed(std::fabs(p.ZinImag)).c_str(),
                  CalcFixed(p.SideLobe).c_str());
    return line;
}

}  // namespace

// Returns 0 once the file is written and the report delivered, even if a requirement is missed or
// nothing better was found. Other endings give 1, apart from --help.
int CalcOptimise(const std::vector<std::string>& args) {
    std::string file, out, reason, value;
    // Fields whose options are not given keep the defaults that BandSearch sets itself.
    BandSearch search;
    // Kept as text until the design is loaded, because ParseVary needs the element count to read
    // it. The default takes the same path as a given list.
    std::string vary = "lengths,positions";
    bool freeBoom = false, json = false, haveBand = false;
    EngineModel model = EngineModel::InducedEmf;
    for (size_t a = 0; a < args.size(); ++a) {
        // Stays bound to the option's name after CalcTakeValue has moved a on to the value.
        const std::string& arg = args[a];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Help, stdout);
            return 0;
        }
        if (arg == "--json") {
            json = true;
        } else if (arg == "--free-boom") {
            freeBoom = true;
        } else if (arg == "--out" || arg == "--band" || arg == "--maximise" ||
                   arg == "--require" || arg == "--z0" || arg == "--vary" || arg == "--seed" ||
                   arg == "--threads" || arg == "--seconds" || arg == "--evaluations" ||
                   arg == "--model") {
            if (!CalcTakeValue(args, a, value, reason)) return Fail(reason);
            long whole = 0;
            double number = 0;
            if (arg == "--out") {
                out = value;
            } else if (arg == "--band") {
                if (!ParseBand(value, search.Goals, reason)) return Fail(reason);
                // Without this flag the design's own frequency would later replace the band just
                // parsed.
                haveBand = true;
            } else if (arg == "--maximise") {
                if (!ParseMaximise(value, search.Goals.Maximise, reason)) return Fail(reason);
            } else if (arg == "--require") {
                BandRequire require;
                if (!ParseRequire(value, require, reason)) return Fail(reason);
                // Tested before the push, so the list never grows beyond MaxRequires. The goal is
                // parsed first, so a malformed one is reported as such even when the list is
                // already full.
                if (static_cast<int>(search.Goals.Requires.size()) >= MaxRequires) {
                    return Fail("at most " + std::to_string(MaxRequires) + " requirements");
                }
                search.Goals.Requires.push_back(require);
            } else if (arg == "--z0") {
                if (!ParseZ0(value, search.Goals.Z0, reason)) return Fail(reason);
            } else if (arg == "--vary") {
                vary = value;
            } else if (arg == "--seed") {
                // The upper limit is the largest 32-bit signed value, so it fits a long on every
                // platform, and with 0 as the lower limit the cast to unsigned cannot wrap.
                if (!CalcWhole(value, 0, 2147483647, whole)) {
                    return Fail("--seed \"" + value + "\": give a whole number from 0 to 2147483647");
                }
                search.Seed = static_cast<uint64_t>(whole);
            } else if (arg == "--threads") {
                if (!CalcWhole(value, 1, 256, whole)) {
                    return Fail("--threads \"" + value + "\": give a whole number from 1 to 256");
                }
                search.Threads = static_cast<int>(whole);
            } else if (arg == "--seconds") {
                // Written as !(number > 0) so that a NaN would be refused as well, which number <=
                // 0 would let through. One million seconds is still accepted.
                if (!CalcNumber(value, number) || !(number > 0) || number > 1e6) {
                    return Fail("--seconds \"" + value + "\": give a number of seconds above 0");
                }
                search.Seconds = number;
            } else if (arg == "--evaluations") {
                if (!CalcWhole(value, 1, 2000000000, whole)) {
                    return Fail("--evaluations \"" + value +
                                "\": give a whole number from 1 to 2000000000");
                }
                search.Evaluations = whole;
            } else if (arg == "--model") {
                if (!CalcParseModel(value, model, reason)) return Fail(reason);
            }
        } else if (file.empty() && (arg.empty() || arg[0] != '-' || arg == "-")) {
            // Taken only while file is empty, so a second name falls through to the error below. A
            // lone "-" is accepted here as well.
            file = arg;
        } else {
            return Fail("unexpected argument " + arg + " (see --help)");
        }
    }
    if (file.empty()) return Fail("no design file given (see --help)");
    // Both names are checked before the load, so a forgotten --out is reported at once and not
    // after a long search.
    if (out.empty()) return Fail("no --out file given (see --help)");

    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    // Set after the load, because CalcLoadDesign resets State and could undo an earlier choice.
    State.Model = model;
    // The design's frequency is known only now. A band of one point makes the worst value over the
    // band simply the value there.
    if (!haveBand) {
        search.Goals.Count = 1;
        search.Goals.Frequencies[0] = State.Design.Frequency;
    }
    // Also needs the loaded design: the element count decides which lengths and positions exist,
    // and freeBoom is passed along for the last position.
    if (!ParseVary(vary, State.Design.ElementCount, freeBoom, search.Variables, reason)) {
        return Fail(reason);
    }
    // Progress is asked for only when standard error is a terminal, so a log or a pipe does not
    // receive it.
    search.Progress = isatty(STDERR_FILENO) != 0;

    BandOutcome outcome;
    if (!OptimiseBand(search, outcome, reason)) return CalcFail(file, reason);

    // The report's figures with the side lobes, afresh from the two designs.
    BandFigures startFigures, bestFigures;
    // EvaluateBand is given no design and works on the one in State, so each design is put there
    // first. The best one must come last: State.Results is copied into the file below and has to
    // belong to it, not to the start.
    State.Design = outcome.Start;
    EvaluateBand(search.Goals, true, startFigures);
    State.Design = outcome.Best;
    EvaluateBand(search.Goals, true, bestFigures);
    // These scores come from the fresh figures and feed the report. The verdict on improvement
    // further down uses the scores that the search returned.
    const BandScore startScore = ScoreBand(search.Goals, startFigures);
    const BandScore bestScore = ScoreBand(search.Goals, bestFigures);

    // The file: the design with its results at its own frequency.
    DesignFileRecord record;
    record.Design = outcome.Best;
    // Only the record's copy is dated; outcome.Best stays as the search left it.
    record.Design.LastSaved = DateText();
    record.Results = State.Results;
    // Written before the report, so trouble on standard output cannot cost the result of the
    // search. If the write itself fails, no report is printed.
    const int error = ReplaceFileWhole(out, WriteDesignFile(record));
    if (error != 0) return Fail(out + ": cannot be written (error " + std::to_string(error) + ")");

    // Changes only the wording of the report. The file is written in either case, so the caller
    // finds OUT.KVN after each successful run.
    const bool improved = BetterScore(outcome.BestScore, outcome.StartScore);
    if (json) {
        // The explicit std::string is needed because two plain character pointers cannot be joined
        // with +.
        std::string o = "{\"model\": \"" + std::string(CalcModelKey(model)) + "\"";
        o += ", \"out\": \"" + out + "\"";
        o += ", \"maximise\": \"" + std::string(BandFigureName(search.Goals.Maximise)) + "\"";
        o += ", \"band_mhz\": [";
        for (int p = 0; p < search.Goals.Count; ++p) {
            o += (p ? ", " : "") + JsonNumber(static_cast<float>(search.Goals.Frequencies[p]));
        }
        o += "], \"z0\": " + JsonNumber(static_cast<float>(search.Goals.Z0));
        o += ", \"seed\": " + std::to_string(search.Seed);
        // The worker and trial counts are taken from the outcome, since they describe the run that
        // took place and not the options; the seed is the one asked for.
        o += ", \"threads\": " + std::to_string(outcome.Threads);
        o += ", \"evaluations\": " + std::to_string(outcome.Evaluations);
        o += ", \"seconds\": " + JsonNumber(static_cast<float>(outcome.Elapsed));
        o += std::string(", \"interrupted\": ") + (outcome.Interrupted ? "true" : "false");
        o += std::string(", \"timed_out\": ") + (outcome.TimedOut ? "true" : "false");
        o += std::string(", \"improved\": ") + (improved ? "true" : "false");
        o += ", \"requires\": [";
        // Requires and Excess run in parallel: entry j of the score belongs to goal j, so the list
        // must keep its order between scoring and reporting. An excess of exactly 0 counts as met,
        // so a figure right at its limit passes.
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
        std::printf("Model: %s\n", CalcModelName(model));
        // The ending is chosen by the count: "1 frequency" but "3 frequencies". Figures other than
        // gain are labelled F/B, so a further kind of maximised figure would need its own label
        // here.
        std::printf("Maximised: worst %s over %d frequenc%s: start %s, result %s\n",
                    search.Goals.Maximise == BandFigure::Gain ? "gain (dBi)" : "F/B (dB)",
                    search.Goals.Count, search.Goals.Count == 1 ? "y" : "ies",
                    CalcFixed(startScore.Objective).c_str(), CalcFixed(bestScore.Objective).c_str());
        // Worst values are taken over the band for both designs, but the verdict concerns the
        // result alone, so a goal the start missed can still read "met".
        for (size_t j = 0; j < search.Goals.Requires.size(); ++j) {
            const BandRequire& r = search.Goals.Requires[j];
            std::printf("Require %s: worst %s at the start, %s in the result: %s\n", r.Text.c_str(),
                        CalcFixed(WorstOf(startFigures, r.Figure)).c_str(),
                        CalcFixed(WorstOf(bestFigures, r.Figure)).c_str(),
                        bestScore.Excess[j] <= 0 ? "met" : "NOT MET");
        }
        // If the run was both interrupted and out of time, only the interruption is named, because
        // it is tested first.
        std::printf("Search: %ld trial designs in %s s on %d worker%s, seed %llu%s\n",
                    outcome.Evaluations, CalcFixed(outcome.Elapsed, 1).c_str(), outcome.Threads,
                    outcome.Threads == 1 ? "" : "s", static_cast<unsigned long long>(search.Seed),
                    outcome.Interrupted ? " (interrupted)"
                    : outcome.TimedOut  ? " (time bound reached)"
                                        : "");
        std::printf("%s%s\n", improved ? "Written: " : "No better design found; written unchanged: ",
                    out.c_str());
        // These widths mirror the format in Row, so change both together.
        std::printf("\n%10s  %-6s %8s %7s %6s %19s %8s\n", "MHz", "design", "gain dBi", "F/B dB",
                    "SWR", "Zin ohms", "lobe dB");
        // Start and result are printed in turn for each frequency, so that the two lines to
        // compare stand together: 3 frequencies give 6 lines.
        for (int p = 0; p < search.Goals.Count; ++p) {
            std::fputs(Row("start", startFigures.Points[p]).c_str(), stdout);
            std::fputs(Row("result", bestFigures.Points[p]).c_str(), stdout);
        }
    }
    // Status 1 here means that the report was not fully delivered; the design file is already in
    // place by then.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
