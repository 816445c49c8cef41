/*
 * Builds a long-Yagi design from a few command-line figures, evaluates it and writes it to a file
 * together with its results. Arguments are parsed first, then GenerateLongYagi fills a
 * DesignRecord, which goes into the global State for CalculateDesign to work on. The file and the
 * printed report are both taken from that State, so they describe the same evaluated design. Every
 * failure before the write leaves through Fail with one line on standard error and status 1.
 */
#include "app/calc_generate.h"

#include <cmath>
#include <cstdio>

#include "app/calc_band_options.h"
#include "app/calc_common.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/files.h"
#include "platform/system.h"
#include "tools/band_optimiser.h"
#include "tools/yagi_generator.h"

namespace {

// The range 3 to 24 is plain text here, while the parser takes its limits from
// MinGeneratedElements and MaxElements, so a change to either constant needs this text changed
// too.
const char* const Help =
    "Usage: korvane-calc generate --mhz F --elements N --diameter D\n"
    "           [--boom-diameter B] --out OUT.KVN [--model emf|mom] [--json]\n"
    "Writes a starting design for a long Yagi of N elements (3 to 24) of diameter\n"
    "D metres for F MHz, by the long-Yagi design rules of Guenter Hoch, DL6WU\n"
    "(\"Extremely long Yagi antennas\", VHF Communications, 1982; his chapter of\n"
    "the RSGB VHF/UHF DX Book): reflector 0.2 wavelength behind the driven\n"
    "element, first director 0.075 wavelength in front of it, director spacings\n"
    "growing by his table to at most 0.4 wavelength, director lengths tapering\n"
    "along the boom and shorter for thicker elements (a smooth fit to his charts).\n"
    "With --boom-diameter B (metres) every length gets the correction of a\n"
    "conducting boom the elements pass through. The design is evaluated at F with\n"
    "the model (default emf) and its gain, F/B and input impedance are printed\n"
    "(--json: one object with model, frequency_mhz, elements, gain_dbi,\n"
    "front_to_back_db, zin_real, zin_imag, out). It is a start: tune it with\n"
    "korvane-calc optimise.\n"
    "Exit status 0 when OUT.KVN is written, 1 on a bad value or a design outside\n"
    "the model.\n";

int Fail(const std::string& reason) {
    std::fprintf(stderr, "korvane-calc generate: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int CalcGenerate(const std::vector<std::string>& args) {
    double mhz = 0, diameter = 0, boom = 0;
    long elements = 0;
    // These flags tell a required option that was given from its zero default. The boom diameter
    // has none because it is optional and goes to the generator as 0 when absent.
    bool haveMhz = false, haveElements = false, haveDiameter = false, json = false;
    std::string out, value, reason;
    EngineModel model = EngineModel::InducedEmf;
    for (size_t a = 0; a < args.size(); ++a) {
        // The reference is bound before CalcTakeValue moves a, so arg still names the option while
        // value holds its text.
        const std::string& arg = args[a];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Help, stdout);
            return 0;
        }
        if (arg == "--json") {
            json = true;
            continue;
        }
        // Names are checked before a value is taken, so an unknown last argument is reported as
        // unexpected and not as lacking a value.
        if (arg != "--mhz" && arg != "--elements" && arg != "--diameter" &&
            arg != "--boom-diameter" && arg != "--out" && arg != "--model") {
            return Fail("unexpected argument " + arg + " (see --help)");
        }
        if (!CalcTakeValue(args, a, value, reason)) return Fail(reason);
        if (arg == "--mhz") {
            if (!CalcNumber(value, mhz)) return Fail("--mhz \"" + value + "\": give a frequency in MHz");
            haveMhz = true;
        } else if (arg == "--elements") {
            // Holding the count between these limits also makes the later cast from long to int
            // harmless.
            if (!CalcWhole(value, MinGeneratedElements, MaxElements, elements)) {
                return Fail("--elements \"" + value + "\": give a whole number from " +
                            std::to_string(MinGeneratedElements) + " to " +
                            std::to_string(MaxElements));
            }
            haveElements = true;
        } else if (arg == "--diameter") {
            if (!CalcNumber(value, diameter)) return Fail("--diameter \"" + value + "\": give metres");
            haveDiameter = true;
        } else if (arg == "--boom-diameter") {
            if (!CalcNumber(value, boom)) return Fail("--boom-diameter \"" + value + "\": give metres");
        } else if (arg == "--out") {
            out = value;
        } else if (!CalcParseModel(value, model, reason)) {
            // Only --model can get here, since the name test above let through no other option.
            return Fail(reason);
        }
    }
    // An --out with an empty text counts as not given.
    if (!haveMhz || !haveElements || !haveDiameter || out.empty()) {
        return Fail("give --mhz, --elements, --diameter and --out (see --help)");
    }
    DesignRecord design;
    if (!GenerateLongYagi(mhz, static_cast<int>(elements), diameter, boom, design, reason)) {
        return Fail(reason);
    }
    // The reset comes first because it could wipe a model or design set before it.
    ResetState();
    State.Model = model;
    State.Design = AsStored(design);
    CalculateDesign();
    // Tested before the file is written, so a design whose evaluation fails leaves an existing
    // OUT.KVN untouched.
    reason = CalcTrimmed(EvaluationProblem());
    if (!reason.empty()) return Fail("the design's evaluation cannot stand: " + reason);
    DesignFileRecord record;
    record.Design = State.Design;
    // The date goes into the record's copy only; State.Design is not changed.
    record.Design.LastSaved = DateText();
    record.Results = State.Results;
    const int error = ReplaceFileWhole(out, WriteDesignFile(record));
    if (error != 0) return Fail(out + ": cannot be written (error " + std::to_string(error) + ")");
    const ResultsRecord& r = State.Results;
    if (json) {
        std::printf("{\"model\": \"%s\", \"frequency_mhz\": %s, \"elements\": %d, \"gain_dbi\": %s, "
                    "\"front_to_back_db\": %s, \"zin_real\": %s, \"zin_imag\": %s, \"out\": \"%s\"}\n",
                    CalcModelKey(model), JsonNumber(State.Design.Frequency).c_str(),
                    State.Design.ElementCount, JsonNumber(r.Gain).c_str(),
                    JsonNumber(r.FrontToBack).c_str(), JsonNumber(r.ZinReal).c_str(),
                    JsonNumber(r.ZinImag).c_str(), out.c_str());
    } else {
        std::printf("Model: %s\n", CalcModelName(model));
        // Elements are counted from 1, so the entry at ElementCount is the last element's, printed
        // as the boom: with 10 elements it is ElementSpacing[10].
        std::printf("Written: %s (%d elements for %s MHz, boom %s m)\n", out.c_str(),
                    State.Design.ElementCount, CalcFixed(mhz, 3).c_str(),
                    CalcFixed(State.Design.ElementSpacing[State.Design.ElementCount], 3).c_str());
        // The sign is printed apart from the size, so a reactance of -3.5 reads "- j3.50".
        std::printf("Gain: %s dBi  Front-to-back: %s dB  Zin: %s %s j%s ohms\n",
                    CalcFixed(r.Gain).c_str(), CalcFixed(r.FrontToBack).c_str(),
                    CalcFixed(r.ZinReal).c_str(), r.ZinImag < 0 ? "-" : "+",
                    CalcFixed(std::fabs(r.ZinImag)).c_str());
    }
    // A report that cannot be delivered, for example to a full disk, gives status 1 although the
    // design file is already written.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
