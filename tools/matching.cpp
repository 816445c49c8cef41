// The arm and the driven element form a two-wire line; the arm's section of it
// is a shorted stub in parallel with the element's impedance, which the two
// conductors step up; a series capacitor tunes out the reactance that is left.
#include "tools/matching.h"

#include <cmath>

#include "core/design_state.h"
#include "engine/constants.h"
#include "engine/complex_math.h"
#include "engine/evaluate.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

const char* const MatchNotPossible = "MATCH NOT POSSIBLE, TRY DIFFERENT VALUES";

namespace {

// The single-precision 2 pi of the arm-length formula.
constexpr double ArmTwoPi = 6.28319;
constexpr double Wavelength = RoundedLightSpeed;  // metres times MHz
constexpr double GammaCapacitance = 159154.94307;
constexpr double TeeCapacitance = 318309.88614;

bool IsFinite(double value) {
    return std::isfinite(value);
}

// Step-up of two parallel conductors of radii r1 (driven) and r2 (the other
// one) at centre spacing s: K = acosh((u^2 - t^2 + 1) / 2u) /
// acosh((u^2 + t^2 - 1) / 2ut) with t = r1/r2, u = s/r2, and N = (1 + K)^2.
// False when the conductors touch or overlap (no step-up is defined).
bool StepUp(double r1, double r2, double s, double& n) {
    const double t = r1 / r2, u = s / r2;
    const double upper = (u * u - t * t + 1) / (2 * u);
    const double lower = (u * u + t * t - 1) / (2 * u * t);
    if (!(upper >= 1) || !(lower > 1) || !IsFinite(upper) || !IsFinite(lower)) return false;
    const double k = ArcCosh(upper) / ArcCosh(lower);
    n = (1 + k) * (1 + k);
    return IsFinite(n);
}

// Conductors of radii r1 and r2 whose centres lie s apart touch or overlap
// when s is not larger than the sum of the radii (taken with a margin of
// float rounding, since the dialog's values are singles).
bool Touching(double r1, double r2, double s) {
    return !(s > (r1 + r2) * (1 + 1e-6));
}

// Impedance of the line the two conductors form; false when they touch or
// overlap (the line would have no impedance).
bool LineImpedance(double r1, double r2, double s, double& z0) {
    if (Touching(r1, r2, s)) return false;
    const double argument = (s * s - r1 * r1 - r2 * r2) / (2 * r2 * r1);
    if (!(argument > 1) || !IsFinite(argument)) return false;
    z0 = 60 * ArcCosh(argument);
    return IsFinite(z0);
}

bool ComputeGammaOrTee(MatchKind kind) {
    const bool tee = kind == TeeKind;
    const double c1 = tee ? 4 : 2;
    const double m = tee ? 2 : 1;
    const double c2 = tee ? TeeCapacitance : GammaCapacitance;

    const double re = static_cast<double>(State.Design.ElementDiameter[2]) / 2;
    const double ra = static_cast<double>(State.MatchArmDiameter) / 2;
    const double s = State.MatchArmSpacing;
    const double rt = State.MatchImpedance;
    const double r = State.Results.ZinReal, x = State.Results.ZinImag;
    const double f = State.Design.Frequency;
    if (!(re > 0) || !(ra > 0) || !(s > 0)) return false;

    double z0 = 0, n = 0;
    // t and u of the step-up are taken with the arm as the reference conductor.
    if (!StepUp(re, ra, s, n)) return false;
    if (!LineImpedance(re, ra, s, z0)) return false;
    State.MatchLineImpedance = StoredReal(z0);
    State.MatchStepUp = StoredReal(n);
    if (!(r * n >= rt)) return false;

    const double a = 4 * rt - c1 * n * r;
    const double b = 4 * n * x * rt;
    const double c = n * n * (r * r + x * x) * rt;
    if (a == 0) return false;
    const double d = b * b - 4 * a * c;
    if (!(d >= 0) || !IsFinite(d)) return false;
    const double q1 = (-b + std::sqrt(d)) / (2 * a);
    const double q2 = (-b - std::sqrt(d)) / (2 * a);
    double q = 0;
    if (q1 > 0) q = q1;
    if (q2 > 0) q = q2;
    if (q == 0 || !IsFinite(q)) return false;

    double zmRe = 0, zmIm = 0;
    TransformedImpedance(m, q, n, r, x, zmRe, zmIm);
    if (!IsFinite(zmIm)) return false;
    State.MatchReactance = StoredReal(zmIm);
    if (State.MatchReactance <= 0) return false;

    const double armLength = (std::atan(q / z0) / ArmTwoPi) * Wavelength / f;
    const double capacitance = c2 / (static_cast<double>(State.MatchReactance) * f);
    if (!IsFinite(armLength) || !IsFinite(capacitance)) return false;
    // An arm is shorted to the element within the element's half.
    if (armLength > static_cast<double>(State.Design.ElementLength[2]) / 2) return false;
    State.MatchArmLength = StoredReal(armLength);
    State.MatchCapacitance = StoredReal(capacitance);
    State.MatchInductance = 0;
    State.MatchType = MatchTypeName(kind);
    return true;
}

bool ComputeFolded() {
    const double r1 = static_cast<double>(State.Design.ElementDiameter[2]) / 2;
    const double s = State.MatchArmSpacing;
    const double rt = State.MatchImpedance;
    const double r = State.Results.ZinReal, x = State.Results.ZinImag;
    const double f = State.Design.Frequency;
    const double halfLength = static_cast<double>(State.Design.ElementLength[2]) / 2;
    if (!(r1 > 0) || !(s > 0)) return false;

    // The second conductor whose step-up gives the line impedance asked for.
    const double ratio = rt / r;
    if (!(ratio >= 0) || !IsFinite(ratio)) return false;
    const double r2 = std::exp(std::log(s) - (std::sqrt(ratio) - 1) * std::log(s / r1));
    if (!(r2 > 0) || !IsFinite(r2)) return false;

    double z0 = 0, n = 0;
    if (!LineImpedance(r1, r2, s, z0)) return false;
    State.MatchLineImpedance = StoredReal(z0);
    if (!StepUp(r1, r2, s, n)) return false;
    State.MatchStepUp = StoredReal(n);

    const double q = StubReactance(z0, f, halfLength);
    double zmRe = 0, zmIm = 0;
    TransformedImpedance(2, q, n, r, x, zmRe, zmIm);
    if (!IsFinite(zmIm)) return false;
    State.MatchReactance = StoredReal(zmIm);
    if (State.MatchReactance == 0) return false;

    double capacitance = TeeCapacitance / (static_cast<double>(State.MatchReactance) * f);
    if (!IsFinite(capacitance)) return false;
    // A negative reactance left over takes an inductance, not a capacitor:
    // no capacitor is stored and the inductance the feed needs is kept.
    double inductance = 0;
    if (capacitance < 0) {
        capacitance = 0;
        inductance = SeriesInductance(-static_cast<double>(State.MatchReactance), f);
        if (!IsFinite(inductance)) return false;
    }
    State.MatchCapacitance = StoredReal(capacitance);
    State.MatchInductance = StoredReal(inductance);
    State.MatchArmLength =
        State.BoomFactor * State.BoomDiameter + State.Design.ElementLength[2] / 2;
    State.MatchType = MatchTypeName(FoldedKind);
    return true;
}

// A field of the dialog; false when it was left with Esc or an out-of-range
// value (the value it returned is stored all the same).
bool AskValue(const char* prompt, int row, const char* picture, float maximum, float& value) {
    int key = 0;
    float result = value;
    NumberField(prompt, value, row, 25, picture, State.PopFore, State.PopBack, maximum, 0, key,
                result);
    value = result;
    return key != ExitEsc && key != ExitInvalid;
}

void RunMatch(MatchKind kind, const char* title) {
    if (!DesignPresent()) return;
    const bool computed = kind == FoldedKind ? State.Results.ZinReal != 0 : State.Results.Gain != 0;
    if (!computed) {
        if (RefusedOutsideModel()) return;
        CalculateDesign();
        if (RefusedAfterEvaluation()) return;
    }
    State.MatchType = "";
    SetMatchDefaults(kind);

    int16_t explode = 1, shadow = 1;
    MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow, title);
    if (kind != FoldedKind &&
        !AskValue("ARM DIAM. (METERS) : ", 12, "#.####", 1, State.MatchArmDiameter)) {
        return;
    }
    State.MatchArmSpacing = OfferedMatchSpacing(kind);
    if (!AskValue("ARM SPACING (METERS)  : ", 13, "#.####", 1, State.MatchArmSpacing)) return;
    if (!AskValue("MATCH TO (REAL OHMS)  : ", 14, "####.##", 1000, State.MatchImpedance)) return;
    DrawMainDisplay();

    if (!ComputeMatch(kind)) {
        ShowRefusal(MatchNotPossible);
        return;
    }
    DrawMainDisplay();
}

}  // namespace

const char* MatchTypeName(MatchKind kind) {
    switch (kind) {
        case GammaKind:
            return "GAMMA";
        case TeeKind:
            return "TEE";
        case FoldedKind:
            return "FOLDED";
    }
    return "";
}

void SetMatchDefaults(MatchKind kind) {
    if (kind != FoldedKind) State.MatchArmDiameter = State.Design.ElementDiameter[2] / 3;
    State.MatchArmSpacing = State.Design.ElementLength[2] / 70;
    State.MatchImpedance = kind == GammaKind ? 50 : 200;
}

float OfferedMatchSpacing(MatchKind kind) {
    const float elementRadius = State.Design.ElementDiameter[2] / 2;
    const float clearance = kind == FoldedKind
                                ? elementRadius + 0.001f
                                : State.MatchArmDiameter / 2 + elementRadius + 0.001f;
    float spacing = State.MatchArmSpacing;
    if (spacing <= clearance) spacing = spacing + clearance;
    return spacing;
}

bool ComputeMatch(MatchKind kind) {
    State.MatchType = "";
    State.MatchInductance = 0;
    return kind == FoldedKind ? ComputeFolded() : ComputeGammaOrTee(kind);
}

double StubReactance(double z0, double f, double length) {
    return z0 * std::tan(TwoPi * f / Wavelength * length);
}

void TransformedImpedance(double m, double q, double n, double r, double x, double& re,
                          double& im) {
    const double numRe = -m * q * n * x, numIm = m * q * n * r;
    const double denRe = n * r, denIm = 2 * q + n * x;
    re = ComplexDivReal(numRe, numIm, denRe, denIm);
    im = ComplexDivImag(numRe, numIm, denRe, denIm);
}

double SeriesInductance(double reactance, double f) {
    return reactance / (TwoPi * f) * 1000;
}

bool MatchNeedsInductance() {
    return State.MatchInductance > 0;
}

double BuiltSeriesReactance() {
    return State.MatchInductance > 0 ? 0 : static_cast<double>(State.MatchReactance);
}

double SweptMatchMultiplier(const std::string& matchType) {
    return matchType == "GAMMA" ? 1 : 2;
}

void GammaMatch() {
    RunMatch(GammaKind, "GAMMA MATCH");
}

void TeeMatch() {
    RunMatch(TeeKind, "TEE MATCH");
}

void FoldedMatch() {
    RunMatch(FoldedKind, "FOLDED MATCH");
}
