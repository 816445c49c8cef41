// Matching networks of the driven element to a feed line: gamma, tee and
// folded dipole. Each command asks for the arm and the line impedance, works
// out the arm length and the series capacitance and keeps them with the kind
// of match in State, where the main display, the printed report and the
// matched sweep read them.
#pragma once

#include <string>

// Toolbox / Match / Gamma, Tee, Folded.
void GammaMatch();
void TeeMatch();
void FoldedMatch();

enum MatchKind { GammaKind, TeeKind, FoldedKind };

// "GAMMA", "TEE" or "FOLDED".
const char* MatchTypeName(MatchKind kind);

// The status-line sentence of a match that cannot be made.
extern const char* const MatchNotPossible;

// The defaults every match command starts from, replacing what is stored: the
// arm a third of the driven element's diameter (gamma, tee), the spacing a
// seventieth of its length, the line 50 ohms (gamma) or 200 ohms.
void SetMatchDefaults(MatchKind kind);

// The spacing the spacing field offers: MatchArmSpacing with the clearance
// (both radii, or the driven element's radius for the folded match, plus 1 mm)
// added to it when it is not larger than that clearance.
float OfferedMatchSpacing(MatchKind kind);

// Works the match out from ZinReal, ZinImag, Frequency, the driven element and
// the match values in State, without any screen output. True with MatchType
// set when the match can be made; false with MatchType empty when it cannot
// (the values worked out before the failing step are kept).
bool ComputeMatch(MatchKind kind);

// The reactance of a shorted stub of that line impedance and length (metres)
// at f MHz: z0 tan(2 pi f / 299.79 length).
double StubReactance(double z0, double f, double length);

// The impedance Z = r + jx stepped up by n and seen through a shorted stub of
// reactance q: (j m q n Z) / (n Z + j 2q), as re + j im.
void TransformedImpedance(double m, double q, double n, double r, double x, double& re, double& im);

// The inductance in nH whose reactance at f MHz is that many ohms.
double SeriesInductance(double reactance, double f);

// True when the last match computed is a folded one whose feed is left with
// a negative reactance: no capacitor can cancel it (MatchCapacitance is 0) and
// MatchInductance holds the series inductance in nH that would. (Like the
// other match values it stays after an evaluation empties MatchType.)
bool MatchNeedsInductance();

// The reactance the stored match's series component takes away at the design
// frequency: MatchReactance when a capacitor is built, 0 when the match only
// names the inductance it needs (nothing is built there). The matched sweep
// subtracts it at every frequency.
double BuiltSeriesReactance();

// The m of TransformedImpedance with which a stored match of this kind is
// swept: 1 for "GAMMA", 2 for "TEE" and "FOLDED".
double SweptMatchMultiplier(const std::string& matchType);
