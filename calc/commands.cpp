#include "calc/commands.h"

#include "calc/evaluate.h"
#include "calc/match.h"
#include "calc/nec.h"
#include "calc/pattern.h"
#include "calc/prn2png.h"
#include "calc/sweep.h"
#include "core/design_state.h"

namespace {

using Kind = CalcValueKind;

const CalcPositional DesignFile{"FILE", "no design file given"};

// The choices of --model in the order of EngineModel.
void ApplyModel(const CalcArguments& arguments) {
    State.Model = CalcChoiceOf(arguments, "--model", 0) == 1 ? EngineModel::MomentMethod
                                                             : EngineModel::InducedEmf;
}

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
              "gain and front-to-back ratio beside KORVANE's, with the differences"},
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
              "arm_spacing_m, target_ohms, capacitance_pf, reactance_ohms, step_up, "
              "line_impedance_ohms (null where there is no value), and sweep"},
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
    "computed, when an output cannot be written (standard output included), or\n"
    "(--nec2c) when nec2c is not installed or fails.\n",
};

}  // namespace

const CalcProgram& KorvaneCalc() {
    return Program;
}
