/*
 * Evaluates one design file and prints its impedance, gain and front-to-back ratio as text or as
 * one JSON object. Everything passes through the global State: CalcLoadDesign fills the design,
 * CalculateDesign the results, and both printers read from there. They may run only once
 * EvaluationProblem has come back blank, or they would print figures that do not stand.
 */
#include "calc/evaluate.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "calc/common.h"
#include "calc/nec.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/number_form.h"

namespace {

// A result with two places, as the program's pictures print it.
std::string TwoPlaces(float value) {
    return CalcTrimmed(FormatPicture("##########.##", {value}));
}

void PrintText() {
    std::printf("Frequency: %s MHz\n", CalcTrimmed(GeneralNumber(State.Design.Frequency)).c_str());
    std::printf("Elements: %d\n", State.Design.ElementCount);
    // The sign is printed apart from the size, so a reactance of -12.5 reads "- j12.50" and zero
    // takes the plus.
    std::printf("Input impedance: %s %s j%s ohms\n", TwoPlaces(State.Results.ZinReal).c_str(),
                State.Results.ZinImag < 0 ? "-" : "+", TwoPlaces(std::fabs(State.Results.ZinImag)).c_str());
    std::printf("Gain: %s dBi\n", TwoPlaces(State.Results.Gain).c_str());
    std::printf("Front-to-back: %s dB\n", TwoPlaces(State.Results.FrontToBack).c_str());
    CalcPrintModelLine();
}

void PrintJson() {
    std::string out = "{";
    out += "\"model\": \"" + CalcModelName() + "\", ";
    out += "\"frequency_mhz\": " + JsonNumber(State.Design.Frequency);
    out += ", \"elements\": " + std::to_string(State.Design.ElementCount);
    out += ", \"zin_real\": " + JsonNumber(State.Results.ZinReal);
    out += ", \"zin_imag\": " + JsonNumber(State.Results.ZinImag);
    out += ", \"gain_dbi\": " + JsonNumber(State.Results.Gain);
    out += ", \"front_to_back_db\": " + JsonNumber(State.Results.FrontToBack);
    out += ", \"currents\": [";
    // Elements count from 1, so entry 0 of the current arrays is not printed.
    for (int i = 1; i <= State.Design.ElementCount; ++i) {
        if (i > 1) out += ", ";
        out +=
            "[" + JsonNumber(State.CurrentReal[i]) + ", " + JsonNumber(State.CurrentImag[i]) + "]";
    }
    out += "]}";
    std::printf("%s\n", out.c_str());
}

}  // namespace

int CalcEvaluate(const CalcArguments& arguments) {
    const std::string file = arguments.Positionals[0];
    const bool json = CalcHas(arguments, "--json");
    // This leaves before the design is loaded, because CalcCompareNec2c loads and evaluates the
    // file itself.
    if (CalcHas(arguments, "--nec2c")) return CalcCompareNec2c(file, json);
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    CalculateDesign();
    // Trimming makes an answer of blanks count as no problem.
    reason = CalcTrimmed(EvaluationProblem());
    if (!reason.empty()) return CalcFail(file, reason);

    if (json) {
        PrintJson();
    } else {
        PrintText();
    }
    return CalcOutputWritten() ? 0 : 1;
}
