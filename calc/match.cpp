/*
 * Works out a gamma, tee or folded match for a design and, given a frequency range, the VSWR and
 * gain of the matched antenna across it. The options are checked first, then the design is loaded
 * and evaluated, and the match settings are put into State, where ComputeMatch finds its input and
 * leaves its answer. The sweep runs only after a match was found. Both printers take the match
 * figures from State, so nothing may reset it before they have run.
 */
#include "calc/match.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/common.h"
#include "calc/sweep.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "plots/matched_sweep.h"
#include "tools/matching.h"

namespace {

// One swept frequency in MHz with its matched figures; a frequency that gives no matched point
// gets no row.
struct MatchedRow {
    float Frequency, Vswr, Gain;
};

int Usage(const std::string& reason) {
    return CalcMisuse("match", reason);
}

// Writing null rather than leaving the key out keeps the same set of match keys in every answer.
std::string JsonOrNull(bool shown, float value) {
    return shown ? JsonNumber(value) : "null";
}

// Also runs when no match was found: the computed figures are then null, while the spacing and
// target that were tried still appear. Without a sweep the "sweep" key is absent; a sweep without
// matched points gives an empty array.
void PrintJson(MatchKind kind, bool ok, const std::vector<MatchedRow>& rows, bool swept) {
    const bool diameter = kind != FoldedKind;
    std::string out = "{";
    out += "\"model\": \"" + CalcModelName() + "\", ";
    out += "\"type\": \"" + std::string(MatchTypeName(kind)) + "\"";
    out += std::string(", \"ok\": ") + (ok ? "true" : "false");
    out += ", \"arm_length_m\": " + JsonOrNull(ok, State.MatchArmLength);
    out += ", \"arm_diameter_m\": " + JsonOrNull(diameter, State.MatchArmDiameter);
    out += ", \"arm_spacing_m\": " + JsonNumber(State.MatchArmSpacing);
    out += ", \"target_ohms\": " + JsonNumber(State.MatchImpedance);
    out += ", \"capacitance_pf\": " + JsonOrNull(ok, State.MatchCapacitance);
    // Null here has two meanings, told apart by "ok": no match was found, or the match needs no
    // series inductance.
    out += ", \"series_inductance_nh\": " +
           JsonOrNull(ok && MatchNeedsInductance(), State.MatchInductance);
    out += ", \"reactance_ohms\": " + JsonOrNull(ok, State.MatchReactance);
    out += ", \"step_up\": " + JsonOrNull(ok, State.MatchStepUp);
    out += ", \"line_impedance_ohms\": " + JsonOrNull(ok, State.MatchLineImpedance);
    if (swept) {
        out += ", \"sweep\": [";
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) out += ", ";
            out += "{\"freq_mhz\": " + JsonNumber(rows[i].Frequency) +
                   ", \"vswr\": " + JsonNumber(rows[i].Vswr) +
                   ", \"matched_gain_dbi\": " + JsonNumber(rows[i].Gain) + "}";
        }
        out += "]";
    }
    out += "}";
    std::printf("%s\n", out.c_str());
}

// Has no form for a failed match, so the caller must have a successful ComputeMatch behind it.
void PrintText(MatchKind kind) {
    std::printf("Match: %s\n", MatchTypeName(kind));
    if (kind != FoldedKind) {
        std::printf("Arm diameter: %s m\n", CalcShortNumber(State.MatchArmDiameter).c_str());
    }
    std::printf("Arm spacing: %s m\n", CalcShortNumber(State.MatchArmSpacing).c_str());
    std::printf("Match to: %s ohms\n", CalcShortNumber(State.MatchImpedance).c_str());
    std::printf("Arm length: %s m\n", CalcShortNumber(State.MatchArmLength).c_str());
    std::printf("Capacitance: %s pF\n", CalcShortNumber(State.MatchCapacitance).c_str());
    if (MatchNeedsInductance()) {
        std::printf("Needs a series inductance: %s nH\n",
                    CalcShortNumber(State.MatchInductance).c_str());
    }
    std::printf("Step-up: %s\n", CalcShortNumber(State.MatchStepUp).c_str());
    CalcPrintModelLine();
}

}  // namespace

int CalcMatch(const CalcArguments& arguments) {
    const std::string kindName = arguments.Positionals[0];
    MatchKind kind;
    if (kindName == "gamma") {
        kind = GammaKind;
    } else if (kindName == "tee") {
        kind = TeeKind;
    } else if (kindName == "folded") {
        kind = FoldedKind;
    } else {
        return Usage("not a kind of match: " + kindName + " (gamma, tee or folded)");
    }

    // An option with its upper limit. Set tells a typed 0 from an absent option, which Value alone
    // cannot, since both leave it at 0.
    struct Given {
        const char* Option;
        double Maximum;
        bool Set = false;
        double Value = 0;
    };
    Given diameter{"--arm-diameter", 1}, spacing{"--arm-spacing", 1}, target{"--target", 1000};
    Given from{"--from", 1e6}, to{"--to", 1e6};
    Given* const numbers[] = {&diameter, &spacing, &target, &from, &to};
    const std::string file = arguments.Positionals[1];
    const bool json = CalcHas(arguments, "--json");
    for (Given* option : numbers) {
        if (!CalcHas(arguments, option->Option)) continue;
        option->Value = CalcNumberOf(arguments, option->Option, 0);
        // Both ends are allowed: --arm-spacing 1 passes, while 1.2 is refused against its maximum
        // of 1.
        if (option->Value < 0 || option->Value > option->Maximum) {
            return Usage(std::string(option->Option) + " must lie between 0 and " +
                         CalcShortNumber(static_cast<float>(option->Maximum)));
        }
        option->Set = true;
    }
    if (kind == FoldedKind && diameter.Set) {
        return Usage("the folded match has no arm diameter");
    }
    if (from.Set != to.Set) return Usage("--from and --to go together");
    if (CalcHas(arguments, "--points") && !from.Set) return Usage("--points needs --from and --to");
    // The loop above lets 0 through, so the start is tested again here. Equal ends are refused
    // too: 144 to 144 is no range.
    if (from.Set && (!(from.Value > 0) || !(to.Value > from.Value))) {
        return Usage("the range must run upwards from a frequency above 0 MHz");
    }
    int count = 0;
    std::string invalid;
    // The count is checked even when no range was given, though only the sweep uses it.
    if (!CalcPointCount(arguments, 101, count, invalid)) return Usage(invalid);

    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    CalculateDesign();
    reason = CalcTrimmed(EvaluationProblem());
    if (!reason.empty()) return CalcFail(file, reason);
    // The defaults must go in before the options, or they would overwrite what the user typed. The
    // diameter and target keep their default when not given; the spacing is set either way, from
    // the option or from OfferedMatchSpacing.
    SetMatchDefaults(kind);
    if (diameter.Set) State.MatchArmDiameter = static_cast<float>(diameter.Value);
    State.MatchArmSpacing =
        spacing.Set ? static_cast<float>(spacing.Value) : OfferedMatchSpacing(kind);
    if (target.Set) State.MatchImpedance = static_cast<float>(target.Value);

    const bool ok = ComputeMatch(kind);
    std::vector<MatchedRow> rows;
    if (ok && from.Set) {
        // Taken once before the loop, so that each point is asked for with the same match type and
        // line impedance.
        const std::string matchType = State.MatchType;
        const float lineImpedance = State.MatchImpedance;
        for (int i = 0; i < count; ++i) {
            MatchedRow row{CalcSweepFrequency(from.Value, to.Value, count, i), 0, 0};
            // Points that cannot be matched are dropped, so rows may hold fewer than count
            // entries, or none.
            if (MatchedSweepPoint(row.Frequency, matchType, lineImpedance, row.Vswr, row.Gain)) {
                rows.push_back(row);
            }
        }
    }

    // A failed match still prints its JSON object, with "ok" false, but prints no text; the
    // message and exit status follow below in both cases.
    if (json) {
        PrintJson(kind, ok, rows, ok && from.Set);
    } else if (ok) {
        PrintText(kind);
        if (from.Set) {
            std::printf("\nfreq_mhz,vswr,matched_gain_dbi\n");
            for (const MatchedRow& row : rows) {
                std::printf("%s,%s,%s\n", CalcShortNumber(row.Frequency).c_str(),
                            CalcShortNumber(row.Vswr).c_str(), CalcShortNumber(row.Gain).c_str());
            }
        }
    }
    // Output that could not be written is reported ahead of a failed match or an empty sweep.
    if (!CalcOutputWritten()) return 1;
    if (!ok) return CalcFail(file, MatchNotPossible);
    // The match itself succeeded here and has been printed; the failure status concerns the range
    // alone.
    if (from.Set && rows.empty()) {
        return CalcFail(file, "NO FREQUENCY OF THE RANGE GIVES A MATCHED POINT");
    }
    return 0;
}
