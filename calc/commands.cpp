/*
 * Builds one constant table that ties each subcommand word to its positional arguments, options,
 * help text and handler, and hands it out by reference. A command line is matched against a row,
 * the global options' Apply functions then put their effect into State, and the row's handler runs
 * last. Rules written in a row, such as a required option or a list of choices, are enforced by
 * the parser, so a handler can count on them; rules that link two options have no field here and
 * are left to the handler. The help is made from the same rows, so a changed row changes both.
 */
#include "calc/commands.h"

#include "calc/evaluate.h"
#include "calc/generate.h"
#include "calc/match.h"
#include "calc/nec.h"
#include "calc/optimise.h"
#include "calc/pattern.h"
#include "calc/prn2png.h"
#include "calc/sweep.h"
#include "calc/tolerance.h"
#include "core/design_state.h"

namespace {

using Kind = CalcValueKind;

// Shared by the rows that read one design, so they name it and report its absence alike; each
// row's list holds its own copy. The order within a row is the order of the words on the command
// line: match puts its type word first, so "match gamma FILE" has the type at index 0 and the
// design at index 1, while the other rows that use it have the design at index 0. Moving it within
// a row therefore means changing the index the handler reads.
const CalcPositional DesignFile{"FILE", "no design file given"};

// The choices of --model in the order of EngineModel.
void ApplyModel(const CalcArguments& arguments) {
    // The index comes from the option's Value "emf|mom": emf is 0 and mom is 1, so turning the two
    // words round would swap the models. Without --model the fallback 0 selects the induced-EMF
    // method, and as Apply runs even then, State.Model is set on every run that reaches a handler.
    // This has to come before the handler, because CalcLoadDesign carries State.Model over its
    // reset and then checks the design against it. Comparing with 1 instead of casting keeps the
    // result independent of the numbers behind EngineModel.
    State.Model = CalcChoiceOf(arguments, "--model", 0) == 1 ? EngineModel::MomentMethod
                                                             : EngineModel::InducedEmf;
}

// The rows are filled by position, so the order of the fields in CalcOption matters: name, kind,
// value, help, required, Apply, repeatable. A lone true after the help makes an option required,
// as for sweep's --from and --to; --require has to spell out false and nullptr to reach its final
// true. A new field placed anywhere but last would shift these values. The row with the empty name
// must stay first, since it serves a command line without a subcommand word. Defaults named in the
// help are text only: no field holds them, so a changed default must be changed in the handler
// too.
const CalcProgram Program{
    {
        {"",
         "",
         {DesignFile},
         {
             {"--json", Kind::Flag, nullptr,
              "print one JSON object with the keys model, frequency_mhz, elements, "
              "zin_real, zin_imag, gain_dbi, front_to_back_db and currents "
              "(a list of [real, imag] per element, amperes per volt of drive)"},
             {"--nec2c", Kind::Flag, nullptr,
              "run nec2c (NEC-2) on the design and print its input impedance, "
              "gain and front-to-back ratio beside KORVANE's, with the differences; with "
              "--json one object with model, frequency_mhz, elements, korvane, nec2 and "
              "difference (each with zin_real, zin_imag, gain_dbi, front_to_back_db) and "
              "nec2_deck (segments_per_half_wave, shortest_segment_radii, extended_kernel, "
              "front_to_back_resolved)"},
         },
         "Evaluates the KORVANE design in FILE and prints its frequency, element count,\n"
         "input impedance, forward gain (dBi) and front-to-back ratio (dB).\n"
         "FILE \"-\" reads the design from standard input.\n",
         CalcEvaluate},
        {"sweep",
         "results over a frequency range as CSV, a Touchstone file or a PNG",
         {DesignFile},
         {
             {"--from", Kind::Number, "F1", "the first frequency, MHz", true},
             {"--to", Kind::Number, "F2", "the last frequency, MHz", true},
             {"--points", Kind::Number, "N", "the number of frequencies (default 51)"},
             {"--z0", Kind::Number, "Z", "the impedance the SWR is against, ohms (default 50)"},
             {"--touchstone", Kind::Text, "OUT.s1p",
              "also write the sweep as a Touchstone 1.1 one-port file (# MHZ S RI R Z)"},
             {"--png", Kind::Text, "OUT.png",
              "also write the program's sweep screen for F1 to F2 as a PNG "
              "picture (default colours, 640x350)"},
             {"--cga", Kind::Flag, nullptr, "with --png: the 640x200 screen"},
         },
         "N points evenly spaced from F1 to F2 MHz, both included, as CSV with the\n"
         "columns freq_mhz,gain_dbi,front_to_back_db,zin_real,zin_imag,swr (the SWR\n"
         "against Z ohms at the driven element); frequencies outside the model are\n"
         "left out, and the status is 1 when none is left.\n",
         CalcSweep},
        {"match",
         "a gamma, tee or folded-dipole match, and its matched sweep",
         {{"gamma|tee|folded", "gamma, tee or folded is needed"}, DesignFile},
         {
             {"--arm-diameter", Kind::Number, "D", "the arm's diameter, metres, up to 1"},
             {"--arm-spacing", Kind::Number, "S", "the arm's spacing, metres, up to 1"},
             {"--target", Kind::Number, "R", "the line impedance, ohms, up to 1000"},
             {"--json", Kind::Flag, nullptr,
              "one object with model, type, ok, arm_length_m, arm_diameter_m, "
              "arm_spacing_m, target_ohms, capacitance_pf, series_inductance_nh (the "
              "inductance a match left with negative reactance needs), reactance_ohms, "
              "step_up, line_impedance_ohms (null where there is no value), and sweep"},
             {"--from", Kind::Number, "F1", "with --to: the matched sweep's first frequency, MHz"},
             {"--to", Kind::Number, "F2", "with --from: its last frequency, MHz"},
             {"--points", Kind::Number, "N", "with --from and --to: its points (default 101)"},
         },
         "The gamma, tee or folded-dipole match of the driven element with the\n"
         "program's defaults for what is not given: the arm length, the capacitance\n"
         "and the step-up, or MATCH NOT POSSIBLE with status 1. With --from and --to\n"
         "also the matched sweep as CSV freq_mhz,vswr,matched_gain_dbi (in JSON the\n"
         "key sweep).\n",
         CalcMatch},
        {"pattern",
         "the E- and H-plane patterns as CSV, JSON or the plot as a PNG",
         {DesignFile},
         {
             {"--json", Kind::Flag, nullptr,
              "one JSON object: model, angles_deg, h_db, e_db (arrays), "
              "beamwidth_e_deg, beamwidth_h_deg (3 dB beamwidths, 0 when never 3 dB "
              "down) and sidelobes {\"e\": {count, avg_db, max_db}, \"h\": {...}} as the "
              "linear plot counts them (avg_db and max_db null without lobes)"},
             {"--png", Kind::Text, "OUT.png",
              "the plot screen as the program draws it, in the default colours"},
             {"--plot", Kind::Choice, "polar|linear", "with --png: the plot (default polar)"},
             {"--plane", Kind::Choice, "E|H",
              "with --png --plot linear: the plane (default H, shown as typed)"},
             {"--cga", Kind::Flag, nullptr, "with --png: the 640x200 screen instead of 640x350"},
         },
         "The E- and H-plane patterns of the KORVANE design in FILE at the 241 scan\n"
         "angles from 0 to 180 degrees, as attenuation in dB below the forward\n"
         "direction (0 to 60): by default CSV, the line angle_deg,h_db,e_db and then\n"
         "one line per angle.\n",
         CalcPattern},
        {"prn2png",
         "a printer file holding a printed plot as a PNG of the page",
         {{"IN", "give a printer file and a PNG file"},
          {"OUT.png", "give a printer file and a PNG file"}},
         {},
         "Turns a printer file that holds a printed plot (the bit-image bands of the\n"
         "plot print, with or without the header text) into a PNG picture of the\n"
         "printed page area: black dots on white paper in the page's proportions\n"
         "(60 dots an inch along a band, 8 rows in the band spacing), turned a\n"
         "quarter turn so that the plot stands as it did on the screen.\n",
         CalcPrnToPng},
        {"optimise",
         "many lengths and positions at once against goals over a band",
         {DesignFile},
         {
             {"--out", Kind::Text, "OUT.KVN", "the design file the best design found is written to",
              true},
             {"--band", Kind::Text, "F1:F2:K",
              "K frequencies evenly spaced from F1 to F2 MHz, both included, at which every "
              "goal is scored (F alone: one frequency; default the design's own frequency)"},
             {"--maximise", Kind::Choice, "gain|fb",
              "the figure maximised: the smallest gain (dBi) or front-to-back ratio (dB) over "
              "the band (default gain)"},
             {"--require", Kind::Text, "GOAL",
              "a requirement at every band frequency (GOAL as above); may be given more than "
              "once",
              false, nullptr, true},
             {"--z0", Kind::Number, "Z", "the line impedance of the SWR, ohms (default 50)"},
             {"--vary", Kind::Text, "LIST",
              "what may change: lengths, positions, lengths,positions (the default), all, or "
              "a list such as L2-L10,S3-S9 (Ln the length, Sn the position of element n)"},
             {"--free-boom", Kind::Flag, nullptr,
              "the last position (the boom length) may change too, with positions, all or an "
              "Sn of the last element"},
             {"--seed", Kind::Number, "N",
              "the random start of the search, 0 to 2147483647 (default 1)"},
             {"--threads", Kind::Number, "N",
              "worker processes, one search start each, 1 to 256 (default one per processor)"},
             {"--seconds", Kind::Number, "S", "stop after S seconds"},
             {"--evaluations", Kind::Number, "N",
              "trial designs of the whole run (default 1000000, with --model mom 25000)"},
             {"--json", Kind::Flag, nullptr,
              "the report as one JSON object (keys model, out, maximise, band_mhz, z0, seed, "
              "threads, evaluations, seconds, interrupted, timed_out, improved, requires, "
              "start, result) instead of the table; requires lists goal, start, result "
              "and met per requirement; start and result hold objective (the maximised "
              "figure), violation (the weighted sum of the requirements' misses) and "
              "points, per band frequency frequency_mhz, gain_dbi, front_to_back_db, swr, "
              "zin_real, zin_imag and side_lobe_db"},
         },
         "Varies many element lengths and positions of the design in FILE at once and\n"
         "writes the best design found to OUT.KVN. Every goal is scored at each band\n"
         "frequency and the worst value over the band counts.\n"
         "GOAL is FIGURE<=V or FIGURE>=V (blanks allowed, quote it for the shell):\n"
         "  swr<=V        the SWR against the line impedance Z (V at least 1)\n"
         "  fb>=V         the front-to-back ratio, dB\n"
         "  gain>=V       the forward gain, dBi\n"
         "  sidelobes<=V  the largest E-plane side lobe, dB below the forward lobe\n"
         "                (V at most 0, e.g. -15; the back lobe counts among them)\n"
         "  x<=V          |reactance| at the feed, ohms\n"
         "The element count and the reflector's position (S1) never change; the boom\n"
         "length (the last position) only with --free-boom: an explicit list that\n"
         "names it without --free-boom is refused. Lengths stay within 15 % of their\n"
         "start, positions between the midpoints to their neighbours' start positions.\n"
         "The search: each start is NLopt's controlled random search (CRS2 with local\n"
         "mutation) with the requirements as a penalty, then COBYLA with them as\n"
         "constraints. A design the model refuses counts as the worst, and so does one\n"
         "whose input resistance falls below 5 ohms at a band frequency (as the\n"
         "resistance goes to nothing the gain runs away: an array no line can feed).\n"
         "Of two designs the one that misses its requirements by less is better (the\n"
         "misses summed, 0.1 of SWR, 1 dB and 5 ohms weighing alike); of two that meet\n"
         "them (or miss equally), the one with the larger maximised figure. The result\n"
         "is never worse than the start. Two runs with the same --seed and --threads\n"
         "write the same file, unless --seconds or Ctrl-C cuts them short.\n"
         "On a terminal a status line on standard error shows the progress; Ctrl-C\n"
         "stops the search and still writes the best design so far. The report gives,\n"
         "per band frequency, gain, F/B, SWR, Zin and the largest side lobe of the\n"
         "start and of the result, and whether each requirement is met.\n"
         "Examples:\n"
         "  korvane-calc optimise BEAM20M.KVN --band 14.0:14.35:3 --maximise fb \\\n"
         "      --require 'swr<=2' --out BEAM20F.KVN\n"
         "  korvane-calc generate --mhz 145 --elements 10 --diameter 0.006 \\\n"
         "      --out YAGI10.KVN\n"
         "  korvane-calc optimise YAGI10.KVN --band 144:146:3 --maximise gain \\\n"
         "      --require 'swr<=1.3' --vary L2-L10,S3-S10 --free-boom --out YAGI10G.KVN\n"
         "The status is 0 when OUT.KVN is written (also when a requirement is not met:\n"
         "the report says so).\n",
         CalcOptimise},
        {"generate",
         "a starting design for a long Yagi by DL6WU's rules",
         {},
         {
             {"--mhz", Kind::Number, "F", "the design frequency, MHz", true},
             {"--elements", Kind::Number, "N", "the number of elements, 3 to 24", true},
             {"--diameter", Kind::Number, "D", "the elements' diameter, metres", true},
             {"--boom-diameter", Kind::Number, "B",
              "a conducting boom of B metres that the elements pass through: every length gets "
              "its correction"},
             {"--out", Kind::Text, "OUT.KVN", "the design file written", true},
             {"--json", Kind::Flag, nullptr,
              "one object with model, frequency_mhz, elements, gain_dbi, front_to_back_db, "
              "zin_real, zin_imag and out"},
         },
         "Writes a starting design for a long Yagi of N elements of diameter D metres\n"
         "for F MHz, by the long-Yagi design rules of Guenter Hoch, DL6WU (\"Extremely\n"
         "long Yagi antennas\", VHF Communications, 1982; his chapter of the RSGB\n"
         "VHF/UHF DX Book): the reflector 0.2 wavelength behind the driven element, the\n"
         "first director 0.075 wavelength in front of it, director spacings growing by\n"
         "his table to at most 0.4 wavelength, director lengths tapering along the boom\n"
         "and shorter for thicker elements (a smooth fit to his charts). The design is\n"
         "evaluated at F with the model and its gain, F/B and input impedance are\n"
         "printed. It is a start: tune it with korvane-calc optimise.\n",
         CalcGenerate},
        {"tolerance",
         "a Monte-Carlo check of building tolerances",
         {DesignFile},
         {
             {"--length-mm", Kind::Number, "A",
              "the standard deviation of every element length, mm (0 to 1000)", true},
             {"--position-mm", Kind::Number, "B",
              "the standard deviation of every position, mm (0 to 1000)", true},
             {"--samples", Kind::Number, "N", "the drawn designs, 1 to 1000000 (default 1000)"},
             {"--band", Kind::Text, "F1:F2:K",
              "the frequencies as in optimise (default the design's own frequency)"},
             {"--z0", Kind::Number, "Z", "the line impedance of the SWR, ohms (default 50)"},
             {"--seed", Kind::Number, "N", "the random draw, 0 to 2147483647 (default 1)"},
             {"--png", Kind::Text, "OUT.png",
              "also draw the gain and F/B distributions as histograms"},
             {"--json", Kind::Flag, nullptr,
              "one object (keys model, samples, refused, length_mm, position_mm, band_mhz, "
              "gain_dbi, front_to_back_db, swr with p5, p50, p95, and sensitivity: per "
              "element element, gain_db_per_mm and front_to_back_db_per_mm)"},
         },
         "N designs with every element length drawn from a normal distribution about\n"
         "its value with standard deviation A mm and every position with B mm. For each\n"
         "the worst gain (dBi), F/B (dB) and SWR over the band are taken; the report\n"
         "gives their 5th, 50th and 95th percentiles, how many drawn designs the model\n"
         "refused, and each element's sensitivity: the change of the worst gain and\n"
         "F/B in dB per mm of its length (from 1 mm shorter to 1 mm longer).\n",
         CalcTolerance},
        {"nec",
         "the design as a NEC-2 card deck",
         {DesignFile},
         {},
         "Prints the design in FILE as a NEC-2 card deck on standard output.\n",
         CalcNecDeck},
    },
    {
        {"--model", Kind::Choice, "emf|mom",
         "the engine model: emf the induced-EMF method (default), mom the "
         "moment method",
         false, ApplyModel},
    },
    "Exit status: 0 on success, 1 when an argument is not understood, when the\n"
    "file cannot be read, is not a design file, or holds a design outside the\n"
    "model, when a match is not possible, when no frequency of a sweep could be\n"
    "computed, when a goal, band or variable list is not understood, when every\n"
    "drawn design of a tolerance check lies outside the model, when an output\n"
    "cannot be written (standard output included), or (--nec2c) when nec2c is not\n"
    "installed or fails.\n",
};

}  // namespace

// The table contains vectors, so it is built while the program starts and not at compile time.
// Call this from main or later: an initialiser of a static object in another source file may run
// before the table exists.
const CalcProgram& KorvaneCalc() {
    // Returned by reference because parsed arguments keep pointers to the matched CalcCommand and
    // to each CalcOption given. The table lives until the program ends, so those pointers stay
    // good; pointers into a temporary copy would dangle as soon as the copy went.
    return Program;
}
