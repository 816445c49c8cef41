// korvane-calc: evaluates a KORVANE design file from the command line.
//
//   korvane-calc FILE          frequency, elements, input impedance, gain, F/B
//   korvane-calc --json FILE   the same as one JSON object, with the currents
//   korvane-calc sweep ...     results over a frequency range (app/calc_sweep.h)
//   korvane-calc match ...     a matching network (app/calc_match.h)
//   korvane-calc pattern ...   the E- and H-plane patterns (app/calc_pattern.h)
//   korvane-calc prn2png ...   a printed plot back as a picture (app/calc_prn2png.h)
//   korvane-calc nec FILE      the design as a NEC-2 card deck
//   korvane-calc --nec2c FILE  KORVANE's and nec2c's figures side by side
//
// A file that cannot be read, is not a design file or holds a design outside
// the model gives one line on standard error and exit status 1.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/calc_common.h"
#include "app/calc_generate.h"
#include "app/calc_optimise.h"
#include "app/calc_tolerance.h"
#include "app/calc_match.h"
#include "app/calc_pattern.h"
#include "app/calc_prn2png.h"
#include "app/calc_sweep.h"
#include "app/calc_nec.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/number_form.h"

namespace {

// Shown for --help or -h when the general argument loop in main meets it. The defaults and limits
// it quotes are text only, so a change to a subcommand's options has to be repeated here by hand.
const char* const Usage =
    "Usage: korvane-calc [--json] FILE\n"
    "       korvane-calc sweep FILE --from F1 --to F2 [--points N] [--z0 Z]\n"
    "                    [--touchstone OUT.s1p] [--png OUT.png [--cga]]\n"
    "       korvane-calc match gamma|tee|folded FILE [--arm-diameter D]\n"
    "                    [--arm-spacing S] [--target R] [--json]\n"
    "                    [--from F1 --to F2 [--points N]]\n"
    "       korvane-calc pattern [--json | --png OUT.png [--plot polar|linear]\n"
    "                            [--plane E|H] [--cga]] FILE\n"
    "       korvane-calc prn2png IN OUT.png\n"
    "       korvane-calc --nec2c [--json] FILE\n"
    "       korvane-calc nec FILE\n"
    "       korvane-calc optimise|generate|tolerance ... (each with --help)\n"
    "Evaluates the KORVANE design in FILE and prints its frequency, element count,\n"
    "input impedance, forward gain (dBi) and front-to-back ratio (dB).\n"
    "FILE \"-\" reads the design from standard input.\n"
    "  --json   print one JSON object with the keys frequency_mhz, elements,\n"
    "           zin_real, zin_imag, gain_dbi, front_to_back_db and currents\n"
    "           (a list of [real, imag] per element, amperes per volt of drive)\n"
    "  --nec2c  run nec2c (NEC-2) on the design and print its input impedance,\n"
    "           gain and front-to-back ratio beside KORVANE's, with the differences\n"
    "  nec      print the design as a NEC-2 card deck\n"
    "  --help   show this text\n"
    "sweep: N points (default 51) evenly spaced from F1 to F2 MHz, both included,\n"
    "  as CSV with the columns freq_mhz,gain_dbi,front_to_back_db,zin_real,zin_imag,\n"
    "  swr (the SWR against Z ohms, default 50, at the driven element); frequencies\n"
    "  outside the model are left out. --touchstone writes the same sweep as a\n"
    "  Touchstone 1.1 one-port file (# MHZ S RI R Z); --png writes the program's\n"
    "  sweep screen for F1 to F2 (default colours, 640x350; --cga for the 640x200\n"
    "  screen) as a PNG picture.\n"
    "match: the gamma, tee or folded-dipole match of the driven element with the\n"
    "  program's defaults for what is not given (arm diameter D and spacing S in\n"
    "  metres, up to 1; line impedance R ohms, up to 1000): the arm length, the\n"
    "  capacitance and the step-up, or MATCH NOT POSSIBLE with status 1. --json\n"
    "  gives one object with type, ok, arm_length_m, arm_diameter_m, arm_spacing_m,\n"
    "  target_ohms, capacitance_pf, reactance_ohms, step_up, line_impedance_ohms.\n"
    "  With --from and --to it also gives the matched sweep (N points, default\n"
    "  101) as CSV freq_mhz,vswr,matched_gain_dbi (in JSON the key sweep).\n"
    "  pattern  the attenuation of the E and H planes at the 241 scan angles as\n"
    "           CSV (angle_deg,h_db,e_db), with --json also the beamwidths and\n"
    "           side lobes, with --png the polar or linear plot screen as a PNG\n"
    "  prn2png  a printer file holding a printed plot as a PNG of the page\n"
    "           (korvane-calc pattern --help, korvane-calc prn2png --help)\n"
    "Exit status: 0 on success, 1 when the file cannot be read, is not a design\n"
    "file, or holds a design outside the model, when a match is not possible,\n"
    "when no frequency of a sweep could be computed, or (--nec2c) when nec2c is\n"
    "not installed or fails.\n";

// A result with two places, as the program's pictures print it.
std::string TwoPlaces(float value) {
    // The picture gives ten places before the point and two after; trimming takes off the blanks
    // so that the caller's line sets the spacing.
    return CalcTrimmed(FormatPicture("##########.##", {value}));
}

// Works from State alone, so CalcLoadDesign and CalculateDesign must both have succeeded before it
// is called. PrintJson relies on the same order.
void PrintText() {
    std::printf("Frequency: %s MHz\n", CalcTrimmed(GeneralNumber(State.Design.Frequency)).c_str());
    std::printf("Elements: %d\n", State.Design.ElementCount);
    // The sign stands before the j and the size after it, so fabs is needed to keep a negative
    // reactance from showing its minus twice.
    std::printf("Input impedance: %s %s j%s ohms\n", TwoPlaces(State.Results.ZinReal).c_str(),
                State.Results.ZinImag < 0 ? "-" : "+", TwoPlaces(std::fabs(State.Results.ZinImag)).c_str());
    std::printf("Gain: %s dBi\n", TwoPlaces(State.Results.Gain).c_str());
    std::printf("Front-to-back: %s dB\n", TwoPlaces(State.Results.FrontToBack).c_str());
}

// Collects the whole object in one string and prints it as a single line. Figures go through
// JsonNumber, which turns a non-finite value into null and so keeps the output valid JSON.
void PrintJson() {
    std::string out = "{";
    out += "\"frequency_mhz\": " + JsonNumber(State.Design.Frequency);
    out += ", \"elements\": " + std::to_string(State.Design.ElementCount);
    out += ", \"zin_real\": " + JsonNumber(State.Results.ZinReal);
    out += ", \"zin_imag\": " + JsonNumber(State.Results.ZinImag);
    out += ", \"gain_dbi\": " + JsonNumber(State.Results.Gain);
    out += ", \"front_to_back_db\": " + JsonNumber(State.Results.FrontToBack);
    out += ", \"currents\": [";
    // The current arrays are counted from 1 like the elements, so slot 0 is skipped and the last
    // index is ElementCount itself. Two elements give "[[re1, im1], [re2, im2]]", in element
    // order.
    for (int i = 1; i <= State.Design.ElementCount; ++i) {
        if (i > 1) out += ", ";
        out +=
            "[" + JsonNumber(State.CurrentReal[i]) + ", " + JsonNumber(State.CurrentImag[i]) + "]";
    }
    out += "]}";
    std::printf("%s\n", out.c_str());
}

}  // namespace

// The first argument picks a subcommand, which then owns the remaining arguments and the exit
// status. If none matches, the arguments are read as options and one design file, which is loaded,
// evaluated and printed.
int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::string command = argv[1];
        // With only a command name, argc is 2 and both ends of the range are equal, so rest is
        // simply empty. The argc test above is what keeps argv + 2 from passing the end.
        const std::vector<std::string> rest(argv + 2, argv + argc);
        // Subcommand names are matched exactly and before any file name, so a design file that is
        // itself called "generate" has to be given as "./generate".
        if (command == "optimise") return CalcOptimise(rest);
        if (command == "generate") return CalcGenerate(rest);
        if (command == "tolerance") return CalcTolerance(rest);
    }
    // sweep and match receive only what follows their name, whereas pattern and prn2png below also
    // receive the name itself at index 0. For "pattern A" argc is 3, and CalcPattern gets a count
    // of 2 with "pattern" and "A". Keep each offset paired with its count.
    if (argc >= 2 && std::string(argv[1]) == "sweep") return CalcSweep(argc - 2, argv + 2);
    if (argc >= 2 && std::string(argv[1]) == "match") return CalcMatch(argc - 2, argv + 2);
    if (argc > 1 && std::string(argv[1]) == "pattern") return CalcPattern(argc - 1, argv + 1);
    if (argc > 1 && std::string(argv[1]) == "prn2png") return CalcPrnToPng(argc - 1, argv + 1);
    // The count belongs to the test: argv[2] is read only when exactly one argument follows the
    // name.
    if (argc == 3 && std::string(argv[1]) == "nec") return CalcNecDeck(argv[2]);
    bool json = false, nec2c = false;
    std::string file;
    bool haveFile = false;
    // Options and the file may come in either order, but each is accepted once. A second --json,
    // --nec2c or file name matches none of the earlier branches and ends in the error one.
    for (int a = 1; a < argc; ++a) {
        std::string arg = argv[a];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--json" && !json) {
            json = true;
        } else if (arg == "--nec2c" && !nec2c) {
            nec2c = true;
        } else if (!haveFile && (arg.empty() || arg[0] != '-' || arg == "-")) {
            // A lone "-" passes as a file name, meaning standard input, though other texts with a
            // leading dash do not. An empty text passes too; haveFile is kept separately so that
            // it still counts as given.
            file = arg;
            haveFile = true;
        } else {
            std::fprintf(stderr, "korvane-calc: unexpected argument %s (see --help)\n",
                         arg.c_str());
            return 1;
        }
    }
    if (!haveFile) {
        std::fprintf(stderr, "korvane-calc: no design file given (see --help)\n");
        return 1;
    }

    // Leaves before the load below, since CalcCompareNec2c is handed the file name and not a
    // design already in State.
    if (nec2c) return CalcCompareNec2c(file, json);
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    CalculateDesign();
    // Asked only after CalculateDesign, because it judges the evaluation; CalcLoadDesign has
    // already put the design itself through ModelProblem. A text of blanks trims to nothing and
    // means no problem.
    reason = CalcTrimmed(EvaluationProblem());
    if (!reason.empty()) return CalcFail(file, reason);

    if (json) {
        PrintJson();
    } else {
        PrintText();
    }
    // Output is buffered, so a write error may show only at the flush. Checking it here keeps a
    // lost report from ending with status 0.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
