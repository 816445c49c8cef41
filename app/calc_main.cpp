// korvane-calc: evaluates a KORVANE design file from the command line.
//
//   korvane-calc FILE          frequency, elements, input impedance, gain, F/B
//   korvane-calc --json FILE   the same as one JSON object, with the currents
//   korvane-calc nec FILE      the design as a NEC-2 card deck
//   korvane-calc --nec2c FILE  KORVANE's and nec2c's figures side by side
//
// A file that cannot be read, is not a design file or holds a design outside
// the model gives one line on standard error and exit status 1.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/calc_common.h"
#include "app/calc_nec.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "platform/number_form.h"

namespace {

const char* const Usage =
    "Usage: korvane-calc [--json] FILE\n"
    "       korvane-calc --nec2c [--json] FILE\n"
    "       korvane-calc nec FILE\n"
    "Evaluates the KORVANE design in FILE and prints its frequency, element count,\n"
    "input impedance, forward gain (dBi) and front-to-back ratio (dB).\n"
    "  --json   print one JSON object with the keys frequency_mhz, elements,\n"
    "           zin_real, zin_imag, gain_dbi, front_to_back_db and currents\n"
    "           (a list of [real, imag] per element, amperes per volt of drive)\n"
    "  --nec2c  run nec2c (NEC-2) on the design and print its input impedance,\n"
    "           gain and front-to-back ratio beside KORVANE's, with the differences\n"
    "  nec      print the design as a NEC-2 card deck\n"
    "  --help   show this text\n"
    "Exit status: 0 on success, 1 when the file cannot be read, is not a design\n"
    "file, or holds a design outside the model, or (--nec2c) when nec2c is not\n"
    "installed or fails.\n";

// A result with two places, as the program's pictures print it.
std::string TwoPlaces(float value) {
    return CalcTrimmed(FormatPicture("##########.##", {value}));
}

void PrintText() {
    std::printf("Frequency: %s MHz\n", CalcTrimmed(GeneralNumber(State.Frequency)).c_str());
    std::printf("Elements: %d\n", State.ElementCount);
    std::printf("Input impedance: %s %s j%s ohms\n", TwoPlaces(State.ZinReal).c_str(),
                State.ZinImag < 0 ? "-" : "+", TwoPlaces(std::fabs(State.ZinImag)).c_str());
    std::printf("Gain: %s dBi\n", TwoPlaces(State.Gain).c_str());
    std::printf("Front-to-back: %s dB\n", TwoPlaces(State.FrontToBack).c_str());
}

void PrintJson() {
    std::string out = "{";
    out += "\"frequency_mhz\": " + JsonNumber(State.Frequency);
    out += ", \"elements\": " + std::to_string(State.ElementCount);
    out += ", \"zin_real\": " + JsonNumber(State.ZinReal);
    out += ", \"zin_imag\": " + JsonNumber(State.ZinImag);
    out += ", \"gain_dbi\": " + JsonNumber(State.Gain);
    out += ", \"front_to_back_db\": " + JsonNumber(State.FrontToBack);
    out += ", \"currents\": [";
    for (int i = 1; i <= State.ElementCount; ++i) {
        if (i > 1) out += ", ";
        out +=
            "[" + JsonNumber(State.CurrentReal[i]) + ", " + JsonNumber(State.CurrentImag[i]) + "]";
    }
    out += "]}";
    std::printf("%s\n", out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "nec") return CalcNecDeck(argv[2]);
    bool json = false, nec2c = false;
    std::string file;
    bool haveFile = false;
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

    if (nec2c) return CalcCompareNec2c(file, json);
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    CalculateDesign();

    if (json) {
        PrintJson();
    } else {
        PrintText();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
