/*
 * Turns a frequency, an element count and two diameters into a Yagi design, evaluates it and
 * writes it to the file of --out. GenerateLongYagi fills a local record, which replaces
 * State.Design after a reset; the evaluation, the file and most of the report then work from
 * State. Writing comes after the evaluation has passed, so a design that fails it writes nothing.
 */
#include "calc/generate.h"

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
#include "tools/yagi_generator.h"

namespace {

int Fail(const std::string& reason) {
    return CalcMisuse("generate", reason);
}

}  // namespace

int CalcGenerate(const CalcArguments& arguments) {
    const std::string out = CalcTextOf(arguments, "--out");
    const bool json = CalcHas(arguments, "--json");
    const double mhz = CalcNumberOf(arguments, "--mhz", 0);
    const double diameter = CalcNumberOf(arguments, "--diameter", 0);
    const double boom = CalcNumberOf(arguments, "--boom-diameter", 0);
    std::string reason;
    long elements = 0;
    // The upper bound MaxElements also keeps the cast to int below from losing anything.
    if (!CalcWholeOption(arguments, "--elements", MinGeneratedElements, MaxElements, 0, elements,
                         reason)) {
        return Fail(reason);
    }
    DesignRecord design;
    if (!GenerateLongYagi(mhz, static_cast<int>(elements), diameter, boom, design, reason)) {
        return Fail(reason);
    }
    // ResetState clears the whole record, the engine model included, so the command line's choice
    // is carried across it.
    const EngineModel model = State.Model;
    ResetState();
    State.Model = model;
    // The evaluation and the file both use this stored form, so the printed figures belong to the
    // design as written.
    State.Design = AsStored(design);
    CalculateDesign();
    reason = CalcTrimmed(EvaluationProblem());
    if (!reason.empty()) return CalcFail(out, "THE DESIGN'S EVALUATION CANNOT STAND: " + reason);
    // CalcWriteDesign has already given its message, so only the exit status is left to return.
    if (CalcWriteDesign(out, State.Design) != 0) return 1;
    const ResultsRecord& r = State.Results;
    if (json) {
        std::printf("{\"model\": \"%s\", \"frequency_mhz\": %s, \"elements\": %d, \"gain_dbi\": %s, "
                    "\"front_to_back_db\": %s, \"zin_real\": %s, \"zin_imag\": %s, \"out\": %s}\n",
                    CalcModelName().c_str(), JsonNumber(State.Design.Frequency).c_str(),
                    State.Design.ElementCount, JsonNumber(r.Gain).c_str(),
                    JsonNumber(r.FrontToBack).c_str(), JsonNumber(r.ZinReal).c_str(),
                    JsonNumber(r.ZinImag).c_str(), JsonString(out).c_str());
    } else {
        std::printf("Model: %s\n", CalcModelText().c_str());
        // The last element's entry in ElementSpacing serves as the boom length; the frequency
        // shown is the one typed, not the stored one.
        std::printf("Written: %s (%d elements for %s MHz, boom %s m)\n", out.c_str(),
                    State.Design.ElementCount, CalcFixed(mhz, 3).c_str(),
                    CalcFixed(State.Design.ElementSpacing[State.Design.ElementCount], 3).c_str());
        std::printf("Gain: %s dBi  Front-to-back: %s dB  Zin: %s %s j%s ohms\n",
                    CalcFixed(r.Gain).c_str(), CalcFixed(r.FrontToBack).c_str(),
                    CalcFixed(r.ZinReal).c_str(), r.ZinImag < 0 ? "-" : "+",
                    CalcFixed(std::fabs(r.ZinImag)).c_str());
    }
    return CalcOutputWritten() ? 0 : 1;
}
